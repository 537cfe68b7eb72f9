// The titles a window manager shows, read from a real X server: Qt may dress a window's title
// for the platform, so windowTitle() alone proves nothing.
#include "tests/ui/FakePlayer.h"
#include "ui/ApplicationSetup.h"
#include "ui/QtDialogs.h"
#include "ui/Unit1.h"
#include "ui/Unit3.h"

#include <QAction>
#include <QDeadlineTimer>
#include <QDialog>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// The window's _NET_WM_NAME as another X client reads it.
QString shownTitle(const QWidget& window) {
    QProcess xprop;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LC_ALL", "C.UTF-8");
    xprop.setProcessEnvironment(env);
    xprop.start("xprop", {"-id", QString::number(window.winId()), "-notype", "_NET_WM_NAME"});
    if (!xprop.waitForFinished(10000) || xprop.exitStatus() != QProcess::NormalExit ||
        xprop.exitCode() != 0)
        return "(xprop failed: " + xprop.errorString() + " " +
               QString::fromUtf8(xprop.readAllStandardError()) + ")";
    const QString output = QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
    const QRegularExpressionMatch quoted =
        QRegularExpression(R"re(^_NET_WM_NAME = "(.*)"$)re").match(output);
    return quoted.hasMatch() ? quoted.captured(1) : "(unexpected: " + output + ")";
}

// Runs `open`, which shows a modal window, and gives that window's shown title once it is on
// screen; then closes it as the close box would.
QString titleOfModal(const std::function<void()>& open) {
    QString title = "(no window shown)";
    QTimer poll;
    QDeadlineTimer deadline(10000);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        const bool exposed = dialog->windowHandle() && dialog->windowHandle()->isExposed();
        if (!exposed && !deadline.hasExpired())
            return;
        title = exposed ? shownTitle(*dialog) : "(never exposed)";
        dialog->reject();
    });
    poll.start(20);
    open();
    return title;
}

} // namespace

class WindowTitlesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void mainWindow();
    void boxesAndDialog_data();
    void boxesAndDialog();

private:
    struct Window {
        Window() : form(document, std::make_unique<FakePlayer>(), dialogs) {
            dialogs.setParentWindow(&form);
            form.show();
        }
        SubtitleDocument document;
        QtDialogs dialogs;
        TForm1 form;
    };
};

void WindowTitlesTest::initTestCase() {
    // Without a real X server there is no title to read: fail rather than pass on nothing.
    QCOMPARE(QGuiApplication::platformName(), QString("xcb"));
    setUpApplication();
}

void WindowTitlesTest::mainWindow() {
    Window w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.form));
    QCOMPARE(shownTitle(w.form), QString("Vantrel"));
}

void WindowTitlesTest::boxesAndDialog_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("title");
    QTest::newRow("message box, before any open") << "Hozzfz1"
                                                  << "Vantrel";
    QTest::newRow("error box, loading from an empty list") << "Button6"
                                                           << "Vantrel";
    QTest::newRow("confirmation box") << "Button5"
                                      << "Confirm";
    QTest::newRow("input box") << "Button4"
                               << "New Position";
    QTest::newRow("shift dialog") << "Eltol1" << QString::fromUtf8("Eltolás");
}

void WindowTitlesTest::boxesAndDialog() {
    QFETCH(QString, command);
    QFETCH(QString, title);
    Window w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.form));
    TForm1& f = w.form;
    if (command == "Eltol1")
        w.document.startNewList();
    const QHash<QString, std::function<void()>> commands = {
        {"Hozzfz1", [&] { f.Hozzfz1->trigger(); }}, {"Eltol1", [&] { f.Eltol1->trigger(); }},
        {"Button4", [&] { f.Button4->click(); }},   {"Button5", [&] { f.Button5->click(); }},
        {"Button6", [&] { f.Button6->click(); }},
    };
    QCOMPARE(titleOfModal(commands.value(command)), title);
}

QTEST_MAIN(WindowTitlesTest)
#include "WindowTitlesTest.moc"
