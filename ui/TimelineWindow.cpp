/*
 * Runs one analysis of the open video and carries its results to the view, the status line and the
 * scroll bar. setVideo replaces the analysis and starts a 40 ms poll; takeResults fetches what is
 * finished, passes it on and stops the poll once the analysis is no longer busy, so code that
 * requests further work has to start the poll again. The scroll bar and the view drive each other,
 * with the bar's signals blocked on the way back.
 */
#include "ui/TimelineWindow.h"

#include "analysis/MediaAnalysis.h"
#include "core/Messages.h"
#include "core/SubtitleDocument.h"
#include "playback/MediaPlayer.h"
#include "ui/DisplayText.h"
#include "ui/TimelineView.h"

#include <QCheckBox>
#include <QFile>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

// A button or box clicked by its key, which its tooltip names.
void addKey(QWidget* window, QAbstractButton* button, QKeyCombination key) {
    QObject::connect(new QShortcut(QKeySequence(key), window), &QShortcut::activated, button,
                     &QAbstractButton::click);
    // The two-argument arg() fills both places in one pass, so a percent sign in the caption is
    // not taken for a place marker.
    button->setToolTip(QStringLiteral("%1 (%2)").arg(
        button->accessibleName().isEmpty() ? button->text() : button->accessibleName(),
        QKeySequence(key).toString(QKeySequence::NativeText)));
}

} // namespace

TimelineWindow::TimelineWindow(SubtitleDocument& document, MediaPlayer& player,
                               const std::string& cacheFolder, QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Window), m_document(document), m_cacheFolder(cacheFolder) {
    setWindowTitle(text(messages::kTimeline) + QStringLiteral(" - Vantrel"));
    buildControls();
    m_poll.setInterval(40);
    connect(&m_poll, &QTimer::timeout, this, &TimelineWindow::takeResults);
    connect(&player, &MediaPlayer::positionChanged, m_view, &TimelineView::setPosition);
    connect(&player, &MediaPlayer::pausedChanged, m_view,
            [this](bool paused) { m_view->setPlaying(!paused); });
    // The player signals only changes, so the state it is in already has to be fetched once.
    m_view->setPlaying(!player.isPaused());
    m_document.addListener(*this);
}

TimelineWindow::~TimelineWindow() {
    m_document.removeListener(*this);
}

void TimelineWindow::buildControls() {
    m_view = new TimelineView(m_document, this);
    m_view->setObjectName(QStringLiteral("timelineView"));
    m_followCheck = new QCheckBox(text(messages::kKeepCentred), this);
    m_followCheck->setObjectName(QStringLiteral("followCheck"));
    m_spectrogramCheck = new QCheckBox(text(messages::kSpectrogram), this);
    m_spectrogramCheck->setObjectName(QStringLiteral("spectrogramCheck"));
    m_sceneCutsButton = new QPushButton(text(messages::kFindSceneCuts), this);
    m_sceneCutsButton->setObjectName(QStringLiteral("sceneCutsButton"));
    m_statusLabel = new QLabel(this);
    m_statusLabel->setObjectName(QStringLiteral("statusLabel"));
    m_statusLabel->setTextFormat(Qt::PlainText);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("analysisProgress"));
    m_progress->setRange(0, 1000);
    m_progress->setMaximumWidth(160);
    m_progress->hide();
    m_scrollBar = new QScrollBar(Qt::Horizontal, this);
    m_scrollBar->setObjectName(QStringLiteral("timelineScrollBar"));

    auto* switches = new QHBoxLayout;
    switches->addWidget(m_followCheck);
    switches->addWidget(m_spectrogramCheck);
    switches->addWidget(m_sceneCutsButton);
    switches->addStretch(1);
    switches->addWidget(m_statusLabel);
    switches->addWidget(m_progress);

    auto* snaps = new QHBoxLayout;
    const struct {
        const char* name;
        std::string_view caption;
        QKeyCombination key;
        Snap snap;
    } snapButtons[] = {
        {"startToPreviousShotButton", messages::kStartToPreviousShot, Qt::Key_F7,
         Snap::StartToPrevious},
        {"startToNextShotButton", messages::kStartToNextShot, Qt::Key_F8, Snap::StartToNext},
        {"finishBeforeNextShotButton", messages::kFinishBeforeNextShot, Qt::Key_F9,
         Snap::FinishBeforeNext},
    };
    for (const auto& b : snapButtons) {
        auto* button = new QPushButton(text(b.caption), this);
        button->setObjectName(QString::fromLatin1(b.name));
        button->setAutoDefault(false);
        // Copied by value, because the lambda outlives the local array that b refers to.
        const Snap snap = b.snap;
        connect(button, &QPushButton::clicked, this, [this, snap] { emit snapRequested(snap); });
        addKey(this, button, b.key);
        snaps->addWidget(button);
    }
    snaps->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    // As narrow as the main window, whatever the captions' font.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    layout->addLayout(switches);
    layout->addLayout(snaps);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_scrollBar);

    addKey(this, m_followCheck, Qt::Key_F);
    addKey(this, m_spectrogramCheck, Qt::Key_S);
    connect(m_followCheck, &QCheckBox::toggled, m_view, &TimelineView::setFollowing);
    // Unticking only hides the spectrogram; its analysis is not cancelled. Ticked while no video
    // is open, the box is read by setVideo when one arrives.
    connect(m_spectrogramCheck, &QCheckBox::toggled, this, [this](bool shown) {
        m_view->setSpectrogramShown(shown);
        if (shown && m_analysis) {
            m_analysis->requestSpectrogram();
            m_poll.start();
        }
    });
    connect(m_sceneCutsButton, &QPushButton::clicked, this, [this] {
        if (!m_analysis)
            return;
        m_analysis->requestSceneCuts();
        m_poll.start();
    });
    connect(m_view, &TimelineView::viewChanged, this, &TimelineWindow::showScrollRange);
    // The bar counts milliseconds: a value of 12500 starts the view at 12.5 s, at the scale it has
    // now.
    connect(m_scrollBar, &QScrollBar::valueChanged, this,
            [this](int value) { m_view->setView(value / 1000.0, m_view->secondsPerPixel()); });
}

