#include "app/ScreenFit.h"

#include <algorithm>

namespace {
// Below this the window is unusable anyway; on tinier screens it may leave the screen.
constexpr QSize SmallestWindow(320, 240);
} // namespace

WindowFit fitWindow(QSize design, QMargins frame, QRect available, int scrollBarExtent)
{
    const QSize room(available.width() - frame.left() - frame.right(),
                     available.height() - frame.top() - frame.bottom());
    WindowFit fit;
    if (design.width() <= room.width() && design.height() <= room.height()) {
        fit.minimumSize = design;
        fit.size = design;
    } else {
        fit.scrolls = true;
        QSize wanted = design;
        if (design.height() > room.height())
            wanted.rwidth() += scrollBarExtent;
        if (design.width() > room.width())
            wanted.rheight() += scrollBarExtent;
        fit.size = wanted.boundedTo(room).expandedTo(SmallestWindow);
        fit.minimumSize = design.boundedTo(room).expandedTo(SmallestWindow);
    }
    // Centred, but never with the title bar above or left of the available area.
    const QSize outer = fit.size.grownBy(frame);
    const int x = available.left() + std::max(0, (available.width() - outer.width()) / 2);
    const int y = available.top() + std::max(0, (available.height() - outer.height()) / 2);
    fit.framePosition = QPoint(x, y);
    return fit;
}
