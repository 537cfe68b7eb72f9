// The shift dialog and the "Eltol" command, over a fake player, scripted boxes and subtitle files
// in a temporary folder.
#include "tests/ui/TestWindow.h"
#include "ui/Unit3.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <vector>

namespace {

// The main window with its shift dialog, made the way the program makes them.
struct ShiftWindow : TestWindow {
    TForm3* dialog = form->findChild<TForm3*>("shiftDialog");
};

// A subtitle file of blocks given as "start --> finish" time lines, texts "one", "two", ...
QByteArray subtitleFile(const QStringList& timeLines) {
    static const char* const names[] = {"one",  "two", "three", "four",
                                        "five", "six", "seven", "eight"};
    QByteArray text;
    for (int i = 0; i < timeLines.size(); ++i)
        text += QByteArray::number(i + 1) + "\r\n" + timeLines[i].toLatin1() + "\r\n" + names[i] +
                "\r\n\r\n";
    return text;
}

// Every row of the table, the header first: start and finish, and the text where one is shown.
QStringList table(const TForm1& f) {
    QStringList rows;
    for (int r = 0; r < f.StringGrid1->rowCount(); ++r)
        rows << f.StringGrid1->cell(0, r) + " --> " + f.StringGrid1->cell(1, r) + " " +
                    f.StringGrid1->cell(2, r);
    return rows;
}

// Start and finish seconds of every entry, which must move with the digits.
QStringList entrySeconds(const SubtitleDocument& document) {
    QStringList seconds;
    for (const SubtitleEntry& e : document.entries())
        seconds << QString::number(e.startSeconds, 'f', 3) + "-" +
                       QString::number(e.finishSeconds, 'f', 3);
    return seconds;
}

QStringList fields(const TForm3& d) {
    return {d.Edit1->text(), d.Edit2->text(), d.Edit3->text(), d.Edit4->text()};
}

QStringList stored(const SubtitleDocument& document) {
    const ShiftAmount& amount = document.shiftAmount();
    return {QString::fromStdString(amount.hours), QString::fromStdString(amount.minutes),
            QString::fromStdString(amount.seconds), QString::fromStdString(amount.milliseconds),
            amount.later ? "add" : "subtract"};
}

QWidget* component(TForm3& d, const QString& name) {
    const std::pair<const char*, QWidget*> all[] = {{"Label1", d.Label1},
                                                    {"Label2", d.Label2},
                                                    {"Label3", d.Label3},
                                                    {"Label4", d.Label4},
                                                    {"Label5", d.Label5},
                                                    {"Label6", d.Label6},
                                                    {"Label7", d.Label7},
                                                    {"Edit1", d.Edit1},
                                                    {"Edit2", d.Edit2},
                                                    {"Edit3", d.Edit3},
                                                    {"Edit4", d.Edit4},
                                                    {"Button1", d.Button1},
                                                    {"Button2", d.Button2},
                                                    {"RadioButton1", d.RadioButton1},
                                                    {"RadioButton2", d.RadioButton2}};
    for (const auto& [componentName, widget] : all)
        if (name == componentName)
            return widget;
    return nullptr;
}

QString captionOf(QWidget* widget) {
    if (auto* label = qobject_cast<QLabel*>(widget))
        return label->text();
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        return edit->text();
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        return button->text();
    return {};
}

void fill(TForm3& d, const QStringList& texts, bool add) {
    d.Edit1->setText(texts[0]);
    d.Edit2->setText(texts[1]);
    d.Edit3->setText(texts[2]);
    d.Edit4->setText(texts[3]);
    (add ? d.RadioButton1 : d.RadioButton2)->setChecked(true);
}

// Runs `act` on the dialog while it is shown modally. A dialog left open afterwards is closed, so
// that a test cannot hang in it.
void whenShown(TForm3* dialog, std::function<void(TForm3&)> act, bool* shown = nullptr) {
    QTimer::singleShot(0, dialog, [dialog, act, shown] {
        const bool showing = dialog->isVisible() && dialog->isModal();
        if (shown)
            *shown = showing;
        if (!showing)
            return;
        act(*dialog);
        if (dialog->isVisible()) {
            QTest::qFail("the dialog stayed open", __FILE__, __LINE__);
            dialog->reject();
        }
    });
}

void shift(ShiftWindow& w, const QStringList& texts, bool add) {
    whenShown(w.dialog, [&](TForm3& d) {
        fill(d, texts, add);
        d.Button1->click();
    });
    w.form->Eltol1->trigger();
}

} // namespace

