// The table refills over a fake player, offscreen. Each round includes flush(), the one update
// the view gets for the whole refill, so the figures cover what the user waits for.
#include "bench/OrdinaryEntry.h"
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
    for (int i = 0; i < count; ++i)
        document.appendEntry(ordinaryEntry(i, 2.0, 1.5));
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
