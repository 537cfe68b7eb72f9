#include "Unit2.h"

#include <QLabel>

#include <exception>
#include <future>
#include <thread>
#include <utility>
#include <vector>

Mediafigyel::Mediafigyel(bool, const MediaPlayer& player, const TEntryList& entries,
                         QLabel* upperStrip, QLabel* lowerStrip, Clock::time_point notBefore)
    : m_player(player), m_entries(entries), m_upper(upperStrip), m_lower(lowerStrip),
      m_notBefore(notBefore) {
    // Qt threads are created suspended; start() runs them.
}

void Mediafigyel::Execute() {
    std::this_thread::sleep_until(m_notBefore);
    m_passStarted = Clock::now().time_since_epoch().count();
    try {
        const double position = m_player.currentPosition();
        bool found = false;

        // Copied under the list's lock, shown after it is released: the GUI thread may be
        // waiting for that lock to change the list while it runs the display.
        std::vector<std::pair<std::string, std::string>> covering;
        m_entries.read([&](const TEntryList::Entries& entries) {
            for (const Ttablazatelem& entry : entries) {
                if (entry.StartSec <= position && position <= entry.FinishSec)
                    covering.emplace_back(entry.Text.view(), entry.Text2.view());
            }
        });

        for (auto& [text, text2] : covering) {
            setTexts(std::move(text), std::move(text2), true);
            found = true;
            showOnGuiThread();
        }
        if (!found) {
            setTexts({}, {}, false);
            showOnGuiThread();
        }
    } catch (const std::exception&) {
        // A pass that fails ends quietly; the next one follows as usual.
    }
}

void Mediafigyel::setTexts(std::string text, std::string text2, bool found) {
    std::lock_guard lock(m_texts);
    FText = std::move(text);
    FText2 = std::move(text2);
    FFound = found;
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
    std::lock_guard lock(m_texts);
    ShowTexts();
    m_shown.set_value();
}

void Mediafigyel::ShowTexts() {
    const auto local = [](const std::string& text) {
        return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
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
