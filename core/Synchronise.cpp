#include "core/Synchronise.h"

#include "core/EntryList.h"
#include "core/Messages.h"
#include "core/SpeechCorrelation.h"
#include "core/SpeechFrames.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

constexpr double kUsualRates[] = {24000.0 / 1001, 24, 25, 30000.0 / 1001, 30};
constexpr const char* kUsualRateNames[] = {"23.976", "24", "25", "29.97", "30"};
// One of each group of usual ratios that lie within a fine search of each other: 24 against
// 23.976 and 25 against 23.976 differ by a thousandth, which the fine search covers.
constexpr double kCoarseRatios[] = {1.0, 25.0 / 24, 24.0 / 25, 5.0 / 4, 4.0 / 5, 6.0 / 5, 5.0 / 6};
// How far around the best coarse ratio the fine search looks, and in what steps.
constexpr double kFineReach = 0.004;
constexpr double kFineStep = 0.0002;
constexpr double kFinestStep = 0.00001;
// How far an offset is searched around a coarse guess, in milliseconds.
constexpr std::int64_t kOffsetReach = 300;
// How far the fine search of the ratio looks for each ratio's offset: the coarse correlation at
// a ratio a thousandth off is smeared over a thousandth of the list's length either way.
constexpr std::int64_t kRatioOffsetReach = 4000;
constexpr std::int64_t kFinestRatioOffsetReach = 1000;
// Reaches beyond this are searched in steps of kCoarseStep first.
constexpr std::int64_t kCoarseStepReach = 400;
constexpr std::int64_t kCoarseStep = 100;
// A ratio between the usual ones is taken only when it agrees better by this share (1 / n) of
// the agreement.
constexpr std::int64_t kUsualPreference = 500;
constexpr std::int64_t kFrame = kSpeechFrameMilliseconds;
// How much of the silence after an entry its score reads, in frames.
constexpr std::int64_t kSilenceAfter = kSpeechFramesPerSecond;
// A change of offset must pay for itself by this many frames of better agreement: a few
// entries that happen to fit better elsewhere are no cut.
constexpr std::int64_t kPartPenalty = 300;
// Places where the offset may change: the strongest peaks of the correlation, at least this far
// apart, and at least this share of the strongest.
constexpr std::size_t kMostCandidates = 8;
constexpr std::int64_t kCandidateSpacing = 2000;
constexpr float kCandidateShare = 0.15f;
// The fine searches read at most this many entries, evenly spread, so that long lists cost no
// more than long films.
constexpr std::size_t kMostSampled = 1500;
// Below this, agreement is too near what chance gives to be trusted: the share of the way from
// chance to full agreement.
constexpr double kLeastConfidence = 0.25;
constexpr std::int64_t kLeastSpeechFrames = kSpeechFramesPerSecond;

// Speech frames counted up to each frame, so that any stretch is counted at once.
class SpeechSums {
public:
    explicit SpeechSums(std::span<const std::uint8_t> speech) : m_sums(speech.size() + 1, 0) {
        for (std::size_t i = 0; i < speech.size(); ++i)
            m_sums[i + 1] = m_sums[i] + (speech[i] != 0);
    }

    std::int64_t frames() const { return static_cast<std::int64_t>(m_sums.size()) - 1; }
    std::int64_t total() const { return m_sums.back(); }

    // Speech frames in [from, to); outside the recording there is none.
    std::int64_t speechIn(std::int64_t from, std::int64_t to) const {
        from = std::clamp<std::int64_t>(from, 0, frames());
        to = std::clamp<std::int64_t>(to, 0, frames());
        return to > from
                   ? m_sums[static_cast<std::size_t>(to)] - m_sums[static_cast<std::size_t>(from)]
                   : 0;
    }

private:
    std::vector<std::int32_t> m_sums;
};

std::int64_t mapped(std::int64_t time, double ratio, std::int64_t offset) {
    return std::llround(ratio * static_cast<double>(time)) + offset;
}

// The nearest whole number, halves up; without a call into the maths library, since the
// searches round millions of times.
std::int64_t nearest(double x) {
    const double up = x + 0.5;
    auto whole = static_cast<std::int64_t>(up);
    if (static_cast<double>(whole) > up)
        --whole;
    return whole;
}

struct Search {
    Search(std::span<const TimeSpan> entrySpans, const SpeechSums& speech)
        : spans(entrySpans), sums(speech), starts(entrySpans.size()), finishes(entrySpans.size()) {
        for (std::size_t i = 0; i < spans.size(); ++i) {
            starts[i] = double(spans[i].start) / kFrame;
            finishes[i] = double(spans[i].finish) / kFrame;
        }
    }

