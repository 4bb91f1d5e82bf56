#pragma once

#include "protocol/SequenceStep.h"
#include "protocol/Upload.h"
#include "link/SendOutcome.h"

#include <cstdint>
#include <functional>

class Transmitter;

// Where an upload takes its values. Each is read at the moment its byte is due, so a value
// changed while the upload lets events through applies to the bytes not yet sent: the
// header values just before the header bytes, a step and the percentages before that
// step's bytes, the repeat count, slot and follow-up before the closing bytes.
class UploadSource {
public:
    virtual ~UploadSource() = default;
    virtual int count() const = 0;
    virtual int speed() const = 0;
    virtual int tsEnd() const = 0;
    virtual SequenceStep step(int index) const = 0;
    virtual protocol::Percentages percentages() const = 0;
    virtual int repeat() const = 0;
    virtual int slotIndex() const = 0;    // 0 "Sequenz 1" .. 8 "Sequenz 9"
    virtual int followIndex() const = 0;  // 0 "keine", 1 "Feste Farbe", 2 "Sequenz 1" ..
};

// What an upload does with a frame that reached the transmitter in none of its sendings.
enum class RefusedFrames {
    CountAndGoOn,  // the stream runs to its end; the count tells how many went missing
    Stop,          // the first frame with a refused sending ends the upload
};

struct UploadResult {
    enum class End {
        Completed,  // the checksum frame went out
        Abandoned,  // the between-steps call asked to stop
        Stopped,    // a refused frame stopped it (RefusedFrames::Stop)
    };
    End end = End::Completed;
    std::uint8_t checksum = 0;  // the sum the closing frame carried (when completed)
    int frames = 0;             // frames of the whole stream: 2 + data bytes + 1
    int notSent = 0;            // frames that reached the transmitter in none of their sendings
    PacedOutcome refusal;       // the frame that stopped the upload (RefusedFrames::Stop)
};

// One upload of a sequence into a module slot: the opening pair, the data bytes (header,
// MaxSteps steps, repeat and slot byte) on channel 0 with alternating toggles, and the
// checksum frame, each sent paced to the module's channel. The window and tintaro-send
// both send through it.
class UploadSession {
public:
    struct Hooks {
        // After each frame of the stream, with its outcome; `closing` marks the checksum frame.
        std::function<void(const PacedOutcome& outcome, bool closing)> frameSent;
        // Before the bytes of every step and once more before the closing bytes; returning
        // false abandons the upload there. The window lets pending events through here.
        std::function<bool()> betweenSteps;
    };

    UploadSession(Transmitter& transmitter, const UploadSource& source, RefusedFrames policy, Hooks hooks = {});

    // Sends the whole stream to module `moduleIndex`; `maxSteps` fixes its length.
    UploadResult run(int moduleIndex, int maxSteps);

private:
    UploadResult transfer(int moduleIndex, int maxSteps);
    Transmitter& m_transmitter;
    const UploadSource& m_source;
    RefusedFrames m_policy;
    Hooks m_hooks;
};
