// The timeline window over a fake player: opening and placing it, click, span, edge drags, the
// selection shared with the table, snapping to shot changes of a clip that ffmpeg makes, and a
// video without sound.
#include "tests/player/TestClip.h"
#include "tests/ui/TestWindow.h"

#include "analysis/MediaAnalysis.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdint>
#include <cstring>

namespace {

// Ten milliseconds a pixel from the start: x = 100 is one second.
constexpr double kPerPixel = 0.01;

struct Timeline : TestWindow {
    Timeline() : timeline(*window) {
        controls.window.showTimeline();
        QVERIFY(QTest::qWaitForWindowExposed(&timeline.window));
        timeline.view->setView(0, kPerPixel);
    }

    // Adds an entry the way a user does, through the fields and the button, so a refusal would
    // show up in dialogs.log. The fields keep the times afterwards, and several tests compare
    // against them to show that an action left the fields alone.
    void add(const QString& start, const QString& finish, const QString& text = {}) {
        controls.startTimeEdit->setText(start);
        controls.finishTimeEdit->setText(finish);
        controls.firstLineEdit->setText(text);
        controls.addEntryButton->click();
    }

    // A left-button drag at half the height of the view, from press to release. Positions may run
    // backwards, with toX below fromX.
    void drag(int fromX, int toX) {
        QWidget* view = timeline.view;
        const int y = view->height() / 2;
        QTest::mousePress(view, Qt::LeftButton, {}, QPoint(fromX, y));
        // Four moves at even quarters of the way, so the view sees a drag in progress and not one
        // jump. Dividing by 4.0 keeps fractions: from 250 to 123 the first move is at 218.25. The
        // events are built by hand so that they carry the held left button.
        for (int step = 1; step <= 4; ++step) {
            QMouseEvent move(QEvent::MouseMove, QPointF(fromX + (toX - fromX) * step / 4.0, y),
                             view->mapToGlobal(QPointF(fromX + (toX - fromX) * step / 4.0, y)),
                             Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(view, &move);
        }
        QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(toX, y));
    }

    QStringList fields() const {
        return {controls.startTimeEdit->text(), controls.finishTimeEdit->text()};
    }

    // Start and finish texts of one table row. Row 0 is the header, so row r shows the document's
    // entry r - 1. flush() runs before the cells are read.
    QStringList row(int r) const {
        controls.entryTable->flush();
        return {controls.entryTable->cell(0, r), controls.entryTable->cell(1, r)};
    }

    // Opens the clip as "Open video" does and waits until the timeline has what it found.
    void openVideo(const QString& clip) {
        dialogs.openAnswers = {clip};
        controls.openVideoAction->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(timeline.video.analysis() && !timeline.video.lookingForResults(),
                                 20000);
    }

    TimelineControls timeline;
};

// Seconds to the text form that the fields use, by way of digits: 0.2 becomes 00:00:00:200.
QString timeText(double seconds) {
    return QString::fromStdString(timeText(digitsFromSeconds(seconds)));
}

// Makes a clip in the folder and returns its path. An empty path means that it could not be made,
// and that ends the test program with the reason, since no test using the clip could go on.
QString clipIn(const QTemporaryDir& folder, const char* name, int seconds, bool withSound) {
    QString error;
    const QString clip = makeTestClip(folder.filePath(name), seconds, &error, withSound);
    if (clip.isEmpty())
        qFatal("cannot make a test clip: %s", qPrintable(error));
    return clip;
}

} // namespace

class TimelineTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void viewMenuOpensTheWindowUnderTheMainWindow();
    void clickMovesThePosition();
    void dragPutsASpanIntoTheFields();
    void theSpanShowsWhileDragging();
    void edgeDragsRetimeWithinTheNeighbours();
    void aClickNearAnEdgeRetimesNothing();
    void selectionIsSharedWithTheTable();
    void positionLineMovesOnWhilePlaying();
    void followsTheVideoByDefaultAndRemembersTheChoice();
    void wheelZoomsAroundThePointerAndDragsMoveTheView();
    void scrollingDrawsWhatAFreshViewDraws();
    void snapsMoveTheFieldsToShotChanges_data();
    void snapsMoveTheFieldsToShotChanges();
    void videoWithoutSoundShowsTheLine();
    void findSceneCutsSaysWhenDoneAndHowMany();
    void waveformFillsIn();
    void aClaimedLengthOfAgesCostsNoMoreThanItsPixels();

