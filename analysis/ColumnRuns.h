#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// Where stored columns stand on the timeline: the stored column `stored` is column `column`, and
// those stored after it follow it, up to the next run's.
struct ColumnRun {
    std::uint64_t column = 0;
    std::uint64_t stored = 0;

    friend bool operator==(const ColumnRun&, const ColumnRun&) = default;
};

// A timeline of columns of which only the stretches with sound are stored: between runs lies
// silence that takes no room, so a jump of the stream's clock costs nothing, however far it goes.
class ColumnRuns {
public:
    // `n` columns stored after the `stored` there were, at the end of the timeline.
    void append(std::size_t stored, std::size_t n) {
        if (n == 0)
            return;
        if (m_runs.empty() || m_runs.back().column + (stored - m_runs.back().stored) != m_count)
            m_runs.push_back({m_count, stored});
        m_count += n;
    }
    // `n` columns of silence.
    void skip(std::size_t n) { m_count += n; }
    void clear() {
        m_runs.clear();
        m_count = 0;
    }

    // Puts back runs as kept: clears these, then for each run skips the silence before it and
    // calls append(storedFirst, n) for its `n` columns, kept from `storedFirst` on among the
    // `stored` there are; `append` stores them and tells append() above.
    template <class Append>
    void restore(const std::vector<ColumnRun>& runs, std::size_t stored, std::uint64_t count,
                 Append&& appendStored) {
        clear();
        for (std::size_t i = 0; i < runs.size(); ++i) {
            const std::size_t end = i + 1 < runs.size() ? runs[i + 1].stored : stored;
            skip(runs[i].column - m_count);
            appendStored(static_cast<std::size_t>(runs[i].stored), end - runs[i].stored);
        }
        skip(count - std::min<std::uint64_t>(count, m_count));
    }

    // Where column `column` is stored among the `stored` there are; none in a skipped stretch
    // or past the end.
    std::optional<std::size_t> storedAt(std::size_t column, std::size_t stored) const {
        std::optional<std::size_t> found;
        forEachStored(column, column + 1, stored,
                      [&](std::size_t first, std::size_t, std::size_t) { found = first; });
        return found;
    }

    // Columns on the timeline, skipped ones included.
    std::size_t count() const { return m_count; }
    const std::vector<ColumnRun>& runs() const { return m_runs; }

    // Calls each(storedFirst, storedLast, columnFirst) for every stored stretch of columns
    // [first, last), in order; `stored` is how many columns are stored in all.
    template <class Each>
    void forEachStored(std::size_t first, std::size_t last, std::size_t stored, Each&& each) const {
        last = std::min(last, m_count);
        auto run = std::upper_bound(
            m_runs.begin(), m_runs.end(), first,
            [](std::size_t column, const ColumnRun& r) { return column < r.column; });
        if (run != m_runs.begin())
            --run;
        for (; run != m_runs.end() && run->column < last; ++run) {
            const std::size_t end = run + 1 != m_runs.end() ? (run + 1)->stored : stored;
            const std::size_t from = std::max<std::size_t>(first, run->column);
            const std::size_t to = std::min<std::size_t>(last, run->column + (end - run->stored));
            if (from < to)
                each(run->stored + (from - run->column), run->stored + (to - run->column), from);
        }
    }

    // Whether `runs` could be those of `stored` columns on a timeline of `count`: they start at 0,
    // each holds a column, and none reaches into the next or past the end.
    static bool consistent(const std::vector<ColumnRun>& runs, std::size_t stored,
                           std::uint64_t count) {
        if (runs.empty())
            return stored == 0;
        if (runs.front().column != 0 || runs.front().stored != 0)
            return false;
        for (std::size_t i = 1; i < runs.size(); ++i) {
            const ColumnRun& before = runs[i - 1];
            if (runs[i].stored <= before.stored || runs[i].stored >= stored ||
                runs[i].column < before.column + (runs[i].stored - before.stored))
                return false;
        }
        return runs.back().column + (stored - runs.back().stored) <= count;
    }

private:
    std::vector<ColumnRun> m_runs;
    std::size_t m_count = 0;
};
