#pragma once

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QtTest>

#include <functional>

// Runs `act` on the dialog of type Dialog once it shows modally, as the user answers it. A dialog
// left open afterwards is rejected and the test fails, so that no test hangs in it; so does
// another modal window in its place. `shown`, when given, learns whether the dialog came.
template <class Dialog>
void answerWhenShown(std::function<void(Dialog&)> act, bool* shown = nullptr) {
    QTimer::singleShot(0, [act, shown] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* dialog = qobject_cast<Dialog*>(modal);
        if (shown)
            *shown = dialog != nullptr;
        if (!dialog) {
            if (!shown)
                QTest::qFail("the dialog did not show", __FILE__, __LINE__);
            if (modal)
                modal->close();
            return;
        }
        act(*dialog);
        if (dialog->isVisible()) {
            QTest::qFail("the dialog stayed open", __FILE__, __LINE__);
            dialog->reject();
        }
    });
}