private:
    // Shared by all the tests for clips and cached results, and deleted together with the test
    // object.
    QTemporaryDir m_folder;
};

void TimelineTest::initTestCase() {
    QVERIFY(m_folder.isValid());
    // Results and settings are kept here, not in the user's own folders.
    qputenv("XDG_CACHE_HOME", m_folder.filePath("cache").toUtf8());
    qputenv("XDG_CONFIG_HOME", m_folder.filePath("config").toUtf8());
}

void TimelineTest::init() {
    QSettings().clear();
}

void TimelineTest::viewMenuOpensTheWindowUnderTheMainWindow() {
    TestWindow w;
    MainWindow& main = *w.window;
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    QMenu* viewMenu = find<QMenu>(main, "viewMenu");
    QAction* timelineAction = find<QAction>(main, "timelineAction");
    // The positions count from 0: help is the third item of the menu bar and View comes right
    // after it.
    QCOMPARE(w.controls.menuBar->actions().at(2), w.controls.helpAction);
    QCOMPARE(w.controls.menuBar->actions().at(3), viewMenu->menuAction());
    QCOMPARE(viewMenu->title(), QString("View"));
    QCOMPARE(timelineAction->text(), QString("Timeline"));
    QCOMPARE(timelineAction->shortcut(), QKeySequence(Qt::ControlModifier | Qt::Key_T));

    // The controls are looked up while the window is still hidden; opening it later must show this
    // same object.
    TimelineControls t(main);
    QVERIFY(!t.window.isVisible());
    // It is a child of the main window in the object tree, yet a separate top-level window on the
    // screen.
    QVERIFY(t.window.isWindow());
    timelineAction->trigger();
    QVERIFY(QTest::qWaitForWindowExposed(&t.window));
    QCOMPARE(t.window.width(), main.width());
    QCOMPARE(t.window.frameGeometry().left(), main.frameGeometry().left());
    // QRect::bottom() is the last row inside the rectangle, top + height - 1, so the next free row
    // is one further. A frame from 0 with height 600 has bottom 599, and the timeline starts at
    // 600. Frames are compared, not contents, so that title bars count.
    QCOMPARE(t.window.frameGeometry().top(), main.frameGeometry().bottom() + 1);
    QVERIFY(w.dialogs.log.isEmpty());

    // Where the user puts it, it stays for the rest of the run.
    t.window.setGeometry(40, 50, 700, 300);
    // Closing must hide the window and not delete it, since the same reference is used again
    // below.
    t.window.close();
    timelineAction->trigger();
    QVERIFY(QTest::qWaitForWindowExposed(&t.window));
    QCOMPARE(t.window.geometry(), QRect(40, 50, 700, 300));
}

void TimelineTest::clickMovesThePosition() {
    Timeline w;
    w.add("00:00:01:000", "00:00:02:000", "one");
    // 150 pixels at 0.01 s each is 1.5 s, inside the entry. A press and release without movement
    // seeks the player once; it neither chooses a span nor changes the entry.
    QTest::mouseClick(w.timeline.view, Qt::LeftButton, {}, QPoint(150, 60));
    QCOMPARE(w.player->writes, std::vector<double>({1.5}));
    QCOMPARE(w.timeline.view->shownPosition(), 1.5);
    QCOMPARE(w.fields(), QStringList({"00:00:01:000", "00:00:02:000"}));
    QCOMPARE(w.document.count(), 1);

    // A player that refuses says so in the error box.
    w.player->failing.insert(FakePlayer::Op::Write);
    QTest::mouseClick(w.timeline.view, Qt::LeftButton, {}, QPoint(400, 60));
    QCOMPARE(w.dialogs.log, QStringList({"error: The player refused"}));
}

