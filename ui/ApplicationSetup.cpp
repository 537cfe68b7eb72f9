#include "ApplicationSetup.h"

#include <QApplication>
#include <QIcon>

void setUpApplication() {
    QApplication::setApplicationName(QStringLiteral("vantrel"));
    QApplication::setDesktopFileName(QStringLiteral("vantrel"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("vantrel")));
}
