#pragma once

#include "core/Errors.h"

#include <exception>
#include <string_view>

class Dialogs;

// Shows a failure in the error box; never fails itself.
void showError(Dialogs& dialogs, std::string_view text) noexcept;

// Runs `work`; an error it raises ends it and shows in the error box, and the program goes on.
// Nothing a command throws ever reaches Qt's event loop.
template <class Work>
void runGuarded(Dialogs& dialogs, Work&& work) noexcept {
    try {
        work();
    } catch (const std::exception& error) {
        showError(dialogs, errorText(error));
    } catch (...) {
        showError(dialogs, "Unknown error");
    }
}