// The order matters: the poll and the view let go of the analysis before it is destroyed, since
// the view holds a plain pointer to it.
void TimelineWindow::setVideo(const QString& fileName) {
    m_poll.stop();
    m_view->setAnalysis(nullptr);
    // Cancels the analysis under way and waits for its thread, which never waits for this one.
    m_analysis.reset();
    // m_hasAudio may keep the value of the former video, as it is read only once m_factsTaken is
    // set again.
    m_factsTaken = false;
    m_cutsTaken = false;
    m_peaksShown = 0;
    m_spectrogramShown = 0;
    if (m_frameRate != 0) {
        m_frameRate = 0;
        emit frameRateChanged(0);
    }
    m_keyframes.clear();
    m_sceneCuts.clear();
    m_view->setShotChanges({}, {});
    m_view->setDuration(0);
    m_statusLabel->clear();
    m_progress->hide();
    if (fileName.isEmpty())
        return;
    m_analysis =
        std::make_unique<MediaAnalysis>(QFile::encodeName(fileName).toStdString(), m_cacheFolder);
    m_view->setAnalysis(m_analysis.get());
    // While hidden, the peaks are left to showEvent. The poll below starts either way, since the
    // frame rate and keyframes are wanted without the window being shown.
    if (isVisible())
        m_analysis->requestPeaks();
    if (m_spectrogramCheck->isChecked())
        m_analysis->requestSpectrogram();
    m_poll.start();
}

void TimelineWindow::showAndRaise() {
    if (!m_placed) {
        const QWidget* main = parentWidget();
        resize(main->width(), 240);
        // QRect::bottom() is the last row inside the frame: with its top at 100 and a height of
        // 600 it gives 699, so this window starts at 700.
        move(main->frameGeometry().left(), main->frameGeometry().bottom() + 1);
        m_placed = true;
    }
    show();
    raise();
    activateWindow();
}

void TimelineWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_analysis) {
        m_analysis->requestPeaks();
        m_poll.start();
    }
}

// Joins both lists into a new one. std::unique drops only equal neighbours, hence the sort first:
// {0, 4, 8} and {4, 6} give {0, 4, 6, 8}. Times that differ by the least amount both stay.
std::vector<double> TimelineWindow::shotChanges() const {
    std::vector<double> changes = m_keyframes;
    changes.insert(changes.end(), m_sceneCuts.begin(), m_sceneCuts.end());
    std::sort(changes.begin(), changes.end());
    changes.erase(std::unique(changes.begin(), changes.end()), changes.end());
    return changes;
}

