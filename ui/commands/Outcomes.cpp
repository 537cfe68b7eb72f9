/*
 * Turns the outcomes of adding and retiming into messages for the user, and shows messages and
 * questions through the context's Dialogs. tellRefusal in the header picks the overload by outcome
 * type and reads an empty result as success.
 */
#include "ui/commands/Outcomes.h"

#include "core/Messages.h"
#include "ui/Dialogs.h"
#include "ui/DisplayText.h"
#include "ui/commands/CommandContext.h"

std::optional<std::string_view> refusal(AddOutcome outcome) {
    switch (outcome) {
    case AddOutcome::Added:
        return std::nullopt;
    case AddOutcome::StartNotBeforeFinish:
        return messages::kStartNotBeforeFinish;
    case AddOutcome::NotInCharset:
        return messages::kNotInCharset;
    case AddOutcome::Overlap:
        return messages::kOverlap;
    }
    // Reached only by a value outside the enumerators, which then counts as success. The switch
    // has no default, so compilers can warn about a new enumerator left out.
    return std::nullopt;
}

std::optional<std::string_view> refusal(RetimeOutcome outcome) {
    switch (outcome) {
    case RetimeOutcome::Retimed:
        return std::nullopt;
    case RetimeOutcome::StartNotBeforeFinish:
        return messages::kStartNotBeforeFinish;
    case RetimeOutcome::Overlap:
        return messages::kOverlap;
    }
    return std::nullopt;
}

std::optional<std::string_view> refusal(RetimeRefusal refusal) {
    if (refusal == RetimeRefusal::None)
        return std::nullopt;
    return refusalMessage(refusal);
}

void tell(CommandContext& context, std::string_view message) {
    context.dialogs.showMessage(text(message));
}

bool ask(CommandContext& context, std::string_view question) {
    return context.dialogs.confirm(text(question));
}
