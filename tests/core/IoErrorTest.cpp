/*
 * Checks how IoError::fromErrno turns an errno and a path into the code and text shown to the
 * user. Several errno values share one code, and ENOENT is split by whether the file's folder
 * exists, so the result depends on the file system as well as on the number.
 */
#include "core/Errors.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

TEST(IoError, MapsEachErrnoToTheUsersCodeAndText) {
    TempFolder dir;
    // Both files are missing, but only this one's folder exists. That is the whole difference
    // between code 2 and code 3 for ENOENT.
    const std::string inFolder = dir.file("missing.srt");
    const std::string inMissingFolder = dir.file("nowhere/missing.srt");
    const struct {
        int err;
        std::string path;
        int code;
        std::string text;
    } cases[] = {
        {ENOENT, inFolder, 2, "File not found"},
        {ENOENT, inMissingFolder, 3, "Invalid filename"},
        {ENOTDIR, inFolder, 3, "Invalid filename"},
        {ENAMETOOLONG, inFolder, 3, "Invalid filename"},
        {EMFILE, inFolder, 4, "Too many open files"},
        {ENFILE, inFolder, 4, "Too many open files"},
        {EACCES, inFolder, 5, "File access denied"},
        {EPERM, inFolder, 5, "File access denied"},
        {EROFS, inFolder, 5, "File access denied"},
        {EISDIR, inFolder, 5, "File access denied"},
        {ENOSPC, inFolder, 101, "Disk full"},
        {EDQUOT, inFolder, 101, "Disk full"},
        // Any other errno is shown by number, also where the number is one of the codes above.
        {EFBIG, inFolder, EFBIG, "I/O error " + std::to_string(EFBIG)},
        {ELOOP, inFolder, ELOOP, "I/O error " + std::to_string(ELOOP)},
        {EIO, inFolder, EIO, "I/O error " + std::to_string(EIO)},
        {EINTR, inFolder, EINTR, "I/O error " + std::to_string(EINTR)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "errno " << c.err << " on " << c.path);
        const IoError error = IoError::fromErrno(c.err, c.path);
        EXPECT_EQ(error.code(), c.code);
        // The text is needed beside the code: on Linux EIO is 5, the same number as access denied,
        // and only the text tells them apart.
        EXPECT_STREQ(error.what(), c.text.c_str());
    }
}

TEST(IoError, MissingFileInTheCurrentOrRootFolderIsNotFound) {
    // Cutting these names at their last slash leaves no folder name, yet the current folder and
    // the root do exist, so neither may count as a missing folder.
    EXPECT_EQ(IoError::fromErrno(ENOENT, "no-such-file.srt").code(), IoCode::FileNotFound);
    EXPECT_EQ(IoError::fromErrno(ENOENT, "/no-such-file.srt").code(), IoCode::FileNotFound);
}
