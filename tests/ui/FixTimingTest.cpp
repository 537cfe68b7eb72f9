// Edit → Fix timing… over a fake player: the preview before anything changes, Apply as one step
// that Undo takes back to the byte, the limits shared with the timing check, the selected rows,
// the settings kept between runs, and starts and finishes moved onto the keyframes of a clip that
// ffmpeg makes.
#include "tests/player/TestClip.h"
#include "tests/support/SpeechFilm.h"
#include "tests/ui/AnswerDialog.h"
#include "tests/ui/TestFiles.h"
#include "tests/ui/TestWindow.h"

#include "ui/ApplicationSetup.h"
#include "ui/FixTimingDialog.h"
#include "ui/TimingFixChangesModel.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// The dialog's controls, found by name as a user's tools find them.
struct FixControls {
    explicit FixControls(FixTimingDialog& d) : dialog(d) {}

    FixTimingDialog& dialog;
    QRadioButton* allEntriesRadio = find<QRadioButton>(dialog, "allEntriesRadio");
    QRadioButton* selectedRowsRadio = find<QRadioButton>(dialog, "selectedRowsRadio");
    QDoubleSpinBox* maxCharactersPerSecondBox =
        find<QDoubleSpinBox>(dialog, "maxCharactersPerSecondBox");
    QDoubleSpinBox* minDurationBox = find<QDoubleSpinBox>(dialog, "minDurationBox");
    QCheckBox* leadInCheck = find<QCheckBox>(dialog, "leadInCheck");
    QSpinBox* leadInBox = find<QSpinBox>(dialog, "leadInBox");
    QCheckBox* leadOutCheck = find<QCheckBox>(dialog, "leadOutCheck");
    QCheckBox* speechCheck = find<QCheckBox>(dialog, "speechCheck");
    QLabel* speechKnown = find<QLabel>(dialog, "speechKnown");
    QCheckBox* shotChangesCheck = find<QCheckBox>(dialog, "shotChangesCheck");
    QSpinBox* shotChangesBox = find<QSpinBox>(dialog, "shotChangesBox");
    QLabel* shotChangesKnown = find<QLabel>(dialog, "shotChangesKnown");
    QCheckBox* chainCheck = find<QCheckBox>(dialog, "chainCheck");
    QCheckBox* minGapCheck = find<QCheckBox>(dialog, "minGapCheck");
    QCheckBox* lengthenCheck = find<QCheckBox>(dialog, "lengthenCheck");
    QCheckBox* shortenCheck = find<QCheckBox>(dialog, "shortenCheck");
    QTreeView* changes = find<QTreeView>(dialog, "fixTimingChanges");
    QLabel* summary = find<QLabel>(dialog, "fixTimingSummary");
    QPushButton* applyButton = find<QPushButton>(dialog, "applyButton");
    QPushButton* cancelButton = find<QPushButton>(dialog, "cancelButton");

    // The count beside each rule, in the dialog's order.
    QStringList counts() const {
        QStringList counts;
        for (const char* name : {"leadInCount", "leadOutCount", "shotChangesCount", "minGapCount",
                                 "lengthenCount", "shortenCount", "chainCount"})
            counts << find<QLabel>(dialog, name)->text();
        return counts;
    }
    // Each change as "entry | start | finish | new start | new finish | why".
    QStringList rows() const {
        QStringList rows;
        const QAbstractItemModel& model = *changes->model();
        for (int row = 0; row < model.rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < TimingFixChangesModel::ColumnCount; ++column)
                cells << model.index(row, column).data().toString();
            rows << cells.join(" | ");
        }
        return rows;
    }
};

struct FixWindow : TestWindow {
    void open(const QString& name) {
        dialogs.openAnswers.push_back(name);
        controls.openSubtitleAction->trigger();
    }

    // Runs Fix timing and answers its dialog with `act` once the preview follows the settings.
    void fix(std::function<void(FixControls&)> act) {
        answerWhenShown<FixTimingDialog>([act](FixTimingDialog& dialog) {
            FixControls controls(dialog);
            act(controls);
        });
        find<QAction>(*window, "fixTimingAction")->trigger();
    }

    QStringList times() const {
        QStringList times;
        for (const SubtitleEntry& e : document.entries())
            times << QString::fromStdString(timeText(e.startDigits) + " --> " +
                                            timeText(e.finishDigits));
        return times;
    }
};

