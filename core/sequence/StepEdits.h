#pragma once

#include "base/Result.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>

class SequenceGridModel;

// Whole-step edits of the sequence grid without widgets: steps as clipboard text and back,
// inserting a step and deleting steps. Rows are grid rows (1..steps), `steps` is MaxSteps;
// rows beyond it are never touched. A failure changes nothing and carries the German text
// that the window shows in one "Fehler" box.
namespace stepedits {

// The grid columns of a step in the order of a clipboard line: ticks, red, green, blue.
constexpr int StepValues = 4;

// Rows firstRow..lastRow as one line per step, "ticks<TAB>red<TAB>green<TAB>blue\n", each
// value the cell's decimal value (0 for a text that is not one), as saving writes it.
QString copyText(const SequenceGridModel& grid, int firstRow, int lastRow);

// The same rows as an HTML table (one <tr> per step, one <td> per value), the form in which
// spreadsheets take cells from the clipboard without an import dialog.
QString copyHtml(const SequenceGridModel& grid, int firstRow, int lastRow);

// The cells of the first table in clipboard HTML as clipboard text: one line per table row,
// its cells separated by tabs, tags removed and entities decoded. A cell's "sdval" attribute
// (the number behind a formatted cell) is taken before its shown text. Empty without a table.
QString tableText(const QString& html);

// Clipboard text read as steps: one line per step, one to four decimal integers (a negative one
// is refused by the paste, which names its range) separated by tabs, semicolons or commas (blanks around them allowed), the
// same number on every line. Empty lines at the end are ignored (a spreadsheet ends its
// text with a line break); "\r\n" line ends are taken.
struct PastedSteps {
    int values = 0;                                   // per line, 1..4
    QList<std::array<qint64, StepValues>> lines;      // the first `values` entries are used
};
Result<PastedSteps, QString> parseSteps(const QString& text);

// Whether clipboard text holds more than one value: a separator (tab, semicolon, comma) or a
// line end inside it once blanks and line ends at both ends are taken away. Such text is steps
// for the menu's paste, not text for one cell.
bool holdsSeveralValues(const QString& text);

// One message for the check's findings after a command (`what`, as the history names it):
// how many there are, the first ten on a line each, and how many more.
QString findingsSummary(const QString& what, const QStringList& findings);

// Where a line of `values` values starts among ticks, red, green, blue (0..3) when pasted
// with grid column `col` current: fewer than four fill the columns from the current one (the
// clock column counts as ticks); four values always form a whole step.
int pasteStartValue(int col, int values);

// Writes the parsed steps into rows row.. (overwriting), starting at the value that
// pasteStartValue gives for `col`. Refused when the values of a line do not fit between that
// column and blue, when a time lies outside 0..65536 or a level outside 0..255, or when the
// lines would run past row `steps`.
Result<void, QString> pasteSteps(SequenceGridModel& grid, const PastedSteps& pasted, int row, int col, int steps);

// Inserts a step at `row`; the rows from there move one down and the last row's texts fall
// away. Before the end mark the new step lies halfway (integer ticks) between its neighbours
// (between 0 and the next time in row 1) with the levels the sequence has at that tick, so the
// preview's levels stay as they are. Between two steps the ramps' levels are truncated; where
// halfway would round one of them, the step moves to the nearest tick at which all three ramps
// reach whole levels, so the preview stays exactly as it is. Only when no such tick exists does
// it stay halfway, and the ramps round one level differently at some ticks. On the end mark's
// row the new step follows the last step by the last step's interval (the time of the step
// before it, or 0, up to the last step's), at most 65535, with the last step's levels, which the
// sequence holds from there on anyway; with the end mark in row 1 the new step stands at 0 with
// the levels the sequence shows throughout. Refused after the end mark, when no end mark stands
// in rows 1..steps (the last row already holds a step) or when no whole tick is free.
Result<void, QString> insertStep(SequenceGridModel& grid, int row, int steps);

// The row of the first end mark among rows 1..steps; 0 when there is none or a tick cell before
// it does not hold a decimal integer.
int endRowOf(const SequenceGridModel& grid, int steps);

// Deletes rows firstRow..lastRow; the rows below move up. The rows that come free at the
// bottom are empty ones (all values 0), except that a sequence without an end mark gets one
// in the first of them, so the rows moved up never bring unchecked times into the sequence.
// Refused when the range holds the end mark: the rows after it would join the sequence.
Result<void, QString> deleteSteps(SequenceGridModel& grid, int firstRow, int lastRow, int steps);
// Whether deleteSteps would delete these rows, and why not.
Result<void, QString> deleteAllowed(const SequenceGridModel& grid, int firstRow, int lastRow, int steps);

} // namespace stepedits
