#include "preview/FramePacer.h"

#include "widgets/PaintPace.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>

FramePacer::FramePacer(QWidget* widget, QObject* parent) : QObject(parent), m_widget(widget)
{
    m_frame.setSingleShot(true);
    m_frame.setTimerType(Qt::PreciseTimer);
    connect(&m_frame, &QTimer::timeout, this, &FramePacer::endFrame);
}

void FramePacer::setFrameInterval(int ms)
{
    m_interval = std::max(1, ms);
    m_intervalSet = true;
}

int FramePacer::frameInterval() const
{
    if (m_intervalSet)
        return m_interval;
    const QScreen* screen = m_widget ? m_widget->screen() : nullptr;
    const double rate = screen ? screen->refreshRate() : 60.0;
    // A screen that reports nothing sensible counts as 60 Hz.
    return (rate >= 20.0 && rate <= 500.0) ? int(std::lround(1000.0 / rate)) : 17;
}

void FramePacer::setStepInterval(int ms)
{
    m_step = std::max(0, ms);
    if (m_held && !m_frame.isActive() && !stepsEndFrames())
        endFrame();
}

void FramePacer::setClock(std::function<qint64()> clock)
{
    m_clock = std::move(clock);
}

qint64 FramePacer::now() const
{
    if (m_clock)
        return m_clock();
    QElapsedTimer steady;
    steady.start();
    return steady.msecsSinceReference();
}

void FramePacer::bringViewsUp()
{
    if (!m_beforePaint)
        return;
    // The views schedule their paints; the frame's paint shows them all at once.
    const PaintPace::Hold hold;
    m_beforePaint();
}

void FramePacer::afterStep()
{
    if (!m_widget)
        return;
    if (!m_widget->isVisible()) {
        // Nothing on screen to pace: the views follow every step.
        bringViewsUp();
        return;
    }
    if (m_interval == 0)
        m_interval = frameInterval(); // once per run of the road, not per step
    const qint64 t = now();
    const qint64 since = t - m_lastPaint;
    const bool frameOver = !m_painted || since >= m_interval || since < 0;
    if (frameOver && m_held && stepsEndFrames()) {
        // The first step after the frame's end: the frame's paint goes out with this step.
        sendPaint();
        return;
    }
    if (frameOver && !m_held) {
        // This step's paint goes out by the event loop at once and opens a frame.
        m_lastPaint = t;
        m_painted = true;
        bringViewsUp();
        return;
    }
    // Within the frame: this step's paint is taken back and joins the held one. The window's
    // dirty areas stay noted and grow until the frame ends.
    QCoreApplication::removePostedEvents(m_widget->window(), QEvent::UpdateRequest);
    if (m_held)
        return;
    m_held = true;
    if (!stepsEndFrames())
        m_frame.start(int(m_interval - since));
}

void FramePacer::stop()
{
    m_frame.stop();
    if (m_held)
        sendPaint();
    else
        bringViewsUp();
    if (!m_intervalSet)
        m_interval = 0; // the window may stand on another screen when the road starts again
}

void FramePacer::endFrame()
{
    m_frame.stop();
    if (!m_held)
        return;
    sendPaint();
}

void FramePacer::sendPaint()
{
    m_held = false;
    m_lastPaint = now();
    m_painted = true;
    if (!m_widget)
        return;
    bringViewsUp();
    // The views just asked for a paint by the event loop; this one paints what they marked, so
    // that request would only start a second pass that finds nothing to do.
    QCoreApplication::removePostedEvents(m_widget->window(), QEvent::UpdateRequest);
    // What the window's paint machinery would have received: it paints every dirty area.
    QEvent request(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(m_widget->window(), &request);
}
