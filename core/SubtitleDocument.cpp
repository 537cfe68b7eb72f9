#include "core/SubtitleDocument.h"

#include "core/SubtitleReader.h"
#include "core/SubtitleWriter.h"

#include <algorithm>
#include <optional>
#include <utility>

AddOutcome SubtitleDocument::addEntry(std::string_view startText, std::string_view finishText,
                                      std::string_view firstLine, std::string_view secondLine) {
    m_pending.setTimes(digitsFromText(startText), digitsFromText(finishText));
    if (!(m_pending.startSeconds < m_pending.finishSeconds))
        return AddOutcome::StartNotBeforeFinish;
    // Stored in the list's character set, so that a file stays in one set.
    const std::optional<std::string> text = m_charset.fromUtf8(firstLine);
    const std::optional<std::string> text2 = m_charset.fromUtf8(secondLine);
    if (!text || !text2)
        return AddOutcome::NotInCharset;
    m_pending.firstLine = *text;
    m_pending.secondLine = *text2;
    int index = 0;
    if (m_entries.insertInTimeOrder(m_pending, &index) == InsertResult::Overlap)
        return AddOutcome::Overlap;
    tell([&](DocumentListener& l) { l.entriesInserted(index, index); });
    return AddOutcome::Added;
}

RemoveOutcome SubtitleDocument::removeEntry(int index) {
    if (m_entries.count() == 0)
        return RemoveOutcome::ListWasEmpty;
    m_entries.at(index); // raises before anyone is told
    tell([&](DocumentListener& l) { l.entriesAboutToBeRemoved(index, index); });
    m_entries.removeAt(index);
    tell([&](DocumentListener& l) { l.entriesRemoved(index, index); });
    return RemoveOutcome::Removed;
}

RetimeOutcome SubtitleDocument::retimeEntry(int index, const TimeDigits& start,
                                            const TimeDigits& finish) {
    m_entries.at(index); // raises before anything changes
    SubtitleEntry retimed;
    retimed.setTimes(start, finish);
    if (!(retimed.startSeconds < retimed.finishSeconds))
        return RetimeOutcome::StartNotBeforeFinish;
    if ((index > 0 && !(retimed.startSeconds > m_entries.at(index - 1).finishSeconds)) ||
        (index + 1 < count() && m_entries.at(index + 1).startSeconds < retimed.finishSeconds))
        return RetimeOutcome::Overlap;
    m_entries.update([&](EntryList::Entries& entries) {
        entries[static_cast<std::size_t>(index)].setTimes(start, finish);
    });
    tell([&](DocumentListener& l) { l.entriesChanged(index, index); });
    return RetimeOutcome::Retimed;
}

void SubtitleDocument::appendEntry(const SubtitleEntry& entry) {
    m_entries.append(entry);
    const int index = m_entries.count() - 1;
    tell([&](DocumentListener& l) { l.entriesInserted(index, index); });
}

void SubtitleDocument::startNewList() {
    tell([](DocumentListener& l) { l.entriesAboutToBeCleared(); });
    auto former = std::make_shared<FormerEntries>();
    m_entries.swap(former->entries);
    former->charset = std::exchange(m_charset, TextCharset::utf8());
    m_opened = true;
    tell([&](DocumentListener& l) { l.entriesCleared(former); });
    // Unless a listener kept them, the former entries go here, with no lock held.
}

template <class Reading>
auto SubtitleDocument::read(Reading&& reading) {
    const int first = m_entries.count();
    ReadReport report;
    const auto told = [&] {
        m_linesSkipped = report.linesSkipped;
        const int last = m_entries.count() - 1;
        if (last >= first)
            tell([&](DocumentListener& l) { l.entriesInserted(first, last); });
    };
    try {
        auto result = reading(report);
        told();
        return result;
    } catch (...) {
        told();
        throw;
    }
}

void SubtitleDocument::readFile(const std::string& fileName) {
    read([&](ReadReport& report) {
        return readSubtitleFile(fileName, m_entries, m_charset, ReadMode::Fresh, &report,
                                m_fallback);
    });
}

AppendOutcome SubtitleDocument::appendFile(const std::string& fileName) {
    const bool complete = read([&](ReadReport& report) {
        return readSubtitleFile(fileName, m_entries, m_charset, ReadMode::Append, &report,
                                m_fallback);
    });
    return complete ? AppendOutcome::Appended : AppendOutcome::StoppedAtTimeOrder;
}

void SubtitleDocument::shiftEntries() {
    shiftAllEntries(m_entries, m_shift);
    if (const int last = m_entries.count() - 1; last >= 0)
        tell([&](DocumentListener& l) { l.entriesChanged(0, last); });
}

void SubtitleDocument::save(const std::string& fileName) const {
    writeSubtitleFile(m_entries, fileName);
}

void SubtitleDocument::addListener(DocumentListener& listener) {
    m_listeners.push_back(&listener);
}

void SubtitleDocument::removeListener(DocumentListener& listener) {
    m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), &listener),
                      m_listeners.end());
}
