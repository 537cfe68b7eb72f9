#pragma once

#include "core/SubtitleDocument.h"

#include <QRegularExpression>
#include <QString>

#include <optional>
#include <vector>

// What to look for in the entries' lines, as the find dialog asks for it.
struct SearchOptions {
    QString text;
    bool matchCase = false;
    // A match must not have a letter, digit or underscore right before or after it.
    bool wholeWords = false;
    // `text` is a regular expression, and \1 ... \99 in a replacement stand for its captures.
    bool regularExpression = false;
};

// What Replace all would give the entries: their new lines in the list's character set, or
// nothing at all when a line would hold a character that the set has no byte for.
struct ReplacedTexts {
    std::vector<TextReplacement> replacements;
    bool notInCharset = false;
};

// Finds and replaces in the lines of a list as its character set reads them. Each line is
// searched on its own, so no match reaches from one line into the other, and ^ and $ stand for
// the line's ends.
class TextSearch {
public:
    explicit TextSearch(const SearchOptions& options);

    // Whether the text can be searched for; error() says why not.
    bool isValid() const { return m_valid; }
    QString error() const { return m_expression.errorString(); }

    // Whether either line of the entry holds a match.
    bool matches(const SubtitleEntry& entry, const TextCharset& charset) const;
    // The first entry from `from` to the end of `range`, then from its start, whose lines hold
    // a match; none when no entry of the range does.
    std::optional<int> find(const EntryList& entries, const TextCharset& charset, EntryRange range,
                            int from) const;
    // Every match in the lines of the range's entries replaced by `replacement`; only entries
    // whose bytes change are named.
    ReplacedTexts replaceAll(const EntryList& entries, const TextCharset& charset, EntryRange range,
                             const QString& replacement) const;

private:
    // The first entry from `from` to `to` with a match.
    std::optional<int> findIn(const EntryList& entries, const TextCharset& charset, int from,
                              int to) const;
    bool lineMatches(QStringView line) const;
    // The line with every match replaced; none when it has no match.
    std::optional<QString> replaced(QStringView line, const QString& replacement) const;

    QRegularExpression m_expression;
    bool m_regularExpression;
    // Whether entries are searched through many lines at once, and matches there tried again in
    // their line alone when the text is an expression.
    bool m_throughLines;
    bool m_valid;
};
