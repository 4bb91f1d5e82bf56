/*
 * Reshapes the tail of a list in place. reshapeSequenceList keeps the first fixedEntries entries
 * and grows or shrinks the numbered "Sequenz" entries behind them. One template does this for a
 * combo box or a radio group through overloaded helpers. reshapeListTail rebuilds a combo box's
 * tail from given texts and keeps a tail selection only when the same text returns at the same
 * position.
 */
#include "widgets/ListTail.h"

#include "widgets/RadioGroup.h"

#include <QComboBox>

namespace {
// The sequence lists are combo boxes and a radio group; the same steps reshape both.
int entries(const QComboBox* list) { return list->count(); }
int entries(const TRadioGroup* list) { return list->count(); }
int selected(const QComboBox* list) { return list->currentIndex(); }
int selected(const TRadioGroup* list) { return list->ItemIndex(); }
void select(QComboBox* list, int index) { list->setCurrentIndex(index); }
void select(TRadioGroup* list, int index) { list->setItemIndex(index); }
void append(QComboBox* list, const QString& text) { list->addItem(text); }
void append(TRadioGroup* list, const QString& text) { list->appendItem(text); }
void removeLast(QComboBox* list) { list->removeItem(list->count() - 1); }
void removeLast(TRadioGroup* list) { list->removeLastItem(); }

template <class List>
void reshape(List* list, int fixedEntries, int slotCount)
{
    const int target = fixedEntries + slotCount;
    // Moving the selection before removing keeps it off removed entries. With fixedEntries 2 and
    // slotCount 3, target is 5, so a selection at 6 moves to 4.
    if (selected(list) >= target)
        select(list, target - 1);
    while (entries(list) > target)
        removeLast(list);
    // Numbers follow position behind the fixed entries. With fixedEntries 2 and 3 entries present,
    // the next one appended is "Sequenz 2".
    while (entries(list) < target)
        append(list, QStringLiteral("Sequenz %1").arg(entries(list) - fixedEntries + 1));
}
} // namespace

void reshapeSequenceList(QComboBox* list, int fixedEntries, int slotCount)
{
    reshape(list, fixedEntries, slotCount);
}

void reshapeSequenceList(TRadioGroup* list, int fixedEntries, int slotCount)
{
    reshape(list, fixedEntries, slotCount);
}

void reshapeListTail(QComboBox* list, int sharedEntries, const QStringList& extras)
{
    const int oldIndex = list->currentIndex();
    const QString oldText = list->itemText(oldIndex);
    if (oldIndex >= sharedEntries)
        list->setCurrentIndex(0);
    while (list->count() > sharedEntries)
        list->removeItem(list->count() - 1);
    for (const QString& text : extras)
        list->addItem(text);
    if (oldIndex >= sharedEntries && list->itemText(oldIndex) == oldText)
        list->setCurrentIndex(oldIndex);
}
