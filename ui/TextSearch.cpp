#include "ui/TextSearch.h"

#include <QStringDecoder>

#include <algorithm>

namespace {

// Entries whose lines a plain-text search reads into one text at a time.
constexpr int kChunkEntries = 2048;

// Decoded text is always well-formed UTF-16, so no search needs to check it first (which each
// search through a long text would otherwise do from its start).
constexpr auto kMatchType = QRegularExpression::NormalMatch;
constexpr auto kChecked = QRegularExpression::DontCheckSubjectStringMatchOption;

// Appends the bytes as displayText() reads them, without a text of their own in between.
void appendDecoded(QString& out, const TextCharset& charset, std::string_view bytes) {
    const qsizetype at = out.size();
    // No set here gives more characters than bytes.
    out.resize(at + static_cast<qsizetype>(bytes.size()));
    QChar* end = out.data() + at;
    if (charset.isUtf8()) {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        end = utf8.appendToBuffer(end, QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    } else {
        for (const char b : bytes)
            *end++ = QChar(static_cast<char16_t>(charset.character(static_cast<unsigned char>(b))));
    }
    out.resize(end - out.data());
}

void decodeInto(QString& out, const TextCharset& charset, std::string_view bytes) {
    out.resize(0);
    appendDecoded(out, charset, bytes);
}

// The lines of a run of entries as one text, each line followed by a line end. Text that is no
// expression matches no line end, and a line end stands to a whole word's test as a line's own
// ends do, so one search through it finds what a search through each line would.
struct Chunk {
    QString text;
    // Where each line starts, the first and second line of each entry, and where the text ends.
    std::vector<qsizetype> starts;
    int first = 0;

    void fill(const EntryList& entries, const TextCharset& charset, int from, int to) {
        first = from;
        text.resize(0);
        starts.clear();
        for (int i = from; i <= to; ++i) {
            const SubtitleEntry& entry = entries.at(i);
            for (const ByteString* line : {&entry.firstLine, &entry.secondLine}) {
                starts.push_back(text.size());
                appendDecoded(text, charset, *line);
                text += u'\n';
            }
        }
        starts.push_back(text.size());
    }
    // The line, counted from the chunk's first, that holds the position.
    std::size_t lineAt(qsizetype position) const {
        return static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), position) -
                                        starts.begin() - 1);
    }
    QStringView line(std::size_t index) const {
        return QStringView(text).mid(starts[index], starts[index + 1] - starts[index] - 1);
    }
};

QRegularExpression expressionFor(const SearchOptions& options) {
    QString pattern =
        options.regularExpression ? options.text : QRegularExpression::escape(options.text);
    if (options.wholeWords)
        pattern = QStringLiteral("(?<!\\w)(?:%1)(?!\\w)").arg(pattern);
    // Letters beyond ASCII are letters to \w and to case folding alike.
    QRegularExpression::PatternOptions flags =
        QRegularExpression::UseUnicodePropertiesOption | QRegularExpression::MultilineOption;
    if (!options.matchCase)
        flags |= QRegularExpression::CaseInsensitiveOption;
    QRegularExpression expression(pattern, flags);
    expression.optimize();
    return expression;
}

// The replacement for one match: \N (up to two digits) stands for capture N and \\ for a
// backslash; any other backslash is itself.
void appendReplacement(QString& out, const QString& replacement,
                       const QRegularExpressionMatch& match) {
    for (qsizetype i = 0; i < replacement.size(); ++i) {
        const QChar c = replacement[i];
        if (c != u'\\' || i + 1 == replacement.size()) {
            out += c;
            continue;
        }
        const QChar next = replacement[i + 1];
        if (next == u'\\') {
            out += next;
            ++i;
        } else if (next.isDigit()) {
            int number = next.digitValue();
            ++i;
            if (i + 1 < replacement.size() && replacement[i + 1].isDigit() &&
                number * 10 + replacement[i + 1].digitValue() <= match.lastCapturedIndex()) {
                number = number * 10 + replacement[i + 1].digitValue();
                ++i;
            }
            out += match.captured(number);
        } else {
            out += c;
        }
    }
}

