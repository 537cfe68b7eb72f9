#pragma once

#include <QFont>
#include <QString>

class QLineEdit;
class QPushButton;

// The system's sans-serif font at a pixel size.
QFont sansFont(int pixels);

// The widest stretch of `font`, from normal down to extra-condensed, at which `text` takes at
// most `room` pixels. The layout's sizes were made for a narrower font than most systems have,
// so captions and time texts are narrowed rather than cut.
QFont narrowedToFit(QFont font, const QString& text, qreal room);

// Narrows a button's font until its caption fits inside it.
void fitCaption(QPushButton* button);
// Narrows an edit's font until `sample` fits inside it.
void fitSample(QLineEdit* edit, const QString& sample);
