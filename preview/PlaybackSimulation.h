#pragma once

#include <QObject>

#include <array>

class FramePacer;
class PlaybackModel;
class QCheckBox;
class QSlider;
class QTimer;
class TCSpinEdit;

// Plays the checked sequence on the screen: Timer2 steps the playback position through
// 0..PlaybackEnd, one tick per event; the track bar, the cursor and the channel values (and,
// with "Senden", the module) follow the position. Running exactly while
// CB_Simulation is checked; other areas stop it by unchecking the box.
class PlaybackSimulation : public QObject {
    Q_OBJECT
public:
    static constexpr int StartInterval = 100; // ms, as CSpinEdit2 starts

    struct Controls {
        QCheckBox* CB_Simulation = nullptr;
        TCSpinEdit* CSpinEdit2 = nullptr;                // ms per simulated tick
        QSlider* TrackBar1 = nullptr;                    // its window's paints are paced
    };

    // Creates Timer2 (stopped) and connects the controls' change signals to the handlers.
    PlaybackSimulation(PlaybackModel& playback, const Controls& controls, QObject* parent = nullptr);

    QTimer* Timer2;

    // CB_Simulation changed (by the user or by the program): starts or stops the timer. The
    // simulation goes on from the playback position, which the track bar shows.
    void CB_SimulationClick();
    // One step: the next tick, after PlaybackEnd tick 0.
    void Timer2Timer();
    // CSpinEdit2 or one of the percentage fields changed: the interval from CSpinEdit2.
    void CSpinEdit2Change();

    // Keeps the window's paints during playback to the display's pace: every tick moves every
    // value (and sends), several ticks within one display frame cost one paint.
    FramePacer* framePacer() const { return m_pacer; }

private:
    PlaybackModel& m_playback;
    Controls m_c;
    FramePacer* m_pacer;
};
