#include "ui/EntryFields.h"

#include "core/SubtitleEntry.h"
#include "core/TimeDigits.h"
#include "ui/DisplayText.h"
#include "ui/UndoKeys.h"

#include <QLineEdit>

#include <limits>

namespace {

// Only the digits of a time field make it into the list; the lines turn into the list's
// character set there.
std::string utf8(const QLineEdit* field) {
    return field->text().toUtf8().toStdString();
}

QString shownTime(const TimeDigits& digits) {
    return QString::fromStdString(timeText(digits));
}

QLineEdit* makeField(QWidget* parent) {
    auto* field = new QLineEdit(parent);
    // A line edit cuts what it is given at 32,767 characters by default; a line of a file may be
    // longer, and Replace would write the cut line back.
    field->setMaxLength(std::numeric_limits<int>::max());
    passUndoKeysWhenIdle(field);
    return field;
}

} // namespace

EntryFields::EntryFields(QWidget* parent)
    : m_firstLine(makeField(parent)), m_secondLine(makeField(parent)), m_start(makeField(parent)),
      m_finish(makeField(parent)) {}

void EntryFields::clear() {
    for (QLineEdit* field : {m_firstLine, m_start, m_finish, m_secondLine})
        field->clear();
}

void EntryFields::clearTexts() {
    m_firstLine->clear();
    m_secondLine->clear();
}

void EntryFields::showStart(double seconds) {
    m_start->setText(shownTime(digitsFromSeconds(seconds)));
}

void EntryFields::showFinish(double seconds) {
    m_finish->setText(shownTime(digitsFromSeconds(seconds)));
}

void EntryFields::showSpan(double start, double finish) {
    showStart(start);
    showFinish(finish);
}

void EntryFields::showEntry(const SubtitleEntry& entry, const TextCharset& charset) {
    m_start->setText(shownTime(entry.startDigits));
    m_finish->setText(shownTime(entry.finishDigits));
    m_firstLine->setText(displayText(charset, entry.firstLine));
    m_secondLine->setText(displayText(charset, entry.secondLine));
}

double EntryFields::startSeconds() const {
    return secondsFromDigits(digitsFromTypedText(startText()));
}

double EntryFields::finishSeconds() const {
    return secondsFromDigits(digitsFromTypedText(finishText()));
}

std::string EntryFields::startText() const {
    return utf8(m_start);
}

std::string EntryFields::finishText() const {
    return utf8(m_finish);
}

std::string EntryFields::firstLineText() const {
    return utf8(m_firstLine);
}

std::string EntryFields::secondLineText() const {
    return utf8(m_secondLine);
}
