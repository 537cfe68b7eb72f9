// What watching costs, offscreen:
//  - CPU: process CPU time over 10 s with a paused video and the watcher running, against the
//    same program with the watcher stopped, for 1,500 and 100,000 entries (real player);
//  - latency: from the moment the position jumps into an entry (a fake player) to the moment
//    the lower strip is shown, seen by an event filter on the strip.
#include "bench/EventLoopTime.h"
#include "playback/MpvPlayer.h"
#include "tests/player/TestClip.h"
#include "tests/ui/FakeDialogs.h"
#include "tests/ui/FakePlayer.h"
#include "tests/ui/TestWindow.h"
#include "ui/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <ctime>
#include <random>
#include <string_view>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Entry i starts at `spacing` * i and lasts half of `spacing`, so a gap as long as the entry
// follows it. With 0.02, entry 3 runs from 0.06 to 0.07 s, and 100,000 entries span 2,000 s.
void fillList(SubtitleDocument& document, int count, double spacing) {
    document.startNewList();
    for (int i = 0; i < count; ++i) {
        SubtitleEntry e;
        e.setTimes(digitsFromSeconds(spacing * i), digitsFromSeconds(spacing * i + spacing / 2));
        e.firstLine = "A line of subtitle text";
        document.appendEntry(e);
    }
}

// `cpu` is in seconds and `ms` is wall time: 0.05 s of CPU over 10,000 ms gives 0.5 %.
double percentOfCore(double cpu, int ms) {
    return 100.0 * cpu / (ms / 1000.0);
}

void measureCpu(const QString& clip, int entries, int ms) {
    FakeDialogs dialogs;
    std::unique_ptr<MediaPlayer> owned;
    MpvPlayer* player = nullptr;
    if (clip.isEmpty()) {
        owned = std::make_unique<FakePlayer>();
    } else {
        auto mpv = std::make_unique<MpvPlayer>(nullptr, MpvPlayer::Options{{"ao", "null"}});
        player = mpv.get();
        owned = std::move(mpv);
    }
    SubtitleDocument document;
    // Without the media module: no analysis of the video runs beside the watcher measured.
    MediaModuleLoader noModule({});
    MainWindow window(document, std::move(owned), dialogs, noModule);
    WindowControls form(window);
    window.show();
    fillList(document, entries, 0.02);

    dialogs.openAnswers.push_back(clip.isEmpty() ? "video.mkv" : clip);
    if (player) {
        QSignalSpy loaded(player, &MpvPlayer::fileLoaded);
        form.openVideoAction->trigger();
        while (loaded.isEmpty())
            runFor(10);
        player->stop(); // paused at the start, inside the first entry
    } else {
        form.openVideoAction->trigger();
    }
    runFor(1000);

    double before = cpuSeconds();
    runFor(ms);
    const double watching = cpuSeconds() - before;

    form.captionWatcher->stop();
    runFor(500);
    before = cpuSeconds();
    runFor(ms);
    const double idle = cpuSeconds() - before;

    std::printf("%7d entries, paused %s: %.2f %% of a core watching, %.2f %% not watching: "
                "watching costs %.2f %%\n",
                entries, player ? "video" : "fake player", percentOfCore(watching, ms),
                percentOfCore(idle, ms), percentOfCore(watching - idle, ms));
}

// Timestamps the moment a strip is shown.
class ShowClock : public QObject {
public:
    // The zero time point means that no Show event has come since the last reset.
    Clock::time_point shownAt{};

protected:
    // Returning false lets the event go on to the strip, which is still shown as usual.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show)
            shownAt = Clock::now();
        return false;
    }
};

void measureLatency(int entries, int jumps) {
    FakeDialogs dialogs;
    auto owned = std::make_unique<FakePlayer>();
    FakePlayer* player = owned.get();
    SubtitleDocument document;
    // Without the media module: no analysis of the video runs beside the watcher measured.
    MediaModuleLoader noModule({});
    MainWindow window(document, std::move(owned), dialogs, noModule);
    WindowControls form(window);
    window.show();
    fillList(document, entries, 0.02);
    ShowClock clock;
    form.lowerCaption->installEventFilter(&clock);

    const double outside = 0.02 * entries + 100;
    player->position = outside;
    dialogs.openAnswers.push_back("video.mkv");
    form.openVideoAction->trigger();

    std::mt19937 random(1);
    std::vector<double> latencies;
    while (static_cast<int>(latencies.size()) < jumps) {
        while (!form.lowerCaption->isHidden())
            runFor(1);
        // Jump at a random moment of the pass cycle, into a random entry.
        runFor(static_cast<int>(random() % 20));
        clock.shownAt = {};
        const auto jumped = Clock::now();
        player->position = 0.02 * static_cast<int>(random() % entries) + 0.005;
        while (clock.shownAt == Clock::time_point{})
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        latencies.push_back(
            std::chrono::duration<double, std::milli>(clock.shownAt - jumped).count());
        player->position = outside;
    }
    form.captionWatcher->stop();
    runFor(50);
    std::sort(latencies.begin(), latencies.end());
    const auto at = [&](double q) {
        return latencies[static_cast<std::size_t>(q * (latencies.size() - 1))];
    };
    std::printf("%7d entries, %d jumps: jump to shown strip %.1f ms median, %.1f ms at the 99th "
                "percentile, %.1f ms at most\n",
                entries, jumps, at(0.5), at(0.99), latencies.back());
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // libmpv needs the C numeric locale, and QApplication sets the locale from the environment on
    // Unix, so this comes after it.
    std::setlocale(LC_NUMERIC, "C");
    const int ms = argc > 1 ? std::atoi(argv[1]) * 1000 : 10000;

    // Options are read by position, so the seconds must be given before this one.
    const bool cpuOnly = argc > 2 && std::string_view(argv[2]) == "--cpu-only";
    if (!cpuOnly) {
        measureLatency(1500, 500);
        measureLatency(100000, 200);
    }

    QTemporaryDir dir;
    QString error;
    const QString clip = makeTestClip(dir.filePath("clip.mkv"), 10, &error);
    if (clip.isEmpty()) {
        std::printf("no CPU figures: %s\n", qPrintable(error));
        return 0;
    }
    if (argc > 3 && std::string_view(argv[3]) == "fake") {
        measureCpu({}, 1500, ms);
        return 0;
    }
    measureCpu(clip, 1500, ms);
    // With --cpu-only, a third argument other than "fake" leaves out the long list.
    if (!cpuOnly || argc <= 3)
        measureCpu(clip, 100000, ms);
    return 0;
}