// Entries in the file's own format, texts "1", "2", ... unless given.
QByteArray subtitleFile(const QStringList& timeLines, const QStringList& texts = {}) {
    QByteArray file;
    for (int i = 0; i < timeLines.size(); ++i)
        file += QByteArray::number(i + 1) + "\r\n" + timeLines[i].toLatin1() + "\r\n" +
                (i < texts.size() ? texts[i] : QString::number(i + 1)).toUtf8() + "\r\n\r\n";
    return file;
}

// A gap of one frame after the first entry, a short entry written with a blank in its start, a
// long one, and one that keeps every limit.
const QStringList kProblems = {"00:00:01:000 --> 00:00:03:000", "00:00:03:040 --> 00:00:05:000",
                               "00:00: 6:000 --> 00:00:06:300", "00:00:10:000 --> 00:00:19:000",
                               "00:00:20:000 --> 00:00:22:000"};

} // namespace

class FixTimingTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void previewsEachRuleThenAppliesAsOneStep();
    void cancelChangesNothingAndKeepsTheSettings();
    void limitsComeFromTheTimingCheckAndGoBackToIt();
    void selectedRowsAloneChange();
    void startsAndFinishesMoveOntoTheKeyframesOfAClip();
    void startsAndFinishesMoveOntoTheEdgesOfAFilmsSpeech();

private:
    QString path(const char* name) const { return m_dir->filePath(name); }

    // Qt reads where settings go once per run.
    QTemporaryDir m_config;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void FixTimingTest::initTestCase() {
    // The program's own names, under which its settings are kept, and never the user's folder.
    setUpApplication();
    QVERIFY(m_config.isValid());
    qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
}

void FixTimingTest::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    qputenv("XDG_CACHE_HOME", path("cache").toUtf8());
    QSettings().clear();
}

void FixTimingTest::previewsEachRuleThenAppliesAsOneStep() {
    FixWindow w;
    writeBytes(path("list.srt"), subtitleFile(kProblems));
    w.open(path("list.srt"));
    w.dialogs.saveAnswers = {path("before.srt"), path("undone.srt")};
    w.controls.saveSubtitleAction->trigger();
    const QStringList before = w.times();

    w.fix([](FixControls& d) {
        // The rules that move entries that keep every limit are off until the user sets them.
        QVERIFY(d.allEntriesRadio->isChecked());
        QCOMPARE(d.allEntriesRadio->text(), QString("All entries (5)"));
        for (QCheckBox* off : {d.leadInCheck, d.leadOutCheck, d.shotChangesCheck, d.chainCheck})
            QVERIFY(!off->isChecked());
        QVERIFY(!d.leadInBox->isEnabled());
        for (QCheckBox* on : {d.minGapCheck, d.lengthenCheck, d.shortenCheck})
            QVERIFY(on->isChecked());
        QCOMPARE(d.counts(), QStringList({"", "", "", "1 entries", "1 entries", "1 entries", ""}));
        QCOMPARE(d.summary->text(), QString("Entries to change: 3"));
        QCOMPARE(d.rows(),
                 QStringList({"1 | 00:00:01:000 | 00:00:03:000 | 00:00:01:000 | 00:00:02:960 | "
                              "gap widened",
                              "3 | 00:00:06:000 | 00:00:06:300 | 00:00:06:000 | 00:00:06:834 | "
                              "too short",
                              "4 | 00:00:10:000 | 00:00:19:000 | 00:00:10:000 | 00:00:17:000 | "
                              "too long"}));
        // A rule turned on shows at once what it adds; nothing has changed yet.
        d.leadOutCheck->click();
        QTRY_COMPARE(d.counts()[1], QString("4 entries"));
        d.leadOutCheck->click();
        QTRY_COMPARE(d.summary->text(), QString("Entries to change: 3"));
        d.applyButton->click();
    });
    QCOMPARE(w.dialogs.log, QStringList({"open", "save"}));
    QCOMPARE(w.times(),
             QStringList({"00:00:01:000 --> 00:00:02:960", "00:00:03:040 --> 00:00:05:000",
                          "00:00:06:000 --> 00:00:06:834", "00:00:10:000 --> 00:00:17:000",
                          "00:00:20:000 --> 00:00:22:000"}));
    w.controls.entryTable->flush();
    QCOMPARE(w.controls.entryTable->cell(1, 3), QString("00:00:06:834"));

    // One step, which Undo takes back to the byte.
    QAction* undo = find<QAction>(*w.window, "undoAction");
    QCOMPARE(undo->text(), QString("Undo Fix timing"));
    undo->trigger();
    QCOMPARE(w.times(), before);
    w.controls.saveSubtitleAction->trigger();
    QCOMPARE(readBytes(path("undone.srt")), readBytes(path("before.srt")));
    QCOMPARE(readBytes(path("undone.srt")), subtitleFile(kProblems));

    // What was fixed comes back whole: nothing is left to fix.
    find<QAction>(*w.window, "redoAction")->trigger();
    w.fix([](FixControls& d) {
        QCOMPARE(d.summary->text(), QString("Nothing to change."));
        QVERIFY(!d.applyButton->isEnabled());
        d.cancelButton->click();
    });
}

