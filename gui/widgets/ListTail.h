#pragma once

#include <QStringList>

class QComboBox;
class TRadioGroup;

// Lists whose entries depend on the module variant differ only in their tails; these bring a
// list to a new tail without removing and re-creating the entries both tails share.

// "Sequenz 1" .. "Sequenz <slotCount>" behind `fixedEntries` entries. A selected entry that
// goes away hands the selection to the last entry that stays (selected before removing, so
// the list never holds no selection and reports one change).
void reshapeSequenceList(QComboBox* list, int fixedEntries, int slotCount);
void reshapeSequenceList(TRadioGroup* list, int fixedEntries, int slotCount);

// Everything behind the `sharedEntries` first entries is rebuilt from `extras`. A selection
// there falls back to entry 0 unless the new list has the same text at the same position.
void reshapeListTail(QComboBox* list, int sharedEntries, const QStringList& extras);
