#pragma once

#include "EntryList.h"
#include "MediaPlayer.h"

#include <QThread>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <string>

class QLabel;

// One pass of the caption watcher on a short-lived thread: reads the playback position once and
// shows every entry covering it on the two caption strips, in list order, the last one staying;
// with none covering it, hides them. The strips are touched only on the GUI thread, through a
// blocking call that the pass makes while holding nothing the GUI thread might wait for.
class Mediafigyel : public QThread {
    Q_OBJECT
public:
    using Clock = std::chrono::steady_clock;

    // The pass reads the position no earlier than `notBefore`, so that passes follow each other
    // at a steady pace instead of back to back. The player, the list and the strips must outlive
    // the thread's run.
    Mediafigyel(bool CreateSuspended, const MediaPlayer& player, const TEntryList& entries,
                QLabel* upperStrip, QLabel* lowerStrip, Clock::time_point notBefore = {});

    // Whether the pass is over; the thread then only winds down. Everything the pass did
    // happens before a true answer.
    bool passDone() const { return m_passDone.load(std::memory_order_acquire); }

    // When this pass read the position; valid once the thread has finished.
    Clock::time_point passStarted() const {
        return Clock::time_point(Clock::duration(m_passStarted.load()));
    }

    // What ShowTexts shows. The pass writes them, and ShowTexts reads them, under m_texts.
    std::string FText;
    std::string FText2;
    bool FFound = false;

protected:
    void run() override {
        Execute();
        emit passEnded();
        m_passDone.store(true, std::memory_order_release);
    }

signals:
    // From the worker thread as its pass ends, before passDone() turns true. Unlike
    // QThread::finished, nothing of this object is touched after it.
    void passEnded();

private slots:
    // On the GUI thread, for showOnGuiThread().
    void showPending();

private:
    void Execute();
    // On the GUI thread: the strips from FText, FText2 and FFound.
    void ShowTexts();
    // Runs ShowTexts on the GUI thread and waits until it has run.
    void showOnGuiThread();
    void setTexts(std::string text, std::string text2, bool found);

    const MediaPlayer& m_player;
    const TEntryList& m_entries;
    QLabel* m_upper;
    QLabel* m_lower;
    Clock::time_point m_notBefore;
    std::atomic<Clock::rep> m_passStarted{0};
    std::atomic<bool> m_passDone{false};
    std::mutex m_texts;
    std::promise<void> m_shown;
};
