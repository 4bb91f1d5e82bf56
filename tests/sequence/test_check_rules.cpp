// The check that accepts the grid into the table, and the decimal reading of grid cells.
#include "sequence/CheckRules.h"
#include "tests/sequence/CheckMessages.h"
#include "tests/support/TestRegistry.h"

#include <QTest>

#include <array>

using Rows = QList<QStringList>;  // per grid row: ticks, red, green, blue

namespace {
// A grid of 37 step rows (index 0 unused) and columns 0..5; it logs every write and every
// read of a column the check must not read.
class FakeGrid : public CheckGrid {
public:
    // Indexed as [row][column]: gridOf leaves row 0 and column 0 empty and puts a fixed clock text
    // into column 2, none of which the check may read.
    std::array<std::array<QString, 6>, StorageSteps + 1> cells;
    // Shared with FakeReporter, so writes and reports land in one list in the order the check
    // makes them; it must point to a live list before the first setCellText, which appends to it
    // without a test.
    QStringList* log = nullptr;
    // Mutable because cellText is const; check() requires it to stay 0 after a run.
    mutable int forbiddenReads = 0;

    // A read outside rows 1..StorageSteps or columns 0..5 counts and returns an empty string; an
    // in-range read of column 0 or 2 also counts but still returns its text, e.g. cellText(3, 2)
    // gives "9:99.999" and raises forbiddenReads to 1.
    QString cellText(int row, int column) const override
    {
        if (row < 1 || row > StorageSteps || column < 0 || column > 5 || column == 0 || column == 2)
            ++forbiddenReads;
        if (row < 0 || row > StorageSteps || column < 0 || column > 5)
            return {};
        return cells[std::size_t(row)][std::size_t(column)];
    }
    // Logs before storing, as "set|row|column|text", so a tick correction of row 3 to 256 appears
    // as "set|3|1|256", the form setTick builds.
    void setCellText(int row, int column, const QString& text) override
    {
        log->append(QStringLiteral("set|%1|%2|%3").arg(row).arg(column).arg(text));
        cells[std::size_t(row)][std::size_t(column)] = text;
    }
};

// The "message|" and "error|" prefixes keep the two report kinds apart from each other and from
// the grid's "set|" entries in the shared log.
class FakeReporter : public CheckReporter {
public:
    explicit FakeReporter(QStringList* log) : log(log) {}
    QStringList* log;
    void message(const QString& text) override { log->append(QStringLiteral("message|") + text); }
    void conversionError(const QString& text) override { log->append(QStringLiteral("error|") + text); }
};

// The log entry the check must make when row `row` has a time not above its predecessor's.
QString msgTime(int row)
{
    return QStringLiteral("message|") + orderMessage(row);
}

// `column` is the German column name as the message shows it, e.g. "Grün".
QString msgLevel(int row, const char* column)
{
    return QStringLiteral("message|") + rangeMessage(row, column);
}

// The log entry for a corrected tick value written into column 1 of `row`.
QString setTick(int row, int value)
{
    return QStringLiteral("set|%1|1|%2").arg(row).arg(value);
}

Rows startupRows()
{
    // Times rise by 255 from 0 to 1530, then 65536 in the eighth row; rows[r - 1] stands for grid
    // row r.
    Rows rows = {{"0", "255", "255", "0"},   {"255", "0", "255", "0"},   {"510", "0", "255", "255"},
                 {"765", "0", "0", "255"},   {"1020", "255", "0", "255"}, {"1275", "255", "0", "0"},
                 {"1530", "255", "255", "0"}, {"65536", "0", "0", "0"}};
    // Padding to StorageSteps rows lets with() and the data rows address any row up to the last.
    while (rows.size() < StorageSteps)
        rows.append({"0", "0", "0", "0"});
    return rows;
}

Rows with(Rows rows, int row, int column, const QString& text)
{
    // Grid column 1 maps to list index 0 and levels 3..5 to indices 1..3; e.g. with(rows, 2, 4,
    // "300") sets rows[1][2], the green of grid row 2. Column 2 has no slot.
    rows[row - 1][column == 1 ? 0 : column - 2] = text;
    return rows;
}

// The grid of these rows, logging into `log`.
FakeGrid gridOf(const Rows& rows, QStringList& log)
{
    FakeGrid g;
    g.log = &log;
    // Rows missing from `rows` become all zeros, so short lists such as those of "65540 in row 3"
    // still fill every storage row.
    for (int r = 1; r <= StorageSteps; ++r) {
        const QStringList cells = r <= rows.size() ? rows[r - 1] : QStringList{"0", "0", "0", "0"};
        // Column 2 always holds a clock text that no valid reading produces, so a stray read of it
        // would show up in the counted reads rather than pass unseen.
        g.cells[std::size_t(r)] = {QString(), cells[0], QStringLiteral("9:99.999"), cells[1], cells[2], cells[3]};
    }
    return g;
}

// A table whose every entry differs from anything a check of these grids stores.
SequenceTable sentinelTable()
{
    SequenceTable t;
    // check() recognises untouched rows by this exact step, {-7777, -1, -2, -3}.
    for (int i = 0; i < StorageSteps; ++i)
        t.setStep(i, {-7777, -1, -2, -3});
    return t;
}

// What the table must hold for row r after a check: the (corrected) tick cell and the levels
// 0..255 as typed, anything else 0.
SequenceStep expectedStep(const FakeGrid& g, int r)
{
    const auto level = [&](int column) {
        // decimalOr maps unreadable text to -1, and the range test then turns it into 0; so "abc",
        // "", "-1" and "300" all expect level 0, while "255" expects 255.
        const qint64 v = decimalOr(g.cells[std::size_t(r)][std::size_t(column)], -1);
        return std::int32_t(v >= 0 && v <= 255 ? v : 0);
    };
    // Reads the tick cell after the check, so corrections written through setCellText are what the
    // table must hold: row 3 typed as 255 and rewritten to 256 expects time 256.
    return {std::int32_t(decimalOrZero(g.cells[std::size_t(r)][1])), level(3), level(4), level(5)};
}
} // namespace

