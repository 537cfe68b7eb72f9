#pragma once

#include <QLabel>

// A line of news over the top of a window, not a box to answer: it goes at the first click
// anywhere else in the program. A click on the line itself asks for what it tells of.
class NoticeLine : public QLabel {
    Q_OBJECT
public:
    explicit NoticeLine(QWidget* parent);

    void showText(const QString& text);

signals:
    void clicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
};
