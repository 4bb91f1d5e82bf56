// The wave screen's numbers without a widget: plot geometry, reference lines, grid and
// value-tied line positions, rows of values, sample columns and the sample under a column.
// Expected values are worked out by hand from the screen's rules.
#include "widgets/WaveScreenMaths.h"

#include "tests/support/TestRegistry.h"

#include <QTest>

#include <cmath>
#include <limits>

// Lets PlotGeometry be the type of a QTest data column, as in valueTiedColumns_data.
Q_DECLARE_METATYPE(WaveScreenMaths::PlotGeometry)

using namespace WaveScreenMaths;

namespace {
// Collects, in order, the values ForEachGridStep passes to its callback.
QList<qint64> GridSteps(i64 extent, i64 n, i64 kFirst, i64 kLast)
{
    QList<qint64> values;
    ForEachGridStep(extent, n, kFirst, kLast, [&](i64 v) { values << v; });
    return values;
}

// Collects, in order, the columns ForEachValueTiedColumn visits.
QList<int> ValueTiedColumns(const PlotGeometry& g, double step, double visible, double offset)
{
    QList<int> columns;
    ForEachValueTiedColumn(g, step, visible, offset, [&](int x) { columns << x; });
    return columns;
}

// The program's screen: 733 x 373 px, 5 px borders.
PlotGeometry ProgramPlot() { return PlotGeometryOf(QSize(733, 373), 5, 5, 5, 5); }
} // namespace

class TestWaveScreenMaths : public QObject {
    Q_OBJECT
private slots:
    void plotGeometry_data();
    void plotGeometry();
    void referenceLines_data();
    void referenceLines();
    void gridSteps_data();
    void gridSteps();
    void valueTiedColumns_data();
    void valueTiedColumns();
    void valueRows_data();
    void valueRows();
    void sampleColumns_data();
    void sampleColumns();
    void cursorColumn_data();
    void cursorColumn();
    void bufferPosition_data();
    void bufferPosition();
};
TINTARO_REGISTER_TEST(TestWaveScreenMaths);

// With the program row: w1 = 733 - 1 = 732, span = 732 - 5 - 5 = 722, plotHeight = 372 - 5 - 5 =
// 362. The uneven row gives span 99 - 3 - 4 = 92 and plotHeight 49 - 1 - 2 = 46.
void TestWaveScreenMaths::plotGeometry_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QList<int>>("borders"); // top, bottom, left, right
    QTest::addColumn<QList<int>>("expected"); // w1, h1, left, right, top, bottom, span, plotHeight
    QTest::newRow("program") << QSize(733, 373) << QList<int>{5, 5, 5, 5}
                             << QList<int>{732, 372, 5, 5, 5, 5, 722, 362};
    QTest::newRow("no borders") << QSize(11, 21) << QList<int>{0, 0, 0, 0} << QList<int>{10, 20, 0, 0, 0, 0, 10, 20};
    QTest::newRow("uneven") << QSize(100, 50) << QList<int>{1, 2, 3, 4} << QList<int>{99, 49, 3, 4, 1, 2, 92, 46};
    // Span and height go negative (9 - 16 = -7) rather than being clamped to zero.
    QTest::newRow("borders wider than the control") << QSize(10, 10) << QList<int>{8, 8, 8, 8}
                                                     << QList<int>{9, 9, 8, 8, 8, 8, -7, -7};
    // Borders are bounded to ±2^28 before subtracting, so span = 0 - 2^28 - 0 and plotHeight = 0 -
    // 2^28 + 2^28 = 0.
    QTest::newRow("huge borders are bounded") << QSize(1, 1) << QList<int>{INT_MAX, INT_MIN, INT_MAX, 0}
                                              << QList<int>{0, 0, 1 << 28, 0, 1 << 28, -(1 << 28), -(1 << 28), 0};
}

void TestWaveScreenMaths::plotGeometry()
{
    QFETCH(QSize, size);
    QFETCH(QList<int>, borders);
    QFETCH(QList<int>, expected);
    const PlotGeometry g = PlotGeometryOf(size, borders[0], borders[1], borders[2], borders[3]);
    QCOMPARE((QList<int>{g.w1, g.h1, g.left, g.right, g.top, g.bottom, g.span, g.plotHeight}), expected);
    // For the program plot this is 732 - 5 = 727, the last plot column.
    QCOMPARE(g.rightColumn(), g.w1 - g.right);
    QCOMPARE(g.bottomRow(), g.h1 - g.bottom);
}

