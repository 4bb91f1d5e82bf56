#pragma once

#include <QObject>


class FramePacer;
class PlaybackModel;
class QTimer;

// Plays the checked sequence on the screen: Timer2 steps the playback position through
// 0..PlaybackEnd, one tick per event; the channel values (and, with "Senden", the module)
// follow the position at every tick, the track bar, the cursor and the value fields at the
// display's pace (framePacer). Running exactly while "Simulation" is
// checked; other areas stop it by unchecking the box.
class PlaybackSimulation : public QObject {
    Q_OBJECT
public:
    static constexpr int StartInterval = 100; // ms, as CSpinEdit2 starts

    // Creates Timer2 (stopped). The paints of `pacedWindow`'s window are paced.
    PlaybackSimulation(PlaybackModel& playback, QWidget* pacedWindow, QObject* parent = nullptr);

    QTimer* Timer2;

    // CB_Simulation changed (by the user or by the program): starts or stops the timer. The
    // simulation goes on from the playback position, which the track bar shows.
    void CB_SimulationClick(bool running);
    // One step: the next tick, after PlaybackEnd tick 0.
    void Timer2Timer();
    // CSpinEdit2 changed: the interval in ms per simulated tick.
    void setInterval(int ms);
    // CSpinEdit2 or one of the percentage fields changed: the interval from CSpinEdit2.
    void CSpinEdit2Change();

    // Keeps the window's paints during playback to the display's pace: every tick moves every
    // value (and sends), several ticks within one display frame cost one paint.
    FramePacer* framePacer() const { return m_pacer; }

private:
    PlaybackModel& m_playback;
    FramePacer* m_pacer;
    int m_interval = StartInterval;   // as CSpinEdit2 holds it
};
