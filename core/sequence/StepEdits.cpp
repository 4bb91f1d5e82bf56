/*
 * Implements the grid-level step commands: copying rows as tab text or HTML, turning a clipboard
 * HTML table back into text, parsing that text into step values, pasting them, inserting a step
 * and deleting rows. Each editing command (paste, insert, delete) runs all of its checks and
 * returns a Failure before its first setCell, so cells are written only when the command succeeds.
 * Tick cells are read with readDecimal32 up to the first end mark. Level cells are read through
 * checkedLevel, so an inserted step is computed from the same values the table would hold.
 */
#include "sequence/StepEdits.h"

#include "sequence/DecimalText.h"
#include "sequence/SequenceGridModel.h"
#include "sequence/SequenceTable.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cstdlib>
#include <numeric>

namespace stepedits {

namespace {
using Col = SequenceGridModel::Column;

// ValueColumns, ValueNames and ValueMax share one index, the value position 0..3 (ticks, red,
// green, blue); the tick limit admits the end mark 65536 itself.
constexpr int ValueColumns[StepValues] = {Col::ColTicks, Col::ColRed, Col::ColGreen, Col::ColBlue};
const char* const ValueNames[StepValues] = {"Zeit", "Rot", "Grün", "Blau"};
constexpr qint64 ValueMax[StepValues] = {EndMark, 255, 255, 255};
// More lines than the storage has rows can never paste; reading stops there.
constexpr int MaxLines = StorageSteps;

// Clipboard text as a message shows it: tabs as "⇥", so that a separator is never mistaken for
// a blank, and cut after 40 characters.
QString visible(const QString& text)
{
    QString shown = text;
    shown.replace(QLatin1Char('\t'), QStringLiteral("⇥"));
    // Trimming after the replacement keeps leading or trailing tabs visible as ⇥, since ⇥ is not
    // whitespace.
    shown = shown.trimmed();
    // Example: a 50-character line shows its first 40 characters followed by " …".
    if (shown.size() > 40)
        shown = shown.left(40) + QStringLiteral(" …");
    return shown;
}

// `detail` names what is wrong with the line.
QString lineNotAStep(int line, const QString& text, const QString& detail)
{
    return QStringLiteral("Zeile %1 der Zwischenablage ist kein Schritt: \"%2\"\n%3\n\n"
                          "Erwartet werden je Zeile ein bis vier ganze Zahlen (Zeit, Rot, Grün, Blau), "
                          "getrennt durch Tabulator (⇥), Semikolon oder Komma.")
        .arg(line)
        .arg(visible(text), detail);
}

// k is the 0-based field index; the message counts from 1.
QString fieldDetail(int k, const QString& field)
{
    if (field.trimmed().isEmpty())
        return QStringLiteral("Der %1. Wert ist leer.").arg(k + 1);
    return QStringLiteral("Der %1. Wert \"%2\" ist keine ganze Zahl.").arg(k + 1).arg(visible(field));
}

void copyRow(SequenceGridModel& grid, int from, int to)
{
    // Every cell from the ticks column to the last column is copied, so a moved row keeps all of
    // its texts.
    for (int c = Col::ColTicks; c < SequenceGridModel::Columns; ++c)
        grid.setCell(c, to, grid.cell(c, from));
}

void setRow(SequenceGridModel& grid, int row, qint64 ticks, qint64 red, qint64 green, qint64 blue)
{
    grid.setCell(Col::ColTicks, row, QString::number(ticks));
    // The clock cell is emptied here rather than derived from the ticks.
    grid.setCell(Col::ColClock, row, QString());
    grid.setCell(Col::ColRed, row, QString::number(red));
    grid.setCell(Col::ColGreen, row, QString::number(green));
    grid.setCell(Col::ColBlue, row, QString::number(blue));
}

// The tick values of rows 1..steps up to the first end mark (included); fails with the
// conversion error at a tick cell that is not a decimal integer before it.
Result<QList<qint32>, QString> ticksUpToEndMark(const SequenceGridModel& grid, int steps)
{
    QList<qint32> ticks;
    // The loop stops at the first end mark, so rows after it are never parsed and may hold any
    // text.
    for (int r = 1; r <= steps; ++r) {
        const QString text = grid.cell(Col::ColTicks, r);
        qint32 t = 0;
        // One unreadable tick cell aborts the whole read, because callers index ticks with one
        // entry per row (row r at index r - 1).
        if (!readDecimal32(text, t))
            return Failure{conversionErrorText(text)};
        ticks << t;
        if (t == EndMark)
            break;
    }
    return ticks;
}

// The row (1-based) that holds the end mark among ticks read by ticksUpToEndMark, or 0
// when no row up to `steps` holds one.
int endMarkRow(const QList<qint32>& ticks)
{
    // With row r at index r - 1, a list ending in the end mark has that mark's row equal to its
    // size; a list without one means every row up to steps was read.
    return !ticks.isEmpty() && ticks.last() == EndMark ? int(ticks.size()) : 0;
}

// The ticks up to the end mark and the end mark's row (0: none up to `steps`), for the
// commands that must keep the end mark where it is.
struct EndMarked {
    QList<qint32> ticks;
    int endRow = 0;
};
Result<EndMarked, QString> readUpToEndMark(const SequenceGridModel& grid, int steps)
{
    auto read = ticksUpToEndMark(grid, steps);
    if (!read)
        return Failure{read.error()};
    const int endRow = endMarkRow(*read);
    return EndMarked{std::move(*read), endRow};
}

// The levels as the check stores them: above 255 or below 0 (or unreadable) gives 0.
std::int32_t checkedLevel(const QString& text)
{
    // Example: "300", "-4" and an unreadable text all give 0, while "128" gives 128.
    const qint32 v = decimalOr(text, -1);
    return v < 0 || v > 255 ? 0 : v;
}

// The offset from `previous` nearest to `halfway` (ties: the earlier) at which every channel's
// ramp from `from` to `to` over `span` ticks reaches a whole level: a step placed there keeps
// every level of the ramp, since no rounding happens at it. `halfway` when there is none.
qint64 wholeLevelOffset(qint64 span, qint64 halfway, const std::array<std::int32_t, 3>& from,
                        const std::array<std::int32_t, 3>& to)
{
    // Offsets with whole levels are the multiples of the least common multiple of
    // span / gcd(span, change) over the channels.
    qint64 unit = 1;
    // Example: span 10, red changing by 5, green and blue unchanged: red gives 10 / gcd(10, 5) =
    // 2, and an unchanged channel gives 10 / gcd(10, 0) = 1, so unit = 2; halfway 5 then picks 4
    // over 6 on the tie.
    for (int ch = 0; ch < 3; ++ch) {
        const qint64 change = std::abs(qint64(to[ch]) - from[ch]);
        unit = std::lcm(unit, span / std::gcd(span, change));
    }
    // unit >= span leaves only the neighbours' own ticks whole (for example a change of 1 over
    // span 10 gives unit 10), so no inner tick qualifies.
    if (unit >= span)
        return halfway;
    // below is at least one unit, so the step never lands on `previous`; above is at most span -
    // unit, so it never lands on the next step.
    const qint64 below = std::max(unit, halfway / unit * unit);
    const qint64 above = std::min(span - unit, below + unit);
    return halfway - below <= above - halfway ? below : above;
}

int clampedSteps(int steps)
{
    // Rows are 1-based, so at most StoredRows - 1 of the stored rows can be step rows.
    return std::clamp(steps, 0, SequenceGridModel::StoredRows - 1);
}
} // namespace

QString copyText(const SequenceGridModel& grid, int firstRow, int lastRow)
{
    QString text;
    // The range is clamped to rows 1..StoredRows - 1; an empty or inverted range gives an empty
    // text.
    for (int r = std::max(firstRow, 1); r <= std::min(lastRow, SequenceGridModel::StoredRows - 1); ++r) {
        QStringList values;
        // Each value goes through decimalOrZero, so the clock column and unreadable texts never
        // reach the clipboard.
        for (int c : ValueColumns)
            values << QString::number(decimalOrZero(grid.cell(c, r)));
        text += values.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    return text;
}

QString copyHtml(const SequenceGridModel& grid, int firstRow, int lastRow)
{
    // The same clamped rows as copyText, with each row as one <tr> inside a single table.
    QString html = QStringLiteral("<meta charset=\"utf-8\"><table>\n");
    for (int r = std::max(firstRow, 1); r <= std::min(lastRow, SequenceGridModel::StoredRows - 1); ++r) {
        html += QStringLiteral("<tr>");
        for (int c : ValueColumns)
            html += QStringLiteral("<td>%1</td>").arg(decimalOrZero(grid.cell(c, r)));
        html += QStringLiteral("</tr>\n");
    }
    return html + QStringLiteral("</table>\n");
}

namespace {
QString decodeEntities(QString text)
{
    // Numeric references are decoded in one pass over the matches, copying the text between them;
    // a code that fails to parse, is 0 or lies above 0x10FFFF is dropped.
    static const QRegularExpression numeric(QStringLiteral("&#(x?)([0-9a-fA-F]+);"));
    QString out;
    qsizetype from = 0;
    for (auto it = numeric.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).mid(from, m.capturedStart() - from);
        bool ok = false;
        // An empty first capture means decimal and "x" means hexadecimal; a decimal reference
        // containing the letters a-f fails toUInt and is dropped.
        const uint code = m.captured(2).toUInt(&ok, m.captured(1).isEmpty() ? 10 : 16);
        out += ok && code > 0 && code <= 0x10FFFF ? QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1)
                                                  : QString();
        from = m.capturedEnd();
    }
    out += QStringView(text).mid(from);
    out.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    out.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    out.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    out.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    // &amp; is replaced last, so "&amp;lt;" becomes "&lt;" and not "<".
    out.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return out;
}
} // namespace

