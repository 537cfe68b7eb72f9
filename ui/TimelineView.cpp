/*
 * Shows a stretch of media time as pixel columns and turns mouse gestures into signals.
 * m_firstPixel and m_secondsPerPixel fix the stretch shown; setView changes them within limits,
 * and xOf and secondsAt convert between times and columns by them. Sound, shot changes, entries
 * and ruler are drawn into a pixmap that is shifted and patched when the view scrolls, while
 * paintEvent lays the current entry, selection, drag and position line over it. New content for
 * the pixmap has to go through contentChanged; for the overlay update() is enough. Presses, moves
 * and releases step through the m_drag states, and edits are requested by signal, not made here.
 */
#include "ui/TimelineView.h"

#include "analysis/MediaAnalysis.h"
#include "core/SubtitleDocument.h"
#include "ui/DisplayText.h"
#include "ui/SpeechBand.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kRulerHeight = 16;
// How near an entry's edge the pointer takes the edge instead of choosing a span.
constexpr int kEdgeReach = 4;
// How far the pointer moves before a press becomes a drag.
constexpr int kDragDistance = 3;
// The line moves on at most this long after the player last reported, should it stall.
constexpr double kLongestGuess = 0.5;
// At the closest zoom a second is 1000 pixels wide.
constexpr double kFinestSecondsPerPixel = 0.001;

const QColor kBackground(30, 30, 34);
const QColor kPeakColour(60, 120, 90);
const QColor kRmsColour(120, 210, 160);
// The fourth number is the alpha: entries are translucent, so the sound and shot changes drawn
// before them show through.
const QColor kEntryFill(80, 140, 255, 60);
const QColor kEntryEdge(110, 160, 255, 200);
const QColor kCurrentFill(255, 200, 60, 90);
const QColor kKeyframeColour(150, 150, 170, 140);
const QColor kSceneCutColour(255, 140, 0);
const QColor kPositionColour(255, 60, 60);
const QColor kSpanFill(255, 255, 255, 70);
const QColor kSpanEdge(Qt::white);

// Dark to bright with evenly growing lightness, so louder always looks brighter.
std::array<QRgb, 256> colourMap() {
    // `at` must rise strictly from 0 to 1, since the interpolation divides by the gap between two
    // neighbours.
    const struct {
        double at;
        int r, g, b;
    } anchors[] = {{0.0, 0, 0, 4},       {0.15, 31, 12, 72},   {0.3, 85, 15, 109},
                   {0.45, 136, 34, 106}, {0.6, 186, 54, 85},   {0.7, 227, 89, 51},
                   {0.85, 249, 140, 10}, {0.95, 249, 201, 50}, {1.0, 252, 255, 164}};
    std::array<QRgb, 256> colours{};
    for (int i = 0; i < 256; ++i) {
        const double v = i / 255.0;
        // Finds the anchors on either side of v. Starting at 1 keeps k - 1 valid. For i = 64, v is
        // about 0.251, k stops at 2 (0.3), f is about 0.673 and the colour is (67, 14, 96).
        std::size_t k = 1;
        while (k + 1 < std::size(anchors) && anchors[k].at < v)
            ++k;
        const auto& a = anchors[k - 1];
        const auto& b = anchors[k];
        const double f = std::clamp((v - a.at) / (b.at - a.at), 0.0, 1.0);
        colours[i] =
            qRgb(static_cast<int>(a.r + f * (b.r - a.r)), static_cast<int>(a.g + f * (b.g - a.g)),
                 static_cast<int>(a.b + f * (b.b - a.b)));
    }
    return colours;
}

// Seconds between the ruler's ticks: a round time at least 80 pixels wide, so however long the
// span, a redraw draws a tick per 80 pixels.
double rulerStep(double secondsPerPixel) {
    static constexpr double steps[] = {0.1, 0.2, 0.5, 1,   2,    5,    10,   15,    30,
                                       60,  120, 300, 600, 1800, 3600, 7200, 18000, 36000};
    // The steps must stay in rising order, as the first one wide enough is taken. At 0.01 seconds
    // per pixel 0.8 is wanted, so the step is 1 second and ticks stand 100 pixels apart.
    const double wanted = 80 * secondsPerPixel;
    for (const double step : steps) {
        if (step >= wanted)
            return step;
    }
    // Whole days, ten times more at a time.
    double step = 86400;
    while (step < wanted)
        step *= 10;
    return step;
}

