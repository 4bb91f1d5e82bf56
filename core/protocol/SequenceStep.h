#pragma once

#include <cstdint>

// One step of a colour sequence: its time in ticks (65536 is the end mark) and its red,
// green and blue levels. The table stores it, the upload sends it.
struct SequenceStep {
    std::int32_t time = 0;
    std::int32_t red = 0;
    std::int32_t green = 0;
    std::int32_t blue = 0;
    bool operator==(const SequenceStep&) const = default;
};
