// vantrel-roundtrip [--import] IN OUT [--append FILE]... [--frame-rate FROM TO]
//                  [--shift HOUR MIN SEC MSEC add|sub] [--sync-to MEDIA]
//                  [--fix-timing [--shot-changes MEDIA]] [--export srt|vtt|ass]
//
// Drives the program's document from the command line the way its commands do, in this order
// whatever the order of the options: open IN (or import it), append each FILE, change the frame
// rate, shift, synchronise to the speech of MEDIA (or to a subtitle file as reference), fix the
// timing, save (or export) to OUT. Whatever fails, the list as it stands is still saved. Only
// --import, --sync-to and --shot-changes open the media module, from the tool's own folder.
#include "core/Errors.h"
#include "core/Messages.h"
#include "core/Retiming.h"
#include "core/SpeechFrames.h"
#include "core/SubtitleDocument.h"
#include "core/Synchronise.h"
#include "core/TimingFix.h"
#include "core/Utf8.h"
#include "core/storage/HeapAdvice.h"
#include "media/MediaModuleLoader.h"
#include "media/ReferenceSpeech.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

struct Options {
    std::string in, out;
    std::vector<std::string> appends;
    std::optional<ShiftAmount> shift;
    bool import = false;
    std::optional<ExportFormat> exportFormat;
    std::optional<std::pair<FrameRate, FrameRate>> frameRate;
    bool fixTiming = false;
    // A video whose keyframes and scene cuts the timing fix moves starts and finishes onto.
    std::string shotChanges;
    // A video or sound file whose speech the list is synchronised to, or a subtitle file timed
    // right for it.
    std::string syncTo;
};

int usage() {
    std::fputs("usage: vantrel-roundtrip [--import] IN OUT [--append FILE]... "
               "[--frame-rate FROM TO] [--shift HOUR MIN SEC MSEC add|sub] [--sync-to MEDIA] "
               "[--fix-timing [--shot-changes MEDIA]] [--export srt|vtt|ass]\n",
               stderr);
    return 2;
}

bool parse(int argc, char** argv, Options& options) {
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--append" && i + 1 < argc) {
            options.appends.emplace_back(argv[++i]);
        } else if (arg == "--shift" && i + 5 < argc) {
            const std::string direction = argv[i + 5];
            if (direction != "add" && direction != "sub")
                return false;
            options.shift =
                ShiftAmount{argv[i + 1], argv[i + 2], argv[i + 3], argv[i + 4], direction == "add"};
            i += 5;
        } else if (arg == "--import") {
            options.import = true;
        } else if (arg == "--frame-rate" && i + 2 < argc) {
            const std::optional<FrameRate> from = parseFrameRate(argv[i + 1]);
            const std::optional<FrameRate> to = parseFrameRate(argv[i + 2]);
            if (!from || !to)
                return false;
            options.frameRate.emplace(*from, *to);
            i += 2;
        } else if (arg == "--fix-timing") {
            options.fixTiming = true;
        } else if (arg == "--shot-changes" && i + 1 < argc) {
            options.shotChanges = argv[++i];
        } else if (arg == "--sync-to" && i + 1 < argc) {
            options.syncTo = argv[++i];
        } else if (arg == "--export" && i + 1 < argc) {
            const std::string format = argv[++i];
            if (format == "srt")
                options.exportFormat = ExportFormat::SubRip;
            else if (format == "vtt")
                options.exportFormat = ExportFormat::WebVtt;
            else if (format == "ass")
                options.exportFormat = ExportFormat::AdvancedSubStation;
            else
                return false;
        } else if (arg.rfind("--", 0) == 0) {
            return false;
        } else {
            positional.push_back(arg);
        }
    }
    if (positional.size() != 2 || (!options.shotChanges.empty() && !options.fixTiming))
        return false;
    options.in = positional[0];
    options.out = positional[1];
    return true;
}

void say(std::string_view message) {
    std::fwrite(message.data(), 1, message.size(), stderr);
    std::fputc('\n', stderr);
}

