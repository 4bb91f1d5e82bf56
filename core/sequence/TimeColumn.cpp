/*
 * Converts between the grid's tick column and its clock-text column in both directions, and does
 * the time dialog's arithmetic. refreshTimeColumn reads each row's ticks through tickValue and
 * writes clock text, either as time since the start or as the distance from the row above;
 * relativeToTicks runs the other way and sums clock distances back into absolute ticks. Both walk
 * rows 1 up to rowsOf(steps), and EndMark is a special case in each: refreshing restarts the
 * relative count there, converting stops there. The dialog helpers clamp a ClockTime into the
 * dialog's ranges before they format or convert it.
 */
#include "sequence/TimeColumn.h"

#include "sequence/DecimalText.h"
#include "sequence/SequenceGridModel.h"
#include "sequence/SequenceTable.h"

#include <algorithm>
#include <limits>

namespace timecolumn {

namespace {
constexpr int TicksCol = SequenceGridModel::ColTicks;
constexpr int ClockCol = SequenceGridModel::ColClock;

// Highest row to visit: steps held to 0..StoredRows - 1. A negative count visits no row, and the
// loops, which start at row 1, never go past row StoredRows - 1.
int rowsOf(int steps)
{
    return std::clamp(steps, 0, SequenceGridModel::StoredRows - 1);
}

// The sign is split off and only the magnitude is converted, so -50 ticks gives "-" followed by
// the clock text of 50 ticks.
QString signedClockText(std::int64_t ticks, int speed)
{
    if (ticks >= 0)
        return ticks::clockText(ticks::TicksToMs(ticks, speed));
    return QStringLiteral("-") + ticks::clockText(ticks::TicksToMs(-ticks, speed));
}

// Widened to 64 bits before multiplying. For example, 2:03.045 gives 2*60000 + 3*1000 + 45 =
// 123045 ms.
std::int64_t clockMs(const ClockTime& t)
{
    return std::int64_t(t.minutes) * 60000 + std::int64_t(t.seconds) * 1000 + t.milliseconds;
}

// Each field is held on its own, so 0:75.000 becomes 0:59.000 rather than carrying into the
// minutes.
ClockTime heldInDialogRanges(ClockTime t)
{
    t.minutes = std::clamp(t.minutes, 0, 9999);
    t.seconds = std::clamp(t.seconds, 0, 59);
    t.milliseconds = std::clamp(t.milliseconds, 0, 999);
    return t;
}
} // namespace

std::int64_t tickValue(const SequenceGridModel& grid, int row)
{
    // Prefixing "0" makes an empty cell read 0; a sign after it makes the text no number.
    return decimalOrZero(QStringLiteral("0") + grid.cell(TicksCol, row));
}

void refreshTimeColumn(SequenceGridModel& grid, int steps, int speed, bool relative)
{
    // Ticks of the row above in relative mode. It starts at 0, so row 1 shows its distance from
    // the start.
    std::int64_t prev = 0;
    for (int r = 1; r <= rowsOf(steps); ++r) {
        const std::int64_t t = tickValue(grid, r);
        QString text;
        // The end mark shows zero in both modes and resets prev, so the next row's relative
        // distance counts from 0 again.
        if (t == EndMark) {
            text = ticks::clockText(0);
            prev = 0;
        } else if (relative) {
            // For example, rows holding 100, 250 and 200 show the distances of 100, 150 and -50
            // ticks.
            text = signedClockText(t - prev, speed);
            prev = t;
        } else {
            text = ticks::clockText(ticks::TicksToMs(t, speed));
        }
        grid.setCell(ClockCol, r, text);
    }
}

ClockTime presetFromClockText(const QString& text)
{
    std::uint32_t m = 0, s = 0, ms = 0;
    if (!ticks::parseClockText(text, m, s, ms))
        return {};
    // parseClockText yields unsigned values. Each one is capped at INT_MAX, so the conversion to
    // int cannot wrap to a negative number.
    const auto held = [](std::uint32_t v) { return int(std::min<std::uint32_t>(v, std::numeric_limits<int>::max())); };
    return ClockTime{held(m), held(s), held(ms)};
}

QString enteredClockText(const ClockTime& time)
{
    const ClockTime t = heldInDialogRanges(time);
    return QStringLiteral("%1:%2.%3")
        .arg(t.minutes)
        .arg(t.seconds, 2, 10, QLatin1Char('0'))
        .arg(t.milliseconds, 3, 10, QLatin1Char('0'));
}

int enteredTicks(const ClockTime& time, int speed)
{
    // The held time in ticks is capped at EndMark before it is narrowed to the int return value.
    return int(std::min<std::int64_t>(ticks::MsToTicks(clockMs(heldInDialogRanges(time)), speed), EndMark));
}

Result<void, QString> relativeToTicks(SequenceGridModel& grid, int steps, int speed)
{
    std::int64_t sum = 0;
    std::int64_t previousTicks = 0;  // the row above as it stood before the conversion
    for (int r = 1; r <= rowsOf(steps); ++r) {
        const QString cell = grid.cell(TicksCol, r);
        qint32 t = 0;
        if (!readDecimal32(cell, t))
            return Failure{conversionErrorText(cell)};
        // The end-mark row keeps its cell as it is, and no row below it is touched.
        if (t == EndMark)
            break;
        std::uint32_t m = 0, s = 0, ms = 0;
        // A readable clock text is a distance: its milliseconds are converted to ticks and added,
        // and the running sum is capped at EndMark.
        if (ticks::parseClockText(grid.cell(ClockCol, r), m, s, ms)) {
            const std::int64_t total = std::int64_t(m) * 60000 + std::int64_t(s) * 1000 + std::int64_t(ms);
            sum = std::min<std::int64_t>(sum + ticks::MsToTicks(total, speed), EndMark);
        } else {
            // Without readable clock text, the row keeps its old distance to the row above (old
            // ticks 100 then 250 add 150). The sum is held between 0 and EndMark because that
            // distance can be negative.
            sum = std::clamp<std::int64_t>(sum + (std::int64_t(t) - previousTicks), 0, EndMark);
        }
        // This keeps the unconverted value, because the cell is overwritten with the sum on the
        // next line.
        previousTicks = t;
        grid.setCell(TicksCol, r, QString::number(sum));
    }
    return {};
}

} // namespace timecolumn
