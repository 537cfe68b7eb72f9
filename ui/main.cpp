#include "core/RecoveryFolder.h"
#include "core/SubtitleDocument.h"
#include "core/UserFolders.h"
#include "core/storage/HeapAdvice.h"
#include "media/MediaModuleLoader.h"
#include "playback/MpvPlayer.h"
#include "ui/ApplicationSetup.h"
#include "ui/MainWindow.h"
#include "ui/QtDialogs.h"

#include <QApplication>

#include <clocale>
#include <memory>

int main(int argc, char** argv) {
    growHeapInLargeSteps();
    QApplication app(argc, argv);
    // libmpv refuses to start unless numbers are read and written the C way.
    std::setlocale(LC_NUMERIC, "C");
    setUpApplication();

    QtDialogs dialogs;
    std::unique_ptr<MediaPlayer> player;
    try {
        player = std::make_unique<MpvPlayer>();
    } catch (const std::exception& error) {
        dialogs.showError(QString::fromLocal8Bit(error.what()));
        return 1;
    }
    // The environment is read once, here: a running program's choices do not change under it.
    SubtitleDocument document(CharsetFallback::fromEnvironment());
    // Opened only when Import or a video first needs it.
    MediaModuleLoader media(MediaModuleLoader::foldersOfProgram());
    MainWindow window(document, std::move(player), dialogs, media);
    window.keepRecoveryCopiesIn(RecoveryFolder::locationFromEnvironment());
    window.keepAnalysisResultsIn(cacheFolderFromEnvironment());
    if (const std::string data = dataFolderFromEnvironment(); !data.empty())
        window.keepPersonalWordsIn(data + "/words");
    dialogs.setParentWindow(&window);
    window.show();
    return QApplication::exec();
}