void TimelineTest::dragPutsASpanIntoTheFields() {
    Timeline w;
    // Pixel 250 is 2.5 s and pixel 123 is 1.23 s; the smaller one becomes the start whichever end
    // was pressed first.
    w.drag(250, 123); // backwards: the span is the same
    QCOMPARE(w.fields(), QStringList({"00:00:01:230", "00:00:02:500"}));
    // Choosing a span fills the fields but neither seeks the player nor adds an entry.
    QVERIFY(w.player->writes.empty());
    QCOMPARE(w.document.count(), 0);

    // "Add text to the grid" works on it as always.
    w.controls.firstLineEdit->setText("spanned");
    w.controls.addEntryButton->click();
    QCOMPARE(w.dialogs.log, QStringList());
    QCOMPARE(w.row(1), QStringList({"00:00:01:230", "00:00:02:500"}));
    // Over an entry, a drag that starts inside it chooses a span too.
    w.drag(150, 400);
    // The press at 150 is 27 pixels from the entry's nearer edge at 123, far enough not to grab
    // it, so the entry keeps its times.
    QCOMPARE(w.fields(), QStringList({"00:00:01:500", "00:00:04:000"}));
    QCOMPARE(w.document.count(), 1);
}

// Over the waveform of a tone, the span stands out between two white edges while the pointer
// drags it, and is gone once it is let go.
void TimelineTest::theSpanShowsWhileDragging() {
    Timeline w;
    w.openVideo(clipIn(m_folder, "span.avi", 3, true));
    QWidget* view = w.timeline.view;
    const int y = view->height() / 2 + 8;
    const QImage before = view->grab().toImage();
    const auto white = [](const QImage& image, int x, int y) {
        return qGray(image.pixel(x, y)) > 220;
    };
    QVERIFY(!white(before, 100, y) && !white(before, 250, y));
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(100, y));
    QMouseEvent move(QEvent::MouseMove, QPointF(250, y), view->mapToGlobal(QPointF(250, y)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &move);
    const QImage during = view->grab().toImage();
    QVERIFY(white(during, 100, y));
    QVERIFY(white(during, 250, y));
    QVERIFY(during.pixel(175, y) != before.pixel(175, y));
    for (const int x : {50, 280})
        QCOMPARE(during.pixel(x, y), before.pixel(x, y));
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(250, y));
    const QImage after = view->grab().toImage();
    QCOMPARE(after.pixel(100, y), before.pixel(100, y));
    QCOMPARE(after.pixel(175, y), before.pixel(175, y));
    QCOMPARE(w.fields(), QStringList({"00:00:01:000", "00:00:02:500"}));
}

// Dragging an edge changes the entry in the document and in the table, but is held back by the
// neighbours and by the entry's own other edge. The start field gets a text that is no time, to
// show that retiming neither reads nor overwrites the fields.
void TimelineTest::edgeDragsRetimeWithinTheNeighbours() {
    Timeline w;
    w.add("00:00:01:000", "00:00:02:000", "one");
    w.add("00:00:03:000", "00:00:04:000", "two");
    w.add("00:00:06:000", "00:00:07:000", "three");
    w.controls.startTimeEdit->setText("typed");
    // The steps build on each other, so their order matters: the third presses at 250 because the
    // first left the finish of "one" there. In the last step "one" finishes and "two" starts at
    // 3.000 s, pixel 300, and pressing at 301 picks the edge of "two". Its target of 4.5 s lies
    // past its own finish at 4.000, so the start stops a millisecond short, at 3.999.
    const struct {
        const char* name;
        int from, to;
        QStringList rows; // the three entries' start and finish texts
    } steps[] = {
        {"finish of one to 2.5 s",
         200,
         250,
         {"00:00:01:000", "00:00:02:500", "00:00:03:000", "00:00:04:000", "00:00:06:000",
          "00:00:07:000"}},
        {"start of one to 0.4 s",
         100,
         40,
         {"00:00:00:400", "00:00:02:500", "00:00:03:000", "00:00:04:000", "00:00:06:000",
          "00:00:07:000"}},
        // Stopped by the next entry's start, which it may touch.
        {"finish of one past two's start",
         250,
         350,
         {"00:00:00:400", "00:00:03:000", "00:00:03:000", "00:00:04:000", "00:00:06:000",
          "00:00:07:000"}},
        // Stopped a millisecond after the previous finish, as an added entry would be.
        {"start of three back past two",
         600,
         320,
         {"00:00:00:400", "00:00:03:000", "00:00:03:000", "00:00:04:000", "00:00:04:001",
          "00:00:07:000"}},
        {"start of two onto its finish",
         301,
         450,
         {"00:00:00:400", "00:00:03:000", "00:00:03:999", "00:00:04:000", "00:00:04:001",
          "00:00:07:000"}},
    };
    for (const auto& step : steps) {
        w.drag(step.from, step.to);
        QStringList rows;
        QStringList list;
        for (int r = 1; r <= 3; ++r)
            rows += w.row(r);
        for (const SubtitleEntry& e : w.document.entries())
            list << QString::fromStdString(timeText(e.startDigits))
                 << QString::fromStdString(timeText(e.finishDigits));
        // The document and the table are read separately and compared with the same list, so a
        // change that reached just one of them fails here.
        QCOMPARE(list, step.rows);
        QCOMPARE(rows, step.rows);
    }
    QCOMPARE(w.dialogs.log, QStringList());
    QVERIFY(w.player->writes.empty());
    // The finish is still what the last add() left there.
    QCOMPARE(w.fields(), QStringList({"typed", "00:00:07:000"}));
    QCOMPARE(w.document.entryAt(1).firstLine.view(), "two");
}

