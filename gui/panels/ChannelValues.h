#pragma once

#include <QColor>
#include <QObject>
#include <QTimer>

#include <array>
#include <functional>

class ChannelSliders;
class NormalPanel;
class TCSpinEdit;
class Transmitter;

// The three channel positions and the direct 16-bit sends of the "Normal" panel.
// A channel's value is 255 - position; what goes out is scaled by the channel's percentage.
// The positions live here: the sliders, the value fields and the LED are views of them. The
// user's slider moves and the cursor road set them; during a paced playback tick
// (PaintPace::held) a change is sent at once but the views wait for showValues, which the
// frame pacer calls before the display's next paint.
class ChannelValues : public QObject {
    Q_OBJECT
public:
    // moduleIndex gives ModuleIndex, read afresh at every send.
    ChannelValues(Transmitter& transmitter, ChannelSliders& sliders, NormalPanel& normal,
                  std::function<int()> moduleIndex, QObject* parent = nullptr);

    // (255 - position) * percent / 100, truncated.
    static int sentValue(int position, int percent);
    // A channel's percentage of the LED output (100 at start), as the sequence document holds it.
    void setPercent(int channel, int percent);
    // "Senden": every change of a channel value is sent at once (off at start).
    void setLiveSending(bool on) { m_liveSending = on; }
    // The colour of the three unscaled channel values, as the on-screen LED shows it.
    QColor colour() const;
    // The unscaled value of a channel (0 red, 1 green, 2 blue) and what its frame carries.
    int channelValue(int channel) const;
    int sentValue(int channel) const;

    // A channel's position 0..255 (the slider's), by the user or by code. A new position runs
    // the channel's change handler.
    int position(int channel) const;
    void setPosition(int channel, int position);
    // Brings views that waited for the display up to the positions.
    void showValues();

    // The change handler of a channel: value field, live send, LED.
    void ScrollBar_RedChange() { channelChange(0); }
    void ScrollBar_GreenChange() { channelChange(1); }
    void ScrollBar_BlueChange() { channelChange(2); }
    void channelChange(int channel);

    // "Sende RGB-Werte": three frames with one toggle, then one inversion.
    void BB_RC5_extendedClick();
    // "Send RC5 (16Bit-Mode)": channel E_ADR of the selected module, data E_DAT.
    void BT_RC5_16B_sendenClick();

signals:
    void colourChanged(const QColor& colour);

private:
    void invertToggle();
    // Takes the transmitter's shared bit into E_Toggle_CheckBox (inside a job).
    void takeSharedToggle();
    // Sends the channels whose newest values wait, each as its change would have; when another
    // program holds the transmitter they keep waiting and the timer tries again.
    void sendPending();

    Transmitter& m_transmitter;
    ChannelSliders& m_sliders;
    NormalPanel& m_normal;
    std::function<int()> m_moduleIndex;
    std::array<int, 3> m_positions{255, 255, 255};  // as the sliders start
    std::array<bool, 3> m_stale{};  // a view still shows an older position
    std::array<int, 3> m_percent{100, 100, 100};
    bool m_liveSending = false;
    std::array<bool, 3> m_pending{};  // a channel change not sent yet: the transmitter was busy
    QTimer m_retry;
};
