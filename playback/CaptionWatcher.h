#pragma once

#include "core/SubtitleDocument.h"
#include "playback/MediaPlayer.h"

#include <QByteArray>
#include <QObject>
#include <QThread>

#include <atomic>
#include <cstdint>
#include <future>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

// What a pass found covering its position, for the next pass: when neither the list nor the
// position has changed since, the same entries cover it, and the scan can be skipped.
struct PassFindings {
    std::uint64_t listVersion = 0;
    double position = std::numeric_limits<double>::quiet_NaN(); // equal to nothing
    std::vector<std::pair<std::string, std::string>> covering;  // first and second line
};

// One pass of the watcher on a short-lived thread: reads the playback position once and
// publishes every entry covering it, in list order, or that none does. Each publication waits
// until the GUI thread has taken it, and the list is read under its own lock, which is never held
// while waiting. What crosses between the threads crosses under locks of ours, which
// ThreadSanitizer sees, rather than through Qt's blocking connections, which it cannot.
class CaptionPass : public QThread {
    Q_OBJECT
public:
    // The player and the entries must outlive the thread's run.
    CaptionPass(const MediaPlayer& player, const EntryList& entries, PassFindings previous);

    // Whether the pass is over; the thread then only winds down. Everything the pass did
    // happens before a true answer.
    bool passDone() const { return m_passDone.load(std::memory_order_acquire); }
    // What this pass found; to be taken once passDone().
    PassFindings takeFindings() { return std::move(m_findings); }

signals:
    // On the GUI thread, while the pass waits. `last` marks the pass's last publication.
    void captionFound(const QByteArray& firstLine, const QByteArray& secondLine, bool found,
                      bool last);
    // From the pass's thread, when the position could not be read: nothing was published.
    void passFailed();

protected:
    void run() override;

private slots:
    // On the GUI thread: publishes the caption handed over.
    void deliver();

private:
    struct Caption {
        QByteArray firstLine;
        QByteArray secondLine;
        bool found = false;
        bool last = false;
    };

    // Hands the caption to the GUI thread and waits until it has been published there.
    void publish(Caption caption);

    const MediaPlayer& m_player;
    const EntryList& m_entries;
    PassFindings m_findings;
    std::atomic<bool> m_passDone{false};
    std::mutex m_handOver;
    Caption m_caption;
    std::promise<void> m_delivered;
};

// Shows, through captionChanged, which entry of the document covers the playback position while
// a video is loaded. It works in passes, one at a time, each on a thread of its own. A pass
// starts when watching begins and whenever the position or the list has changed since the last
// one began, so a paused video over a list left alone costs nothing.
class CaptionWatcher : public QObject, private DocumentListener {
    Q_OBJECT
public:
    CaptionWatcher(const MediaPlayer& player, SubtitleDocument& document,
                   QObject* parent = nullptr);
    // Ends watching and waits for the pass under way, serving its publications meanwhile: whoever
    // receives captionChanged must still be there.
    ~CaptionWatcher() override;

    // Begins watching, or goes on: a chain that runs stays the only one.
    void start();
    // No pass starts any more; the one under way finishes, publications included.
    void stop();
    bool isWatching() const { return m_watching; }
    // The pass running now, or the last one to run; none before the first.
    const CaptionPass* currentPass() const { return m_pass.get(); }

signals:
    // On the GUI thread, in order; the pass waits until every receiver has returned. Without an
    // entry covering the position both lines are empty and `found` is false.
    void captionChanged(const QByteArray& firstLine, const QByteArray& secondLine, bool found);

private:
    void entriesInserted(int, int) override { somethingChanged(); }
    void entriesChanged(int, int) override { somethingChanged(); }
    void entriesRemoved(int, int) override { somethingChanged(); }
    void entriesCleared(const std::shared_ptr<const FormerEntries>&) override {
        somethingChanged();
    }

    void somethingChanged();
    void startPass();
    void publish(const QByteArray& firstLine, const QByteArray& secondLine, bool found, bool last);
    void passEnded();

    const MediaPlayer& m_player;
    SubtitleDocument& m_document;
    std::unique_ptr<CaptionPass> m_pass;
    // What the last finished pass found, for the next one.
    PassFindings m_findings;
    bool m_watching = false;
    bool m_passRunning = false;
    // Since the current pass began, the position or the list may have changed.
    bool m_changed = false;
};
