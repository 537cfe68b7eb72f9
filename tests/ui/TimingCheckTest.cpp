// The timing check window over a fake player: its rules as a table of lists and the reasons it
// gives, characters counted as a reader sees them in the list's character set; following the list
// while shown and doing nothing while closed; limits kept between runs; double-click.
#include "tests/ui/ClipAtRate.h"
#include "tests/ui/TestFiles.h"
#include "tests/ui/TestWindow.h"

#include "ui/ApplicationSetup.h"
#include "ui/TimingFindingsModel.h"
#include "ui/WindowPlacement.h"

#include <QHeaderView>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// An entry as a subtitle file holds it, its lines in the file's bytes.
struct Block {
    // Both times go into the file exactly as given, in the colon form with three digits of
    // milliseconds, such as 00:00:01:500.
    const char* start;
    const char* finish;
    QByteArray first;
    // Left empty when an entry has one line; subtitleFile() then writes no second line at all.
    QByteArray second = {};
};

// Joins the blocks into one file: a number counted from 1, the times, the text and a blank line,
// with CRLF ends. The text bytes are copied untouched, so a row can hold bytes that are not UTF-8.
QByteArray subtitleFile(const QList<Block>& blocks) {
    QByteArray file;
    int number = 0;
    for (const Block& b : blocks) {
        file += QByteArray::number(++number) + "\r\n" + b.start + " --> " + b.finish + "\r\n" +
                b.first + "\r\n";
        // An empty second line written out would be a blank line inside the block, where a blank
        // line marks its end.
        if (!b.second.isEmpty())
            file += b.second + "\r\n";
        file += "\r\n";
    }
    return file;
}

// A TestWindow that can also open the timing check. The check's controls exist only after
// showCheck(), and model() and rows() dereference them, so a test calls showCheck() first.
struct CheckWindow : TestWindow {
    // Opens the file as "Open subfile" does.
    void open(const QString& name) {
        // The answer has to be queued before the action is triggered, because the action asks for
        // the file name while it runs.
        dialogs.openAnswers.push_back(name);
        controls.openSubtitleAction->trigger();
    }

    // Opens the window from its menu item.
    TimingCheckControls& showCheck() {
        // The action comes first because the window does not exist until it is first opened, and
        // the controls are looked up inside it. Later calls show the same window again and keep
        // the controls already found.
        find<QAction>(*window, "timingCheckAction")->trigger();
        if (!check)
            check = std::make_unique<TimingCheckControls>(*window);
        // QVERIFY returns without a value, which a function returning a reference cannot do, so a
        // failure here ends the run instead.
        if (!QTest::qWaitForWindowExposed(&check->window))
            qFatal("the timing check window does not show");
        return *check;
    }

    // The view holds this model directly, with no proxy between them, so an index taken from it
    // can be handed to the view, as the double-click test does with visualRect().
    TimingFindingsModel& model() {
        return *qobject_cast<TimingFindingsModel*>(check->findings->model());
    }

    // The rows as "entry: reasons".
    QStringList rows() {
        // Built from the display texts, so a row reads as the user sees it, such as "1: 18.0
        // characters a second". It does not wait: after a change to the list, compare it with
        // QTRY_COMPARE.
        QStringList rows;
        TimingFindingsModel& m = model();
        for (int row = 0; row < m.rowCount(); ++row)
            rows << m.index(row, TimingFindingsModel::EntryColumn).data().toString() + ": " +
                        m.index(row, TimingFindingsModel::ReasonsColumn).data().toString();
        return rows;
    }

    // Null until the first showCheck(). As a member of the derived struct it is destroyed before
    // the main window that the base holds.
    std::unique_ptr<TimingCheckControls> check;
};

// Repeats the whole byte sequence, so times counts characters even when one takes several bytes:
// 42 of a two-byte letter make 84 bytes.
QByteArray repeated(const char* text, int times) {
    return QByteArray(text).repeated(times);
}

} // namespace

class TimingCheckTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test runs this before each test function and also before each data row, so rows of
    // rules() share neither files nor settings.
    void init();

    void rules_data();
    void rules();
    void opensFromTheViewMenuAsAWindowOfItsOwn();
    void opensBesideTheMainWindowInsideTheScreen_data();
    void opensBesideTheMainWindowInsideTheScreen();
    void reasonsShowWhole();
    void followsTheListOncePerTurnWhileShown();
    void doesNothingWhileClosed();
    void limitsAreEditedAndKept();
    void doubleClickSelectsTheRowAndMovesTheVideo();
    void gapCountsFramesOfTheVideo();

private:
    // Usable only once init() has made the folder.
    QString path(const char* name) const { return m_dir->filePath(name); }

    // Qt reads where settings go once per run.
    QTemporaryDir m_config;
    // Replaced by init(), so a name such as list.srt can be used again by the next row without
    // meeting the old file.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TimingCheckTest::initTestCase() {
    // The program's own names, under which its settings are kept, and never the user's folder.
    setUpApplication();
    QVERIFY(m_config.isValid());
    qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
    // The expected texts write numbers with a decimal point, as in "0.500 s"; a default locale
    // with a decimal comma could change them.
    QLocale::setDefault(QLocale::c());
}

void TimingCheckTest::init() {
    // Assigning the new folder destroys the previous one, which deletes its files from disk.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    qputenv("XDG_CACHE_HOME", path("cache").toUtf8());
    // The settings folder lasts for the whole run, so limits saved by limitsAreEditedAndKept()
    // would otherwise replace the defaults other tests expect.
    QSettings().clear();
    // rules() sets this variable for some rows, and the environment outlives the row.
    qunsetenv("VANTREL_CHARSET");
}