void TimelineWindow::contentChanged() {
    m_view->contentChanged();
    showScrollRange();
}

void TimelineWindow::takeResults() {
    if (!m_analysis) {
        m_poll.stop();
        return;
    }
    // Read before the status and the results. If the work ends in between, this look still counts
    // as busy and another follows; read last, it could stop the poll with the final results not
    // yet taken.
    const bool busy = m_analysis->busy();
    const MediaAnalysis::Status status = m_analysis->status();
    bool shotChangesArrived = false;
    if (!m_factsTaken && status.facts == TaskState::Done) {
        // A copy of the facts, so the keyframes can be moved out of it. It is made once for each
        // video.
        MediaFacts facts = m_analysis->facts();
        m_keyframes = std::move(facts.keyframes);
        m_hasAudio = facts.hasAudio;
        m_frameRate = facts.frameRate;
        emit frameRateChanged(m_frameRate);
        m_view->setDuration(facts.duration);
        m_factsTaken = true;
        shotChangesArrived = true;
    }
    if (!m_cutsTaken && status.sceneCuts == TaskState::Done) {
        m_sceneCuts = m_analysis->sceneCuts();
        m_cutsTaken = true;
        shotChangesArrived = true;
    }
    // Facts and cuts that arrive in the same look reach the view in one call. The members are
    // copied, since shotChanges() still needs them.
    if (shotChangesArrived)
        m_view->setShotChanges(m_keyframes, m_sceneCuts);
    const std::size_t peaks = m_analysis->peaks().count();
    const std::size_t columns = m_analysis->spectrogram().count();
    // The counts tell whether there is anything new to draw; a look that finds both unchanged
    // leaves the view alone.
    if (peaks != m_peaksShown || columns != m_spectrogramShown) {
        m_peaksShown = peaks;
        m_spectrogramShown = columns;
        m_view->contentChanged();
        showScrollRange();
    }

    // The m_factsTaken test keeps the initial false of m_hasAudio from being shown as a missing
    // sound track while the facts are still being read.
    const bool noAudio = status.facts == TaskState::Failed || status.peaks == TaskState::Failed ||
                         (m_factsTaken && !m_hasAudio);
    QString line;
    // -1 means nothing is running and hides the bar, while 0 is a task that has just begun. A
    // share of 0.25 becomes 250 of the bar's 1000. With several tasks running, the first in the
    // order below is shown.
    double done = -1;
    if (status.peaks == TaskState::Running) {
        line = text(messages::kReadingSound);
        done = status.peaksDone;
    } else if (status.spectrogram == TaskState::Running) {
        line = text(messages::kSpectrogram);
        done = status.spectrogramDone;
    } else if (status.sceneCuts == TaskState::Running) {
        line = text(messages::kFindingSceneCuts);
        done = status.sceneCutsDone;
    }
    // Replaces the caption but not the progress, so a scene cut search in a silent video still
    // moves the bar. The failure of that search is shown only when nothing else has set a line.
    if (noAudio)
        line = text(messages::kNoAudio);
    else if (status.sceneCuts == TaskState::Failed && line.isEmpty())
        line = text(messages::kNoSceneCuts);
    m_statusLabel->setText(line);
    m_progress->setVisible(done >= 0);
    if (done >= 0)
        m_progress->setValue(static_cast<int>(done * 1000));
    if (!busy)
        m_poll.stop();
}

void TimelineWindow::showScrollRange() {
    // Without this, setting the range or value would call setView again, with the start cut to
    // whole milliseconds.
    const QSignalBlocker quiet(m_scrollBar);
    const double page = m_view->width() * m_view->secondsPerPixel();
    // The end can be scrolled to the middle of the view: 1000 pixels at 0.01 s show 10 s, so a
    // timeline of 60 s gives a maximum of 55000. One shorter than half a page gives 0. A single
    // step is a tenth of a page.
    m_scrollBar->setRange(0,
                          static_cast<int>(std::max(0.0, m_view->timelineEnd() - page / 2) * 1000));
    m_scrollBar->setPageStep(static_cast<int>(page * 1000));
    m_scrollBar->setSingleStep(static_cast<int>(page * 100));
    // Set after the range, because the bar clamps its value to the range it has at that moment.
    m_scrollBar->setValue(static_cast<int>(m_view->viewStart() * 1000));
}