QString tableText(const QString& html)
{
    using Re = QRegularExpression;
    // The lazy .*? patterns stop at the nearest closing tag; only the first table's match is
    // searched for rows.
    static const Re table(QStringLiteral("<table\\b.*?</table\\s*>"), Re::CaseInsensitiveOption | Re::DotMatchesEverythingOption);
    static const Re row(QStringLiteral("<tr\\b[^>]*>(.*?)</tr\\s*>"), Re::CaseInsensitiveOption | Re::DotMatchesEverythingOption);
    // The backreference \1 pairs <td> with </td> and <th> with </th>; capture 2 holds the
    // attributes, capture 3 the content.
    static const Re cell(QStringLiteral("<t([dh])\\b([^>]*)>(.*?)</t\\1\\s*>"),
                         Re::CaseInsensitiveOption | Re::DotMatchesEverythingOption);
    static const Re sdval(QStringLiteral("\\bsdval\\s*=\\s*\"([^\"]*)\""), Re::CaseInsensitiveOption);
    static const Re tag(QStringLiteral("<[^>]*>"));
    const QRegularExpressionMatch t = table.match(html);
    if (!t.hasMatch())
        return QString();
    QStringList lines;
    for (auto rows = row.globalMatch(t.captured(0)); rows.hasNext();) {
        const QString inner = rows.next().captured(1);
        QStringList cells;
        for (auto cells_ = cell.globalMatch(inner); cells_.hasNext();) {
            const QRegularExpressionMatch c = cells_.next();
            const QRegularExpressionMatch value = sdval.match(c.captured(2));
            // An sdval attribute is used in place of the shown content; tags are then stripped
            // from whichever text was taken.
            QString text = value.hasMatch() ? value.captured(1) : c.captured(3);
            text.remove(tag);
            // simplified() collapses inner whitespace and line breaks, so a cell's text never
            // splits a line.
            cells << decodeEntities(text).simplified();
        }
        lines << cells.join(QLatin1Char('\t'));
    }
    // Each line ends with a newline, as in copyText; a table without rows gives an empty text.
    return lines.isEmpty() ? QString() : lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

Result<PastedSteps, QString> parseSteps(const QString& text)
{
    static const QRegularExpression separator(QStringLiteral("[\t;,]"));
    // Lines are split on '\n' alone; a trailing '\r' is chopped next, so "\r\n" text reads the
    // same.
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& l : lines)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    // Only trailing blank lines are dropped; a blank line between steps is kept and parsed like
    // any other line.
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    if (lines.isEmpty())
        return Failure{QStringLiteral("Die Zwischenablage enthält keine Schritte.")};
    // More than MaxLines (37) lines are refused before any line is parsed.
    if (lines.size() > MaxLines)
        return Failure{QStringLiteral("Die Zwischenablage enthält %1 Zeilen; eine Sequenz hat höchstens %2 Schritte.")
                           .arg(lines.size())
                           .arg(MaxLines)};

    PastedSteps pasted;
    for (int i = 0; i < lines.size(); ++i) {
        const QStringList fields = lines[i].split(separator);
        // The detail also names the first empty field, which shows where an extra separator
        // stands; for example "1;2;3;4;" has 5 fields and an empty 5th value.
        if (fields.size() > StepValues) {
            QString detail = QStringLiteral("Sie hat %1 Werte, höchstens %2 sind möglich.").arg(fields.size()).arg(StepValues);
            for (int k = 0; k < fields.size(); ++k)
                if (fields[k].trimmed().isEmpty()) {
                    detail += QLatin1Char(' ') + fieldDetail(k, fields[k]);
                    break;
                }
            return Failure{lineNotAStep(i + 1, lines[i], detail)};
        }
        // Unused entries stay 0; later code reads only the first `values` entries.
        std::array<qint64, StepValues> values{};
        for (int k = 0; k < fields.size(); ++k) {
            qint64 v = 0;
            // Values are read into 64 bits; their ranges are checked against ValueMax only in
            // pasteSteps, once the target column is known.
            if (!readDecimal(fields[k], v))
                return Failure{lineNotAStep(i + 1, lines[i], fieldDetail(k, fields[k]))};
            values[k] = v;
        }
        // The first line fixes the field count, and every later line must match it.
        if (i == 0)
            pasted.values = int(fields.size());
        else if (int(fields.size()) != pasted.values)
            return Failure{QStringLiteral("Zeile %1 der Zwischenablage hat %2 Werte, die erste Zeile %3.\n\n"
                                          "Alle Zeilen müssen gleich viele Werte haben.")
                               .arg(i + 1)
                               .arg(fields.size())
                               .arg(pasted.values)};
        pasted.lines << values;
    }
    return pasted;
}