QString rulerText(double seconds, double step) {
    const long long tenths = std::llround(seconds * 10);
    const long long whole = tenths / 10;
    QString text = QStringLiteral("%1:%2:%3")
                       .arg(whole / 3600)
                       .arg(whole / 60 % 60, 2, 10, QLatin1Char('0'))
                       .arg(whole % 60, 2, 10, QLatin1Char('0'));
    if (step < 1)
        text += QStringLiteral(".%1").arg(tenths % 10);
    return text;
}

} // namespace

TimelineView::TimelineView(const SubtitleDocument& document, QWidget* parent)
    : QWidget(parent), m_document(document), m_colours(colourMap()) {
    // Without tracking, moves arrive only while a button is held, and the cursor could not change
    // over an entry's edge.
    setMouseTracking(true);
    // Qt no longer clears the widget before a paint, so paintEvent has to cover all of it; the
    // background pixmap does.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumHeight(80);
    m_frameTimer.setTimerType(Qt::PreciseTimer);
    m_frameTimer.setInterval(16);
    connect(&m_frameTimer, &QTimer::timeout, this, [this] {
        if (m_following)
            keepPositionInView();
        update();
    });
    m_sinceReport.start();
}

// The pointer is kept and read again in later paints, so the analysis must stay alive until
// another one, or null, is set. Null leaves the sound and the speech band undrawn.
void TimelineView::setAnalysis(const MediaAnalysis* analysis) {
    m_analysis = analysis;
    contentChanged();
}

// Both lists must be in rising order, because drawBackground looks up the first visible time by
// binary search.
void TimelineView::setShotChanges(std::vector<double> keyframes, std::vector<double> sceneCuts) {
    m_keyframes = std::move(keyframes);
    m_sceneCuts = std::move(sceneCuts);
    contentChanged();
}

// The duration is not painted, so no redraw is needed. It feeds timelineEnd, and through that the
// limits setView applies the next time it runs.
void TimelineView::setDuration(double seconds) {
    m_duration = seconds;
    emit viewChanged();
}

// Needed after a change to anything drawBackground reads, the document's entries included: the
// pixmap would otherwise go on showing the old state. The redraw itself waits for the next paint.
void TimelineView::contentChanged() {
    m_backgroundValid = false;
    update();
}

void TimelineView::setPosition(double seconds) {
    // Both are taken before m_position and the timer change. They tell whether the line was in
    // view until now; if it was not, the user has scrolled elsewhere and the view stays there. A
    // turned page puts the line a tenth of the width from the left.
    const double before = shownPosition();
    const double viewEnd = secondsAt(width());
    m_position = seconds;
    m_sinceReport.restart();
    const bool outside = seconds < viewStart() || seconds > viewEnd;
    if (m_following) {
        // Kept centred while playing; while still, only brought back into view, so that a click
        // on the view leaves the view alone.
        if (m_playing || outside)
            keepPositionInView();
    } else if (before >= viewStart() && before <= viewEnd && outside) {
        // The line left the view: the view turns a page after it.
        setView(seconds - width() * m_secondsPerPixel / 10, m_secondsPerPixel);
    }
    update();
}

// The guessed position is fixed into m_position while the old m_playing still holds, else the line
// would jump back on a pause. Restarting the timer keeps time spent paused from being counted as
// played.
void TimelineView::setPlaying(bool playing) {
    m_position = shownPosition();
    m_playing = playing;
    m_sinceReport.restart();
    updateAnimation();
}

// The reported position plus the time since the report. With a report of 12.0 the line stands at
// 12.2 after 0.2 seconds, and at 12.5 after two seconds without another report.
double TimelineView::shownPosition() const {
    if (!m_playing)
        return m_position;
    return m_position + std::min(kLongestGuess, m_sinceReport.nsecsElapsed() / 1e9);
}

void TimelineView::setFollowing(bool following) {
    m_following = following;
    if (following)
        keepPositionInView();
}

void TimelineView::setSonogramShown(bool shown) {
    m_sonogramShown = shown;
    contentChanged();
}

