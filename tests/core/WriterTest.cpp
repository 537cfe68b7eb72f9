/*
 * Saves entry lists as SubRip-style files in a temporary folder and compares the bytes, permission
 * bits and folder contents that result. Listing the folder after a save shows whether a temporary
 * file was left behind, and failed saves must leave the old content in place. The last test saves
 * from a second thread while the list grows, using the list's version number to tell whether a
 * copy still matches. Some tests change state that belongs to the whole process, such as the
 * current folder or the umask, and put it back before they check results.
 */
#include "core/Errors.h"
#include "core/SubtitleWriter.h"
#include "tests/core/TestEntries.h"
#include "tests/support/PlainUser.h"
#include "tests/support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <set>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using testing::StrEq;
using testing::ThrowsMessage;

namespace {

// Names directly inside the folder, without descending into subfolders. A set makes the comparison
// independent of the order in which the system lists them.
std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& item : fs::directory_iterator(folder))
        names.insert(item.path().filename().string());
    return names;
}

// stat follows symbolic links, so this gives the mode of the target. The mask drops the file type
// and keeps the permission, set-id and sticky bits; after a failed stat the zeroed struct yields
// 0.
mode_t modeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

// Built on the first call and shared by later ones; the count check keeps a second call from
// appending the entry again.
const EntryList& oneEntryList() {
    static EntryList list;
    if (list.count() == 0)
        list.append(makeEntry("00:00:01:000", "00:00:02:000", "new"));
    return list;
}

// The bytes a save of oneEntryList() must give. The empty second line is left out, and a blank
// line closes the block.
const std::string oneEntryFile = "1\r\n00:00:01:000 --> 00:00:02:000\r\nnew\r\n\r\n";

} // namespace

TEST(Writer, WritesNumberedBlocksWithCrLf) {
    TempFolder dir;
    EntryList list;
    list.append(makeEntry("00:00:00:500", "00:00:02:250", "Hello"));
    list.append(makeEntry("00:01:03:000", "00:01:04:500", "Good", "morning"));

    writeSubtitleFile(list, dir.file("two.srt"));

    EXPECT_EQ(TempFolder::read(dir.file("two.srt")), "1\r\n"
                                                     "00:00:00:500 --> 00:00:02:250\r\n"
                                                     "Hello\r\n"
                                                     "\r\n"
                                                     "2\r\n"
                                                     "00:01:03:000 --> 00:01:04:500\r\n"
                                                     "Good\r\n"
                                                     "morning\r\n"
                                                     "\r\n");
}

TEST(Writer, WritesTextsAndFieldsExactlyAsHeld) {
    std::string highBytes;
    // The counter is an int because an unsigned char could not reach 256, and the loop would not
    // end.
    for (int byte = 128; byte < 256; ++byte)
        highBytes += static_cast<char>(byte);
    // The length is given because a plain C string would end at the NUL, after "a".
    const std::string withNul("a\0b", 3);

    // An empty second line adds nothing, but an empty first line still gives its own CR LF, so an
    // entry without text has two line ends after its times. Text that looks like a time or a block
    // number goes out unchanged.
    const struct {
        std::string text, text2, block;
    } cases[] = {
        {"", "", "\r\n\r\n"},
        {"", "second", "\r\nsecond\r\n\r\n"},
        {"first", "", "first\r\n\r\n"},
        {"01:02:03:500 --> x", "2", "01:02:03:500 --> x\r\n2\r\n\r\n"},
        {" padded ", "12345", " padded \r\n12345\r\n\r\n"},
        {highBytes, withNul, highBytes + "\r\n" + withNul + "\r\n\r\n"},
        // Longer than the writer's buffer: a line is never cut where the buffer ends.
        {std::string(127, 'l'), std::string(3 << 20, 'L'),
         std::string(127, 'l') + "\r\n" + std::string(3 << 20, 'L') + "\r\n\r\n"},
    };
    TempFolder dir;
    for (const auto& c : cases) {
        // Cut to 40 characters so that a failure does not print the 3 MiB line.
        SCOPED_TRACE(testing::PrintToString(c.text.substr(0, 40)) + " / " +
                     testing::PrintToString(c.text2.substr(0, 40)));
        // A new list for each row keeps the block number at 1, while the same file is replaced
        // over and over.
        EntryList list;
        list.append(makeEntry("00:00:01:000", "00:00:02:000", c.text, c.text2));
        writeSubtitleFile(list, dir.file("texts.srt"));
        EXPECT_EQ(TempFolder::read(dir.file("texts.srt")),
                  "1\r\n00:00:01:000 --> 00:00:02:000\r\n" + c.block);
    }

    // Fields go out as they stand, short ones included: nothing is filled or cut.
    SubtitleEntry odd;
    odd.startDigits = {"1", "2", "3", "4"};
    // Fields of zero, one, two and three characters, to show that the writer puts separators
    // between them without looking at their width.
    odd.finishDigits = {"ab", "", " f", "ghi"};
    EntryList list;
    list.append(odd);
    writeSubtitleFile(list, dir.file("odd.srt"));
    EXPECT_EQ(TempFolder::read(dir.file("odd.srt")), "1\r\n1:2:3:4 --> ab:: f:ghi\r\n\r\n\r\n");
}