class TestCheckRules : public QObject {
    Q_OBJECT
private slots:
    void check_data();
    void check();
    void repeatedCheckRepeatsLevelMessage();
    void startupTableAfterCheck();
    void variantRowsBeyondMaxSteps();
    void maxStepsOutsideStorage();

    void readDecimal_data();
    void readDecimal();
    void texts();
};

void TestCheckRules::check_data()
{
    // Inputs are the grid rows, the row limit and Speed; the remaining columns are the expected
    // result, log and number of stored rows.
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<int>("maxSteps");
    QTest::addColumn<int>("speed");
    QTest::addColumn<bool>("complete");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("tsEnd");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<int>("storedRows");  // rows written into the table

    // The plain caption an incomplete check leaves; the rows expecting complete = false expect it.
    const QString idle = QStringLiteral("Prüfen / Übernehmen");
    const Rows start = startupRows();

    // The end mark in row 8 leaves 7 steps and TS_End 1530, the seventh time; at Speed 10 that is
    // 1530 × 10 = 15300 ms, shown as 0:15.300.
    QTest::newRow("start-up sequence") << start << 37 << 10 << true << 7 << 1530 << durationCaption("0:15.300") << QStringList{}
                                       << 37;
    // The same 1530 ticks at Speed 510 give 1530 × 510 = 780300 ms, shown as 13:00.300.
    QTest::newRow("start-up sequence at Speed 510")
        << start << 37 << 510 << true << 7 << 1530 << durationCaption("13:00.300") << QStringList{} << 37;
    // An equal time counts as out of order: row 3's 255 equals row 2's and is rewritten to 255 + 1
    // = 256.
    QTest::newRow("rows 2 and 3 both 255") << with(start, 3, 1, "255") << 37 << 10 << true << 7 << 1530
                                           << durationCaption("0:15.300") << QStringList{msgTime(3), setTick(3, 256)} << 37;
    Rows below = {{"0", "255", "255", "0"},   {"255", "0", "255", "0"},   {"510", "0", "255", "255"},
                  {"1020", "0", "0", "255"}, {"100", "255", "0", "255"}, {"1275", "255", "0", "0"},
                  {"1530", "255", "255", "0"}, {"65536", "0", "0", "0"}};
    // Row 5 holds 100 below row 4's 1020 and is raised to 1020 + 1 = 1021, with its message first.
    QTest::newRow("row 5 below row 4") << below << 37 << 10 << true << 7 << 1530
                                       << durationCaption("0:15.300") << QStringList{msgTime(5), setTick(5, 1021)} << 37;
    // With no step before the end mark, Count is 0 and TS_End 65535, i.e. 655350 ms at Speed 10.
    QTest::newRow("end mark in row 1") << with(start, 1, 1, "65536") << 37 << 10 << true << 0 << 65535
                                       << durationCaption("10:55.350") << QStringList{} << 37;

    Rows rising;
    for (int r = 1; r <= StorageSteps; ++r)
        rising.append({QString::number(100 * r), "1", "2", "3"});
    // Without an end mark every row is a step and TS_End is the last time, 37 × 100 = 3700.
    QTest::newRow("no end mark") << rising << 37 << 10 << true << 37 << 3700 << durationCaption("0:37.000") << QStringList{}
                                 << 37;
    // The row limit of 33 ends the sequence at row 33, time 3300, and only 33 rows are stored.
    QTest::newRow("no end mark, 33 steps") << rising << 33 << 10 << true << 33 << 3300 << durationCaption("0:33.000")
                                           << QStringList{} << 33;

    // An out-of-range level is reported but its cell is not rewritten; the table stores 0 for it.
    QTest::newRow("green 300 in row 2") << with(start, 2, 4, "300") << 37 << 10 << true << 7 << 1530
                                        << durationCaption("0:15.300") << QStringList{msgLevel(2, "Grün")} << 37;

    Rows beyond = {{"0", "0", "0", "0"}, {"100", "0", "0", "0"}, {"65540", "0", "0", "0"}};
    QStringList raised;
    for (int r = 4; r <= 37; ++r)
        raised << setTick(r, 65536);
    // The expected log holds only writes here: each of rows 4 to 37 is set to 65536 without an
    // order message, and Count is 2.
    QTest::newRow("65540 in row 3") << beyond << 37 << 10 << true << 2 << 65535 << durationCaption("10:55.350") << raised << 37;

    QTest::newRow("emptied tick cell in row 4")
        << with(start, 4, 1, "") << 37 << 10 << false << 0 << 0 << idle
        << QStringList{QStringLiteral("error|'' ist kein gültiger Integerwert")} << 3;
    QTest::newRow("row 1 not a number") << with(start, 1, 1, "x") << 37 << 10 << false << 0 << 0 << idle
                                        << QStringList{QStringLiteral("error|'x' ist kein gültiger Integerwert")} << 0;
    // 4294967296 is 2^32 and is no integer to the check; only row 1 is stored.
    QTest::newRow("tick beyond 32 bits") << with(start, 2, 1, "4294967296") << 37 << 10 << false << 0 << 0 << idle
                                         << QStringList{QStringLiteral(
                                                "error|'4294967296' ist kein gültiger Integerwert")}
                                         << 1;

    // Within a row: time first, then Rot, Grün, Blau; the correction follows its message.
    Rows order = with(with(with(with(start, 3, 1, "7"), 3, 3, "300"), 3, 4, "-5"), 3, 5, "256");
    // The time's message and write come before the level messages; green -5 is below the range but
    // gets no message, unlike red 300 and blue 256.
    QTest::newRow("order within a row")
        << order << 37 << 10 << true << 7 << 1530 << durationCaption("0:15.300")
        << QStringList{msgTime(3), setTick(3, 256), msgLevel(3, "Rot"), msgLevel(3, "Blau")} << 37;

    Rows silent = with(with(with(start, 2, 3, "abc"), 2, 4, ""), 2, 5, "-1");
    // Unreadable, empty and negative levels store 0 without any report.
    QTest::newRow("unreadable and negative levels are 0 silently")
        << silent << 37 << 10 << true << 7 << 1530 << durationCaption("0:15.300") << QStringList{} << 37;

    // A level is read as a 32-bit integer; beyond that range it is no integer: 0, no message.
    Rows wide = with(with(with(start, 2, 3, "99999999999"), 2, 4, "2147483648"), 2, 5, "-2147483649");
    QTest::newRow("levels beyond 32 bits are 0 silently")
        << wide << 37 << 10 << true << 7 << 1530 << durationCaption("0:15.300") << QStringList{} << 37;

    // Blanks around a tick value are accepted, so " 255 " reads as 255 and is not rewritten.
    QTest::newRow("blanks around a tick value") << with(start, 2, 1, " 255 ") << 37 << 10 << true << 7 << 1530
                                                << durationCaption("0:15.300") << QStringList{} << 37;

    // After the end mark nothing is reported or corrected, levels excepted.
    Rows after = with(with(with(start, 9, 1, "5"), 10, 1, "3"), 10, 3, "999");
    // Rows 9 and 10 fall (5, then 3) but lie after the end mark in row 8, so only row 10's red 999
    // is reported.
    QTest::newRow("rows after the end mark") << after << 37 << 10 << true << 7 << 1530 << durationCaption("0:15.300")
                                             << QStringList{msgLevel(10, "Rot")} << 37;

    // A second end mark after the first keeps TS_End at the step before the first.
    QTest::newRow("two end marks") << with(start, 10, 1, "65536") << 37 << 10 << true << 7 << 1530
                                   << durationCaption("0:15.300") << QStringList{} << 37;

    Rows zeros;
    QStringList everyRow;
    for (int r = 1; r <= StorageSteps; ++r) {
        zeros.append({"0", "0", "0", "0"});
        if (r > 1)
            everyRow << msgTime(r) << setTick(r, r - 1);
    }
    // All-zero rows: each row r from 2 on is raised to r - 1, so row 37 ends at 36 and TS_End 36
    // is 360 ms at Speed 10.
    QTest::newRow("file without steps") << zeros << 37 << 10 << true << 37 << 36 << durationCaption("0:00.360") << everyRow
                                        << 37;

    // Raised times stop at the end mark, and the rows after it are not reported.
    Rows nearEnd = {{"65534", "0", "0", "0"}, {"1", "0", "0", "0"}, {"2", "0", "0", "0"}, {"3", "0", "0", "0"}};
    // Row 2's 1 is raised to 65535 and row 3's 2 to 65536, which then acts as the end mark: Count
    // 2, TS_End 65535, row 4 unreported.
    QStringList nearEndEvents = {msgTime(2), setTick(2, 65535), msgTime(3), setTick(3, 65536)};
    QTest::newRow("raised into the end mark") << nearEnd << 37 << 10 << true << 2 << 65535 << durationCaption("10:55.350")
                                              << nearEndEvents << 37;

    // The first row has no predecessor, so even the smallest 32-bit value passes unreported.
    QTest::newRow("most negative first time")
        << with(start, 1, 1, "-2147483648") << 37 << 10 << true << 7 << 1530 << durationCaption("0:15.300") << QStringList{}
        << 37;
    // The single step's time is -20, yet TS_End and the duration are expected as 0.
    QTest::newRow("negative time only") << Rows{{"-20", "1", "1", "1"}, {"65536", "0", "0", "0"}} << 37 << 10 << true
                                        << 1 << 0 << durationCaption("0:00.000") << QStringList{} << 37;
}

