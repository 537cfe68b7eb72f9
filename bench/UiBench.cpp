// The table refills over a fake player, offscreen. Each round includes flush(), the one update
// the view gets for the whole refill, so the figures cover what the user waits for.
#include "tests/ui/FakeDialogs.h"
#include "tests/ui/FakePlayer.h"
#include "ui/Unit1.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct Window {
    Window() {
        auto fake = std::make_unique<FakePlayer>();
        form = std::make_unique<TForm1>(document, std::move(fake), dialogs);
        form->show();
    }
    SubtitleDocument document;
    FakeDialogs dialogs;
    std::unique_ptr<TForm1> form;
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
    w.form->StringGrid1->setRowCount(n + 1);
    for (auto _ : state) {
        w.form->FillGrid();
        w.form->StringGrid1->flush();
    }
}
BENCHMARK(BM_FillGrid)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_FillGridGrowing(benchmark::State& state) {
    Window w;
    const int n = static_cast<int>(state.range(0));
    fillList(w.document, n);
    for (auto _ : state) {
        w.form->StringGrid1->setRowCount(5);
        w.form->StringGrid1->flush();
        w.form->FillGridGrowing();
        w.form->StringGrid1->flush();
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
