#pragma once

#include "protocol/Upload.h"

#include <cstdint>
#include <functional>
#include <optional>

// A whole upload in the order its frames go out, for a sender that has all of it at hand:
// the opening pair, the data frames (header, MaxSteps steps, trailer) and the checksum frame.
namespace protocol {

struct UploadHeader {
    int count = 1;
    int speed = 10;
    int tsEnd = 0;
    int repeat = 0;
    int slotIndex = 0;    // 0 "Sequenz 1" .. 8 "Sequenz 9"
    int followIndex = 0;  // 0 "keine", 1 "Feste Farbe", 2 "Sequenz 1" .. 10 "Sequenz 9"
};

// Hands every frame to `send`, which returns false to stop the upload there. `stepAt(i)` gives
// step i (0..maxSteps - 1) when its bytes are due. Returns the checksum the closing frame
// carried, or nothing when `send` stopped the upload.
std::optional<std::uint8_t> runUpload(int maxSteps, const UploadHeader& header,
                                      const std::function<UploadStep(int)>& stepAt, const Percentages& percent,
                                      const std::function<bool(const ChannelFrame&)>& send);

} // namespace protocol
