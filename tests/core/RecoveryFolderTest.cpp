// The folder of recovery copies: where it is, who may read it, what a copy holds, how long
// copies stay, and what becomes of what others put in it.
#include "core/RecoveryFolder.h"
#include "core/Errors.h"
#include "core/SubtitleDocument.h"
#include "core/SubtitleWriter.h"
#include "tests/core/TestEntries.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

using testing::ElementsAre;

namespace {

// Looks at the path itself and not at what a link points to. The mask removes the file type, so
// the result compares directly with values such as 0700. If the call fails, the zeroed struct
// gives 0.
mode_t modeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

// Lets a test age a copy without waiting. The folder must then judge age by the time on the copy's
// file, which is what this changes.
void setWrittenAt(const std::string& path, std::time_t when) {
    const timespec times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// What stands under a name, seen without following it, so that a test can tell it was left
// alone: its inode, its kind and, for a regular file, its owner, size and first bytes.
std::string standing(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return "nothing";
    const std::string inode = std::to_string(st.st_ino);
    if (S_ISLNK(st.st_mode))
        return inode + " link to " + std::filesystem::read_symlink(path).string();
    if (S_ISREG(st.st_mode))
        return inode + " file of " + std::to_string(st.st_uid) + ", " + std::to_string(st.st_size) +
               " bytes: " + TempFolder::read(path).substr(0, 40);
    return inode + (S_ISFIFO(st.st_mode) ? " FIFO" : S_ISDIR(st.st_mode) ? " folder" : " other");
}

// A file of the unprivileged user's, which only root can make.
void writeOthers(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
    ASSERT_EQ(::chown(path.c_str(), kNobody, kNobody), 0) << path;
}

// Writes the list as the copy called `name`; a raised error fails the test.
bool written(RecoveryFolder& folder, const std::string& name, const EntryList& list) {
    try {
        return static_cast<bool>(
            folder.write(name, list, list.version(), TextCharset::utf8(), "/from.srt"));
    } catch (const UserError& error) {
        ADD_FAILURE() << "the write raised: " << error.text();
        return false;
    }
}

using Plant = std::function<void(const TempFolder& dir, const std::string& at)>;

} // namespace

// The first argument is the state folder, the second the home folder used when the first does not
// serve.
TEST(RecoveryFolder, LiesUnderTheStateFolder) {
    EXPECT_EQ(RecoveryFolder::location("/state", "/home/u"), "/state/vantrel/recovery");
    EXPECT_EQ(RecoveryFolder::location(nullptr, "/home/u"),
              "/home/u/.local/state/vantrel/recovery");
    // A relative or empty folder is no folder, as the XDG rules say.
    EXPECT_EQ(RecoveryFolder::location("state", "/home/u"),
              "/home/u/.local/state/vantrel/recovery");
    // With no usable folder in either place the location is empty, and prepare refuses an empty
    // path.
    EXPECT_EQ(RecoveryFolder::location("", nullptr), "");
    EXPECT_EQ(RecoveryFolder::location(nullptr, "relative"), "");
}

TEST(RecoveryFolder, IsMadePrivateAndNeverAFolderThatIsNotItsOwn) {
    TempFolder dir;
    const std::string nested = dir.file("state/vantrel/recovery");
    // The parents do not exist yet either, so prepare has to create the whole chain, and the new
    // folders are closed to others.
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
    // The link leads to a folder that has just passed, so it is refused for being a link and not
    // for its target.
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
            // Notes written for the copy before say nothing of this one, not even its source.
            EXPECT_EQ(copy.source, "");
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
        // The first three copies are 0, 1 and 2 days old. From i = 3 the ages run from 8 to 19
        // days, so the names are made from newest to oldest.
        setWrittenAt(folder.copyFile(name), i < 3 ? now - i * day : now - (5 + i) * day);
        names.push_back(name);
    }
    folder.prune(now);
    std::vector<std::string> kept;
    for (const RecoveryCopy& copy : folder.copies())
        kept.push_back(copy.name);
    // Three copies fall within the week, and the seven newest of the older ones fill up the ten.
    // The comparison also requires copies() to list the newest first.
    EXPECT_EQ(kept, std::vector<std::string>(names.begin(), names.begin() + 10));
    // The notes must go together with their copy.
    EXPECT_FALSE(std::filesystem::exists(dir.file("recovery/copy114.info")));

    // Within the week, any number stay.
    for (const std::string& name : kept)
        setWrittenAt(folder.copyFile(name), now - day);
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(folder.write("more" + std::to_string(i), list, list.version(),
                                 TextCharset::utf8(), ""));
    folder.prune(now);
    // The ten that were kept are now one day old, and five are new. All 15 fall within seven days,
    // so the limit of ten removes none of them.
    EXPECT_EQ(folder.copies().size(), 15u);
}