// Lines are counted upward from the bottom. Program: bottom 5, top 372 - 5 = 367, middle 5 + 362 /
// 2 = 186. Uneven: h1 = 20, bottom 1, top 20 - 4 = 16, plotHeight 15, middle 1 + 7 = 8.
void TestWaveScreenMaths::referenceLines_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("bottom");
    QTest::addColumn<QList<int>>("lines"); // bottom, middle, top (upward)
    QTest::newRow("program") << QSize(733, 373) << 5 << 5 << QList<int>{5, 186, 367};
    QTest::newRow("uneven borders") << QSize(10, 21) << 4 << 1 << QList<int>{1, 8, 16};
    QTest::newRow("no borders") << QSize(10, 21) << 0 << 0 << QList<int>{0, 10, 20};
    // h1 = 3, so the middle is 0 + 3 / 2, truncated to 1.
    QTest::newRow("odd truncates") << QSize(10, 4) << 0 << 0 << QList<int>{0, 1, 3};
}

void TestWaveScreenMaths::referenceLines()
{
    QFETCH(QSize, size);
    QFETCH(int, top);
    QFETCH(int, bottom);
    QFETCH(QList<int>, lines);
    const ReferenceLines r = ReferenceLinesOf(PlotGeometryOf(size, top, bottom, 0, 0));
    QCOMPARE((QList<int>{r.bottom, r.middle, r.top}), lines);
}

// Each value is k * extent / n, truncated toward zero: 362 * 9 / 10 = 325.8 becomes 325, and 10 *
// 1 / 4 = 2.5 becomes 2.
void TestWaveScreenMaths::gridSteps_data()
{
    QTest::addColumn<qint64>("extent");
    QTest::addColumn<qint64>("n");
    QTest::addColumn<qint64>("kFirst");
    QTest::addColumn<qint64>("kLast");
    QTest::addColumn<QList<qint64>>("values");
    QTest::newRow("ten divisions of 362") << qint64(362) << qint64(10) << qint64(1) << qint64(9)
                                          << QList<qint64>{36, 72, 108, 144, 181, 217, 253, 289, 325};
    QTest::newRow("with both edges") << qint64(10) << qint64(4) << qint64(0) << qint64(4)
                                     << QList<qint64>{0, 2, 5, 7, 10};
    QTest::newRow("negative extent truncates toward zero") << qint64(-10) << qint64(4) << qint64(0) << qint64(4)
                                                           << QList<qint64>{0, -2, -5, -7, -10};
    // Steps that land on the same value give it once, so 1001 steps over 5 px yield 0..5.
    QTest::newRow("closer than a pixel: each value once") << qint64(5) << qint64(1000) << qint64(0) << qint64(1000)
                                                          << QList<qint64>{0, 1, 2, 3, 4, 5};
    // k = 30 gives 30 * 4 / 100 = 1.2, so 1 is the first value and 0 is never produced.
    QTest::newRow("dense, first step left out") << qint64(4) << qint64(100) << qint64(30) << qint64(100)
                                                << QList<qint64>{1, 2, 3, 4};
    // n = 0 yields nothing at all.
    QTest::newRow("no lines for n = 0") << qint64(10) << qint64(0) << qint64(0) << qint64(0) << QList<qint64>{};
    // kFirst above kLast yields nothing.
    QTest::newRow("empty k range") << qint64(10) << qint64(10) << qint64(1) << qint64(0) << QList<qint64>{};
}

void TestWaveScreenMaths::gridSteps()
{
    QFETCH(qint64, extent);
    QFETCH(qint64, n);
    QFETCH(qint64, kFirst);
    QFETCH(qint64, kLast);
    QFETCH(QList<qint64>, values);
    QCOMPARE(GridSteps(extent, n, kFirst, kLast), values);
}

