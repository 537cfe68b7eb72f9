#pragma once

#include "tests/ui/FakeDialogs.h"
#include "tests/ui/FakePlayer.h"
#include "ui/Unit1.h"

#include <memory>

// A main window over a fake player and scripted dialogs.
struct TestWindow {
    TestWindow() {
        auto fake = std::make_unique<FakePlayer>();
        player = fake.get();
        form = std::make_unique<TForm1>(document, std::move(fake), dialogs);
    }

    SubtitleDocument document;
    FakeDialogs dialogs;
    FakePlayer* player;
    std::unique_ptr<TForm1> form;
};

inline SubtitleEntry makeEntry(double start, double finish, const char* text = "",
                               const char* text2 = "") {
    SubtitleEntry e;
    e.setTimes(digitsFromSeconds(start), digitsFromSeconds(finish));
    e.firstLine = text;
    e.secondLine = text2;
    return e;
}
