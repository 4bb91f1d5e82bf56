#pragma once

class QWidget;

// PaintPace: while a paced road runs (a tick of the playback simulation), a handler that would
// repaint a field at once only schedules its paint, so that the ticks between two display
// frames cost one paint; the views of the playback position only note that they are behind
// and are brought up to it before the display's next paint. Elsewhere, and in the procedures that block the thread, such fields
// keep repainting at once. One thread: the holds nest and need no lock.
class PaintPace {
public:
    // Holds for its lifetime.
    class Hold {
    public:
        Hold();
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
    };

    static bool held();
    // widget->repaint(), or widget->update() while held.
    static void repaintNow(QWidget* widget);

private:
    static int s_holds;
};
