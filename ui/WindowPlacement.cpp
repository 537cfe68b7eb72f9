/*
 * Finds a spot for a window beside another one by trying the right, then the left, then the
 * screen's right edge.
 */
#include "ui/WindowPlacement.h"

#include <algorithm>

QRect placedBeside(const QRect& beside, QSize size, const QRect& screen) {
    size = size.boundedTo(screen.size());
    // QRect's right and bottom are the last pixels inside: a window 100 wide at 0 has right 99, so
    // its neighbour starts at 100.
    int left = beside.right() + 1;
    if (left + size.width() - 1 > screen.right()) {
        left = beside.left() - size.width();
        if (left < screen.left())
            left = screen.right() - size.width() + 1;
    }
    // The size was bounded first, so the upper limit cannot fall below the lower, as clamp
    // requires.
    const int top = std::clamp(beside.top(), screen.top(), screen.bottom() - size.height() + 1);
    return {QPoint(std::max(left, screen.left()), top), size};
}
