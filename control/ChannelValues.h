#pragma once

#include <QColor>
#include <QObject>

#include <array>

class ChannelSliders;
class NormalPanel;
class TCSpinEdit;
class TRadioGroup;
class Transmitter;

// The three channel sliders and the direct 16-bit sends of the "Normal" panel.
// A slider's channel value is 255 - position; what goes out is scaled by the channel's
// percentage. The controls belong to their areas; this class only reads and writes them.
class ChannelValues : public QObject {
    Q_OBJECT
public:
    struct Controls {
        ChannelSliders* sliders;
        NormalPanel* normal;                      // value fields, toggle, free frame fields
        TRadioGroup* RG_Geraeteadresse;
    };

    ChannelValues(Transmitter& transmitter, const Controls& controls, QObject* parent = nullptr);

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

    // Run on every position change, by the user or by code.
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

    Transmitter& m_transmitter;
    Controls m_c;
    std::array<int, 3> m_percent{100, 100, 100};
    bool m_liveSending = false;
};
