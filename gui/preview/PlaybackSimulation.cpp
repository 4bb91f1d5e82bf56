#include "preview/PlaybackSimulation.h"

#include "preview/FramePacer.h"
#include "document/PlaybackModel.h"
#include "widgets/PaintPace.h"

#include <QTimer>

PlaybackSimulation::PlaybackSimulation(PlaybackModel& playback, QWidget* pacedWindow, QObject* parent)
    : QObject(parent), m_playback(playback), m_pacer(new FramePacer(pacedWindow, this))
{
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(StartInterval);
    connect(Timer2, &QTimer::timeout, this, &PlaybackSimulation::Timer2Timer);
    m_pacer->setStepInterval(StartInterval);
}

void PlaybackSimulation::CB_SimulationClick(bool running)
{
    if (running) {
        Timer2->start();
    } else {
        Timer2->stop();
        m_pacer->stop();
    }
    // Starts from the position the track bar shows; stopping leaves the position as it is.
}

void PlaybackSimulation::Timer2Timer()
{
    {
        // Every value moves and every frame is sent now; the fields only schedule their paint.
        const PaintPace::Hold hold;
        // The track bar, the cursor and the channel values follow the position.
        m_playback.advance();
    }
    m_pacer->afterStep();
}

void PlaybackSimulation::setInterval(int ms)
{
    m_interval = ms;
    CSpinEdit2Change();
}

void PlaybackSimulation::CSpinEdit2Change()
{
    // A running timer goes on with the new interval.
    Timer2->setInterval(m_interval);
    m_pacer->setStepInterval(m_interval);
}
