/*
 * Turns changes of the document into jobs and carries them out on a worker thread. Listener calls
 * set flags and start a one-shot timer; when it fires, the list is described in a Job and queued,
 * and the worker takes the jobs in order, one at a time. The queue and the working and stopping
 * flags are shared under m_mutex, which is released during file work so that queueing never waits
 * for the disk. The name, source and change flags are used without a lock and belong to the
 * document's thread.
 */
#include "ui/RecoveryKeeper.h"

#include <algorithm>
#include <ctime>
#include <utility>

RecoveryKeeper::RecoveryKeeper(SubtitleDocument& document, const std::string& folder, int delayMs,
                               QObject* parent)
    : QObject(parent), m_document(document), m_folder(folder) {
    m_timer.setSingleShot(true);
    m_timer.setInterval(delayMs);
    connect(&m_timer, &QTimer::timeout, this, &RecoveryKeeper::writeCurrentList);
    m_document.addListener(*this);
    // When the folder cannot be prepared there is no run marker, but writing is still tried later,
    // since run() prepares the folder again before each write.
    if (!folder.empty() && m_folder.prepare())
        m_run.emplace(folder);
}

bool RecoveryKeeper::earlierRunLeftCopies() const {
    const std::optional<std::int64_t> since = m_run ? m_run->unendedRunSince() : std::nullopt;
    if (!since)
        return false;
    // The marker alone is not enough: that run may have left nothing, and older copies do not
    // count.
    const std::vector<RecoveryCopy> kept = copies();
    return std::any_of(kept.begin(), kept.end(), [&](const RecoveryCopy& copy) {
        return copy.writtenAtNanoseconds >= *since;
    });
}

void RecoveryKeeper::endRun() {
    if (m_run)
        m_run->end();
}

RecoveryKeeper::~RecoveryKeeper() {
    // The order matters: first no new jobs can arrive, then the worker is told to stop, and the
    // join lets it finish the queue while the document and the members it uses still exist.
    m_document.removeListener(*this);
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void RecoveryKeeper::changed() {
    if (m_folder.path().empty())
        return;
    m_unsaved = true;
    m_dirty = true;
    // Not restarted by later changes: steady work still gets a copy every little while.
    if (!m_timer.isActive())
        m_timer.start();
}

const std::string& RecoveryKeeper::currentName() {
    if (m_name.empty())
        m_name = m_folder.newName(std::time(nullptr));
    return m_name;
}

void RecoveryKeeper::writeCurrentList() {
    m_timer.stop();
    if (!m_dirty)
        return;
    m_dirty = false;
    // An emptied list queues nothing, so a copy written earlier keeps its contents.
    if (m_document.count() == 0)
        return;
    Job job;
    job.name = currentName();
    // This points at the document's own list, not a copy of it; the version beside it says which
    // state was meant.
    job.list = &m_document.entries();
    job.version = m_document.entries().version();
    job.charset = m_document.charset();
    job.source = m_source;
    enqueue(std::move(job));
}

void RecoveryKeeper::entriesAboutToBeCleared() {
    // A copy is still owed only if there is unsaved work and the worker has not already written
    // this very version.
    m_formerNeedsCopy = m_unsaved && m_document.entries().version() != m_writtenVersion.load();
}

void RecoveryKeeper::entriesCleared(const std::shared_ptr<const FormerEntries>& former) {
    m_timer.stop();
    if (m_formerNeedsCopy && former->entries.count() > 0 && !m_folder.path().empty()) {
        Job job;
        job.name = currentName();
        job.list = &former->entries;
        job.version = former->entries.version();
        job.charset = former->charset;
        job.source = m_source;
        // Shares ownership of the replaced list, which keeps job.list valid until the worker is
        // done with the job.
        job.former = former;
        enqueue(std::move(job));
    }
    // The next list is a list of its own, with a copy of its own.
    m_name.clear();
    m_source.clear();
    m_unsaved = m_dirty = m_formerNeedsCopy = false;
}

void RecoveryKeeper::matchesFile(const std::string& fileName) {
    m_timer.stop();
    if (!m_name.empty()) {
        Job job;
        job.kind = Job::Kind::Remove;
        // Forgetting the name makes the next change start a copy under a new one. As jobs run in
        // order, the removal comes after any write of this copy still queued.
        job.name = std::exchange(m_name, {});
        enqueue(std::move(job));
    }
    m_source = fileName;
    m_unsaved = m_dirty = false;
}

void RecoveryKeeper::continuesCopy(const std::string& name, const std::string& source) {
    m_timer.stop();
    // Taking over the name makes the next write go to the recovered copy rather than start a
    // second one.
    m_name = name;
    m_source = source;
    m_unsaved = m_dirty = false;
}

void RecoveryKeeper::flush() {
    if (m_folder.path().empty())
        return;
    writeCurrentList();
    std::unique_lock lock(m_mutex);
    // An empty queue is not enough, because the job being written has already been taken off it.
    m_idle.wait(lock, [this] { return m_jobs.empty() && !m_working; });
}

std::vector<RecoveryCopy> RecoveryKeeper::copies() const {
    return m_folder.path().empty() ? std::vector<RecoveryCopy>() : m_folder.copies();
}

void RecoveryKeeper::enqueue(Job job) {
    {
        const std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
        // The thread is started by the first job, so a run without changes to write has none.
        if (!m_thread.joinable())
            m_thread = std::thread([this] { work(); });
    }
    m_wake.notify_one();
}

void RecoveryKeeper::work() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
        // What is queued is still written before the program ends.
        if (m_jobs.empty())
            return;
        const Job job = std::move(m_jobs.front());
        m_jobs.pop_front();
        m_working = true;
        lock.unlock();
        run(job);
        lock.lock();
        m_working = false;
        if (m_jobs.empty())
            m_idle.notify_all();
    }
}

void RecoveryKeeper::run(const Job& job) {
    try {
        // If a copy asked for as A was written as B, the window still says A; later writes and the
        // removal are led to B here.
        const auto moved = m_movedNames.find(job.name);
        const std::string name = moved == m_movedNames.end() ? job.name : moved->second;
        if (job.kind == Job::Kind::Remove) {
            m_movedNames.erase(job.name);
            return m_folder.remove(name);
        }
        if (!m_folder.prepare())
            return;
        const std::optional<std::string> written =
            m_folder.write(name, *job.list, job.version, job.charset, job.source);
        if (!written)
            return;
        if (*written != name)
            m_movedNames[job.name] = *written;
        // A former list's version must not be recorded, as entriesAboutToBeCleared() compares this
        // value with the document's current list.
        if (!job.former)
            m_writtenVersion.store(job.version);
        m_folder.prune(std::time(nullptr));
    } catch (...) {
        // A copy is a help, never a duty: the program goes on as it would without one.
    }
}