// Within reach of an edge, a press released where it was, or after a move too short for a drag, is
// a click: it moves the position and leaves the entry's times and the history alone.
void TimelineTest::aClickNearAnEdgeRetimesNothing() {
    Timeline w;
    w.add("00:00:01:000", "00:00:02:000", "one");
    QWidget* view = w.timeline.view;
    const int y = view->height() / 2;
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(203, y));
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(97, y));
    QMouseEvent move(QEvent::MouseMove, QPointF(99, y), view->mapToGlobal(QPointF(99, y)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &move);
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(99, y));
    QCOMPARE(w.row(1), QStringList({"00:00:01:000", "00:00:02:000"}));
    QStringList positions;
    for (const double seconds : w.player->writes)
        positions << timeText(seconds);
    QCOMPARE(positions, QStringList({"00:00:02:030", "00:00:00:970"}));
    QCOMPARE(find<QAction>(*w.window, "undoAction")->text(), "Undo Add");
    QCOMPARE(w.dialogs.log, QStringList());
}

void TimelineTest::selectionIsSharedWithTheTable() {
    Timeline w;
    w.add("00:00:01:000", "00:00:02:000", "one");
    w.add("00:00:03:000", "00:00:04:000", "two");
    QTest::mouseClick(w.timeline.view, Qt::LeftButton, {}, QPoint(350, 60));
    // Pixel 350 is 3.5 s, inside the second entry. The table counts its header as row 0, so that
    // entry is row 2, and an equal top and bottom mean a single selected row.
    QCOMPARE(w.controls.entryTable->selection().top, 2);
    QCOMPARE(w.controls.entryTable->selection().bottom, 2);
    QCOMPARE(w.player->writes, std::vector<double>({3.5}));
    w.controls.entryTable->selectRows(1, 1);
    // The other direction: table row 1 is entry 0 for the view, which counts without a header.
    QCOMPARE(w.timeline.view->selectedEntry(), 0);
    // "Load selected row" then loads what the timeline chose.
    QTest::mouseClick(w.timeline.view, Qt::LeftButton, {}, QPoint(320, 60));
    // The click at 320 is 3.2 s, inside the second entry, so the button loads that one although
    // the table had row 1 selected before.
    w.controls.loadRowButton->click();
    QCOMPARE(w.fields(), QStringList({"00:00:03:000", "00:00:04:000"}));
}

void TimelineTest::positionLineMovesOnWhilePlaying() {
    Timeline w;
    w.player->position = 2.0;
    QCOMPARE(w.timeline.view->shownPosition(), 2.0);
    w.player->setPaused(false);
    QTRY_VERIFY(w.timeline.view->shownPosition() > 2.0);
    const double moved = w.timeline.view->shownPosition();
    QVERIFY2(moved <= 2.5, qPrintable(QString::number(moved)));
    // A report sets it right again; a pause stops it.
    w.player->position = 2.02;
    w.player->setPaused(true);
    const double paused = w.timeline.view->shownPosition();
    QTest::qWait(30);
    QCOMPARE(w.timeline.view->shownPosition(), paused);
    QVERIFY(paused >= 2.02 && paused < 2.1);
    // Kept centred while it moves.
    QVERIFY(w.timeline.followCheck->isChecked());
    w.player->position = 30.0;
    const TimelineView& view = *w.timeline.view;
    QCOMPARE(view.xOf(30.0), view.width() / 2);
}