TEST(Writer, NumbersBlocksOneToNInListOrder) {
    TempFolder dir;
    EntryList list;
    // Out of time order and overlapping, as a fresh reading may leave them.
    for (int i = 0; i < 12; ++i) {
        // Texts count down from 100 while block numbers count up, so a writer that sorted the
        // entries would be noticed. Twelve entries also reach two-digit numbers.
        const std::string text = std::to_string(100 - i);
        list.append(makeEntry(i % 2 ? "00:00:05:000" : "00:00:01:000", "00:00:09:000", text));
    }
    writeSubtitleFile(list, dir.file("twelve.srt"));

    std::string expected;
    for (int i = 0; i < 12; ++i) {
        expected += std::to_string(i + 1) + "\r\n";
        expected += i % 2 ? "00:00:05:000" : "00:00:01:000";
        expected += " --> 00:00:09:000\r\n" + std::to_string(100 - i) + "\r\n\r\n";
    }
    EXPECT_EQ(TempFolder::read(dir.file("twelve.srt")), expected);
}

TEST(Writer, EmptyListGivesAnEmptyFile) {
    TempFolder dir;
    // Starts from a file with content: saving an empty list must empty it, not skip the save or
    // delete the file.
    const std::string name = dir.write("old.srt", "old content\r\n");
    writeSubtitleFile(EntryList(), name);
    EXPECT_TRUE(fs::exists(name));
    EXPECT_EQ(fs::file_size(name), 0u);

    writeSubtitleFile(EntryList(), dir.file("new.srt"));
    EXPECT_EQ(fs::file_size(dir.file("new.srt")), 0u);
}

TEST(Writer, ReplacesAFileAndLeavesNothingElseBehind) {
    TempFolder dir;
    const std::string name = dir.write("sub.srt", "old content\r\n");
    writeSubtitleFile(oneEntryList(), name);
    EXPECT_EQ(TempFolder::read(name), oneEntryFile);
    // Any temporary file still there after the save would show up as a second name.
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"sub.srt"});
}

TEST(Writer, AcceptsAPlainNameInTheCurrentFolder) {
    TempFolder dir;
    // The current folder belongs to the whole process, so it is put back before the checks.
    // EXPECT_NO_THROW catches a failed save, so the line that restores it is still reached.
    const fs::path before = fs::current_path();
    fs::current_path(dir.path());
    EXPECT_NO_THROW(writeSubtitleFile(oneEntryList(), "plain.srt"));
    fs::current_path(before);
    EXPECT_EQ(TempFolder::read(dir.file("plain.srt")), oneEntryFile);
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"plain.srt"});
}

