/*
 * Keeps an undo history and a modified mark for the sequence editor. A snapshot holds the module
 * variant, the grid cells, the table, the header spin values and the check state. The history
 * takes and reinstates snapshots through take and restore. watchEdits connects each editing
 * control to a history step and to the modified mark. UnsavedChanges works from what the file
 * commands would save, and the file load asks it before anything is discarded.
 */
#include "app/SequenceEditing.h"

#include "app/SequenceFileCommands.h"
#include "app/UnsavedChanges.h"
#include "app/VariantProfiles.h"
#include <QMenu>
#include "sequence/SequenceEditMenu.h"
#include "sequence/SequenceEditor.h"
#include "sequence/SequenceGridModel.h"
#include "sequence/SequenceGridView.h"
#include "sequence/SequenceHistory.h"
#include "sequence/SequenceTable.h"
#include "widgets/FlatButton.h"
#include "widgets/SpinEdit.h"

#include <QAbstractButton>
#include <QRadioButton>

// The order matters: the menu needs the history, the discard check and the saved connection need
// m_unsaved, and watchEdits uses both.
SequenceEditing::SequenceEditing(const Controls& controls, const Services& services, QObject* parent)
    : QObject(parent), m_controls(controls), m_services(services)
{
    setObjectName(QStringLiteral("SequenceEditing"));
    // The history has no access to the controls; it gets snapshots only through take and restore.
    m_history = new SequenceHistory([this] { return take(); },
                                    [this](const SequenceDocument::Snapshot& s) { restore(s); }, this);
    // The menu's handlers go with its items.
    m_menu = new SequenceEditMenu(*m_controls.menu, *m_controls.editor, *m_history, *m_services.prompts,
                                  m_services.check, m_controls.menu);
    // The modified mark works from collect, which is what a save would write now, and may call
    // saveAs.
    m_unsaved = new UnsavedChanges([this] { return m_controls.files->collect(); },
                                   [this] { return m_controls.files->saveAs(); }, *m_services.prompts, this);
    // The load menu command calls this before its open dialog; false cancels the load.
    m_controls.files->setDiscardCheck([this] { return m_unsaved->mayDiscard(); });
    // The file commands emit saved only after the whole file was written, so a failed or cancelled
    // save leaves the mark set.
    connect(m_controls.files, &SequenceFileCommands::saved, m_unsaved, &UnsavedChanges::markSaved);
    watchEdits();
}

// Each control through which the sequence changes is connected after the handler that does
// the change, so the step is recorded once the change and its check are complete.
void SequenceEditing::watchEdits()
{
    SequenceEditor* e = m_controls.editor;
    SequenceGridModel& grid = e->Sequenz_StringGrid->grid();
    connect(&grid, &SequenceGridModel::cellEdited, m_history, &SequenceHistory::cellEdited);
    // Moving the current cell calls flushCellEdit, so a cell's typed edits end when the cursor
    // leaves it.
    connect(e->Sequenz_StringGrid->selectionModel(), &QItemSelectionModel::currentChanged, m_history,
            &SequenceHistory::flushCellEdit);
    connect(e->Sequenz_StringGrid, &SequenceGridView::cellSelected, this, [this](int col, int row) {
        // Selecting a cell records a step only in the clock column, labelled with its row number.
        if (col == SequenceGridModel::ColClock)
            m_history->record(QStringLiteral("Zeit in Zeile %1").arg(row));
    });
    const struct {
        TFlatButton* button;
        const char* what;
    } rotations[] = {{e->BT_Red_Up, "Rot nach oben rotieren"},     {e->BT_Red_Down, "Rot nach unten rotieren"},
                     {e->BT_Green_Up, "Grün nach oben rotieren"}, {e->BT_Green_Down, "Grün nach unten rotieren"},
                     {e->BT_Blue_Up, "Blau nach oben rotieren"},   {e->BT_Blue_Down, "Blau nach unten rotieren"}};
    // Each button's label becomes a QString once, at connection time, and is captured by value.
    for (const auto& r : rotations)
        connect(r.button, &QAbstractButton::clicked, this,
                [this, what = QString::fromUtf8(r.what)] { m_history->record(what); });
    // Speed and repeat pass a merge key along with the label, so the history can treat successive
    // spin changes as one step.
    connect(e->Speed_CSpinEdit, &QSpinBox::valueChanged, this,
            [this] { m_history->record(QStringLiteral("Intervall"), SequenceHistory::MergeSpeed); });
    connect(e->CSE_PlayMode, &QSpinBox::valueChanged, this,
            [this] { m_history->record(QStringLiteral("Wiederholungen"), SequenceHistory::MergeRepeat); });
    for (ModuleVariant v : {ModuleVariant::ATtiny85, ModuleVariant::ATtiny45, ModuleVariant::ATtiny45MS}) {
        QRadioButton* b = m_controls.variants->button(v);
        // Only toggled(true) records, so a switch records one step and not also one for the button
        // that is cleared.
        connect(b, &QRadioButton::toggled, this, [this, b](bool checked) {
            if (checked)
                m_history->record(QStringLiteral("Modulvariante %1").arg(b->text()));
        });
    }
    // The check button corrects what the time dialog left unchecked.
    connect(m_controls.checkButton, &QAbstractButton::clicked, this,
            [this] { m_history->record(QStringLiteral("Prüfen / Übernehmen")); });

    // The modified mark follows every change; typing marks it at once.
    connect(&grid, &QAbstractItemModel::dataChanged, m_unsaved, &UnsavedChanges::update);
    connect(&grid, &QAbstractItemModel::rowsInserted, m_unsaved, &UnsavedChanges::update);
    connect(&grid, &QAbstractItemModel::rowsRemoved, m_unsaved, &UnsavedChanges::update);
    // Count and TSEnd record no history step but still update the modified mark.
    for (TCSpinEdit* s : {e->Speed_CSpinEdit, e->CSE_PlayMode, e->Count_CSpinEdit, e->TSEnd_CSpinEdit})
        connect(s, &QSpinBox::valueChanged, m_unsaved, &UnsavedChanges::update);
    connect(m_history, &SequenceHistory::changed, m_unsaved, &UnsavedChanges::update);
    connect(m_history, &SequenceHistory::restored, m_unsaved, &UnsavedChanges::update);
}