void TimelineTest::followsTheVideoByDefaultAndRemembersTheChoice() {
    const auto inView = [](const TimelineView& view, double seconds) {
        return view.xOf(seconds) >= 0 && view.xOf(seconds) < view.width();
    };
    {
        Timeline w;
        const TimelineView& view = *w.timeline.view;
        QVERIFY(w.timeline.followCheck->isChecked());
        w.add("00:01:00:000", "00:01:02:000", "far");
        w.controls.loadRowButton->click();
        QVERIFY(inView(view, 60.0));
        w.dialogs.inputAnswers.push_back(QString("600"));
        w.controls.gotoPositionButton->click();
        QVERIFY(inView(view, 600.0));
        // Centred while it plays.
        w.player->setPaused(false);
        w.player->position = 700.0;
        QVERIFY(qAbs(view.xOf(view.shownPosition()) - view.width() / 2) <= 1);
        w.player->setPaused(true);
        // A click moves the position and leaves the view where it is.
        const double start = view.viewStart();
        QTest::mouseClick(w.timeline.view, Qt::LeftButton, {}, QPoint(view.width() * 3 / 4, 60));
        QCOMPARE(view.viewStart(), start);
        QCOMPARE(w.dialogs.log,
                 QStringList({"input: New Position | Please enter the new position: | 60"}));
        w.timeline.followCheck->click();
    }
    // Turned off, it stays off in the next run.
    Timeline again;
    QVERIFY(!again.timeline.followCheck->isChecked());
    again.add("00:06:40:000", "00:06:41:000", "far");
    again.timeline.view->setView(100, kPerPixel);
    again.player->position = 300.0;
    QVERIFY(!inView(*again.timeline.view, 300.0));
}

void TimelineTest::wheelZoomsAroundThePointerAndDragsMoveTheView() {
    Timeline w;
    w.add("00:00:59:000", "00:01:00:000", "far");
    TimelineView& view = *w.timeline.view;
    // Sends one wheel event at x. The pixel delta is left empty, so the view has just the angle to
    // go by; 120 is one notch of an ordinary wheel.
    const auto wheel = [&](int x, QPoint angle, Qt::KeyboardModifiers modifiers) {
        QWheelEvent event(QPointF(x, 60), view.mapToGlobal(QPointF(x, 60)), QPoint(), angle,
                          Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&view, &event);
    };
    view.setView(2.0, kPerPixel);
    // With the view starting at 2.0 s, pixel 300 shows 5.0 s. That time must stay under the
    // pointer through both zooms, within the width of one pixel.
    const double under = view.secondsAt(300);
    wheel(300, QPoint(0, 120), Qt::NoModifier);
    QVERIFY(view.secondsPerPixel() < kPerPixel);
    QVERIFY(qAbs(view.secondsAt(300) - under) <= view.secondsPerPixel());
    // Two notches out after one notch in, so the scale ends up coarser than the one it began with.
    wheel(300, QPoint(0, -240), Qt::NoModifier);
    QVERIFY(view.secondsPerPixel() > kPerPixel);
    QVERIFY(qAbs(view.secondsAt(300) - under) <= view.secondsPerPixel());

    // Shift, or a sideways wheel, scrolls; the right button drags the view along.
    view.setView(2.0, kPerPixel);
    wheel(300, QPoint(0, -120), Qt::ShiftModifier);
    // Turning down with Shift moves to later times; the positive sideways turn below moves back to
    // earlier ones.
    QVERIFY(view.viewStart() > 2.0);
    const double scrolled = view.viewStart();
    wheel(300, QPoint(120, 0), Qt::NoModifier);
    QVERIFY(view.viewStart() < scrolled);
    view.setView(10.0, kPerPixel);
    QTest::mousePress(&view, Qt::RightButton, {}, QPoint(300, 60));
    // The move is built by hand to carry the held right button. Dragging 100 pixels to the left at
    // 0.01 s each moves the start of the view from 10 s to 11 s.
    QMouseEvent move(QEvent::MouseMove, QPointF(200, 60), view.mapToGlobal(QPointF(200, 60)),
                     Qt::NoButton, Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &move);
    QTest::mouseRelease(&view, Qt::RightButton, {}, QPoint(200, 60));
    QVERIFY(qAbs(view.viewStart() - 11.0) < 1e-9);
    // None of it moved the video or touched the fields.
    QVERIFY(w.player->writes.empty());
    QCOMPARE(w.fields(), QStringList({"00:00:59:000", "00:01:00:000"}));
}