    std::span<const TimeSpan> spans;
    const SpeechSums& sums;
    // The entries' times in frames.
    std::vector<double> starts;
    std::vector<double> finishes;

    // Frames on speech count for the entry and frames off it against; so does speech in the
    // second after it, up to the next entry: an entry laid on a longer sentence fits worse than
    // one laid on its own.
    std::int64_t entryScore(std::size_t i, double ratio, std::int64_t offset) const {
        if (spans[i].finish <= spans[i].start)
            return 0;
        const double shift = double(offset) / kFrame;
        const std::int64_t from = nearest(ratio * starts[i] + shift);
        const std::int64_t to = nearest(ratio * finishes[i] + shift);
        std::int64_t gapEnd = to + kSilenceAfter;
        if (i + 1 < spans.size())
            gapEnd = std::min(gapEnd, nearest(ratio * starts[i + 1] + shift));
        const std::int64_t gap = std::max<std::int64_t>(0, gapEnd - to);
        return 2 * sums.speechIn(from, to) - (to - from) + gap -
               2 * (gap > 0 ? sums.speechIn(to, gapEnd) : 0);
    }

    // The entries' frames on speech and in all, for the agreement.
    std::pair<std::int64_t, std::int64_t> covered(const std::vector<SyncPart>& parts,
                                                  double ratio) const {
        std::int64_t on = 0;
        std::int64_t all = 0;
        for (const SyncPart& part : parts) {
            const double shift = double(part.offset) / kFrame;
            for (int i = part.first; i <= part.last; ++i) {
                const auto k = static_cast<std::size_t>(i);
                if (spans[k].finish <= spans[k].start)
                    continue;
                const std::int64_t from = nearest(ratio * starts[k] + shift);
                const std::int64_t to = nearest(ratio * finishes[k] + shift);
                on += sums.speechIn(from, to);
                all += std::max<std::int64_t>(0, to - from);
            }
        }
        return {on, all};
    }

    struct Placement {
        std::int64_t offset = 0;
        std::int64_t score = std::numeric_limits<std::int64_t>::min();
    };

    // The best offset of entries [first, last] within `reach` of `around`, not below `lowest`,
    // in steps of `step`, reading every `stride`th entry.
    Placement scan(std::size_t first, std::size_t last, double ratio, std::int64_t around,
                   std::int64_t reach, std::int64_t step, std::int64_t lowest,
                   std::size_t stride) const {
        Placement best;
        const std::int64_t from = std::max(around - reach, lowest);
        for (std::int64_t offset = from; offset <= std::max(from, around + reach); offset += step) {
            std::int64_t score = 0;
            for (std::size_t i = first; i <= last; i += stride)
                score += entryScore(i, ratio, offset);
            // The nearer of equal scores: the middle of a plateau, not its edge.
            if (score > best.score || (score == best.score && std::abs(offset - around) <
                                                                  std::abs(best.offset - around))) {
                best.score = score;
                best.offset = offset;
            }
        }
        return best;
    }

    // As scan() to the frame, but far reaches are searched in coarse steps first.
    Placement bestOffset(std::size_t first, std::size_t last, double ratio, std::int64_t around,
                         std::int64_t reach, std::int64_t lowest, std::size_t stride = 1) const {
        if (reach > kCoarseStepReach) {
            around = scan(first, last, ratio, around, reach, kCoarseStep, lowest, stride).offset;
            reach = kCoarseStep;
        }
        return scan(first, last, ratio, around, reach, kFrame, lowest, stride);
    }
};

bool isUsualRatio(double ratio) {
    for (const double from : kUsualRates) {
        for (const double to : kUsualRates) {
            if (from / to == ratio)
                return true;
        }
    }
    return false;
}

// How many of the first candidates are usual ratios.
std::size_t usualRatiosAmong(const std::vector<double>& candidates) {
    std::size_t count = 0;
    while (count < candidates.size() && isUsualRatio(candidates[count]))
        ++count;
    return count;
}

// The usual ratios first, then the steps around `around`.
std::vector<double> fineRatios(double around, double reach, double step) {
    std::vector<double> ratios;
    for (const double from : kUsualRates) {
        for (const double to : kUsualRates) {
            const double usual = from / to;
            if (std::abs(usual / around - 1) <= reach &&
                std::find(ratios.begin(), ratios.end(), usual) == ratios.end())
                ratios.push_back(usual);
        }
    }
    const auto steps = static_cast<int>(std::lround(reach / step));
    for (int k = -steps; k <= steps; ++k)
        ratios.push_back(around * (1 + k * step));
    return ratios;
}

