/*
 * Builds the grid's edit menu (undo, redo, cut, copy, paste, insert step, delete step, pick
 * colour) and keeps its captions and enabled states in step with the history, the current cell and
 * the clipboard. Each editing handler first closes and flushes an open cell edit, validates
 * through the stepedits functions, shows any error through Prompts, and on success goes through
 * changed(), which refreshes the editor, runs the check and records one history step. An event
 * filter on the grid's cell editors routes the undo and redo keys to the menu actions, so they act
 * on the history and not on the line edit's own text history.
 */
#include "sequence/SequenceEditMenu.h"

#include "sequence/DecimalText.h"
#include "sequence/Prompts.h"
#include "sequence/SequenceEditor.h"
#include "sequence/SequenceGridModel.h"
#include "sequence/SequenceGridView.h"
#include "sequence/SequenceHistory.h"
#include "sequence/StepEdits.h"

#include <QAction>
#include <QGuiApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>

#include <algorithm>

namespace {
const QString UndoCaption = QStringLiteral("&Rückgängig");
const QString RedoCaption = QStringLiteral("&Wiederherstellen");

// Builds a row range for history captions: (3, 3) gives "Zeile 3" and (3, 5) gives "Zeilen 3 bis
// 5".
QString rowsText(int first, int last)
{
    return first == last ? QStringLiteral("Zeile %1").arg(first) : QStringLiteral("Zeilen %1 bis %2").arg(first).arg(last);
}

// A level for the colour dialog: the cell's value held within 0..255.
int dialogLevel(const QString& text)
{
    return std::clamp(decimalOrZero(text), 0, 255);
}
} // namespace

SequenceEditMenu::SequenceEditMenu(QMenu& menu, SequenceEditor& editor, SequenceHistory& history, Prompts& prompts,
                                   std::function<void()> check, QObject* parent)
    : QObject(parent), m_editor(editor), m_history(history), m_prompts(prompts), m_check(std::move(check))
{
    setObjectName(QStringLiteral("SequenceEditMenu"));
    // Each action gets an objectName so it can be found by name, and is wired to its handler
    // through triggered.
    auto item = [&menu, this](const char* name, const QString& caption, void (SequenceEditMenu::*handler)()) {
        QAction* a = menu.addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    Rueckgaengig1 = item("Rueckgaengig1", UndoCaption, &SequenceEditMenu::Rueckgaengig1Click);
    Rueckgaengig1->setShortcut(QKeySequence::Undo);
    Wiederherstellen1 = item("Wiederherstellen1", RedoCaption, &SequenceEditMenu::Wiederherstellen1Click);
    // Redo takes two key sequences, Ctrl+Shift+Z and Ctrl+Y, whatever the platform's standard redo
    // key is.
    Wiederherstellen1->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    menu.addSeparator();
    Ausschneiden1 = item("Ausschneiden1", QStringLiteral("&Ausschneiden"), &SequenceEditMenu::Ausschneiden1Click);
    Ausschneiden1->setShortcut(QKeySequence::Cut);
    Kopieren1 = item("Kopieren1", QStringLiteral("&Kopieren"), &SequenceEditMenu::Kopieren1Click);
    Kopieren1->setShortcut(QKeySequence::Copy);
    Einfuegen1 = item("Einfuegen1", QStringLiteral("&Einfügen"), &SequenceEditMenu::Einfuegen1Click);
    Einfuegen1->setShortcut(QKeySequence::Paste);
    menu.addSeparator();
    SchrittEinfuegen1 =
        item("SchrittEinfuegen1", QStringLiteral("Schritt einfü&gen"), &SequenceEditMenu::SchrittEinfuegen1Click);
    SchrittLoeschen1 =
        item("SchrittLoeschen1", QStringLiteral("Schritt &löschen"), &SequenceEditMenu::SchrittLoeschen1Click);
    menu.addSeparator();
    FarbeWaehlen1 = item("FarbeWaehlen1", QStringLiteral("&Farbe wählen …"), &SequenceEditMenu::FarbeWaehlen1Click);

    SequenceGridView* grid = m_editor.Sequenz_StringGrid;
    // Undo and redo captions and enabled states change when the history records or restores. The
    // other actions depend on the current cell, so they are refreshed when it moves.
    connect(&m_history, &SequenceHistory::changed, this, &SequenceEditMenu::updateActions);
    connect(&m_history, &SequenceHistory::restored, this, &SequenceEditMenu::updateActions);
    connect(grid->selectionModel(), &QItemSelectionModel::currentChanged, this, &SequenceEditMenu::updateActions);
    // Asking the clipboard may wait for another program: only when it changed or the menu opens.
    connect(&menu, &QMenu::aboutToShow, this, &SequenceEditMenu::clipboardChanged);
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        connect(clipboard, &QClipboard::dataChanged, this, &SequenceEditMenu::clipboardChanged);
    // Fills m_clipboardHasText once at start, so the paste action's state is right before any
    // clipboard signal arrives.
    clipboardChanged();
    // Closing the editor (Enter, Escape, the focus leaving for another control) ends the
    // cell's edit: it becomes one step. A message box of the check leaves it open.
    connect(grid->itemDelegate(), &QAbstractItemDelegate::closeEditor, &m_history, &SequenceHistory::flushCellEdit);
    // Undo and redo keys reach the menu also while a cell editor has the focus: each editor
    // the grid shows is watched.
    grid->viewport()->installEventFilter(this);
    updateActions();
}

void SequenceEditMenu::clipboardChanged()
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    // Only whether the clipboard holds non-empty text is cached; updateActions reads this flag
    // instead of querying the clipboard each time.
    m_clipboardHasText = clipboard && !clipboard->text().isEmpty();
    updateActions();
}

