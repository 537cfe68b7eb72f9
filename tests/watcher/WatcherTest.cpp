#include "TestWindow.h"
#include "TimeShift.h"
#include "Unit2.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTest>

#include <chrono>
#include <mutex>
#include <random>
#include <vector>

namespace {

// Records when each pass reads the position.
class TimedPlayer : public FakePlayer {
public:
    double currentPosition() const override {
        std::lock_guard lock(m_mutex);
        reads.push_back(Mediafigyel::Clock::now());
        return FakePlayer::currentPosition();
    }
    std::vector<Mediafigyel::Clock::time_point> readTimes() const {
        std::lock_guard lock(m_mutex);
        return reads;
    }

private:
    mutable std::mutex m_mutex;
    mutable std::vector<Mediafigyel::Clock::time_point> reads;
};

// Runs one pass to its end, serving its calls onto this thread.
void runPass(Mediafigyel& pass) {
    pass.start();
    while (!pass.passDone())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    pass.wait();
}

std::string timeText(double seconds) {
    return DigitsToText(SecondsToDigits(seconds));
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
    void passesKeepTheirPace();
    void openVideoWhileWatchingKeepsOneChain();
    void exitDuringPassStopsTheChain();
    void passesRaceAgainstChanges();
    void closingTheWindowDuringPasses();
};

void WatcherTest::display_data() {
    QTest::addColumn<std::vector<Ttablazatelem>>("entries");
    QTest::addColumn<double>("position");
    QTest::addColumn<Strip>("upper");
    QTest::addColumn<Strip>("lower");

    // The strips start with old captions, so "caption unchanged" shows. Nothing is painted: the
    // watcher's part ends at showing and hiding.
    using E = std::vector<Ttablazatelem>;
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
    QFETCH(std::vector<Ttablazatelem>, entries);
    QFETCH(double, position);
    QFETCH(Strip, upper);
    QFETCH(Strip, lower);

    FakePlayer player;
    player.position = position;
    SubtitleDocument document;
    for (const Ttablazatelem& e : entries)
        document.appendEntry(e);
    QLabel panel1("old upper");
    QLabel panel2("old lower");

    Mediafigyel pass(true, player, document, &panel1, &panel2);
    runPass(pass);
    QCOMPARE(!panel1.isHidden(), upper.visible);
    QCOMPARE(panel1.text(), upper.text);
    QCOMPARE(!panel2.isHidden(), lower.visible);
    QCOMPARE(panel2.text(), lower.text);
}

void WatcherTest::failedPassEndsQuietly() {
    FakePlayer player;
    player.failing.insert(FakePlayer::Op::Read);
    SubtitleDocument document;
    document.appendEntry(makeEntry(0, 1, "Hello"));
    QLabel panel1("upper"), panel2("lower");
    Mediafigyel pass(true, player, document, &panel1, &panel2);
    runPass(pass);
    QVERIFY(pass.isFinished());
    QCOMPARE(panel2.text(), QString("lower")); // nothing shown for a pass that failed
}

void WatcherTest::pausedPositionKeepsItsEntry() {
    TestWindow w;
    w.document.appendEntry(makeEntry(10, 12, "Paused", "here"));
    w.player->position = 11;
    w.dialogs.openAnswers.push_back("video.mkv");
    w.form->Openvidoe1->trigger();
    QVERIFY(w.form->isWatching());
    QCOMPARE(w.player->urls.back(), QString("video.mkv"));

    for (int i = 0; i < 5; ++i) {
        waitMs(30);
        QVERIFY(w.form->Panel1->isHidden() == false);
        QCOMPARE(w.form->Panel1->text(), QString("Paused"));
        QCOMPARE(w.form->Panel2->text(), QString("here"));
    }
    // The next passes follow the position.
    w.player->position = 20;
    QTRY_VERIFY(!w.form->Panel2->isHidden() == false);
    QVERIFY(!w.form->Panel1->isHidden() == false);
    QCOMPARE(w.dialogs.log, QStringList({"open"}));
}

void WatcherTest::passesKeepTheirPace() {
    auto timed = std::make_unique<TimedPlayer>();
    TimedPlayer* player = timed.get();
    SubtitleDocument document;
    FakeDialogs dialogs;
    TForm1 form(document, std::move(timed), dialogs);
    dialogs.openAnswers.push_back("video.mkv");
    form.Openvidoe1->trigger();
    waitMs(300);
    form.stopWatching();
    const auto reads = player->readTimes();
    // One chain, one pass at a time, not back to back: at most one every 10 ms, and while
    // nothing changes (the same list, a position that stays) one every 15 ms.
    QVERIFY2(reads.size() > 5 && reads.size() <= 31, qPrintable(QString::number(reads.size())));
    for (std::size_t i = 1; i < reads.size(); ++i)
        QVERIFY(reads[i] - reads[i - 1] >= std::chrono::milliseconds(i < 2 ? 10 : 15));
}

void WatcherTest::openVideoWhileWatchingKeepsOneChain() {
    auto timed = std::make_unique<TimedPlayer>();
    TimedPlayer* player = timed.get();
    SubtitleDocument document;
    FakeDialogs dialogs;
    TForm1 form(document, std::move(timed), dialogs);
    for (int i = 0; i < 6; ++i) {
        dialogs.openAnswers.push_back("video.mkv");
        form.Openvidoe1->trigger();
        waitMs(i * 7);
    }
    waitMs(200);
    form.stopWatching();
    const auto reads = player->readTimes();
    QVERIFY(reads.size() > 5);
    // Two chains would read the position at times closer than one pass apart.
    for (std::size_t i = 1; i < reads.size(); ++i)
        QVERIFY(reads[i] - reads[i - 1] >= std::chrono::milliseconds(10));
}

void WatcherTest::exitDuringPassStopsTheChain() {
    TestWindow w;
    w.document.appendEntry(makeEntry(0, 100, "Showing"));
    w.player->position = 5;
    w.dialogs.openAnswers.push_back("video.mkv");
    w.form->Openvidoe1->trigger();
    QTRY_VERIFY(w.form->Panel2->isHidden() == false);

    w.form->Exit1->trigger();
    QVERIFY(!w.form->isWatching());
    QCOMPARE(w.player->stops, 1);
    QVERIFY(w.form->isHidden());
    // The pass under way finishes; no other starts after it.
    QTRY_VERIFY(w.form->Watcher->isFinished());
    Mediafigyel* const last = w.form->Watcher;
    waitMs(60);
    QCOMPARE(w.form->Watcher, last);
    QVERIFY(last->isFinished());
}

// The GUI thread inserts, removes, empties and shifts while passes read the list. Run under
// ThreadSanitizer, any unguarded access shows; in any build, nothing may crash and the strips
// must settle on the truth once the changes stop.
void WatcherTest::passesRaceAgainstChanges() {
    TestWindow w;
    w.dialogs.openAnswers.push_back("video.mkv");
    w.form->Openvidoe1->trigger();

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
    QTRY_COMPARE(w.form->Panel2->text(), QString("Settled"));
    QTRY_VERIFY(!w.form->Panel1->isHidden() == false);
    QVERIFY(w.form->Panel2->isHidden() == false);
    w.form->stopWatching();
}

// The window goes while passes run: the last pass must finish before the strips and the player
// are freed (AddressSanitizer builds show a pass that touches them after).
void WatcherTest::closingTheWindowDuringPasses() {
    for (int round = 0; round < 20; ++round) {
        auto w = std::make_unique<TestWindow>();
        w->document.appendEntry(makeEntry(0, 100, "Closing"));
        w->player->position = 1;
        w->dialogs.openAnswers.push_back("video.mkv");
        w->form->Openvidoe1->trigger();
        waitMs(round % 5 * 4);
        w->form->close();
        w.reset();
    }
}

QTEST_MAIN(WatcherTest)
#include "WatcherTest.moc"