bool holdsSeveralValues(const QString& text)
{
    static const QRegularExpression inside(QStringLiteral("[\t;,\n\r]"));
    return text.trimmed().contains(inside);
}

QString findingsSummary(const QString& what, const QStringList& findings)
{
    constexpr int Shown = 10;
    QStringList lines;
    for (qsizetype i = 0; i < findings.size() && i < Shown; ++i) {
        QString line = findings[i];
        line.replace(QStringLiteral("\n\n"), QStringLiteral(". "));
        lines << QStringLiteral("• ") + line.simplified();
    }
    if (findings.size() > Shown)
        lines << QStringLiteral("… und %1 weitere.").arg(findings.size() - Shown);
    return QStringLiteral("Die Prüfung nach \"%1\" hat %2 Meldungen:\n\n%3")
        .arg(what)
        .arg(findings.size())
        .arg(lines.join(QLatin1Char('\n')));
}

int pasteStartValue(int col, int values)
{
    // Four values always start at ticks, whatever the current column.
    if (values >= StepValues)
        return 0;
    // Ticks and clock map to 0, and col - ColRed + 1 maps red to 1; the clamp keeps any column
    // past blue at 3.
    const int start = col <= Col::ColClock ? 0 : col - Col::ColRed + 1;
    return std::clamp(start, 0, StepValues - 1);
}