// The strongest peaks of the correlation, far enough apart to be different places.
std::vector<std::int64_t> candidateOffsets(const SpeechCorrelation::Lags& lags, std::int64_t best) {
    std::vector<std::size_t> order(lags.values.size());
    for (std::size_t k = 0; k < order.size(); ++k)
        order[k] = k;
    const std::size_t keep = std::min<std::size_t>(order.size(), 4096);
    std::partial_sort(
        order.begin(), order.begin() + static_cast<std::ptrdiff_t>(keep), order.end(),
        [&](std::size_t a, std::size_t b) { return lags.values[a] > lags.values[b]; });
    std::vector<std::int64_t> offsets{best};
    const float top = keep > 0 ? lags.values[order[0]] : 0;
    for (std::size_t k = 0; k < keep && offsets.size() < kMostCandidates; ++k) {
        const float value = lags.values[order[k]];
        if (value < top * kCandidateShare || value <= 0)
            break;
        const std::int64_t offset = lags.offsetAt(order[k]);
        const bool apart = std::all_of(offsets.begin(), offsets.end(), [&](std::int64_t other) {
            return std::abs(other - offset) >= kCandidateSpacing;
        });
        if (apart)
            offsets.push_back(offset);
    }
    return offsets;
}

// Each entry takes one of the candidate offsets; the offset changes only where that gains more
// than kPartPenalty, and never so that an entry would come to overlap the one before.
std::vector<SyncPart> partsOf(const Search& search, double ratio,
                              const std::vector<std::int64_t>& candidates) {
    const std::size_t n = search.spans.size();
    const std::size_t k = candidates.size();
    std::vector<std::int64_t> totals(k, 0);
    std::vector<std::int64_t> next(k);
    std::vector<std::uint8_t> from(n * k, 0);
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t c = 0; c < k; ++c) {
            // Within a coarse step of the candidate, which is no finer.
            std::int64_t score = std::numeric_limits<std::int64_t>::min();
            for (std::int64_t d = -SpeechCorrelation::kStepMilliseconds / 2;
                 d <= SpeechCorrelation::kStepMilliseconds / 2; d += kFrame)
                score = std::max(score, search.entryScore(i, ratio, candidates[c] + d));
            std::size_t bestPrevious = c;
            std::int64_t bestTotal = totals[c];
            if (i > 0) {
                for (std::size_t p = 0; p < k; ++p) {
                    if (p == c)
                        continue;
                    const std::int64_t previousFinish =
                        mapped(search.spans[i - 1].finish, ratio, candidates[p]);
                    const std::int64_t start = mapped(search.spans[i].start, ratio, candidates[c]);
                    if (previousFinish > start)
                        continue;
                    if (totals[p] - kPartPenalty > bestTotal) {
                        bestTotal = totals[p] - kPartPenalty;
                        bestPrevious = p;
                    }
                }
            }
            next[c] = bestTotal + score;
            from[i * k + c] = static_cast<std::uint8_t>(bestPrevious);
        }
        totals.swap(next);
    }
    std::size_t c =
        static_cast<std::size_t>(std::max_element(totals.begin(), totals.end()) - totals.begin());
    std::vector<SyncPart> parts;
    for (std::size_t i = n; i-- > 0;) {
        if (parts.empty() || parts.back().offset != candidates[c])
            parts.push_back({static_cast<int>(i), static_cast<int>(i), candidates[c]});
        else
            parts.back().first = static_cast<int>(i);
        c = from[i * k + c];
    }
    std::reverse(parts.begin(), parts.end());
    return parts;
}

std::size_t strideFor(std::size_t count) {
    return std::max<std::size_t>(1, count / kMostSampled);
}

} // namespace

