// Edit → Synchronise… over a fake player: against a reference subtitle file and against the
// speech of a generated film, what the dialog shows before anything changes, Apply as one step
// that Undo takes back, and a finding too poor to trust changing nothing; the snaps to speech in
// both windows, and the band the timeline draws where speech is.
#include "tests/support/SpeechFilm.h"
#include "tests/ui/AnswerDialog.h"
#include "tests/ui/TestFiles.h"
#include "tests/ui/TestWindow.h"

#include "ui/SynchroniseDialog.h"
#include "ui/TimelineWindow.h"

#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include <memory>
#include <random>

namespace {

// Start and finish of one entry in whole milliseconds, so that times can be compared exactly.
struct Times {
    std::int64_t start;
    std::int64_t finish;
};

// Entries of 0.8 to 4 s with gaps of 0.3 to 4 s, as a film's dialogue comes.
std::vector<Times> dialogue(int count, std::uint32_t seed) {
    // The standard fixes what mt19937 yields for a seed, so the list is the same on every machine.
    // The remainders keep it so, as the library's distributions may differ between
    // implementations.
    std::mt19937 random(seed);
    std::vector<Times> times;
    std::int64_t at = 4000;
    for (int i = 0; i < count; ++i) {
        // The remainder is 0 to 3199, so an entry lasts 800 to 3999 ms; the gap below is 300 to
        // 3999 ms. Entries therefore come in order and never overlap.
        const std::int64_t length = 800 + random() % 3200;
        times.push_back({at, at + length});
        at += length + 300 + random() % 3700;
    }
    return times;
}

// Writes the times as a subtitle file with every entry shifted by `moved` milliseconds: a start of
// 4000 with 83250 becomes 87250. Each text carries its entry's number, so a swapped or lost entry
// shows.
QByteArray listFile(const std::vector<Times>& times, std::int64_t moved) {
    QByteArray file;
    for (std::size_t i = 0; i < times.size(); ++i)
        file += QByteArray::number(qsizetype(i + 1)) + "\r\n" +
                QByteArray::fromStdString(
                    timeText(digitsFromMilliseconds(times[i].start + moved)) + " --> " +
                    timeText(digitsFromMilliseconds(times[i].finish + moved))) +
                "\r\nline " + QByteArray::number(qsizetype(i + 1)) + "\r\n\r\n";
    return file;
}

// Reads the document itself rather than the table, so the tests see what would be saved.
struct SyncWindow : TestWindow {
    std::vector<std::int64_t> starts() const {
        std::vector<std::int64_t> starts;
        // The document keeps seconds as floating point; rounding, not cutting, brings back the
        // exact millisecond when the product falls just short of it.
        for (const SubtitleEntry& e : document.entries())
            starts.push_back(std::llround(e.startSeconds * 1000));
        return starts;
    }
    QStringList texts() const {
        QStringList texts;
        for (const SubtitleEntry& e : document.entries())
            texts << QString::fromUtf8(e.firstLine.view().data(),
                                       qsizetype(e.firstLine.view().size()));
        return texts;
    }
    void trigger(const char* action) { find<QAction>(*window, action)->trigger(); }
};

// `dialog` is declared first because members are set in the order of declaration and all the
// others search in it. Made inside the callback, as the dialog exists only while the command runs.
struct SyncControls {
    explicit SyncControls(SynchroniseDialog& d) : dialog(d) {}
    SynchroniseDialog& dialog;
    QRadioButton* videoRadio = find<QRadioButton>(dialog, "videoSpeechRadio");
    QRadioButton* referenceRadio = find<QRadioButton>(dialog, "referenceRadio");
    QPushButton* chooseButton = find<QPushButton>(dialog, "chooseReferenceButton");
    QLabel* status = find<QLabel>(dialog, "statusLabel");
    QTreeWidget* parts = find<QTreeWidget>(dialog, "partsView");
    QLabel* ratio = find<QLabel>(dialog, "ratioLabel");
    QLabel* agreement = find<QLabel>(dialog, "agreementLabel");
    QLabel* picture = find<QLabel>(dialog, "pictureLabel");
    QPushButton* apply = find<QPushButton>(dialog, "applyButton");
    QPushButton* cancel = find<QPushButton>(dialog, "cancelButton");
};

} // namespace

// Each test registers its answer with answerWhenShown() before it triggers the command, since the
// command returns only when the dialog is closed.
class SynchroniseTest : public QObject {
    Q_OBJECT

private slots:
    void init();

    void toAReferenceFileAsOneStep();
    void poorAgreementChangesNothing();
    void toTheVideosSpeechWithSnapsAndBand();

private:
    void open(SyncWindow& w, const QByteArray& list);

    std::unique_ptr<QTemporaryDir> m_dir;
};

void SynchroniseTest::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // A new, empty cache for each test: no earlier analysis of the sound can be found in it.
    qputenv("XDG_CACHE_HOME", m_dir->filePath("cache").toUtf8());
}

