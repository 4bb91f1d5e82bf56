/*
 * Applies the header field rules: a value is clamped to its range unless minimum equals maximum,
 * and Speed is clamped to 2..510 and then made even.
 */
#include "sequence/HeaderValues.h"

#include "sequence/SequenceTable.h"

#include <algorithm>

int clampFieldValue(qint64 value, int minimum, int maximum)
{
    if (minimum == maximum)
        return int(value);
    return int(std::clamp<qint64>(value, minimum, maximum));
}

int evenSpeed(int speed)
{
    return 2 * ticks::speedCode(speed);
}

int heldSpeed(qint64 value)
{
    return evenSpeed(clampFieldValue(value, HeaderRange::SpeedMin, HeaderRange::SpeedMax));
}