void TestCheckRules::check()
{
    QFETCH(Rows, rows);
    QFETCH(int, maxSteps);
    QFETCH(int, speed);
    QFETCH(bool, complete);
    QFETCH(int, count);
    QFETCH(int, tsEnd);
    QFETCH(QString, caption);
    QFETCH(QStringList, events);
    QFETCH(int, storedRows);

    // Grid and reporter share this log, so comparing it checks the order of messages and
    // corrections as well as their content.
    QStringList log;
    FakeGrid grid = gridOf(rows, log);
    FakeReporter reporter(&log);
    SequenceTable table = sentinelTable();

    // The table starts as the sentinel so that rows the check does not store stay recognisable.
    const CheckResult result = runCheckRules(grid, reporter, table, maxSteps, speed);
    QCOMPARE(log, events);
    QCOMPARE(result.complete, complete);
    QCOMPARE(result.count, count);
    QCOMPARE(result.tsEnd, tsEnd);
    QCOMPARE(result.caption, caption);
    // The duration is compared only for complete checks, as the expected tsEnd of incomplete ones
    // is 0.
    if (complete)
        QCOMPARE(result.durationMs, ticks::TicksToMs(tsEnd, speed));
    QCOMPARE(grid.forbiddenReads, 0);

    // Rows up to storedRows must match the grid after the check; rows beyond it must still hold
    // the sentinel.
    for (int r = 1; r <= StorageSteps; ++r) {
        const SequenceStep got = table.step(r - 1);
        const SequenceStep want = r <= storedRows ? expectedStep(grid, r) : SequenceStep{-7777, -1, -2, -3};
        QVERIFY2(got.time == want.time && got.red == want.red && got.green == want.green && got.blue == want.blue,
                 qPrintable(QStringLiteral("row %1: %2 %3 %4 %5").arg(r).arg(got.time).arg(got.red).arg(got.green)
                                .arg(got.blue)));
        // Each stored time must also appear at the same index in the Green and Blue curves.
        for (ColourChannel c : {Green, Blue})
            QCOMPARE(table.curve(c).points[std::size_t(r - 1)].time, got.time);
    }
}