class ShiftDialogTest : public QObject {
    Q_OBJECT

private slots:
    void init();

    void layout_data();
    void layout();
    void dialogAtStart();

    void ok_data();
    void ok();
    void closedWithoutOk_data();
    void closedWithoutOk();
    void enterPressesNeither();
    void errors_data();
    void errors();
    void rowCounts_data();
    void rowCounts();
    void beforeAnyOpen();

private:
    // Opens the bytes as a subtitle file through the command.
    void open(ShiftWindow& w, const QByteArray& bytes);

    std::unique_ptr<QTemporaryDir> m_dir;
};

void ShiftDialogTest::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void ShiftDialogTest::open(ShiftWindow& w, const QByteArray& bytes) {
    const QString name = m_dir->filePath("sub.srt");
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
    file.close();
    w.dialogs.openAnswers.push_back(name);
    w.form->Opensubfile1->trigger();
    QCOMPARE(w.dialogs.log, QStringList({"open"}));
}

void ShiftDialogTest::layout_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("pixels"); // character height of its font
    const auto row = [](const char* name, QRect geometry, const char* caption, int pixels) {
        QTest::newRow(name) << QString(name) << geometry << QString::fromUtf8(caption) << pixels;
    };
    row("Label1", {56, 56, 5, 20}, ":", 16);
    row("Label2", {136, 56, 5, 20}, ":", 16);
    row("Label3", {96, 56, 5, 20}, ":", 16);
    row("Label4", {16, 32, 37, 20}, "Hour", 16);
    row("Label5", {64, 32, 27, 20}, "Min", 16);
    row("Label6", {104, 32, 29, 20}, "Sec", 16);
    row("Label7", {144, 32, 43, 20}, "MSec", 16);
    row("Edit1", {24, 56, 25, 21}, "0", 11);
    row("Edit2", {64, 56, 25, 21}, "0", 11);
    row("Edit3", {104, 56, 25, 21}, "0", 11);
    row("Edit4", {144, 56, 25, 21}, "0", 11);
    row("Button1", {24, 112, 75, 25}, "Ok", 11);
    row("Button2", {104, 112, 75, 25}, "Cancel", 11);
    row("RadioButton1", {24, 88, 81, 17}, "Hozzáadd", 11);
    row("RadioButton2", {104, 88, 73, 17}, "Levon", 11);
}

void ShiftDialogTest::layout() {
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, caption);
    QFETCH(int, pixels);
    ShiftWindow w;
    TForm3& d = *w.dialog;
    QWidget* widget = component(d, name);
    QVERIFY(widget);
    QCOMPARE(widget->parentWidget(), &d);
    QCOMPARE(widget->geometry(), geometry);
    QCOMPARE(captionOf(widget), caption);
    QCOMPARE(widget->font().pixelSize(), pixels);
    QVERIFY(d.rect().contains(geometry));
}

void ShiftDialogTest::dialogAtStart() {
    ShiftWindow w;
    TForm3& d = *w.dialog;
    QCOMPARE(w.form->findChildren<TForm3*>().size(), 1);
    QVERIFY(d.isWindow());
    QCOMPARE(d.parentWidget(), w.form.get());
    QVERIFY(d.isHidden());
    QCOMPARE(d.windowTitle(), QString::fromUtf8("Eltolás"));
    QCOMPARE(d.pos(), QPoint(329, 252));
    QCOMPARE(d.font().pixelSize(), 11);
    QVERIFY(d.width() <= 216 && d.height() <= 179);
    QVERIFY(d.minimumSize() != d.maximumSize()); // resizable

    QVERIFY(d.RadioButton1->isChecked());
    QVERIFY(!d.RadioButton2->isChecked());
    d.RadioButton2->click();
    QVERIFY(!d.RadioButton1->isChecked());
    d.RadioButton1->click();
    QVERIFY(!d.RadioButton2->isChecked());

    for (QPushButton* button : {d.Button1, d.Button2}) {
        QVERIFY(!button->isDefault());
        QVERIFY(!button->autoDefault());
    }

    const QList<QWidget*> expected = {d.Edit1,   d.Edit2,   d.Edit3,        d.Edit4,
                                      d.Button1, d.Button2, d.RadioButton1, d.RadioButton2};
    QList<QWidget*> seen;
    QWidget* widget = d.Edit1;
    do {
        if (expected.contains(widget) && !seen.contains(widget))
            seen << widget;
        widget = widget->nextInFocusChain();
    } while (widget != d.Edit1);
    QCOMPARE(seen, expected);
    for (QLabel* label : {d.Label1, d.Label2, d.Label3, d.Label4, d.Label5, d.Label6, d.Label7})
        QCOMPARE(label->focusPolicy(), Qt::NoFocus);
}

