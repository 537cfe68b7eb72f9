/*
 * Runs a real MpvPlayer on a short generated clip and checks what it reports, signals and draws.
 * The clip is made once, while each test gets a fresh player that is destroyed after it. Most
 * tests call openClip() to reach a playing state, then wrap a seek or stop in settle(), which
 * waits until playback has restarted, so that positions are read after the command took effect.
 * The waits run the event loop, through which the player's signals arrive. Two tests also build
 * players of their own, with a bad option or with default ones.
 */
#include "playback/MpvPlayer.h"
#include "tests/player/TestClip.h"
#include "tests/support/Listener.h"
#include "tests/ui/TestWindow.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QToolButton>

#include <algorithm>
#include <atomic>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <memory>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Upper bound for the positions read while seeking; it must agree with the length given to
// makeTestClip() in initTestCase().
constexpr double clipSeconds = 12;
// A limit, not a delay: the waits end as soon as their condition holds.
constexpr int waitMs = 15000;

// A result of 1 means a flat fill, while a drawn frame gives many colours. QRect's bottom() and
// right() are the last pixels inside, hence the inclusive loops; the area must lie within the
// image.
int distinctColours(const QImage& image, const QRect& area) {
    QSet<QRgb> colours;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            colours.insert(image.pixel(x, y));
    return int(colours.size());
}

// What the process writes to its standard error, by any library, while `body` runs.
template <typename Body>
QByteArray standardErrorDuring(const QString& fileName, Body body) {
    // Text buffered earlier must go to the old target, or it would be counted as written by
    // `body`.
    std::fflush(stderr);
    const int saved = ::dup(STDERR_FILENO);
    // O_TRUNC drops what an earlier run left. O_CLOEXEC covers this descriptor only, not the copy
    // that dup2 puts in place of the standard error.
    const int file = ::open(QFile::encodeName(fileName).constData(),
                            O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (saved < 0 || file < 0)
        qFatal("cannot redirect the standard error to %s", qPrintable(fileName));
    ::dup2(file, STDERR_FILENO);
    ::close(file);
    {
        // Restores the descriptor even if `body` throws, so that later test output is not lost in
        // the file.
        const auto restore = qScopeGuard([&] {
            // Flushed while the file is still in place, so buffered text from `body` lands there.
            std::fflush(stderr);
            ::dup2(saved, STDERR_FILENO);
            ::close(saved);
        });
        body();
    }
    // Read after the block has ended, when everything is flushed. A file that cannot be read gives
    // a text that is not empty, so a check for silence fails instead of passing.
    QFile written(fileName);
    return written.open(QIODevice::ReadOnly) ? written.readAll() : QByteArray("(unreadable)");
}

} // namespace

// QtTest runs the private slots in the order they are declared, with init() and cleanup() around
// each test and each data row; a slot ending in _data supplies the rows for the test of the same
// name.
class MpvPlayerTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void openedFileStartsPlaying();
    void seekShowsFrameStartingAtOrAfterTarget_data();
    void seekShowsFrameStartingAtOrAfterTarget();
    void stopPausesAtStartAndEmptyUrlUnloads();
    void positionReadFromAnotherThreadDuringSeeks();
    void positionChangesAreSignalled();
    void pictureIsDrawnUnderSiblingCaption();
    void transportBarDrivesPlayback();
    void failuresAreReportedOrIgnored();
    void filesThatNameOthersOpenNothingElse();
    void soundPlaysWithoutAWordOnTheTerminal();

private:
    // Plays the clip until it has visibly advanced.
    void openClip();
    // Runs a seek (or stop) and waits until the frame for the new position is shown.
    template <typename Seek>
    void settle(Seek seek);

    // Holds the clips and every file the tests write. Declared before the player, so it is removed
    // after the player is gone.
    QTemporaryDir m_dir;
    QString m_clip;
    // Set by init() and null again after cleanup(), so no state passes from one test to the next.
    std::unique_ptr<MpvPlayer> m_player;
};

// A failure here makes QtTest skip all the tests, since none has a clip to play.
void MpvPlayerTest::initTestCase() {
    QVERIFY(m_dir.isValid());
    QString error;
    m_clip = makeTestClip(m_dir.filePath("clip.mkv"), 12, &error);
    if (m_clip.isEmpty())
        QFAIL(qPrintable("no test clip, which these tests play: " + error));
}

