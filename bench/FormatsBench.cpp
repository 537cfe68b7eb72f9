// formats_bench [CUES]: export and import side by side with what they are measured against, in
// one run, so that the machine's load weighs on both alike.
//
// - Export of a list of CUES entries (1,000,000 unless given) to SubRip, WebVTT and ASS, against
//   "Save Subfile" of the same list.
// - Import of a SubRip file of CUES cues into a new list, against `ffmpeg -i in.srt out.srt`:
//   wall time and peak memory, each in a process of its own.
//
// Rounds alternate between the two sides; the medians and their ratios are printed.
#include "core/Export.h"
#include "core/SubtitleDocument.h"
#include "core/SubtitleWriter.h"
#include "formats/SubtitleImport.h"
#include "tests/support/TempFolder.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kRounds = 5;

double seconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::string timeText(long long ms, char separator) {
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld%c%03lld", ms / 3600000, ms / 60000 % 60,
                  ms / 1000 % 60, separator, ms % 1000);
    return text;
}

// Entries of one or two lines of ordinary length, 300 ms apart.
void fillList(EntryList& list, int cues) {
    for (int i = 0; i < cues; ++i) {
        const long long ms = 300LL * i;
        SubtitleEntry entry =
            entryFromTimeTexts(timeText(ms, ':'), timeText(ms + 200, ':'),
                               "Line number " + std::to_string(i) + " of the benchmark",
                               i % 2 ? "and its second line" : "");
        list.append(entry);
    }
}

std::string subRipFile(int cues) {
    std::string text;
    for (int i = 0; i < cues; ++i) {
        const long long ms = 300LL * i;
        text += std::to_string(i + 1) + "\r\n" + timeText(ms, ',') + " --> " +
                timeText(ms + 200, ',') + "\r\nLine number " + std::to_string(i) +
                " of the benchmark\r\n" + (i % 2 ? "and its second line\r\n" : "") + "\r\n";
    }
    return text;
}

struct ProcessCost {
    double seconds = 0;
    double peakMiB = 0;
    int status = -1;
};

// Runs the program to its end in a process of its own.
ProcessCost runProcess(const std::vector<std::string>& args) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        std::vector<char*> argv;
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    ProcessCost cost;
    cost.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    cost.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024;
    cost.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return cost;
}

// The import as "Import…" does it: the file into a new list of a document.
int importOnce(const char* fileName) {
    SubtitleDocument document;
    ImportedSubtitles imported = importSubtitles(fileName, document.charsetFallback());
    document.takeImported(std::move(imported.entries));
    return document.count() > 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--import-once") == 0)
        return importOnce(argv[2]);
    const int cues = argc > 1 ? std::atoi(argv[1]) : 1000000;
    TempFolder dir;

    {
        EntryList list;
        fillList(list, cues);
        const auto utf8 = TextCharset::utf8();
        std::vector<double> save, srt, vtt, ass;
        for (int round = 0; round < kRounds; ++round) {
            save.push_back(seconds([&] { writeSubtitleFile(list, dir.file("saved.srt")); }));
            srt.push_back(seconds([&] {
                exportSubtitleFile(list, utf8, dir.file("out.srt"), ExportFormat::SubRip);
            }));
            vtt.push_back(seconds([&] {
                exportSubtitleFile(list, utf8, dir.file("out.vtt"), ExportFormat::WebVtt);
            }));
            ass.push_back(seconds([&] {
                exportSubtitleFile(list, utf8, dir.file("out.ass"),
                                   ExportFormat::AdvancedSubStation);
            }));
        }
        const double base = median(save);
        std::printf("export of %d entries, median of %d rounds\n", cues, kRounds);
        std::printf("  Save Subfile      %.3f s\n", base);
        std::printf("  Export SubRip     %.3f s  %.2fx\n", median(srt), median(srt) / base);
        std::printf("  Export WebVTT     %.3f s  %.2fx\n", median(vtt), median(vtt) / base);
        std::printf("  Export ASS        %.3f s  %.2fx\n", median(ass), median(ass) / base);
    }

    const std::string in = dir.write("in.srt", subRipFile(cues));
    std::vector<double> ourTime, ourPeak, ffTime, ffPeak;
    for (int round = 0; round < kRounds; ++round) {
        const ProcessCost ours = runProcess({"/proc/self/exe", "--import-once", in});
        const ProcessCost ffmpeg =
            runProcess({"ffmpeg", "-v", "error", "-y", "-i", in, dir.file("ffmpeg.srt")});
        if (ours.status != 0 || ffmpeg.status != 0) {
            std::fprintf(stderr, "import exited %d, ffmpeg %d (is ffmpeg installed?)\n",
                         ours.status, ffmpeg.status);
            return 1;
        }
        ourTime.push_back(ours.seconds);
        ourPeak.push_back(ours.peakMiB);
        ffTime.push_back(ffmpeg.seconds);
        ffPeak.push_back(ffmpeg.peakMiB);
    }
    std::printf("import of a SubRip file of %d cues, median of %d rounds\n", cues, kRounds);
    std::printf("  ffmpeg -i in.srt out.srt  %.3f s  peak %.1f MiB\n", median(ffTime),
                median(ffPeak));
    std::printf("  Import                    %.3f s  peak %.1f MiB  time %.2fx  memory %.2fx\n",
                median(ourTime), median(ourPeak), median(ourTime) / median(ffTime),
                median(ourPeak) / median(ffPeak));
    return 0;
}
