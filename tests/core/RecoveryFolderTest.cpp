// The folder of recovery copies: where it is, who may read it, what a copy holds and how long
// copies stay.
#include "core/RecoveryFolder.h"
#include "core/Errors.h"
#include "core/SubtitleDocument.h"
#include "core/SubtitleWriter.h"
#include "tests/core/TestEntries.h"
#include "tests/support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

using testing::ElementsAre;

namespace {

mode_t modeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

void setWrittenAt(const std::string& path, std::time_t when) {
    const timespec times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

} // namespace

TEST(RecoveryFolder, LiesUnderTheStateFolder) {
    EXPECT_EQ(RecoveryFolder::location("/state", "/home/u"), "/state/vantrel/recovery");
    EXPECT_EQ(RecoveryFolder::location(nullptr, "/home/u"),
              "/home/u/.local/state/vantrel/recovery");
    // A relative or empty folder is no folder, as the XDG rules say.
    EXPECT_EQ(RecoveryFolder::location("state", "/home/u"),
              "/home/u/.local/state/vantrel/recovery");
    EXPECT_EQ(RecoveryFolder::location("", nullptr), "");
    EXPECT_EQ(RecoveryFolder::location(nullptr, "relative"), "");
}

TEST(RecoveryFolder, IsMadePrivateAndNeverAFolderThatIsNotItsOwn) {
    TempFolder dir;
    const std::string nested = dir.file("state/vantrel/recovery");
    EXPECT_TRUE(RecoveryFolder(nested).prepare());
    EXPECT_EQ(modeOf(nested), 0700u);
    EXPECT_EQ(modeOf(dir.file("state/vantrel")), 0700u);

    // A folder of the user's own that others could read is closed.
    ASSERT_EQ(::chmod(nested.c_str(), 0755), 0);
    EXPECT_TRUE(RecoveryFolder(nested).prepare());
    EXPECT_EQ(modeOf(nested), 0700u);

    dir.write("file", "");
    EXPECT_FALSE(RecoveryFolder(dir.file("file")).prepare());
    EXPECT_FALSE(RecoveryFolder(dir.file("file/below")).prepare());
    std::filesystem::create_directory_symlink(nested, dir.file("link"));
    EXPECT_FALSE(RecoveryFolder(dir.file("link")).prepare());
    EXPECT_FALSE(RecoveryFolder("relative/folder").prepare());
    EXPECT_FALSE(RecoveryFolder("").prepare());
}

TEST(RecoveryFolder, ACopyGivesTheListBackAndItsNotesSayWhatItHolds) {
    TempFolder dir;
    RecoveryFolder folder(dir.file("recovery"));
    ASSERT_TRUE(folder.prepare());
    EntryList list;
    list.append(makeEntry("00:00:01:000", "00:00:02:000", "\xe1rv\xedzt\xfbr\xf5", "second"));
    list.append(makeEntry("00:00:03:000", "00:00:04:000", "two"));
    const TextCharset latin2 = *TextCharset::named("WINDOWS-1250");

    const std::string name = folder.newName(std::time(nullptr));
    ASSERT_TRUE(folder.write(name, list, list.version(), latin2, "/films/a\nb.srt"));
    SubtitleDocument recovered;
    recovered.readRecoveryCopy(folder.copyFile(name), "");
    ASSERT_EQ(recovered.count(), 2);
    EXPECT_EQ(recovered.entryAt(0), list.at(0));
    EXPECT_EQ(recovered.entryAt(1), list.at(1));
    EXPECT_EQ(recovered.charset().name(), "WINDOWS-1250");
    EXPECT_EQ(modeOf(folder.copyFile(name)), 0600u);
    EXPECT_EQ(modeOf(dir.file("recovery/" + name + ".info")), 0600u);

    const std::vector<RecoveryCopy> copies = folder.copies();
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].name, name);
    EXPECT_EQ(copies[0].entries, 2);
    EXPECT_EQ(copies[0].firstLine, "árvíztűrő");
    EXPECT_EQ(copies[0].source, "/films/a\nb.srt");
    EXPECT_EQ(copies[0].charset, "WINDOWS-1250");
    EXPECT_LE(std::time(nullptr) - copies[0].writtenAt, 60);

    // A list that changed after the snapshot was taken is not written.
    const std::uint64_t version = list.version();
    list.removeAt(1);
    EXPECT_FALSE(folder.write(name, list, version, latin2, ""));
    EXPECT_EQ(folder.copies().at(0).entries, 2);
    EXPECT_NE(folder.newName(0), folder.newName(0));
}

TEST(RecoveryFolder, ACopyWhoseNotesWereNotWrittenSpeaksForItself) {
    TempFolder dir;
    RecoveryFolder folder(dir.file("recovery"));
    ASSERT_TRUE(folder.prepare());
    EntryList list;
    list.append(makeEntry("00:00:01:000", "00:00:02:000", "old"));
    ASSERT_TRUE(folder.write("a", list, list.version(), TextCharset::utf8(), "/from.srt"));
    // Killed after the copy was replaced and before its notes were.
    list.append(makeEntry("00:00:03:000", "00:00:04:000", "new"));
    writeSubtitleFile(list, folder.copyFile("a"));
    dir.write("recovery/b.srt", "1\r\n00:00:05:000 --> 00:00:06:000\r\n\xe9t\xe9\r\n\r\n");

    const std::vector<RecoveryCopy> copies = folder.copies();
    ASSERT_EQ(copies.size(), 2u);
    for (const RecoveryCopy& copy : copies) {
        SCOPED_TRACE(copy.name);
        if (copy.name == "a") {
            EXPECT_EQ(copy.entries, 2);
            EXPECT_EQ(copy.firstLine, "old");
            EXPECT_EQ(copy.source, "/from.srt");
        } else {
            EXPECT_EQ(copy.entries, 1);
            EXPECT_EQ(copy.firstLine, "été");
            EXPECT_EQ(copy.source, "");
        }
    }
}

TEST(RecoveryFolder, KeepsTheTenNewestAndTheLastSevenDays) {
    TempFolder dir;
    RecoveryFolder folder(dir.file("recovery"));
    ASSERT_TRUE(folder.prepare());
    EntryList list;
    list.append(makeEntry("00:00:01:000", "00:00:02:000", "x"));
    const std::time_t now = std::time(nullptr);
    const std::time_t day = 24 * 3600;
    // Three from the last days, then twelve older than a week, one a day further back.
    std::vector<std::string> names;
    for (int i = 0; i < 15; ++i) {
        const std::string name = "copy" + std::to_string(100 + i);
        ASSERT_TRUE(folder.write(name, list, list.version(), TextCharset::utf8(), ""));
        setWrittenAt(folder.copyFile(name), i < 3 ? now - i * day : now - (5 + i) * day);
        names.push_back(name);
    }
    folder.prune(now);
    std::vector<std::string> kept;
    for (const RecoveryCopy& copy : folder.copies())
        kept.push_back(copy.name);
    EXPECT_EQ(kept, std::vector<std::string>(names.begin(), names.begin() + 10));
    EXPECT_FALSE(std::filesystem::exists(dir.file("recovery/copy114.info")));

    // Within the week, any number stay.
    for (const std::string& name : kept)
        setWrittenAt(folder.copyFile(name), now - day);
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(folder.write("more" + std::to_string(i), list, list.version(),
                                 TextCharset::utf8(), ""));
    folder.prune(now);
    EXPECT_EQ(folder.copies().size(), 15u);
}
