/*
 * Drives one complete upload through a single UploadEncoder, stopping at the first frame that send
 * refuses. Frames go out as opening frames, header, maxSteps steps, trailer and checksum frame,
 * and the checksum is taken from that encoder only after its closing frame was sent.
 */
#include "protocol/UploadRun.h"

namespace protocol {

std::optional<std::uint8_t> runUpload(int maxSteps, const UploadHeader& header,
                                      const std::function<UploadStep(int)>& stepAt, const Percentages& percent,
                                      const std::function<bool(const ChannelFrame&)>& send)
{
    // Returns false at the first refused frame, so the rest of that group never reaches send.
    const auto sendAll = [&](const auto& frames) {
        for (const ChannelFrame& f : frames)
            if (!send(f))
                return false;
        return true;
    };
    UploadEncoder encoder(maxSteps);
    if (!sendAll(openingFrames()) || !sendAll(encoder.header(header.count, header.speed, header.tsEnd)))
        return std::nullopt;
    // stepAt is called once per index, just before that step's frames are encoded.
    for (int i = 0; i < maxSteps; ++i)
        if (!sendAll(encoder.step(stepAt(i), percent)))
            return std::nullopt;
    if (!sendAll(encoder.trailer(header.repeat, header.slotIndex, header.followIndex)))
        return std::nullopt;
    if (!send(encoder.checksumFrame()))
        return std::nullopt;
    return encoder.checksum();
}

} // namespace protocol