TEST(Writer, ReplacedFileKeepsItsPermissionBits) {
    TempFolder dir;
    for (const mode_t mode : {0600, 0640, 0604, 0755}) {
        SCOPED_TRACE(testing::Message() << std::oct << mode);
        const std::string name = dir.write("mode.srt", "old");
        // chmod sets the bits exactly, while the mode a file is created with is reduced by the
        // umask.
        ASSERT_EQ(::chmod(name.c_str(), mode), 0);
        writeSubtitleFile(oneEntryList(), name);
        EXPECT_EQ(modeOf(name), mode);
        EXPECT_EQ(TempFolder::read(name), oneEntryFile);
    }

    // A new file is made like any other: the umask decides.
    const mode_t oldMask = ::umask(022);
    writeSubtitleFile(oneEntryList(), dir.file("fresh.srt"));
    ::umask(oldMask);
    // A creation mode of 0666 with the bits of 022 removed gives 0644.
    EXPECT_EQ(modeOf(dir.file("fresh.srt")), 0644u);
}

TEST(Writer, ThroughASymbolicLinkReplacesTheFileItPointsTo) {
    TempFolder dir;
    fs::create_directory(dir.path() / "real");
    fs::create_directory(dir.path() / "links");
    const std::string real = dir.write("real/sub.srt", "old");
    // A relative link, and a link to that link.
    fs::create_symlink("../real/sub.srt", dir.path() / "links/near.srt");
    // An absolute link to the relative one, so the save has to follow two links in two folders.
    // The relative target counts from links/, not from the folder of far.srt.
    fs::create_symlink(dir.path() / "links/near.srt", dir.path() / "far.srt");

    writeSubtitleFile(oneEntryList(), dir.file("far.srt"));

    EXPECT_EQ(TempFolder::read(real), oneEntryFile);
    // Renaming a temporary file over the given name would turn the link into a plain file; both
    // links must outlive the save.
    EXPECT_TRUE(fs::is_symlink(dir.path() / "far.srt"));
    EXPECT_TRUE(fs::is_symlink(dir.path() / "links/near.srt"));
    EXPECT_EQ(fs::read_symlink(dir.path() / "links/near.srt"), "../real/sub.srt");
    // Neither the target's folder nor the link's folder may keep a temporary file.
    EXPECT_EQ(namesIn(dir.path() / "real"), std::set<std::string>{"sub.srt"});
    EXPECT_EQ(namesIn(dir.path() / "links"), std::set<std::string>{"near.srt"});

    // A link to a file not yet there makes the file and stays a link.
    fs::create_symlink("later.srt", dir.path() / "dangling.srt");
    writeSubtitleFile(oneEntryList(), dir.file("dangling.srt"));
    EXPECT_TRUE(fs::is_symlink(dir.path() / "dangling.srt"));
    EXPECT_EQ(TempFolder::read(dir.file("later.srt")), oneEntryFile);
}

TEST(Writer, ReportsNamesThatCannotBeWritten) {
    TempFolder dir;
    fs::create_directory(dir.path() / "folder");
    dir.write("file", "x");
    // 255 bytes is the usual limit for one file name on Linux file systems; one more makes the
    // name invalid.
    const std::string longest(255, 'n');
    // A missing parent folder, a file used as a folder and a name of 256 bytes count as invalid
    // names. A name that belongs to an existing folder is an access error instead.
    const struct {
        std::string name;
        const char* message;
    } cases[] = {
        {dir.file("missing/sub.srt"), "Invalid filename"},
        {dir.file("file/sub.srt"), "Invalid filename"},
        {dir.file(longest + "x"), "Invalid filename"},
        {dir.file("folder"), "File access denied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THAT([&] { writeSubtitleFile(oneEntryList(), c.name); },
                    ThrowsMessage<IoError>(StrEq(c.message)));
    }
    EXPECT_TRUE(fs::is_directory(dir.path() / "folder"));
    EXPECT_TRUE(fs::is_empty(dir.path() / "folder"));
    // The extra parentheses keep the macro from splitting the braces at the comma.
    EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"file", "folder"}));

    // The longest name the system allows still saves: the temporary name must fit too.
    writeSubtitleFile(oneEntryList(), dir.file(longest));
    EXPECT_EQ(TempFolder::read(dir.file(longest)), oneEntryFile);
    EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"file", "folder", longest}));
}

