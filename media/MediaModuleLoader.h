#pragma once

#include "core/Errors.h"
#include "media/MediaModule.h"

#include <mutex>
#include <optional>
#include <string>
#include <vector>

// Why the media module cannot be used; the text names what is missing.
class ModuleError : public UserError {
public:
    explicit ModuleError(std::string text) : UserError(std::move(text)) {}
};

// Opens the media module (media/MediaModule.h) from the first of its folders that holds it, on
// first use and from any thread. It stays open for the rest of the run, since the objects it made
// run its code; a module that could not be used is not tried again in that run. Free of Qt, so the
// tools load it as the window does.
class MediaModuleLoader {
public:
    explicit MediaModuleLoader(std::vector<std::string> folders) : m_folders(std::move(folders)) {}
    MediaModuleLoader(const MediaModuleLoader&) = delete;
    MediaModuleLoader& operator=(const MediaModuleLoader&) = delete;

    // Where the running program's module is: beside the program, as the build puts it, then where
    // installing puts it (../lib/x86_64-linux-gnu/vantrel from the program's folder, the folder
    // named after the machine's architecture).
    static std::vector<std::string> foldersOfProgram();

    // Loads the module on the first call; a call meanwhile waits for it. Raises ModuleError,
    // naming the module file or the library it lacks, when it cannot be used.
    const MediaModule& module();

private:
    const MediaModule& load() const;

    const std::vector<std::string> m_folders;
    std::mutex m_mutex;
    bool m_tried = false;
    const MediaModule* m_module = nullptr;
    std::optional<ModuleError> m_error;
};
