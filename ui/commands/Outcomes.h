#pragma once

#include "core/SubtitleDocument.h"

#include <optional>
#include <string_view>

struct CommandContext;

// Why an entry was not added, replaced or retimed, in the words the user knows; none when it was.
std::optional<std::string_view> refusal(AddOutcome outcome);
std::optional<std::string_view> refusal(RetimeOutcome outcome);
std::optional<std::string_view> refusal(RetimeRefusal refusal);

// A plain box with `message` and an OK button.
void tell(CommandContext& context, std::string_view message);
// The confirmation box; true only for Yes.
bool ask(CommandContext& context, std::string_view question);

// Tells why the entry was refused, if it was; whether it went in.
template <class Outcome>
bool tellRefusal(CommandContext& context, Outcome outcome) {
    const std::optional<std::string_view> why = refusal(outcome);
    if (why)
        tell(context, *why);
    return !why;
}