Result<void, QString> pasteSteps(SequenceGridModel& grid, const PastedSteps& pasted, int row, int col, int steps)
{
    steps = clampedSteps(steps);
    const int n = int(pasted.lines.size());
    // A PastedSteps with no lines, or with a count outside 1..4, is refused with the same message
    // as an empty clipboard.
    if (pasted.values < 1 || pasted.values > StepValues || n == 0)
        return Failure{QStringLiteral("Die Zwischenablage enthält keine Schritte.")};
    // Example: 3 lines at row 35 with steps 36 would need rows 35..37, so they are refused.
    if (row < 1 || row + n - 1 > steps)
        return Failure{QStringLiteral("Die %1 Schritte aus der Zwischenablage passen ab Zeile %2 nicht in die "
                                      "Sequenz: sie hat nur %3 Zeilen.")
                           .arg(n)
                           .arg(row)
                           .arg(steps)};
    const int start = pasteStartValue(col, pasted.values);
    // Example: three values starting at value 2 (green) would need positions 2..4, past blue at 3,
    // so the message lists room for 2 (Grün, Blau).
    if (start + pasted.values > StepValues) {
        QStringList room;
        for (int k = start; k < StepValues; ++k)
            room << QString::fromUtf8(ValueNames[k]);
        return Failure{QStringLiteral("Die %1 Werte je Zeile der Zwischenablage passen ab der Spalte %2 nicht in die "
                                      "Zeile: dort ist Platz für %3 (%4).")
                           .arg(pasted.values)
                           .arg(QString::fromUtf8(ValueNames[start]))
                           .arg(StepValues - start)
                           .arg(room.join(QStringLiteral(", ")))};
    }
    // Every value is range-checked before the first write, so a refused paste leaves the grid
    // untouched; a time may be the end mark 65536.
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < pasted.values; ++k) {
            const int value = start + k;
            if (pasted.lines[i][k] < 0 || pasted.lines[i][k] > ValueMax[value])
                return Failure{QStringLiteral("Der Wert %1 in Zeile %2 der Zwischenablage liegt außerhalb des "
                                              "Wertebereichs von %3 (0..%4).")
                                   .arg(pasted.lines[i][k])
                                   .arg(i + 1)
                                   .arg(QString::fromUtf8(ValueNames[value]))
                                   .arg(ValueMax[value])};
        }
    // Only the targeted value columns are written; the clock cell and the other values of each row
    // keep their texts.
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < pasted.values; ++k)
            grid.setCell(ValueColumns[start + k], row + i, QString::number(pasted.lines[i][k]));
    return {};
}

