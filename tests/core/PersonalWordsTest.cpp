// The personal word list: kept across runs in a folder of the user's own, and never written
// through, or blocked by, what else may stand under its name.
#include "core/PersonalWords.h"
#include "core/Errors.h"
#include "tests/support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using testing::ElementsAre;

TEST(PersonalWords, AreKeptForTheNextRunInAFolderOfTheUsersOwn) {
    TempFolder dir;
    // Neither folder exists yet: the constructor has to take a missing file as an empty list, and
    // add has to create the folders.
    const std::string file = dir.file("data/vantrel/words");
    {
        PersonalWords words(file);
        EXPECT_TRUE(words.words().empty());
        words.add("Vantrel");
        words.add("\xc5\x90rs\xc3\xa9g"); // Őrség
        // A word already in the list is not added again, so the file below holds it once.
        words.add("Vantrel");
        EXPECT_TRUE(words.contains("Vantrel"));
    }
    // The first object is gone by now, so these words can only come from the file.
    const PersonalWords again(file);
    EXPECT_THAT(again.words(), ElementsAre("Vantrel", "\xc5\x90rs\xc3\xa9g"));
    EXPECT_EQ(TempFolder::read(file), "Vantrel\n\xc5\x90rs\xc3\xa9g\n");
    struct stat st {};
    ASSERT_EQ(::stat(dir.file("data/vantrel").c_str(), &st), 0);
    // Folder and file are open to their owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Nothing but the list is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.file("data/vantrel")),
                            std::filesystem::directory_iterator()),
              1);
}

TEST(PersonalWords, ReplaceWhatElseStandsUnderTheNameAndNeverWriteThroughALink) {
    TempFolder dir;
    ASSERT_TRUE(std::filesystem::create_directories(dir.file("vantrel")));
    ::chmod(dir.file("vantrel").c_str(), 0700);
    const std::string file = dir.file("vantrel/words");

    const std::string elsewhere = dir.write("elsewhere", "someone\n");
    ASSERT_EQ(::symlink(elsewhere.c_str(), file.c_str()), 0);
    PersonalWords linked(file);
    // The link is not followed for reading either, or "someone" would be in the list.
    EXPECT_TRUE(linked.words().empty());
    linked.add("word");
    EXPECT_EQ(TempFolder::read(elsewhere), "someone\n");
    // symlink_status looks at the name itself, so this shows that add put a regular file in place
    // of the link.
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(file)));

    // A FIFO would block a plain open for reading.
    ASSERT_EQ(::unlink(file.c_str()), 0);
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    // The constructor has to return with an empty list here, and add then replaces the FIFO as it
    // did the link.
    PersonalWords fifo(file);
    EXPECT_TRUE(fifo.words().empty());
    fifo.add("word");
    EXPECT_EQ(TempFolder::read(file), "word\n");
}

TEST(PersonalWords, AFolderThatIsALinkIsNotUsed) {
    TempFolder dir;
    ASSERT_TRUE(std::filesystem::create_directories(dir.file("real")));
    ASSERT_EQ(::symlink(dir.file("real").c_str(), dir.file("vantrel").c_str()), 0);
    PersonalWords words(dir.file("vantrel/words"));
    EXPECT_THROW(words.add("word"), IoError);
    // When saving fails the word is not kept in memory either, so the list never shows a word that
    // was not stored.
    EXPECT_FALSE(words.contains("word"));
    EXPECT_FALSE(std::filesystem::exists(dir.file("real/words")));
}
