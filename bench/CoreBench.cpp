#include "core/EntryList.h"
#include "core/SubtitleReader.h"
#include "core/TimeShift.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <malloc.h>
#include <string>
#include <unistd.h>

namespace {

// Entries of 0.4 s with 0.4 s between them, so 100,000 of them stay within one day.
constexpr double kSlot = 0.8;

void fill(EntryList& list, int count) {
    std::vector<SubtitleEntry> entries;
    entries.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        SubtitleEntry e;
        e.startSeconds = kSlot * i;
        e.finishSeconds = e.startSeconds + kSlot / 2;
        e.startDigits = digitsFromSeconds(e.startSeconds);
        e.finishDigits = digitsFromSeconds(e.finishSeconds);
        e.firstLine = "A line of subtitle text of some length";
        entries.push_back(std::move(e));
    }
    list.appendAll(entries);
}

SubtitleEntry entryAt(double start) {
    SubtitleEntry e;
    e.startSeconds = start;
    e.finishSeconds = start + kSlot / 8;
    e.startDigits = digitsFromSeconds(e.startSeconds);
    e.finishDigits = digitsFromSeconds(e.finishSeconds);
    e.firstLine = "Inserted";
    return e;
}

// Into the gap in the middle of the list, then out again so the list keeps its size.
void BM_InsertEntryMiddle(benchmark::State& state) {
    EntryList list;
    const int n = static_cast<int>(state.range(0));
    fill(list, n);
    const SubtitleEntry e = entryAt(kSlot * (n / 2) + kSlot * 0.6);
    for (auto _ : state) {
        benchmark::DoNotOptimize(list.insertInTimeOrder(e));
        list.removeAt(n / 2 + 1);
    }
}
BENCHMARK(BM_InsertEntryMiddle)->RangeMultiplier(10)->Range(1000, 100000);

// Behind the last entry: the whole list is walked.
void BM_InsertEntryEnd(benchmark::State& state) {
    EntryList list;
    const int n = static_cast<int>(state.range(0));
    fill(list, n);
    const SubtitleEntry e = entryAt(kSlot * n + kSlot * 0.6);
    for (auto _ : state) {
        benchmark::DoNotOptimize(list.insertInTimeOrder(e));
        list.removeAt(n);
    }
}
BENCHMARK(BM_InsertEntryEnd)->RangeMultiplier(10)->Range(1000, 100000);

// Refused: it starts inside the middle entry.
void BM_InsertEntryOverlap(benchmark::State& state) {
    EntryList list;
    const int n = static_cast<int>(state.range(0));
    fill(list, n);
    const SubtitleEntry e = entryAt(kSlot * (n / 2) + kSlot * 0.2);
    for (auto _ : state)
        benchmark::DoNotOptimize(list.insertInTimeOrder(e));
}
BENCHMARK(BM_InsertEntryOverlap)->RangeMultiplier(10)->Range(1000, 100000);

// Forth and back, so every round shifts the same times.
void BM_ApplyShift(benchmark::State& state) {
    EntryList list;
    fill(list, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        shiftAllEntries(list, {"0", "0", "1", "500", true});
        shiftAllEntries(list, {"0", "0", "1", "500", false});
    }
    state.SetItemsProcessed(state.iterations() * 2 * state.range(0));
}
BENCHMARK(BM_ApplyShift)->Arg(100000)->Unit(benchmark::kMillisecond);

// A list of N entries filled and emptied again. Emptying releases the list's blocks, not its
// entries one by one; the heap the list took while filled is shown per entry.
void BM_ClearLongList(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    double bytesPerEntry = 0;
    for (auto _ : state) {
        state.PauseTiming();
        EntryList list;
        const std::size_t before = ::mallinfo2().uordblks;
        fill(list, n);
        bytesPerEntry = static_cast<double>(::mallinfo2().uordblks - before) / n;
        state.ResumeTiming();
        list.clear();
    }
    state.counters["heap bytes per entry"] = bytesPerEntry;
}
BENCHMARK(BM_ClearLongList)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(5);

// One line of N MiB with no line end, the worst a file can hand the reader: the time per byte
// stays flat as the line grows.
void BM_ReadOneLongLine(benchmark::State& state) {
    const std::size_t size = static_cast<std::size_t>(state.range(0)) << 20;
    char path[] = "/tmp/vantrel-bench-XXXXXX";
    const int fd = ::mkstemp(path);
    if (fd < 0) {
        state.SkipWithError("no temporary file");
        return;
    }
    const std::string block(1 << 20, '7');
    for (std::size_t done = 0; done < size; done += block.size())
        if (::write(fd, block.data(), block.size()) != static_cast<ssize_t>(block.size()))
            state.SkipWithError("could not write the file");
    ::close(fd);
    for (auto _ : state) {
        EntryList list;
        TextCharset charset = TextCharset::utf8();
        readSubtitleFile(path, list, charset, ReadMode::Fresh);
    }
    ::unlink(path);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}
BENCHMARK(BM_ReadOneLongLine)->Arg(64)->Arg(128)->Arg(256)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
