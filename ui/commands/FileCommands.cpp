// Opening and saving: the video, the list as a numbered subtitle file, other formats, the
// recovery copies, and the end of the program.
#include "core/Export.h"
#include "core/FileDescriptor.h"
#include "core/Messages.h"
#include "core/SafeSave.h"
#include "media/MediaModuleLoader.h"
#include "playback/CaptionWatcher.h"
#include "playback/MediaPlayer.h"
#include "ui/Dialogs.h"
#include "ui/DisplayText.h"
#include "ui/EntryFields.h"
#include "ui/EntryTable.h"
#include "ui/Labels.h"
#include "ui/Messages.h"
#include "ui/RecoveryKeeper.h"
#include "ui/VideoFacts.h"
#include "ui/commands/Command.h"
#include "ui/commands/CommandContext.h"
#include "ui/commands/Outcomes.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWidget>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

std::string fileName(const QString& name) {
    return QFile::encodeName(name).toStdString();
}

void openVideo(CommandContext& c) {
    const QString name = c.dialogs.openFileName();
    c.player.setURL(name);
    if (name.isEmpty())
        c.watcher->stop();
    else
        c.watcher->start();
    // Last: the captions follow the video whatever setting up its analysis meets.
    c.video->setVideo(name);
}

void saveSubtitle(CommandContext& c) {
    const QString name = c.dialogs.saveFileName();
    if (name.isEmpty())
        return;
    const std::string file = fileName(name);
    if (nameIsTaken(file) && !ask(c, messages::kConfirmOverwrite))
        return;
    c.document.save(file);
    c.recovery->matchesFile(file);
}

// A list read anew: the fields and the rows go, whatever the reading then finds.
void startAfresh(CommandContext& c) {
    c.fields->clear();
    c.document.startNewList();
    c.table->resetRows();
}

void openSubtitle(CommandContext& c) {
    startAfresh(c);
    const QString name = c.dialogs.openFileName();
    if (!name.isEmpty()) {
        const std::string file = fileName(name);
        c.document.readFile(file);
        c.recovery->matchesFile(file);
    }
    c.table->showEntriesGrowing();
    if (!name.isEmpty() && c.document.lastReadSkippedLines())
        tell(c, messages::kLinesSkipped);
}

void exitProgram(CommandContext& c) {
    c.watcher->stop();
    c.player.stop();
    c.mainWindow->close();
}

void exportSubtitle(CommandContext& c) {
    static const struct {
        const char* filter;
        ExportFormat format;
    } formats[] = {
        {"SubRip (*.srt)", ExportFormat::SubRip},
        {"WebVTT (*.vtt)", ExportFormat::WebVtt},
        {"Advanced SubStation (*.ass)", ExportFormat::AdvancedSubStation},
    };
    QStringList filters;
    for (const auto& format : formats)
        filters << QString::fromLatin1(format.filter);
    // The list's own file, else the video's, named for the format chosen.
    QString suggested = QFile::decodeName(QByteArray::fromStdString(c.recovery->source()));
    if (suggested.isEmpty())
        suggested = c.video->fileName();
    if (!suggested.isEmpty()) {
        const QFileInfo file(suggested);
        suggested = file.absoluteDir().filePath(file.completeBaseName());
    }
    int filter = 0;
    const QString name = c.dialogs.exportFileName(suggested, filters, filter);
    if (name.isEmpty())
        return;
    const ExportTarget target =
        exportTarget(fileName(name), formats[std::clamp(filter, 0, 2)].format);
    if (nameIsTaken(target.fileName) && !ask(c, messages::kConfirmOverwrite))
        return;
    if (const std::string left = c.document.exportTo(target.fileName, target.format).notice();
        !left.empty())
        tell(c, left);
}

