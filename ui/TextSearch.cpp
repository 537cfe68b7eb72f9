#include "ui/TextSearch.h"

#include <algorithm>

namespace {

// The line as displayText() reads it, into a buffer that is used again for the next line, so
// that looking through a long list allocates next to nothing.
void decodeInto(QString& out, const TextCharset& charset, std::string_view bytes) {
    const auto size = static_cast<qsizetype>(bytes.size());
    const bool ascii = std::all_of(bytes.begin(), bytes.end(),
                                   [](char b) { return static_cast<unsigned char>(b) < 0x80; });
    if (charset.isUtf8() && !ascii) {
        out = QString::fromUtf8(bytes.data(), size);
        return;
    }
    out.resize(size);
    QChar* at = out.data();
    for (const char b : bytes)
        *at++ = QChar(static_cast<char16_t>(charset.character(static_cast<unsigned char>(b))));
}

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

} // namespace

TextSearch::TextSearch(const SearchOptions& options)
    : m_expression(expressionFor(options)), m_regularExpression(options.regularExpression),
      m_valid(!options.text.isEmpty() && m_expression.isValid()) {}

bool TextSearch::matches(const SubtitleEntry& entry, const TextCharset& charset) const {
    thread_local QString line;
    for (const ByteString* text : {&entry.firstLine, &entry.secondLine}) {
        decodeInto(line, charset, *text);
        if (m_expression.match(line).hasMatch())
            return true;
    }
    return false;
}

std::optional<int> TextSearch::find(const EntryList& entries, const TextCharset& charset,
                                    EntryRange range, int from) const {
    range.first = std::max(range.first, 0);
    range.last = std::min(range.last, entries.count() - 1);
    if (!m_valid || range.first > range.last)
        return std::nullopt;
    if (from < range.first || from > range.last)
        from = range.first;
    for (int i = from; i <= range.last; ++i) {
        if (matches(entries.at(i), charset))
            return i;
    }
    for (int i = range.first; i < from; ++i) {
        if (matches(entries.at(i), charset))
            return i;
    }
    return std::nullopt;
}

QString TextSearch::replaced(const QString& line, const QString& replacement) const {
    QRegularExpressionMatchIterator matches = m_expression.globalMatch(line);
    if (!matches.hasNext())
        return line;
    QString out;
    qsizetype copied = 0;
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        out += QStringView(line).mid(copied, match.capturedStart() - copied);
        if (m_regularExpression)
            appendReplacement(out, replacement, match);
        else
            out += replacement;
        copied = match.capturedEnd();
    }
    out += QStringView(line).mid(copied);
    return out;
}

ReplacedTexts TextSearch::replaceAll(const EntryList& entries, const TextCharset& charset,
                                     EntryRange range, const QString& replacement) const {
    ReplacedTexts result;
    range.first = std::max(range.first, 0);
    range.last = std::min(range.last, entries.count() - 1);
    if (!m_valid)
        return result;
    QString line;
    for (int i = range.first; i <= range.last; ++i) {
        const SubtitleEntry& entry = entries.at(i);
        const ByteString* stored[2] = {&entry.firstLine, &entry.secondLine};
        std::optional<std::string> lines[2];
        bool changed = false;
        for (int l = 0; l < 2; ++l) {
            decodeInto(line, charset, *stored[l]);
            // A line without a match keeps its bytes, also those its set cannot read.
            if (!m_expression.match(line).hasMatch()) {
                lines[l] = std::string(stored[l]->view());
                continue;
            }
            lines[l] = charset.fromUtf8(replaced(line, replacement).toStdString());
            if (!lines[l]) {
                result.replacements.clear();
                result.notInCharset = true;
                return result;
            }
            changed = changed || *lines[l] != stored[l]->view();
        }
        if (changed)
            result.replacements.push_back({i, std::move(*lines[0]), std::move(*lines[1])});
    }
    return result;
}
