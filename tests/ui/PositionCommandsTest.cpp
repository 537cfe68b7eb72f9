// The buttons that read and move the playback position, over a fake player.
#include "tests/ui/TestWindow.h"

#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QtTest>

namespace {

// Object names, by which stepFailures looks the buttons up in the window.
const char* const stepButtons[] = {"back1MinButton",    "back10SecButton",    "back1SecButton",
                                   "forward1SecButton", "forward10SecButton", "forward1MinButton"};

// Shortest text that reads back as the same double, so a wrong write shows in full.
QString joined(const std::vector<double>& values) {
    // One string stands for the whole list of writes: a second write would add a blank and a
    // number, and no write gives an empty string. Seventeen significant digits tell any two
    // doubles apart.
    QStringList texts;
    for (double value : values)
        texts << QString::number(value, 'g', 17);
    return texts.join(' ');
}

// The line the fake dialogs log for the position question. Only the offered text at its end
// varies.
QString inputLine(const QString& defaultText) {
    return "input: New Position | Please enter the new position: | " + defaultText;
}

// Logged as "message", unlike the "error" lines of the other failures, so a comparison also checks
// which kind of box was shown.
const QString refused = "message: Can not position to there!";

} // namespace

// Clicks the buttons and then looks at the fakes: the boxes in the dialogs' log and the positions
// the player accepted in its writes. Most tests check both, so a command that moves the player and
// also complains does not pass. The tests differ in what they make the player hold, refuse or
// answer beforehand; the window is new in each.
class PositionCommandsTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void capture_data();
    void capture();
    void captureTwiceShowsTheLaterPosition();
    void captureFailingReadLeavesField();

    void step_data();
    void step();
    void stepFailures_data();
    void stepFailures();

    void gotoDefaultText_data();
    void gotoDefaultText();
    void gotoAnswer_data();
    void gotoAnswer();
    void gotoCancelLeavesPositionAlone();
    void gotoRefusedByPlayer();
    void gotoFailingFirstReadAsksNothing();

private:
    QLocale m_savedDefault;
};

// Qt Test calls this before every data row, not just once for each test function. The old default
// must be read before it is replaced.
void PositionCommandsTest::init() {
    m_savedDefault = QLocale();
    // A locale with a thousands separator, so a grouped number would show.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

// Also undoes the locale that gotoDefaultText and gotoAnswer set for a row, even when the row
// failed halfway.
void PositionCommandsTest::cleanup() {
    QLocale::setDefault(m_savedDefault);
}

void PositionCommandsTest::capture_data() {
    QTest::addColumn<bool>("start");
    QTest::addColumn<double>("position");
    QTest::addColumn<QString>("text");
    // 3725.042 s is 3600 + 120 + 5.042, hence 01:02:05:042.
    QTest::newRow("start, over an hour") << true << 3725.042 << "01:02:05:042";
    QTest::newRow("finish, over an hour") << false << 3725.042 << "01:02:05:042";
    // 0.0625 s is exactly 62.5 ms and 0.1875 s exactly 187.5 ms. Both are exact in binary, so they
    // are true ties: one goes down to 62, the other up to 188.
    QTest::newRow("half a millisecond to even, down") << true << 0.0625 << "00:00:00:062";
    QTest::newRow("half a millisecond to even, up") << false << 0.1875 << "00:00:00:188";
    // 59999.51 ms rounds to 60000, so rounding has to come before the split into minutes and
    // seconds; otherwise the seconds could not carry.
    QTest::newRow("rounds into the next minute") << true << 59.99951171875 << "00:01:00:000";
    QTest::newRow("negative") << false << -3.2 << "00:00:00:000";
    QTest::newRow("zero") << true << 0.0 << "00:00:00:000";
    // 400000 s is over 111 hours, more than two digits of hours can show, so the text stops at the
    // largest value. A negative position likewise stops at zero.
    QTest::newRow("beyond what the fields hold") << false << 400000.0 << "99:59:59:999";
}

void PositionCommandsTest::capture() {
    QFETCH(bool, start);
    QFETCH(double, position);
    QFETCH(QString, text);
    TestWindow w;
    WindowControls& f = w.controls;
    QLineEdit* field = start ? f.startTimeEdit : f.finishTimeEdit;
    QLineEdit* other = start ? f.finishTimeEdit : f.startTimeEdit;
    // Text that no capture could produce, so any write to the wrong field shows.
    other->setText("typed by hand");
    w.player->position = position;

    (start ? f.startTimeButton : f.finishTimeButton)->click();
    QCOMPARE(field->text(), text);
    QCOMPARE(other->text(), QString("typed by hand"));
    // Capturing only reads: it must neither move the player nor add an entry.
    QVERIFY(w.player->writes.empty());
    QCOMPARE(w.dialogs.log, QStringList());
    QCOMPARE(w.document.count(), 0);
}

// The second click replaces the first time, 1.5 s, with the new one; it neither keeps the old text
// nor moves on to the finish field.
void PositionCommandsTest::captureTwiceShowsTheLaterPosition() {
    TestWindow w;
    WindowControls& f = w.controls;
    w.player->position = 1.5;
    f.startTimeButton->click();
    w.player->position = 2.25;
    f.startTimeButton->click();
    QCOMPARE(f.startTimeEdit->text(), QString("00:00:02:250"));
    QVERIFY(f.finishTimeEdit->text().isEmpty());
    QVERIFY(w.player->writes.empty());
    QCOMPARE(w.dialogs.log, QStringList());
}

void PositionCommandsTest::captureFailingReadLeavesField() {
    TestWindow w;
    WindowControls& f = w.controls;
    f.startTimeEdit->setText("00:00:01:000");
    f.finishTimeEdit->setText("00:00:02:000");
    // Would appear as 00:00:07:000 if a value got through in spite of the failed read.
    w.player->position = 7;
    w.player->failing.insert(FakePlayer::Op::Read);
    w.player->failText = "No position now";

    f.startTimeButton->click();
    f.finishTimeButton->click();
    QCOMPARE(w.dialogs.log, QStringList({"error: No position now", "error: No position now"}));
    QCOMPARE(f.startTimeEdit->text(), QString("00:00:01:000"));
    QCOMPARE(f.finishTimeEdit->text(), QString("00:00:02:000"));
}

// Each expected write is the position plus the button's step, such as 75.5 - 60 = 15.5. Results
// below zero are passed to the player as they are.
void PositionCommandsTest::step_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<double>("position");
    QTest::addColumn<double>("written");
    QTest::newRow("- 1 min") << "back1MinButton" << 75.5 << 15.5;
    QTest::newRow("-10 sec near the start goes below zero") << "back10SecButton" << 4.0 << -6.0;
    QTest::newRow("-1 sec") << "back1SecButton" << 0.5 << -0.5;
    QTest::newRow("+1 sec") << "forward1SecButton" << 2.25 << 3.25;
    QTest::newRow("+10 sec") << "forward10SecButton" << 7.0 << 17.0;
    QTest::newRow("+1 min past the end is not bounded") << "forward1MinButton" << 3590.0 << 3650.0;
}