void SequenceEditing::startFresh()
{
    // markSaved comes after the restart, so the fresh state counts as the saved one.
    m_history->restart();
    m_unsaved->markSaved();
}

SequenceDocument::Snapshot SequenceEditing::take() const
{
    const SequenceEditor* e = m_controls.editor;
    const SequenceGridModel& grid = e->Sequenz_StringGrid->grid();
    SequenceDocument::Snapshot s;
    s.variant = m_controls.variants->selectedVariant();
    // Grid row r is snapshot index r-1, and grid column c+1 is index c, so column 0 is not kept.
    // For example, step 1's first editable cell is grid.cell(1, 1) at cells[0][0].
    for (int r = 1; r <= StorageSteps; ++r)
        for (int c = 0; c < SequenceDocument::EditableColumns; ++c)
            s.cells[std::size_t(r - 1)][std::size_t(c)] = grid.cell(c + 1, r);
    s.table = *m_controls.table;
    s.count = e->Count_CSpinEdit->value();
    s.tsEnd = e->TSEnd_CSpinEdit->value();
    s.speed = e->Speed_CSpinEdit->value();
    s.repeat = e->CSE_PlayMode->value();
    // The check result and the button caption are part of the step, so undo brings back the check
    // state too.
    s.checkedCount = m_checkedCount;
    s.checkCaption = m_controls.checkButton->text();
    return s;
}

void SequenceEditing::restore(const SequenceDocument::Snapshot& s)
{
    SequenceEditor* e = m_controls.editor;
    // The variant first: it decides how many rows the grid shows and Count's maximum.
    m_controls.variants->select(s.variant);
    // Speed and repeat come before the grid, so their handlers run before the cells are written.
    e->Speed_CSpinEdit->setValue(s.speed);
    e->CSE_PlayMode->setValue(s.repeat);
    SequenceGridModel& grid = e->Sequenz_StringGrid->grid();
    for (int r = 1; r <= StorageSteps; ++r)
        for (int c = 0; c < SequenceDocument::EditableColumns; ++c)
            grid.setCell(c + 1, r, s.cells[std::size_t(r - 1)][std::size_t(c)]);
    *m_controls.table = s.table;
    // Count follows the variant, so its range already fits the restored variant.
    e->Count_CSpinEdit->setValue(s.count);
    e->TSEnd_CSpinEdit->setValue(s.tsEnd);
    m_controls.checkButton->setText(s.checkCaption);
    m_checkedCount = s.checkedCount;
    // The clock column follows the ticks in the display mode chosen now.
    e->RG_ZeitClick();
    // TSEnd is read back from the spin box, so the preview gets the value after QSpinBox has
    // clamped it to its range.
    m_services.preview(s.checkedCount, e->TSEnd_CSpinEdit->value());
}
