#include "ui/ApplicationSetup.h"

#include <QApplication>
#include <QIcon>

void setUpApplication() {
    QApplication::setApplicationName(QStringLiteral("vantrel"));
    QApplication::setDesktopFileName(QStringLiteral("org.vantrel.Vantrel"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("vantrel")));
}