void TestWaveScreenMaths::valueTiedColumns_data()
{
    QTest::addColumn<PlotGeometry>("plot");
    QTest::addColumn<double>("step");
    QTest::addColumn<double>("visible");
    QTest::addColumn<double>("offset");
    QTest::addColumn<QList<int>>("first"); // the first columns
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("last");
    // 722 px for 3000 samples, a line every 300: round(72.2 k) + 5 while below column 727.
    QTest::newRow("every division") << ProgramPlot() << 300.0 << 3000.0 << 0.0
                                    << QList<int>{5, 77, 149, 222, 294, 366, 438, 510, 583, 655} << 10 << 655;
    // Offset 150: phase 150, round(72.2 k - 36.1) + 5, halves to even; k = 0 lies left of the
    // control and is not visited.
    QTest::newRow("moved by the offset") << ProgramPlot() << 300.0 << 3000.0 << 150.0
                                         << QList<int>{41, 113, 185, 258, 330, 402, 474, 547, 619, 691} << 10 << 691;
    // Offset 160, step 30: phase 10; k = 0 at round(-2.41) + 5 = 3, in the left border, is
    // visited; k = 100 at round(719.59) + 5 = 725 is the last.
    QTest::newRow("first line in the left border") << ProgramPlot() << 30.0 << 3000.0 << 160.0
                                                   << QList<int>{3, 10, 17, 24, 31} << 101 << 725;
    // 10 px plot (columns 0..10) for 100 samples, step 5: closer than a pixel, columns 0..9.
    QTest::newRow("closer than a pixel") << PlotGeometryOf(QSize(11, 5), 0, 0, 0, 0) << 5.0 << 100.0 << 0.0
                                         << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9} << 10 << 9;
    // A step of zero, NaN or infinity gives no columns; -1 is the test's mark for an empty list.
    QTest::newRow("step 0") << ProgramPlot() << 0.0 << 3000.0 << 0.0 << QList<int>{} << 0 << -1;
    QTest::newRow("step NaN") << ProgramPlot() << std::nan("") << 3000.0 << 0.0 << QList<int>{} << 0 << -1;
    QTest::newRow("step infinite") << ProgramPlot() << std::numeric_limits<double>::infinity() << 3000.0 << 0.0
                                   << QList<int>{} << 0 << -1;
    // The control is 10 px wide with borders 5 and 4, so span = 9 - 5 - 4 = 0.
    QTest::newRow("no plot width") << PlotGeometryOf(QSize(10, 10), 0, 0, 5, 4) << 1.0 << 10.0 << 0.0
                                   << QList<int>{} << 0 << -1;
}

void TestWaveScreenMaths::valueTiedColumns()
{
    QFETCH(PlotGeometry, plot);
    QFETCH(double, step);
    QFETCH(double, visible);
    QFETCH(double, offset);
    QFETCH(QList<int>, first);
    QFETCH(int, count);
    QFETCH(int, last);
    const QList<int> got = ValueTiedColumns(plot, step, visible, offset);
    // Only the leading columns are listed; the count and the last column check the rest.
    QCOMPARE(got.mid(0, first.size()), first);
    QCOMPARE(got.size(), count);
    QCOMPARE(got.isEmpty() ? -1 : got.last(), last);
}

void TestWaveScreenMaths::valueRows_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("traceY");  // upward, trace limits: 2 px beyond the frame lines
    QTest::addColumn<int>("cursorY"); // upward, cursor limits: the frame lines
    // The program: 362 px for 0..255, value 0 on line 5, top line 367; rows are 372 - y.
    QTest::newRow("0 on the bottom line") << 0.0 << 5 << 5;
    QTest::newRow("255 on the top line") << 255.0 << 367 << 367;
    QTest::newRow("25.5 one division up") << 25.5 << 41 << 41;
    QTest::newRow("100 truncated") << 100.0 << 146 << 146; // 141.96 -> 141, + 5
    // 425.9 px would lie above the plot: traces stop at 367 + 2 = 369, the cursor at 367.
    QTest::newRow("300 beyond the top") << 300.0 << 369 << 367;
    QTest::newRow("1e300") << 1e300 << 369 << 367;
    // Traces stop at 5 - 2 = 3 below the bottom line; the cursor stops at 5.
    QTest::newRow("-100 below the bottom") << -100.0 << 3 << 5;
    QTest::newRow("-0.5 truncates toward zero") << -0.5 << 5 << 5;
    QTest::newRow("NaN at the low end") << std::nan("") << 3 << 5;
    QTest::newRow("-infinity") << -std::numeric_limits<double>::infinity() << 3 << 5;
}

void TestWaveScreenMaths::valueRows()
{
    QFETCH(double, value);
    QFETCH(int, traceY);
    QFETCH(int, cursorY);
    const PlotGeometry g = ProgramPlot();
    const ReferenceLines lines = ReferenceLinesOf(g);
    // Scale for the program plot: 10 divisions of 25.5 give 255, which map onto 362 px.
    const double scale = TraceScale(g.plotHeight, 10, 25.5);
    QCOMPARE(TraceRows(g, lines, scale, lines.bottom).Y(value), traceY);
    // Row turns the upward y into an image row, h1 - y = 372 - y.
    QCOMPARE(TraceRows(g, lines, scale, lines.bottom).Row(value), 372 - traceY);
    QCOMPARE(CursorRows(g, lines, scale, lines.bottom).Y(value), cursorY);
}