void ShiftDialogTest::ok_data() {
    QTest::addColumn<QStringList>("timeLines");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<bool>("add");
    QTest::addColumn<QStringList>("rows"); // data rows afterwards
    QTest::addColumn<QStringList>("seconds");
    QTest::newRow("a second added")
        << QStringList{"00:00:01:000 --> 00:00:02:500", "00:00:03:000 --> 00:00:04:000"}
        << QStringList{"0", "0", "1", "0"} << true
        << QStringList{"00:00:02:000 --> 00:00:03:500 one", "00:00:04:000 --> 00:00:05:000 two",
                       " -->  ", " -->  "}
        << QStringList{"2.000-3.500", "4.000-5.000"};
    QTest::newRow("five seconds taken away")
        << QStringList{"00:00:10:000 --> 00:00:12:000", "00:00:20:500 --> 00:00:21:000"}
        << QStringList{"0", "0", "5", "0"} << false
        << QStringList{"00:00:05:000 --> 00:00:07:000 one", "00:00:15:500 --> 00:00:16:000 two",
                       " -->  ", " -->  "}
        << QStringList{"5.000-7.000", "15.500-16.000"};
    QTest::newRow("every field") << QStringList{"00:00:10:250 --> 00:00:12:000"}
                                 << QStringList{"1", "2", "3", "4"} << true
                                 << QStringList{"01:02:13:254 --> 01:02:15:004 one", " -->  ",
                                                " -->  ", " -->  "}
                                 << QStringList{"3733.254-3735.004"};
    // Kept as typed; the blanks and zeros mean nothing to the amount.
    QTest::newRow("blanks and leading zeros")
        << QStringList{"00:00:10:000 --> 00:00:12:000"} << QStringList{" 0", "00", "01", "500"}
        << true << QStringList{"00:00:11:500 --> 00:00:13:500 one", " -->  ", " -->  ", " -->  "}
        << QStringList{"11.500-13.500"};
    // Times that a file holds short are written back at full width.
    QTest::newRow("nothing") << QStringList{" 1:00:01:  5 --> 01:00:02:000"}
                             << QStringList{"0", "0", "0", "0"} << true
                             << QStringList{"01:00:01:005 --> 01:00:02:000 one", " -->  ", " -->  ",
                                            " -->  "}
                             << QStringList{"3601.005-3602.000"};
    QTest::newRow("to the last millisecond of the day")
        << QStringList{"23:59:57:000 --> 23:59:58:999"} << QStringList{"0", "0", "1", "0"} << true
        << QStringList{"23:59:58:000 --> 23:59:59:999 one", " -->  ", " -->  ", " -->  "}
        << QStringList{"86398.000-86399.999"};
    QTest::newRow("down to the start of the day")
        << QStringList{"00:00:05:000 --> 00:00:06:000"} << QStringList{"0", "0", "5", "0"} << false
        << QStringList{"00:00:00:000 --> 00:00:01:000 one", " -->  ", " -->  ", " -->  "}
        << QStringList{"0.000-1.000"};
}

void ShiftDialogTest::ok() {
    QFETCH(QStringList, timeLines);
    QFETCH(QStringList, texts);
    QFETCH(bool, add);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, seconds);
    ShiftWindow w;
    open(w, subtitleFile(timeLines));
    shift(w, texts, add);

    QCOMPARE(w.dialogs.log, QStringList({"open"}));
    QVERIFY(w.dialog->isHidden());
    QCOMPARE(stored(w.document), texts + QStringList(add ? "add" : "subtract"));
    QCOMPARE(table(*w.form), QStringList("Start Time --> Finish Time Text") + rows);
    QCOMPARE(entrySeconds(w.document), seconds);
}

// Cancel, the close box and Esc close the dialog and change nothing, neither the entries, nor the
// table, nor the amount stored by the last Ok; the dialog keeps what the user left in it.
void ShiftDialogTest::closedWithoutOk_data() {
    QTest::addColumn<int>("way");
    QTest::newRow("Cancel") << 0;
    QTest::newRow("close box") << 1;
    QTest::newRow("Esc") << 2;
}

