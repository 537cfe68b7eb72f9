// open_subfile_bench FILE: the program's "Open subfile" of FILE, offscreen over a fake player,
// until the table is filled and shown. Prints the entries read, the wall time of the command and
// the peak memory of the whole process, so that two builds can be run side by side on one file.
#include "core/storage/HeapAdvice.h"
#include "tests/ui/TestWindow.h"

#include <QAction>
#include <QApplication>

#include <chrono>
#include <cstdio>
#include <memory>
#include <sys/resource.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: open_subfile_bench FILE\n", stderr);
        return 2;
    }
    growHeapInLargeSteps();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestWindow w;
    w.window->show();
    QApplication::processEvents();

    w.dialogs.openAnswers.push_back(QString::fromLocal8Bit(argv[1]));
    const auto start = std::chrono::steady_clock::now();
    w.controls.openSubtitleAction->trigger();
    w.controls.entryTable->flush();
    QApplication::processEvents();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;

    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf("entries %d  open %.3f s  peak %.1f MiB\n", w.document.count(), took.count(),
                static_cast<double>(usage.ru_maxrss) / 1024);
    return w.dialogs.log.filter("error").isEmpty() ? 0 : 1;
}
