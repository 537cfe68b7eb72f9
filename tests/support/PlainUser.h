#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

// Root passes every permission check. While one of these lives, a test that runs as root acts as
// the plain user `nobody` would, owning `folder` and all in it: the checks of a file's permissions
// then mean for the test what they mean for a user. As a plain user it changes nothing.
class AsPlainUser {
public:
    static constexpr uid_t kNobody = 65534;

    explicit AsPlainUser(const std::filesystem::path& folder) : m_root(::geteuid() == 0) {
        if (!m_root)
            return;
        giveAway(folder);
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
            giveAway(entry.path());
        // The effective ids alone, so that root can be taken back when this ends.
        if (::setegid(kNobody) != 0 || ::seteuid(kNobody) != 0) {
            restore();
            throw std::runtime_error("cannot act as the plain user nobody: " +
                                     std::system_category().message(errno));
        }
    }
    ~AsPlainUser() { restore(); }
    AsPlainUser(const AsPlainUser&) = delete;
    AsPlainUser& operator=(const AsPlainUser&) = delete;

private:
    static void giveAway(const std::filesystem::path& path) {
        if (::lchown(path.c_str(), kNobody, kNobody) != 0)
            throw std::runtime_error("cannot give " + path.string() +
                                     " to nobody: " + std::system_category().message(errno));
    }
    void restore() {
        if (m_root) {
            (void)!::seteuid(0);
            (void)!::setegid(0);
        }
    }

    bool m_root;
};
