// vantrel-roundtrip IN OUT [--append FILE]... [--shift HOUR MIN SEC MSEC add|sub]
//
// Drives the core from the command line the way the program's file commands do: open IN, append
// each FILE, shift, save to OUT. Whatever fails, the list as it stands is still saved.
#include "Errors.h"
#include "HeapAdvice.h"
#include "SubtitleReader.h"
#include "SubtitleWriter.h"
#include "TimeShift.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

struct Shift {
    std::string hour, min, sec, msec;
    bool add;
};

struct Options {
    std::string in, out;
    std::vector<std::string> appends;
    std::optional<Shift> shift;
};

int usage() {
    std::fputs("usage: vantrel-roundtrip IN OUT [--append FILE]... "
               "[--shift HOUR MIN SEC MSEC add|sub]\n",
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
                Shift{argv[i + 1], argv[i + 2], argv[i + 3], argv[i + 4], direction == "add"};
            i += 5;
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

constexpr char kLinesSkipped[] =
    "Some entries had more than two lines of text; only the first two were kept.\n";

void run(const Options& options, TEntryList& list) {
    ReadReport report;
    // Told once, however many files had such entries, and also when a reading fails.
    struct Notice {
        const ReadReport& report;
        ~Notice() {
            if (report.linesSkipped)
                std::fputs(kLinesSkipped, stderr);
        }
    } notice{report};
    ReadSubtitleFile(options.in, list, ReadMode::Fresh, &report);
    for (const std::string& file : options.appends) {
        if (!ReadSubtitleFile(file, list, ReadMode::Append, &report))
            std::fputs("Error: The new time smaller than the old time!\n", stderr);
    }
    if (options.shift) {
        const Shift& s = *options.shift;
        ApplyShift(list, s.hour, s.min, s.sec, s.msec, s.add);
    }
}

// The whole text, also past a NUL quoted from a file.
void report(const std::exception& error) {
    const std::string_view text = errorText(error);
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fputc('\n', stderr);
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options))
        return usage();
    growHeapInLargeSteps();

    auto list = std::make_unique<TEntryList>();
    int status = 0;
    try {
        run(options, *list);
    } catch (const std::exception& error) {
        report(error);
        status = 1;
    }
    try {
        kiir(*list, options.out);
    } catch (const std::exception& error) {
        report(error);
        status = 1;
    }
    return status;
}
