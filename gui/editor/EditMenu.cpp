/*
 * Builds the items of the edit menu and keeps their captions and enabled states in step with the
 * history, the current cell, the grid and the clipboard. Each click that changes the sequence
 * first ends an open cell edit, then hands a lambda to `command`, which runs it inside one
 * document edit together with the time column and the check, so that undo takes it all back at
 * once. A refusal from a stepedits test, from parsing or from the change itself is shown through
 * `m_prompts.error`, and the command stops there. Row 0 is never acted on: every row command skips
 * it or is disabled there.
 */
#include "editor/EditMenu.h"

#include "sequence/DecimalText.h"
#include "document/Prompts.h"
#include "editor/SequenceEditor.h"
#include "sequence/SequenceGridModel.h"
#include "editor/SequenceHistory.h"
#include "document/SequenceDocument.h"
#include "sequence/StepEdits.h"

#include <QAction>
#include <QGuiApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>

#include <algorithm>

namespace {
const QString UndoCaption = QStringLiteral("&Rückgängig");
const QString RedoCaption = QStringLiteral("&Wiederherstellen");

// The row part of a history caption: rowsText(3, 3) gives "Zeile 3", rowsText(3, 5) gives "Zeilen
// 3 bis 5".
QString rowsText(int first, int last)
{
    return first == last ? QStringLiteral("Zeile %1").arg(first) : QStringLiteral("Zeilen %1 bis %2").arg(first).arg(last);
}

// A level for the colour dialog: the cell's value held within 0..255.
int dialogLevel(const QString& text)
{
    // For example, a cell holding "300" opens the dialog at 255 and a negative value opens it at
    // 0.
    return std::clamp(decimalOrZero(text), 0, 255);
}
} // namespace

EditMenu::EditMenu(QMenu& menu, SequenceEditor& editor, SequenceDocument& document,
                                   SequenceHistory& history, Prompts& prompts, Check check,
                                   QObject* parent)
    : QObject(parent), m_editor(editor), m_document(document), m_grid(document.grid()), m_history(history),
      m_prompts(prompts), m_check(std::move(check))
{
    setObjectName(QStringLiteral("EditMenu"));
    // Adds one item with its caption and gives it an object name, so it can be found by name. It
    // also connects the item's trigger to the member that handles it.
    auto item = [&menu, this](const char* name, const QString& caption, void (EditMenu::*handler)()) {
        QAction* a = menu.addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    Rueckgaengig1 = item("Rueckgaengig1", UndoCaption, &EditMenu::Rueckgaengig1Click);
    Rueckgaengig1->setShortcut(QKeySequence::Undo);
    Wiederherstellen1 = item("Wiederherstellen1", RedoCaption, &EditMenu::Wiederherstellen1Click);
    // Redo answers to both desktop conventions, Ctrl+Shift+Z and Ctrl+Y.
    Wiederherstellen1->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    menu.addSeparator();
    Ausschneiden1 = item("Ausschneiden1", QStringLiteral("&Ausschneiden"), &EditMenu::Ausschneiden1Click);
    Ausschneiden1->setShortcut(QKeySequence::Cut);
    Kopieren1 = item("Kopieren1", QStringLiteral("&Kopieren"), &EditMenu::Kopieren1Click);
    Kopieren1->setShortcut(QKeySequence::Copy);
    Einfuegen1 = item("Einfuegen1", QStringLiteral("&Einfügen"), &EditMenu::Einfuegen1Click);
    // Both paste keys of the desktop; Shift+Insert too, or a cell editor would take it for its text.
    Einfuegen1->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_V), QKeySequence(Qt::SHIFT | Qt::Key_Insert)});
    FarbwerteLeeren1 =
        item("FarbwerteLeeren1", QStringLiteral("Farb&werte leeren"), &EditMenu::FarbwerteLeeren1Click);
    FarbwerteLeeren1->setShortcut(QKeySequence(Qt::Key_Delete));
    // Delete belongs to the grid: with the focus elsewhere in the window it clears nothing.
    FarbwerteLeeren1->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    menu.addSeparator();
    SchrittEinfuegen1 =
        item("SchrittEinfuegen1", QStringLiteral("Schritt einfü&gen"), &EditMenu::SchrittEinfuegen1Click);
    SchrittEinfuegen1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Insert));
    SchrittLoeschen1 =
        item("SchrittLoeschen1", QStringLiteral("Schritt &löschen"), &EditMenu::SchrittLoeschen1Click);
    SchrittLoeschen1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    menu.addSeparator();
    FarbeWaehlen1 = item("FarbeWaehlen1", QStringLiteral("&Farbe wählen …"), &EditMenu::FarbeWaehlen1Click);

    // Undo and redo captions change both when a new step is recorded and when undo or redo
    // restores an older one. The row-dependent items follow the current cell.
    connect(&m_history, &SequenceHistory::changed, this, &EditMenu::updateActions);
    connect(&m_history, &SequenceHistory::restored, this, &EditMenu::updateActions);
    connect(&m_editor, &SequenceEditor::currentCellChanged, this, &EditMenu::updateActions);
    // Where the end mark stands decides whether a colour can be chosen.
    connect(&m_grid, &QAbstractItemModel::dataChanged, this, &EditMenu::updateActions);
    // Asking the clipboard may wait for another program: only when it changed or the menu opens.
    connect(&menu, &QMenu::aboutToShow, this, &EditMenu::clipboardChanged);
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        connect(clipboard, &QClipboard::dataChanged, this, &EditMenu::clipboardChanged);
    // Reads the clipboard once now, so paste starts with the right state before the menu first
    // opens or the clipboard first changes.
    clipboardChanged();
    // Undo, redo and the step keys reach these items also while a cell editor or a header field
    // has the focus (Delete alone stays the text fields' own key).
    m_editor.setWindowKeys(Rueckgaengig1->shortcuts() + Wiederherstellen1->shortcuts() +
                           SchrittEinfuegen1->shortcuts() + SchrittLoeschen1->shortcuts());
    // The grid's context menu offers the same commands.
    m_editor.setGridContextMenu(menu.actions());
    // Runs only after all nine items exist, because updateActions touches each of them.
    updateActions();
}

