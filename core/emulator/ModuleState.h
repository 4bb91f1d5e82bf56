#pragma once
// ModuleState: what one emulated module holds, as far as the frames on air tell it.

#include "protocol/Protocol.h"
#include "protocol/SequenceStep.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace emulator {

constexpr int ModuleCount = 7;       // addresses 0..6; address 7 ("alle") reaches all
constexpr int BroadcastModule = 7;
constexpr int MaxSlots = 9;
constexpr int ProblemMemory = 20;    // problems kept per module, the newest last

// The module variants as the emulator needs them: steps per sequence and sequenceSlots.
int slotsForSteps(int steps);        // 37 -> 9, 33 -> 5

struct Rgb {
    int red = 0;
    int green = 0;
    int blue = 0;
    bool operator==(const Rgb&) const = default;
};

// A sequence as the module received it: the bytes decoded, nothing scaled back.
struct ReceivedSequence {
    int count = 0;
    int speedCode = 0;
    int tsEnd = 0;
    std::vector<SequenceStep> steps;  // all steps sent; times 0..65535 (the end mark came as 0)
    int repeat = 0;
    int slotIndex = 0;   // 0 = "Sequenz 1"
    int followIndex = 0; // 0 none, 1 fixed colour, 2.. "Sequenz 1"..
    std::uint8_t checksumComputed = 0;
    std::uint8_t checksumReceived = 0;
    bool disturbed = false;           // a frame of another kind arrived inside the upload
    bool checksumMatches() const { return checksumComputed == checksumReceived; }
    bool good() const { return checksumMatches() && !disturbed; }
    // The steps before the end mark that playback uses (1..steps).
    int usedSteps() const;
    bool operator==(const ReceivedSequence&) const = default;
};

enum class UploadPhase {
    Idle,
    Bytes,           // opened, taking data bytes on channel 0
    Checksum,        // all bytes in, waiting for the checksum on channel 1
    AwaitingCommit,  // checksum compared, waiting for store, play or abandon
};

struct UploadState {
    UploadPhase phase = UploadPhase::Idle;
    std::vector<std::uint8_t> bytes;
    int expectedBytes = 0;
    std::uint8_t sum = 0;
    int toggleFault = 0;            // data bytes whose toggle broke the alternation
    int extraBytes = 0;             // channel-0 frames where the checksum belonged
    QStringList faults;             // what went wrong so far, in order
    std::optional<ReceivedSequence> received;  // once the checksum frame arrived
};

enum class Procedure { None, Oscillator, Address, Brightness, Pin };

// A setting with the value in use and the one the module keeps over a reset.
struct Setting {
    std::optional<int> current;   // nothing: not known (never transferred)
    std::optional<int> stored;
    bool operator==(const Setting&) const = default;
};

// A pair of frames counts only when the second follows the first at once.
enum class PairAction { None, OpenUpload, Reset, StoreUpload, StoreProcedure, CommitWithoutUpload };

struct PendingPair {
    PairAction action = PairAction::None;
    ChannelFrame second;
    QString missing;   // problem when something else follows; empty: none
};

// What the module plays: a sequence from a slot or the uploaded one, since a moment.
struct Playback {
    bool active = false;
    int source = 0;               // 0 the upload held in memory, 1..9 a slot
    ReceivedSequence sequence;
    std::int64_t startMs = 0;
};

// Where a playing module stands at a moment.
struct PlaybackPoint {
    Rgb colour;
    bool playing = false;   // a sequence runs (false: fixed colour or held at its end)
    int source = 0;         // the sequence shown: 0 upload, 1..9 slot
    std::uint32_t tick = 0;
};

// The colour of a sequence at a tick of one pass (LevelAtTick over its used steps).
Rgb colourAt(const ReceivedSequence& sequence, std::uint32_t tick);

// How the last upload ended, for the warning mark.
enum class UploadVerdict { None, Good, Failed };

struct ModuleState {
    int steps = 37;                 // 37 (ATtiny85) or 33 (ATtiny45 variants)
    int address = 0;                // the address it answers to now
    int storedAddress = 0;
    std::array<int, 3> channels{};  // the fixed colour: red, green, blue
    int mode = 0;                   // 0 fixed colour, 1..9 sequence n
    int storedMode = 0;
    Setting brightness;             // data byte as sent (0 = 256/256)
    Setting pinFunction;
    Setting osccal;
    Procedure procedure = Procedure::None;
    UploadState upload;
    std::optional<ReceivedSequence> lastUpload;  // held in memory after the checksum frame
    UploadVerdict lastVerdict = UploadVerdict::None;
    QString lastVerdictText;
    std::array<std::optional<ReceivedSequence>, MaxSlots> sequenceSlots{};
    Playback playback;
    PendingPair pending;
    QStringList problems;           // newest last, at most ProblemMemory

    int slotCount() const { return slotsForSteps(steps); }
};

} // namespace emulator
