/*
 * Reads the text as the base spin edit does, then applies evenSpeed.
 */
#include "editor/SpeedSpinEdit.h"

#include "sequence/HeaderValues.h"

int SpeedSpinEdit::valueFromText(const QString& text) const
{
    return evenSpeed(TCSpinEdit::valueFromText(text));
}