// A negative `first` means no selection. The outlines belong to the overlay, so the background
// stays valid.
void TimelineView::showSelection(int first, int last) {
    if (first == m_selectedFirst && last == m_selectedLast)
        return;
    m_selectedFirst = first;
    m_selectedLast = first < 0 ? -1 : last;
    update();
}

// Limits the zoom first, because the furthest start depends on it. For a 600 second timeline in
// 1000 pixels the widest zoom is 0.61 seconds per pixel; at 0.1 the start can go up to 550, which
// puts the timeline's end in the middle. The 0.05 floor lets a short timeline be zoomed out too,
// and keeps the upper bound of the clamp above the lower one.
void TimelineView::setView(double start, double secondsPerPixel) {
    const double widest = std::max(0.05, (timelineEnd() + 10) / std::max(1, width()));
    secondsPerPixel = std::clamp(secondsPerPixel, kFinestSecondsPerPixel, widest);
    start = std::clamp(start, 0.0, std::max(0.0, timelineEnd() - width() * secondsPerPixel / 2));
    // The start is held as a whole number of pixels, so a scroll shifts the picture by whole
    // columns and updateBackground can reuse it. An unchanged view returns early and emits
    // nothing.
    const std::int64_t firstPixel = std::llround(start / secondsPerPixel);
    if (firstPixel == m_firstPixel && secondsPerPixel == m_secondsPerPixel)
        return;
    m_firstPixel = firstPixel;
    m_secondsPerPixel = secondsPerPixel;
    update();
    emit viewChanged();
}

// The latest time anything is known at. The last entry finishes last because the list is in time
// order, and the position counts in case it runs past the duration.
double TimelineView::timelineEnd() const {
    double end = std::max(m_duration, m_position);
    if (m_document.count() > 0)
        end = std::max(end, m_document.entries().last().finishSeconds);
    if (m_analysis)
        end = std::max(end, static_cast<double>(m_analysis->peaks().count()) /
                                AudioPeaks::kColumnsPerSecond);
    return end;
}

// Floors before taking off the first pixel, so a time keeps its column relative to its neighbours
// however the view scrolls. At 0.01 seconds per pixel with m_firstPixel 500, 7.256 falls in column
// 225. The clamp comes before the cast because a double outside int's range has no defined
// conversion.
int TimelineView::xOf(double seconds) const {
    const double x = std::floor(seconds / m_secondsPerPixel) - static_cast<double>(m_firstPixel);
    return static_cast<int>(std::clamp(x, -1e6, 1e6));
}

// The time at a column's left edge: in the example for xOf, column 225 gives 7.25. Columns outside
// the widget are allowed, so the result can be negative; x + 1 gives a column's right edge.
double TimelineView::secondsAt(double x) const {
    return (static_cast<double>(m_firstPixel) + x) * m_secondsPerPixel;
}

// Puts the line in the middle. Near the beginning setView holds the start at 0, and the line stays
// left of the middle.
void TimelineView::keepPositionInView() {
    setView(shownPosition() - width() * m_secondsPerPixel / 2, m_secondsPerPixel);
}

// Has to run whenever playing or visibility changes, so that no timer ticks for a still or hidden
// view.
void TimelineView::updateAnimation() {
    if (m_playing && isVisible())
        m_frameTimer.start();
    else
        m_frameTimer.stop();
}

void TimelineView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    updateAnimation();
}

void TimelineView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    updateAnimation();
    // Nothing is kept for a view nobody sees.
    m_background = QPixmap();
    m_backgroundValid = false;
}

void TimelineView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_backgroundValid = false;
    emit viewChanged();
}