void TimelineTest::scrollingDrawsWhatAFreshViewDraws() {
    // Scrolling moves what was drawn and draws only what comes into view: no seams, nothing
    // left behind, whichever way it goes.
    const auto filled = [](Timeline& w) {
        // Forty entries of 0.9 s, one every 1.5 s: the first from 0.2 to 1.1 s, the last from 58.7
        // to 59.6 s. Gaps and numbered texts make a misplaced strip visible in the picture.
        for (int i = 0; i < 40; ++i)
            w.add(timeText(i * 1.5 + 0.2), timeText(i * 1.5 + 1.1), QString("entry %1").arg(i));
    };
    Timeline scrolled;
    filled(scrolled);
    TimelineView& view = *scrolled.timeline.view;
    // Draws the view at 0 first, so that the first step already has an earlier picture to scroll.
    view.grab();
    // Forward by 37, 13 and 250 pixels, back by 17, then forward by 628: short and long moves in
    // both directions, each starting from the picture of the one before.
    for (const double start : {0.37, 0.5, 3.0, 2.83, 9.11}) {
        view.setView(start, kPerPixel);
        const QImage moved = view.grab().toImage();
        Timeline fresh;
        filled(fresh);
        // Pictures of different sizes are never equal, so the second view is given the size of the
        // first.
        fresh.timeline.view->resize(view.size());
        fresh.timeline.view->setView(start, kPerPixel);
        QCOMPARE(moved, fresh.timeline.view->grab().toImage());
    }
}

// F7 takes the start to the last shot change before it and F8 to the first one after it; a start
// already on a change moves on to the next in that direction. F9 puts the finish two frames before
// the first change at or after it: two frames of 40 ms make 80 ms, and 3.000 - 0.080 is 2.920.
// Where there is no such change, the field stays as it is.
void TimelineTest::snapsMoveTheFieldsToShotChanges_data() {
    QTest::addColumn<QString>("field"); // "start" or "finish"
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("after");
    // Keyframes every second of a four-second clip at 25 frames a second.
    QTest::newRow("F7 from between") << "start"
                                     << "00:00:02:300" << int(Qt::Key_F7) << "00:00:02:000";
    QTest::newRow("F7 from on one") << "start"
                                    << "00:00:02:000" << int(Qt::Key_F7) << "00:00:01:000";
    QTest::newRow("F7 before the first") << "start"
                                         << "00:00:00:000" << int(Qt::Key_F7) << "00:00:00:000";
    QTest::newRow("F8 from between") << "start"
                                     << "00:00:01:999" << int(Qt::Key_F8) << "00:00:02:000";
    QTest::newRow("F8 from on one") << "start"
                                    << "00:00:02:000" << int(Qt::Key_F8) << "00:00:03:000";
    QTest::newRow("F8 after the last") << "start"
                                       << "00:00:03:500" << int(Qt::Key_F8) << "00:00:03:500";
    QTest::newRow("F9 two frames before") << "finish"
                                          << "00:00:02:300" << int(Qt::Key_F9) << "00:00:02:920";
    QTest::newRow("F9 stays where it is") << "finish"
                                          << "00:00:02:920" << int(Qt::Key_F9) << "00:00:02:920";
    QTest::newRow("F9 inside the gap goes back")
        << "finish"
        << "00:00:02:950" << int(Qt::Key_F9) << "00:00:02:920";
    QTest::newRow("F9 on a shot change goes back")
        << "finish"
        << "00:00:03:000" << int(Qt::Key_F9) << "00:00:02:920";
    QTest::newRow("F9 past the last") << "finish"
                                      << "00:00:03:001" << int(Qt::Key_F9) << "00:00:03:001";
}

