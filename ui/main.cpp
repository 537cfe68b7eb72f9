#include "HeapAdvice.h"
#include "MpvPlayer.h"
#include "QtDialogs.h"
#include "Unit1.h"
#include "Unit3.h"

#include <QApplication>
#include <QIcon>

#include <clocale>
#include <memory>

int main(int argc, char** argv) {
    growHeapInLargeSteps();
    QApplication app(argc, argv);
    // libmpv refuses to start unless numbers are read and written the C way.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName(QStringLiteral("vantrel"));
    QApplication::setApplicationDisplayName(QStringLiteral("Vantrel"));
    QApplication::setDesktopFileName(QStringLiteral("org.vantrel.Vantrel"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("vantrel")));

    QtDialogs dialogs;
    std::unique_ptr<MediaPlayer> player;
    try {
        player = std::make_unique<MpvPlayer>();
    } catch (const std::exception& error) {
        dialogs.showError(QString::fromLocal8Bit(error.what()));
        return 1;
    }
    TForm1 form(std::move(player), dialogs);
    dialogs.setParentWindow(&form);
    TForm3 shift(&form);
    form.show();
    return QApplication::exec();
}