// The characters a reader sees in text beyond the scripts readingLength() counts itself, without
// the window's library of Unicode's rules: marks, joiners and what a joiner joins, variation
// selectors, tags and skin tones add nothing, and regional indicators count by pairs. Other
// scripts' clusters of several characters count each character, so a line may read a little
// longer than in the window.
std::size_t estimatedClusters(std::string_view utf8) {
    std::size_t count = 0;
    std::size_t pos = 0;
    bool joined = false;
    bool pendingIndicator = false;
    while (pos < utf8.size()) {
        const std::optional<char32_t> read = nextUtf8Character(utf8, pos);
        const char32_t c = read ? *read : (++pos, 0xFFFD);
        const bool mark = (c >= 0x300 && c <= 0x36F) || (c >= 0x1AB0 && c <= 0x1AFF) ||
                          (c >= 0x1DC0 && c <= 0x1DFF) || (c >= 0x20D0 && c <= 0x20FF) ||
                          (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xFE20 && c <= 0xFE2F) ||
                          (c >= 0x1F3FB && c <= 0x1F3FF) || (c >= 0xE0000 && c <= 0xE0FFF);
        const bool indicator = c >= 0x1F1E6 && c <= 0x1F1FF;
        if (c == 0x200D) {
            joined = true;
            continue;
        }
        if (!mark && !joined && !(indicator && pendingIndicator))
            ++count;
        pendingIndicator = indicator && !pendingIndicator;
        joined = false;
    }
    return count;
}

// What is known of a video's shot changes, as the timeline knows them once it has found the
// scene cuts.
struct ShotChanges {
    std::vector<double> seconds;
    double frameRate = 0;
};

// Raises the media module's error when the module cannot be opened, and UserError when the
// video's shot changes cannot be read.
ShotChanges readShotChanges(const std::string& video) {
    MediaModuleLoader media(MediaModuleLoader::foldersOfProgram());
    const std::unique_ptr<MediaAnalysis> analysis = media.module().analyse(video, {});
    analysis->requestSceneCuts();
    analysis->waitUntilIdle();
    const MediaAnalysis::Status status = analysis->status();
    if (status.facts != TaskState::Done || status.sceneCuts != TaskState::Done)
        throw UserError(std::string(messages::kShotChangesUnreadable) + video);
    ShotChanges changes;
    MediaFacts facts = analysis->facts();
    changes.seconds = std::move(facts.keyframes);
    const std::vector<double> cuts = analysis->sceneCuts();
    changes.seconds.insert(changes.seconds.end(), cuts.begin(), cuts.end());
    std::sort(changes.seconds.begin(), changes.seconds.end());
    changes.seconds.erase(std::unique(changes.seconds.begin(), changes.seconds.end()),
                          changes.seconds.end());
    changes.frameRate = facts.frameRate;
    return changes;
}

// The speech of a video or sound file, or what a subtitle file timed right for it stands for
// (media/ReferenceSpeech.h). Raises the media module's error when the module cannot be opened,
// and UserError when the file gives neither.
std::vector<std::uint8_t> speechOf(const std::string& media, const CharsetFallback& fallback) {
    MediaModuleLoader loader(MediaModuleLoader::foldersOfProgram());
    const MediaModule& module = loader.module();
    const std::string unreadable = std::string(messages::kSyncUnreadable) + media;
    {
        const std::unique_ptr<MediaAnalysis> analysis = module.analyse(media, {});
        analysis->waitUntilIdle();
        if (analysis->status().facts == TaskState::Done && analysis->facts().hasAudio) {
            analysis->requestPeaks();
            analysis->waitUntilIdle();
            if (analysis->status().peaks != TaskState::Done)
                throw UserError(unreadable);
            return analysis->speech().frames();
        }
    }
    return referenceSpeech(module, media, fallback);
}