void TimingCheckTest::rules_data() {
    QTest::addColumn<QByteArray>("charset");
    // Bytes, not a QString, because the windows-1250 rows are not valid UTF-8.
    QTest::addColumn<QByteArray>("file");
    // "entry: reasons" for each entry that breaks a limit.
    QTest::addColumn<QStringList>("expected");

    const auto row = [](const char* name, const char* charset, const QList<Block>& blocks,
                        const QStringList& expected) {
        QTest::newRow(name) << QByteArray(charset) << subtitleFile(blocks) << expected;
    };
    // Each of these four is one character to a reader but more in storage: 2, 3, 11 and 8 bytes,
    // and 1, 2, 3 and 2 code points. A count of bytes or code points would give other results in
    // the rows below.
    const char* oAcute = "\xC5\x91";                                     // ő, two bytes in UTF-8
    const char* eCombining = "e\xCC\x81";                                // e and a combining acute
    const char* family = "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7"; // woman, ZWJ, girl
    const char* flag = "\xF0\x9F\x87\xAD\xF0\x9F\x87\xBA";               // regional indicators H U
    // 25 and 12 characters over 3 s are about 12.3 a second. With a single entry there is no gap
    // to check.
    row("within every limit", "",
        {{"00:00:01:000", "00:00:04:000", "A line that reads in time", "and a second"}}, {});
    // 18 characters in 1 s, one over the limit of 17; one second is long enough and 18 fits a
    // line, so speed is the only reason.
    row("too fast", "", {{"00:00:01:000", "00:00:02:000", repeated("a", 18)}},
        {"1: 18.0 characters a second"});
    // Entry 1 lasts 500 ms and ends 40 ms before entry 2. Entry 2 ends 80 ms before entry 3,
    // exactly the smallest gap allowed, and so is not listed. Entry 3 lasts 7.920 s against a
    // limit of 7.
    row("too short, too long, too close", "",
        {{"00:00:01:000", "00:00:01:500", "a"},
         {"00:00:01:540", "00:00:03:000", "b"},
         {"00:00:03:080", "00:00:11:000", "c"}},
        {"1: shown only 0.500 s; 0.040 s to the next entry", "3: shown 7.920 s"});
    // Fixes the order of the reasons: speed, duration, gap, line length. 45 characters in 0.5 s
    // are 90.0 a second, and 1.510 less 1.500 leaves 10 ms.
    row("everything at once", "",
        {{"00:00:01:000", "00:00:01:500", repeated("x", 45)},
         {"00:00:01:510", "00:00:03:000", "b"}},
        {"1: 90.0 characters a second; shown only 0.500 s; 0.010 s to the next entry; a line of "
         "45 characters"});
    // 42 is the longest line allowed, and 4 s keep the speed at 10.5 a second, so only the length
    // is at its limit; the next row adds the one letter too many.
    row("42 two-byte letters", "", {{"00:00:01:000", "00:00:05:000", repeated(oAcute, 42)}}, {});
    row("43 two-byte letters", "", {{"00:00:01:000", "00:00:05:000", repeated(oAcute, 43)}},
        {"1: a line of 43 characters"});
    // Exactly 17.0 a second, which still passes. Counting the accents by themselves would make it
    // 34.
    row("17 letters with combining accents a second", "",
        {{"00:00:01:000", "00:00:02:000", repeated(eCombining, 17)}}, {});
    row("18 letters with combining accents a second", "",
        {{"00:00:01:000", "00:00:02:000", repeated(eCombining, 18)}},
        {"1: 18.0 characters a second"});
    row("43 letters with combining accents", "",
        {{"00:00:01:000", "00:00:05:000", repeated(eCombining, 43)}},
        {"1: a line of 43 characters"});
    // The first line is 20 + 23 = 43, one too many, and the second is 42, which passes. Together
    // 85 characters over 5 s are exactly 17.0 a second, so speed adds no reason.
    row("emoji sequences and flags count one each", "",
        {{"00:00:01:000", "00:00:06:000", repeated(family, 20) + repeated(flag, 23),
          repeated(family, 42)}},
        {"1: a line of 43 characters"});
    // One byte is one character here: 40 + 2 = 42 passes, and the next row's 41 + 2 = 43 does not.
    row("42 windows-1250 letters", "windows-1250",
        {{"00:00:01:000", "00:00:05:000", repeated("\xF5", 40) + "\x84\x93"}}, {});
    row("43 windows-1250 letters", "windows-1250",
        {{"00:00:01:000", "00:00:05:000", repeated("\xF5", 41) + "\x84\x93"}},
        {"1: a line of 43 characters"});
    // Speed counts both lines together, 9 + 9 = 18 in one second. The break between them is not
    // counted, or this would read 19.0.
    row("windows-1250 over both lines", "windows-1250",
        {{"00:00:01:000", "00:00:02:000", repeated("\xFB", 9), repeated("\xE1", 9)}},
        {"1: 18.0 characters a second"});
}

void TimingCheckTest::rules() {
    QFETCH(QByteArray, charset);
    QFETCH(QByteArray, file);
    QFETCH(QStringList, expected);

    // Set before the window is made and the file opened, so that it is in force when the bytes are
    // read.
    if (!charset.isEmpty())
        qputenv("VANTREL_CHARSET", charset);
    CheckWindow w;
    writeBytes(path("list.srt"), file);
    w.open(path("list.srt"));
    // Checked ahead of the counts, so that a wrong character set shows up as itself and not as a
    // puzzling number of characters. The name is compared in upper case.
    QCOMPARE(QString::fromStdString(w.document.charset().name()),
             charset.isEmpty() ? QString("UTF-8") : QString(charset).toUpper());
    w.showCheck();
    QCOMPARE(w.rows(), expected);
    QCOMPARE(w.check->summary->text(),
             expected.isEmpty() ? QString("Every entry keeps the limits.")
                                : QString("Entries that break a limit: %1").arg(expected.size()));
    // Only the file dialog was logged: no row may bring up an error box.
    QCOMPARE(w.dialogs.log, QStringList({"open"}));
}