void EditMenu::clipboardChanged()
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    // Any HTML counts even without plain text, since paste tries an HTML table first.
    m_clipboardHasText = data && (!data->text().isEmpty() || data->hasHtml());
    updateActions();
}

void EditMenu::updateActions()
{
    const QString undo = m_history.undoText();
    const QString redo = m_history.redoText();
    // For example, an undo text "Schritt einfügen in Zeile 4" gives the caption "&Rückgängig:
    // Schritt einfügen in Zeile 4". Without an undo text, the bare caption stays.
    Rueckgaengig1->setText(undo.isEmpty() ? UndoCaption : UndoCaption + QStringLiteral(": ") + undo);
    Wiederherstellen1->setText(redo.isEmpty() ? RedoCaption : RedoCaption + QStringLiteral(": ") + redo);
    Rueckgaengig1->setEnabled(m_history.canUndo());
    Wiederherstellen1->setEnabled(m_history.canRedo());
    const int current = m_editor.currentRow();
    // Every row command needs a current row other than 0. Paste also needs pasteable clipboard
    // content, and colour needs a row before the end mark.
    const bool row = current != 0;
    for (QAction* a : {Ausschneiden1, Kopieren1, FarbwerteLeeren1, SchrittEinfuegen1, SchrittLoeschen1})
        a->setEnabled(row);
    FarbeWaehlen1->setEnabled(colourAllowed(current));
    Einfuegen1->setEnabled(row && m_clipboardHasText);
}

void EditMenu::finishCellEdit()
{
    // The editor is finished first so that its text is in the cell before the history closes the
    // typing as a step of its own. Otherwise the next command would not be a separate step.
    m_editor.finishEdits();
    m_history.flushCellEdit();
}

void EditMenu::command(const QString& what, const std::function<Result<void, QString>(SequenceGridModel& grid)>& change)
{
    m_document.edit({what}, [&](SequenceDocument::Edit& e) {
        // On refusal, the message is shown and the lambda returns before the time column and the
        // check run.
        if (const auto changed = change(e.grid()); !changed) {
            m_prompts.error(changed.error());
            return;
        }
        // The time column is redone inside the same edit, so it becomes part of the command's
        // history step.
        m_editor.RG_ZeitClick();
        // A command may change many rows at once: their findings come in one box, not a box each.
        QStringList findings;
        m_check(&findings);
        // A single finding is shown as it is. Several findings are summed up under the command's
        // name in one box.
        if (findings.size() == 1)
            m_prompts.error(findings.first());
        else if (findings.size() > 1)
            m_prompts.error(stepedits::findingsSummary(what, findings));
    });
}

void EditMenu::Rueckgaengig1Click()
{
    // A half-typed cell becomes its own history step first, so undo takes back that typing rather
    // than the step before it.
    finishCellEdit();
    m_history.undo();
}

void EditMenu::Wiederherstellen1Click()
{
    finishCellEdit();
    m_history.redo();
}

void EditMenu::Kopieren1Click()
{
    if (m_editor.currentRow() == 0)
        return;
    // The first and last row of the selection, in grid rows.
    const auto [first, last] = m_editor.selectedRows();
    if (QClipboard* clipboard = QGuiApplication::clipboard()) {
        // Text for editors and this program, an HTML table for spreadsheets.
        auto* data = new QMimeData;
        data->setText(stepedits::copyText(m_grid, first, last));
        data->setHtml(stepedits::copyHtml(m_grid, first, last));
        clipboard->setMimeData(data);
    }
}

void EditMenu::Ausschneiden1Click()
{
    if (m_editor.currentRow() == 0)
        return;
    finishCellEdit();
    const auto [first, last] = m_editor.selectedRows();
    // Tested before copying, so a refused cut leaves both the clipboard and the grid as they were.
    if (const auto allowed = stepedits::deleteAllowed(m_grid, first, last, m_grid.visibleSteps()); !allowed) {
        m_prompts.error(allowed.error());
        return;
    }
    // The copy happens before the delete, while the rows still hold their values.
    Kopieren1Click();
    // The structured bindings are captured through init-captures, because the lambda cannot name
    // them directly.
    command(QStringLiteral("Ausschneiden: %1").arg(rowsText(first, last)), [&, first = first, last = last](SequenceGridModel& grid) {
        return stepedits::deleteSteps(grid, first, last, grid.visibleSteps());
    });
}