void FixTimingTest::cancelChangesNothingAndKeepsTheSettings() {
    {
        FixWindow w;
        writeBytes(path("list.srt"), subtitleFile(kProblems));
        w.open(path("list.srt"));
        const QStringList before = w.times();
        const QString undoText = find<QAction>(*w.window, "undoAction")->text();
        w.fix([](FixControls& d) {
            d.leadInCheck->click();
            d.leadInBox->setValue(250);
            d.shortenCheck->click();
            QTRY_COMPARE(d.counts()[0], QString("4 entries"));
            d.cancelButton->click();
        });
        QCOMPARE(w.times(), before);
        QCOMPARE(find<QAction>(*w.window, "undoAction")->text(), undoText);
        QCOMPARE(w.dialogs.log, QStringList({"open"}));
    }
    // The next run offers the same settings.
    FixWindow w;
    w.fix([](FixControls& d) {
        QVERIFY(d.leadInCheck->isChecked());
        QCOMPARE(d.leadInBox->value(), 250);
        QVERIFY(!d.shortenCheck->isChecked());
        QVERIFY(d.lengthenCheck->isChecked());
        // An empty list has nothing to change.
        QCOMPARE(d.summary->text(), QString("Nothing to change."));
        d.cancelButton->click();
    });
}

void FixTimingTest::limitsComeFromTheTimingCheckAndGoBackToIt() {
    QSettings().setValue("timingCheck/minDuration", 2.5);
    FixWindow w;
    writeBytes(path("list.srt"),
               subtitleFile({"00:00:01:000 --> 00:00:03:000", "00:00:05:000 --> 00:00:08:000"},
                            {"twenty characters ab", "x"}));
    w.open(path("list.srt"));
    w.fix([](FixControls& d) {
        QCOMPARE(d.minDurationBox->value(), 2.5);
        QCOMPARE(d.summary->text(), QString("Entries to change: 1"));
        // At five characters a second the first needs four seconds; it gets all there is.
        d.maxCharactersPerSecondBox->setValue(5);
        QTRY_COMPARE(d.rows(), QStringList({"1 | 00:00:01:000 | 00:00:03:000 | 00:00:01:000 | "
                                            "00:00:04:920 | too short; too fast to read"}));
        d.applyButton->click();
    });
    QCOMPARE(w.times(),
             QStringList({"00:00:01:000 --> 00:00:04:920", "00:00:05:000 --> 00:00:08:000"}));
    QCOMPARE(QSettings().value("timingCheck/maxCharactersPerSecond").toDouble(), 5.0);

    // The timing check shows what is left under the same limits: the first entry could not get
    // the four seconds it needs and keep its gap.
    find<QAction>(*w.window, "timingCheckAction")->trigger();
    TimingCheckControls check(*w.window);
    QCOMPARE(check.window.limits().maxCharactersPerSecond, 5.0);
    QCOMPARE(check.window.limits().minDuration, 2.5);
    QTRY_COMPARE(check.summary->text(), QString("Entries that break a limit: 1"));
}

void FixTimingTest::selectedRowsAloneChange() {
    FixWindow w;
    writeBytes(path("list.srt"), subtitleFile(kProblems));
    w.open(path("list.srt"));
    w.controls.entryTable->selectRows(3, 4);
    w.fix([](FixControls& d) {
        QVERIFY(d.selectedRowsRadio->isChecked());
        QCOMPARE(d.selectedRowsRadio->text(), QString("Selected rows (2)"));
        QCOMPARE(d.summary->text(), QString("Entries to change: 2"));
        d.allEntriesRadio->click();
        QTRY_COMPARE(d.summary->text(), QString("Entries to change: 3"));
        d.selectedRowsRadio->click();
        d.applyButton->click();
    });
    QCOMPARE(w.times(),
             QStringList({"00:00:01:000 --> 00:00:03:000", "00:00:03:040 --> 00:00:05:000",
                          "00:00:06:000 --> 00:00:06:834", "00:00:10:000 --> 00:00:17:000",
                          "00:00:20:000 --> 00:00:22:000"}));
}