void ShiftDialogTest::closedWithoutOk() {
    QFETCH(int, way);
    const std::function<void(TForm3&)> close[] = {
        [](TForm3& d) { d.Button2->click(); },
        [](TForm3& d) { d.close(); },
        [](TForm3& d) { QTest::keyClick(d.Edit2, Qt::Key_Escape); },
    };
    ShiftWindow w;
    TForm1& f = *w.form;
    open(w, subtitleFile({"00:00:10:000 --> 00:00:12:000"}));
    const QStringList opened = table(f);

    // Before any Ok there is no amount at all, and still nothing happens.
    whenShown(w.dialog, [&](TForm3& d) {
        fill(d, {"0", "0", "5", "0"}, false);
        close[way](d);
    });
    f.Eltol1->trigger();
    QCOMPARE(w.dialogs.log, QStringList({"open"}));
    QCOMPARE(table(f), opened);
    QCOMPARE(stored(w.document), QStringList({"", "", "", "", "subtract"}));

    QStringList shownFields;
    bool shownAdding = true;
    whenShown(w.dialog, [&](TForm3& d) {
        shownFields = fields(d);
        shownAdding = d.RadioButton1->isChecked();
        d.Button1->click();
    });
    f.Eltol1->trigger();
    QCOMPARE(shownFields, QStringList({"0", "0", "5", "0"}));
    QVERIFY(!shownAdding);
    QCOMPARE(entrySeconds(w.document), QStringList({"5.000-7.000"}));

    // The table is left as it is: a refill would overwrite the stale text.
    f.StringGrid1->setCell(2, 1, "stale");
    const QStringList shifted = table(f);
    whenShown(w.dialog, [&](TForm3& d) {
        fill(d, {"1", "1", "1", "1"}, true);
        close[way](d);
    });
    f.Eltol1->trigger();
    QCOMPARE(w.dialogs.log, QStringList({"open"}));
    QCOMPARE(entrySeconds(w.document), QStringList({"5.000-7.000"}));
    QCOMPARE(table(f), shifted);
    QCOMPARE(stored(w.document), QStringList({"0", "0", "5", "0", "subtract"}));

    whenShown(w.dialog, [&](TForm3& d) {
        shownFields = fields(d);
        shownAdding = d.RadioButton1->isChecked();
        d.Button2->click();
    });
    f.Eltol1->trigger();
    QCOMPARE(shownFields, QStringList({"1", "1", "1", "1"}));
    QVERIFY(shownAdding);
}

void ShiftDialogTest::enterPressesNeither() {
    ShiftWindow w;
    TForm1& f = *w.form;
    open(w, subtitleFile({"00:00:10:000 --> 00:00:12:000"}));
    bool openAfterEnter = false;
    whenShown(w.dialog, [&](TForm3& d) {
        fill(d, {"0", "0", "1", "0"}, true);
        d.Edit3->setFocus();
        QTest::keyClick(d.Edit3, Qt::Key_Return);
        QTest::keyClick(d.Edit3, Qt::Key_Enter);
        openAfterEnter = d.isVisible();
        d.Button2->click();
    });
    f.Eltol1->trigger();
    QVERIFY(openAfterEnter);
    QCOMPARE(entrySeconds(w.document), QStringList({"10.000-12.000"}));
    QCOMPARE(stored(w.document), QStringList({"", "", "", "", "subtract"}));
}

void ShiftDialogTest::errors_data() {
    QTest::addColumn<QStringList>("timeLines");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<bool>("add");
    QTest::addColumn<QString>("shown");
    const QStringList two = {"00:00:10:000 --> 00:00:12:000", "00:00:20:000 --> 00:00:21:000"};
    const QString notInteger = "'%1' is not a valid integer value";
    const QString encode = "Invalid argument to time encode";
    const QString outOfDay = "Error: The shifted time is out of range!";
    QTest::newRow("milliseconds not a number")
        << two << QStringList{"0", "0", "0", "x"} << true << notInteger.arg("x");
    QTest::newRow("empty seconds")
        << two << QStringList{"0", "0", "", "0"} << true << notInteger.arg("");
    QTest::newRow("milliseconds named before hours")
        << two << QStringList{"h", "0", "0", "m"} << true << notInteger.arg("m");
    QTest::newRow("24 hours") << two << QStringList{"24", "0", "0", "0"} << true << encode;
    QTest::newRow("60 minutes") << two << QStringList{"0", "60", "0", "0"} << false << encode;
    QTest::newRow("1000 milliseconds")
        << two << QStringList{"0", "0", "0", "1000"} << true << encode;
    QTest::newRow("minus one second") << two << QStringList{"0", "0", "-1", "0"} << true << encode;
    QTest::newRow("empty list, amount still checked")
        << QStringList() << QStringList{"0", "0", "x", "0"} << true << notInteger.arg("x");
    QTest::newRow("a later entry before the day's start")
        << QStringList{"00:00:10:000 --> 00:00:12:000", "00:00:03:000 --> 00:00:04:000"}
        << QStringList{"0", "0", "5", "0"} << false << outOfDay;
    QTest::newRow("a later entry past the day's end")
        << QStringList{"00:00:10:000 --> 00:00:12:000", "23:30:00:000 --> 23:59:00:000"}
        << QStringList{"0", "40", "0", "0"} << true << outOfDay;
    QTest::newRow("a later entry at hour 25")
        << QStringList{"00:00:10:000 --> 00:00:12:000", "25:00:00:000 --> 25:00:01:000"}
        << QStringList{"0", "0", "1", "0"} << true << encode;
}

