#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QWidget;

// FramePacer: keeps the paints of a window that a fast timer road schedules to one per display
// frame. After each step of the road, a paint scheduled within a frame that has already been
// painted is taken back and given at the frame's end instead, together with everything
// scheduled until then. Paints forced at once (repaint) are not touched.
class FramePacer : public QObject {
    Q_OBJECT
public:
    explicit FramePacer(QWidget* widget, QObject* parent = nullptr);

    // The display frame in ms; by default from the refresh rate of the window's screen.
    void setFrameInterval(int ms);
    int frameInterval() const;

    // After a step of the road.
    void afterStep();
    // The road stops: a paint held back goes out now.
    void stop();
    // The frame ends: a paint held back goes out, and the next frame begins.
    void endFrame();
    bool paintHeld() const { return m_held; }

private:
    void sendPaint();

    QPointer<QWidget> m_widget;
    QTimer m_frame;
    bool m_held = false;
    bool m_intervalSet = false;
};
