#pragma once

#include "core/RecoveryFolder.h"
#include "core/RunMarker.h"
#include "core/SubtitleDocument.h"

#include <QObject>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// Keeps a recovery copy of the list while it holds work that is in no file: a short while after
// a change, and once more when the list is replaced, a thread of its own writes the list as it
// stands into the recovery folder. The window never waits for it; a copy that cannot be written
// is simply not there, and nobody is told.
class RecoveryKeeper : public QObject, private DocumentListener {
    Q_OBJECT
public:
    static constexpr int kDelayMs = 1500;

    // No copies are kept when `folder` is empty, though the list's source is still followed; a
    // change is written `delayMs` after it, with the changes that follow within that time.
    RecoveryKeeper(SubtitleDocument& document, const std::string& folder, int delayMs = kDelayMs,
                   QObject* parent = nullptr);
    ~RecoveryKeeper() override;

    // The list is as the file holds it: it was just saved there, or opened, imported or
    // recovered from it. Its copy, if it has one, is no longer needed.
    void matchesFile(const std::string& fileName);
    // The list was just recovered from the copy called `name`, which goes on as its copy.
    void continuesCopy(const std::string& name, const std::string& source);
    // Writes what is not written yet and waits until every copy is written, as at Exit.
    void flush();
    std::vector<RecoveryCopy> copies() const;
    // Whether an earlier run that did not end by Exit left copies behind, written after it began.
    bool earlierRunLeftCopies() const;
    // The program ends by Exit: the next run has nothing to offer of this one.
    void endRun();
    // The file the list came from or was saved to, as told; empty for a list typed from scratch.
    const std::string& source() const { return m_source; }
    std::string copyFile(const std::string& name) const { return m_folder.copyFile(name); }
    // The copy called `name`, open for reading, as RecoveryFolder::openCopy() gives it.
    Fd openCopy(const std::string& name) const { return m_folder.openCopy(name); }

private:
    struct Job {
        enum class Kind { Write, Remove } kind = Kind::Write;
        std::string name;
        const EntryList* list = nullptr;
        std::uint64_t version = 0;
        TextCharset charset = TextCharset::utf8();
        std::string source;
        // A former list is kept until it is written.
        std::shared_ptr<const FormerEntries> former;
    };

    void entriesInserted(int, int) override { changed(); }
    void entriesChanged(int, int) override { changed(); }
    void entriesRemoved(int, int) override { changed(); }
    void entriesAboutToBeCleared() override;
    void entriesCleared(const std::shared_ptr<const FormerEntries>& former) override;

    void changed();
    void writeCurrentList();
    // Names the list's copy when it is first written.
    const std::string& currentName();
    void enqueue(Job job);
    void work();
    void run(const Job& job);

    SubtitleDocument& m_document;
    RecoveryFolder m_folder;
    std::optional<RunMarker> m_run;
    QTimer m_timer;
    // The list holds work that is in no file.
    bool m_unsaved = false;
    // The list changed since its last write was asked for.
    bool m_dirty = false;
    // Whether the list about to be emptied still needs a copy of what it holds.
    bool m_formerNeedsCopy = false;
    std::string m_name;
    std::string m_source;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<Job> m_jobs;
    // The copies that went under a fresh name, where what was not ours stood under theirs, by
    // the name the window knows them by; the worker thread's alone.
    std::map<std::string, std::string> m_movedNames;
    bool m_working = false;
    bool m_stopping = false;
    // The last version of the document's list written whole.
    std::atomic<std::uint64_t> m_writtenVersion{0};
    std::thread m_thread;
};
