/*
 * Stores the module choice, reporting only valid, actual changes of index.
 */
#include "document/ModuleSelection.h"

void ModuleSelection::setIndex(int index)
{
    if (index < -1 || index >= Count || index == m_index)
        return;
    m_index = index;
    emit indexChanged(index);
}
