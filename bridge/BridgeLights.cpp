// The lights' side of the bridge: one pending value per light, fades and flashes, and sending it.
#include "Bridge.h"

#include "BridgeLog.h"
#include "protocol/ModeCommands.h"
#include "link/LinkSteps.h"

#include <algorithm>

namespace bridge {

namespace {

bool touches(int queuedTarget, int target)
{
    return queuedTarget == target || queuedTarget == AllModules || target == AllModules;
}

std::array<int, 3> between(const std::array<int, 3>& from, const std::array<int, 3>& to, int step, int steps)
{
    std::array<int, 3> v{};
    for (std::size_t i = 0; i < 3; ++i)
        v[i] = from[i] + (to[i] - from[i]) * step / steps;
    return v;
}

} // namespace

Bridge::PendingLight& Bridge::pendingFor(int target)
{
    const auto mine = std::find_if(m_order.begin(), m_order.end(),
                                   [&](const Entry& e) { return !e.upload && e.target == target; });
    // Kept in its place unless something for this light (an upload, "alle" or a module of it)
    // waits behind it: then the newest value goes after that, as the commands came.
    bool last = mine != m_order.end();
    if (last)
        for (auto it = std::next(mine); it != m_order.end(); ++it)
            if (touches(it->target, target))
                last = false;
    if (mine == m_order.end() || !last) {
        if (mine != m_order.end())
            m_order.erase(mine);
        m_order.push_back(Entry{target, std::nullopt});
    }
    auto& p = m_pending[std::size_t(target)];
    if (!p)
        p.emplace();
    p->serial = ++m_serial;
    scheduleNext();
    return *p;
}

void Bridge::dropPending(int target)
{
    m_pending[std::size_t(target)].reset();
    m_animations[std::size_t(target)].reset();
    m_order.erase(std::remove_if(m_order.begin(), m_order.end(),
                                 [&](const Entry& e) { return !e.upload && e.target == target; }),
                  m_order.end());
}

void Bridge::takeLightCommand(int t, const LightCommand& c)
{
    const auto i = std::size_t(t);
    const LightState before = m_desired[i];
    bool playing = before.effect != 0;
    if (t == AllModules) {
        // "alle" sets every module: what waits for one of them is overtaken.
        for (int m = 0; m < ModuleCount; ++m)
            if (m_config.modules[std::size_t(m)].announced) {
                playing = playing || m_desired[std::size_t(m)].effect != 0;
                dropPending(m);
            }
    }
    m_animations[i].reset();

    if (c.flash) {
        // The light blinks in the command's colour and then returns to the state it has.
        LightCommand look = c;
        look.on = true;
        Animation a;
        a.flash = true;
        a.to = channelLevels(applyCommand(before, look));
        a.durationMs = (*c.flash == Flash::Short ? FlashShortSeconds : FlashLongSeconds) * 1000;
        PendingLight& p = pendingFor(t);
        p.modeBefore.reset();
        p.modeAfter.reset();
        p.state.reset();
        if (playing)
            p.modeBefore = 0;  // the blink needs "Feste Farbe"; the sequence is chosen again after it
        startAnimation(t, a);
        return;
    }

    LightState next = applyCommand(before, c);
    PendingLight& p = pendingFor(t);
    const bool channels = sendsChannels(c);
    const bool onAlone = c.on == true && !c.color && !c.brightness && !c.effect;
    if (c.effect && next.on) {
        if (channels) {
            p.modeBefore = *c.effect;
            p.modeAfter.reset();
            p.levels = channelLevels(next);
        } else if (p.levels) {
            p.modeAfter = *c.effect;
        } else {
            p.modeBefore = *c.effect;
        }
    } else if (onAlone && playing && next.effect != 0) {
        // On while a stored sequence is chosen: the sequence again, not a colour over it.
        p.modeBefore = next.effect;
        p.levels.reset();
        p.modeAfter.reset();
    } else {
        if (playing && !c.effect) {
            // A colour, a brightness or OFF leaves the stored sequence first, so the module
            // shows what the state says.
            next.effect = 0;
            p.modeBefore = 0;
            p.modeAfter.reset();
        }
        p.levels = channelLevels(next);
    }
    p.state = next;
    m_desired[i] = next;
    if (t == AllModules)
        for (int m = 0; m < ModuleCount; ++m)
            if (m_config.modules[std::size_t(m)].announced)
                m_desired[std::size_t(m)] = next;

    if (c.transitionMs && *c.transitionMs > 0 && p.levels) {
        Animation a;
        a.from = m_shown[i];
        a.to = *p.levels;
        a.durationMs = *c.transitionMs;
        p.levels.reset();  // the first step comes from the fade
        startAnimation(t, a);
    }
}

void Bridge::startAnimation(int target, Animation a)
{
    a.clock.start();
    m_animations[std::size_t(target)] = a;
    stepAnimations();
    if (!m_animationTimer.isActive())
        m_animationTimer.start();
}

void Bridge::stepAnimations()
{
    bool any = false;
    for (int t = 0; t < TargetCount; ++t) {
        auto& a = m_animations[std::size_t(t)];
        if (!a)
            continue;
        const qint64 elapsed = a->clock.elapsed();
        if (elapsed >= a->durationMs) {
            // The end: the fade's target with its state, or the state from before the flash.
            PendingLight& p = pendingFor(t);
            const LightState& end = m_desired[std::size_t(t)];
            if (a->flash && end.effect != 0 && end.on) {
                p.levels.reset();
                p.modeAfter.reset();
                p.modeBefore = end.effect;
            } else if (a->flash) {
                p.levels = channelLevels(end);
            } else if (a->lastStep < 0 || a->lastLevels != a->to) {
                // The last step already sent the target unless the clock skipped it.
                p.levels = a->to;
            }
            p.state = end;
            a.reset();
            continue;
        }
        any = true;
        const int step = int(elapsed / FadeStepMs);
        if (step == a->lastStep)
            continue;
        a->lastStep = step;
        const std::array<int, 3> levels =
            a->flash ? ((elapsed % FlashPeriodMs) < FlashPeriodMs / 2 ? a->to : std::array<int, 3>{})
                     : between(a->from, a->to, step + 1, std::max(1, (a->durationMs + FadeStepMs - 1) / FadeStepMs));
        if (step > 0 && levels == a->lastLevels)
            continue;
        a->lastLevels = levels;
        pendingFor(t).levels = levels;
    }
    if (!any)
        m_animationTimer.stop();
}

void Bridge::runLight(int t)
{
    auto& slot = m_pending[std::size_t(t)];
    if (!slot)
        return;
    const PendingLight p = *slot;
    const QString topic = m_topics.set(t);
    // Settles the pending value after its send: gone unless a newer one came meanwhile, which
    // then waits its turn. Not calling it keeps the value for a later try.
    const auto settle = [&] {
        if (slot && slot->serial == p.serial)
            slot.reset();
        else if (slot)
            m_order.push_back(Entry{t, std::nullopt});
    };
    if (!transmitterUsable()) {
        reportError(topic, unusableKind(), unusableText());
        m_animations[std::size_t(t)].reset();
        m_desired[std::size_t(t)] = m_states[std::size_t(t)];
        settle();
        return;
    }
    m_lastRefusal.clear();
    // Each action carries one toggle and inverts it afterwards, as the window's buttons do; the
    // bit is the transmitter's, shared with the other programs that send to it.
    const std::optional<SharedToggles> shared = m_transmitter.sharedToggles();
    if (shared)
        m_toggle = shared->extended;
    const auto mode = [&](int number) {
        sendOnce(t, protocol::setModeFrame(number, m_toggle));
        m_toggle = !m_toggle;
    };
    if (p.modeBefore)
        mode(*p.modeBefore);
    if (p.levels) {
        const ColourOutcome colour = sendColour(m_transmitter, t, m_toggle, *p.levels);
        for (const SendOutcome& outcome : colour.outcomes)
            if (outcome.refused())
                m_lastRefusal = statusText(outcome);
        m_toggle = colour.nextToggle;
    }
    if (p.modeAfter)
        mode(*p.modeAfter);
    m_transmitter.setSharedToggles({shared ? shared->standard : false, m_toggle});
    settle();
    if (!m_lastRefusal.isEmpty()) {
        reportError(topic, ErrorKind::Refused, QStringLiteral("der Sender nimmt den Befehl nicht an: ") + m_lastRefusal);
        m_animations[std::size_t(t)].reset();
        m_desired[std::size_t(t)] = m_states[std::size_t(t)];
        return;
    }
    if (p.levels) {
        m_shown[std::size_t(t)] = *p.levels;
        if (t == AllModules)
            for (int m = 0; m < ModuleCount; ++m)
                m_shown[std::size_t(m)] = *p.levels;
    }
    if (!p.state)
        return;
    const LightState next = *p.state;
    m_states[std::size_t(t)] = observed(t, next);
    m_known[std::size_t(t)] = true;
    if (t == AllModules)
        for (int m = 0; m < ModuleCount; ++m)
            if (m_config.modules[std::size_t(m)].announced) {
                m_states[std::size_t(m)] = observed(m, next);
                m_known[std::size_t(m)] = true;
                publishState(m);
            }
    publishState(t);
}

} // namespace bridge