void PositionCommandsTest::step() {
    QFETCH(QString, button);
    QFETCH(double, position);
    QFETCH(double, written);
    TestWindow w;
    w.player->position = position;
    find<QPushButton>(*w.window, qPrintable(button))->click();
    // Compares the full list, so the button must write exactly once.
    QCOMPARE(joined(w.player->writes), joined({written}));
    QCOMPARE(w.dialogs.log, QStringList());
}

// A step reads the position and then writes the new one. Either half may fail, and both must end
// in the same single box.
void PositionCommandsTest::stepFailures_data() {
    QTest::addColumn<int>("op");
    QTest::newRow("read") << int(FakePlayer::Op::Read);
    QTest::newRow("write") << int(FakePlayer::Op::Write);
}

void PositionCommandsTest::stepFailures() {
    QFETCH(int, op);
    TestWindow w;
    w.player->position = 100;
    w.player->failing.insert(FakePlayer::Op(op));
    w.player->failText = "Seeking is not possible";
    for (const char* button : stepButtons) {
        // Emptied for each button, so each one has to show its own box, and only one.
        w.dialogs.log.clear();
        find<QPushButton>(*w.window, button)->click();
        QCOMPARE(w.dialogs.log, QStringList({"error: Seeking is not possible"}));
    }
    QVERIFY(w.player->writes.empty());
    QCOMPARE(w.player->position.load(), 100.0);
}

// The text column serves twice: as the text the box must offer and as the answer given back. The
// written column then shows whether that text is read under the same locale it was made with.
void PositionCommandsTest::gotoDefaultText_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<double>("position");
    QTest::addColumn<QString>("text");
    // OK with the offered text unchanged writes what the text says.
    QTest::addColumn<double>("written");
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    QTest::newRow("English") << english << 3725.042 << "3725.042" << 3725.042;
    QTest::newRow("German") << german << 3725.042 << "3725,042" << 3725.042;
    QTest::newRow("no thousands separator, English")
        << english << 1234567.25 << "1234567.25" << 1234567.25;
    QTest::newRow("no thousands separator, German")
        << german << 1234567.25 << "1234567,25" << 1234567.25;
    QTest::newRow("trailing zeros dropped") << english << 60.0 << "60" << 60.0;
    // 0.1 + 0.2 is 0.30000000000000004 as a double, but fifteen digits give "0.3". Accepting the
    // offer therefore writes 0.3, not the position that was read.
    QTest::newRow("fifteen significant digits") << english << 0.1 + 0.2 << "0.3" << 0.3;
    QTest::newRow("negative") << german << -2.5 << "-2,5" << -2.5;
}

