#include "ui/ApplicationSetup.h"

#include <QApplication>
#include <QIcon>

void setUpApplication() {
    QApplication::setApplicationName(QStringLiteral("vantrel"));
    // Settings of the windows added to the program go to ~/.config/vantrel/vantrel.conf.
    QApplication::setOrganizationName(QStringLiteral("vantrel"));
    QApplication::setDesktopFileName(QStringLiteral("org.vantrel.Vantrel"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("vantrel")));
}
