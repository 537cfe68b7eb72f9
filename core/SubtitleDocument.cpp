#include "SubtitleDocument.h"

#include "SubtitleReader.h"
#include "SubtitleWriter.h"
#include "TimeShift.h"

#include <optional>

AddOutcome SubtitleDocument::addEntry(std::string_view startText, std::string_view finishText,
                                      std::string_view firstLine, std::string_view secondLine) {
    m_pending.setTimes(TextToDigits(startText), TextToDigits(finishText));
    if (!(m_pending.StartSec < m_pending.FinishSec))
        return AddOutcome::StartNotBeforeFinish;
    // Stored in the list's character set, so that a file stays in one set.
    const std::optional<std::string> text = m_charset.fromUtf8(firstLine);
    const std::optional<std::string> text2 = m_charset.fromUtf8(secondLine);
    if (!text || !text2)
        return AddOutcome::NotInCharset;
    m_pending.Text = *text;
    m_pending.Text2 = *text2;
    if (m_entries.InsertEntry(m_pending) == InsertResult::Overlap)
        return AddOutcome::Overlap;
    return AddOutcome::Added;
}

RemoveOutcome SubtitleDocument::removeEntry(int index) {
    if (m_entries.count() == 0)
        return RemoveOutcome::ListWasEmpty;
    m_entries.RemoveEntry(index);
    return RemoveOutcome::Removed;
}

void SubtitleDocument::appendEntry(const Ttablazatelem& entry) {
    m_entries.append(entry);
}

void SubtitleDocument::startNewList() {
    m_entries.clear();
    m_charset = TextCharset::utf8();
    m_opened = true;
}

void SubtitleDocument::readFile(const std::string& fileName) {
    ReadReport report;
    const auto told = [&] { m_linesSkipped = report.linesSkipped; };
    try {
        ReadSubtitleFile(fileName, m_entries, m_charset, ReadMode::Fresh, &report);
    } catch (...) {
        told();
        throw;
    }
    told();
}

AppendOutcome SubtitleDocument::appendFile(const std::string& fileName) {
    ReadReport report;
    const auto told = [&] { m_linesSkipped = report.linesSkipped; };
    bool complete = false;
    try {
        complete = ReadSubtitleFile(fileName, m_entries, m_charset, ReadMode::Append, &report);
    } catch (...) {
        told();
        throw;
    }
    told();
    return complete ? AppendOutcome::Appended : AppendOutcome::StoppedAtTimeOrder;
}

void SubtitleDocument::shiftEntries() {
    ApplyShift(m_entries, m_shift.hours, m_shift.minutes, m_shift.seconds, m_shift.milliseconds,
               m_shift.later);
}

void SubtitleDocument::save(const std::string& fileName) const {
    kiir(m_entries, fileName);
}
