// ModuleEmulator::pointAt: the colour of a playing sequence at a moment, through its
// repeats and follow-ups.
#include "emulator/ModuleEmulator.h"

#include "sequence/SequenceTable.h"

#include <map>

namespace emulator {

namespace {

ChannelCurve curveOf(const ReceivedSequence& s, int channel)
{
    ChannelCurve c;
    const int n = std::min<int>(int(s.steps.size()), StorageSteps);
    for (int i = 0; i < n; ++i) {
        const SequenceStep& st = s.steps[std::size_t(i)];
        c.points[std::size_t(i)] = {st.time, channel == 0 ? st.red : channel == 1 ? st.green : st.blue};
    }
    return c;
}

} // namespace

Rgb colourAt(const ReceivedSequence& s, std::uint32_t tick)
{
    const int n = s.usedSteps();
    return {int(LevelAtTick(curveOf(s, 0), n, tick)), int(LevelAtTick(curveOf(s, 1), n, tick)),
            int(LevelAtTick(curveOf(s, 2), n, tick))};
}

// One pass runs over the ticks 0..TS_End, each lasting 2 * speed code ms; Repeat passes
// (0: endless), then the follow-up: none holds the last colour, 1 the fixed colour, 2.. a slot.
PlaybackPoint ModuleEmulator::pointAt(int index, std::int64_t ms) const
{
    const ModuleState& m = module(index);
    const Rgb fixed{m.channels[0], m.channels[1], m.channels[2]};
    if (!m.playback.active)
        return {fixed, false, 0, 0};
    ReceivedSequence s = m.playback.sequence;
    int source = m.playback.source;
    std::int64_t elapsed = std::max<std::int64_t>(0, ms - m.playback.startMs);
    std::int64_t consumed = 0;            // time the sequences before this one took
    std::map<int, std::int64_t> entered;  // slot -> consumed when it began, to fold cycles
    for (int hop = 0; hop < 2 * MaxSlots + 2; ++hop) {
        const std::int64_t tickMs = 2 * std::max(1, s.speedCode);
        const std::int64_t passTicks = std::int64_t(s.tsEnd) + 1;
        const std::int64_t passMs = passTicks * tickMs;
        if (s.repeat == 0)
            return {colourAt(s, std::uint32_t((elapsed / tickMs) % passTicks)), true, source,
                    std::uint32_t((elapsed / tickMs) % passTicks)};
        const std::int64_t total = passMs * s.repeat;
        if (elapsed < total) {
            const auto tick = std::uint32_t((elapsed % passMs) / tickMs);
            return {colourAt(s, tick), true, source, tick};
        }
        elapsed -= total;
        consumed += total;
        const int follow = s.followIndex;
        if (follow == 0 || follow > m.slotCount() + 1)
            return {colourAt(s, std::uint32_t(s.tsEnd)), false, source, std::uint32_t(s.tsEnd)};
        if (follow == 1)
            return {fixed, false, 0, 0};
        const auto& next = m.sequenceSlots[std::size_t(follow - 2)];
        if (!next)
            return {colourAt(s, std::uint32_t(s.tsEnd)), false, source, std::uint32_t(s.tsEnd)};
        if (const auto it = entered.find(follow - 1); it != entered.end()) {
            // Back in a slot already played: the chain is a cycle of fixed length.
            const std::int64_t cycle = consumed - it->second;
            if (cycle > 0)
                elapsed %= cycle;
            entered.clear();
        }
        entered[follow - 1] = consumed;
        s = *next;
        source = follow - 1;
    }
    return {colourAt(s, std::uint32_t(s.tsEnd)), false, source, std::uint32_t(s.tsEnd)};
}

} // namespace emulator
