#pragma once

#include "MediaPlayer.h"
#include "SubtitleDocument.h"

#include <QThread>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <future>
#include <limits>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class QLabel;

// The entries one pass found covering its position, for the next pass: when neither the list
// nor the position has changed since, the same entries cover it, and the scan can be skipped.
struct PassFindings {
    std::uint64_t listVersion = 0;
    double position = std::numeric_limits<double>::quiet_NaN(); // equal to nothing
    std::vector<std::pair<std::string, std::string>> covering;  // Text and Text2
};

// One pass of the caption watcher on a short-lived thread: reads the playback position once and
// shows every entry covering it on the two caption strips, in list order, the last one staying;
// with none covering it, hides them. The strips are touched only on the GUI thread, through a
// blocking call that the pass makes while holding nothing the GUI thread might wait for.
class Mediafigyel : public QThread {
    Q_OBJECT
public:
    using Clock = std::chrono::steady_clock;

    // The pass reads the position no earlier than `notBefore`, so that passes follow each other
    // at a steady pace instead of back to back; `previous` is what the pass before found. The
    // player, the list and the strips must outlive the thread's run.
    Mediafigyel(bool CreateSuspended, const MediaPlayer& player, const SubtitleDocument& document,
                QLabel* upperStrip, QLabel* lowerStrip, Clock::time_point notBefore = {},
                PassFindings previous = {});

    // Whether the pass is over; the thread then only winds down. Everything the pass did
    // happens before a true answer.
    bool passDone() const { return m_passDone.load(std::memory_order_acquire); }

    // What this pass found; to be taken once passDone().
    PassFindings takeFindings() { return std::move(m_findings); }

    // When the next pass may read the position: 10 ms after this one did, or 15 ms while
    // nothing changes (a paused video over a list left alone), which keeps a position that then
    // moves within 20 ms of its caption. Valid once passDone().
    Clock::time_point nextPassDue() const;

    // What ShowTexts shows. The pass writes them, and ShowTexts reads them, under m_texts.
    std::string FText;
    std::string FText2;
    bool FFound = false;

protected:
    void run() override {
        Execute();
        if (!m_endAnnounced)
            emit passEnded();
        m_passDone.store(true, std::memory_order_release);
    }

signals:
    // Once per pass as it ends, on the GUI thread after its last display, or from the worker
    // thread when the pass ended without one. Unlike QThread::finished, nothing of this object
    // is touched on the worker thread after passDone() turns true.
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
    // `last`: the pass's last display, which also tells of its end.
    void setTexts(std::string text, std::string text2, bool found, bool last);

    const MediaPlayer& m_player;
    const SubtitleDocument& m_document;
    QLabel* m_upper;
    QLabel* m_lower;
    Clock::time_point m_notBefore;
    PassFindings m_findings;
    Clock::time_point m_passStarted;
    bool m_unchanged = false;
    std::atomic<bool> m_passDone{false};
    std::mutex m_texts;
    std::promise<void> m_shown;
    bool m_lastShow = false;
    // Set by the worker once its last display has run: the GUI thread then tells of the end.
    bool m_endAnnounced = false;
};
