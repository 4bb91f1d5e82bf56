#pragma once

#include "protocol/Protocol.h"
#include "link/Frames.h"
#include "link/DeviceLock.h"
#include "link/SendOutcome.h"

#include <QObject>

#include <functional>
#include <memory>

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
    // Also opens the device's lock (DeviceLock), which every job on it takes.
    void setDevice(THidDevice* device);

    // Where the holder and toggle files beside the lock go (DeviceLock::defaultStateFolder()
    // unless set; empty: none), and the program name the holder writes. For the next device set.
    void setLockFolder(const QString& folder) { m_lockFolder = folder; }
    void setProgramName(const QString& name) { m_programName = name; }
    // The current device's lock; null without a device.
    std::shared_ptr<DeviceLock> deviceLock() const { return m_lock; }
    // Who holds the transmitter, as the holder wrote it; nullopt when unknown.
    std::optional<LockHolder> lockHolder() const;

    // The transmitter's shared toggle bits (standard: Toggle_CheckBox, extended:
    // E_Toggle_CheckBox). Read and written only inside a job (TransmitterJob); nullopt when no
    // program has written them yet or the device has no lock.
    std::optional<SharedToggles> sharedToggles() const;
    void setSharedToggles(const SharedToggles& toggles);
    // Writes one of the two bits, keeping the other as the newest state has it.
    void setSharedStandardToggle(bool toggle);
    void setSharedExtendedToggle(bool toggle);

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

    // Each send returns its outcome: sent, skipped for want of a transmitter, refused, or not
    // sent because another program holds the transmitter (Busy). A send outside a job is a
    // job of its own; a paced send holds the lock for all its sendings.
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
    // "Sender belegt" in the status field.
    void reportBusy();

signals:
    // The outcome of a send for the status field; receivers repaint it at once.
    void statusChanged(const QString& text);
    // The outcome of every report handed to the transmitter (sent or refused); a send
    // skipped for want of a transmitter reports nothing.
    void reported(const SendOutcome& outcome);
    // setDevice() took another device (or none).
    void deviceChanged();

private:
    SendOutcome send(const frames::FrameBytes& frame);

    THidDevice* m_device = nullptr;
    std::shared_ptr<DeviceLock> m_lock;
    QString m_lockFolder = DeviceLock::defaultStateFolder();
    QString m_programName;
    int m_repeatCount = RepeatCountStart;
    int m_repeatDelayMs = RepeatDelayStartMs;
    PauseFunction m_pause;
};

// One job on the transmitter: holds its lock from construction to destruction, so that no
// other program's frames come between its frames. Never waits: a job that finds the
// transmitter busy is not granted (tryAgain() tries once more). Without a device, or for a
// device without a lock, it is always granted. Jobs of one process nest.
class TransmitterJob {
public:
    explicit TransmitterJob(Transmitter& transmitter);
    ~TransmitterJob();
    TransmitterJob(const TransmitterJob&) = delete;
    TransmitterJob& operator=(const TransmitterJob&) = delete;

    bool granted() const { return m_granted; }
    explicit operator bool() const { return m_granted; }
    bool tryAgain();

private:
    std::shared_ptr<DeviceLock> m_lock;
    bool m_granted = false;
};
