/*
 * Takes one entry through insertion, writing, a fresh reading and a shift, so each step works on
 * what the step before it produced.
 */
#include "SubtitleReader.h"
#include "SubtitleWriter.h"
#include "TimeShift.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

TEST(Smoke, WriteReadShift) {
    TempFolder dir;
    TEntryList list;
    Ttablazatelem e;
    e.StartTime = SecondsToDigits(0.5);
    e.FinishTime = SecondsToDigits(2.25);
    e.StartSec = 0.5;
    e.FinishSec = 2.25;
    e.Text = "Hello";
    ASSERT_EQ(list.InsertEntry(e), InsertResult::Accepted);
    kiir(list, dir.file("a.srt"));
    EXPECT_EQ(TempFolder::read(dir.file("a.srt")), "1\r\n00:00:00:500 --> 00:00:02:250\r\nHello\r\n\r\n");
    TEntryList back;
    EXPECT_TRUE(ReadSubtitleFile(dir.file("a.srt"), back, ReadMode::Fresh));
    ASSERT_EQ(back.count(), 1);
    EXPECT_EQ(back.at(0), e);
    // One second and 500 ms forward: 0.5 + 1.5 gives a start of 2.0 s.
    ApplyShift(back, "0", "0", "1", "500", true);
    EXPECT_EQ(DigitsToText(back.at(0).StartTime), "00:00:02:000");
}
