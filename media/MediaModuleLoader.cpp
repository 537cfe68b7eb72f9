#include "media/MediaModuleLoader.h"

#include "core/Messages.h"

#include <dlfcn.h>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace {

// The message with each %s in turn replaced by the next of `names`.
std::string filledIn(std::string_view message, std::initializer_list<std::string_view> names) {
    std::string text(message);
    std::size_t from = 0;
    for (std::string_view name : names) {
        const std::size_t at = text.find("%s", from);
        if (at == std::string::npos)
            break;
        text.replace(at, 2, name);
        from = at + name.size();
    }
    return text;
}

// The running program's file, links resolved; empty when the system does not say.
std::string programFile() {
    char name[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", name, sizeof name - 1);
    if (length > 0)
        return std::string(name, static_cast<std::size_t>(length));
    // Without /proc: the name the program was started by, as execve was given it.
    if (const auto started = reinterpret_cast<const char*>(::getauxval(AT_EXECFN))) {
        if (char* real = ::realpath(started, nullptr)) {
            std::string file(real);
            std::free(real);
            return file;
        }
    }
    return {};
}

// Only a regular file is opened: a FIFO under the name would block the opening for ever, and a
// folder or a device is no module either.
bool isRegularFile(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

} // namespace

std::vector<std::string> MediaModuleLoader::foldersOfProgram() {
    const std::string program = programFile();
    const std::size_t slash = program.rfind('/');
    if (slash == std::string::npos)
        return {};
    const std::filesystem::path folder = program.substr(0, slash);
    // The folder has no links left in it, so ".." may be taken away in the text.
    return {folder.string(), (folder / VANTREL_MODULE_FROM_PROGRAM).lexically_normal().string()};
}

const MediaModule& MediaModuleLoader::module() {
    const std::lock_guard lock(m_mutex);
    if (!m_tried) {
        m_tried = true;
        try {
            m_module = &load();
        } catch (const ModuleError& error) {
            m_error = error;
        }
    }
    if (m_error)
        throw *m_error;
    return *m_module;
}

const MediaModule& MediaModuleLoader::load() const {
    std::string path;
    for (const std::string& folder : m_folders) {
        if (isRegularFile(folder + "/" VANTREL_MODULE_FILE)) {
            path = folder + "/" VANTREL_MODULE_FILE;
            break;
        }
    }
    if (path.empty()) {
        std::string folders;
        for (const std::string& folder : m_folders)
            folders += (folders.empty() ? "" : ", ") + folder;
        throw ModuleError(
            filledIn(messages::kModuleNotFound,
                     {VANTREL_MODULE_FILE, folders.empty() ? "any folder" : folders}));
    }
    // Every symbol now: a library the module needs is named here, not at its first call.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        throw ModuleError(filledIn(messages::kModuleNotLoaded, {path, ::dlerror()}));
    const auto entry =
        reinterpret_cast<decltype(&vantrel_media_module)>(::dlsym(handle, "vantrel_media_module"));
    const MediaModule* module = entry ? entry(kMediaModuleBuild) : nullptr;
    if (!module) {
        ::dlclose(handle);
        throw ModuleError(filledIn(messages::kModuleOtherBuild, {path}));
    }
    return *module;
}
