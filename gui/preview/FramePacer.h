#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

class QWidget;

// FramePacer: keeps the paints of a window that a fast timer road schedules to one per display
// frame. A step that comes a frame or more after the last paint is painted by the event loop as
// usual. A step within the frame of the last paint has its paint taken back; it goes out at the
// frame's end together with everything scheduled until then. Paints forced at once (repaint) are
// not touched. Steps slower than the display cost no timer of their own: the frame timer only
// runs while a paint is held, and is started once per held frame, never per step. Steps of at
// most a third of a frame need no frame timer at all: the first step after the frame's end
// sends the held paint, at most a third of a frame late, and the event loop wakes only for steps.
class FramePacer : public QObject {
    Q_OBJECT
public:
    explicit FramePacer(QWidget* widget, QObject* parent = nullptr);

    // The display frame in ms; by default from the refresh rate of the window's screen.
    void setFrameInterval(int ms);
    int frameInterval() const;
    // The road's pace in ms (0: unknown, the frame timer ends every held frame). A paint held
    // for a step that a slower pace no longer brings in time goes out at once.
    void setStepInterval(int ms);
    // Milliseconds of a monotonic clock; the steady clock unless set (tests).
    void setClock(std::function<qint64()> clock);
    // Brings the views that wait for the display up to their models; run before each paint
    // that a step opens or a held frame sends, and at every step of a window not on screen.
    void setBeforePaint(std::function<void()> beforePaint) { m_beforePaint = std::move(beforePaint); }

    // After a step of the road.
    void afterStep();
    // The road stops: a paint held back goes out now.
    void stop();
    // The frame ends: a paint held back goes out, and the next frame begins.
    void endFrame();
    bool paintHeld() const { return m_held; }
    const QTimer& frameTimer() const { return m_frame; }

private:
    void sendPaint();
    void bringViewsUp();
    bool stepsEndFrames() const { return m_step > 0 && 3 * m_step <= m_interval; }
    qint64 now() const;

    QPointer<QWidget> m_widget;
    QTimer m_frame;
    std::function<qint64()> m_clock;
    std::function<void()> m_beforePaint;
    qint64 m_lastPaint = 0;
    bool m_painted = false; // m_lastPaint is set
    bool m_held = false;
    int m_interval = 0; // set, or taken from the screen when the road starts; 0: not yet
    bool m_intervalSet = false;
    int m_step = 0;
};
