/*
 * Turns a reference subtitle file into speech frames, trying the media module's import first and a
 * throwaway SubtitleDocument only when that throws.
 */
#include "media/ReferenceSpeech.h"

#include "core/Errors.h"
#include "core/Messages.h"
#include "core/SpeechFrames.h"
#include "core/SubtitleDocument.h"
#include "media/MediaModule.h"

std::vector<std::uint8_t> referenceSpeech(const MediaModule& module, const std::string& fileName,
                                          const CharsetFallback& fallback) {
    try {
        const ImportedSubtitles imported = module.importSubtitles(fileName, fallback, 0);
        // An import that succeeds without entries skips the second reader and falls through to the
        // final throw.
        if (!imported.entries.empty())
            return speechFramesOf(imported.entries);
    } catch (const std::exception&) {
        SubtitleDocument reference(fallback);
        try {
            reference.startNewList();
            reference.readFile(fileName);
        } catch (const std::exception&) {
            // Said below, naming the file.
        }
        // Checked even after a failed read, so entries loaded before the failure still count.
        if (reference.count() > 0)
            return speechFramesOf(reference.entries());
    }
    throw UserError(std::string(messages::kSyncUnreadable) + fileName);
}
