/*
 * Reads back the frame a transmitter report puts on air; only report id 0 with 16 bits and top
 * bits 10, or 14 bits and top bits 11, yields a frame.
 */
#include "emulator/AirFrame.h"

namespace emulator {

std::optional<AirFrame> decodeReport(const std::uint8_t* report, int length)
{
    if (report == nullptr || length < 4 || report[0] != 0)
        return std::nullopt;
    const std::uint8_t bits = report[1], b1 = report[2], b2 = report[3];
    AirFrame f;
    f.toggle = (b1 & 0x20) != 0;
    f.address = b1 & 0x1F;
    if (bits == 16 && (b1 & 0xC0) == 0x80) {
        f.extended = true;
        f.data = b2;
        return f;
    }
    if (bits == 14 && (b1 & 0xC0) == 0xC0) {
        f.extended = false;
        // The command sits in the top six bits of the second byte.
        f.data = b2 >> 2;
        return f;
    }
    return std::nullopt;
}

} // namespace emulator
