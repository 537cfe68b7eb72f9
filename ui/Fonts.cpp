#include "ui/Fonts.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOption>

namespace {

// What a style adds around the contents of a control, measured on a wide contents size so that
// no minimum width gets in the way.
int overhead(const QWidget* widget, QStyle::ContentsType type, const QStyleOption& option) {
    constexpr int wide = 1000;
    return widget->style()->sizeFromContents(type, &option, QSize(wide, 20), widget).width() - wide;
}

} // namespace

QFont sansFont(int pixels) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(pixels);
    return font;
}

QFont narrowedToFit(QFont font, const QString& text, qreal room) {
    for (int stretch = QFont::Unstretched; stretch >= QFont::ExtraCondensed; stretch -= 5) {
        font.setStretch(stretch);
        if (QFontMetricsF(font).horizontalAdvance(text) <= room)
            break;
    }
    return font;
}

void fitCaption(QPushButton* button) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    const qreal room = button->width() - overhead(button, QStyle::CT_PushButton, option) - 1;
    button->setFont(narrowedToFit(button->font(), button->text(), room));
}

void fitSample(QLineEdit* edit, const QString& sample) {
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.lineWidth = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit);
    // The edit keeps a margin of 2 on each side of its text and a pixel for the cursor.
    const qreal room = edit->width() - overhead(edit, QStyle::CT_LineEdit, option) - 4 - 1;
    edit->setFont(narrowedToFit(edit->font(), sample, room));
}
