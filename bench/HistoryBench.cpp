// history_bench [ENTRIES]...: what Undo, Redo and the recovery copies cost, offscreen over a fake
// player, side by side with the commands themselves in one run. For each size it prints the time
// of Open subfile and of Eltol against their Undo and Redo, the history's bytes against the lists
// it holds, and the longest wait of an Add on the main thread with no history, with the history,
// and with the history while recovery copies are being written.
#include "bench/OrdinaryEntry.h"
#include "core/SubtitleWriter.h"
#include "core/storage/HeapAdvice.h"
#include "tests/ui/TestWindow.h"
#include "ui/EditHistory.h"

#include <QAction>
#include <QApplication>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

double seconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    QApplication::processEvents();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string writeList(const QTemporaryDir& dir, int count) {
    EntryList list;
    for (int i = 0; i < count; ++i)
        list.append(ordinaryEntry(i, 0.08, 0.05));
    const std::string name = QFile::encodeName(dir.filePath("list.srt")).toStdString();
    writeSubtitleFile(list, name);
    return name;
}

void open(TestWindow& w, const std::string& file) {
    w.dialogs.openAnswers.push_back(QFile::decodeName(file.c_str()));
    w.controls.openSubtitleAction->trigger();
    w.controls.entryTable->flush();
}

void shift(TestWindow& w, const char* seconds, bool later) {
    auto* dialog = find<ShiftDialog>(*w.window, "shiftDialog");
    QTimer::singleShot(0, dialog, [dialog, seconds, later] {
        DialogControls d(*dialog);
        d.secondsEdit->setText(QString::fromLatin1(seconds));
        (later ? d.laterRadio : d.earlierRadio)->setChecked(true);
        d.okButton->click();
    });
    w.controls.shiftAction->trigger();
    w.controls.entryTable->flush();
}

void commandsAgainstTheirUndo(const std::string& file, int count) {
    QTemporaryDir state;
    TestWindow w;
    w.window->keepRecoveryCopiesIn(QFile::encodeName(state.filePath("recovery")).toStdString());
    w.window->show();
    open(w, file);
    QAction* undo = find<QAction>(*w.window, "undoAction");
    QAction* redo = find<QAction>(*w.window, "redoAction");
    const auto* history = find<EditHistory>(*w.window, "editHistory");

    const double openTime = seconds([&] { open(w, file); });
    // The history holds the list the second opening replaced.
    const std::size_t list = w.document.entries().footprint();
    const std::size_t bytes = history->bytes();
    const double openUndo = seconds([&] { undo->trigger(); });
    const double openRedo = seconds([&] { redo->trigger(); });
    const double shiftTime = seconds([&] { shift(w, "5", true); });
    const double shiftUndo = seconds([&] { undo->trigger(); });
    const double shiftRedo = seconds([&] { redo->trigger(); });
    std::printf("%8d entries  Open subfile %7.1f ms, Undo %6.1f ms (%.2fx), Redo %6.1f ms\n"
                "%8s          Eltol        %7.1f ms, Undo %6.1f ms (%.2fx), Redo %6.1f ms\n"
                "%8s          history %.1f MiB, holding a list of %.1f MiB (%.2fx)\n",
                count, openTime * 1e3, openUndo * 1e3, openUndo / openTime, openRedo * 1e3, "",
                shiftTime * 1e3, shiftUndo * 1e3, shiftUndo / shiftTime, shiftRedo * 1e3, "",
                static_cast<double>(bytes) / (1 << 20), static_cast<double>(list) / (1 << 20),
                static_cast<double>(bytes) / static_cast<double>(list));
    if (!w.dialogs.log.filter("error").isEmpty())
        std::exit(1);
}

struct Waits {
    std::vector<double> took;
    double percentile(int p) {
        std::sort(took.begin(), took.end());
        return took[std::min(took.size() - 1, took.size() * static_cast<std::size_t>(p) / 100)];
    }
};

// Adds one entry at the end of the list and returns how long the main thread was busy with it, in
// milliseconds. `plain` adds as the command did before it had a history.
double timedAdd(TestWindow& w, bool plain) {
    const double at = w.document.entries().last().finishSeconds + 1;
    const QString start = QString::fromStdString(timeText(digitsFromSeconds(at)));
    const QString finish = QString::fromStdString(timeText(digitsFromSeconds(at + 0.5)));
    w.controls.startTimeEdit->setText(start);
    w.controls.finishTimeEdit->setText(finish);
    return seconds([&] {
               if (!plain)
                   return w.controls.addEntryButton->click();
               w.document.addEntry(start.toStdString(), finish.toStdString(), "", "");
               w.controls.entryTable->setRowCount(w.controls.entryTable->rowCount() + 1);
               w.controls.entryTable->showEntries();
               w.controls.entryTable->flush();
           }) *
           1e3;
}

// Three windows take turns, an Add every 10 ms for some seconds, so that the machine's noise
// falls on each alike: one adds as before the history, one with the history, one with the
// history and recovery copies written in the background meanwhile.
void mainThreadStalls(const std::string& file, int count) {
    QTemporaryDir state;
    TestWindow plain, history, recovery;
    recovery.window->keepRecoveryCopiesIn(
        QFile::encodeName(state.filePath("recovery")).toStdString());
    for (TestWindow* w : {&plain, &history, &recovery}) {
        w->window->show();
        open(*w, file);
    }
    Waits waits[3];
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(8);
    while (std::chrono::steady_clock::now() < end) {
        waits[0].took.push_back(timedAdd(plain, true));
        waits[1].took.push_back(timedAdd(history, false));
        waits[2].took.push_back(timedAdd(recovery, false));
        QThread::msleep(10);
        QApplication::processEvents();
    }
    std::printf("%8d entries  Add, %zu times each: median, 99th percentile and longest wait\n",
                count, waits[0].took.size());
    const char* names[] = {"as before", "with the history", "and recovery copies"};
    for (int i = 0; i < 3; ++i)
        std::printf("%8s          %-20s %6.1f %6.1f %6.1f ms\n", "", names[i],
                    waits[i].percentile(50), waits[i].percentile(99), waits[i].percentile(100));
}

} // namespace

int main(int argc, char** argv) {
    growHeapInLargeSteps();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty())
        sizes = {100000, 1000000};
    QTemporaryDir dir;
    for (const int count : sizes) {
        const std::string file = writeList(dir, count);
        commandsAgainstTheirUndo(file, count);
        mainThreadStalls(file, count);
    }
    return 0;
}
