// The titles a window manager shows, read from a real X server: Qt may dress a window's title
// for the platform, so windowTitle() alone proves nothing.
#include "tests/ui/TestWindow.h"
#include "ui/ApplicationSetup.h"
#include "ui/MainWindow.h"
#include "ui/QtDialogs.h"
#include "ui/ShiftDialog.h"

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
        Window() : form(document, std::make_unique<FakePlayer>(), dialogs, builtMediaModule()) {
            dialogs.setParentWindow(&form);
            form.show();
        }
        SubtitleDocument document;
        QtDialogs dialogs;
        MainWindow form;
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
    QTest::newRow("message box, before any open") << "appendSubtitleAction"
                                                  << "Vantrel";
    QTest::newRow("error box, loading from an empty list") << "loadRowButton"
                                                           << "Vantrel";
    QTest::newRow("confirmation box") << "removeRowButton"
                                      << "Confirm";
    QTest::newRow("input box") << "gotoPositionButton"
                               << "New Position";
    QTest::newRow("shift dialog") << "shiftAction" << QString::fromUtf8("Eltolás");
}

void WindowTitlesTest::boxesAndDialog() {
    QFETCH(QString, command);
    QFETCH(QString, title);
    Window w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.form));
    if (command == "shiftAction")
        w.document.startNewList();
    const QByteArray name = command.toLatin1();
    QCOMPARE(titleOfModal([&] {
                 if (command.endsWith("Action"))
                     find<QAction>(w.form, name.constData())->trigger();
                 else
                     find<QPushButton>(w.form, name.constData())->click();
             }),
             title);
}

QTEST_MAIN(WindowTitlesTest)
#include "WindowTitlesTest.moc"