void TestCheckRules::repeatedCheckRepeatsLevelMessage()
{
    QStringList log;
    FakeGrid grid = gridOf(with(startupRows(), 2, 4, "300"), log);
    FakeReporter reporter(&log);
    SequenceTable table;
    // The second run repeats the level message, so nothing carries over between runs; the cell
    // keeps "300" and step 1 stores green 0.
    runCheckRules(grid, reporter, table, 37, 10);
    runCheckRules(grid, reporter, table, 37, 10);
    QCOMPARE(log, (QStringList{msgLevel(2, "Grün"), msgLevel(2, "Grün")}));
    QCOMPARE(grid.cells[2][4], QStringLiteral("300"));
    QCOMPARE(table.step(1).green, 0);
}

void TestCheckRules::startupTableAfterCheck()
{
    // The check of the start-up grid stores exactly the start-up table.
    QStringList log;
    FakeGrid grid = gridOf(startupRows(), log);
    FakeReporter reporter(&log);
    SequenceTable table = sentinelTable();
    runCheckRules(grid, reporter, table, 37, 10);
    // A default-constructed table is the start-up table; the check of startupRows must reproduce
    // its times and levels in all three curves.
    const SequenceTable startup;
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < StorageSteps; ++i) {
            QCOMPARE(table.curves[std::size_t(c)].points[std::size_t(i)].time,
                     startup.curves[std::size_t(c)].points[std::size_t(i)].time);
            QCOMPARE(table.curves[std::size_t(c)].points[std::size_t(i)].level,
                     startup.curves[std::size_t(c)].points[std::size_t(i)].level);
        }
}