// Tells what was found, a line for each part, and takes it; or says why nothing changes.
void synchroniseTo(SubtitleDocument& document, const std::string& media) {
    const std::vector<std::uint8_t> speech = speechOf(media, document.charsetFallback());
    const Synchronisation sync = synchronise(document.entries(), speech);
    if (sync.finding.verdict != SyncVerdict::Found)
        throw UserError(std::string(verdictMessage(sync.finding.verdict)));
    for (const std::string& line : describeParts(sync.finding))
        say(line);
    if (sync.retiming.refusal != RetimeRefusal::None)
        throw UserError(std::string(refusalMessage(sync.retiming.refusal)));
    document.retimeEntries(sync.retiming.times);
}

// With the usual limits and the rules that mend only what breaks them, at the rate the times
// are for; with shot changes, also onto them.
void fixTiming(SubtitleDocument& document, double frameRate, const ShotChanges* shots) {
    const EntryList& entries = document.entries();
    const std::vector<std::uint32_t> lengths =
        readingLengths(entries, document.charset(), estimatedClusters);
    TimingFixSettings settings;
    TimingFixInput input{entries, EntryRange::all(entries), lengths, frameRate};
    if (shots) {
        settings.rules |= ruleBit(FixRule::ShotChanges);
        input.shotChanges = shots->seconds;
        if (input.frameRate == 0)
            input.frameRate = shots->frameRate;
    }
    document.retimeEntries(planTimingFix(input, settings).newTimes());
}

void run(const Options& options, SubtitleDocument& document) {
    // Told once, however many files had such entries, and also when a reading fails: the last
    // reading is the one that failed.
    bool linesSkipped = false;
    struct Notice {
        const SubtitleDocument& document;
        const bool& linesSkipped;
        ~Notice() {
            if (linesSkipped || document.lastReadSkippedLines())
                say(messages::kLinesSkipped);
        }
    } notice{document, linesSkipped};
    document.startNewList();
    if (options.import) {
        MediaModuleLoader media(MediaModuleLoader::foldersOfProgram());
        ImportedSubtitles imported =
            media.module().importSubtitles(options.in, document.charsetFallback(), 0);
        document.takeImported(std::move(imported.entries));
        say(imported.report.notice());
    } else {
        document.readFile(options.in);
    }
    for (const std::string& file : options.appends) {
        linesSkipped |= document.lastReadSkippedLines();
        if (document.appendFile(file) == AppendOutcome::StoppedAtTimeOrder)
            say(messages::kTimeOrder);
    }
    if (options.frameRate) {
        const auto& [from, to] = *options.frameRate;
        const Retiming retiming =
            changeFrameRate(document.entries(), EntryRange::all(document.entries()), from, to);
        if (retiming.refusal != RetimeRefusal::None)
            throw UserError(std::string(refusalMessage(retiming.refusal)));
        document.retimeEntries(retiming.times);
    }
    if (options.shift) {
        document.setShiftAmount(*options.shift);
        document.shiftEntries();
    }
    if (!options.syncTo.empty())
        synchroniseTo(document, options.syncTo);
    if (options.fixTiming) {
        std::optional<ShotChanges> shots;
        if (!options.shotChanges.empty())
            shots = readShotChanges(options.shotChanges);
        fixTiming(document, options.frameRate ? options.frameRate->second.perSecond() : 0,
                  shots ? &*shots : nullptr);
    }
}

// The whole text, also past a NUL quoted from a file.
void report(const std::exception& error) {
    say(errorText(error));
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options))
        return usage();
    growHeapInLargeSteps();

    auto document = std::make_unique<SubtitleDocument>(CharsetFallback::fromEnvironment());
    int status = 0;
    try {
        run(options, *document);
    } catch (const std::exception& error) {
        report(error);
        status = 1;
    }
    try {
        if (options.exportFormat) {
            if (const std::string left =
                    document->exportTo(options.out, *options.exportFormat).notice();
                !left.empty())
                say(left);
        } else
            document->save(options.out);
    } catch (const std::exception& error) {
        report(error);
        status = 1;
    }
    return status;
}
