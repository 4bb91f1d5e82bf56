#include "preview/FramePacer.h"

#include <QCoreApplication>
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
    m_frame.setInterval(std::max(1, ms));
    m_intervalSet = true;
}

int FramePacer::frameInterval() const
{
    if (m_intervalSet)
        return m_frame.interval();
    const QScreen* screen = m_widget ? m_widget->screen() : nullptr;
    const double rate = screen ? screen->refreshRate() : 60.0;
    // A screen that reports nothing sensible counts as 60 Hz.
    return (rate >= 20.0 && rate <= 500.0) ? int(std::lround(1000.0 / rate)) : 17;
}

void FramePacer::afterStep()
{
    if (!m_widget)
        return;
    if (m_frame.isActive()) {
        // This frame has had its paint: the one just scheduled waits for the frame's end. The
        // window's dirty areas stay noted and grow until then.
        QCoreApplication::removePostedEvents(m_widget->window(), QEvent::UpdateRequest);
        m_held = true;
    } else {
        m_frame.start(frameInterval()); // this step's paint goes out at once and opens a frame
    }
}

void FramePacer::stop()
{
    m_frame.stop();
    if (m_held)
        sendPaint();
}

void FramePacer::endFrame()
{
    if (!m_held)
        return; // nothing held back: the next step paints at once
    sendPaint();
    m_frame.start(frameInterval());
}

void FramePacer::sendPaint()
{
    m_held = false;
    if (!m_widget)
        return;
    // What the window's paint machinery would have received: it paints every dirty area.
    QEvent request(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(m_widget->window(), &request);
}
