/*
 * Joins a timeline view to the player, the video's facts and the document. Player signals move the
 * view's position line, while signals from the facts reset the view for another video, hand it
 * durations and shot changes, and refresh the status line and progress bar. Document changes reach
 * the view through contentChanged(), which also renews the scroll range. View and scroll bar drive
 * each other: the bar's value sets the view's start, and the view's change sets the bar with its
 * signals blocked, so the exchange ends there.
 */
#include "ui/TimelineWindow.h"

#include "core/SubtitleDocument.h"
#include "playback/MediaPlayer.h"
#include "ui/DisplayText.h"
#include "ui/Labels.h"
#include "ui/TimelineView.h"
#include "ui/VideoFacts.h"
#include "ui/commands/Command.h"
#include "ui/commands/CommandWiring.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kFollowKey = QStringLiteral("timeline/follow");

} // namespace

TimelineWindow::TimelineWindow(SubtitleDocument& document, MediaPlayer& player, VideoFacts& video,
                               CommandContext& context, QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Window), m_document(document), m_video(video) {
    setWindowTitle(text(labels::kTimeline) + QStringLiteral(" - Vantrel"));
    // Comes before the connections and the listener below, all of which reach m_view or the other
    // widgets created here.
    buildControls(context);
    connect(&player, &MediaPlayer::positionChanged, m_view, &TimelineView::setPosition);
    connect(&player, &MediaPlayer::pausedChanged, m_view,
            [this](bool paused) { m_view->setPlaying(!paused); });
    // The signal tells only of later changes, so a player that is already running has its state
    // read once here.
    m_view->setPlaying(!player.isPaused());
    connect(&m_video, &VideoFacts::videoChanged, this, &TimelineWindow::videoChanged);
    connect(&m_video, &VideoFacts::factsChanged, this, &TimelineWindow::factsChanged);
    connect(&m_video, &VideoFacts::progressed, this, &TimelineWindow::showProgress);
    // The view gets the new pointer first, because showProgress() may make it redraw from the
    // analysis at once.
    connect(&m_video, &VideoFacts::analysisChanged, this, [this] {
        m_view->setAnalysis(m_video.analysis());
        showProgress();
    });
    m_document.addListener(*this);
}

TimelineWindow::~TimelineWindow() {
    // Runs before QWidget deletes the children, so no document change can reach a view that is
    // gone.
    m_document.removeListener(*this);
}

void TimelineWindow::buildControls(CommandContext& context) {
    m_view = new TimelineView(m_document, this);
    m_view->setObjectName(QStringLiteral("timelineView"));
    m_statusLabel = new QLabel(this);
    m_statusLabel->setObjectName(QStringLiteral("statusLabel"));
    m_statusLabel->setTextFormat(Qt::PlainText);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("analysisProgress"));
    // Thousandths of the running task: showProgress() turns a done share of 0.25 into 250.
    m_progress->setRange(0, 1000);
    m_progress->setMaximumWidth(160);
    m_progress->hide();
    m_scrollBar = new QScrollBar(Qt::Horizontal, this);
    m_scrollBar->setObjectName(QStringLiteral("timelineScrollBar"));

    auto* switches = new QHBoxLayout;
    switches->addWidget(m_followCheck = makeCheck(context, command("follow"), this));
    switches->addWidget(m_sonogramCheck = makeCheck(context, command("sonogram"), this));
    switches->addWidget(makeButton(context, command("sceneCuts"), this, {this}));
    switches->addStretch(1);
    switches->addWidget(m_statusLabel);
    switches->addWidget(m_progress);

    auto* snaps = new QHBoxLayout;
    for (const char* snap : {"startToPreviousShot", "startToNextShot", "finishBeforeNextShot"})
        snaps->addWidget(makeButton(context, command(snap), this, {this}));
    snaps->addStretch(1);
    auto* speechSnaps = new QHBoxLayout;
    for (const char* snap : {"startToSpeechBefore", "startToSpeechAfter", "finishToSpeechEnd"})
        speechSnaps->addWidget(makeButton(context, command(snap), this, {this}));
    speechSnaps->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    // As narrow as the main window, whatever the captions' font.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    layout->addLayout(switches);
    layout->addLayout(snaps);
    layout->addLayout(speechSnaps);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_scrollBar);

    // Set here, before any command can run.
    const bool following = QSettings().value(kFollowKey, true).toBool();
    // Ticking the box to match the stored setting must not count as the user switching it, so its
    // signals stay blocked until this method returns.
    const QSignalBlocker quiet(m_followCheck);
    m_followCheck->setChecked(following);
    m_view->setFollowing(following);

    connect(m_view, &TimelineView::viewChanged, this, &TimelineWindow::showScrollRange);
    // The bar counts milliseconds, as it holds only whole numbers: a value of 12500 starts the
    // view at 12.5 seconds, with the zoom left as it is.
    connect(m_scrollBar, &QScrollBar::valueChanged, this,
            [this](int value) { m_view->setView(value / 1000.0, m_view->secondsPerPixel()); });
}

void TimelineWindow::setFollowing(bool following) {
    m_view->setFollowing(following);
    QSettings().setValue(kFollowKey, following);
    // The box may not be what brought the call here, so it is set to match, without its signal
    // starting the same change again.
    const QSignalBlocker quiet(m_followCheck);
    m_followCheck->setChecked(following);
}

