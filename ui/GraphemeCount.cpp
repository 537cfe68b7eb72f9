#include "ui/GraphemeCount.h"

#include <QString>
#include <QTextBoundaryFinder>

namespace {

bool regionalIndicatorAt(const QString& text, qsizetype at) {
    if (at + 1 >= text.size() || !text[at].isHighSurrogate() || !text[at + 1].isLowSurrogate())
        return false;
    const char32_t c = QChar::surrogateToUcs4(text[at], text[at + 1]);
    return c >= 0x1F1E6 && c <= 0x1F1FF;
}

} // namespace

std::size_t countGraphemeClusters(std::string_view utf8) {
    const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    // Regional indicators pair up into flags from the start of their run. Qt 6.4 loses count of
    // them after an emoji sequence and splits a flag there, so inside a run the pairs decide.
    for (qsizetype at = 0; at < text.size();) {
        if (!regionalIndicatorAt(text, at)) {
            ++at;
            continue;
        }
        const qsizetype runStart = at;
        int indicators = 0;
        for (; regionalIndicatorAt(text, at); at += 2)
            ++indicators;
        for (int i = 1; i < indicators; ++i) {
            finder.setPosition(runStart + 2 * i);
            count += (i % 2 == 0 ? 1 : 0) - (finder.isAtBoundary() ? 1 : 0);
        }
    }
    return static_cast<std::size_t>(count);
}
