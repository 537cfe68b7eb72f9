#include "EntryList.h"
#include "SubtitleReader.h"
#include "TimeShift.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <malloc.h>
#include <string>
#include <unistd.h>

namespace {

// Entries of 0.4 s with 0.4 s between them, so 100,000 of them stay within one day.
constexpr double kSlot = 0.8;

void fill(TEntryList& list, int count) {
    std::vector<Ttablazatelem> entries;
    entries.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        Ttablazatelem e;
        e.StartSec = kSlot * i;
        e.FinishSec = e.StartSec + kSlot / 2;
        e.StartTime = SecondsToDigits(e.StartSec);
        e.FinishTime = SecondsToDigits(e.FinishSec);
        e.Text = "A line of subtitle text of some length";
        entries.push_back(std::move(e));
    }
    list.appendAll(entries);
}

Ttablazatelem entryAt(double start) {
    Ttablazatelem e;
    e.StartSec = start;
    e.FinishSec = start + kSlot / 8;
    e.StartTime = SecondsToDigits(e.StartSec);
    e.FinishTime = SecondsToDigits(e.FinishSec);
    e.Text = "Inserted";
    return e;
}

// Into the gap in the middle of the list, then out again so the list keeps its size.
void BM_InsertEntryMiddle(benchmark::State& state) {
    TEntryList list;
    const int n = static_cast<int>(state.range(0));
    fill(list, n);
    const Ttablazatelem e = entryAt(kSlot * (n / 2) + kSlot * 0.6);
    for (auto _ : state) {
        benchmark::DoNotOptimize(list.InsertEntry(e));
        list.RemoveEntry(n / 2 + 1);
    }
}
BENCHMARK(BM_InsertEntryMiddle)->RangeMultiplier(10)->Range(1000, 100000);

// Behind the last entry: the whole list is walked.
void BM_InsertEntryEnd(benchmark::State& state) {
    TEntryList list;
    const int n = static_cast<int>(state.range(0));
    fill(list, n);
    const Ttablazatelem e = entryAt(kSlot * n + kSlot * 0.6);
    for (auto _ : state) {
        benchmark::DoNotOptimize(list.InsertEntry(e));
        list.RemoveEntry(n);
    }
}
BENCHMARK(BM_InsertEntryEnd)->RangeMultiplier(10)->Range(1000, 100000);

// Refused: it starts inside the middle entry.
void BM_InsertEntryOverlap(benchmark::State& state) {
    TEntryList list;
    const int n = static_cast<int>(state.range(0));
    fill(list, n);
    const Ttablazatelem e = entryAt(kSlot * (n / 2) + kSlot * 0.2);
    for (auto _ : state)
        benchmark::DoNotOptimize(list.InsertEntry(e));
}
BENCHMARK(BM_InsertEntryOverlap)->RangeMultiplier(10)->Range(1000, 100000);

// Forth and back, so every round shifts the same times.
void BM_ApplyShift(benchmark::State& state) {
    TEntryList list;
    fill(list, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        ApplyShift(list, "0", "0", "1", "500", true);
        ApplyShift(list, "0", "0", "1", "500", false);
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
        TEntryList list;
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
        TEntryList list;
        TextCharset charset = TextCharset::utf8();
        ReadSubtitleFile(path, list, charset, ReadMode::Fresh);
    }
    ::unlink(path);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}
BENCHMARK(BM_ReadOneLongLine)->Arg(64)->Arg(128)->Arg(256)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
