#include "playback/CaptionWatcher.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>

#include <exception>
#include <thread>

namespace {

// A pass runs no event loop, yet Qt would build a full event dispatcher for every new thread;
// this one costs nothing.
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

QByteArray bytes(const std::string& text) {
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

CaptionPass::CaptionPass(const MediaPlayer& player, const EntryList& entries, PassFindings previous)
    : m_player(player), m_entries(entries), m_findings(std::move(previous)) {
    setEventDispatcher(new NoEventLoop);
}

void CaptionPass::run() {
    bool read = false;
    try {
        const double position = m_player.currentPosition();
        read = true;
        // Copied under the list's lock, published after it is released: the GUI thread may be
        // waiting for that lock to change the list while it takes a publication.
        m_entries.read([&](const EntryList::Entries& entries, std::uint64_t version) {
            if (version == m_findings.listVersion && position == m_findings.position)
                return;
            m_findings.listVersion = version;
            m_findings.position = position;
            m_findings.covering.clear();
            for (const SubtitleEntry& entry : entries) {
                if (entry.startSeconds <= position && position <= entry.finishSeconds)
                    m_findings.covering.emplace_back(entry.firstLine.view(),
                                                     entry.secondLine.view());
            }
        });
    } catch (const std::exception&) {
        // A pass that fails ends quietly; the next change starts another.
    }
    if (!read) {
        m_passDone.store(true, std::memory_order_release);
        emit passFailed();
        return;
    }
    const auto& covering = m_findings.covering;
    for (std::size_t i = 0; i < covering.size(); ++i)
        publish(
            {bytes(covering[i].first), bytes(covering[i].second), true, i + 1 == covering.size()});
    if (covering.empty())
        publish({{}, {}, false, true});
    m_passDone.store(true, std::memory_order_release);
}

void CaptionPass::publish(Caption caption) {
    std::future<void> delivered;
    {
        const std::lock_guard lock(m_handOver);
        m_caption = std::move(caption);
        m_delivered = std::promise<void>();
        delivered = m_delivered.get_future();
    }
    // The object lives on the GUI thread, so the call runs there. Called by name, it carries
    // nothing made by our code: all of Qt's making, under Qt's own locks. The object is never
    // freed while its pass runs, so the promise is always kept.
    QMetaObject::invokeMethod(this, "deliver", Qt::QueuedConnection);
    delivered.wait();
}

void CaptionPass::deliver() {
    Caption caption;
    std::promise<void> delivered;
    {
        const std::lock_guard lock(m_handOver);
        caption = std::move(m_caption);
        delivered = std::move(m_delivered);
    }
    emit captionFound(caption.firstLine, caption.secondLine, caption.found, caption.last);
    delivered.set_value();
}

CaptionWatcher::CaptionWatcher(const MediaPlayer& player, SubtitleDocument& document,
                               QObject* parent)
    : QObject(parent), m_player(player), m_document(document) {
    m_document.addListener(*this);
    connect(&m_player, &MediaPlayer::positionChanged, this, &CaptionWatcher::somethingChanged);
}

CaptionWatcher::~CaptionWatcher() {
    m_watching = false;
    if (m_pass) {
        // The pass may be blocked in a publication: serve it while waiting. After the pass, its
        // thread only winds down and makes no more calls.
        while (!m_pass->passDone()) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            m_pass->wait(1);
        }
        m_pass->wait();
    }
    m_document.removeListener(*this);
}

void CaptionWatcher::start() {
    m_watching = true;
    somethingChanged();
}

void CaptionWatcher::stop() {
    m_watching = false;
}

void CaptionWatcher::somethingChanged() {
    m_changed = true;
    if (m_watching && !m_passRunning)
        startPass();
}

void CaptionWatcher::startPass() {
    if (m_pass) {
        // Past its last publication, so it needs nothing of this thread any more.
        while (!m_pass->passDone())
            std::this_thread::yield();
        m_pass->wait();
        m_findings = m_pass->takeFindings();
    }
    m_changed = false;
    m_pass = std::make_unique<CaptionPass>(m_player, m_document.entries(), std::move(m_findings));
    connect(m_pass.get(), &CaptionPass::captionFound, this, &CaptionWatcher::publish);
    connect(m_pass.get(), &CaptionPass::passFailed, this, &CaptionWatcher::passEnded,
            Qt::QueuedConnection);
    m_passRunning = true;
    // Normal priority, as the GUI thread has: setting it outright would cost system calls.
    m_pass->start(QThread::InheritPriority);
}

void CaptionWatcher::publish(const QByteArray& firstLine, const QByteArray& secondLine, bool found,
                             bool last) {
    emit captionChanged(firstLine, secondLine, found);
    // Handled once the pass has gone on from here, so that freeing it never waits on this call.
    if (last)
        QMetaObject::invokeMethod(this, &CaptionWatcher::passEnded, Qt::QueuedConnection);
}

void CaptionWatcher::passEnded() {
    m_passRunning = false;
    if (m_watching && m_changed)
        startPass();
}
