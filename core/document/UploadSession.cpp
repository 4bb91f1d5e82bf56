/*
 * Sends one upload stream paced to a module: transfer puts out the opening frames, the encoder's
 * header, each step, the trailer and the checksum frame in that order, and run logs the planned
 * frame count before and the outcome after. Each source value is read just before the bytes that
 * carry it. The between-steps hook may abandon the upload before each step and before the trailer.
 * Under the Stop policy the first frame with a refused sending ends the upload; otherwise missed
 * frames are only counted.
 */
#include "document/UploadSession.h"

#include "base/Logging.h"
#include "link/Transmitter.h"

#include <algorithm>

UploadSession::UploadSession(Transmitter& transmitter, const UploadSource& source, RefusedFrames policy,
                             Hooks hooks)
    : m_transmitter(transmitter), m_source(source), m_policy(policy), m_hooks(std::move(hooks))
{
}

UploadResult UploadSession::run(int moduleIndex, int maxSteps)
{
    qCDebug(lcUpload, "upload to module %d: %d steps, %d frames", moduleIndex, maxSteps,
            protocol::uploadFrameCount(std::max(0, maxSteps)));
    const UploadResult result = transfer(moduleIndex, maxSteps);
    // Indexed by UploadResult::End, so its order must follow Completed, Abandoned, Stopped.
    static const char* const ends[] = {"completed", "abandoned", "stopped at a refused frame"};
    qCDebug(lcUpload, "upload %s: %d of %d frames not sent, checksum 0x%02X", ends[int(result.end)],
            result.notSent, result.frames, unsigned(result.checksum));
    return result;
}

UploadResult UploadSession::transfer(int moduleIndex, int maxSteps)
{
    // A negative maxSteps counts as zero steps, for the frame count and the encoder alike.
    const int steps = std::max(0, maxSteps);
    UploadResult result;
    result.frames = protocol::uploadFrameCount(steps);

    // False when the upload has to stop after this frame.
    const auto sendOne = [&](const ChannelFrame& f, bool closing) {
        const PacedOutcome outcome = m_transmitter.sendPaced(moduleIndex, f);
        if (!outcome.reached())
            ++result.notSent;
        // The hook sees every frame before the policy check, so the frame that stops the upload is
        // still reported to it.
        if (m_hooks.frameSent)
            m_hooks.frameSent(outcome, closing);
        if (m_policy == RefusedFrames::Stop && outcome.refused > 0) {
            result.end = UploadResult::End::Stopped;
            result.refusal = outcome;
            return false;
        }
        return true;
    };
    const auto sendAll = [&](const auto& frames) {
        for (const ChannelFrame& f : frames)
            if (!sendOne(f, false))
                return false;
        return true;
    };
    const auto mayGoOn = [&] {
        // Without a betweenSteps hook the upload never abandons.
        if (!m_hooks.betweenSteps || m_hooks.betweenSteps())
            return true;
        result.end = UploadResult::End::Abandoned;
        return false;
    };

    if (!sendAll(protocol::openingFrames()))
        return result;
    protocol::UploadEncoder encoder(steps);
    const int count = m_source.count();
    const int speed = m_source.speed();
    const int tsEnd = m_source.tsEnd();
    if (!sendAll(encoder.header(count, speed, tsEnd)))
        return result;
    for (int i = 0; i < steps; ++i) {
        if (!mayGoOn())
            return result;
        const SequenceStep step = m_source.step(i);
        const protocol::Percentages percent = m_source.percentages();
        if (!sendAll(encoder.step(step, percent)))
            return result;
    }
    if (!mayGoOn())
        return result;
    const int repeat = m_source.repeat();
    const int slot = m_source.slotIndex();
    const int follow = m_source.followIndex();
    if (!sendAll(encoder.trailer(repeat, slot, follow)))
        return result;
    if (!sendOne(encoder.checksumFrame(), true))
        return result;
    result.end = UploadResult::End::Completed;
    result.checksum = encoder.checksum();
    return result;
}