void SynchroniseTest::open(SyncWindow& w, const QByteArray& list) {
    const QString name = m_dir->filePath("list.srt");
    writeBytes(name, list);
    w.dialogs.openAnswers.push_back(name);
    w.controls.openSubtitleAction->trigger();
    // Forgets what opening logged, so that a test sees only the dialogs of its own steps.
    w.dialogs.log.clear();
}

void SynchroniseTest::toAReferenceFileAsOneStep() {
    const std::vector<Times> truth = dialogue(80, 4);
    SyncWindow w;
    // The list runs 83.25 s late against the reference, which is written below from the same times
    // unmoved.
    open(w, listFile(truth, 83250));
    const std::vector<std::int64_t> before = w.starts();
    const QStringList texts = w.texts();
    const QString reference = m_dir->filePath("reference.srt");
    writeBytes(reference, listFile(truth, 0));
    w.dialogs.importAnswers.push_back(reference);
    answerWhenShown<SynchroniseDialog>([&](SynchroniseDialog& d) {
        SyncControls c(d);
        // Without a video, only a reference can be had.
        QVERIFY(!c.videoRadio->isEnabled());
        QVERIFY(c.referenceRadio->isChecked());
        QCOMPARE(c.status->text(), QString("Choose the subtitle file."));
        QVERIFY(!c.apply->isEnabled());
        c.chooseButton->click();
        // No wait is needed: the reference is read and matched before click() returns.
        QCOMPARE(c.status->text(), QString("Found 1 parts; Apply moves 80 entries."));
        QCOMPARE(c.parts->topLevelItemCount(), 1);
        const QTreeWidgetItem* part = c.parts->topLevelItem(0);
        // The columns are the part's number, its entries and the shift to apply. The shift is
        // negative, since a list that is late has to move earlier.
        QCOMPARE(QStringList({part->text(0), part->text(1), part->text(2)}),
                 QStringList({"1", "1 to 80", "-83.250 s"}));
        QCOMPARE(c.ratio->text(), QString("Frame-rate ratio: 1.000000"));
        // Only the beginning is compared, as the figure for the list before the move depends on
        // chance overlaps.
        QVERIFY2(c.agreement->text().startsWith("Speech under the entries: 100% (before: "),
                 qPrintable(c.agreement->text()));
        QVERIFY(!c.picture->pixmap().isNull());
        // Nothing changes before Apply.
        QCOMPARE(w.starts(), before);
        c.apply->click();
    });
    w.trigger("synchroniseAction");
    // One file was asked for and no message was shown.
    QCOMPARE(w.dialogs.log, QStringList({"import"}));
    std::vector<std::int64_t> expected;
    for (const Times& t : truth)
        expected.push_back(t.start);
    // Exact to the millisecond: with a reference file no tolerance is allowed.
    QCOMPARE(w.starts(), expected);
    QCOMPARE(w.texts(), texts);
    QCOMPARE(find<QAction>(*w.window, "undoAction")->text(), QString("Undo Synchronise"));
    w.trigger("undoAction");
    // A single Undo brings back all 80 entries, so Apply made one step of them.
    QCOMPARE(w.starts(), before);
}

void SynchroniseTest::poorAgreementChangesNothing() {
    SyncWindow w;
    // Seeds 8 and 9 give two unrelated dialogues of the same length, so only the pattern of the
    // times can tell them apart.
    open(w, listFile(dialogue(60, 8), 0));
    const std::vector<std::int64_t> before = w.starts();
    // Another film's dialogue: it fits the list nowhere.
    const QString reference = m_dir->filePath("other.srt");
    writeBytes(reference, listFile(dialogue(60, 9), 0));
    // Taken in this order, one for each click on the choose button; the second file is never
    // written.
    w.dialogs.importAnswers = {reference, m_dir->filePath("missing.srt")};
    answerWhenShown<SynchroniseDialog>([&](SynchroniseDialog& d) {
        SyncControls c(d);
        c.chooseButton->click();
        QCOMPARE(c.status->text(), QString("Error: The entries and the speech agree too little "
                                           "anywhere to be trusted! Nothing was changed."));
        QVERIFY(!c.apply->isEnabled());
        QCOMPARE(c.parts->topLevelItemCount(), 0);
        // A failed choice leaves the dialog usable, and the next one replaces its message.
        c.chooseButton->click();
        QCOMPARE(c.status->text(), "Error: Neither speech nor subtitles could be read from " +
                                       m_dir->filePath("missing.srt"));
        QVERIFY(!c.apply->isEnabled());
        c.cancel->click();
    });
    w.trigger("synchroniseAction");
    QCOMPARE(w.starts(), before);
    // The newest step is still the opening of the list, so neither failure nor Cancel left
    // anything to undo.
    QCOMPARE(find<QAction>(*w.window, "undoAction")->text(), QString("Undo Open subfile"));
}