Result<void, QString> insertStep(SequenceGridModel& grid, int row, int steps)
{
    steps = clampedSteps(steps);
    if (row < 1 || row > steps)
        return Failure{QStringLiteral("Es ist keine Zeile ausgewählt.")};
    // All tick cells up to the end mark must be readable, because the new time is derived from
    // them.
    const auto read = readUpToEndMark(grid, steps);
    if (!read)
        return Failure{read.error()};
    const auto& [ticks, endRow] = *read;
    // Without an end mark every row is a step, and the shift down would push the last one out.
    if (endRow == 0)
        return Failure{QStringLiteral("Kein Platz für einen weiteren Schritt: die letzte Zeile (%1) enthält schon "
                                      "einen Schritt vor dem Ende der Sequenz.")
                           .arg(steps)};

    if (row > endRow)
        return Failure{QStringLiteral("Zeile %1 liegt hinter dem Ende der Sequenz (ENDE in Zeile %2); dort kann kein "
                                      "Schritt eingefügt werden.")
                           .arg(row)
                           .arg(endRow)};

    qint64 time = 0;
    std::array<std::int32_t, 3> levels{};
    if (row == endRow) {
        // At the end mark: after the last step, one interval of the last step later, with its
        // colour, which the sequence holds from there on anyway. Without a step before the end
        // mark the new one stands at 0 with the colour the sequence shows throughout.
        const int from = endRow > 1 ? endRow - 1 : endRow;
        if (endRow > 1) {
            // Example: steps at 100 and 250 with the end mark in row 3 give interval 150 and a new
            // step at 400 in row 3, and the end mark moves to row 4; with a single step, its
            // interval is measured from 0.
            const qint64 last = ticks[endRow - 2];
            const qint64 interval = last - (endRow > 2 ? ticks[endRow - 3] : 0);
            time = std::min<qint64>(last + interval, EndMark - 1);
            // A last interval that does not rise, or a last step already at 65535, leaves no later
            // tick.
            if (interval <= 0 || time <= last)
                return Failure{QStringLiteral("Nach Zeile %1 liegt keine freie Zeit für einen weiteren Schritt.")
                                   .arg(endRow - 1)};
        }
        levels = {checkedLevel(grid.cell(Col::ColRed, from)), checkedLevel(grid.cell(Col::ColGreen, from)),
                  checkedLevel(grid.cell(Col::ColBlue, from))};
    } else {
        const qint64 next = ticks[row - 1];
        const qint64 previous = row > 1 ? ticks[row - 2] : 0;
        // Integer halfway: previous 10 and next 13 give 11, while next 11 gives 10, which the room
        // test refuses; in row 1 a time of 0 is allowed, since no step lies before it.
        time = (previous + next) / 2;
        const bool room = row > 1 ? previous < time && time < next : time < next;
        if (!room)
            return Failure{row > 1 ? QStringLiteral("Zwischen Zeile %1 und Zeile %2 liegt keine freie Zeit für "
                                                    "einen weiteren Schritt.")
                                         .arg(row - 1)
                                         .arg(row)
                                   : QStringLiteral("Vor Zeile 1 liegt keine freie Zeit für einen weiteren Schritt.")};
        // The steps before the end mark as the check accepts them into the table.
        SequenceTable curves;
        // The end mark's row is loaded too, but LevelAtTick below is given endRow - 1 points, so
        // only the steps before the end mark shape the levels.
        for (int r = 1; r <= endRow; ++r) {
            curves.setTime(r - 1, ticks[r - 1]);
            curves.setLevel(r - 1, Red, checkedLevel(grid.cell(Col::ColRed, r)));
            curves.setLevel(r - 1, Green, checkedLevel(grid.cell(Col::ColGreen, r)));
            curves.setLevel(r - 1, Blue, checkedLevel(grid.cell(Col::ColBlue, r)));
        }
        // Between two steps the levels ramp with truncated division; at a tick where a ramp's
        // level is not whole the new step would round the ramps on both its sides differently.
        // Before the first step and after the last one the levels are constant.
        if (row > 1 && row < endRow) {
            const SequenceStep a = curves.step(row - 2), b = curves.step(row - 1);
            // Example: previous 0, next 10, red ramping 0 to 5 and the others constant: halfway 5
            // would give red 2.5, so the step moves to offset 4, where red is exactly 2.
            time = previous + wholeLevelOffset(next - previous, time - previous, {a.red, a.green, a.blue},
                                               {b.red, b.green, b.blue});
        }
        // The levels are taken from the curves at the final time, so the level at that tick is the
        // one the sequence already had there.
        for (int ch = Red; ch <= Blue; ++ch)
            levels[ch] = std::int32_t(
                LevelAtTick(curves.curve(ColourChannel(ch)), endRow - 1, std::uint32_t(time)));
    }

    // Rows shift from the bottom up so that each row is copied before it is overwritten; the texts
    // of row `steps` are lost.
    for (int r = steps; r > row; --r)
        copyRow(grid, r - 1, r);
    setRow(grid, row, time, levels[Red], levels[Green], levels[Blue]);
    return {};
}