// Columns are i * span / samples, truncated. With zoom 153: sample 3 gives 2166 / 1530 = 1.41, so
// column 1; sample 5 gives column 2; sample 7 gives 5054 / 1530 = 3.3, so column 3, making 7 the
// opener for column 2.
void TestWaveScreenMaths::sampleColumns_data()
{
    QTest::addColumn<qint64>("samples");
    QTest::addColumn<int>("span");
    QTest::addColumn<QList<int>>("columns");     // of samples 0..5
    QTest::addColumn<QList<qint64>>("openers"); // first sample right of columns 0..3
    QTest::newRow("two columns per sample") << qint64(10) << 20 << QList<int>{0, 2, 4, 6, 8, 10}
                                            << QList<qint64>{1, 1, 2, 2};
    QTest::newRow("ten samples per column") << qint64(100) << 10 << QList<int>{0, 0, 0, 0, 0, 0}
                                            << QList<qint64>{10, 20, 30, 40};
    QTest::newRow("program zoom 153") << qint64(1530) << 722 << QList<int>{0, 0, 0, 1, 1, 2}
                                      << QList<qint64>{3, 5, 7, 9};
    QTest::newRow("one sample per column") << qint64(1) << 1 << QList<int>{0, 1, 2, 3, 4, 5}
                                           << QList<qint64>{1, 2, 3, 4};
}

void TestWaveScreenMaths::sampleColumns()
{
    QFETCH(qint64, samples);
    QFETCH(int, span);
    QFETCH(QList<int>, columns);
    QFETCH(QList<qint64>, openers);
    for (int i = 0; i < columns.size(); ++i)
        QCOMPARE(SampleColumn(i, samples, span), columns[i]);
    for (int c = 0; c < openers.size(); ++c) {
        const i64 first = FirstSampleRightOf(c, samples, span);
        QCOMPARE(first, openers[c]);
        // These two checks prove first is the boundary: its column is past c and the sample before
        // it is not.
        QVERIFY(SampleColumn(first, samples, span) > c);
        QVERIFY(SampleColumn(first - 1, samples, span) <= c);
    }
}

// Snapped: (index - offset) * 722 / 3000, truncated. Sample 1500 gives 361; with offset 300, 1200
// * 722 / 3000 = 288.8 gives 288. Unsnapped: position minus left, 105 - 5 = 100. Anything outside
// the plot gives -1.
void TestWaveScreenMaths::cursorColumn_data()
{
    QTest::addColumn<bool>("snap");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("offset");
    QTest::addColumn<qint64>("column");
    // The program's plot: 722 px for 3000 samples.
    QTest::newRow("snapped sample 1500") << true << 1500 << 0 << 0 << qint64(361);
    QTest::newRow("snapped, moved by the offset") << true << 1500 << 0 << 300 << qint64(288);
    QTest::newRow("snapped, last column") << true << 3000 << 0 << 0 << qint64(722);
    QTest::newRow("snapped, beyond the plot") << true << 3005 << 0 << 0 << qint64(-1);
    QTest::newRow("snapped, left of the offset") << true << 10 << 0 << 300 << qint64(-1);
    QTest::newRow("unsnapped, pixel from Left") << false << 0 << 105 << 0 << qint64(100);
    QTest::newRow("unsnapped, in the left border") << false << 0 << 4 << 0 << qint64(-1);
}

void TestWaveScreenMaths::cursorColumn()
{
    QFETCH(bool, snap);
    QFETCH(int, index);
    QFETCH(int, position);
    QFETCH(int, offset);
    QFETCH(qint64, column);
    QCOMPARE(CursorColumn(ProgramPlot(), snap, index, position, offset, 3000), column);
}

// Position is (x - 5) * 3000 / 722, rounded, then bounded to 0 and to size - 1 when fewer samples
// exist. Column 6 gives 4.155, so 4; column 366 gives 1500.
void TestWaveScreenMaths::bufferPosition_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("position");
    // The program's plot: 722 px for 3000 samples, columns 5..727.
    QTest::newRow("left of the plot") << 2 << 65536 << 0;
    QTest::newRow("negative x") << -50 << 65536 << 0;
    QTest::newRow("first column") << 5 << 65536 << 0;
    QTest::newRow("one column in") << 6 << 65536 << 4;       // round(4.155)
    QTest::newRow("middle") << 366 << 65536 << 1500;          // round(1500.0)
    QTest::newRow("right edge") << 727 << 65536 << 3000;
    QTest::newRow("right of the plot") << 732 << 65536 << 3000;
    QTest::newRow("limited to the samples") << 727 << 100 << 99;
    // With no samples the result is 0.
    QTest::newRow("no samples") << 366 << 0 << 0;
}

void TestWaveScreenMaths::bufferPosition()
{
    QFETCH(int, x);
    QFETCH(int, size);
    QFETCH(int, position);
    QCOMPARE(BufferPosition(ProgramPlot(), x, 3000, size), position);
    // No plot width: always 0.
    QCOMPARE(BufferPosition(PlotGeometryOf(QSize(10, 10), 0, 0, 5, 4), x, 3000, size), 0);
}

#include "test_wavescreenmaths.moc"
