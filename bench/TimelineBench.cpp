// What the timeline costs, side by side in one run, on a film of two hours of stereo AAC that
// ffmpeg makes once (kept in the folder given, or the current one):
//  - the waveform's decoding against `ffmpeg -i film -vn -f null -` on the same file;
//  - the time to the first columns, and to reading them back from the cache;
//  - the memory the peaks of the whole film take;
//  - CPU while the view redraws at 60 frames a second during playback (offscreen), following the
//    position and not, against the same program with the window hidden;
//  - a whole redraw of a view over 1,000,000 entries and the film's waveform, from the closest
//    zoom to the whole list, which must stay within a frame (16 ms) at every zoom.
// Usage: timeline_bench [FOLDER] [SECONDS]   (SECONDS of film, 7200 unless given)
#include "analysis/AnalysisWorker.h"
#include "bench/EventLoopTime.h"
#include "bench/OrdinaryEntry.h"
#include "core/SubtitleDocument.h"
#include "tests/support/Programs.h"
#include "tests/ui/BuiltModule.h"
#include "tests/ui/FakeDialogs.h"
#include "tests/ui/FakePlayer.h"
#include "ui/TimelineView.h"
#include "ui/TimelineWindow.h"
#include "ui/VideoFacts.h"
#include "ui/commands/CommandContext.h"

#include <QApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Milliseconds from handing the film to a shown timeline window to the first painting of the view
// with peaks to draw: with an empty cache, and again with the peaks kept.
class FirstPicture : public QObject {
public:
    FirstPicture(TimelineWindow& window, VideoFacts& video) : m_video(video) {
        window.view()->installEventFilter(this);
    }

    double measure(const QString& film) {
        m_painted = false;
        m_start = Clock::now();
        m_video.setVideo(film);
        while (!m_painted)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        return std::chrono::duration<double, std::milli>(m_painted_at - m_start).count();
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::Paint && !m_painted && m_video.analysis() &&
            m_video.analysis()->peaks().count() > 0) {
            m_painted = true;
            m_painted_at = Clock::now();
        }
        return QObject::eventFilter(object, event);
    }

private:
    VideoFacts& m_video;
    bool m_painted = false;
    Clock::time_point m_start;
    Clock::time_point m_painted_at;
};

// CPU of the whole process, as a percentage of one core, over `ms` of playback at 25 reports a
// second.
double playbackLoad(TimelineView& view, int ms) {
    double position = 600;
    QTimer reports;
    QObject::connect(&reports, &QTimer::timeout, &view, [&] {
        position += 0.04;
        view.setPosition(position);
    });
    view.setPosition(position);
    view.setPlaying(true);
    reports.start(40);
    runFor(200);
    const double cpu = cpuSeconds();
    const auto start = Clock::now();
    runFor(ms);
    const double load = 100 * (cpuSeconds() - cpu) / since(start);
    view.setPlaying(false);
    return load;
}

