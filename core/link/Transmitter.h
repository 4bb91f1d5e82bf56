#pragma once

#include "protocol/Protocol.h"
#include "link/Frames.h"
#include "link/SendOutcome.h"

#include <QObject>

#include <functional>

class THidDevice;

// The send operations every sender goes through: builds the frame, wraps it into the
// transmitter's feature report, hands it to the transmitter and reports the outcome.
class Transmitter : public QObject {
    Q_OBJECT
public:
    using PauseFunction = std::function<void(int milliseconds)>;

    explicit Transmitter(QObject* parent = nullptr);

    // TransmitterDevice: the device frames go to, or none. The controller owns it.
    THidDevice* device() const { return m_device; }
    void setDevice(THidDevice* device) { m_device = device; }

    // The pacing values' ranges and start values, which the window's spin edits and the
    // command line's options share.
    static constexpr int RepeatCountMin = 1;
    static constexpr int RepeatCountMax = 10;
    static constexpr int RepeatCountStart = 2;
    static constexpr int RepeatDelayMaxMs = 100;
    static constexpr int RepeatDelayStartMs = 0;

    // Pacing values; the pacing spin edits write them.
    int repeatCount() const { return m_repeatCount; }
    int repeatDelayMs() const { return m_repeatDelayMs; }
    void setRepeatCount(int count) { m_repeatCount = count; }
    void setRepeatDelayMs(int ms) { m_repeatDelayMs = ms; }

    // The blocking pause between paced frames; tests replace it.
    void setPause(PauseFunction pause) { m_pause = std::move(pause); }

    // Each send returns its outcome: sent, skipped for want of a transmitter, or refused.
    SendOutcome SendStandardFrame(bool toggle, int address, int command);
    SendOutcome Send16BitFrame(bool toggle, int address, int data);
    // RepeatCount sendings of the same frame, each followed by a pause of RepeatDelayMs.
    PacedOutcome SendPaced16BitFrame(bool toggle, int address, int data);

    // A frame of the module command set to its channel of module `moduleIndex`
    // (ChannelAddress = ModuleIndex * 4 + channel): once, or paced.
    SendOutcome sendOnce(int moduleIndex, const ChannelFrame& frame);
    PacedOutcome sendPaced(int moduleIndex, const ChannelFrame& frame);

    // Shows a text in the status field, where the outcome of the sends goes.
    void reportStatus(const QString& text) { emit statusChanged(text); }

signals:
    // The outcome of a send for the status field; receivers repaint it at once.
    void statusChanged(const QString& text);
    // The outcome of every report handed to the transmitter (sent or refused); a send
    // skipped for want of a transmitter reports nothing.
    void reported(const SendOutcome& outcome);

private:
    SendOutcome send(const frames::FrameBytes& frame);

    THidDevice* m_device = nullptr;
    int m_repeatCount = RepeatCountStart;
    int m_repeatDelayMs = RepeatDelayStartMs;
    PauseFunction m_pause;
};
