// What a screen reader reads for each control that shows no label of its own: the main window
// over the real player, with its transport bar, and the shift dialog.
#include "tests/player/RealWindow.h"
#include "ui/Unit3.h"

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

QObject* control(RealWindow& real, TForm3& shift, const QString& name) {
    TForm1& f = real.form;
    const std::pair<const char*, QObject*> named[] = {{"Edit1", f.Edit1},
                                                      {"Edit2", f.Edit2},
                                                      {"Edit3", f.Edit3},
                                                      {"Edit4", f.Edit4},
                                                      {"StringGrid1", f.StringGrid1},
                                                      {"Panel1", f.Panel1},
                                                      {"Panel2", f.Panel2},
                                                      {"Form3.Edit1", shift.Edit1},
                                                      {"Form3.Edit2", shift.Edit2},
                                                      {"Form3.Edit3", shift.Edit3},
                                                      {"Form3.Edit4", shift.Edit4}};
    for (const auto& [key, object] : named)
        if (name == key)
            return object;
    // The transport bar's controls, by their object names.
    return real.player->widget()->findChild<QWidget*>(name);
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
    row("Edit2", "Start time");
    row("Edit3", "Finish time");
    row("Edit1", "Text");
    row("Edit4", "Text2");
    row("StringGrid1", "Entries");
    row("Panel1", "Caption, upper line", "Upper text");
    row("Panel2", "Caption, lower line", "Lower text");
    row("playPause", "Play/Pause", "Play");
    row("stop", "Stop", "Stop");
    row("seekSlider", "Seek");
    row("positionText", "Position", "00:00:00:000");
    row("Form3.Edit1", "Hour");
    row("Form3.Edit2", "Min");
    row("Form3.Edit3", "Sec");
    row("Form3.Edit4", "MSec");
}

void AccessibleNamesTest::names() {
    QFETCH(QString, control);
    QFETCH(QString, name);
    QFETCH(QString, description);

    RealWindow real;
    TForm3& shift = *real.form.findChild<TForm3*>("shiftDialog");
    real.form.Panel1->setText("Upper text");
    real.form.Panel2->setText("Lower text");
    QObject* object = ::control(real, shift, control);
    QVERIFY(object);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(object);
    QVERIFY(accessible);
    QCOMPARE(accessible->text(QAccessible::Name), name);
    QCOMPARE(accessible->text(QAccessible::Description), description);
}

VANTREL_PLAYER_TEST_MAIN(AccessibleNamesTest)

#include "AccessibleNamesTest.moc"