// Whatever stands under a name of the list's copy, planted by whoever can write in the folder,
// is no file of ours: nothing is written through it or into it, and the list's copy goes on
// under a fresh name, so that the user still has one.
TEST(RecoveryFolder, WritesThroughNothingThatStandsUnderItsNamesAndMovesOn) {
    const auto outside = [](const TempFolder& dir) { return dir.file("outside"); };
    struct Case {
        const char* name;
        const char* planted;
        Plant plant;
    };
    std::vector<Case> cases = {
        {"the notes' name, a link to another file", "a.info",
         [&](const TempFolder& dir, const std::string& at) {
             std::filesystem::create_symlink(outside(dir), at);
         }},
        {"the copy's name, a link to another file", "a.srt",
         [&](const TempFolder& dir, const std::string& at) {
             std::filesystem::create_symlink(outside(dir), at);
         }},
        {"the copy's name, a link that leads nowhere yet", "a.srt",
         [&](const TempFolder& dir, const std::string& at) {
             std::filesystem::create_symlink(dir.file("nowhere"), at);
         }},
        {"the copy's name, a hard link to another file", "a.srt",
         [&](const TempFolder& dir, const std::string& at) {
             ASSERT_EQ(::link(outside(dir).c_str(), at.c_str()), 0);
         }},
        {"the notes' name, a hard link to another file", "a.info",
         [&](const TempFolder& dir, const std::string& at) {
             ASSERT_EQ(::link(outside(dir).c_str(), at.c_str()), 0);
         }},
        {"the copy's name, a FIFO", "a.srt",
         [](const TempFolder&, const std::string& at) {
             ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0);
         }},
    };
    if (::geteuid() == 0) {
        cases.push_back(
            {"the copy's name, another user's file", "a.srt",
             [](const TempFolder&, const std::string& at) { writeOthers(at, "theirs"); }});
        cases.push_back(
            {"the notes' name, another user's file", "a.info",
             [](const TempFolder&, const std::string& at) { writeOthers(at, "theirs"); }});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        dir.write("outside", "precious");
        RecoveryFolder folder(dir.file("recovery"));
        ASSERT_TRUE(folder.prepare());
        EntryList list;
        list.append(makeEntry("00:00:01:000", "00:00:02:000", "before"));
        ASSERT_TRUE(written(folder, "a", list));
        const std::string at = dir.file(std::string("recovery/") + c.planted);
        std::filesystem::remove(at);
        c.plant(dir, at);
        const std::string planted = standing(at);

        list.append(makeEntry("00:00:03:000", "00:00:04:000", "after"));
        EXPECT_TRUE(written(folder, "a", list));
        EXPECT_EQ(TempFolder::read(outside(dir)), "precious");
        EXPECT_EQ(standing(dir.file("nowhere")), "nothing");
        EXPECT_EQ(standing(at), planted);
        // Of the list's copies only the one under its fresh name is left.
        const std::vector<RecoveryCopy> copies = folder.copies();
        EXPECT_EQ(copies.size(), 1u);
        if (copies.size() != 1u)
            continue;
        EXPECT_NE(copies[0].name, "a");
        EXPECT_EQ(copies[0].entries, 2);
        EXPECT_EQ(copies[0].source, "/from.srt");
        SubtitleDocument recovered;
        recovered.readRecoveryCopy(folder.copyFile(copies[0].name), copies[0].charset);
        EXPECT_EQ(recovered.count(), 2);
    }
}

