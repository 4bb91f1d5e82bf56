#pragma once

#include "sequence/RgbFile.h"

#include <QtGlobal>

// The rules by which the header fields of a sequence hold their values, without the fields:
// the window's spin edits and the command-line upload apply the same ones.

// The ranges of the header fields.
namespace HeaderRange {
constexpr int SpeedMin = 2;
constexpr int SpeedMax = 510;
constexpr int RepeatMin = 0;
constexpr int RepeatMax = 255;
constexpr int CountMin = 1;
constexpr int TsEndMin = 0;
constexpr int TsEndMax = 65535;
constexpr int PercentMin = 0;
constexpr int PercentMax = 100;
} // namespace HeaderRange

// A numeric field holds its value within minimum..maximum; a field whose minimum equals
// its maximum takes the value unclamped.
int clampFieldValue(qint64 value, int minimum, int maximum);

// Speed stays even: twice its speed code (11 becomes 12, 10 stays 10).
int evenSpeed(int speed);
// The Speed a sequence runs at after Speed_CSpinEdit was set to `value`: held in 2..510,
// then kept even.
int heldSpeed(qint64 value);

// The steps a variant holds (37 or 33) and the sequence slots it has (9 or 5); the window's
// variant profiles take them from here.
constexpr int variantMaxSteps(ModuleVariant variant)
{
    return variant == ModuleVariant::ATtiny85 ? 37 : 33;
}
constexpr int variantSlotCount(ModuleVariant variant)
{
    return variant == ModuleVariant::ATtiny85 ? 9 : 5;
}