void FixTimingTest::startsAndFinishesMoveOntoTheKeyframesOfAClip() {
    QString error;
    // 25 frames a second, a keyframe every second.
    const QString clip = makeTestClip(path("keyframes.avi"), 4, &error);
    if (clip.isEmpty())
        QFAIL(qPrintable("this test needs a clip that ffmpeg makes: " + error));
    FixWindow w;
    TimelineControls timeline(*w.window);
    w.dialogs.openAnswers = {clip};
    w.controls.openVideoAction->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(timeline.video.analysis() && !timeline.video.lookingForResults(),
                             20000);
    QCOMPARE(timeline.video.shotChanges(), std::vector<double>({0, 1, 2, 3}));

    // A start three frames after a keyframe, a finish one frame after one, and a start six
    // frames after one, which is further than the rule reaches.
    writeBytes(path("list.srt"),
               subtitleFile({"00:00:01:120 --> 00:00:02:500", "00:00:02:600 --> 00:00:03:040",
                             "00:00:03:240 --> 00:00:03:800"}));
    w.open(path("list.srt"));
    w.fix([](FixControls& d) {
        QCOMPARE(d.shotChangesKnown->text(), QString("4 shot changes known"));
        for (QCheckBox* rule : {d.minGapCheck, d.lengthenCheck, d.shortenCheck})
            rule->click();
        d.shotChangesCheck->click();
        d.shotChangesBox->setValue(5);
        QTRY_COMPARE(d.rows(), QStringList({"1 | 00:00:01:120 | 00:00:02:500 | 00:00:01:000 | "
                                            "00:00:02:500 | start onto a shot change",
                                            "2 | 00:00:02:600 | 00:00:03:040 | 00:00:02:600 | "
                                            "00:00:02:920 | finish before a shot change"}));
        d.applyButton->click();
    });
    QCOMPARE(w.times(),
             QStringList({"00:00:01:000 --> 00:00:02:500", "00:00:02:600 --> 00:00:02:920",
                          "00:00:03:240 --> 00:00:03:800"}));
}

// Entries that start 150 ms late and finish 150 ms early on a film whose speech is known: the
// speech rule puts them onto the speech the video's sound holds, and nothing else changes.
void FixTimingTest::startsAndFinishesMoveOntoTheEdgesOfAFilmsSpeech() {
    const speechfilm::Film film =
        speechfilm::makeFilm(m_dir->path().toStdString(), {.seconds = 60});
    QVERIFY2(film.failure.empty(), film.failure.c_str());
    QStringList lines;
    for (const speechfilm::Span& s : film.speech)
        lines << QString::fromStdString(timeText(digitsFromMilliseconds(s.start + 150)) + " --> " +
                                        timeText(digitsFromMilliseconds(s.finish - 150)));
    FixWindow w;
    TimelineControls timeline(*w.window);
    w.dialogs.openAnswers = {QString::fromStdString(film.file)};
    w.controls.openVideoAction->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(timeline.video.analysis(), 20000);
    timeline.video.requestPeaks();
    QTRY_COMPARE_WITH_TIMEOUT(timeline.video.soundState(), TaskState::Done, 60000);
    writeBytes(path("late.srt"), subtitleFile(lines));
    w.open(path("late.srt"));

    w.fix([](FixControls& d) {
        QVERIFY(d.speechKnown->text().endsWith(" stretches of speech known"));
        QVERIFY(!d.speechCheck->isChecked());
        for (QCheckBox* rule : {d.minGapCheck, d.lengthenCheck, d.shortenCheck})
            rule->click();
        d.speechCheck->click();
        QTRY_VERIFY(d.applyButton->isEnabled());
        for (const QString& row : d.rows())
            QVERIFY2(row.endsWith("start onto speech, finish onto the end of speech") ||
                         row.endsWith("start onto speech") ||
                         row.endsWith("finish onto the end of speech"),
                     qPrintable(row));
        d.applyButton->click();
    });
    int startsNear = 0;
    int finishesNear = 0;
    const EntryList& entries = w.document.entries();
    QCOMPARE(entries.count(), static_cast<int>(film.speech.size()));
    for (int i = 0; i < entries.count(); ++i) {
        const auto& truth = film.speech[static_cast<std::size_t>(i)];
        startsNear += std::abs(std::llround(entries.at(i).startSeconds * 1000) - truth.start) <= 60;
        finishesNear +=
            std::abs(std::llround(entries.at(i).finishSeconds * 1000) - truth.finish) <= 100;
    }
    QVERIFY2(startsNear >= 0.9 * entries.count(), qPrintable(QString::number(startsNear)));
    QVERIFY2(finishesNear >= 0.8 * entries.count(), qPrintable(QString::number(finishesNear)));
}

QTEST_MAIN(FixTimingTest)
#include "FixTimingTest.moc"