void TestCheckRules::variantRowsBeyondMaxSteps()
{
    // Rows beyond MaxSteps are neither read nor stored.
    QStringList log;
    Rows rows = startupRows();
    // Junk in rows 34 to 37 would raise conversion errors if read, so the empty log shows the
    // limit of 33 rows is kept.
    for (int r = 34; r <= 37; ++r)
        rows[r - 1] = {"junk", "junk", "junk", "junk"};
    FakeGrid grid = gridOf(rows, log);
    FakeReporter reporter(&log);
    SequenceTable table = sentinelTable();
    const CheckResult result = runCheckRules(grid, reporter, table, 33, 10);
    QVERIFY(result.complete);
    QVERIFY(log.isEmpty());
    // Row 33 is stored (time 0 from the padding rows), while steps 33 and 36 keep the sentinel.
    QCOMPARE(table.step(32).time, 0);
    QCOMPARE(table.step(33).time, -7777);
    QCOMPARE(table.step(36).red, -1);
}

void TestCheckRules::maxStepsOutsideStorage()
{
    // More rows than the storage holds are limited to it; none at all store nothing.
    QStringList log;
    FakeGrid grid = gridOf(startupRows(), log);
    FakeReporter reporter(&log);
    SequenceTable table = sentinelTable();
    // A limit of 500 is cut to the storage rows: the start-up results hold and step 36 is stored
    // as 0.
    CheckResult r = runCheckRules(grid, reporter, table, 500, 10);
    QVERIFY(r.complete);
    QCOMPARE(r.count, 7);
    QCOMPARE(r.tsEnd, 1530);
    QCOMPARE(grid.forbiddenReads, 0);
    QCOMPARE(table.step(36).time, 0);

    table = sentinelTable();
    // A negative limit reads no rows: complete with Count and TS_End 0, nothing stored and nothing
    // reported.
    r = runCheckRules(grid, reporter, table, -3, 10);
    QVERIFY(r.complete);
    QCOMPARE(r.count, 0);
    QCOMPARE(r.tsEnd, 0);
    QCOMPARE(table.step(0).time, -7777);
    QVERIFY(log.isEmpty());
}