int endRowOf(const SequenceGridModel& grid, int steps)
{
    // A tick cell that cannot be read counts as no end mark, and the result is 0.
    const auto read = ticksUpToEndMark(grid, clampedSteps(steps));
    return read ? endMarkRow(*read) : 0;
}

Result<void, QString> deleteAllowed(const SequenceGridModel& grid, int firstRow, int lastRow, int steps)
{
    steps = clampedSteps(steps);
    firstRow = std::max(firstRow, 1);
    lastRow = std::min(lastRow, steps);
    if (firstRow > lastRow)
        return Failure{QStringLiteral("Es ist keine Zeile ausgewählt.")};
    const auto read = readUpToEndMark(grid, steps);
    if (!read)
        return Failure{read.error()};
    const auto& [ticks, endRow] = *read;
    // Only the end mark's own row blocks a deletion; rows after it, or any rows when there is no
    // end mark, may be deleted.
    if (endRow >= firstRow && endRow <= lastRow)
        return Failure{QStringLiteral("Zeile %1 ist das Ende der Sequenz (ENDE) und kann nicht gelöscht werden.")
                           .arg(endRow)};
    return {};
}

Result<void, QString> deleteSteps(SequenceGridModel& grid, int firstRow, int lastRow, int steps)
{
    // Every refusal comes from deleteAllowed, before any cell changes.
    if (const auto allowed = deleteAllowed(grid, firstRow, lastRow, steps); !allowed)
        return allowed;
    steps = clampedSteps(steps);
    firstRow = std::max(firstRow, 1);
    lastRow = std::min(lastRow, steps);
    // Without an end mark every row is a step: the first row that comes free gets one.
    const auto read = ticksUpToEndMark(grid, steps);
    const bool endMark = read && endMarkRow(*read) != 0;

    const int n = lastRow - firstRow + 1;
    // Example: deleting rows 3..4 with steps 10 moves rows 5..10 up to rows 3..8 and frees rows 9
    // and 10.
    for (int r = firstRow; r + n <= steps; ++r)
        copyRow(grid, r + n, r);
    for (int r = steps - n + 1; r <= steps; ++r)
        setRow(grid, r, !endMark && r == steps - n + 1 ? EndMark : 0, 0, 0, 0);
    return {};
}

} // namespace stepedits
