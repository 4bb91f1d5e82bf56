/*
 * Sends the two link steps shared by the programs. A commit step goes out as paced frames under
 * one job. A colour goes out as three single sendings, returned in frame order with the next
 * toggle.
 */
#include "link/LinkSteps.h"

#include "base/Logging.h"
#include "link/Transmitter.h"

namespace {
const char* stepName(protocol::CommitStep step)
{
    switch (step) {
    case protocol::CommitStep::Store:
        return "store";
    case protocol::CommitStep::Play:
        return "play";
    case protocol::CommitStep::Abandon:
        return "abandon";
    case protocol::CommitStep::None:
        break;
    }
    return "none";
}
} // namespace

StepOutcome sendCommitStep(Transmitter& transmitter, int moduleIndex, protocol::CommitStep step, OnRefusal onRefusal)
{
    StepOutcome outcome;
    const std::vector<ChannelFrame> frames = protocol::commitFrames(step);
    // A step with no frames returns a zero outcome without logging or taking the transmitter.
    if (frames.empty())
        return outcome;
    qCDebug(lcUpload, "commit step %s to module %d", stepName(step), moduleIndex);
    // Jobs of one process nest: a caller that already holds the transmitter keeps it.
    const TransmitterJob job(transmitter);
    for (const ChannelFrame& f : frames) {
        const PacedOutcome paced = transmitter.sendPaced(moduleIndex, f);
        ++outcome.frames;
        // A frame skipped as busy has sent == 0, so it counts as not sent too; refusal is
        // overwritten by each refused frame, so it keeps the last one.
        if (!paced.reached())
            ++outcome.notSent;
        if (paced.refused > 0) {
            outcome.refusal = paced;
            qCDebug(lcUpload, "commit frame refused: errno %d", paced.error);
            // With Stop, the remaining frames are neither sent nor counted in frames.
            if (onRefusal == OnRefusal::Stop)
                break;
        }
    }
    return outcome;
}

ColourOutcome sendColour(Transmitter& transmitter, int moduleIndex, bool toggle, const std::array<int, 3>& levels)
{
    const protocol::ColourFrames colour = protocol::colourFrames(toggle, levels);
    ColourOutcome outcome{{}, colour.nextToggle};
    // Each frame takes the transmitter on its own inside Transmitter::send.
    for (std::size_t i = 0; i < colour.frames.size(); ++i)
        outcome.outcomes[i] = transmitter.sendOnce(moduleIndex, colour.frames[i]);
    qCDebug(lcLink, "colour %d %d %d to module %d, toggle %d", levels[0], levels[1], levels[2], moduleIndex,
            int(toggle));
    return outcome;
}