void TimingCheckTest::opensFromTheViewMenuAsAWindowOfItsOwn() {
    CheckWindow w;
    w.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
    // Nothing of it is made before it is first opened.
    QVERIFY(!w.window->findChild<TimingCheckWindow*>());
    QAction* item = find<QAction>(*w.window, "timingCheckAction");
    QCOMPARE(item->text(), QString("Timing check"));

    TimingCheckControls& check = w.showCheck();
    // It is a child of the main window, as findChildren() below relies on, yet a top-level window
    // on the screen.
    QVERIFY(check.window.isWindow());
    QCOMPARE(check.window.windowTitle(), QString("Timing check - Vantrel"));
    // Beside the main window where the screen has room; here it has none on either side.
    QVERIFY(w.window->screen()->availableGeometry().contains(check.window.frameGeometry()));
    // The column order matters beyond the headers: doubleClickSelectsTheRowAndMovesTheVideo() aims
    // at column 2, the reasons.
    QCOMPARE(w.model().columnCount(), 4);
    QStringList headers;
    for (int column = 0; column < 4; ++column)
        headers << w.model().headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    QCOMPARE(headers, QStringList({"Entry", "Start Time", "Reasons", "Text"}));
    // An empty list gets the same words as one without faults.
    QCOMPARE(check.summary->text(), QString("Every entry keeps the limits."));

    // The defaults, as the boxes show them.
    QCOMPARE(check.maxCharactersPerSecondBox->value(), 17.0);
    QCOMPARE(check.minDurationBox->value(), 0.833);
    QCOMPARE(check.maxDurationBox->value(), 7.0);
    QCOMPARE(check.minGapBox->value(), 2);
    QCOMPARE(check.maxLineLengthBox->value(), 42);

    // Opened again, it is the same window.
    check.window.close();
    w.showCheck();
    QCOMPARE(w.window->findChildren<TimingCheckWindow*>().size(), 1);
    QVERIFY(w.dialogs.log.isEmpty());
}

void TimingCheckTest::opensBesideTheMainWindowInsideTheScreen_data() {
    QTest::addColumn<QRect>("main");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("placed");
    // There is room on the right: it starts at 193 + 627 = 820 and ends at 1447, within 1920.
    QTest::newRow("right of it") << QRect(193, 109, 627, 600) << QSize(627, 600)
                                 << QRect(820, 109, 627, 600);
    // On the right it would start at 1827 and run off the screen, so it goes left, to 1200 - 627 =
    // 573.
    QTest::newRow("left of it") << QRect(1200, 109, 627, 600) << QSize(627, 600)
                                << QRect(573, 109, 627, 600);
    // The right side would need 1027 + 900 = 1927 and the left would start at -500. Neither fits,
    // so it is pushed against the right edge at 1920 - 900 = 1020.
    QTest::newRow("over it, at the right edge")
        << QRect(400, 100, 627, 600) << QSize(900, 600) << QRect(1020, 100, 900, 600);
    // From 800 a height of 600 would end at 1400, so the top moves up to 1050 - 600 = 450.
    QTest::newRow("moved up") << QRect(193, 800, 627, 600) << QSize(627, 600)
                              << QRect(820, 450, 627, 600);
    // Larger than the screen both ways, so the size is cut to the screen itself.
    QTest::newRow("made smaller") << QRect(0, 0, 627, 600) << QSize(2000, 1200)
                                  << QRect(0, 0, 1920, 1050);
}

void TimingCheckTest::opensBesideTheMainWindowInsideTheScreen() {
    QFETCH(QRect, main);
    QFETCH(QSize, size);
    QFETCH(QRect, placed);
    // The screen is a fixed rectangle passed in, so the result does not depend on the display the
    // tests run on.
    QCOMPARE(placedBeside(main, size, QRect(0, 0, 1920, 1050)), placed);
}

