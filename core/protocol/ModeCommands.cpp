/*
 * Builds the control-channel frames for mode selection, mode storing and reset, and the three
 * frames of one colour.
 */
#include "protocol/ModeCommands.h"

#include <cstdint>

namespace protocol {

int setModeData(int modeNumber)
{
    // Summed in 64 bits before truncation, e.g. mode 9 gives 137 and mode 128 wraps to 0.
    return int(std::uint8_t(128 + std::int64_t(modeNumber)));
}

ChannelFrame setModeFrame(int modeNumber, bool toggle)
{
    return {toggle, ChannelControl, setModeData(modeNumber)};
}

ChannelFrame storeModeFrame(bool toggle)
{
    return {toggle, ChannelControl, StoreModeData};
}

std::array<ChannelFrame, 2> resetFrames()
{
    return {ChannelFrame{true, ChannelControl, 128}, ChannelFrame{false, ChannelControl, 0}};
}

ColourFrames colourFrames(bool toggle, const std::array<int, 3>& levels)
{
    // All three frames share the caller's toggle; only the returned nextToggle is flipped.
    return {{ChannelFrame{toggle, ChannelRed, levels[0]}, ChannelFrame{toggle, ChannelGreen, levels[1]},
             ChannelFrame{toggle, ChannelBlue, levels[2]}},
            !toggle};
}

} // namespace protocol
