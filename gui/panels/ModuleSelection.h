#pragma once

#include "document/ModuleSelection.h"
#include "widgets/RadioGroup.h"

// ModuleIndex: the selected item of "RGB-Modul Adresse:" (7 is "alle"), low 8 bits.
// Every sender reads it afresh at the click.
inline int moduleIndexOf(const TRadioGroup& selection)
{
    return selection.ItemIndex() & 0xFF;
}

// The radio group shows the selection and takes the user's choice into it.
inline void showModuleSelection(TRadioGroup& group, ModuleSelection& selection)
{
    group.setItemIndex(selection.index());
    QObject::connect(&group, &TRadioGroup::itemIndexChanged, &selection, &ModuleSelection::setIndex);
    QObject::connect(&selection, &ModuleSelection::indexChanged, &group, &TRadioGroup::setItemIndex);
}
