#pragma once

#include "core/EntryList.h"
#include "core/TextCharset.h"
#include "ui/SpellChecker.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

// An entry's word that neither the dictionary nor the personal list knows.
struct SpellingFinding {
    int entry = 0;
    QString word;
};

// Whether words are known, as one dictionary with one personal list says; handed from one check
// to the next, so that a list checked again costs only its new words.
using KnownWords = QHash<QString, bool>;

// One check of a list's spelling on a thread of its own. It reads the list a part at a time
// under the list's lock, copying the lines out, and checks them outside it; a change of the list
// ends it. Once the findings are there (`checked`), it goes on to find suggestions for the
// unknown words, telling of each batch (`suggested`). It never waits on the GUI thread, so
// waiting for it to end after cancel() is short.
class SpellingCheck : public QThread {
    Q_OBJECT
public:
    SpellingCheck(const EntryList& entries, TextCharset charset,
                  std::shared_ptr<const SpellChecker> checker,
                  std::shared_ptr<const QSet<QString>> personal, KnownWords known,
                  QObject* parent = nullptr);
    ~SpellingCheck() override;

    void cancel() { m_cancelled = true; }
    // The list's version that was checked.
    std::uint64_t version() const { return m_version; }
    // After `checked`: whether the whole list was checked, and what was found, once.
    bool complete() const { return m_complete; }
    std::vector<SpellingFinding> takeFindings();
    // After the thread ended: what it learnt of words, for the next check.
    KnownWords takeKnownWords() { return std::move(m_known); }
    // The suggestions found since the last call, by word.
    QHash<QString, QStringList> takeSuggestions();

signals:
    void checked();
    void suggested();

protected:
    void run() override;

private:
    void check();
    void suggest();

    const EntryList& m_entries;
    const TextCharset m_charset;
    const std::shared_ptr<const SpellChecker> m_checker;
    const std::shared_ptr<const QSet<QString>> m_personal;
    KnownWords m_known;
    std::uint64_t m_version;
    std::atomic<bool> m_cancelled{false};
    bool m_complete = false;
    std::vector<SpellingFinding> m_findings;
    QStringList m_unknownWords;
    std::mutex m_mutex;
    QHash<QString, QStringList> m_suggestions;
};
