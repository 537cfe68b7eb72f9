// The caption watcher over fake players: the display rule, the passes that follow changes and
// only changes, and passes racing the GUI thread's changes (also built with ThreadSanitizer by
// the tsan preset).
#include "tests/ui/TestWindow.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <chrono>
#include <random>
#include <thread>
#include <vector>

namespace {

// Counts the passes' reads of the position, and how many run at once; each read takes a while,
// so that passes of two chains would meet.
class CountingPlayer : public FakePlayer {
public:
    double currentPosition() const override {
        const int running = ++m_running;
        int most = mostAtOnce.load();
        while (running > most && !mostAtOnce.compare_exchange_weak(most, running)) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ++reads;
        --m_running;
        return FakePlayer::currentPosition();
    }

    mutable std::atomic<int> reads{0};
    mutable std::atomic<int> mostAtOnce{0};

private:
    mutable std::atomic<int> m_running{0};
};

// Until the pass under way, if any, has published all it found and its end is handled.
void settle(const WindowControls& f) {
    const CaptionWatcher& watcher = *f.captionWatcher;
    QTRY_VERIFY(!watcher.currentPass() || watcher.currentPass()->passDone());
    QCoreApplication::processEvents();
}

std::string timeText(double seconds) {
    return timeText(digitsFromSeconds(seconds));
}

void waitMs(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

struct Strip {
    bool visible;
    QString text;
};

} // namespace

Q_DECLARE_METATYPE(Strip)

class WatcherTest : public QObject {
    Q_OBJECT

private slots:
    void display_data();
    void display();
    void failedPassEndsQuietly();
    void pausedPositionKeepsItsEntry();
    void passesFollowChangesOnly();
    void openVideoWhileWatchingKeepsOneChain();
    void exitDuringPassStopsTheChain();
    void removalDuringAPassShowsNoMessage();
    void passesRaceAgainstChanges();
    void closingTheWindowDuringPasses();
};

void WatcherTest::display_data() {
    QTest::addColumn<std::vector<SubtitleEntry>>("entries");
    QTest::addColumn<double>("position");
    QTest::addColumn<Strip>("upper");
    QTest::addColumn<Strip>("lower");

    // The strips start with old captions, so "caption unchanged" shows. Nothing is painted: the
    // watcher's part ends at showing and hiding.
    using E = std::vector<SubtitleEntry>;
    QTest::newRow("one line") << E{makeEntry(1, 2, "Hello")} << 1.5 << Strip{false, "old upper"}
                              << Strip{true, "Hello"};
    QTest::newRow("two lines") << E{makeEntry(1, 2, "Good", "morning")} << 1.5
                               << Strip{true, "Good"} << Strip{true, "morning"};
    QTest::newRow("blank second line")
        << E{makeEntry(1, 2, "Hi", " ")} << 1.5 << Strip{true, "Hi"} << Strip{true, " "};
    QTest::newRow("both empty") << E{makeEntry(1, 2)} << 1.5 << Strip{false, "old upper"}
                                << Strip{true, ""};
    QTest::newRow("none covering")
        << E{makeEntry(1, 2, "Hello")} << 2.5 << Strip{false, "old upper"} << Strip{false, ""};
    QTest::newRow("empty list") << E{} << 0.0 << Strip{false, "old upper"} << Strip{false, ""};
    QTest::newRow("at the start") << E{makeEntry(1, 2, "Edge")} << 1.0 << Strip{false, "old upper"}
                                  << Strip{true, "Edge"};
    QTest::newRow("at the finish")
        << E{makeEntry(1, 2, "Edge")} << 2.0 << Strip{false, "old upper"} << Strip{true, "Edge"};
    QTest::newRow("two covering, the last stays")
        << E{makeEntry(1, 2, "First"), makeEntry(2, 3, "Second", "two")} << 2.0
        << Strip{true, "Second"} << Strip{true, "two"};
    // Read from a file, the list need not be in order: list order decides.
    QTest::newRow("out of order, list order decides")
        << E{makeEntry(2, 3, "Later", "x"), makeEntry(1, 2.5, "Earlier")} << 2.2
        << Strip{false, "Later"} << Strip{true, "Earlier"};
}

void WatcherTest::display() {
    QFETCH(std::vector<SubtitleEntry>, entries);
    QFETCH(double, position);
    QFETCH(Strip, upper);
    QFETCH(Strip, lower);

    TestWindow w;
    WindowControls& f = w.controls;
    for (const SubtitleEntry& e : entries)
        w.document.appendEntry(e);
    w.player->position = position;
    f.upperCaption->setText("old upper");
    f.lowerCaption->setText("old lower");
    w.dialogs.openAnswers.push_back("video.mkv");
    f.openVideoAction->trigger();
    settle(f);
    QCOMPARE(!f.upperCaption->isHidden(), upper.visible);
    QCOMPARE(f.upperCaption->text(), upper.text);
    QCOMPARE(!f.lowerCaption->isHidden(), lower.visible);
    QCOMPARE(f.lowerCaption->text(), lower.text);
}

void WatcherTest::failedPassEndsQuietly() {
    TestWindow w;
    WindowControls& f = w.controls;
    w.document.appendEntry(makeEntry(0, 1, "Hello"));
    w.player->failing.insert(FakePlayer::Op::Read);
    f.lowerCaption->setText("lower");
    QSignalSpy published(f.captionWatcher, &CaptionWatcher::captionChanged);
    w.dialogs.openAnswers.push_back("video.mkv");
    f.openVideoAction->trigger();
    settle(f);
    QVERIFY(f.captionWatcher->currentPass());
    QCOMPARE(published.size(), 0);
    QCOMPARE(f.lowerCaption->text(), QString("lower")); // nothing shown for a pass that failed
    QCOMPARE(w.dialogs.log, QStringList({"open"}));

    // The next change starts the next pass.
    w.player->failing.clear();
    w.player->position = 0.5;
    QTRY_COMPARE(f.lowerCaption->text(), QString("Hello"));
}

void WatcherTest::pausedPositionKeepsItsEntry() {
    TestWindow w;
    w.document.appendEntry(makeEntry(10, 12, "Paused", "here"));
    w.player->position = 11;
    w.dialogs.openAnswers.push_back("video.mkv");
    w.controls.openVideoAction->trigger();
    QVERIFY(w.controls.captionWatcher->isWatching());
    QCOMPARE(w.player->urls.back(), QString("video.mkv"));

    for (int i = 0; i < 5; ++i) {
        waitMs(30);
        QVERIFY(w.controls.upperCaption->isHidden() == false);
        QCOMPARE(w.controls.upperCaption->text(), QString("Paused"));
        QCOMPARE(w.controls.lowerCaption->text(), QString("here"));
    }
    // The next passes follow the position.
    w.player->position = 20;
    QTRY_VERIFY(!w.controls.lowerCaption->isHidden() == false);
    QVERIFY(!w.controls.upperCaption->isHidden() == false);
    QCOMPARE(w.dialogs.log, QStringList({"open"}));
}

// A pass starts when watching begins and when the position or the list changes, never while
// nothing does; changes during a pass bring one more pass, not one each.
void WatcherTest::passesFollowChangesOnly() {
    SubtitleDocument document;
    FakeDialogs dialogs;
    auto counting = std::make_unique<CountingPlayer>();
    CountingPlayer* player = counting.get();
    MediaModuleLoader noModule({});
    MainWindow window(document, std::move(counting), dialogs, noModule);
    WindowControls form(window);
    document.appendEntry(makeEntry(1, 2, "One"));
    player->position = 1.5;
    QCOMPARE(player->reads.load(), 0);

    dialogs.openAnswers.push_back("video.mkv");
    form.openVideoAction->trigger();
    settle(form);
    QCOMPARE(player->reads.load(), 1);
    QCOMPARE(form.lowerCaption->text(), QString("One"));
    waitMs(100);
    QCOMPARE(player->reads.load(), 1);

    for (int i = 1; i <= 3; ++i) {
        player->position = 1.5 + i;
        settle(form);
        QCOMPARE(player->reads.load(), 1 + i);
    }
    QVERIFY(form.lowerCaption->isHidden());
    document.appendEntry(makeEntry(4, 5, "Two"));
    settle(form);
    QCOMPARE(player->reads.load(), 5);
    QCOMPARE(form.lowerCaption->text(), QString("Two"));

    // A burst while a pass reads: the pass under way, then one for all of them.
    for (int i = 0; i < 50; ++i)
        player->position = 4.0 + i / 100.0;
    settle(form);
    settle(form);
    QCOMPARE(player->reads.load(), 7);

    form.captionWatcher->stop();
    player->position = 1.5;
    document.appendEntry(makeEntry(6, 7, "Three"));
    waitMs(50);
    QCOMPARE(player->reads.load(), 7);
    QCOMPARE(player->mostAtOnce.load(), 1);
}

void WatcherTest::openVideoWhileWatchingKeepsOneChain() {
    SubtitleDocument document;
    FakeDialogs dialogs;
    auto counting = std::make_unique<CountingPlayer>();
    CountingPlayer* player = counting.get();
    MediaModuleLoader noModule({});
    MainWindow window(document, std::move(counting), dialogs, noModule);
    WindowControls form(window);
    for (int i = 0; i < 6; ++i) {
        dialogs.openAnswers.push_back("video.mkv");
        form.openVideoAction->trigger();
        player->position = i;
        waitMs(i * 3);
    }
    settle(form);
    settle(form);
    const int reads = player->reads.load();
    QVERIFY(reads >= 2 && reads <= 12);
    // Two chains would read the position at the same time.
    QCOMPARE(player->mostAtOnce.load(), 1);
    waitMs(50);
    QCOMPARE(player->reads.load(), reads);
    form.captionWatcher->stop();
}

void WatcherTest::exitDuringPassStopsTheChain() {
    TestWindow w;
    WindowControls& f = w.controls;
    w.document.appendEntry(makeEntry(0, 100, "Showing"));
    w.player->position = 5;
    w.dialogs.openAnswers.push_back("video.mkv");
    f.openVideoAction->trigger();
    QTRY_VERIFY(f.lowerCaption->isHidden() == false);

    w.player->position = 6;
    f.exitAction->trigger();
    QVERIFY(!f.captionWatcher->isWatching());
    QCOMPARE(w.player->stops, 1);
    QVERIFY(f.window.isHidden());
    // The pass under way finishes; no other starts after it, whatever changes.
    settle(f);
    const CaptionPass* const last = f.captionWatcher->currentPass();
    QVERIFY(last && last->isFinished());
    w.player->position = 7;
    w.document.appendEntry(makeEntry(200, 201, "Later"));
    waitMs(60);
    QCOMPARE(f.captionWatcher->currentPass(), last);
}

// An entry removed while a pass waits for its caption to be taken: the pass goes on from what it
// found, nothing is reported, and the next pass shows what is left.
void WatcherTest::removalDuringAPassShowsNoMessage() {
    TestWindow w;
    WindowControls& f = w.controls;
    w.document.appendEntry(makeEntry(0, 10, "First"));
    w.document.appendEntry(makeEntry(0, 10, "Second"));
    w.player->position = 5;
    QStringList published;
    QObject::connect(f.captionWatcher, &CaptionWatcher::captionChanged, f.captionWatcher,
                     [&](const QByteArray& line) {
                         published << QString::fromUtf8(line);
                         if (published.size() == 1)
                             w.document.removeEntry(1);
                     });
    w.dialogs.openAnswers.push_back("video.mkv");
    f.openVideoAction->trigger();
    settle(f);
    settle(f);
    QCOMPARE(published, QStringList({"First", "Second", "First"}));
    QCOMPARE(f.lowerCaption->text(), QString("First"));
    QCOMPARE(w.dialogs.log, QStringList({"open"}));
}

// The GUI thread inserts, removes, empties and shifts while passes read the list. Run under
// ThreadSanitizer, any unguarded access shows; in any build, nothing may crash and the strips
// must settle on the truth once the changes stop.
void WatcherTest::passesRaceAgainstChanges() {
    TestWindow w;
    w.dialogs.openAnswers.push_back("video.mkv");
    w.controls.openVideoAction->trigger();

    std::mt19937 random(7);
    QElapsedTimer timer;
    timer.start();
    int changes = 0;
    while (timer.elapsed() < 3000) {
        const int kind = static_cast<int>(random() % 10);
        const double start = (random() % 1000) / 10.0;
        if (kind < 5) {
            const double finish = start + 0.5 + (random() % 30) / 10.0;
            w.document.addEntry(timeText(start), timeText(finish), "Line", "two");
        } else if (kind < 8 && w.document.count() > 0) {
            w.document.removeEntry(static_cast<int>(random() % w.document.count()));
        } else if (kind == 8) {
            w.document.setShiftAmount({"0", "0", "0", "250", random() % 2 == 0});
            try {
                w.document.shiftEntries();
            } catch (const std::exception&) {
                // a shift past either end of the day is refused; the race goes on
            }
        } else if (random() % 8 == 0) {
            w.document.startNewList();
        }
        w.player->position = start;
        ++changes;
        QCoreApplication::processEvents();
    }
    QVERIFY(changes > 1000);

    w.document.startNewList();
    w.document.appendEntry(makeEntry(50, 60, "Settled"));
    w.player->position = 55;
    QTRY_COMPARE(w.controls.lowerCaption->text(), QString("Settled"));
    QTRY_VERIFY(!w.controls.upperCaption->isHidden() == false);
    QVERIFY(w.controls.lowerCaption->isHidden() == false);
    w.controls.captionWatcher->stop();
}

// The window goes while passes run: the last pass must finish before the strips and the player
// are freed (AddressSanitizer builds show a pass that touches them after).
void WatcherTest::closingTheWindowDuringPasses() {
    for (int round = 0; round < 20; ++round) {
        auto w = std::make_unique<TestWindow>();
        w->document.appendEntry(makeEntry(0, 100, "Closing"));
        w->player->position = 1;
        w->dialogs.openAnswers.push_back("video.mkv");
        w->controls.openVideoAction->trigger();
        waitMs(round % 5 * 4);
        w->window->close();
        w.reset();
    }
}

QTEST_MAIN(WatcherTest)
#include "WatcherTest.moc"
