/*
 * Walks the entry list in parts, turns the lines into display text, looks up their words and
 * gathers the unknown ones, then searches suggestions for each distinct unknown word. run() emits
 * checked() between the two stages: the findings and m_complete are not written after it, so they
 * are read without a lock, while the suggestions still grow and go through m_mutex. A cancelled
 * check or a changed list leaves m_complete false, and the second stage is skipped.
 */
#include "ui/SpellingCheck.h"

#include "ui/DisplayText.h"

#include <string>
#include <utility>

namespace {

// Entries read under one lock: short enough that the GUI thread, which may wait for the lock to
// change the list, never waits long.
constexpr std::size_t kPart = 1024;

} // namespace

SpellingCheck::SpellingCheck(const EntryList& entries, TextCharset charset,
                             std::shared_ptr<const SpellChecker> checker,
                             std::shared_ptr<const QSet<QString>> personal, KnownWords known,
                             QObject* parent)
    : QThread(parent), m_entries(entries), m_charset(std::move(charset)),
      m_checker(std::move(checker)), m_personal(std::move(personal)), m_known(std::move(known)),
      m_version(entries.version()) {}

SpellingCheck::~SpellingCheck() {
    // The thread uses the members, so it must have ended before they are destroyed.
    cancel();
    wait();
}

std::vector<SpellingFinding> SpellingCheck::takeFindings() {
    return std::move(m_findings);
}

QHash<QString, QStringList> SpellingCheck::takeSuggestions() {
    const std::lock_guard lock(m_mutex);
    // Leaves an empty map behind, so a suggestion is handed over once while the thread goes on
    // filling.
    return std::exchange(m_suggestions, {});
}

void SpellingCheck::run() {
    check();
    emit checked();
    if (m_complete)
        suggest();
}

void SpellingCheck::check() {
    std::vector<std::string> lines;
    QSet<QString> unknown;
    for (std::size_t first = 0;; first += kPart) {
        lines.clear();
        const bool same = m_entries.readPart(m_version, first, kPart, [&](const SubtitleEntry& e) {
            lines.emplace_back(e.firstLine.view());
            lines.emplace_back(e.secondLine.view());
        });
        if (!same || m_cancelled)
            return;
        // An empty part lies past the end: 1500 entries are read from 0 and 1024, and the read
        // from 2048 ends the loop.
        if (lines.empty())
            break;
        for (std::size_t i = 0; i < lines.size(); i += 2) {
            // Two lines were stored for an entry: in the part from 1024, i = 6 is entry 1027.
            const int entry = static_cast<int>(first + i / 2);
            const std::size_t foundBefore = m_findings.size();
            for (const std::string* bytes : {&lines[i], &lines[i + 1]}) {
                const QString line = displayText(m_charset, *bytes);
                for (const WordSpan& span : wordsIn(line)) {
                    const QString word = line.mid(span.start, span.length);
                    auto known = m_known.constFind(word);
                    if (known == m_known.constEnd())
                        known = m_known.insert(word, m_personal->contains(word) ||
                                                         m_checker->isKnown(word));
                    if (*known)
                        continue;
                    // Each word once an entry.
                    bool seen = false;
                    // Looks back only to this entry's first finding, so a word in both its lines
                    // makes one row, and the same word in another entry makes its own.
                    for (std::size_t f = foundBefore; f < m_findings.size() && !seen; ++f)
                        seen = m_findings[f].word == word;
                    if (seen)
                        continue;
                    m_findings.push_back({entry, word});
                    if (!unknown.contains(word)) {
                        unknown.insert(word);
                        m_unknownWords << word;
                    }
                }
            }
        }
    }
    m_complete = true;
}

void SpellingCheck::suggest() {
    for (const QString& word : std::as_const(m_unknownWords)) {
        if (m_cancelled)
            return;
        // Found outside the lock, so takeSuggestions() does not wait for a slow search.
        QStringList suggestions = m_checker->suggestions(word);
        {
            const std::lock_guard lock(m_mutex);
            m_suggestions.insert(word, std::move(suggestions));
        }
        emit suggested();
    }
}
