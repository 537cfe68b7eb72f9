// What a screen reader reads for each control that shows no label of its own: the main window
// over the real player, with its transport bar, and the shift dialog.
#include "tests/player/RealWindow.h"
#include "ui/ShiftDialog.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <utility>

class AccessibleNamesTest : public QObject {
    Q_OBJECT

private slots:
    void names_data();
    void names();
};

namespace {

// The window's controls, the shift dialog's as "shiftDialog.<name>", and the transport bar's, all
// by their object names.
QObject* control(RealWindow& real, const QString& name) {
    const QByteArray path = name.toLatin1();
    if (path.startsWith("shiftDialog."))
        return find(*real.controls.shiftDialog, path.constData() + 12);
    return find(real.form, path.constData());
}

} // namespace

void AccessibleNamesTest::names_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");
    // A display's text stays readable behind its name; a button's tooltip is its description.
    QTest::addColumn<QString>("description");

    const auto row = [](const char* control, const char* name, const char* description = "") {
        QTest::newRow(control) << QString(control) << QString(name) << QString(description);
    };
    row("startTimeEdit", "Start time");
    row("finishTimeEdit", "Finish time");
    row("firstLineEdit", "Text");
    row("secondLineEdit", "Text2");
    row("entryTable", "Entries");
    row("upperCaption", "Caption, upper line", "Upper text");
    row("lowerCaption", "Caption, lower line", "Lower text");
    row("playPause", "Play/Pause", "Play");
    row("stop", "Stop", "Stop");
    row("seekSlider", "Seek");
    row("positionText", "Position", "00:00:00:000");
    row("shiftDialog.hoursEdit", "Hour");
    row("shiftDialog.minutesEdit", "Min");
    row("shiftDialog.secondsEdit", "Sec");
    row("shiftDialog.millisecondsEdit", "MSec");
}

void AccessibleNamesTest::names() {
    QFETCH(QString, control);
    QFETCH(QString, name);
    QFETCH(QString, description);

    RealWindow real;
    real.controls.upperCaption->setText("Upper text");
    real.controls.lowerCaption->setText("Lower text");
    QObject* object = ::control(real, control);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(object);
    QVERIFY(accessible);
    QCOMPARE(accessible->text(QAccessible::Name), name);
    QCOMPARE(accessible->text(QAccessible::Description), description);
}

VANTREL_PLAYER_TEST_MAIN(AccessibleNamesTest)

#include "AccessibleNamesTest.moc"