// The reasons column is as wide as the longest reasons it shows.
void TimingCheckTest::reasonsShowWhole() {
    CheckWindow w;
    w.window->show();
    writeBytes(path("hard.srt"), subtitleFile({{"00:00:01:000", "00:00:01:500", repeated("x", 60)},
                                               {"00:00:01:520", "00:00:02:000", "ok"}}));
    w.open(path("hard.srt"));
    TimingCheckControls& check = w.showCheck();
    const QString reasons =
        w.model().index(0, TimingFindingsModel::ReasonsColumn).data().toString();
    QCOMPARE(reasons, QString("120.0 characters a second; shown only 0.500 s; 0.020 s to the next "
                              "entry; a line of 60 characters"));
    // Polled, since the column may get its width after the window shows. It must be wider than the
    // bare text, not just equal to it.
    QTRY_VERIFY(check.findings->header()->sectionSize(TimingFindingsModel::ReasonsColumn) >
                check.findings->fontMetrics().horizontalAdvance(reasons));
    QVERIFY(check.findings->header()->sectionSize(TimingFindingsModel::EntryColumn) >=
            check.findings->fontMetrics().horizontalAdvance(QStringLiteral("1")));
}

void TimingCheckTest::followsTheListOncePerTurnWhileShown() {
    CheckWindow w;
    w.showCheck();
    // Made after showCheck(), so the check done on opening is not counted.
    QSignalSpy resets(&w.model(), &QAbstractItemModel::modelReset);
    WindowControls& f = w.controls;
    const auto add = [&](const char* start, const char* finish, const char* text) {
        f.startTimeEdit->setText(start);
        f.finishTimeEdit->setText(finish);
        f.firstLineEdit->setText(text);
        f.addEntryButton->click();
    };
    // The entries are added out of order and the list sorts them by start, so this one becomes
    // number 2. Five characters in 0.3 s are 16.7 a second, just under the limit, which leaves the
    // duration as its only reason.
    add("00:00:05:000", "00:00:05:300", "short");
    add("00:00:01:000", "00:00:02:000", "fine");
    add("00:00:10:000", "00:00:20:000", "long");
    // Told of three changes in one turn, it checks once, after it.
    QCOMPARE(resets.size(), 0);
    QTRY_COMPARE(resets.size(), 1);
    QCOMPARE(w.rows(), QStringList({"2: shown only 0.300 s", "3: shown 10.000 s"}));
    QCOMPARE(w.model().index(1, TimingFindingsModel::TextColumn).data().toString(),
             QString("long"));
    QCOMPARE(w.model().index(1, TimingFindingsModel::StartColumn).data().toString(),
             QString("00:00:10:000"));

    // Removing, shifting and opening another list each show at once.
    f.entryTable->selectRows(2, 2);
    // Removing asks for confirmation, so the answer is queued before the click. With entry 2 gone,
    // the long one moves from 3 to 2.
    w.dialogs.confirmAnswers = {true};
    f.removeRowButton->click();
    QTRY_COMPARE(w.rows(), QStringList({"2: shown 10.000 s"}));

    const QString other = path("other.srt");
    writeBytes(other, subtitleFile({{"00:00:01:000", "00:00:01:100", "x"}}));
    w.open(other);
    QTRY_COMPARE(w.rows(), QStringList({"1: shown only 0.100 s"}));
    QCOMPARE(w.model().index(0, TimingFindingsModel::TextColumn).data().toString(), QString("x"));

    // The shift makes the entry 500 ms later but keeps its length, so its reasons stay the same
    // and only the start column shows that the list was checked again.
    w.document.setShiftAmount({"0", "0", "0", "500", true});
    w.document.shiftEntries();
    QTRY_COMPARE(w.model().index(0, TimingFindingsModel::StartColumn).data().toString(),
                 QString("00:00:01:500"));
    // The document counts entries from 0, the window from 1. A full second clears the entry's only
    // reason.
    w.document.retimeEntry(0, digitsFromText("00:00:01:500"), digitsFromText("00:00:02:500"));
    QTRY_COMPARE(w.rows(), QStringList());
    QCOMPARE(w.check->summary->text(), QString("Every entry keeps the limits."));
}