void EditMenu::Einfuegen1Click()
{
    const int row = m_editor.currentRow();
    const QClipboard* clipboard = QGuiApplication::clipboard();
    if (row == 0 || !clipboard)
        return;
    finishCellEdit();
    // A spreadsheet's cells come as an HTML table too; its cells are taken before the text.
    const QMimeData* data = clipboard->mimeData();
    // If there is no HTML, or its table yields no text, the plain text is parsed instead.
    QString text = data && data->hasHtml() ? stepedits::tableText(data->html()) : QString();
    if (text.isEmpty())
        text = clipboard->text();
    const auto parsed = stepedits::parseSteps(text);
    if (!parsed) {
        m_prompts.error(parsed.error());
        return;
    }
    const int col = m_editor.currentColumn();
    // The caption covers the pasted lines from the current row. For example, three lines pasted at
    // row 5 give "Zeilen 5 bis 7".
    command(QStringLiteral("Einfügen: %1").arg(rowsText(row, row + int(parsed->lines.size()) - 1)),
            [&](SequenceGridModel& grid) { return stepedits::pasteSteps(grid, *parsed, row, col, grid.visibleSteps()); });
}

void EditMenu::FarbwerteLeeren1Click()
{
    if (m_editor.currentRow() == 0)
        return;
    finishCellEdit();
    // Only cells in the red, green and blue columns are cleared. `first` stays 0 until one such
    // cell is found. For example, selected cells (red, 4), (blue, 2) and a time cell in row 9 give
    // first 2 and last 4, and the time cell is ignored.
    QList<QPoint> levels;
    int first = 0, last = 0;
    for (const QPoint& cell : m_editor.selectedCells()) {
        const int col = cell.x(), row = cell.y();
        if (col < SequenceGridModel::ColRed || col > SequenceGridModel::ColBlue)
            continue;
        levels << cell;
        first = first == 0 ? row : std::min(first, row);
        last = std::max(last, row);
    }
    if (first == 0)
        return;   // no level among the selected cells
    command(QStringLiteral("Farbwerte leeren: %1").arg(rowsText(first, last)),
            [&](SequenceGridModel& grid) -> Result<void, QString> {
                for (const QPoint& cell : levels)
                    if (grid.cell(cell.x(), cell.y()) != QStringLiteral("0"))
                        grid.setCell(cell.x(), cell.y(), QStringLiteral("0"));
                return {};
            });
}

void EditMenu::SchrittEinfuegen1Click()
{
    const int row = m_editor.currentRow();
    if (row == 0)
        return;
    finishCellEdit();
    command(QStringLiteral("Schritt einfügen in Zeile %1").arg(row),
            [&](SequenceGridModel& grid) { return stepedits::insertStep(grid, row, grid.visibleSteps()); });
}

void EditMenu::SchrittLoeschen1Click()
{
    const int row = m_editor.currentRow();
    if (row == 0)
        return;
    finishCellEdit();
    command(QStringLiteral("Schritt löschen in Zeile %1").arg(row),
            [&](SequenceGridModel& grid) { return stepedits::deleteSteps(grid, row, row, grid.visibleSteps()); });
}

bool EditMenu::colourAllowed(int row) const
{
    // The end row and the rows after it take no part in the sequence: a colour there shows nothing.
    const int endRow = stepedits::endRowOf(m_grid, m_grid.visibleSteps());
    // An endRow of 0 means there is no end mark, so every row but 0 qualifies. With the end mark
    // at row 6, rows 1 to 5 qualify.
    return row != 0 && (endRow == 0 || row < endRow);
}

void EditMenu::FarbeWaehlen1Click()
{
    const int row = m_editor.currentRow();
    if (!colourAllowed(row))
        return;
    finishCellEdit();
    const SequenceGridModel& grid = m_grid;
    // The dialog opens with the row's current levels, each held within 0..255.
    RgbLevels colour{dialogLevel(grid.cell(SequenceGridModel::ColRed, row)),
                     dialogLevel(grid.cell(SequenceGridModel::ColGreen, row)),
                     dialogLevel(grid.cell(SequenceGridModel::ColBlue, row))};
    // A cancelled dialog leaves the grid and the history untouched.
    if (!m_prompts.chooseColour(colour))
        return;
    // All three levels are written in one edit, so a single undo restores the previous colour.
    command(QStringLiteral("Farbe in Zeile %1").arg(row), [&](SequenceGridModel& grid) -> Result<void, QString> {
        grid.setCell(SequenceGridModel::ColRed, row, QString::number(colour.red));
        grid.setCell(SequenceGridModel::ColGreen, row, QString::number(colour.green));
        grid.setCell(SequenceGridModel::ColBlue, row, QString::number(colour.blue));
        return {};
    });
}
