// What a save does to whatever stands under the name: special nodes, links, hard links, owners,
// extended attributes, folders without write access, a size limit and a kill part way.
#include "core/Errors.h"
#include "core/SafeSave.h"
#include "core/SubtitleWriter.h"
#include "tests/core/TestEntries.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <set>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/xattr.h>
#include <thread>

namespace fs = std::filesystem;

namespace {

const std::string oldContent = "1\r\n00:00:01:000 --> 00:00:02:000\r\nthe old subtitle\r\n\r\n";
const std::string newContent = "1\r\n00:00:01:000 --> 00:00:02:000\r\nnew\r\n\r\n";

const EntryList& newList() {
    static EntryList list;
    if (list.count() == 0)
        list.append(makeEntry("00:00:01:000", "00:00:02:000", "new"));
    return list;
}

// Large enough that writing it takes a while and crosses a small size limit.
const EntryList& bigList(int entries) {
    static EntryList list;
    for (int i = list.count(); i < entries; ++i)
        list.append(makeEntry("00:00:01:000", "00:00:02:000",
                              "a line of text that takes some room in the file"));
    return list;
}

// The error text of a save, empty when it succeeded.
std::string save(const EntryList& list, const std::string& name,
                 TempFiles tempFiles = TempFiles::UnnamedWhereAvailable) {
    try {
        writeSubtitleFile(list, name, tempFiles);
        return "";
    } catch (const IoError& error) {
        return std::string(error.text());
    }
}

std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& item : fs::directory_iterator(folder))
        names.insert(item.path().filename().string());
    return names;
}

struct stat statOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st;
}

bool isRoot() {
    return ::geteuid() == 0;
}

void note(const std::string& text) {
    std::cout << "[   NOTE   ] " << text << std::endl;
}

void makeSocket(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, path.c_str());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << path;
    ::close(fd);
}

// An access ACL: the owner rw, the user nobody r, the group r, the mask r, others nothing.
std::string accessAcl() {
    const struct {
        std::uint16_t tag, perm;
        std::uint32_t id;
    } entries[] = {
        {0x01, 6, ~0u}, {0x02, 4, kNobody}, {0x04, 4, ~0u}, {0x10, 4, ~0u}, {0x20, 0, ~0u}};
    std::string value("\x02\0\0\0", 4);
    value.append(reinterpret_cast<const char*>(entries), sizeof entries);
    return value;
}

std::string xattrOf(const std::string& path, const char* name) {
    char value[256];
    const ssize_t n = ::getxattr(path.c_str(), name, value, sizeof value);
    return n < 0 ? "(none)" : std::string(value, static_cast<std::size_t>(n));
}

} // namespace

// A FIFO, a socket and a block device are refused before anything is opened; a character device
// is written into as it stands. The node itself is never replaced, also through a link.
TEST(SaveTargets, NodesThatAreNotRegularFilesAreNeverReplaced) {
    TempFolder dir;
    struct Case {
        std::string name;
        std::string message;
    };
    std::vector<Case> cases;
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0666), 0);
    cases.push_back({dir.file("fifo"), "File access denied"});
    makeSocket(dir.file("socket"));
    cases.push_back({dir.file("socket"), "File access denied"});
    if (isRoot()) {
        // A node of our own: a fault here must not take the system's /dev/null with it.
        ASSERT_EQ(::mknod(dir.file("null").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
        cases.push_back({dir.file("null"), ""});
        ASSERT_EQ(::mknod(dir.file("block").c_str(), S_IFBLK | 0600, makedev(7, 250)), 0);
        cases.push_back({dir.file("block"), "File access denied"});
    } else {
        note("making device nodes needs root: /dev/null stands in for the character device, "
             "and no block device is tried");
        cases.push_back({"/dev/null", ""});
    }
    const std::size_t nodes = cases.size();
    for (std::size_t i = 0; i < nodes; ++i) {
        const std::string link = dir.file("link-to-" + fs::path(cases[i].name).filename().string());
        fs::create_symlink(cases[i].name, link);
        cases.push_back({link, cases[i].message});
    }
    const std::set<std::string> names = namesIn(dir.path());

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string node = fs::canonical(c.name).string();
        const struct stat before = statOf(node);
        EXPECT_EQ(save(newList(), c.name), c.message);
        const struct stat after = statOf(node);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_rdev, before.st_rdev);
        EXPECT_TRUE(fs::is_symlink(c.name) == (c.name.find("link-to-") != std::string::npos));
    }
    EXPECT_EQ(namesIn(dir.path()), names);
}

// The replacing file is the old one to anyone who looks: same links, owner, group, mode,
// extended attributes and ACL.
TEST(SaveTargets, ARegularFileKeepsItsIdentity) {
    TempFolder dir;
    const std::string name = dir.write("sub.srt", oldContent);

    {
        SCOPED_TRACE("two hard links");
        const std::string other = dir.file("other name.srt");
        fs::create_hard_link(name, other);
        const struct stat before = statOf(name);
        EXPECT_EQ(save(newList(), name), "");
        EXPECT_EQ(TempFolder::read(other), newContent);
        EXPECT_EQ(statOf(name).st_ino, before.st_ino);
        EXPECT_EQ(statOf(name).st_nlink, 2u);
        fs::remove(other);
    }
    {
        SCOPED_TRACE("extended attribute and ACL");
        const std::string acl = accessAcl();
        if (::setxattr(name.c_str(), "user.vantrel.note", "kept", 4, 0) != 0 ||
            ::setxattr(name.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0) {
            note("this filesystem keeps no user attributes or ACLs: not tried");
        } else {
            EXPECT_EQ(save(newList(), name), "");
            EXPECT_EQ(TempFolder::read(name), newContent);
            EXPECT_EQ(xattrOf(name, "user.vantrel.note"), "kept");
            EXPECT_EQ(xattrOf(name, "system.posix_acl_access"), acl);
        }
    }
    if (isRoot()) {
        SCOPED_TRACE("another owner and group");
        ASSERT_EQ(::chown(name.c_str(), kNobody, kNobody), 0);
        ASSERT_EQ(::chmod(name.c_str(), 0640), 0);
        EXPECT_EQ(save(newList(), name), "");
        const struct stat after = statOf(name);
        EXPECT_EQ(after.st_uid, kNobody);
        EXPECT_EQ(after.st_gid, kNobody);
        EXPECT_EQ(after.st_mode & 07777, 0640u);
        EXPECT_EQ(TempFolder::read(name), newContent);
    } else {
        note("giving a file another owner needs root: not tried");
    }
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"sub.srt"});
}

