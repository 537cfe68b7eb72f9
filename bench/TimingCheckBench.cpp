// The timing check window over a list of 100,000 entries, offscreen, over a fake player: how long
// the main thread is busy after a change while the window is shown, and while it is closed, each
// beside the same change in a window whose check was never opened. Medians, measured in turns so
// that the three windows share the machine's noise.
#include "tests/ui/TestWindow.h"
#include "ui/TimingFindingsModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSignalSpy>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int kEntries = 100000;
// Seconds between starts: the list fits in a day, as a shift wants it.
constexpr double kSpacing = 0.85;

// Hungarian with two-byte letters, plain ASCII, and now and then a combining accent, which only
// the grapheme counter can count.
void fillList(SubtitleDocument& document) {
    document.startNewList();
    for (int i = 0; i < kEntries; ++i) {
        SubtitleEntry e;
        const double start = kSpacing * i;
        e.setTimes(digitsFromSeconds(start), digitsFromSeconds(start + 0.3 + (i % 6) * 0.1));
        switch (i % 10) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4:
            e.firstLine = "Ez egy magyar mondat, \xC3\xA9kezetes bet\xC5\xB1kkel";
            e.secondLine = "\xC3\xA9s egy m\xC3\xA1sodik sor";
            break;
        case 9:
            e.firstLine = "Cafe\xCC\x81 au lait, s'il vous pla\xC3\xAEt";
            break;
        default:
            e.firstLine = "A first line of subtitle text";
            break;
        }
        document.appendEntry(e);
    }
}

struct Window : TestWindow {
    Window() {
        window->show();
        fillList(document);
        controls.entryTable->setRowCount(kEntries + 1);
        controls.entryTable->showEntries();
        QApplication::processEvents();
    }

    // Opens the check window and returns how long that took.
    double openCheck() {
        QElapsedTimer clock;
        clock.start();
        find<QAction>(*window, "timingCheckAction")->trigger();
        QApplication::processEvents();
        const double ms = clock.nsecsElapsed() / 1e6;
        check = find<TimingCheckWindow>(*window, "timingCheckWindow");
        resets = std::make_unique<QSignalSpy>(find<QTreeView>(*check, "timingFindings")->model(),
                                              &QAbstractItemModel::modelReset);
        return ms;
    }

    TimingCheckWindow* check = nullptr;
    std::unique_ptr<QSignalSpy> resets;
};

// The change, and the turns of the event loop that follow it until a shown check has its new
// findings: all the main thread does for it.
double stall(Window& w, const std::function<void(Window&)>& change) {
    const qsizetype before = w.resets ? w.resets->size() : 0;
    const std::uint64_t version = w.document.entries().version();
    QElapsedTimer clock;
    clock.start();
    change(w);
    QApplication::processEvents();
    const bool following =
        w.check && w.check->isVisible() && w.document.entries().version() != version;
    while (following && w.resets->size() == before)
        QApplication::processEvents();
    return clock.nsecsElapsed() / 1e6;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    Window never;
    Window shown;
    Window closed;
    std::vector<double> opening;
    opening.push_back(shown.openCheck());
    closed.openCheck();
    closed.check->close();
    // Opened and closed again: the time a user waits for the window to fill.
    for (int i = 0; i < 4; ++i) {
        shown.check->close();
        opening.push_back(shown.openCheck());
    }
    Window* windows[] = {&never, &shown, &closed};

    struct Change {
        const char* name;
        int rounds;
        std::function<void(Window&, int)> make;
    };
    const Change changes[] = {
        {"one entry retimed", 41,
         [](Window& w, int round) {
             const int index = kEntries / 2;
             const SubtitleEntry& e = w.document.entryAt(index);
             w.document.retimeEntry(index, e.startDigits,
                                    digitsFromSeconds(e.startSeconds + (round % 2 ? 0.4 : 0.7)));
         }},
        {"one entry added", 41,
         [](Window& w, int round) {
             const double start = kSpacing * kEntries + 2.0 * round;
             w.document.addEntry(timeText(digitsFromSeconds(start)),
                                 timeText(digitsFromSeconds(start + 1)), "Egy \xC3\xBAj sor", "");
         }},
        {"every entry shifted", 7,
         [](Window& w, int round) {
             w.document.setShiftAmount({"0", "0", "0", "1", round % 2 == 0});
             w.document.shiftEntries();
         }},
    };

    std::printf("Timing check over %d entries, offscreen: ms of the main thread (median)\n",
                kEntries);
    std::printf("%-22s %14s %10s %10s %14s %14s\n", "change", "never opened", "shown", "closed",
                "shown/never", "closed/never");
    for (const Change& change : changes) {
        std::vector<double> times[3];
        for (int round = 0; round < change.rounds; ++round)
            for (int i = 0; i < 3; ++i)
                times[i].push_back(stall(*windows[i], [&](Window& w) { change.make(w, round); }));
        const double a = median(times[0]);
        const double b = median(times[1]);
        const double c = median(times[2]);
        std::printf("%-22s %14.3f %10.3f %10.3f %14.2f %14.2f\n", change.name, a, b, c, b / a,
                    c / a);
    }
    std::printf("opening the window (counts and checks every entry): %.1f ms (median of %zu)\n",
                median(opening), opening.size());
    std::printf(
        "entries that break a limit: %zu\n",
        qobject_cast<TimingFindingsModel*>(find<QTreeView>(*shown.check, "timingFindings")->model())
            ->findings()
            .size());
    return 0;
}
