// The table refills over a fake player, offscreen. Each round includes flush(), the one update
// the view gets for the whole refill, so the figures cover what the user waits for.
#include "tests/ui/TestWindow.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct Window : TestWindow {
    Window() { window->show(); }
};

void fillList(SubtitleDocument& document, int count) {
    document.startNewList();
    for (int i = 0; i < count; ++i) {
        SubtitleEntry e;
        e.setTimes(digitsFromSeconds(2.0 * i), digitsFromSeconds(2.0 * i + 1.5));
        e.firstLine = "A first line of subtitle text";
        if (i % 3 == 0)
            e.secondLine = "and a second one";
        document.appendEntry(e);
    }
}

void BM_FillGrid(benchmark::State& state) {
    Window w;
    const int n = static_cast<int>(state.range(0));
    fillList(w.document, n);
    w.controls.entryTable->setRowCount(n + 1);
    for (auto _ : state) {
        w.controls.entryTable->showEntries();
        w.controls.entryTable->flush();
    }
}
BENCHMARK(BM_FillGrid)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_FillGridGrowing(benchmark::State& state) {
    Window w;
    const int n = static_cast<int>(state.range(0));
    fillList(w.document, n);
    for (auto _ : state) {
        w.controls.entryTable->setRowCount(5);
        w.controls.entryTable->flush();
        w.controls.entryTable->showEntriesGrowing();
        w.controls.entryTable->flush();
    }
}
BENCHMARK(BM_FillGridGrowing)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