// Whether a search through many lines at once finds a match starting wherever a search of one
// line alone finds one. A line end beside a line can only add matches, unless the expression
// asks where its text ends or what does not follow or precede (\A \z \Z \G \K, negative
// look-arounds), takes what it takes for good (atomic groups, possessive quantifiers, verbs), or
// sets options inline; such expressions are searched a line at a time. What this flags without
// need ("\\z") only costs time.
bool findsEveryLinesMatch(const QString& expression) {
    static const QRegularExpression unsafe(
        QStringLiteral(R"(\\[AzZGK]|\(\?(?![:=#|'P]|<=|<[A-Za-z_])|\(\*|[*+?}]\+)"));
    return !unsafe.match(expression).hasMatch();
}

EntryRange clipped(EntryRange range, const EntryList& entries) {
    return {std::max(range.first, 0), std::min(range.last, entries.count() - 1)};
}

} // namespace

TextSearch::TextSearch(const SearchOptions& options)
    : m_expression(expressionFor(options)), m_regularExpression(options.regularExpression),
      m_throughLines(!options.regularExpression || findsEveryLinesMatch(options.text)),
      m_valid(!options.text.isEmpty() && m_expression.isValid()) {}

bool TextSearch::matches(const SubtitleEntry& entry, const TextCharset& charset) const {
    QString line;
    for (const ByteString* text : {&entry.firstLine, &entry.secondLine}) {
        decodeInto(line, charset, *text);
        if (m_expression.match(line, 0, kMatchType, kChecked).hasMatch())
            return true;
    }
    return false;
}

std::optional<int> TextSearch::findIn(const EntryList& entries, const TextCharset& charset,
                                      int from, int to) const {
    if (!m_throughLines) {
        QString line;
        for (int i = from; i <= to; ++i) {
            for (const ByteString* text : {&entries.at(i).firstLine, &entries.at(i).secondLine}) {
                decodeInto(line, charset, *text);
                if (m_expression.match(line, 0, kMatchType, kChecked).hasMatch())
                    return i;
            }
        }
        return std::nullopt;
    }
    Chunk chunk;
    for (int first = from; first <= to; first += kChunkEntries) {
        chunk.fill(entries, charset, first, std::min(to, first + kChunkEntries - 1));
        for (qsizetype offset = 0;;) {
            const QRegularExpressionMatch match =
                m_expression.match(chunk.text, offset, kMatchType, kChecked);
            if (!match.hasMatch())
                break;
            const std::size_t line = chunk.lineAt(match.capturedStart());
            // An expression's match there may reach into the next line; the line alone decides.
            if (!m_regularExpression || lineMatches(chunk.line(line)))
                return first + static_cast<int>(line / 2);
            offset = chunk.starts[line + 1];
        }
    }
    return std::nullopt;
}

bool TextSearch::lineMatches(QStringView line) const {
    return m_expression.match(line, 0, kMatchType, kChecked).hasMatch();
}

std::optional<int> TextSearch::find(const EntryList& entries, const TextCharset& charset,
                                    EntryRange range, int from) const {
    range = clipped(range, entries);
    if (!m_valid || range.first > range.last)
        return std::nullopt;
    if (from < range.first || from > range.last)
        from = range.first;
    if (const std::optional<int> found = findIn(entries, charset, from, range.last))
        return found;
    return from > range.first ? findIn(entries, charset, range.first, from - 1) : std::nullopt;
}

std::optional<QString> TextSearch::replaced(QStringView line, const QString& replacement) const {
    QString out;
    qsizetype copied = 0;
    bool found = false;
    QRegularExpressionMatchIterator matches =
        m_expression.globalMatch(line, 0, kMatchType, kChecked);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        found = true;
        out += line.mid(copied, match.capturedStart() - copied);
        if (m_regularExpression)
            appendReplacement(out, replacement, match);
        else
            out += replacement;
        copied = match.capturedEnd();
    }
    if (!found)
        return std::nullopt;
    out += line.mid(copied);
    return out;
}

namespace {

// Collects an entry's new lines: a line without a match keeps its bytes, also those its set
// cannot read; a changed line goes into the set, which may not hold it.
class EntryReplacement {
public:
    EntryReplacement(const SubtitleEntry& entry, const TextCharset& charset)
        : m_entry(entry), m_charset(charset) {}
    // False when the set cannot hold the line.
    bool setLine(int line, const QString& text) {
        // Text from a QString is well-formed UTF-8, which a UTF-8 list takes as it is.
        const std::optional<std::string> bytes =
            m_charset.isUtf8() ? text.toStdString() : m_charset.fromUtf8(text.toStdString());
        if (!bytes)
            return false;
        (line == 0 ? m_first : m_second) = *bytes;
        return true;
    }
    // The replacement, when either line's bytes changed.
    std::optional<TextReplacement> done(int index) {
        std::string first = m_first ? std::move(*m_first) : std::string(m_entry.firstLine.view());
        std::string second =
            m_second ? std::move(*m_second) : std::string(m_entry.secondLine.view());
        if (first == m_entry.firstLine.view() && second == m_entry.secondLine.view())
            return std::nullopt;
        return TextReplacement{index, std::move(first), std::move(second)};
    }

private:
    const SubtitleEntry& m_entry;
    const TextCharset& m_charset;
    std::optional<std::string> m_first;
    std::optional<std::string> m_second;
};

} // namespace