void TestCheckRules::readDecimal_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    // value is the 64-bit result and counts only where ok holds; ok32 tells whether the 32-bit
    // reading accepts the same text.
    QTest::addColumn<qint64>("value");
    QTest::addColumn<bool>("ok32");
    QTest::newRow("digits") << QStringLiteral("1530") << true << qint64(1530) << true;
    QTest::newRow("zero") << QStringLiteral("0") << true << qint64(0) << true;
    QTest::newRow("leading zeros") << QStringLiteral("007") << true << qint64(7) << true;
    QTest::newRow("plus") << QStringLiteral("+5") << true << qint64(5) << true;
    QTest::newRow("minus") << QStringLiteral("-5") << true << qint64(-5) << true;
    QTest::newRow("blanks around") << QStringLiteral(" \t12 ") << true << qint64(12) << true;
    QTest::newRow("int32 max") << QStringLiteral("2147483647") << true << qint64(2147483647) << true;
    QTest::newRow("int32 min") << QStringLiteral("-2147483648") << true << qint64(-2147483648LL) << true;
    // 2^31 fits 64 bits but not 32, so the 32-bit and lenient readings reject it.
    QTest::newRow("beyond int32") << QStringLiteral("2147483648") << true << qint64(2147483648LL) << false;
    QTest::newRow("int64 max") << QStringLiteral("9223372036854775807") << true
                               << std::numeric_limits<qint64>::max() << false;
    QTest::newRow("int64 min") << QStringLiteral("-9223372036854775808") << true
                               << std::numeric_limits<qint64>::min() << false;
    // 2^63 overflows 64 bits as well and fails both readings.
    QTest::newRow("beyond int64") << QStringLiteral("9223372036854775808") << false << qint64(0) << false;
    QTest::newRow("empty") << QString() << false << qint64(0) << false;
    QTest::newRow("blank") << QStringLiteral("  ") << false << qint64(0) << false;
    QTest::newRow("sign only") << QStringLiteral("-") << false << qint64(0) << false;
    QTest::newRow("two signs") << QStringLiteral("+-1") << false << qint64(0) << false;
    QTest::newRow("blank after sign") << QStringLiteral("- 1") << false << qint64(0) << false;
    QTest::newRow("inner blank") << QStringLiteral("1 2") << false << qint64(0) << false;
    QTest::newRow("trailing letters") << QStringLiteral("12abc") << false << qint64(0) << false;
    QTest::newRow("hexadecimal") << QStringLiteral("0x10") << false << qint64(0) << false;
    QTest::newRow("dollar hex") << QStringLiteral("$10") << false << qint64(0) << false;
    QTest::newRow("fraction") << QStringLiteral("1.5") << false << qint64(0) << false;
    // Digits from another script are not accepted, only ASCII 0..9.
    QTest::newRow("other digit script") << QString::fromUtf8("\u0661\u0662") << false << qint64(0) << false;
    // Spaces and tabs around a number pass, a trailing line break does not.
    QTest::newRow("line break") << QStringLiteral("12\n") << false << qint64(0) << false;
}

