#include "Unit2.h"

#include "ListText.h"

#include <QAbstractEventDispatcher>
#include <QLabel>

#include <exception>
#include <future>
#include <thread>
#include <utility>
#include <vector>

namespace {

// A pass runs no event loop, yet Qt would build a full event dispatcher for every new thread,
// a hundred times a second; this one costs nothing.
class NoEventLoop : public QAbstractEventDispatcher {
public:
    bool processEvents(QEventLoop::ProcessEventsFlags) override { return false; }
    void registerSocketNotifier(QSocketNotifier*) override {}
    void unregisterSocketNotifier(QSocketNotifier*) override {}
    void registerTimer(int, qint64, Qt::TimerType, QObject*) override {}
    bool unregisterTimer(int) override { return false; }
    bool unregisterTimers(QObject*) override { return false; }
    QList<TimerInfo> registeredTimers(QObject*) const override { return {}; }
    int remainingTime(int) override { return -1; }
    void wakeUp() override {}
    void interrupt() override {}
};

} // namespace

Mediafigyel::Mediafigyel(bool, const MediaPlayer& player, const SubtitleDocument& document,
                         QLabel* upperStrip, QLabel* lowerStrip, Clock::time_point notBefore,
                         PassFindings previous)
    : m_player(player), m_document(document), m_upper(upperStrip), m_lower(lowerStrip),
      m_notBefore(notBefore), m_findings(std::move(previous)) {
    // Qt threads are created suspended; start() runs them.
    setEventDispatcher(new NoEventLoop);
}

void Mediafigyel::Execute() {
    std::this_thread::sleep_until(m_notBefore);
    m_passStarted = Clock::now();
    try {
        const double position = m_player.currentPosition();

        // Copied under the list's lock, shown after it is released: the GUI thread may be
        // waiting for that lock to change the list while it runs the display.
        m_document.entries().read([&](const TEntryList::Entries& entries, std::uint64_t version) {
            m_unchanged = version == m_findings.listVersion && position == m_findings.position;
            if (m_unchanged)
                return;
            m_findings.listVersion = version;
            m_findings.position = position;
            m_findings.covering.clear();
            for (const Ttablazatelem& entry : entries) {
                if (entry.StartSec <= position && position <= entry.FinishSec)
                    m_findings.covering.emplace_back(entry.Text.view(), entry.Text2.view());
            }
        });

        const auto& covering = m_findings.covering;
        for (std::size_t i = 0; i < covering.size(); ++i) {
            setTexts(covering[i].first, covering[i].second, true, i + 1 == covering.size());
            showOnGuiThread();
        }
        if (covering.empty()) {
            setTexts({}, {}, false, true);
            showOnGuiThread();
        }
        m_endAnnounced = true;
    } catch (const std::exception&) {
        // A pass that fails ends quietly; the next one follows as usual.
    }
}

Mediafigyel::Clock::time_point Mediafigyel::nextPassDue() const {
    using std::chrono::milliseconds;
    return m_passStarted + (m_unchanged ? milliseconds(15) : milliseconds(10));
}

void Mediafigyel::setTexts(std::string text, std::string text2, bool found, bool last) {
    std::lock_guard lock(m_texts);
    FText = std::move(text);
    FText2 = std::move(text2);
    FFound = found;
    m_lastShow = last;
}

void Mediafigyel::showOnGuiThread() {
    std::future<void> shown;
    {
        std::lock_guard lock(m_texts);
        m_shown = std::promise<void>();
        shown = m_shown.get_future();
    }
    // The thread object lives on the GUI thread, so the call runs there. It carries nothing of
    // ours: the texts and the promise cross under m_texts. The object is never freed while its
    // thread runs (the window waits for the thread, serving this call meanwhile), so the promise
    // is always kept.
    QMetaObject::invokeMethod(this, "showPending", Qt::QueuedConnection);
    shown.wait();
}

void Mediafigyel::showPending() {
    bool last = false;
    {
        std::lock_guard lock(m_texts);
        ShowTexts();
        last = m_lastShow;
        m_shown.set_value();
    }
    // The pass's last display also tells of its end, saving the GUI thread a second wake-up;
    // queued, so that whoever frees this object does so after this call has returned.
    if (last)
        QMetaObject::invokeMethod(this, &Mediafigyel::passEnded, Qt::QueuedConnection);
}

void Mediafigyel::ShowTexts() {
    // On the GUI thread, which alone sets the list's character set.
    const auto local = [this](const std::string& text) {
        return shownText(m_document.charset(), text);
    };
    if (FFound && !FText2.empty())
        m_upper->show();
    m_lower->setVisible(FFound);
    if (!FText2.empty()) {
        m_upper->setText(local(FText));
        m_lower->setText(local(FText2));
    } else {
        m_upper->hide();
        m_lower->setText(local(FText));
    }
}
