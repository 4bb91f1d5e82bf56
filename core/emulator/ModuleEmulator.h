#pragma once
// ModuleEmulator: seven modules that decode every frame the programs put on air.

#include "emulator/AirFrame.h"
#include "emulator/ModuleState.h"

#include <QObject>

#include <array>
#include <functional>
#include <optional>

namespace emulator {

// Takes the frames as the transmitter sends them, each sending of a paced frame on its own,
// and keeps per module what it would hold. A sending equal to the one before it on air (same
// toggle, address and data) is a repetition, as for an RC5 receiver, and changes nothing.
// Faults a real module would trip over go into the module's problems with the reason.
//
// The link is one-way: fed from a real transmitter's sends the states are what was sent,
// never what a module confirmed (confirmed() is false then, and the texts say so).
class ModuleEmulator : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<std::int64_t()>;  // milliseconds, monotonic

    explicit ModuleEmulator(QObject* parent = nullptr);

    // The time source for the start of a playback; tests drive it by hand.
    void setClock(Clock clock) { m_clock = std::move(clock); }
    std::int64_t now() const { return m_clock(); }

    // True when the frames come from the virtual transmitter, so the modules are the
    // emulator's own; false when they were sent to a real transmitter and not confirmed.
    bool confirmed() const { return m_confirmed; }
    void setConfirmed(bool confirmed) { m_confirmed = confirmed; }

    // Each module's variant: 37 or 33 steps (any other value is taken as 37).
    void setSteps(int module, int steps);
    void setAllSteps(int steps);

    // One sending. Reports that carry no frame are ignored.
    void feedReport(const std::uint8_t* report, int length);
    void feed(const AirFrame& frame);

    const ModuleState& module(int index) const { return m_modules.at(std::size_t(index)); }
    // The modules that answer an address (module part of a 16-bit frame's address, 7 = all).
    std::vector<int> modulesAt(int moduleAddress) const;

    // The colour a module shows at a moment, walking its sequence's repeats and follow-ups.
    PlaybackPoint pointAt(int module, std::int64_t ms) const;
    PlaybackPoint pointNow(int module) const { return pointAt(module, now()); }

    int sendings() const { return m_sendings; }
    int repetitions() const { return m_repetitions; }

signals:
    // A module's state changed (not emitted for repetitions).
    void moduleChanged(int module);

private:
    void handle(int index, const ChannelFrame& frame);
    void handleUpload(ModuleState& m, const ChannelFrame& f);
    void handleProcedure(ModuleState& m, const ChannelFrame& f);
    void handleNormal(ModuleState& m, const ChannelFrame& f);
    void perform(ModuleState& m, PairAction action);
    void startUpload(ModuleState& m);
    void finishUpload(ModuleState& m, int checksum);
    void endUpload(ModuleState& m, const QString& verdict);
    void setMode(ModuleState& m, int mode);
    void reset(ModuleState& m);
    void problem(ModuleState& m, const QString& text);

    std::array<ModuleState, ModuleCount> m_modules{};
    std::optional<AirFrame> m_lastOnAir;
    Clock m_clock;
    bool m_confirmed = true;
    int m_sendings = 0;
    int m_repetitions = 0;
};

// "(t, c, d)": a frame as the command set writes it.
QString frameText(const ChannelFrame& frame);
// Two upper-case hex digits.
QString hexByte(int value);

} // namespace emulator