void TimelineTest::snapsMoveTheFieldsToShotChanges() {
    QFETCH(QString, field);
    QFETCH(QString, before);
    QFETCH(int, key);
    QFETCH(QString, after);
    Timeline w;
    w.openVideo(clipIn(m_folder, "keyframes.avi", 4, false));
    QCOMPARE(w.timeline.video.shotChanges(), std::vector<double>({0, 1, 2, 3}));
    QLineEdit* edit = field == "start" ? w.controls.startTimeEdit : w.controls.finishTimeEdit;
    QLineEdit* other = field == "start" ? w.controls.finishTimeEdit : w.controls.startTimeEdit;
    other->setText("untouched");
    // The key in the main window, from inside a text field, and in the timeline window: the
    // same command.
    for (QWidget* target : {static_cast<QWidget*>(w.controls.firstLineEdit),
                            static_cast<QWidget*>(&w.timeline.window)}) {
        edit->setText(before);
        target->activateWindow();
        QTest::keyClick(target, static_cast<Qt::Key>(key));
        QCOMPARE(edit->text(), after);
        QCOMPARE(other->text(), QString("untouched"));
    }
    edit->setText("nonsense");
    w.timeline.startToPreviousShotButton->click();
    w.timeline.finishBeforeNextShotButton->click();
    // A field that is no time is refused as "Add text to the grid" refuses it.
    const QString nonsense = "error: 'no' is not a valid integer value";
    const QString untouched = "error: 'un' is not a valid integer value";
    QCOMPARE(w.dialogs.log, field == "start" ? QStringList({"open", nonsense, untouched})
                                             : QStringList({"open", untouched, nonsense}));
}

void TimelineTest::videoWithoutSoundShowsTheLine() {
    QFile notes(m_folder.filePath("notes.txt"));
    QVERIFY(notes.open(QIODevice::WriteOnly));
    notes.write("1\n00:00:01:000 --> 00:00:02:000\nnot a video\n");
    notes.close();
    // A clip with sound cut off half way through its header.
    QFile whole(clipIn(m_folder, "whole.avi", 2, true));
    QVERIFY(whole.open(QIODevice::ReadOnly));
    QFile damaged(m_folder.filePath("damaged.avi"));
    QVERIFY(damaged.open(QIODevice::WriteOnly));
    damaged.write(whole.read(2000));
    damaged.close();
    for (const QString& video :
         {clipIn(m_folder, "silent.avi", 2, false), notes.fileName(), damaged.fileName()}) {
        // A new window for each file, so the log and the player's lists hold just what this file
        // caused.
        Timeline w;
        w.openVideo(video);
        QCOMPARE(w.timeline.statusLabel->text(), QString("No audio in this file"));
        // The player is given the file even when the analysis finds no sound in it, or no video at
        // all.
        QCOMPARE(w.player->urls, std::vector<QString>({video}));
        // Everything else keeps working.
        QTest::mouseClick(w.timeline.view, Qt::LeftButton, {}, QPoint(100, 60));
        QCOMPARE(w.player->writes, std::vector<double>({1.0}));
        w.drag(100, 200);
        QCOMPARE(w.fields(), QStringList({"00:00:01:000", "00:00:02:000"}));
        // Missing sound is told in the status line; no error box appears.
        QCOMPARE(w.dialogs.log, QStringList({"open"}));
    }
}

void TimelineTest::findSceneCutsSaysWhenDoneAndHowMany() {
    // Two seconds of the moving test picture, then colour bars: one cut, and no sound.
    const QString clip = m_folder.filePath("cut.avi");
    const std::string failed =
        runFfmpeg({"-f", "lavfi", "-i", "testsrc=duration=2:size=160x120:rate=25", "-f", "lavfi",
                   "-i", "smptebars=duration=2:size=160x120:rate=25", "-filter_complex",
                   "[0:v][1:v]concat=n=2:v=1:a=0", "-c:v", "mpeg4", "-g", "250", "-bf", "0",
                   QFile::encodeName(clip).toStdString()});
    QVERIFY2(failed.empty(), failed.c_str());
    Timeline w;
    w.openVideo(clip);
    w.timeline.sceneCutsButton->click();
    QTRY_COMPARE_WITH_TIMEOUT(w.timeline.statusLabel->text(),
                              QString("No audio in this file; Scene cuts found: 1"), 20000);
    QCOMPARE(w.timeline.video.sceneCuts().size(), 1u);
    QCOMPARE(w.dialogs.log, QStringList({"open"}));
}