void MpvPlayerTest::init() {
    // mpv's null audio output takes the sound without a device, so these tests do not depend on
    // the machine's sound.
    m_player = std::make_unique<MpvPlayer>(nullptr, MpvPlayer::Options{{"ao", "null"}});
}

void MpvPlayerTest::cleanup() {
    m_player.reset();
}

// The spy exists before setURL(), so the signal cannot be missed. A position above 0.2 s means
// that several 40 ms frames have gone by, not just that the file was opened.
void MpvPlayerTest::openClip() {
    QSignalSpy loaded(m_player.get(), &MpvPlayer::fileLoaded);
    m_player->setURL(m_clip);
    QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, waitMs);
    QTRY_VERIFY_WITH_TIMEOUT(m_player->currentPosition() > 0.2, waitMs);
}

// The spy is set up before the command runs, so a restart that comes at once still counts. One
// command may cause more than one restart, hence at least one.
template <typename Seek>
void MpvPlayerTest::settle(Seek seek) {
    QSignalSpy restarted(m_player.get(), &MpvPlayer::playbackRestarted);
    seek();
    QTRY_VERIFY_WITH_TIMEOUT(restarted.size() >= 1, waitMs);
}

void MpvPlayerTest::openedFileStartsPlaying() {
    // Set before a file is open, when mpv may still be starting.
    m_player->setVolume(100);
    openClip();
    QVERIFY(!m_player->isPaused());
    QVERIFY(m_player->hasMedia());
    const double early = m_player->currentPosition();
    QTRY_VERIFY_WITH_TIMEOUT(m_player->currentPosition() > early + 0.3, waitMs);

    auto* text = find<QLabel>(*m_player->widget(), "positionText");
    QVERIFY(text);
    // The label starts at zero, so it has to change before its form means anything. Hours and
    // minutes stay 00 in a clip of 12 s.
    QTRY_VERIFY(text->text() != "00:00:00:000");
    QVERIFY2(QRegularExpression("^00:00:\\d\\d:\\d\\d\\d$").match(text->text()).hasMatch(),
             qPrintable(text->text()));
}

// The expected frame is the target rounded up to a multiple of 0.04: 7.123 / 0.04 is 178.075, so
// frame 179, which starts at 7.16.
void MpvPlayerTest::seekShowsFrameStartingAtOrAfterTarget_data() {
    QTest::addColumn<double>("target");
    QTest::addColumn<double>("frameStart");
    // Frames start every 40 ms.
    QTest::newRow("inside a frame") << 7.123 << 7.16;
    QTest::newRow("on a frame start") << 3.0 << 3.0;
    // Frame 179 starts at 7.16, just before the target, so the next one is due: 180 × 0.04 = 7.2.
    QTest::newRow("a millisecond after a frame start") << 7.161 << 7.2;
    QTest::newRow("before the start") << -3.0 << 0.0;
    // 12 s hold 300 frames, numbered from 0, so the last starts at 299 × 0.04 = 11.96.
    QTest::newRow("past the end: the last frame") << 100.0 << 11.96;
}

void MpvPlayerTest::seekShowsFrameStartingAtOrAfterTarget() {
    QFETCH(double, target);
    QFETCH(double, frameStart);
    openClip();
    // Paused first, so the position stays on the frame the seek shows and can be compared exactly.
    settle([&] { m_player->stop(); });
    QCOMPARE(m_player->currentPosition(), 0.0);

    settle([&] { m_player->setCurrentPosition(target); });
    // Values such as 7.16 have no exact binary form, so a tiny difference is allowed, far below
    // the length of a frame.
    QVERIFY2(std::abs(m_player->currentPosition() - frameStart) < 1e-6,
             qPrintable(QString::number(m_player->currentPosition(), 'f', 6)));
    QVERIFY(m_player->isPaused());
    QVERIFY(m_player->hasMedia());
}