// All or nothing: no entry moves, and the table is neither refilled nor cut back to five rows.
void ShiftDialogTest::errors() {
    QFETCH(QStringList, timeLines);
    QFETCH(QStringList, texts);
    QFETCH(bool, add);
    QFETCH(QString, shown);
    ShiftWindow w;
    TForm1& f = *w.form;
    open(w, subtitleFile(timeLines));
    const std::vector<SubtitleEntry> before(w.document.entries().begin(),
                                            w.document.entries().end());
    f.StringGrid1->setRowCount(9);
    f.StringGrid1->setCell(2, 1, "stale");
    const QStringList shownBefore = table(f);

    shift(w, texts, add);
    QCOMPARE(w.dialogs.log, QStringList({"open", "error: " + shown}));
    QVERIFY(std::vector<SubtitleEntry>(w.document.entries().begin(), w.document.entries().end()) ==
            before);
    QCOMPARE(table(f), shownBefore);
    QCOMPARE(stored(w.document), texts + QStringList(add ? "add" : "subtract"));
    // The dialog keeps the texts for the user to correct.
    QCOMPARE(fields(*w.dialog), texts);
}

void ShiftDialogTest::rowCounts_data() {
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("rows");
    QTest::newRow("seven entries") << 7 << 8;
    QTest::newRow("two entries") << 2 << 5;
    QTest::newRow("no entry") << 0 << 5;
}

// The table goes back to five rows and grows with the entries; rows after the last entry keep
// what they showed.
void ShiftDialogTest::rowCounts() {
    QFETCH(int, entries);
    QFETCH(int, rows);
    QStringList timeLines;
    QStringList expected = {"Start Time --> Finish Time Text"};
    const char* const names[] = {"one", "two", "three", "four", "five", "six", "seven"};
    for (int i = 0; i < entries; ++i) {
        timeLines << QString("00:00:%1:000 --> 00:00:%1:500").arg(10 + i);
        expected << QString("00:00:%1:000 --> 00:00:%1:500 %2").arg(11 + i).arg(names[i]);
    }
    ShiftWindow w;
    TForm1& f = *w.form;
    open(w, subtitleFile(timeLines));
    f.StringGrid1->setRowCount(12);
    for (int r = entries + 1; r < 12; ++r)
        f.StringGrid1->setCell(2, r, "stale");
    while (expected.size() < rows)
        expected << " -->  stale";

    shift(w, {"0", "0", "1", "0"}, true);
    QCOMPARE(w.dialogs.log, QStringList({"open"}));
    QCOMPARE(f.StringGrid1->rowCount(), rows);
    QCOMPARE(table(f), expected);
}

void ShiftDialogTest::beforeAnyOpen() {
    ShiftWindow w;
    TForm1& f = *w.form;
    f.Edit2->setText("00:00:01:000");
    f.Edit3->setText("00:00:02:000");
    f.Button3->click();
    const QStringList shownBefore = table(f);
    bool shown = true;
    whenShown(
        w.dialog, [](TForm3& d) { d.Button1->click(); }, &shown);
    f.Eltol1->trigger();
    QCoreApplication::processEvents();
    QVERIFY(!shown);
    QCOMPARE(w.dialogs.log, QStringList({"message: Please open a subtitle before!"}));
    QCOMPARE(entrySeconds(w.document), QStringList({"1.000-2.000"}));
    QCOMPARE(table(f), shownBefore);
    QCOMPARE(stored(w.document), QStringList({"", "", "", "", "subtract"}));
}

QTEST_MAIN(ShiftDialogTest)
#include "ShiftDialogTest.moc"
