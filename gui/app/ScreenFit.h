// WindowFit: how the main window meets a screen.
#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

// How the main window meets a screen. Where the window with its frame fits into the screen's
// available area, everything stays as designed. Where it does not, the window is limited to
// what fits, may not be made larger than that as its minimum, and its client area scrolls
// over the unchanged fixed layout.
struct WindowFit {
    bool scrolls = false;
    QSize minimumSize;     // of the window without its frame: the design size, limited to what fits
    QSize size;            // the size to start with
    QPoint framePosition;  // top left of the frame, so that the title bar is on the screen
};

// design: the window's design size without frame (menu bar included); frame: the window
// manager's frame around it; available: the screen's available geometry; scrollBarExtent:
// the width of a scroll bar, added in the direction that keeps its design length so that
// only the short direction scrolls.
WindowFit fitWindow(QSize design, QMargins frame, QRect available, int scrollBarExtent);

// The frame assumed before the window manager has framed the window: a title bar and thin
// borders, as common desktops draw them.
inline constexpr QMargins TypicalWindowFrame{2, 32, 2, 2};
