#pragma once
// AirFrame: one sending as the transmitter puts it on air, read back from its report.

#include <cstdint>
#include <optional>

namespace emulator {

// A standard 14-bit frame carries a 6-bit command in `data`; a 16-bit frame an 8-bit byte.
struct AirFrame {
    bool extended = true;
    bool toggle = false;
    int address = 0;  // 5 bits; for a 16-bit frame module * 4 + channel
    int data = 0;
    bool operator==(const AirFrame&) const = default;
};

// The frame inside a transmitter report (report id 0, bit count 14 or 16, the two frame
// bytes). Nothing for a report that carries no frame the transmitter could send.
std::optional<AirFrame> decodeReport(const std::uint8_t* report, int length);

} // namespace emulator