void MpvPlayerTest::stopPausesAtStartAndEmptyUrlUnloads() {
    openClip();
    settle([&] { m_player->stop(); });
    QVERIFY(m_player->isPaused());
    QCOMPARE(m_player->currentPosition(), 0.0);
    // Time for about seven frames: a player that was not really paused would have moved on.
    QTest::qWait(300);
    QCOMPARE(m_player->currentPosition(), 0.0);

    // Still loaded: a seek moves it.
    settle([&] { m_player->setCurrentPosition(5.0); });
    QCOMPARE(m_player->currentPosition(), 5.0);
    QVERIFY(m_player->hasMedia());

    m_player->setURL(QString());
    // The player counts as empty at once, while the position may take a moment to return to 0.
    QVERIFY(!m_player->hasMedia());
    QTRY_COMPARE_WITH_TIMEOUT(m_player->currentPosition(), 0.0, waitMs);
    // With nothing loaded the seek must have no effect; the pause gives a late one time to show.
    m_player->setCurrentPosition(3.0);
    QTest::qWait(200);
    QCOMPARE(m_player->currentPosition(), 0.0);
}

void MpvPlayerTest::positionReadFromAnotherThreadDuringSeeks() {
    openClip();
    std::atomic<bool> done{false};
    std::atomic<int> reads{0};
    std::atomic<int> bad{0};
    std::atomic<double> lastBad{0};
    // The reader shares only atomics with this thread. It catches PlayerError itself, because an
    // exception that leaves a thread's function ends the program.
    std::thread reader([&] {
        while (!done) {
            try {
                const double seconds = m_player->currentPosition();
                // A seek target may be read back before its frame is shown.
                if (!std::isfinite(seconds) || seconds < 0 || seconds > clipSeconds + 0.01) {
                    lastBad = seconds;
                    ++bad;
                }
            } catch (const PlayerError&) {
                ++bad;
            }
            ++reads;
        }
    });
    // Jumps back and forth, 48 seeks 15 ms apart, without waiting for a frame in between, so reads
    // fall in the middle of seeks.
    const double targets[] = {0.5, 9.3, 2.02, 11.9, 6.0, 0.0, 4.44, 10.1};
    for (int i = 0; i < 48; ++i) {
        m_player->setCurrentPosition(targets[i % std::size(targets)]);
        QTest::qWait(15);
    }
    done = true;
    // Joined before the checks: a failing QVERIFY returns at once, and destroying a thread that
    // was not joined ends the program.
    reader.join();
    QVERIFY2(bad == 0, qPrintable(QString::number(lastBad)));
    // Shows that the reader really ran beside the seeks; otherwise no bad reads would prove
    // nothing.
    QVERIFY(reads > 100);
}

void MpvPlayerTest::positionChangesAreSignalled() {
    QSignalSpy changed(m_player.get(), &MediaPlayer::positionChanged);
    std::atomic<int> offThread{0};
    // A direct connection runs the lambda in the thread that emits, so any signal sent from
    // outside the test's thread is counted.
    const auto connection = connect(
        m_player.get(), &MediaPlayer::positionChanged, this,
        [&] { offThread += QThread::currentThread() != thread(); }, Qt::DirectConnection);
    // The lambda refers to a local counter, and the player lives on until cleanup().
    const auto disconnect = qScopeGuard([&] { QObject::disconnect(connection); });
    // -1 is no valid position, so the comparisons below cannot pass before a first signal.
    const auto last = [&] { return changed.isEmpty() ? -1.0 : changed.last().first().toDouble(); };

    // While playing, each frame's position as it is shown.
    openClip();
    const qsizetype playing = changed.size();
    QTRY_VERIFY_WITH_TIMEOUT(changed.size() >= playing + 10, waitMs);
    // Starts at 1 at the earliest, as each position is compared with the one before it. They must
    // strictly rise, so a repeated report fails too.
    for (qsizetype i = std::max<qsizetype>(playing, 1); i < changed.size(); ++i)
        QVERIFY2(changed[i].first().toDouble() > changed[i - 1].first().toDouble(),
                 qPrintable(QString::number(changed[i].first().toDouble())));

    settle([&] { m_player->stop(); });
    QTRY_COMPARE_WITH_TIMEOUT(last(), 0.0, waitMs);

    // The position a seek lands on, which the next reads give too.
    changed.clear();
    settle([&] { m_player->setCurrentPosition(7.123); });
    QTRY_VERIFY_WITH_TIMEOUT(std::abs(last() - 7.16) < 1e-6, waitMs);
    QCOMPARE(last(), m_player->currentPosition());
    QCOMPARE(offThread.load(), 0);
}