void TimingCheckTest::doesNothingWhileClosed() {
    CheckWindow w;
    w.showCheck();
    QSignalSpy resets(&w.model(), &QAbstractItemModel::modelReset);
    w.check->window.close();
    // Closing lets go of what it found.
    QCOMPARE(w.model().rowCount(), 0);
    // Forgets any reset that closing itself caused, so that the count below covers only the
    // changes to the list.
    resets.clear();

    for (int i = 0; i < 200; ++i)
        w.document.appendEntry(makeEntry(i * 2.0, i * 2.0 + 0.2, "short"));
    // Takes out the entry that starts at 10 s, so the sixth is then the one made with i = 6, at 12
    // s.
    w.document.removeEntry(5);
    // A check would have run at the next turn of the event loop.
    QCoreApplication::processEvents();
    // A second pass also runs what the first one may have queued.
    QCoreApplication::processEvents();
    QCOMPARE(resets.size(), 0);
    QCOMPARE(w.model().rowCount(), 0);

    w.showCheck();
    // Opening checks the list once, however many changes came while it was closed: 200 added less
    // one removed leave 199, each too short.
    QCOMPARE(resets.size(), 1);
    QCOMPARE(w.model().rowCount(), 199);
    // Five characters in 0.2 s are 25.0 a second. Row 5 is entry 6, as rows count from 0.
    QCOMPARE(w.rows().at(5), QString("6: 25.0 characters a second; shown only 0.200 s"));
    QCOMPARE(w.model().index(5, TimingFindingsModel::StartColumn).data().toString(),
             QString("00:00:12:000"));
}

void TimingCheckTest::limitsAreEditedAndKept() {
    {
        CheckWindow w;
        // 12 characters over 2 s are 6.0 a second: within the defaults, but over the 5.5 set
        // further down.
        w.document.appendEntry(makeEntry(1, 3, "twelve chars"));
        w.document.appendEntry(makeEntry(4, 4.832));
        w.document.appendEntry(makeEntry(5, 5.833));
        TimingCheckControls& check = w.showCheck();
        // 5/6 s is kept whole while the box shows it rounded: 833 ms is not shorter.
        QCOMPARE(w.rows(), QStringList({"2: shown only 0.832 s"}));

        check.maxLineLengthBox->setValue(10);
        QTRY_COMPARE(w.rows(),
                     QStringList({"1: a line of 12 characters", "2: shown only 0.832 s"}));
        check.maxCharactersPerSecondBox->setValue(5.5);
        check.maxDurationBox->setValue(1.5);
        QTRY_COMPARE(w.rows(), QStringList({"1: 6.0 characters a second; shown 2.000 s; a line of "
                                            "12 characters",
                                            "2: shown only 0.832 s"}));
        // minDuration is still 5/6 and not the 0.833 its box shows, so editing the other boxes
        // must not write the rounded value back. The extra parentheses keep the macro from
        // splitting the initializer at its commas.
        QCOMPARE(check.window.limits(), (TimingLimits{.maxCharactersPerSecond = 5.5,
                                                      .minDuration = 5.0 / 6,
                                                      .maxDuration = 1.5,
                                                      .minGapFrames = 2,
                                                      .maxLineLength = 10}));
    }
    // Kept where the program keeps its settings, for the next run.
    const QByteArray kept = readBytes(m_config.filePath("vantrel/vantrel.conf"));
    // Looks at the file itself, so a value held only in memory would not pass.
    QVERIFY2(kept.contains("maxLineLength=10"), kept.constData());

    // A value that does not fit its box is left for the default.
    QSettings().setValue("timingCheck/minGapFrames", "many");
    // This one is a number but out of range, where "many" is no number. Each falls back to its
    // default by itself, and the limits saved before stay.
    QSettings().setValue("timingCheck/maxDuration", -3);
    CheckWindow w;
    TimingCheckControls& check = w.showCheck();
    QCOMPARE(check.window.limits(), (TimingLimits{.maxCharactersPerSecond = 5.5,
                                                  .minDuration = 5.0 / 6,
                                                  .maxDuration = 7,
                                                  .minGapFrames = 2,
                                                  .maxLineLength = 10}));
    QCOMPARE(check.maxLineLengthBox->value(), 10);
    QCOMPARE(check.maxCharactersPerSecondBox->value(), 5.5);
    QCOMPARE(check.maxDurationBox->value(), 7.0);
}

