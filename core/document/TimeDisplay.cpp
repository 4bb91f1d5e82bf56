/*
 * Stores the clock column's display mode, reporting only an actual change.
 */
#include "document/TimeDisplay.h"

void TimeDisplay::setMode(Mode mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    emit modeChanged(mode);
}