SyncFinding findSynchronisation(std::span<const TimeSpan> spans,
                                std::span<const std::uint8_t> speech) {
    SyncFinding finding;
    std::int64_t listStart = std::numeric_limits<std::int64_t>::max();
    std::int64_t listEnd = 0;
    for (const TimeSpan& span : spans) {
        if (span.finish <= span.start)
            continue;
        listStart = std::min(listStart, span.start);
        listEnd = std::max(listEnd, span.finish);
    }
    if (listEnd == 0)
        return finding;
    const SpeechSums sums(speech);
    finding.chance = sums.frames() > 0 ? double(sums.total()) / double(sums.frames()) : 0;
    const Search search{spans, sums};
    const std::vector<SyncPart> asTheyAre{{0, static_cast<int>(spans.size()) - 1, 0}};
    const auto agreementOf = [&](const std::vector<SyncPart>& parts, double ratio) {
        const auto [on, all] = search.covered(parts, ratio);
        return all > 0 ? double(on) / double(all) : 0;
    };
    finding.agreementBefore = agreementOf(asTheyAre, 1);
    if (sums.total() < kLeastSpeechFrames) {
        finding.verdict = SyncVerdict::NoSpeech;
        return finding;
    }

    // Every offset at the coarse ratios.
    const double largest = *std::max_element(std::begin(kCoarseRatios), std::end(kCoarseRatios));
    const SpeechCorrelation correlation(
        speech, static_cast<std::int64_t>(std::ceil(double(listEnd) * largest * (1 + kFineReach))));
    const std::vector<SpeechCorrelation::Lags> coarse = correlation.correlate(spans, kCoarseRatios);
    double ratio = 1;
    std::int64_t offset = 0;
    float bestValue = -std::numeric_limits<float>::infinity();
    for (const SpeechCorrelation::Lags& lags : coarse) {
        const auto peak = std::max_element(lags.values.begin(), lags.values.end());
        if (peak != lags.values.end() && *peak > bestValue) {
            bestValue = *peak;
            ratio = lags.ratio;
            offset = lags.offsetAt(static_cast<std::size_t>(peak - lags.values.begin()));
        }
    }

    // The ratio finer, each part turning about its middle so that its offset stays near.
    const auto refineRatio = [&](std::vector<SyncPart>& parts, double reach, double step,
                                 std::int64_t offsetReach) {
        double bestRatio = ratio;
        std::int64_t bestScore = std::numeric_limits<std::int64_t>::min();
        std::vector<std::int64_t> bestOffsets;
        bool bestIsUsual = false;
        const std::vector<double> candidates = fineRatios(ratio, reach, step);
        const std::size_t usualCount = usualRatiosAmong(candidates);
        std::vector<std::int64_t> offsets(parts.size());
        for (std::size_t k = 0; k < candidates.size(); ++k) {
            const double candidate = candidates[k];
            const bool usual = k < usualCount;
            std::int64_t score = 0;
            for (std::size_t p = 0; p < parts.size(); ++p) {
                const auto first = static_cast<std::size_t>(parts[p].first);
                const auto lastOfPart = static_cast<std::size_t>(parts[p].last);
                const double middle = double(spans[first].start + spans[lastOfPart].finish) / 2;
                const auto around = parts[p].offset + std::llround((ratio - candidate) * middle);
                const Search::Placement placed = search.bestOffset(
                    first, lastOfPart, candidate, around, offsetReach,
                    std::numeric_limits<std::int64_t>::min(), strideFor(lastOfPart - first + 1));
                score += placed.score;
                offsets[p] = placed.offset;
            }
            // A ratio between the usual ones must do clearly better than they do: a few
            // entries rounded to the next frame are no evidence.
            const std::int64_t margin =
                bestIsUsual && !usual
                    ? std::max<std::int64_t>(4, std::llabs(bestScore) / kUsualPreference)
                    : 0;
            if (bestScore == std::numeric_limits<std::int64_t>::min() ||
                score > bestScore + margin) {
                bestScore = score;
                bestRatio = candidate;
                bestOffsets = offsets;
                bestIsUsual = usual;
            }
        }
        ratio = bestRatio;
        for (std::size_t p = 0; p < parts.size(); ++p)
            parts[p].offset = bestOffsets[p];
    };
    std::vector<SyncPart> whole{{0, static_cast<int>(spans.size()) - 1, offset}};
    refineRatio(whole, kFineReach, kFineStep, kRatioOffsetReach);
    refineRatio(whole, kFineStep, kFinestStep, kFinestRatioOffsetReach);
    offset = whole.front().offset;

    // The places where the offset changes, among the peaks at that ratio; with them found, the
    // ratio once more, since a part at another offset pulled it while the list was one.
    const std::array<double, 1> chosen{ratio};
    const std::vector<SpeechCorrelation::Lags> atRatio = correlation.correlate(spans, chosen);
    std::vector<SyncPart> parts = partsOf(search, ratio, candidateOffsets(atRatio.front(), offset));
    if (parts.size() > 1) {
        refineRatio(parts, kFineReach, kFineStep, kRatioOffsetReach);
        refineRatio(parts, kFineStep, kFinestStep, kFinestRatioOffsetReach);
    }

    // Each part's offset to the frame, never so that it would overlap the part before.
    std::int64_t lowest = std::numeric_limits<std::int64_t>::min() / 4;
    for (SyncPart& part : parts) {
        const auto first = static_cast<std::size_t>(part.first);
        const auto lastOfPart = static_cast<std::size_t>(part.last);
        if (part.first > 0) {
            const SyncPart& before = (&part)[-1];
            lowest = mapped(spans[first - 1].finish, ratio, before.offset) -
                     std::llround(ratio * double(spans[first].start));
        }
        part.offset = search
                          .bestOffset(first, lastOfPart, ratio, part.offset, kOffsetReach, lowest,
                                      strideFor(lastOfPart - first + 1))
                          .offset;
    }

    finding.ratio = ratio;
    finding.parts = std::move(parts);
    finding.agreement = agreementOf(finding.parts, ratio);
    const double confidence =
        finding.chance < 1 ? (finding.agreement - finding.chance) / (1 - finding.chance) : 0;
    finding.verdict =
        confidence >= kLeastConfidence ? SyncVerdict::Found : SyncVerdict::PoorAgreement;
    return finding;
}