bool SequenceEditMenu::eventFilter(QObject* watched, QEvent* event)
{
    // A cell editor, complete once it is polished for its first showing.
    if (event->type() == QEvent::ChildPolished && watched == m_editor.Sequenz_StringGrid->viewport()) {
        // Only QLineEdit children of the viewport are watched; other polished children pass
        // through unchanged.
        if (auto* editor = qobject_cast<QLineEdit*>(static_cast<QChildEvent*>(event)->child()))
            editor->installEventFilter(this);
    } else if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The line edit would take these for its own text history, which bypasses the check.
        const QKeySequence pressed(key->keyCombination());
        // Ignoring a ShortcutOverride that matches an undo or redo shortcut, and returning true,
        // keeps the line edit from claiming the key. Qt then delivers it as the action's shortcut.
        // With Ctrl+Y, for example, the redo action fires even while a cell editor has focus.
        for (QAction* a : {Rueckgaengig1, Wiederherstellen1})
            if (a->shortcuts().contains(pressed)) {
                key->ignore();
                return true;
            }
    }
    return QObject::eventFilter(watched, event);
}

SequenceGridModel& SequenceEditMenu::grid() const
{
    return m_editor.Sequenz_StringGrid->grid();
}

int SequenceEditMenu::currentRow() const
{
    const int row = m_editor.Sequenz_StringGrid->currentIndex().row();
    // Row 0 and rows past the visible steps count as no current row, returned as 0, which disables
    // the row actions. With 10 visible steps, a current row of 12 gives 0.
    return row >= 1 && row <= grid().visibleSteps() ? row : 0;
}

std::pair<int, int> SequenceEditMenu::selectedRows() const
{
    const int current = currentRow();
    // The range starts at the current row and widens to cover every selected range. With current
    // row 4 and a selection of rows 2 to 6, the result is 2 to 6.
    int first = current, last = current;
    const QItemSelection selection = m_editor.Sequenz_StringGrid->selectionModel()->selection();
    for (const QItemSelectionRange& range : selection) {
        // first == 0 means no current row, so the first range's top is taken as is.
        if (first == 0 || range.top() < first)
            first = range.top();
        last = std::max(last, range.bottom());
    }
    const int steps = grid().visibleSteps();
    // Rows are clamped to 1..visibleSteps, so a selection that reaches the header row 0 starts at
    // 1.
    return {std::clamp(first, 1, steps), std::clamp(last, 1, steps)};
}

void SequenceEditMenu::updateActions()
{
    const QString undo = m_history.undoText();
    const QString redo = m_history.redoText();
    // An undo text of "Einfügen: Zeile 3" gives the caption "&Rückgängig: Einfügen: Zeile 3"; with
    // an empty text the plain caption is restored.
    Rueckgaengig1->setText(undo.isEmpty() ? UndoCaption : UndoCaption + QStringLiteral(": ") + undo);
    Wiederherstellen1->setText(redo.isEmpty() ? RedoCaption : RedoCaption + QStringLiteral(": ") + redo);
    Rueckgaengig1->setEnabled(m_history.canUndo());
    Wiederherstellen1->setEnabled(m_history.canRedo());
    const bool row = currentRow() != 0;
    for (QAction* a : {Ausschneiden1, Kopieren1, SchrittEinfuegen1, SchrittLoeschen1, FarbeWaehlen1})
        a->setEnabled(row);
    // Paste needs a current row and also clipboard text; the other row actions need only the
    // current row.
    Einfuegen1->setEnabled(row && m_clipboardHasText);
}

void SequenceEditMenu::finishCellEdit()
{
    // The editor is closed before flushing, so its last typed text is committed to the grid and
    // the flush records it as its own history step. Otherwise it would merge into the menu
    // action's step.
    m_editor.Sequenz_StringGrid->closeCellEditor();
    m_history.flushCellEdit();
}

void SequenceEditMenu::changed(const QString& what)
{
    // record comes last, so the history step holds the state after RG_ZeitClick and the check have
    // both run.
    m_editor.RG_ZeitClick();
    m_check();
    m_history.record(what);
}