// A user who may write the file, but whose replacement could not stand in the folder or could
// not carry the file's owner, still saves: in place, behind a copy that is gone afterwards.
TEST(SaveTargets, WritesInPlaceWhereARenameWouldChangeTheFile) {
    TempFolder dir;
    fs::create_directory(dir.path() / "cache");
    fs::permissions(dir.path() / "cache", fs::perms::all);
    ASSERT_EQ(::setenv("XDG_CACHE_HOME", dir.file("cache").c_str(), 1), 0);

    struct Case {
        const char* what;
        fs::perms folder;
        bool needsRoot;
    } const cases[] = {
        // Root makes both folder and file, so nobody may write only the file.
        {"a folder without write access", isRoot() ? fs::perms::owner_all : fs::perms(0555), false},
        // Root's file, open to all, in a folder open to all: nobody cannot give it root's owner.
        {"another owner's file", fs::perms::all, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsRoot && !isRoot()) {
            note(std::string(c.what) + " needs root to make: not tried");
            continue;
        }
        const fs::path folder = dir.path() / "folder";
        fs::create_directory(folder);
        const std::string name = (folder / "sub.srt").string();
        dir.write("folder/sub.srt", oldContent);
        fs::permissions(name, fs::perms(0666));
        fs::permissions(folder, c.folder | fs::perms::others_exec | fs::perms::group_exec);
        const struct stat before = statOf(name);

        const ChildOutcome saved = inChild(
            [&] { return becomeNobody() ? save(newList(), name) : "could not become nobody"; });
        EXPECT_TRUE(saved.exitedNormally());
        EXPECT_EQ(saved.report, "");

        const struct stat after = statOf(name);
        EXPECT_EQ(TempFolder::read(name), newContent);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_gid, before.st_gid);
        EXPECT_EQ(namesIn(folder), std::set<std::string>{"sub.srt"});
        const fs::path copies = dir.path() / "cache/vantrel";
        EXPECT_TRUE(!fs::exists(copies) || fs::is_empty(copies)) << "the copy stayed";
        fs::permissions(folder, fs::perms::owner_all);
        fs::remove_all(folder);
    }
    ::unsetenv("XDG_CACHE_HOME");
}

// A file size limit far below the new content fails the write part way. The signal it raises
// keeps its default action here, which ends a process that has not set it aside; the save must
// come back with the error, and the old content must be whole, whichever way it was written.
TEST(SaveTargets, ASizeLimitFailsTheSaveAndKeepsTheOldContent) {
    TempFolder dir;
    const std::string name = dir.write("sub.srt", oldContent);
    const EntryList& big = bigList(5000);
    for (const bool hardLinked : {false, true}) {
        SCOPED_TRACE(hardLinked ? "in place" : "by rename");
        if (hardLinked)
            fs::create_hard_link(name, dir.file("other.srt"));
        const ChildOutcome saved = inChild([&] {
            std::signal(SIGXFSZ, SIG_DFL);
            rlimit limit{};
            ::getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = 16 * 1024;
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                return std::string("setrlimit failed");
            return save(big, name);
        });
        EXPECT_TRUE(saved.exitedNormally()) << "status " << saved.status;
        EXPECT_EQ(saved.report, "I/O error " + std::to_string(EFBIG));
        EXPECT_EQ(TempFolder::read(name), oldContent);
        EXPECT_EQ(statOf(name).st_nlink, hardLinked ? 2u : 1u);
    }
    EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"other.srt", "sub.srt"}));
}

// kill -9 in the middle of a long save: the old file is whole and no temporary file is left. A
// filesystem without unnamed files gets named ones, which the next save clears away.
TEST(SaveTargets, AKilledSaveLeavesTheOldFileAndNothingElse) {
    TempFolder dir;
    const std::string name = dir.write("sub.srt", oldContent);
    const EntryList& big = bigList(1000000);
    for (const bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "unnamed temporary file" : "named temporary file");
        const TempFiles tempFiles = unnamed ? TempFiles::UnnamedWhereAvailable : TempFiles::Named;
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            (void)!::write(fds[1], "s", 1);
            save(big, name, tempFiles);
            (void)!::write(fds[1], "d", 1);
            ::_exit(0);
        }
        ::close(fds[1]);
        char said = 0;
        ASSERT_EQ(::read(fds[0], &said, 1), 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_NE(::read(fds[0], &said, 1), 1) << "the save ended before the kill";
        ::close(fds[0]);

        EXPECT_EQ(TempFolder::read(name), oldContent);
        if (unnamed) {
            EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"sub.srt"});
        }
        EXPECT_EQ(save(newList(), name, tempFiles), "");
        EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"sub.srt"});
        dir.write("sub.srt", oldContent);
    }
}
