#pragma once

#include <QRect>
#include <QSize>

// Where a window whose frame is `size` opens beside the window whose frame is `beside`, on a
// screen whose free area is `screen`: right of it, level with its top, where that fits; else left
// of it; else as far right as fits. It never reaches past the screen: it is moved up as far as
// it must and made smaller where the screen is smaller than it.
QRect placedBeside(const QRect& beside, QSize size, const QRect& screen);