TEST(Writer, WriteProtectedFileIsRefusedAndKept) {
    TempFolder dir;
    const std::string name = dir.write("locked.srt", "old content");
    ASSERT_EQ(::chmod(name.c_str(), 0444), 0);
    {
        // Permission bits do not hold back root, so the save is tried while this object is alive,
        // and the block ends before the file is read again.
        const AsPlainUser user(dir.path());
        EXPECT_THAT([&] { writeSubtitleFile(oneEntryList(), name); },
                    ThrowsMessage<IoError>(StrEq("File access denied")));
    }
    EXPECT_EQ(TempFolder::read(name), "old content");
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"locked.srt"});
}

// A new file needs the folder; an existing one that may be written is saved in place (see
// SaveTargets).
TEST(Writer, NewFileInAFolderWithoutWriteAccessIsRefused) {
    TempFolder dir;
    fs::create_directory(dir.path() / "closed");
    ASSERT_EQ(::chmod((dir.path() / "closed").c_str(), 0555), 0);
    // The temporary folder can only be removed with write access given back.
    struct Reopen {
        fs::path folder;
        // Locals are destroyed in reverse order, so this runs before dir's destructor, and also
        // when an assertion leaves the test early.
        ~Reopen() { ::chmod(folder.c_str(), 0755); }
    } reopen{dir.path() / "closed"};
    {
        const AsPlainUser user(dir.path());
        EXPECT_THAT([&] { writeSubtitleFile(oneEntryList(), dir.file("closed/new.srt")); },
                    ThrowsMessage<IoError>(StrEq("File access denied")));
    }
    EXPECT_TRUE(fs::is_empty(dir.path() / "closed"));
}

// A copy written from another thread while the list's owner goes on changing it is either the
// list as it stood when the copy began, or not written at all: never a mix.
TEST(Writer, WritesFromAnotherThreadOnlyWhatTheListWasWhenItBegan) {
    TempFolder dir;
    const std::string copy = dir.file("copy.srt");
    const std::string expected = dir.file("expected.srt");
    EntryList list;
    // The number the writer thread passes with its next try. It is atomic because this thread
    // stores it while the other loads it.
    std::atomic<std::uint64_t> version{list.version()};
    std::atomic<bool> done{false};
    std::atomic<int> written{0}, givenUp{0};
    std::atomic<bool> started{false};
    std::thread writer([&] {
        // The body runs before done is looked at, so there is at least one try even if the
        // appending finishes first.
        do {
            started = true;
            if (writeSubtitleFileWhileUnchanged(list, version.load(), copy))
                ++written;
            else
                ++givenUp;
        } while (!done);
    });
    // Waits for the writer's loop to begin, so that appending does not run to its end before the
    // other thread is under way.
    while (!started)
        std::this_thread::yield();
    for (int i = 0; i < 3000; ++i) {
        list.append(makeEntry(timeText(digitsFromSeconds(i)), timeText(digitsFromSeconds(i + 0.5)),
                              "a line of text"));
        // Stored after the append: until then the writer still passes the number from before it,
        // and a copy that notices the difference is given up.
        version = list.version();
    }
    // Must come before the join, since the writer's loop ends on this flag alone.
    done = true;
    writer.join();
    ASSERT_GT(written + givenUp, 0);

    // The last copy that was written is the list at some count: exactly what a save of that many
    // entries writes.
    if (written > 0) {
        const std::string bytes = TempFolder::read(copy);
        EntryList prefix;
        // Tries prefixes of 0, 1, 2 and more entries. The comma operator saves the prefix first
        // and then compares its bytes with the copy, so the search stops at the first length that
        // matches.
        for (const SubtitleEntry& entry : list) {
            if (writeSubtitleFile(prefix, expected), TempFolder::read(expected) == bytes)
                break;
            prefix.append(entry);
        }
        // When the loop runs out, the last entry was appended after the last save, so the full
        // list has yet to be written and compared.
        writeSubtitleFile(prefix, expected);
        EXPECT_EQ(TempFolder::read(expected), bytes);
    }
    // With nobody changing the list, the copy is written whole.
    EXPECT_TRUE(writeSubtitleFileWhileUnchanged(list, list.version(), copy));
    writeSubtitleFile(list, expected);
    EXPECT_EQ(TempFolder::read(copy), TempFolder::read(expected));
}
