#pragma once

#include "protocol/ModeCommands.h"
#include "protocol/Upload.h"
#include "link/SendOutcome.h"

#include <array>
#include <optional>

class Transmitter;

// The steps that every program sends the same way through its Transmitter: the commit after
// an upload and one colour of the direct 16-bit send.

// Whether a refused frame ends the step (tintaro-send stops at the first refusal) or the
// remaining frames still go out and are counted (the window and the bridge).
enum class OnRefusal { GoOn, Stop };

// What became of the paced frames of a step.
struct StepOutcome {
    int frames = 0;    // frames handed to the transmitter
    int notSent = 0;   // of them, frames none of whose sendings reached it
    std::optional<PacedOutcome> refusal;  // the last frame with a refused sending
};

// The step's frames (protocol::commitFrames), paced, to module `moduleIndex`, as one job.
StepOutcome sendCommitStep(Transmitter& transmitter, int moduleIndex, protocol::CommitStep step,
                           OnRefusal onRefusal = OnRefusal::GoOn);

// One colour: the three frames of protocol::colourFrames, each sent once.
struct ColourOutcome {
    std::array<SendOutcome, 3> outcomes;
    bool nextToggle;  // the toggle of the next command: inverted once for the whole colour
};
ColourOutcome sendColour(Transmitter& transmitter, int moduleIndex, bool toggle, const std::array<int, 3>& levels);