void importSubtitle(CommandContext& c) {
    // Loaded on the first Import, before a file is chosen: when it cannot be, the user learns why
    // at once. By then the player has brought in most of FFmpeg, so this takes a few milliseconds.
    const MediaModule& media = c.media.module();
    const QString name = c.dialogs.importFileName();
    if (name.isEmpty())
        return;
    // Read first: a file that cannot be imported leaves the list and the fields as they were.
    const std::string file = fileName(name);
    int track = 0;
    if (const std::vector<SubtitleTrack> tracks = media.subtitleTracks(file); tracks.size() > 1) {
        QStringList shown;
        int preselected = -1;
        for (const SubtitleTrack& t : tracks) {
            shown << text(t.description()) +
                         (t.isDefault ? text(labels::kDefaultTrack) : QString());
            if (t.isDefault && preselected < 0)
                preselected = static_cast<int>(shown.size()) - 1;
        }
        const std::optional<int> chosen =
            c.dialogs.chooseSubtitleTrack(shown, std::max(0, preselected));
        if (!chosen || *chosen < 0 || *chosen >= static_cast<int>(tracks.size()))
            return;
        track = tracks[static_cast<std::size_t>(*chosen)].number;
    }
    ImportedSubtitles imported = media.importSubtitles(file, c.document.charsetFallback(), track);
    c.fields->clear();
    c.document.takeImported(std::move(imported.entries));
    c.recovery->matchesFile(file);
    c.table->resetRows();
    c.table->showEntriesGrowing();
    tell(c, imported.report.notice());
}

void recoverEntries(CommandContext& c) {
    // Written first, so that the copies show the list as it is.
    c.recovery->flush();
    const std::vector<RecoveryCopy> copies = c.recovery->copies();
    if (copies.empty())
        return tell(c, messages::kNoRecoveryCopies);
    const QLocale locale = userLocale();
    QList<QStringList> rows;
    for (const RecoveryCopy& copy : copies) {
        rows << QStringList{
            locale.toString(QDateTime::fromSecsSinceEpoch(copy.writtenAt), QLocale::ShortFormat),
            locale.toString(copy.entries), text(copy.firstLine),
            copy.source.empty() ? text(labels::kRecoverTypedHere)
                                : QFile::decodeName(QByteArray::fromStdString(copy.source))};
    }
    const std::optional<int> chosen = c.dialogs.chooseRecoveryCopy(
        {text(labels::kRecoverWhen), text(labels::kRecoverEntryCount),
         text(labels::kRecoverFirstText), text(labels::kRecoverSource)},
        rows);
    if (!chosen || *chosen < 0 || *chosen >= static_cast<int>(copies.size()))
        return;
    const RecoveryCopy& copy = copies[static_cast<std::size_t>(*chosen)];
    // Opened before the list goes, and read from what was opened: a copy that is no longer a
    // file of ours by now leaves the list as it was.
    const Fd file = c.recovery->openCopy(copy.name);
    startAfresh(c);
    c.document.readRecoveryCopy(file.get(), c.recovery->copyFile(copy.name), copy.charset);
    c.recovery->continuesCopy(copy.name, copy.source);
    c.table->showEntriesGrowing();
    if (c.document.lastReadSkippedLines())
        tell(c, messages::kLinesSkipped);
}

// The described items have no key.
constexpr Command kCommands[] = {
    {.name = "openVideo", .caption = "Open video", .run = openVideo},
    {.name = "saveSubtitle", .caption = "Save Subfile", .run = saveSubtitle},
    {.name = "openSubtitle",
     .caption = "Open subfile",
     .step = "Open subfile",
     .run = openSubtitle},
    {.name = "exit", .caption = "Exit", .run = exitProgram},
    {.name = "export", .caption = "Export…", .run = exportSubtitle},
    {.name = "import", .caption = "Import…", .step = "Import", .run = importSubtitle},
    {.name = "recover",
     .caption = labels::kRecoverEntries,
     .step = labels::kRecoverStep,
     .run = recoverEntries},
};

} // namespace

std::span<const Command> fileCommands() {
    return kCommands;
}