void TimingCheckTest::doubleClickSelectsTheRowAndMovesTheVideo() {
    CheckWindow w;
    // Entry i starts at 2i seconds and lasts 1.5 s, except i = 25, which lasts 0.5 s. It is entry
    // 26 in the window and starts at 50 s.
    for (int i = 0; i < 30; ++i)
        w.document.appendEntry(makeEntry(i * 2.0, i * 2.0 + (i == 25 ? 0.5 : 1.5), "text"));
    // The entries went straight into the document, so the table is sized by hand: 30 entries and
    // the header row.
    w.controls.entryTable->setRowCount(31);
    w.controls.entryTable->showEntries();
    w.window->show();
    TimingCheckControls& check = w.showCheck();
    QCOMPARE(w.rows(), QStringList({"26: shown only 0.500 s"}));

    QWidget* viewport = check.findings->viewport();
    // Worked out once and used for every double-click below, as the finding is again the only row
    // after the list changes.
    const QPoint onRow = check.findings->visualRect(w.model().index(0, 2)).center();
    // As a window system delivers it: a click, then the second press as a double-click.
    const auto doubleClick = [&] {
        QTest::mouseClick(viewport, Qt::LeftButton, {}, onRow);
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, onRow);
    };
    doubleClick();
    QCOMPARE(w.controls.entryTable->selection().top, 26);
    QCOMPARE(w.controls.entryTable->selection().bottom, 26);
    QCOMPARE(w.player->writes, std::vector<double>({50}));

    // While a change waits to be checked, a row may stand for another entry: nothing happens.
    w.document.removeEntry(0);
    // The row still says 26, but the 26th entry is now the one that starts at 52 s. Acting on it
    // would select and play the wrong entry, so the writes must stay as they were.
    doubleClick();
    QCOMPARE(w.player->writes, std::vector<double>({50}));
    QTRY_COMPARE(w.rows(), QStringList({"25: shown only 0.500 s"}));

    // A player that refuses says so, the row selected all the same.
    w.player->failing.insert(FakePlayer::Op::Write);
    // The selection must move to row 25 although the write fails, so selecting cannot depend on
    // the player's answer.
    doubleClick();
    QCOMPARE(w.controls.entryTable->selection().top, 25);
    QCOMPARE(w.dialogs.log, QStringList({"error: The player refused"}));
}

// Two frames of a 24 fps video are 83 ms, of an unknown one 80: a gap of 82 ms is too small
// only once the video is known.
void TimingCheckTest::gapCountsFramesOfTheVideo() {
    CheckWindow w;
    w.document.appendEntry(makeEntry(1, 2, "a"));
    w.document.appendEntry(makeEntry(2.082, 3, "b"));
    w.showCheck();
    // 82 ms is over the 80 ms that two frames make while the frame rate is unknown.
    QCOMPARE(w.rows(), QStringList());

    w.dialogs.openAnswers = {clipAtRate(*m_dir, 24)};
    w.controls.openVideoAction->trigger();
    // The rate has to be found in a real file first, hence the long limit. The list itself did not
    // change, so the new frame rate alone must cause this check.
    QTRY_COMPARE_WITH_TIMEOUT(w.rows(), QStringList({"1: 0.082 s to the next entry"}), 20000);

    w.dialogs.openAnswers = {QString()};
    w.controls.openVideoAction->trigger();
    // With no video the rate is unknown again, the limit falls back to 80 ms and the same gap
    // passes.
    QTRY_COMPARE(w.rows(), QStringList());
}

// The test class is declared in this source file and not in a header, so the moc output has to be
// included after it.
QTEST_MAIN(TimingCheckTest)
#include "TimingCheckTest.moc"
