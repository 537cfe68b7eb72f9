// fix_timing_bench: Edit → Fix timing… over 100,000 entries that nearly all need mending, offscreen
// over a fake player. It prints how long the main thread takes from the menu item to the preview,
// to a new preview after a rule is turned on, and for Apply, Undo and Redo, each of the last
// three beside the table's own refresh of every row and beside Eltol's Undo and Redo in the same
// run; and what the step keeps in the history against the list. Medians of rounds taken in turns,
// so that the machine's noise falls on each alike.
#include "core/TimingFix.h"
#include "tests/ui/AnswerDialog.h"
#include "tests/ui/TestWindow.h"
#include "ui/ApplicationSetup.h"
#include "ui/EditHistory.h"
#include "ui/FixTimingDialog.h"
#include "ui/GraphemeCount.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kEntries = 100000;
constexpr int kRounds = 9;
// Seconds between starts: the list fits in a day, as Eltol wants it.
constexpr double kSpacing = 0.85;

// Entries shown 0.3 to 0.8 s, all shorter than the shortest time, the longest of them closer to the
// next one than two frames; taken in as an import is, in one step.
void fillList(SubtitleDocument& document) {
    std::vector<SubtitleEntry> entries;
    for (int i = 0; i < kEntries; ++i) {
        SubtitleEntry e;
        const double start = kSpacing * i;
        e.setTimes(digitsFromSeconds(start), digitsFromSeconds(start + 0.3 + (i % 6) * 0.1));
        e.firstLine = i % 10 == 9 ? "Cafe\xCC\x81 au lait, s'il vous pla\xC3\xAEt"
                                  : "A first line of subtitle text";
        if (i % 3 == 0)
            e.secondLine = "and a second one";
        entries.push_back(e);
    }
    document.takeImported(std::move(entries));
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Milliseconds the main thread takes for `work` and the turn of the event loop after it, in which
// the table is brought up to date.
double timed(const std::function<void()>& work) {
    QElapsedTimer clock;
    clock.start();
    work();
    QApplication::processEvents();
    return double(clock.nsecsElapsed()) / 1e6;
}

struct Window : TestWindow {
    Window() {
        window->show();
        fillList(document);
        controls.entryTable->setRowCount(kEntries + 1);
        controls.entryTable->showEntries();
        QApplication::processEvents();
    }
    void trigger(const char* action) { find<QAction>(*window, action)->trigger(); }
    double refresh() {
        return timed([&] {
            controls.entryTable->showEntries();
            controls.entryTable->flush();
        });
    }
};

struct DialogTimes {
    double preview = 0;
    double ruleTurnedOn = 0;
    double apply = 0;
    std::size_t changes = 0;
};

// Runs Fix timing through its dialog: how long until the preview shows, until it follows a rule
// turned on and off again, and Apply until the list and the table have taken the changes.
DialogTimes fixThroughTheDialog(Window& w) {
    DialogTimes times;
    QElapsedTimer clock;
    answerWhenShown<FixTimingDialog>([&](FixTimingDialog& dialog) {
        QApplication::processEvents();
        times.preview = double(clock.nsecsElapsed()) / 1e6;
        QCheckBox* leadOut = find<QCheckBox>(dialog, "leadOutCheck");
        QLabel* count = find<QLabel>(dialog, "leadOutCount");
        clock.restart();
        leadOut->click();
        while (count->text().isEmpty())
            QApplication::processEvents();
        times.ruleTurnedOn = double(clock.nsecsElapsed()) / 1e6;
        leadOut->click();
        while (!count->text().isEmpty())
            QApplication::processEvents();
        times.changes = dialog.plan().changes.size();
        clock.restart();
        find<QPushButton>(dialog, "applyButton")->click();
    });
    clock.start();
    w.trigger("fixTimingAction");
    QApplication::processEvents();
    times.apply = double(clock.nsecsElapsed()) / 1e6;
    return times;
}

void shiftEveryEntry(Window& w) {
    answerWhenShown<ShiftDialog>([](ShiftDialog& dialog) {
        DialogControls d(dialog);
        d.secondsEdit->setText("1");
        d.okButton->click();
    });
    w.trigger("shiftAction");
    QApplication::processEvents();
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The dialog keeps its settings: here, not in the user's own.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    QApplication app(argc, argv);
    setUpApplication();

    Window fixed;
    Window shifted;

    // The rules alone, without a window.
    std::vector<double> lengthsMs, planMs;
    std::size_t planned = 0;
    for (int round = 0; round < kRounds; ++round) {
        std::vector<std::uint32_t> lengths;
        lengthsMs.push_back(timed([&] {
            lengths = readingLengths(fixed.document.entries(), fixed.document.charset(),
                                     countGraphemeClusters);
        }));
        planMs.push_back(timed([&] {
            const EntryList& entries = fixed.document.entries();
            planned =
                planTimingFix({entries, EntryRange::all(entries), lengths, 25}, {}).changes.size();
        }));
    }

    const auto* history = find<EditHistory>(*fixed.window, "editHistory");
    const std::size_t historyBefore = history->bytes();
    const DialogTimes first = fixThroughTheDialog(fixed);
    const std::size_t stepBytes = history->bytes() - historyBefore;
    fixed.trigger("undoAction");
    std::vector<double> previewMs, ruleMs, applyMs, undoMs, redoMs, refreshMs;
    std::vector<double> eltolUndoMs, eltolRedoMs, eltolRefreshMs;
    shiftEveryEntry(shifted);
    for (int round = 0; round < kRounds; ++round) {
        refreshMs.push_back(fixed.refresh());
        const DialogTimes times = fixThroughTheDialog(fixed);
        previewMs.push_back(times.preview);
        ruleMs.push_back(times.ruleTurnedOn);
        applyMs.push_back(times.apply);
        undoMs.push_back(timed([&] { fixed.trigger("undoAction"); }));
        redoMs.push_back(timed([&] { fixed.trigger("redoAction"); }));
        fixed.trigger("undoAction");
        eltolRefreshMs.push_back(shifted.refresh());
        eltolUndoMs.push_back(timed([&] { shifted.trigger("undoAction"); }));
        eltolRedoMs.push_back(timed([&] { shifted.trigger("redoAction"); }));
    }

    const double refresh = median(refreshMs);
    const double undo = median(undoMs);
    const double redo = median(redoMs);
    std::printf("Fix timing over %d entries, offscreen: ms of the main thread (median of %d)\n",
                kEntries, kRounds);
    std::printf("  rules alone: counting characters %.1f, planning %.1f (%zu changes)\n",
                median(lengthsMs), median(planMs), planned);
    const double preview = std::max(first.preview, median(previewMs));
    std::printf("  menu item to preview: %.1f first time, %.1f once made (budget 200: %.2fx)\n",
                first.preview, median(previewMs), preview / 200);
    std::printf("  preview after a rule is turned on: %.1f (%zu changes shown)\n", median(ruleMs),
                first.changes);
    std::printf("  the table's own refresh of every row: %.1f\n", refresh);
    const auto beyond = [&](const char* what, double ms) {
        std::printf("  %-6s %7.1f, beyond the refresh %6.1f (budget 16: %.2fx)\n", what, ms,
                    ms - refresh, (ms - refresh) / 16);
    };
    beyond("Apply", median(applyMs));
    beyond("Undo", undo);
    beyond("Redo", redo);
    std::printf("  Eltol beside it: refresh %.1f, Undo %.1f, Redo %.1f; Fix timing's Undo %.2fx "
                "Eltol's\n",
                median(eltolRefreshMs), median(eltolUndoMs), median(eltolRedoMs),
                undo / median(eltolUndoMs));
    std::printf("  the step keeps %.1f MiB, %.1f bytes an entry; the list takes %.1f MiB\n",
                double(stepBytes) / (1 << 20), double(stepBytes) / double(first.changes),
                double(fixed.document.entries().footprint()) / (1 << 20));
    const bool failed = !fixed.dialogs.log.isEmpty() || !shifted.dialogs.log.isEmpty();
    if (failed)
        std::printf("unexpected messages: %s %s\n", qPrintable(fixed.dialogs.log.join("; ")),
                    qPrintable(shifted.dialogs.log.join("; ")));
    return failed ? 1 : 0;
}