ReplacedTexts TextSearch::replaceAll(const EntryList& entries, const TextCharset& charset,
                                     EntryRange range, const QString& replacement) const {
    ReplacedTexts result;
    range = clipped(range, entries);
    if (!m_valid)
        return result;
    const auto refuse = [&result] {
        result.replacements.clear();
        result.notInCharset = true;
        return result;
    };
    if (m_regularExpression) {
        // Each entry that may hold a match replaced a line at a time.
        const auto replaceIn = [&](int i, QStringView first, QStringView second) {
            const SubtitleEntry& entry = entries.at(i);
            EntryReplacement replacing(entry, charset);
            for (int l = 0; l < 2; ++l) {
                if (const std::optional<QString> changed =
                        replaced(l == 0 ? first : second, replacement);
                    changed && !replacing.setLine(l, *changed))
                    return false;
            }
            if (std::optional<TextReplacement> r = replacing.done(i))
                result.replacements.push_back(std::move(*r));
            return true;
        };
        if (!m_throughLines) {
            QString first;
            QString second;
            for (int i = range.first; i <= range.last; ++i) {
                decodeInto(first, charset, entries.at(i).firstLine);
                decodeInto(second, charset, entries.at(i).secondLine);
                if (!replaceIn(i, first, second))
                    return refuse();
            }
            return result;
        }
        Chunk chunk;
        for (int first = range.first; first <= range.last; first += kChunkEntries) {
            chunk.fill(entries, charset, first, std::min(range.last, first + kChunkEntries - 1));
            for (qsizetype offset = 0;;) {
                const QRegularExpressionMatch match =
                    m_expression.match(chunk.text, offset, kMatchType, kChecked);
                if (!match.hasMatch())
                    break;
                const std::size_t entry = chunk.lineAt(match.capturedStart()) / 2;
                if (!replaceIn(first + static_cast<int>(entry), chunk.line(2 * entry),
                               chunk.line(2 * entry + 1)))
                    return refuse();
                offset = chunk.starts[2 * entry + 2];
            }
        }
        return result;
    }
    // Plain text: matches found through a chunk of lines at once, and each line that has some
    // made anew from its pieces.
    Chunk chunk;
    QString line;
    for (int first = range.first; first <= range.last; first += kChunkEntries) {
        chunk.fill(entries, charset, first, std::min(range.last, first + kChunkEntries - 1));
        qsizetype offset = 0;
        QRegularExpressionMatch match =
            m_expression.match(chunk.text, offset, kMatchType, kChecked);
        while (match.hasMatch()) {
            const std::size_t firstLine = chunk.lineAt(match.capturedStart()) & ~std::size_t{1};
            const int index = chunk.first + static_cast<int>(firstLine / 2);
            const SubtitleEntry& entry = entries.at(index);
            EntryReplacement replacing(entry, charset);
            // Each line of the entry with its matches replaced, the matches found in order.
            for (std::size_t l = firstLine; l < firstLine + 2; ++l) {
                const qsizetype start = chunk.starts[l];
                const qsizetype end = chunk.starts[l + 1] - 1;
                if (!match.hasMatch() || match.capturedStart() >= end)
                    continue;
                line.resize(0);
                qsizetype copied = start;
                while (match.hasMatch() && match.capturedStart() < end) {
                    line += QStringView(chunk.text).mid(copied, match.capturedStart() - copied);
                    line += replacement;
                    copied = match.capturedEnd();
                    match = m_expression.match(chunk.text, copied, kMatchType, kChecked);
                }
                line += QStringView(chunk.text).mid(copied, end - copied);
                if (!replacing.setLine(static_cast<int>(l - firstLine), line))
                    return refuse();
            }
            if (std::optional<TextReplacement> r = replacing.done(index))
                result.replacements.push_back(std::move(*r));
        }
    }
    return result;
}
