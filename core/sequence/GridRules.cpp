/*
 * Applies the grid rules to SequenceGridModel cells without a widget. Level cells are read
 * leniently through decimalOrZero, while the active-row search reads tick cells strictly and fails
 * on text that is not an integer. rotateColourColumn takes its range from lastActiveRow, and
 * cellLook combines a row's tick value with the column to pick the fill, text and alignment.
 */
#include "sequence/GridRules.h"

#include "sequence/DecimalText.h"
#include "sequence/SequenceGridModel.h"
#include "sequence/SequenceTable.h"
#include "sequence/TimeColumn.h"

#include <algorithm>

namespace gridrules {

namespace {
using Col = SequenceGridModel::Column;

bool isColourColumn(int col)
{
    return col >= Col::ColRed && col <= Col::ColBlue;
}
} // namespace

bool keyPasses(const QString& typedText)
{
    for (const QChar c : typedText) {
        const char16_t u = c.unicode();
        const bool control = u < 0x20 || u == 0x7F;
        if (!control && !(u >= u'0' && u <= u'9'))
            return false;
    }
    return true;
}

QString levelText(const QString& cellText)
{
    return QString::number(decimalOrZero(cellText));
}

QString editorStartText(const SequenceGridModel& grid, int col, int row)
{
    const QString text = grid.cell(col, row);
    return isColourColumn(col) ? levelText(text) : text;
}

bool limitTickCell(SequenceGridModel& grid, int row)
{
    // Text that is not an integer reads as 0 and is left untouched; only a readable value above
    // EndMark is reset.
    if (decimalOrZero(grid.cell(Col::ColTicks, row)) <= EndMark)
        return false;
    grid.setCell(Col::ColTicks, row, QStringLiteral("0"));
    return true;
}

Result<int, QString> lastActiveRow(const SequenceGridModel& grid, int steps)
{
    const int rows = std::clamp(steps, 0, SequenceGridModel::StoredRows - 1);
    int last = 0;
    // Starting at -1 lets row 1 hold 0; a negative time in row 1 ends the search with 0.
    qint64 prev = -1;
    for (int r = 1; r <= rows; ++r) {
        const QString text = grid.cell(Col::ColTicks, r);
        qint32 t = 0;
        if (!readDecimal32(text, t))
            return Failure{conversionErrorText(text)};
        // The end mark is tested before the order. Example: ticks 0, 10, 5 stop at row 3 with L =
        // 2. Rows below a stop are never read, so a bad cell there is not reported.
        if (t == EndMark)
            return r - 1;
        if (t <= prev)
            break;
        last = r;
        prev = t;
    }
    return last;
}

Result<void, QString> rotateColourColumn(SequenceGridModel& grid, int col, bool down, int steps)
{
    const auto active = lastActiveRow(grid, steps);
    if (!active)
        return Failure{active.error()};
    const int last = *active;
    // The search comes first, so its conversion error is returned even for a column that is not a
    // colour column.
    if (!isColourColumn(col) || last < 2)
        return {};
    if (down) {
        // Example with L = 3 and the texts A, B, C: down gives C, A, B, and up gives B, C, A.
        const QString saved = grid.cell(col, last);
        for (int r = last; r >= 2; --r)
            grid.setCell(col, r, grid.cell(col, r - 1));
        grid.setCell(col, 1, saved);
    } else {
        const QString saved = grid.cell(col, 1);
        for (int r = 1; r < last; ++r)
            grid.setCell(col, r, grid.cell(col, r + 1));
        grid.setCell(col, last, saved);
    }
    return {};
}

CellLook cellLook(const SequenceGridModel& grid, int col, int row)
{
    CellLook look;
    look.text = grid.cell(col, row);
    if (row == 0 || col == 0) {
        look.raisedFrame = !(row == 0 && col == 0);
        look.align = row == 0 ? CellLook::Centred : CellLook::Right;
        return look;
    }
    if (col >= SequenceGridModel::Columns)
        return look;
    const qint64 t = timecolumn::tickValue(grid, row);
    // A time of 0 below row 1 marks an empty row; row 1 at time 0 keeps its normal fill.
    if (t == 0 && row > 1) {
        look.fill = CellLook::White;
        look.grayText = true;
    } else {
        static constexpr CellLook::Fill fills[] = {CellLook::White, CellLook::White, CellLook::LightRed,
                                                   CellLook::LightGreen, CellLook::LightCyan};
        look.fill = fills[col - 1];
    }
    if (t == EndMark) {
        look.endRow = true;
        look.fill = CellLook::FixedFace;
        look.text = col == Col::ColTicks ? QStringLiteral("ENDE") : QString();
    } else if (isColourColumn(col)) {
        look.text = levelText(look.text);
    }
    look.align = isColourColumn(col) ? CellLook::Centred : CellLook::Right;
    return look;
}

} // namespace gridrules