void TimelineTest::waveformFillsIn() {
    Timeline w;
    w.openVideo(clipIn(m_folder, "tone.avi", 3, true));
    const MediaAnalysis& analysis = *w.timeline.video.analysis();
    QCOMPARE(analysis.status().peaks, TaskState::Done);
    QCOMPARE(w.timeline.statusLabel->text(), QString());
    // The tone fills the middle of the view in the waveform's colours; past its end, nothing.
    const QImage picture = w.timeline.view->grab().toImage();
    const int y = picture.height() / 2 + 8;
    const auto loud = [&](int x) { return qGreen(picture.pixel(x, y)) > 100; };
    QVERIFY(loud(50) && loud(250));
    QVERIFY(!loud(320));
    w.timeline.sonogramCheck->click();
    QTRY_COMPARE_WITH_TIMEOUT(analysis.status().sonogram, TaskState::Done, 20000);
    QVERIFY(analysis.sonogram().count() > 0);
}

QTEST_MAIN(TimelineTest)
// A file whose container claims a trillion seconds: its sound is read and drawn, and the ruler and
// a million entries zoomed out to the whole length cost what their pixels cost.
void TimelineTest::aClaimedLengthOfAgesCostsNoMoreThanItsPixels() {
    const QString made = m_folder.filePath("ages.mka");
    const std::string failed = runFfmpeg({"-f", "lavfi", "-i", "sine=frequency=440:duration=3",
                                          "-c:a", "aac", QFile::encodeName(made).toStdString()});
    QVERIFY2(failed.empty(), failed.c_str());
    QFile file(made);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    // Matroska's Duration, an 8-byte float of milliseconds.
    const qsizetype duration = bytes.indexOf(QByteArray("\x44\x89\x88", 3));
    QVERIFY(duration > 0);
    const double claimed = 1e15;
    std::uint64_t bits = 0;
    std::memcpy(&bits, &claimed, sizeof bits);
    for (int i = 0; i < 8; ++i)
        bytes[duration + 3 + i] = static_cast<char>(bits >> (56 - 8 * i));
    QVERIFY(file.seek(0));
    QCOMPARE(file.write(bytes), bytes.size());
    file.close();

    Timeline w;
    std::vector<SubtitleEntry> entries;
    for (int i = 0; i < 1000000; ++i) {
        SubtitleEntry entry;
        entry.setTimes(digitsFromMilliseconds(i * 300LL), digitsFromMilliseconds(i * 300LL + 200));
        entry.firstLine = "line";
        entries.push_back(entry);
    }
    w.document.takeImported(std::move(entries));
    w.openVideo(made);
    QCOMPARE(w.timeline.video.duration(), 1e12);
    QCOMPARE(w.timeline.video.analysis()->status().peaks, TaskState::Done);
    QCOMPARE(w.timeline.statusLabel->text(), QString());
    for (const double perPixel : {1e12, 1.0, 0.01}) {
        w.timeline.view->setView(0, perPixel);
        const QImage picture = w.timeline.view->grab().toImage();
        QVERIFY(!picture.isNull());
    }
    // Zoomed out so that the list fills the left half, every column of it shows an entry.
    const int width = w.timeline.view->width();
    w.timeline.view->setView(0, 300000.0 / (width / 2));
    const QImage picture = w.timeline.view->grab().toImage();
    const int y = picture.height() - 4;
    const QColor empty = picture.pixelColor(width - 1, y);
    for (int x = 0; x < width / 2 - 1; ++x)
        QVERIFY2(picture.pixelColor(x, y) != empty, qPrintable(QString::number(x)));
}

#include "TimelineTest.moc"
