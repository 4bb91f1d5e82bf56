// The lights' states with emulated modules: read back from the modules the frames reached, so
// Home Assistant shows what they hold and not merely what was asked for.
#include "Bridge.h"

#include "emulator/ModuleEmulator.h"

#include <algorithm>
#include <vector>

namespace bridge {

namespace {

// One module's state. The channels give colour × brightness; where the state before (`hint`)
// already yields them, its colour and brightness are kept, since several of both give the
// same channels. Otherwise the brightest channel is the brightness and the colour is scaled
// up to it, so that channelLevels() of the result gives the module's channels again.
LightState moduleLight(const emulator::ModuleState& m, LightState s)
{
    const std::array<int, 3> levels = m.channels;
    const int top = std::max({levels[0], levels[1], levels[2]});
    s.effect = m.mode;
    s.on = m.mode != 0 || top > 0;
    LightState lit = s;
    lit.on = true;
    if (top > 0 && channelLevels(lit) != levels) {
        s.brightness = top;
        for (std::size_t i = 0; i < 3; ++i)
            s.color[i] = (levels[i] * 255 + top - 1) / top;
    }
    return s;
}

} // namespace

LightState Bridge::observed(int target, const LightState& sent) const
{
    if (!m_setup.emulator)
        return sent;
    const emulator::ModuleEmulator& modules = *m_setup.emulator;
    const std::vector<int> reached = modules.modulesAt(target == AllModules ? emulator::BroadcastModule : target);
    if (reached.empty()) {
        // No module answers this address (its address was changed): nothing lights up.
        LightState dark = sent;
        dark.on = false;
        return dark;
    }
    // Several modules at one address (or "alle"): their common state; when they differ, the
    // one last sent to all of them.
    const LightState first = moduleLight(modules.module(reached.front()), sent);
    for (int index : reached)
        if (moduleLight(modules.module(index), sent) != first)
            return sent;
    return first;
}

void Bridge::takeEmulatedStates()
{
    for (int t = 0; t < TargetCount; ++t) {
        const auto i = std::size_t(t);
        m_states[i] = observed(t, m_states[i]);
        if (!m_known[i]) {
            // Known from now on, so a state an earlier run left retained is not taken over.
            m_known[i] = true;
            m_desired[i] = m_states[i];
            m_shown[i] = channelLevels(m_states[i]);
        }
    }
}

} // namespace bridge