void TestCheckRules::readDecimal()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(qint64, value);
    QFETCH(bool, ok32);
    // 4242 is a marker, so any write on failure would show.
    qint64 v = 4242;
    // The slot of the same name hides the free function inside this member, hence the global
    // qualifier.
    QCOMPARE(::readDecimal(text, v), ok);
    QCOMPARE(v, ok ? value : qint64(4242));  // untouched on failure
    qint32 v32 = 4242;
    QCOMPARE(readDecimal32(text, v32), ok32);
    QCOMPARE(v32, ok32 ? qint32(value) : 4242);
    // The lenient readings take 32-bit integers only.
    QCOMPARE(decimalOrZero(text), ok32 ? qint32(value) : 0);
    // decimalOr returns its fallback wherever the 32-bit reading fails, e.g. -1 for "2147483648".
    QCOMPARE(decimalOr(text, -1), ok32 ? qint32(value) : -1);
}

void TestCheckRules::texts()
{
    // The texts are compared character for character, including line breaks and umlauts.
    QCOMPARE(conversionErrorText(QStringLiteral("12a")), QStringLiteral("'12a' ist kein gültiger Integerwert"));
    QCOMPARE(checkCaption(), QStringLiteral("Prüfen / Übernehmen"));
    // 15300 ms is shown as 0:15.300, after two blanks following the plain caption.
    QCOMPARE(checkDurationCaption(15300), QStringLiteral("Prüfen / Übernehmen  (Sequenzdauer = 0:15.300)"));
    QCOMPARE(timeOrderMessage(12),
             QStringLiteral("Der Wert in Zeile: 12 / Spalte: Zeit\n ist kleiner als der vorherige Wert\n\nDer Wert "
                            "wird auf den nächsten möglichen Wert gesetzt."));
    QCOMPARE(levelRangeMessage(1, Red), QStringLiteral("Der Wert in Zeile: 1 / Spalte: Rot\nist außerhalb des "
                                                       "Wertebereichs (0..255)"));
    QCOMPARE(levelRangeMessage(37, Green), QStringLiteral("Der Wert in Zeile: 37 / Spalte: Grün\nist außerhalb des "
                                                          "Wertebereichs (0..255)"));
    QCOMPARE(levelRangeMessage(2, Blue), QStringLiteral("Der Wert in Zeile: 2 / Spalte: Blau\nist außerhalb des "
                                                        "Wertebereichs (0..255)"));
}

// Registers the class with the suite's test registry.
TINTARO_REGISTER_TEST(TestCheckRules);
#include "test_check_rules.moc"