// The slowest of five whole redraws of `view`, in milliseconds.
double slowestRedraw(TimelineView& view) {
    double slowest = 0;
    for (int i = 0; i < 5; ++i) {
        view.contentChanged();
        const auto start = Clock::now();
        view.grab();
        slowest = std::max(slowest,
                           std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return slowest;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const std::string folder = argc > 1 ? argv[1] : ".";
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 7200;
    const std::string film = folder + "/film-" + std::to_string(seconds) + "s.m4a";
    struct stat status {};
    if (::stat(film.c_str(), &status) != 0) {
        std::printf("making %s with ffmpeg (once)...\n", film.c_str());
        const std::string failure = runFfmpeg(
            {"-f", "lavfi", "-i",
             "anoisesrc=color=pink:amplitude=0.3:duration=" + std::to_string(seconds), "-ac", "2",
             "-ar", "48000", "-c:a", "aac", "-b:a", "128k", film + ".part.m4a"});
        if (!failure.empty() || std::rename((film + ".part.m4a").c_str(), film.c_str()) != 0) {
            std::fprintf(stderr, "%s\n",
                         failure.empty() ? "cannot keep the film" : failure.c_str());
            return 1;
        }
    }

    const auto ffmpegStart = Clock::now();
    const std::string failure = runFfmpeg({"-i", film, "-vn", "-f", "null", "-"});
    const double ffmpegSeconds = since(ffmpegStart);
    if (!failure.empty()) {
        std::fprintf(stderr, "%s\n", failure.c_str());
        return 1;
    }

    QTemporaryDir cache;
    double firstPicture = 0;
    const auto decodeStart = Clock::now();
    std::size_t bytes = 0;
    {
        AnalysisWorker analysis(film, cache.path().toStdString());
        analysis.requestPeaks();
        while (analysis.peaks().count() == 0 && analysis.busy())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        firstPicture = since(decodeStart);
        analysis.waitUntilIdle();
        bytes = analysis.peaks().memoryBytes();
    }
    const double decodeSeconds = since(decodeStart);

    const auto cachedStart = Clock::now();
    AnalysisWorker analysis(film, cache.path().toStdString());
    analysis.requestPeaks();
    analysis.waitUntilIdle();
    const double cachedSeconds = since(cachedStart);
    if (!analysis.status().peaksFromCache) {
        std::fprintf(stderr, "the second opening did not read the cache\n");
        return 1;
    }

    double windowFirst = 0;
    double windowCached = 0;
    {
        QTemporaryDir windowCache;
        SubtitleDocument empty;
        FakePlayer player;
        QWidget main;
        main.resize(1280, 600);
        FakeDialogs dialogs;
        VideoFacts video(builtMediaModule());
        video.keepResultsIn(windowCache.path().toStdString());
        CommandContext context{.document = empty,
                               .player = player,
                               .dialogs = dialogs,
                               .media = builtMediaModule(),
                               .mainWindow = &main,
                               .video = &video};
        TimelineWindow window(empty, player, video, context, &main);
        context.timeline = &window;
        window.showAndRaise();
        runFor(100);
        FirstPicture first(window, video);
        windowFirst = first.measure(QString::fromStdString(film));
        video.setVideo({});
        runFor(100);
        // The first decoding was cancelled and kept nothing: this one keeps the peaks.
        AnalysisWorker keep(film, windowCache.path().toStdString());
        keep.requestPeaks();
        keep.waitUntilIdle();
        windowCached = first.measure(QString::fromStdString(film));
    }

    // A list like a film's: an entry every four seconds.
    SubtitleDocument document;
    for (int i = 0; i * 4 < seconds; ++i) {
        SubtitleEntry entry;
        entry.setTimes(digitsFromSeconds(i * 4.0), digitsFromSeconds(i * 4.0 + 2.5));
        entry.firstLine = "A line of subtitle text";
        document.appendEntry(entry);
    }
    TimelineView view(document);
    view.resize(1280, 200);
    view.setAnalysis(&analysis);
    view.setView(590, 0.01);
    const double hiddenLoad = playbackLoad(view, 3000);
    view.show();
    const double shownLoad = playbackLoad(view, 3000);
    view.setFollowing(true);
    const double followingLoad = playbackLoad(view, 3000);

    // A long list over the film: an entry every 0.3 s, a million of them.
    constexpr int kMillion = 1000000;
    std::vector<SubtitleEntry> many;
    many.reserve(kMillion);
    for (int i = 0; i < kMillion; ++i)
        many.push_back(ordinaryEntry(i, 0.3, 0.2));
    SubtitleDocument longList;
    longList.takeImported(std::move(many));
    TimelineView wide(longList);
    wide.resize(1280, 200);
    wide.setAnalysis(&analysis);
    wide.show();
    struct Zoom {
        const char* name;
        double secondsPerPixel;
    };
    const double wholeList = (kMillion * 0.3 + 10) / 1280;
    const Zoom zooms[] = {{"closest (1 ms a pixel)", 0.001},
                          {"10 ms a pixel", 0.01},
                          {"1 s a pixel", 1},
                          {"10 s a pixel", 10},
                          {"the whole list", wholeList}};
    std::vector<double> redraws;
    for (const Zoom& zoom : zooms) {
        wide.setView(zoom.secondsPerPixel < 1 ? 600 : 0, zoom.secondsPerPixel);
        redraws.push_back(slowestRedraw(wide));
    }

    std::printf("film: %d s of stereo AAC at 128 kb/s\n", seconds);
    std::printf("%-44s %8.2f s\n", "ffmpeg -i film -vn -f null -", ffmpegSeconds);
    std::printf("%-44s %8.2f s   (%.2f x ffmpeg's time)\n", "waveform decoded", decodeSeconds,
                decodeSeconds / ffmpegSeconds);
    std::printf("%-44s %8.1f ms\n", "first columns after opening", firstPicture * 1000);
    std::printf("%-44s %8.1f ms\n", "reopened from the cache", cachedSeconds * 1000);
    std::printf("%-44s %8.1f ms\n", "first picture in the window", windowFirst);
    std::printf("%-44s %8.1f ms\n", "picture from the cache in the window", windowCached);
    std::printf("%-44s %8.2f MiB\n", "peaks of the whole film", bytes / 1048576.0);
    std::printf("%-44s %8.1f %% of a core\n", "playback, window hidden", hiddenLoad);
    std::printf("%-44s %8.1f %% of a core (+%.1f)\n", "playback, view redrawn at 60 fps", shownLoad,
                shownLoad - hiddenLoad);
    std::printf("%-44s %8.1f %% of a core (+%.1f)\n", "playback, view following the position",
                followingLoad, followingLoad - hiddenLoad);
    for (std::size_t i = 0; i < std::size(zooms); ++i)
        std::printf("%-44s %8.1f ms  (%.2f x a frame)\n",
                    ("redraw, 1,000,000 entries, " + std::string(zooms[i].name)).c_str(),
                    redraws[i], redraws[i] / 16.0);
    return 0;
}