void MpvPlayerTest::pictureIsDrawnUnderSiblingCaption() {
    QWidget window;
    window.resize(600, 400);
    QWidget* surface = m_player->widget();
    surface->setParent(&window);
    // A QWidget deletes its children, so the surface is taken back before the window goes; the
    // guard is declared after the window and therefore runs first.
    const auto release = qScopeGuard([&] { surface->setParent(nullptr); });
    surface->setGeometry(20, -8, 417, 313);
    // Created after the surface became a child of the window, so it is stacked above it.
    auto* caption = new QLabel("Caption over the picture", &window);
    caption->setStyleSheet("background: black; color: white;");
    caption->setAlignment(Qt::AlignCenter);
    // In the surface's own coordinates this starts at (40, 200), and its 345 columns lie wholly
    // over the picture, clear of the black bars.
    caption->setGeometry(60, -8 + 200, 345, 17);
    // Never shown: libmpv must get its frames taken all the same, or playback stalls.

    openClip();
    settle([&] { m_player->setCurrentPosition(2.0); });
    const QRect picture = m_player->pictureRect();
    // More than 100 colours can only come from a video frame, not from a blank surface or a plain
    // fill.
    QTRY_VERIFY_WITH_TIMEOUT(distinctColours(surface->grab().toImage(), picture) > 100, waitMs);

    // 4:3 in 417 x 281 leaves black bars at the sides.
    const QImage own = surface->grab().toImage();
    // 4:3 at a height of 281 is about 375 wide, which leaves some 21 pixels on each side; column 3
    // is inside the left bar.
    QCOMPARE(QColor(own.pixel(3, picture.center().y())), QColor(Qt::black));

    // Grabs the whole window, so the caption and the picture are painted together in their
    // stacking order.
    const QImage shot = window.grab().toImage();
    const QRect strip = caption->geometry();
    int white = 0;
    for (int y = strip.top(); y <= strip.bottom(); ++y) {
        for (int x = strip.left(); x <= strip.right(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            // Only the label's black and its antialiased white text, none of the picture.
            QVERIFY2(qAbs(c.red() - c.green()) < 8 && qAbs(c.green() - c.blue()) < 8,
                     qPrintable(QString("(%1, %2) %3").arg(x).arg(y).arg(c.name())));
            white += c.lightness() > 200;
        }
    }
    // Without this a plain black strip, with the text missing, would pass as well.
    QVERIFY(white > 20);
}

void MpvPlayerTest::transportBarDrivesPlayback() {
    auto* playPause = find<QToolButton>(*m_player->widget(), "playPause");
    auto* stop = find<QToolButton>(*m_player->widget(), "stop");
    QVERIFY(playPause && stop);
    openClip();

    // Both clicks are checked without a wait: isPaused() has to follow the button at once.
    playPause->click();
    QVERIFY(m_player->isPaused());
    playPause->click();
    QVERIFY(!m_player->isPaused());

    stop->click();
    QVERIFY(m_player->isPaused());
    QTRY_COMPARE_WITH_TIMEOUT(find<QLabel>(*m_player->widget(), "positionText")->text(),
                              QString("00:00:00:000"), waitMs);
}

void MpvPlayerTest::failuresAreReportedOrIgnored() {
    // mpv starts in the background, so a player that cannot start says so when a file is opened.
    {
        // The bad option must not surface in the constructor, setVolume() or currentPosition(),
        // which still reads 0; setURL() is where it is thrown.
        MpvPlayer player(nullptr, {{"ao", "null"}, {"no-such-option", "1"}});
        player.setVolume(50);
        QCOMPARE(player.currentPosition(), 0.0);
        try {
            player.setURL(m_clip);
            QFAIL("an unknown option was accepted");
        } catch (const PlayerError& error) {
            // The message has to name the option with its value and give mpv's reason.
            QVERIFY2(QByteArray(error.what()).contains("no-such-option=1: option not found"),
                     error.what());
        }
    }

    // Nothing loaded: positions read 0, writes and stop change nothing.
    QCOMPARE(m_player->currentPosition(), 0.0);
    // Neither call may throw, though there is nothing to seek or stop.
    m_player->setCurrentPosition(4.0);
    m_player->stop();
    QCOMPARE(m_player->currentPosition(), 0.0);

    // A file that cannot be played is named, with the reason, on the picture.
    QSignalSpy failed(m_player.get(), &MpvPlayer::loadFailed);
    m_player->setURL(m_dir.filePath("missing.mkv"));
    QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, waitMs);
    // Only the file's name without its folder is required, followed by a reason that is not
    // compared.
    QVERIFY2(failed.first().first().toString().startsWith("missing.mkv: "),
             qPrintable(failed.first().first().toString()));
    QVERIFY(!m_player->hasMedia());
    QCOMPARE(m_player->currentPosition(), 0.0);
    // Nothing to step through either: no error box for a key pressed too early.
    m_player->frameStep();
    m_player->frameBackStep();

    // The name looks like a video but the content is plain text, so opening works and recognising
    // the format fails. The same spy goes on counting, hence 2.
    QFile text(m_dir.filePath("clip.mp4"));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("not a video\n");
    text.close();
    m_player->setURL(text.fileName());
    QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 2, waitMs);
    QCOMPARE(failed.last().first().toString(), QString("clip.mp4: unrecognized file format"));
    QVERIFY(!m_player->hasMedia());
    // An empty picture area would have one colour; more show that something is drawn there.
    QVERIFY(distinctColours(m_player->widget()->grab().toImage(), m_player->pictureRect()) > 1);

    // A later file still plays.
    openClip();
}

