#pragma once

#include "core/Errors.h"

#include <string>

// A file that could not be imported at all: the list stays as it was.
class ImportError : public UserError {
public:
    explicit ImportError(std::string text) : UserError(std::move(text)) {}
};