Synchronisation synchronise(const EntryList& entries, std::span<const std::uint8_t> speech) {
    std::vector<TimeSpan> spans(static_cast<std::size_t>(entries.count()));
    for (int i = 0; i < entries.count(); ++i) {
        const SubtitleEntry& entry = entries.at(i);
        spans[static_cast<std::size_t>(i)] = {millisecondsOf(entry.startSeconds),
                                              millisecondsOf(entry.finishSeconds)};
    }
    Synchronisation result;
    result.finding = findSynchronisation(spans, speech);
    if (result.finding.verdict != SyncVerdict::Found)
        return result;
    Retiming& retiming = result.retiming;
    for (const SyncPart& part : result.finding.parts) {
        for (int i = part.first; i <= part.last; ++i) {
            const TimeSpan& old = spans[static_cast<std::size_t>(i)];
            const std::int64_t start = mapped(old.start, result.finding.ratio, part.offset);
            const std::int64_t finish = mapped(old.finish, result.finding.ratio, part.offset);
            if (start == old.start && finish == old.finish)
                continue;
            if (start < 0 || finish < 0 || start > kLastMillisecond || finish > kLastMillisecond) {
                retiming = {RetimeRefusal::OutOfRange, {}};
                return result;
            }
            retiming.times.push_back(
                {i, static_cast<std::int32_t>(start), static_cast<std::int32_t>(finish)});
        }
    }
    retiming.refusal = checkNewTimes(entries, retiming.times);
    if (retiming.refusal != RetimeRefusal::None)
        retiming.times.clear();
    return result;
}

std::string_view verdictMessage(SyncVerdict verdict) {
    switch (verdict) {
    case SyncVerdict::Found:
        return {};
    case SyncVerdict::NoEntries:
        return messages::kSyncNoEntries;
    case SyncVerdict::NoSpeech:
        return messages::kSyncNoSpeech;
    case SyncVerdict::PoorAgreement:
        return messages::kSyncPoorAgreement;
    }
    return {};
}

RatePair usualRatesOf(double ratio) {
    for (std::size_t from = 0; from < std::size(kUsualRates); ++from) {
        for (std::size_t to = 0; to < std::size(kUsualRates); ++to) {
            if (from != to && std::abs(kUsualRates[from] / kUsualRates[to] - ratio) < 1e-9)
                return {kUsualRateNames[from], kUsualRateNames[to]};
        }
    }
    return {};
}

std::vector<std::string> describeParts(const SyncFinding& finding) {
    std::vector<std::string> lines;
    const RatePair rates = usualRatesOf(finding.ratio);
    char ratio[96];
    if (rates.from.empty())
        std::snprintf(ratio, sizeof ratio, "%.6f", finding.ratio);
    else
        std::snprintf(ratio, sizeof ratio, "%.6f (%s to %s)", finding.ratio, rates.from.c_str(),
                      rates.to.c_str());
    for (std::size_t k = 0; k < finding.parts.size(); ++k) {
        const SyncPart& part = finding.parts[k];
        char line[256];
        std::snprintf(line, sizeof line, messages::kSyncPartLine.data(), int(k + 1), part.first + 1,
                      part.last + 1, part.offset >= 0 ? '+' : '-',
                      double(std::abs(part.offset)) / 1000, ratio, finding.agreement * 100,
                      finding.chance * 100);
        lines.emplace_back(line);
    }
    return lines;
}
