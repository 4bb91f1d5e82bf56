#pragma once

#include "protocol/Protocol.h"

#include <array>

// Operating mode and reset of a module, all on its control channel.
namespace protocol {

constexpr int StoreModeData = 144;

// 128 + mode number: 128 fixed colour, 129.. the sequences 1..9 (low 8 bits).
int setModeData(int modeNumber);

// The mode commands go out through the direct 16-bit send, whose toggle box supplies the toggle.
ChannelFrame setModeFrame(int modeNumber, bool toggle);
ChannelFrame storeModeFrame(bool toggle);

// (1, 3, 128) then (0, 3, 0); the upload's "Abbruch" sends the same pair.
std::array<ChannelFrame, 2> resetFrames();

// One colour as the direct 16-bit send puts it out: red, green and blue on channels 0..2, all
// three with the same toggle; the toggle is inverted once afterwards, for the whole colour.
struct ColourFrames {
    std::array<ChannelFrame, 3> frames;
    bool nextToggle;  // the toggle of the next command
};
ColourFrames colourFrames(bool toggle, const std::array<int, 3>& levels);

} // namespace protocol
