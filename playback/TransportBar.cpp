/*
 * Translates between seconds, which callers use, and whole milliseconds, which the slider counts.
 * Playback state comes in through the show calls, which only change widgets, and user input leaves
 * as signals, so a click alters no icon until the new state is shown. Both slider connections end
 * in one function that chooses between a quick and an exact seek. The slider's range starts as 0
 * to 0, so a duration must be shown before a position can move the handle.
 */
#include "playback/TransportBar.h"

#include "core/TimeDigits.h"

#include "playback/AccessibleDisplay.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QSlider>
#include <QStyle>
#include <QToolButton>
#include <QtGlobal>

namespace {

// The inner call passes digits, not a double, so it picks another overload instead of calling
// itself.
QString timeText(double seconds) {
    return QString::fromStdString(timeText(digitsFromSeconds(seconds)));
}

} // namespace

TransportBar::TransportBar(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);

    m_playPause = new QToolButton(this);
    m_playPause->setObjectName("playPause");
    m_playPause->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    m_playPause->setToolTip(tr("Play"));
    m_stop = new QToolButton(this);
    m_stop->setObjectName("stop");
    m_stop->setIcon(style()->standardIcon(QStyle::SP_MediaStop));
    m_stop->setToolTip(tr("Stop"));
    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setObjectName("seekSlider");
    m_slider->setRange(0, 0);
    m_time = new QLabel(timeText(0), this);
    m_time->setObjectName("positionText");
    m_time->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Room for the zero time plus 4 pixels, so that narrower texts do not make the slider beside
    // it change its width.
    m_time->setMinimumWidth(m_time->fontMetrics().horizontalAdvance(timeText(0)) + 4);
    m_speed = new QLabel(this);
    m_speed->setObjectName("playbackSpeed");
    m_speed->hide();

    // Names for screen readers that stay put, while the tooltip says what a click does now.
    m_playPause->setAccessibleName(tr("Play/Pause"));
    m_stop->setAccessibleName(tr("Stop"));
    m_slider->setAccessibleName(tr("Seek"));
    nameDisplay(m_time, tr("Position"));
    nameDisplay(m_speed, tr("Speed"));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 6, 2);
    layout->setSpacing(4);
    layout->addWidget(m_playPause);
    layout->addWidget(m_stop);
    layout->addWidget(m_slider, 1);
    layout->addWidget(m_speed);
    layout->addWidget(m_time);

    connect(m_playPause, &QToolButton::clicked, this, &TransportBar::playPauseClicked);
    connect(m_stop, &QToolButton::clicked, this, &TransportBar::stopClicked);
    // setValue() does not emit actionTriggered, so showing a position never asks for a seek in
    // return.
    connect(m_slider, &QSlider::actionTriggered, this, &TransportBar::seekFromSlider);
    connect(m_slider, &QSlider::sliderReleased, this,
            [this] { seekFromSlider(QAbstractSlider::SliderNoAction); });
}

void TransportBar::seekFromSlider(int action) {
    // By the time sliderReleased arrives the handle counts as up, so a release passes this check.
    if (action == QAbstractSlider::SliderNoAction && m_slider->isSliderDown())
        return;
    // Keyframes while dragging keep up with the mouse; the release lands exactly.
    const double seconds = m_slider->sliderPosition() / 1000.0;
    // A move with the handle up, as the mouse wheel makes, is a single step and gets the exact
    // seek.
    if (action == QAbstractSlider::SliderMove && m_slider->isSliderDown())
        emit scrubRequested(seconds);
    else
        emit seekRequested(seconds);
}

void TransportBar::showPosition(double seconds) {
    m_time->setText(timeText(seconds));
    // Setting the value during a drag would pull the handle away from the mouse; the time text
    // goes on following playback.
    if (!m_slider->isSliderDown())
        m_slider->setValue(qRound(seconds * 1000));
}

void TransportBar::showDuration(double seconds) {
    // The upper bound of 2e6 seconds gives 2,000,000,000 ms, which still fits an int; a negative
    // duration becomes 0.
    m_slider->setRange(0, qRound(qBound(0.0, seconds, 2e6) * 1000));
    // A tenth of the duration but at least a second: 6 s for a one-minute file, 1 s instead of 0.5
    // s for a five-second one.
    m_slider->setPageStep(qMax(1000, m_slider->maximum() / 10));
}

void TransportBar::showPaused(bool paused) {
    // The icon shows what a click would do, not the present state: paused shows Play.
    m_playPause->setIcon(
        style()->standardIcon(paused ? QStyle::SP_MediaPlay : QStyle::SP_MediaPause));
    m_playPause->setToolTip(paused ? tr("Play") : tr("Pause"));
}

void TransportBar::showSpeed(double factor) {
    // In the user's decimal separator, as the numbers typed for a position are.
    m_speed->setText(QLocale().toString(factor) + QChar(0x00D7));
    m_speed->setVisible(factor != 1);
}