// An earlier version's copy is read in the set its notes name. Notes that say other than the copy
// does are trusted only when they are ours and were written for the copy as it stands: otherwise
// they could give a file that is not its source and a set that garbles its text.
TEST(RecoveryFolder, NotesSpeakOnlyForTheCopyTheyWereWrittenFor) {
    const auto elsewhere = [](const TempFolder& dir, const std::string& text) {
        return dir.write("elsewhere.info", text);
    };
    struct Case {
        const char* name;
        std::function<void(const TempFolder& dir, const std::string& at, const std::string& stamp)>
            plant;
        bool trusted;
    };
    const std::string claims = "\nentries=7\nfirst=planted\nsource=/planted.srt\ncharset=KOI8-R\n";
    std::vector<Case> cases = {
        {"ours, written for the copy",
         [&](const TempFolder&, const std::string& at, const std::string& stamp) {
             std::ofstream(at, std::ios::binary) << "copy=" << stamp << claims;
         },
         true},
        {"ours, written for the copy that stood there before",
         [&](const TempFolder&, const std::string& at, const std::string&) {
             std::ofstream(at, std::ios::binary) << "copy=1 1.0" << claims;
         },
         false},
        {"a hard link to notes elsewhere",
         [&](const TempFolder& dir, const std::string& at, const std::string& stamp) {
             ASSERT_EQ(::link(elsewhere(dir, "copy=" + stamp + claims).c_str(), at.c_str()), 0);
         },
         false},
        {"a link to notes elsewhere",
         [&](const TempFolder& dir, const std::string& at, const std::string& stamp) {
             std::filesystem::create_symlink(elsewhere(dir, "copy=" + stamp + claims), at);
         },
         false},
    };
    if (::geteuid() == 0) {
        cases.push_back({"another user's",
                         [&](const TempFolder&, const std::string& at, const std::string& stamp) {
                             writeOthers(at, "copy=" + stamp + claims);
                         },
                         false});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        RecoveryFolder folder(dir.file("recovery"));
        ASSERT_TRUE(folder.prepare());
        const std::string copy = dir.write(
            "recovery/c.srt", "1\r\n00:00:01:000 --> 00:00:02:000\r\n\xc3\xa1rv\xc3\xadz\r\n\r\n");
        struct stat st {};
        ASSERT_EQ(::stat(copy.c_str(), &st), 0);
        c.plant(dir, dir.file("recovery/c.info"),
                std::to_string(st.st_size) + ' ' + std::to_string(st.st_mtim.tv_sec) + '.' +
                    std::to_string(st.st_mtim.tv_nsec));

        const std::vector<RecoveryCopy> copies = folder.copies();
        ASSERT_EQ(copies.size(), 1u);
        if (c.trusted) {
            EXPECT_EQ(copies[0].entries, 7);
            EXPECT_EQ(copies[0].firstLine, "planted");
            EXPECT_EQ(copies[0].source, "/planted.srt");
            EXPECT_EQ(copies[0].charset, "KOI8-R");
            continue;
        }
        EXPECT_EQ(copies[0].entries, 1);
        EXPECT_EQ(copies[0].firstLine, "árvíz");
        EXPECT_EQ(copies[0].source, "");
        EXPECT_EQ(copies[0].charset, "UTF-8");
        SubtitleDocument recovered;
        recovered.readRecoveryCopy(copy, copies[0].charset);
        EXPECT_EQ(recovered.charset().name(), "UTF-8");
        ASSERT_EQ(recovered.count(), 1);
        EXPECT_EQ(recovered.entryAt(0).firstLine, "\xc3\xa1rv\xc3\xadz");
    }
}

// A write killed between its temporary file and the rename leaves the temporary behind, as large
// as the copy. The next write removes those of processes that have ended, whichever copy they
// were for; a temporary still being written, and anything that is not a file of ours, stays.
TEST(RecoveryFolder, AWriteRemovesWhatWritesThatWereKilledLeftBehind) {
    const ChildOutcome ended = inChild([] { return std::to_string(::getpid()); });
    ASSERT_TRUE(ended.exitedNormally()) << "a child process could not be run";
    const std::string dead = ended.report;
    ASSERT_TRUE(::kill(std::stoi(dead), 0) != 0 && errno == ESRCH)
        << "the process id of an ended child, " << dead << ", is in use again";
    TempFolder dir;
    const std::string outside = dir.write("outside", "precious");
    RecoveryFolder folder(dir.file("recovery"));
    ASSERT_TRUE(folder.prepare());
    const auto in = [&](const std::string& name) { return dir.file("recovery/" + name); };

    const std::vector<std::string> leftovers = {".gone.srt." + dead + ".0.tmp",
                                                ".gone.info." + dead + ".3.tmp"};
    for (const std::string& name : leftovers)
        dir.write("recovery/" + name, std::string(1 << 20, 'x'));
    // Process 1 always runs.
    std::vector<std::string> kept = {".running.srt.1.0.tmp",
                                     ".mine.srt." + std::to_string(::getpid()) + ".0.tmp",
                                     "shown.srt." + dead + ".0.tmp"};
    for (const std::string& name : kept)
        dir.write("recovery/" + name, "being written");
    kept.push_back(".linked.srt." + dead + ".0.tmp");
    ASSERT_EQ(::link(outside.c_str(), in(kept.back()).c_str()), 0);
    kept.push_back(".link.srt." + dead + ".0.tmp");
    std::filesystem::create_symlink(outside, in(kept.back()));
    kept.push_back(".folder." + dead + ".0.tmp");
    std::filesystem::create_directory(in(kept.back()));
    if (::geteuid() == 0) {
        kept.push_back(".theirs.srt." + dead + ".0.tmp");
        writeOthers(in(kept.back()), "theirs");
    }

    EntryList list;
    list.append(makeEntry("00:00:01:000", "00:00:02:000", "x"));
    ASSERT_TRUE(written(folder, "new", list));
    for (const std::string& name : leftovers)
        EXPECT_EQ(standing(in(name)), "nothing") << name;
    for (const std::string& name : kept)
        EXPECT_NE(standing(in(name)), "nothing") << name;
    EXPECT_EQ(TempFolder::read(outside), "precious");
    EXPECT_EQ(folder.copies().size(), 1u);
}
