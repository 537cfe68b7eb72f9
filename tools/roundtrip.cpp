// vantrel-roundtrip [--import] IN OUT [--append FILE]... [--shift HOUR MIN SEC MSEC add|sub]
//                  [--export srt|vtt|ass]
//
// Drives the program's document from the command line the way its file commands do: open IN
// (or import it), append each FILE, shift, save (or export) to OUT. Whatever fails, the list as
// it stands is still saved. Only --import opens the media module, from the tool's own folder.
#include "core/Errors.h"
#include "core/Messages.h"
#include "core/SubtitleDocument.h"
#include "core/storage/HeapAdvice.h"
#include "media/MediaModuleLoader.h"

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
};

int usage() {
    std::fputs("usage: vantrel-roundtrip [--import] IN OUT [--append FILE]... "
               "[--shift HOUR MIN SEC MSEC add|sub] [--export srt|vtt|ass]\n",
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
    if (positional.size() != 2)
        return false;
    options.in = positional[0];
    options.out = positional[1];
    return true;
}

void say(std::string_view message) {
    std::fwrite(message.data(), 1, message.size(), stderr);
    std::fputc('\n', stderr);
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
            media.module().importSubtitles(options.in, document.charsetFallback());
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
    if (options.shift) {
        document.setShiftAmount(*options.shift);
        document.shiftEntries();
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
        if (options.exportFormat)
            document->exportTo(options.out, *options.exportFormat);
        else
            document->save(options.out);
    } catch (const std::exception& error) {
        report(error);
        status = 1;
    }
    return status;
}