// Local files that name an address or another file: nothing is fetched, and the player says it
// could not play them.
void MpvPlayerTest::filesThatNameOthersOpenNothingElse() {
    const Listener listener;
    const QString address = QStringLiteral("http://127.0.0.1:%1/video.mkv").arg(listener.port());
    // Playlists, some under a video's suffix. "local.mkv" names the test clip, which could be
    // played, so following it would show as a loaded file and not as a call to the listener.
    const struct {
        const char* name;
        QByteArray content;
    } cases[] = {
        {"list.mp4", "#EXTM3U\n#EXTINF:10,remote\n" + address.toUtf8() + "\n"},
        {"stream.mp4", "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:10.0,\n" + address.toUtf8() +
                           "\n#EXT-X-ENDLIST\n"},
        {"local.mkv", "#EXTM3U\n" + QFile::encodeName(m_clip) + "\n"},
        {"list.pls", "[playlist]\nFile1=" + address.toUtf8() + "\nNumberOfEntries=1\n"},
    };
    for (const auto& c : cases) {
        QFile file(m_dir.filePath(c.name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(c.content);
        file.close();
        QSignalSpy failed(m_player.get(), &MpvPlayer::loadFailed);
        QSignalSpy loaded(m_player.get(), &MpvPlayer::fileLoaded);
        m_player->setURL(file.fileName());
        // Any of the three outcomes ends the wait, so a wrong one fails straight away in the
        // checks below.
        QTRY_VERIFY2_WITH_TIMEOUT(failed.size() + loaded.size() > 0 || listener.wasCalled(), c.name,
                                  waitMs);
        QVERIFY2(!listener.wasCalled(), c.name);
        QVERIFY2(loaded.isEmpty(), c.name);
        QVERIFY2(!m_player->hasMedia(), c.name);
    }
}

// As the program plays: with the machine's own sound output, which may be none at all.
void MpvPlayerTest::soundPlaysWithoutAWordOnTheTerminal() {
    QString error;
    // The last argument asks for a clip with sound; without it no sound output would be needed.
    const QString clip = makeTestClip(m_dir.filePath("sound.mkv"), 3, &error, true);
    QVERIFY2(!clip.isEmpty(), qPrintable(error));
    const QByteArray printed = standardErrorDuring(m_dir.filePath("stderr.txt"), [&] {
        // Created and destroyed while the output is captured, so messages from starting up and
        // shutting down count too.
        MpvPlayer player;
        QSignalSpy loaded(&player, &MpvPlayer::fileLoaded);
        player.setURL(clip);
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, waitMs);
        QTRY_VERIFY_WITH_TIMEOUT(player.currentPosition() > 0.5, waitMs);
    });
    // What was printed becomes the failure message.
    QVERIFY2(printed.isEmpty(), printed.constData());
}

int main(int argc, char** argv) {
    // On Unix, Qt takes the locale from the environment when the application object is made, so
    // the numeric locale is set after this and before the first player exists.
    QApplication app(argc, argv);
    // libmpv refuses to start under a locale with another decimal separator.
    std::setlocale(LC_NUMERIC, "C");
    MpvPlayerTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "MpvPlayerTest.moc"
