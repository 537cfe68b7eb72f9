#pragma once

#include <string>

class QLineEdit;
class QWidget;
struct SubtitleEntry;
class TextCharset;

// The four fields an entry is composed in: its two lines of text and its start and finish times,
// each as the user typed it. Times go in as time texts; what comes out is read as "Add text to
// the grid" reads it.
class EntryFields {
public:
    // Makes the four fields in `parent`, which places them.
    explicit EntryFields(QWidget* parent);

    QLineEdit* firstLine() const { return m_firstLine; }
    QLineEdit* secondLine() const { return m_secondLine; }
    QLineEdit* start() const { return m_start; }
    QLineEdit* finish() const { return m_finish; }

    void clear();
    void clearTexts();
    void showStart(double seconds);
    void showFinish(double seconds);
    void showSpan(double start, double finish);
    // The entry's times and lines, the lines read in the list's character set.
    void showEntry(const SubtitleEntry& entry, const TextCharset& charset);

    // The seconds of a time field; one that is no time raises the very error Add raises for it.
    double startSeconds() const;
    double finishSeconds() const;

    // What the fields hold, in UTF-8, for the document to read as it reads typed text.
    std::string startText() const;
    std::string finishText() const;
    std::string firstLineText() const;
    std::string secondLineText() const;

private:
    QLineEdit* m_firstLine;
    QLineEdit* m_secondLine;
    QLineEdit* m_start;
    QLineEdit* m_finish;
};