int TimelineView::firstEntryFinishingFrom(double seconds) const {
    // The list is in time order, so the finishes are too.
    const EntryList& entries = m_document.entries();
    // Binary search for the lowest index whose finish is not before `seconds`. With finishes 2, 5
    // and 9, 5 gives 1, 5.1 gives 2, and 9.5 gives 3, the count, which callers must check for.
    int low = 0;
    int high = entries.count();
    while (low < high) {
        const int middle = (low + high) / 2;
        if (entries.at(middle).finishSeconds < seconds)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

// Lets a drawing loop take about one step per column rather than one per entry when zoomed out.
// The index + 1 makes sure the loop moves on even if rounding makes the search return the same
// entry.
int TimelineView::nextEntryPastColumn(int index, int x) const {
    // The entries between end in a column already drawn, and would add nothing to it.
    return std::max(index + 1, firstEntryFinishingFrom(secondsAt(x + 1)));
}

// Both ends belong to an entry, and where one finishes at the very time the next starts, the
// earlier one is returned. A time in a gap gives -1.
int TimelineView::entryAt(double seconds) const {
    const EntryList& entries = m_document.entries();
    const int index = firstEntryFinishingFrom(seconds);
    if (index < entries.count() && entries.at(index).startSeconds <= seconds)
        return index;
    return -1;
}

// The entry with the edge nearest to column x, or -1, in which case isStart is left as it was.
int TimelineView::edgeAt(int x, bool& isStart) const {
    const EntryList& entries = m_document.entries();
    int found = -1;
    int nearest = kEdgeReach + 1;
    // Entries that finish left of the reach are skipped by the search, and since starts are in
    // order, the first one right of it ends the loop.
    for (int i = firstEntryFinishingFrom(secondsAt(x - kEdgeReach)); i < entries.count(); ++i) {
        const SubtitleEntry& entry = entries.at(i);
        const int startX = xOf(entry.startSeconds);
        if (startX > x + kEdgeReach)
            break;
        // Where two entries meet, the edge of the one under the pointer.
        const double seconds = secondsAt(x);
        // If entries 1 to 5 and 5 to 9 meet, both edges are equally far from the pointer. A
        // pointer at 4.98 takes the first one's finish, and one at 5.02 the second one's start.
        const bool inside = entry.startSeconds <= seconds && seconds <= entry.finishSeconds;
        for (const bool start : {true, false}) {
            const int distance = std::abs((start ? startX : xOf(entry.finishSeconds)) - x);
            if (distance < nearest || (distance == nearest && inside)) {
                nearest = distance;
                found = i;
                isStart = start;
            }
        }
    }
    return found;
}

// Keeps a dragged edge from crossing its entry's other edge or the neighbour. Reads m_drag and
// m_dragEntry, so both must be set before the call. If the entry before finishes at 10 and this
// one at 12, the start can move from 10.001 to 11.999. The inner max and min keep the bounds in
// order when there is no room, as std::clamp requires.
double TimelineView::allowedEdge(double seconds) const {
    const EntryList& entries = m_document.entries();
    const SubtitleEntry& entry = entries.at(m_dragEntry);
    constexpr double ms = 0.001;
    if (m_drag == Drag::StartEdge) {
        const double lowest = m_dragEntry > 0 ? entries.at(m_dragEntry - 1).finishSeconds + ms : 0;
        return std::clamp(seconds, lowest, std::max(lowest, entry.finishSeconds - ms));
    }
    const double highest = m_dragEntry + 1 < entries.count()
                               ? entries.at(m_dragEntry + 1).startSeconds
                               : std::numeric_limits<double>::max();
    return std::clamp(seconds, std::min(highest, entry.startSeconds + ms), highest);
}

void TimelineView::mousePressEvent(QMouseEvent* event) {
    m_pressPoint = event->position().toPoint();
    // The press is kept as a time, so a span stays anchored to it even if the view scrolls during
    // the drag.
    m_pressSeconds = std::max(0.0, secondsAt(event->position().x()));
    if (event->button() == Qt::RightButton || event->button() == Qt::MiddleButton) {
        m_drag = Drag::View;
        m_pressViewStart = viewStart();
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    // Which edge a drag from here takes; only a move past the drag distance makes it one.
    m_dragEntry = edgeAt(m_pressPoint.x(), m_dragFromStart);
    m_drag = Drag::Pressed;
}

void TimelineView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    const double seconds = std::max(0.0, secondsAt(event->position().x()));
    switch (m_drag) {
    // No button is held: only the cursor changes, to show that a press here would take an edge.
    case Drag::None: {
        bool isStart = false;
        setCursor(edgeAt(at.x(), isStart) >= 0 ? Qt::SizeHorCursor : Qt::ArrowCursor);
        return;
    }
    case Drag::Pressed:
        if ((at - m_pressPoint).manhattanLength() < kDragDistance)
            return;
        if (m_dragEntry >= 0) {
            // m_drag has to be set first, because allowedEdge reads from it which edge is moving.
            m_drag = m_dragFromStart ? Drag::StartEdge : Drag::FinishEdge;
            m_dragSeconds = allowedEdge(seconds);
            break;
        }
        // Falls through so that the span has its second end from the first move on.
        m_drag = Drag::Span;
        [[fallthrough]];
    case Drag::Span:
        m_dragSeconds = seconds;
        break;
    case Drag::StartEdge:
    case Drag::FinishEdge:
        m_dragSeconds = allowedEdge(seconds);
        break;
    case Drag::View:
        // Counted from the press rather than from the last move, so rounding does not add up and
        // moving back restores the view. At 0.1 seconds per pixel, 50 pixels to the right start
        // the view 5 seconds earlier.
        setView(m_pressViewStart - (at.x() - m_pressPoint.x()) * m_secondsPerPixel,
                m_secondsPerPixel);
        break;
    }
    update();
}

void TimelineView::mouseReleaseEvent(QMouseEvent* event) {
    // The state is cleared before any signal goes out, so whatever a slot sets off finds no drag
    // under way.
    const Drag drag = std::exchange(m_drag, Drag::None);
    update();
    switch (drag) {
    case Drag::None:
    case Drag::View:
        return;
    case Drag::Pressed: {
        // A press that never became a drag is a click. It goes by the time of the press, and a
        // click in a gap moves the position without naming an entry.
        const int entry = entryAt(m_pressSeconds);
        if (entry >= 0)
            emit entryClicked(entry);
        emit positionRequested(m_pressSeconds);
        return;
    }
    case Drag::Span: {
        // A span can be dragged either way, so its ends are put in order; an empty one is dropped.
        const double a = std::min(m_pressSeconds, m_dragSeconds);
        const double b = std::max(m_pressSeconds, m_dragSeconds);
        if (b > a)
            emit spanChosen(a, b);
        return;
    }
    case Drag::StartEdge:
    case Drag::FinishEdge: {
        const SubtitleEntry& entry = m_document.entries().at(m_dragEntry);
        const bool start = drag == Drag::StartEdge;
        // Sends both times, with the edge that was not dragged as the document has it. The entry
        // keeps its old times on screen until the document is changed and contentChanged is
        // called.
        emit retimeRequested(m_dragEntry, start ? m_dragSeconds : entry.startSeconds,
                             start ? entry.finishSeconds : m_dragSeconds);
        return;
    }
    }
    Q_UNUSED(event);
}

void TimelineView::wheelEvent(QWheelEvent* event) {
    const QPoint delta = event->angleDelta();
    if (event->modifiers() & Qt::ShiftModifier || std::abs(delta.x()) > std::abs(delta.y())) {
        const int steps = std::abs(delta.x()) > std::abs(delta.y()) ? delta.x() : delta.y();
        // A wheel notch is 120 units and moves the view by a tenth of its width, 100 pixels in a
        // view 1000 wide. Turning up goes to earlier times.
        setView(viewStart() - steps / 120.0 * width() / 10 * m_secondsPerPixel, m_secondsPerPixel);
    } else {
        // The time under the pointer stays under it.
        const double x = event->position().x();
        const double anchor = secondsAt(x);
        // A notch up multiplies the scale by 0.8. With the pointer at x = 200, a start of 30 and
        // 0.1 seconds per pixel, the anchor is 50; the scale becomes 0.08 and the new start 50 -
        // 16 = 34.
        const double perPixel = m_secondsPerPixel * std::pow(1.25, -delta.y() / 120.0);
        // The same limits as in setView, and they must stay the same. The start is worked out from
        // the scale, so a scale that setView then cut would make the view drift sideways at the
        // end of the zoom range.
        const double widest = std::max(0.05, (timelineEnd() + 10) / std::max(1, width()));
        const double clamped = std::clamp(perPixel, kFinestSecondsPerPixel, widest);
        setView(anchor - x * clamped, clamped);
    }
    event->accept();
}

void TimelineView::paintEvent(QPaintEvent*) {
    updateBackground();
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_background);
    const QRect area(0, kRulerHeight, width(), height() - kRulerHeight);
    const EntryList& entries = m_document.entries();
    // Read once, as the guess grows with the clock: the highlighted entry and the line then agree
    // within a paint.
    const double position = shownPosition();

    const auto spanRect = [&](double from, double to) {
        return QRect(QPoint(xOf(from), area.top()), QPoint(xOf(to), area.bottom()));
    };
    const int current = entryAt(position);
    if (current >= 0) {
        const SubtitleEntry& entry = entries.at(current);
        painter.fillRect(spanRect(entry.startSeconds, entry.finishSeconds), kCurrentFill);
    }
    if (m_selectedFirst >= 0) {
        painter.setPen(QPen(Qt::white, 2));
        painter.setBrush(Qt::NoBrush);
        // The selection is held as indexes, so it is cut to the list's present length before any
        // entry is read.
        const int last = std::min(m_selectedLast, entries.count() - 1);
        std::vector<QRect> outlines;
        // Starts at the first selected entry that is still in view, not at the start of a long
        // selection.
        for (int i = std::max(m_selectedFirst, firstEntryFinishingFrom(viewStart())); i <= last;
             i = nextEntryPastColumn(i, xOf(entries.at(i).finishSeconds))) {
            const SubtitleEntry& entry = entries.at(i);
            if (entry.startSeconds > secondsAt(width()))
                break;
            outlines.push_back(
                spanRect(entry.startSeconds, entry.finishSeconds).adjusted(1, 1, -1, -1));
        }
        painter.drawRects(outlines.data(), static_cast<int>(outlines.size()));
    }
    if (m_drag == Drag::Span) {
        // Bright edges, which stand out over the waveform's greens and the sonogram alike.
        const QRect span = spanRect(std::min(m_pressSeconds, m_dragSeconds),
                                    std::max(m_pressSeconds, m_dragSeconds));
        painter.fillRect(span, kSpanFill);
        painter.fillRect(QRect(span.left(), span.top(), 2, span.height()), kSpanEdge);
        // right() is the last column inside the rectangle, so these two columns end exactly on it.
        painter.fillRect(QRect(span.right() - 1, span.top(), 2, span.height()), kSpanEdge);
    } else if (m_drag == Drag::StartEdge || m_drag == Drag::FinishEdge) {
        // The dashed outline shows where the entry would lie; the entry itself stays in the
        // background at its old times.
        const SubtitleEntry& entry = entries.at(m_dragEntry);
        const double start = m_drag == Drag::StartEdge ? m_dragSeconds : entry.startSeconds;
        const double finish = m_drag == Drag::FinishEdge ? m_dragSeconds : entry.finishSeconds;
        painter.setPen(QPen(kCurrentFill.lighter(), 2, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(spanRect(start, finish));
    }
    const int x = xOf(position);
    painter.setPen(QPen(kPositionColour, 1));
    painter.drawLine(x, 0, x, height());
}

void TimelineView::updateBackground() {
    const qreal ratio = devicePixelRatioF();
    // How many columns later the view now starts. It has to be taken before m_backgroundFirstPixel
    // is overwritten below.
    const std::int64_t moved = m_firstPixel - m_backgroundFirstPixel;
    // Nothing can be reused after new content, another size or pixel ratio, another zoom, or a
    // scroll by a whole width or more.
    const bool whole = !m_backgroundValid || m_background.size() != size() * ratio ||
                       m_backgroundSecondsPerPixel != m_secondsPerPixel ||
                       std::abs(moved) >= width();
    m_backgroundFirstPixel = m_firstPixel;
    m_backgroundSecondsPerPixel = m_secondsPerPixel;
    m_backgroundValid = true;
    if (whole) {
        if (m_background.size() != size() * ratio) {
            // The pixmap is sized in device pixels; setting its ratio lets drawBackground work in
            // the widget's own coordinates.
            m_background = QPixmap(size() * ratio);
            m_background.setDevicePixelRatio(ratio);
        }
        drawBackground(rect());
        return;
    }
    if (moved == 0)
        return;
    const int dx = static_cast<int>(moved);
    // The shift is in device pixels, hence the ratio. In a view 800 wide, moving 30 columns later
    // shifts the picture 30 to the left and redraws columns 770 to 799; moving 30 earlier redraws
    // 0 to 29.
    m_background.scroll(qRound(-dx * ratio), 0, m_background.rect());
    drawBackground(dx > 0 ? QRect(width() - dx, 0, dx, height()) : QRect(0, 0, -dx, height()));
}

// Draws one strip so that it joins up with what is already there. Positions and heights come from
// the whole view, and the clip cuts off lines and labels that reach past the strip. Later layers
// cover earlier ones.
void TimelineView::drawBackground(const QRect& strip) {
    QPainter painter(&m_background);
    painter.setClipRect(strip);
    painter.fillRect(strip, kBackground);
    const QRect area(0, kRulerHeight, width(), height() - kRulerHeight);
    if (m_analysis) {
        if (m_sonogramShown)
            drawSonogram(painter, area, strip);
        else
            drawWaveform(painter, area, strip);
    }
    // One column more on each side, because a line two pixels wide in the next column reaches into
    // the strip.
    const double from = secondsAt(strip.left() - 1);
    const double to = secondsAt(strip.right() + 1);
    const auto drawLines = [&](const std::vector<double>& times, const QPen& pen, int top) {
        painter.setPen(pen);
        for (auto it = std::lower_bound(times.begin(), times.end(), from);
             it != times.end() && *it <= to; ++it)
            painter.drawLine(xOf(*it), top, xOf(*it), height());
    };
    drawLines(m_keyframes, QPen(kKeyframeColour, 1, Qt::DotLine), area.top());
    drawLines(m_sceneCuts, QPen(kSceneCutColour, 2), area.top());
    drawEntries(painter, area, strip);
    if (m_analysis)
        drawSpeechBand(painter, m_analysis->speech(), speechBandOf(area, strip),
                       secondsAt(strip.left()), m_secondsPerPixel);
    drawRuler(painter, strip);
}

void TimelineView::drawWaveform(QPainter& painter, const QRect& area, const QRect& strip) const {
    const AudioPeaks& peaks = m_analysis->peaks();
    const std::size_t count = peaks.count();
    const double mid = area.center().y();
    const double half = area.height() / 2.0 - 1;
    std::vector<QLineF> peakLines;
    std::vector<QLineF> rmsLines;
    for (int x = strip.left(); x <= strip.right(); ++x) {
        const double from = secondsAt(x) * AudioPeaks::kColumnsPerSecond;
        if (from < 0)
            continue;
        const auto first = static_cast<std::size_t>(from);
        if (first >= count)
            break;
        // Zoomed in, several pixels fall within one column of peaks; taking at least one gives
        // each of them that column instead of an empty range.
        const auto last = std::max(
            first + 1, static_cast<std::size_t>(secondsAt(x + 1) * AudioPeaks::kColumnsPerSecond));
        const PeakColumn column = peaks.span(first, last);
        // A value of 65535 reaches `half`, a pixel short of the area's half height. The RMS lines
        // are drawn after the peaks, so they stay visible inside them.
        const double peak = column.peak / 65535.0 * half;
        const double rms = column.rms / 65535.0 * half;
        peakLines.emplace_back(x + 0.5, mid - peak, x + 0.5, mid + peak);
        rmsLines.emplace_back(x + 0.5, mid - rms, x + 0.5, mid + rms);
    }
    painter.setPen(kPeakColour);
    painter.drawLines(peakLines.data(), static_cast<int>(peakLines.size()));
    painter.setPen(kRmsColour);
    painter.drawLines(rmsLines.data(), static_cast<int>(rmsLines.size()));
}

void TimelineView::drawSonogram(QPainter& painter, const QRect& area, const QRect& strip) const {
    // One pixel per view column and one row per band, stretched to the area's height at the end.
    // Filling with the lowest colour covers the columns that the loop below skips or never
    // reaches.
    QImage image(strip.width(), Sonogram::kBands, QImage::Format_RGB32);
    image.fill(m_colours[0]);
    m_analysis->sonogram().read([&](const Sonogram::View& view) {
        for (int x = 0; x < strip.width(); ++x) {
            const double column = secondsAt(strip.left() + x) * Sonogram::kColumnsPerSecond;
            if (column < 0)
                continue;
            const auto index = static_cast<std::size_t>(column);
            if (index >= view.count())
                break;
            // Silence the stream skipped shows as the background.
            const std::uint8_t* values = view.column(index);
            if (!values)
                continue;
            // Rows count from the top, so band 0 goes to the bottom row.
            for (int band = 0; band < Sonogram::kBands; ++band)
                image.setPixel(x, Sonogram::kBands - 1 - band, m_colours[values[band]]);
        }
    });
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(strip.left(), area.top(), strip.width(), area.height()), image);
}

void TimelineView::drawEntries(QPainter& painter, const QRect& area, const QRect& strip) const {
    const EntryList& entries = m_document.entries();
    const double to = secondsAt(strip.right() + 1);
    const QFontMetrics metrics(font());
    // Spans that touch are filled as one, an edge is drawn once a column, and all of them at
    // once: zoomed out, each column holds an entry or more.
    std::vector<QRect> fills;
    std::vector<QLine> edges;
    // Comparing with the last edge is enough, since entries come in time order and their edges
    // never go back to the left. This hides the member function of the same name.
    const auto edgeAt = [&](int x) {
        if (edges.empty() || edges.back().x1() != x)
            edges.emplace_back(x, area.top(), x, area.bottom());
    };
    std::vector<std::pair<QRect, int>> texts;
    for (int i = firstEntryFinishingFrom(secondsAt(strip.left() - 1)); i < entries.count();
         i = nextEntryPastColumn(i, xOf(entries.at(i).finishSeconds))) {
        const SubtitleEntry& entry = entries.at(i);
        if (entry.startSeconds > to)
            break;
        const QRect span(QPoint(xOf(entry.startSeconds), area.top()),
                         QPoint(xOf(entry.finishSeconds), area.bottom()));
        // Translucent fills that overlap would show a stronger column where they do. Spans of
        // columns 10 to 20 and 20 to 35 become one from 10 to 35.
        if (!fills.empty() && span.left() <= fills.back().right() + 1)
            fills.back().setRight(std::max(fills.back().right(), span.right()));
        else
            fills.push_back(span);
        edgeAt(span.left());
        edgeAt(span.right());
        // The text is laid out in the entry's full span rather than the strip, so a patched strip
        // continues the text already drawn beside it. Spans of 13 pixels or fewer get none.
        if (const QRect textRect = span.adjusted(3, 2, -2, 0); textRect.width() > 8)
            texts.emplace_back(textRect, i);
    }
    for (const QRect& fill : fills)
        painter.fillRect(fill, kEntryFill);
    painter.setPen(kEntryEdge);
    painter.drawLines(edges.data(), static_cast<int>(edges.size()));
    painter.setPen(Qt::white);
    // Texts wait until the fills and edges are done, so that neither is painted over them.
    for (const auto& [textRect, index] : texts) {
        const SubtitleEntry& entry = entries.at(index);
        QString text = displayText(m_document.charset(), entry.firstLine);
        if (!entry.secondLine.empty())
            text += QStringLiteral(" / ") + displayText(m_document.charset(), entry.secondLine);
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                         metrics.elidedText(text, Qt::ElideRight, textRect.width()));
    }
}

void TimelineView::drawRuler(QPainter& painter, const QRect& strip) const {
    painter.fillRect(QRect(strip.left(), 0, strip.width(), kRulerHeight), QColor(50, 50, 56));
    const double step = rulerStep(m_secondsPerPixel);
    painter.setPen(QColor(200, 200, 200));
    QFont small = font();
    small.setPixelSize(10);
    painter.setFont(small);
    // A label reaches right of its tick, so ticks a label's width before the strip count too.
    const double to = secondsAt(strip.right() + 1);
    // Starting from a multiple of the step keeps the ticks at the same times whichever strip is
    // drawn: with a step of 5 and 12.3 at the left, the first is 10.
    for (double t = std::floor(secondsAt(strip.left() - 80) / step) * step; t <= to; t += step) {
        if (t < 0)
            continue;
        const int x = xOf(t);
        painter.drawLine(x, kRulerHeight - 5, x, kRulerHeight);
        painter.drawText(x + 3, kRulerHeight - 4, rulerText(t, step));
    }
}