void SequenceEditMenu::Rueckgaengig1Click()
{
    // An open cell edit is flushed into the history first, so undo acts on a history that already
    // contains that edit.
    finishCellEdit();
    m_history.undo();
}

void SequenceEditMenu::Wiederherstellen1Click()
{
    finishCellEdit();
    m_history.redo();
}

// Copying leaves the grid and history untouched, so no cell edit is flushed and no history step is
// recorded.
void SequenceEditMenu::Kopieren1Click()
{
    if (currentRow() == 0)
        return;
    const auto [first, last] = selectedRows();
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(stepedits::copyText(grid(), first, last));
}

void SequenceEditMenu::Ausschneiden1Click()
{
    if (currentRow() == 0)
        return;
    finishCellEdit();
    const auto [first, last] = selectedRows();
    SequenceGridModel& grid = this->grid();
    // Whether the delete is allowed is checked before copying, so a refused cut leaves the
    // clipboard as it was.
    if (const auto allowed = stepedits::deleteAllowed(grid, first, last, grid.visibleSteps()); !allowed) {
        m_prompts.error(allowed.error());
        return;
    }
    // Kopieren1Click recomputes the same selected rows, because nothing has changed the selection
    // since the check above.
    Kopieren1Click();
    if (const auto deleted = stepedits::deleteSteps(grid, first, last, grid.visibleSteps()); !deleted) {
        m_prompts.error(deleted.error());
        return;
    }
    changed(QStringLiteral("Ausschneiden: %1").arg(rowsText(first, last)));
}

void SequenceEditMenu::Einfuegen1Click()
{
    const int row = currentRow();
    const QClipboard* clipboard = QGuiApplication::clipboard();
    if (row == 0 || !clipboard)
        return;
    finishCellEdit();
    // Clipboard text that fails to parse is reported, and the grid and history stay unchanged.
    const auto parsed = stepedits::parseSteps(clipboard->text());
    if (!parsed) {
        m_prompts.error(parsed.error());
        return;
    }
    SequenceGridModel& grid = this->grid();
    // Pasting starts at the current cell's column as well as its row, so a paste can begin in the
    // middle of a step.
    const int col = m_editor.Sequenz_StringGrid->currentIndex().column();
    if (const auto pasted = stepedits::pasteSteps(grid, *parsed, row, col, grid.visibleSteps()); !pasted) {
        m_prompts.error(pasted.error());
        return;
    }
    // The caption covers one row per parsed line: pasting two lines at row 3 records "Einfügen:
    // Zeilen 3 bis 4".
    changed(QStringLiteral("Einfügen: %1").arg(rowsText(row, row + int(parsed->lines.size()) - 1)));
}

void SequenceEditMenu::SchrittEinfuegen1Click()
{
    const int row = currentRow();
    if (row == 0)
        return;
    finishCellEdit();
    SequenceGridModel& grid = this->grid();
    // A refused insert is reported and records no history step.
    if (const auto inserted = stepedits::insertStep(grid, row, grid.visibleSteps()); !inserted) {
        m_prompts.error(inserted.error());
        return;
    }
    changed(QStringLiteral("Schritt einfügen in Zeile %1").arg(row));
}

void SequenceEditMenu::SchrittLoeschen1Click()
{
    const int row = currentRow();
    if (row == 0)
        return;
    finishCellEdit();
    SequenceGridModel& grid = this->grid();
    // Deleting one step uses the range delete with first equal to last.
    if (const auto deleted = stepedits::deleteSteps(grid, row, row, grid.visibleSteps()); !deleted) {
        m_prompts.error(deleted.error());
        return;
    }
    changed(QStringLiteral("Schritt löschen in Zeile %1").arg(row));
}

void SequenceEditMenu::FarbeWaehlen1Click()
{
    const int row = currentRow();
    if (row == 0)
        return;
    finishCellEdit();
    SequenceGridModel& grid = this->grid();
    // The dialog starts from the row's current red, green and blue cells, each clamped to 0..255
    // by dialogLevel.
    RgbLevels colour{dialogLevel(grid.cell(SequenceGridModel::ColRed, row)),
                     dialogLevel(grid.cell(SequenceGridModel::ColGreen, row)),
                     dialogLevel(grid.cell(SequenceGridModel::ColBlue, row))};
    // A cancelled dialog leaves the cells unchanged and records no history step.
    if (!m_prompts.chooseColour(colour))
        return;
    // All three channels are written back as decimal text, even one the dialog did not change, and
    // then become one history step.
    grid.setCell(SequenceGridModel::ColRed, row, QString::number(colour.red));
    grid.setCell(SequenceGridModel::ColGreen, row, QString::number(colour.green));
    grid.setCell(SequenceGridModel::ColBlue, row, QString::number(colour.blue));
    changed(QStringLiteral("Farbe in Zeile %1").arg(row));
}