void SynchroniseTest::toTheVideosSpeechWithSnapsAndBand() {
    const speechfilm::Film film =
        speechfilm::makeFilm(m_dir->path().toStdString(), {.seconds = 90});
    // makeFilm() reports failure as text, which is empty when the film was made.
    QVERIFY2(film.failure.empty(), film.failure.c_str());
    std::vector<Times> truth;
    for (const speechfilm::Span& s : film.speech)
        truth.push_back({s.start, s.finish});
    SyncWindow w;
    // The list is 2.5 s late against the speech the film was made with.
    open(w, listFile(truth, 2500));
    w.dialogs.openAnswers = {QString::fromStdString(film.file)};
    w.controls.openVideoAction->trigger();
    TimelineControls timeline(*w.window);
    // The video's analysis arrives while the event loop runs, and the steps below rely on it.
    QTRY_VERIFY(timeline.video.analysis());

    // Set inside the callback and checked after the command, so a dialog that never came up fails
    // the test too.
    bool waited = false;
    answerWhenShown<SynchroniseDialog>([&](SynchroniseDialog& d) {
        SyncControls c(d);
        QVERIFY(c.videoRadio->isChecked());
        // The sound is read first, unless it already was.
        waited = c.status->text() == "Reading the sound";
        // Apply becomes available only once the speech is found, which means reading the film's
        // sound; hence the long limit.
        QTRY_VERIFY_WITH_TIMEOUT(c.apply->isEnabled(), 60000);
        QCOMPARE(c.parts->topLevelItemCount(), 1);
        c.apply->click();
    });
    w.trigger("synchroniseAction");
    QVERIFY(waited);
    const std::vector<std::int64_t> starts = w.starts();
    QCOMPARE(starts.size(), truth.size());
    int near = 0;
    for (std::size_t i = 0; i < starts.size(); ++i)
        near += std::abs(starts[i] - truth[i].start) <= 100;
    // Speech found in sound has no exact edges, so a start may be 100 ms off and one entry in
    // twenty may miss: of 20 entries, 19 must be near.
    QVERIFY2(near >= 0.95 * double(starts.size()), qPrintable(QString::number(near)));

    // The snaps, from inside a text field and from the timeline window: the same commands; at
    // the sentence with the longest pause before it, so that nothing else is near.
    std::size_t quietest = 1;
    // Starts at 1 because the first sentence has no pause before it; of equal pauses the first is
    // kept.
    for (std::size_t i = 1; i < film.speech.size(); ++i) {
        if (film.speech[i].start - film.speech[i - 1].finish >
            film.speech[quietest].start - film.speech[quietest - 1].finish)
            quietest = i;
    }
    const std::int64_t onset = film.speech[quietest].start;
    const std::int64_t end = film.speech[quietest].finish;
    // Puts a time into the field, presses the key in `target` and returns what the field then
    // holds, in milliseconds. The field and the widget that gets the key may be in different
    // windows.
    const auto snap = [&](QLineEdit* field, std::int64_t from, QKeyCombination key,
                          QWidget* target) {
        field->setText(QString::fromStdString(timeText(digitsFromMilliseconds(from))));
        target->activateWindow();
        QTest::keyClick(target, key.key(), key.keyboardModifiers());
        return millisecondsOf(secondsFromDigits(digitsFromTypedText(field->text().toStdString())));
    };
    // The timeline must be on screen before it can be made active and take the keys.
    w.controls.window.showTimeline();
    QVERIFY(QTest::qWaitForWindowExposed(&timeline.window));
    for (QWidget* target : {static_cast<QWidget*>(w.controls.firstLineEdit),
                            static_cast<QWidget*>(&timeline.window)}) {
        // Shift+F8 goes forward to the onset, Shift+F7 back to it, and Shift+F9 takes the finish
        // back to the end of speech. The starting points are 200 or 150 ms away and the tolerance
        // is 60, so a key that does nothing fails.
        QVERIFY(std::abs(snap(w.controls.startTimeEdit, onset - 200,
                              QKeyCombination(Qt::ShiftModifier, Qt::Key_F8), target) -
                         onset) <= 60);
        QVERIFY(std::abs(snap(w.controls.startTimeEdit, onset + 200,
                              QKeyCombination(Qt::ShiftModifier, Qt::Key_F7), target) -
                         onset) <= 60);
        QVERIFY(std::abs(snap(w.controls.finishTimeEdit, end + 150,
                              QKeyCombination(Qt::ShiftModifier, Qt::Key_F9), target) -
                         end) <= 60);
    }

    // The band: where the sentence is, and not in the pause before it.
    TimelineView& view = *timeline.view;
    // Brings the onset into view first, as xOf() gives columns for the view as it is set.
    view.setView(double(onset) / 1000 - 1, 0.01);
    const QImage image = view.grab().toImage();
    const int y = view.height() - 3;
    const QColor band(250, 220, 90);
    // The middle of the sentence in seconds: an onset of 10000 and an end of 12000 ms add up to
    // 22000, and over 2000 that is 11 s.
    QCOMPARE(image.pixelColor(view.xOf(double(onset + end) / 2000), y), band);
    // 0.35 s before the onset falls in the longest pause, far enough from the edge of the band not
    // to touch it.
    QVERIFY(image.pixelColor(view.xOf(double(onset) / 1000 - 0.35), y) != band);
}

QTEST_MAIN(SynchroniseTest)
#include "SynchroniseTest.moc"
