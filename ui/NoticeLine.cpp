/*
 * Shows a line of text until the next mouse press elsewhere; showing it puts an event filter on
 * the application object and hiding it takes the filter off again.
 */
#include "ui/NoticeLine.h"

#include <QApplication>
#include <QMouseEvent>

NoticeLine::NoticeLine(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::ToolTipBase);
    setForegroundRole(QPalette::ToolTipText);
    setMargin(3);
    setCursor(Qt::PointingHandCursor);
    hide();
}

void NoticeLine::showText(const QString& text) {
    setText(text);
    show();
    raise();
    qApp->installEventFilter(this);
}

bool NoticeLine::eventFilter(QObject* watched, QEvent* event) {
    const bool press = event->type() == QEvent::MouseButtonPress ||
                       event->type() == QEvent::NonClientAreaMouseButtonPress;
    // Qt offers a press to the native window object before the widget, so without the widget test
    // a click on the line would hide it before mousePressEvent() ran.
    if (press && watched != this && watched->isWidgetType())
        hide();
    return false;
}

void NoticeLine::mousePressEvent(QMouseEvent* event) {
    event->accept();
    hide();
    emit clicked();
}

void NoticeLine::hideEvent(QHideEvent* event) {
    QLabel::hideEvent(event);
    qApp->removeEventFilter(this);
}