void PositionCommandsTest::gotoDefaultText() {
    QFETCH(QLocale, locale);
    QFETCH(double, position);
    QFETCH(QString, text);
    QFETCH(double, written);
    // Set before the window exists, so the window meets the row's locale from its construction on.
    QLocale::setDefault(locale);
    TestWindow w;
    w.player->position = position;
    // Queued before the click, because the question is asked and answered inside it.
    w.dialogs.inputAnswers.push_back(text);
    w.controls.gotoPositionButton->click();
    QCOMPARE(w.dialogs.log, QStringList({inputLine(text)}));
    QCOMPARE(joined(w.player->writes), joined({written}));
}

// The written column is compared with the output of joined, which prints 17 digits. The accepted
// numbers are all exact in binary, such as 12.5 or -0.25, and so print short; 0.1 would not.
void PositionCommandsTest::gotoAnswer_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("written"); // the writes, or empty for none
    QTest::addColumn<bool>("refusal");
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    const auto row = [](const char* name, const QLocale& locale, const char* answer,
                        const char* written, bool refusal) {
        QTest::newRow(name) << locale << QString(answer) << QString(written) << refusal;
    };
    row("number", english, "12.5", "12.5", false);
    row("blanks around", english, "  42 ", "42", false);
    row("plus sign", english, "+7", "7", false);
    row("negative is not bounded", english, "-3", "-3", false);
    row("exponent", english, "1.5e1", "15", false);
    row("German decimal comma", german, "12,5", "12.5", false);
    row("German, blanks and sign", german, " -0,25 ", "-0.25", false);
    // An empty answer does nothing and shows no message, while one of blanks only is refused as no
    // number.
    row("empty: nothing at all", english, "", "", false);
    row("letters", english, "abc", "", true);
    row("blanks only", english, "   ", "", true);
    row("trailing letters", english, "12.5s", "", true);
    row("English, comma", english, "12,5", "", true);
    // Group separators are refused even where the locale writes them. In German the point is one,
    // so "12.5" is turned down rather than read as 125.
    row("English, thousands separator", english, "3,725.042", "", true);
    row("German, point", german, "12.5", "", true);
    row("German, thousands separator", german, "1.234,5", "", true);
    // Number parsing can accept the words for infinity and not-a-number, but neither is a
    // position. 1e999 is beyond the range of a double.
    row("infinity", english, "inf", "", true);
    row("negative infinity", english, "-inf", "", true);
    row("not a number", english, "nan", "", true);
    row("overflow", english, "1e999", "", true);
}

void PositionCommandsTest::gotoAnswer() {
    QFETCH(QLocale, locale);
    QFETCH(QString, answer);
    QFETCH(QString, written);
    QFETCH(bool, refusal);
    QLocale::setDefault(locale);
    TestWindow w;
    w.player->position = 9;
    w.dialogs.inputAnswers.push_back(answer);
    w.controls.gotoPositionButton->click();

    // The player stands at 9, so every row is offered "9"; a refusal adds one message after the
    // question and does not ask again.
    QStringList expected = {inputLine("9")};
    if (refusal)
        expected << refused;
    QCOMPARE(w.dialogs.log, expected);
    QCOMPARE(joined(w.player->writes), written);
    if (written.isEmpty())
        QCOMPARE(w.player->position.load(), 9.0);
}

void PositionCommandsTest::gotoCancelLeavesPositionAlone() {
    TestWindow w;
    // No answer is queued in this test, which stands for cancelling the box.
    w.player->position = 30;
    // The video plays on while the box is open.
    w.dialogs.whileAsking = [&] { w.player->position = 37.5; };
    w.controls.gotoPositionButton->click();
    QCOMPARE(w.dialogs.log, QStringList({inputLine("30")}));
    QVERIFY(w.player->writes.empty());
    // Cancelling must not put back the 30 read before the question: playback has moved on to 37.5
    // and stays there.
    QCOMPARE(w.player->position.load(), 37.5);
}

void PositionCommandsTest::gotoRefusedByPlayer() {
    TestWindow w;
    w.player->position = 3;
    // Only the write fails, so the read for the offered text still works and the question is asked
    // first.
    w.player->failing.insert(FakePlayer::Op::Write);
    w.dialogs.inputAnswers.push_back(QString("5"));
    w.controls.gotoPositionButton->click();
    // The player's own text stays hidden behind the plain message.
    QCOMPARE(w.dialogs.log, QStringList({inputLine("3"), refused}));
    QVERIFY(w.player->writes.empty());
    QCOMPARE(w.player->position.load(), 3.0);
}

void PositionCommandsTest::gotoFailingFirstReadAsksNothing() {
    TestWindow w;
    w.player->failing.insert(FakePlayer::Op::Read);
    w.player->failText = "No position now";
    // Never used if the test passes: without a position to offer there is no question. If one were
    // asked, this answer would lead to a write and the checks below would catch it.
    w.dialogs.inputAnswers.push_back(QString("5"));
    w.controls.gotoPositionButton->click();
    QCOMPARE(w.dialogs.log, QStringList({"error: No position now"}));
    QVERIFY(w.player->writes.empty());
}

QTEST_MAIN(PositionCommandsTest)
#include "PositionCommandsTest.moc"
