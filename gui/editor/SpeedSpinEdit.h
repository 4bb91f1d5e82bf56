#pragma once

#include "widgets/SpinEdit.h"

// "Intervall:" (Speed_CSpinEdit): a spin edit whose value is always even. The value read is the
// even tick length the text stands for, held in the range (11 reads 12), so the text the user
// is typing is never rewritten while it reads an even value: typing 150 passes through 1 and 15
// (read as 2 and 16) and ends at 150. When editing ends (Enter, the focus leaving, an arrow
// step) the field shows the value read. A value set from code is taken as it is and reported;
// the window keeps it even.
class SpeedSpinEdit : public TCSpinEdit {
    Q_OBJECT
public:
    using TCSpinEdit::TCSpinEdit;

protected:
    int valueFromText(const QString& text) const override;
};
