// Nuspell and Hunspell side by side on Debian's Hungarian and English dictionaries, on the same
// word lists: what loading a dictionary takes in time and heap, how many words a second each
// checks, and what a suggestion costs. The program uses the faster of the two; this shows why.
#include <hunspell/hunspell.hxx>
#include <nuspell/dictionary.hxx>

#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The clock is steady, so a change of the system time during a run can't bend or reverse a
// measured span.
double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// glibc counts blocks carved from its arenas apart from those it maps directly. A dictionary's
// large tables may land in either, so both are added.
std::size_t heapInUse() {
    return mallinfo2().uordblks + mallinfo2().hblkhd;
}

// Every `step`-th word of the dictionary, and each of them misspelt by swapping two letters in
// its middle: half known, half (mostly) unknown.
std::vector<std::string> wordList(const std::string& dic, int step) {
    std::ifstream in(dic);
    std::string line;
    std::getline(in, line); // the count
    std::vector<std::string> words;
    for (int n = 0; std::getline(in, line); ++n) {
        const std::string word = line.substr(0, line.find_first_of("/\t "));
        if (n % step != 0 || word.size() < 4)
            continue;
        words.push_back(word);
        std::string wrong = word;
        // "alma" becomes "amla", while "book" swaps into itself and stays a known word.
        std::swap(wrong[1], wrong[2]);
        words.push_back(wrong);
    }
    return words;
}

struct Figures {
    double loadSeconds = 0;
    double heapMiB = 0;
    double wordsPerSecond = 0;
    double suggestMs = 0;
    int known = 0;
};

// The loader returns an owning pointer, and the two other callables get the object itself, const
// or not as each library needs. The dictionary is freed on return, so the next library starts
// without it in the heap.
template <class Load, class Spell, class Suggest>
Figures measure(const std::vector<std::string>& words, const std::vector<std::string>& wrong,
                Load&& load, Spell&& spell, Suggest&& suggest) {
    Figures f;
    // Taken before loading, so the word lists already in memory don't count towards the
    // dictionary.
    const std::size_t heapBefore = heapInUse();
    Clock::time_point start = Clock::now();
    auto dictionary = load();
    // Read before the heap is asked about, which keeps that call out of the loading time.
    f.loadSeconds = secondsSince(start);
    // Only what is still held after loading counts, not the peak on the way: 10,485,760 bytes more
    // give 10.0 MiB.
    f.heapMiB = static_cast<double>(heapInUse() - heapBefore) / (1 << 20);
    start = Clock::now();
    for (int round = 0; round < 3; ++round)
        for (const std::string& word : words)
            f.known += spell(*dictionary, word) ? 1 : 0;
    // Three passes count each known word three times; dividing brings the figure back to one pass,
    // comparable with the size of the list.
    f.known /= 3;
    // 20,000 words in 0.5 s over the three passes make 120,000 words a second.
    f.wordsPerSecond = 3.0 * static_cast<double>(words.size()) / secondsSince(start);
    start = Clock::now();
    std::size_t suggestions = 0;
    for (const std::string& word : wrong)
        suggestions += suggest(*dictionary, word);
    f.suggestMs = 1000 * secondsSince(start) / static_cast<double>(wrong.size());
    return f;
}

} // namespace

int main(int argc, char** argv) {
    const std::string folder = argc > 1 ? argv[1] : "/usr/share/hunspell";
    std::printf("%-8s %-9s %9s %9s %14s %12s %7s\n", "language", "library", "load s", "heap MiB",
                "words/s", "suggest ms", "known");
    for (const char* language : {"hu_HU", "en_US"}) {
        const std::string base = folder + '/' + language;
        const std::vector<std::string> words = wordList(base + ".dic", 8);
        std::vector<std::string> wrong;
        for (std::size_t i = 1; i < words.size() && wrong.size() < 40; i += 997)
            wrong.push_back(words[i]);

        const Figures nu = measure(
            words, wrong,
            [&] {
                auto d = std::make_unique<nuspell::Dictionary>();
                // Nuspell is given the .aff path alone and finds the .dic of the same name beside
                // it.
                d->load_aff_dic(base + ".aff");
                return d;
            },
            [](const nuspell::Dictionary& d, const std::string& w) { return d.spell(w); },
            [](const nuspell::Dictionary& d, const std::string& w) {
                std::vector<std::string> out;
                d.suggest(w, out);
                return out.size();
            });
        const Figures hun = measure(
            words, wrong,
            [&] {
                return std::make_unique<Hunspell>((base + ".aff").c_str(), (base + ".dic").c_str());
            },
            [](Hunspell& d, const std::string& w) { return d.spell(w); },
            [](Hunspell& d, const std::string& w) { return d.suggest(w).size(); });
        for (const auto& [name, f] : {std::pair{"Nuspell", nu}, std::pair{"Hunspell", hun}})
            std::printf("%-8s %-9s %9.2f %9.1f %14.0f %12.1f %7d\n", language, name, f.loadSeconds,
                        f.heapMiB, f.wordsPerSecond, f.suggestMs, f.known);
        // Below 1, the load, heap and suggestion ratios favour Nuspell; for words a second it is
        // above 1. Loading in 0.5 s against 1.0 s prints 0.50.
        std::printf("%-8s %-9s %9.2f %9.2f %14.2f %12.2f   (Nuspell / Hunspell, %zu words)\n",
                    language, "ratio", nu.loadSeconds / hun.loadSeconds, nu.heapMiB / hun.heapMiB,
                    nu.wordsPerSecond / hun.wordsPerSecond, nu.suggestMs / hun.suggestMs,
                    words.size());
    }
    return 0;
}
