/*
 * Turns a sequence into the byte stream and frames of the module upload, and names the steps that
 * may follow it. The free functions fix each byte rule. UploadEncoder wraps them so that header(),
 * step() for each step and trailer() share one running position and one 8-bit checksum. Each byte
 * becomes a channel-0 frame whose toggle is the parity of its position. checksumFrame() closes the
 * upload on channel 1.
 */
#include "protocol/Upload.h"

#include "protocol/ModeCommands.h"

#include <cstdio>
#include <string>

namespace protocol {

int speedCode(int speed)
{
    // E.g. speed 5 gives 3.0, so 3; speed 4 gives 2.5, so 2.
    return int(speed * 0.5 + 0.5);
}

std::uint8_t scaledLevel(std::int32_t level, int percent)
{
    // Computed in 64 bits, then truncated. E.g. level 200 at 50 % gives 100, and level 300 at 100
    // % wraps to 44.
    return std::uint8_t(std::int64_t(level) * percent / 100);
}

std::uint8_t slotByte(int slotIndex, int followIndex)
{
    // E.g. slot 3 with follow-up 2 gives 3 | 32 = 35.
    return std::uint8_t(slotIndex | (followIndex * 16));
}

std::array<std::uint8_t, 4> headerBytes(int count, int speed, int tsEnd)
{
    // TS_End goes out low byte first, e.g. 300 gives 44 then 1.
    return {std::uint8_t(count), std::uint8_t(speedCode(speed)), std::uint8_t(tsEnd),
            std::uint8_t(tsEnd >> 8)};
}

std::array<std::uint8_t, 5> stepBytes(const SequenceStep& step, const Percentages& percent)
{
    return {std::uint8_t(step.time), std::uint8_t(step.time >> 8), scaledLevel(step.red, percent.red),
            scaledLevel(step.green, percent.green), scaledLevel(step.blue, percent.blue)};
}

std::array<std::uint8_t, 2> trailerBytes(int repeat, int slotIndex, int followIndex)
{
    return {std::uint8_t(repeat), slotByte(slotIndex, followIndex)};
}

int dataByteCount(int maxSteps)
{
    // 4 header bytes + 2 trailer bytes make the 6, plus 5 bytes per step.
    return 6 + 5 * maxSteps;
}

int uploadFrameCount(int maxSteps)
{
    return 2 + dataByteCount(maxSteps) + 1;
}

std::array<ChannelFrame, 2> openingFrames()
{
    return {ChannelFrame{false, ChannelControl, 1}, ChannelFrame{true, 2, 0}};
}

ChannelFrame dataFrame(int position, std::uint8_t byte)
{
    // Even positions carry toggle false and odd ones true, so position 0 is (0, 0, byte).
    return {position % 2 != 0, 0, byte};
}

std::array<ChannelFrame, 2> storeFrames()
{
    return {ChannelFrame{false, 2, 1}, ChannelFrame{true, 2, 1}};
}

std::array<ChannelFrame, 1> playFrames()
{
    return {ChannelFrame{false, 2, 2}};
}

// Abandoning an upload resets the module.
std::array<ChannelFrame, 2> abandonFrames()
{
    return resetFrames();
}

std::vector<ChannelFrame> commitFrames(CommitStep step)
{
    // Copies a fixed-size array of frames into a vector so that every case returns the same type.
    const auto list = [](const auto& frames) { return std::vector<ChannelFrame>(frames.begin(), frames.end()); };
    switch (step) {
    case CommitStep::Store:
        return list(storeFrames());
    case CommitStep::Play:
        return list(playFrames());
    case CommitStep::Abandon:
        return list(abandonFrames());
    case CommitStep::None:
        break;
    }
    return {};
}

std::optional<CommitStep> commitStepNamed(std::string_view word)
{
    struct Named {
        std::string_view word;
        CommitStep step;
    };
    static constexpr std::array<Named, 3> Words{
        {{"speichern", CommitStep::Store}, {"abspielen", CommitStep::Play}, {"abbruch", CommitStep::Abandon}}};
    // The match is exact and case-sensitive: "Speichern" names no step.
    for (const Named& n : Words)
        if (n.word == word)
            return n.step;
    return std::nullopt;
}

std::string pendingChecksumCaption()
{
    return "Übertragen (CRC=0x__)";
}

std::string checksumCaption(std::uint8_t checksum)
{
    char digits[3];
    // Three chars hold the two hex digits and the terminator; an 8-bit value never needs more.
    std::snprintf(digits, sizeof digits, "%02X", unsigned(checksum));
    return "Übertragen (CRC=0x" + std::string(digits) + ")";
}

std::string incompleteUploadText(int notSent, int frames)
{
    return "Übertragung unvollständig: " + std::to_string(notSent) + " von " + std::to_string(frames) +
           " Frames nicht gesendet";
}

UploadEncoder::UploadEncoder(int maxSteps) : m_maxSteps(maxSteps) {}

template <std::size_t N>
std::array<ChannelFrame, N> UploadEncoder::frames(const std::array<std::uint8_t, N>& bytes)
{
    std::array<ChannelFrame, N> out;
    for (std::size_t i = 0; i < N; ++i) {
        // The checksum wraps modulo 256, e.g. bytes 200 and 100 sum to 44.
        m_checksum = std::uint8_t(m_checksum + bytes[i]);
        // The position runs on across calls: the header takes positions 0..3, so the first step
        // begins at 4 with toggle false.
        out[i] = dataFrame(m_position++, bytes[i]);
    }
    return out;
}

std::array<ChannelFrame, 4> UploadEncoder::header(int count, int speed, int tsEnd)
{
    return frames(headerBytes(count, speed, tsEnd));
}

std::array<ChannelFrame, 5> UploadEncoder::step(const SequenceStep& s, const Percentages& percent)
{
    return frames(stepBytes(s, percent));
}

std::array<ChannelFrame, 2> UploadEncoder::trailer(int repeat, int slotIndex, int followIndex)
{
    return frames(trailerBytes(repeat, slotIndex, followIndex));
}

ChannelFrame UploadEncoder::checksumFrame() const
{
    // Continues the toggle alternation of the data frames.
    return {m_position % 2 != 0, 1, m_checksum};
}

} // namespace protocol
