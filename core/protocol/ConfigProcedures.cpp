/*
 * Holds the fixed table of the four configuration procedures and turns a procedure's button into
 * concrete channel frames. Each entry stores up to two frame templates per button.
 * procedureFrames() copies the chosen button's templates in order and puts procedureValueData() of
 * the step-2 value in place of the data of value templates.
 */
#include "protocol/ConfigProcedures.h"

#include <cstdint>

namespace protocol {

namespace {

constexpr FrameTemplate fixed(bool toggle, int channel, int data)
{
    return {toggle, channel, data, false};
}

// Value templates always carry toggle true; their data of 0 is only a placeholder, replaced in
// procedureFrames().
constexpr FrameTemplate value(int channel)
{
    return {true, channel, 0, true};
}

constexpr ButtonFrames one(FrameTemplate f)
{
    // The second slot stays default-built; count 1 keeps procedureFrames() from ever reading it.
    return {{f, FrameTemplate{}}, 1};
}

constexpr ButtonFrames two(FrameTemplate a, FrameTemplate b)
{
    return {{a, b}, 2};
}

constexpr ButtonFrames none()
{
    return {};
}

// Address, brightness and pin share one layout: value on channel 0, store pair on
// channel 1, cancel (1, 2, 0). The oscillator uses channel 0 for its frequency buttons,
// so its value goes on channel 1 and its store pair and cancel on channel 2.
constexpr ProcedureCommands common(const char* name, int mode, ValueRule rule, bool selectsAddress)
{
    // E.g. brightness (mode 4): step 1 sends (1, 3, 4), transfer sends the value on channel 0,
    // store sends (1, 1, 0) then (0, 1, 0), and cancel sends (1, 2, 0). It has no frequency
    // buttons.
    return {name,
            mode,
            rule,
            false,
            selectsAddress,
            one(fixed(true, ChannelControl, mode)),
            one(value(0)),
            none(),
            none(),
            two(fixed(true, 1, 0), fixed(false, 1, 0)),
            one(fixed(true, 2, 0))};
}

// The oscillator is the only entry with hasFrequencyButtons set: up sends (1, 0, 0) and down sends
// (1, 0, 1).
const std::array<ProcedureCommands, 4> table = {{
    {"oscillator calibration",
     2,
     ValueRule::Osccal,
     true,
     false,
     one(fixed(true, ChannelControl, 2)),
     one(value(1)),
     one(fixed(true, 0, 0)),
     one(fixed(true, 0, 1)),
     two(fixed(true, 2, 0), fixed(false, 2, 0)),
     one(fixed(true, 2, 1))},
    common("module address", 3, ValueRule::Address, true),
    common("brightness", 4, ValueRule::Brightness, false),
    common("multi-function pin", 5, ValueRule::PinPosition, false),
}};

} // namespace

const ButtonFrames& ProcedureCommands::button(ProcedureButton which) const
{
    switch (which) {
    case ProcedureButton::Step1: return step1;
    case ProcedureButton::Transfer: return transfer;
    case ProcedureButton::FrequencyUp: return frequencyUp;
    case ProcedureButton::FrequencyDown: return frequencyDown;
    case ProcedureButton::Store: return store;
    // Cancel, and any value outside the enum, falls through to return the cancel frames.
    case ProcedureButton::Cancel: break;
    }
    return cancel;
}

const std::array<ProcedureCommands, 4>& procedures()
{
    return table;
}

int procedureValueData(ValueRule rule, int value)
{
    std::int64_t v = value;
    // Worked in 64 bits so the multiplication cannot overflow. E.g. 50 % gives 12800 / 100 = 128,
    // and 99 % gives 253.
    if (rule == ValueRule::Brightness)
        v = v * 256 / 100;  // 100 % gives 256: the module receives 0 (its firmware expects that)
    // Keeps the low 8 bits, so -1 becomes 255 and 256 becomes 0.
    return int(std::uint8_t(v));
}

std::vector<ChannelFrame> procedureFrames(const ProcedureCommands& procedure, ProcedureButton button,
                                          int value)
{
    const ButtonFrames& b = procedure.button(button);
    std::vector<ChannelFrame> out;
    // A button with count 0, e.g. the frequency buttons outside the oscillator, yields an empty
    // vector.
    out.reserve(std::size_t(b.count));
    for (int i = 0; i < b.count; ++i) {
        const FrameTemplate& f = b.frames[std::size_t(i)];
        out.push_back({f.toggle, f.channel, f.dataIsValue ? procedureValueData(procedure.rule, value) : f.data});
    }
    return out;
}

} // namespace protocol