void TimelineWindow::videoChanged() {
    // Back to 0 so that the next showProgress() compares with nothing drawn. If the old video's
    // 5000 peaks stayed noted and the new one also had 5000, the counts would look equal and the
    // view would not be told.
    m_peaksShown = 0;
    m_sonogramShown = 0;
    m_view->setShotChanges({}, {});
    m_view->setDuration(0);
    m_statusLabel->clear();
    m_progress->hide();
    // A hidden window leaves the sound unread; showEvent() asks for it when the window is opened.
    if (isVisible())
        m_video.requestPeaks();
    if (m_sonogramCheck->isChecked())
        m_video.requestSonogram();
}

void TimelineWindow::factsChanged() {
    m_view->setDuration(m_video.duration());
    m_view->setShotChanges(m_video.keyframes(), m_video.sceneCuts());
}

void TimelineWindow::showAndRaise() {
    if (!m_placed) {
        const QWidget* main = parentWidget();
        resize(main->width(), 240);
        // QRect::bottom() is the last row inside the frame, hence the 1: a frame from y 100 that
        // is 600 high has its bottom at 699, and this window starts at 700.
        move(main->frameGeometry().left(), main->frameGeometry().bottom() + 1);
        m_placed = true;
    }
    show();
    raise();
    activateWindow();
}

void TimelineWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_video.requestPeaks();
}

void TimelineWindow::contentChanged() {
    m_view->contentChanged();
    showScrollRange();
}

void TimelineWindow::showProgress() {
    const MediaAnalysis* analysis = m_video.analysis();
    if (!analysis) {
        // Said where the sound would be drawn, naming what is missing.
        m_statusLabel->setText(text(m_video.analysisUnavailable()));
        m_progress->hide();
        return;
    }
    const MediaAnalysis::Status status = analysis->status();
    const std::size_t peaks = analysis->peaks().count();
    const std::size_t columns = analysis->sonogram().count();
    // Progress is also reported when no peaks or columns were added, so the view redraws only if
    // one of the counts differs from the last one seen.
    if (peaks != m_peaksShown || columns != m_sonogramShown) {
        m_peaksShown = peaks;
        m_sonogramShown = columns;
        contentChanged();
    }

    // A missing sound track counts only once the facts are known; before that, hasAudio() being
    // false settles nothing.
    const bool noAudio = status.facts == TaskState::Failed || status.peaks == TaskState::Failed ||
                         (m_video.factsKnown() && !m_video.hasAudio());
    QString line;
    // Below 0 means that no task is running and hides the bar; a task that has just begun gives 0
    // and shows it empty.
    double done = -1;
    // One task is shown at a time, the first running one in this order: with peaks at 0.4 and
    // scene cuts at 0.9, the line names the sound and the bar stands at 400.
    if (status.peaks == TaskState::Running) {
        line = text(labels::kReadingSound);
        done = status.peaksDone;
    } else if (status.sonogram == TaskState::Running) {
        line = text(labels::kSonogram);
        done = status.sonogramDone;
    } else if (status.sceneCuts == TaskState::Running) {
        line = text(labels::kFindingSceneCuts);
        done = status.sceneCutsDone;
    }
    // Replaces the text but leaves `done` alone, so the bar still follows a scene cut search in a
    // video without sound. A failed search is named only where nothing else is said.
    if (noAudio)
        line = text(labels::kNoAudio);
    else if (status.sceneCuts == TaskState::Failed && line.isEmpty())
        line = text(labels::kNoSceneCuts);
    // Finding them takes a while: the line says when it is over, and what came of it.
    if (status.sceneCuts == TaskState::Done) {
        const QString found = text(labels::kSceneCutsFound).arg(m_video.sceneCuts().size());
        line = line.isEmpty() ? found : line + QStringLiteral("; ") + found;
    }
    m_statusLabel->setText(line);
    m_progress->setVisible(done >= 0);
    if (done >= 0)
        m_progress->setValue(static_cast<int>(done * 1000));
}

void TimelineWindow::showScrollRange() {
    // Setting range or value would otherwise emit valueChanged and send the view a start cut to
    // whole milliseconds, moving it from 1.2345 to 1.234 seconds.
    const QSignalBlocker quiet(m_scrollBar);
    const double page = m_view->width() * m_view->secondsPerPixel();
    // Half a page is taken off so that the end can be scrolled to the middle of the view. At 800
    // pixels and 0.01 seconds a pixel a page is 8 seconds; an end at 60 gives a maximum of 56000,
    // where the view spans 56 to 64. A timeline shorter than half a page gives 0.
    m_scrollBar->setRange(0,
                          static_cast<int>(std::max(0.0, m_view->timelineEnd() - page / 2) * 1000));
    m_scrollBar->setPageStep(static_cast<int>(page * 1000));
    // A tenth of a page in milliseconds: 800 for a page of 8 seconds.
    m_scrollBar->setSingleStep(static_cast<int>(page * 100));
    // Set after the range, since the bar clamps a value to the range it has at that moment.
    m_scrollBar->setValue(static_cast<int>(m_view->viewStart() * 1000));
}
