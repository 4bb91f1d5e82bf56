// The sequence table: LevelAtTick, the in-order evaluator and the tick/time conversions.
#include "sequence/SequenceTable.h"
#include "tests/support/TestRegistry.h"

#include <QRandomGenerator>
#include <QTest>

#include <limits>
#include <vector>

using Points = QList<QPair<int, int>>;  // (time, level)
using Levels = QList<quint32>;

namespace {
// Builds a ChannelCurve from (time, level) pairs, copying at most StorageSteps of them; points not
// given keep ChannelCurve's defaults.
ChannelCurve curveOf(const Points& points)
{
    ChannelCurve c;
    for (int i = 0; i < points.size() && i < StorageSteps; ++i)
        c.points[std::size_t(i)] = {points[i].first, points[i].second};
    return c;
}

// Curves for the comparison of the two evaluators, sensible and pathological.
struct NamedCurve {
    // Used only to label failure messages.
    const char* name;
    ChannelCurve curve;
    // Passed to the evaluators as it is, so it may be 0, negative or above StorageSteps.
    int count;
};

// Gives the curve set shared by the evaluator tests: the start-up channels, edge cases with odd
// counts, times and levels, and eight random curves.
std::vector<NamedCurve> comparisonCurves()
{
    std::vector<NamedCurve> out;
    // A default-built SequenceTable holds the start-up table; count 7 covers its seven timed
    // steps.
    const SequenceTable startup;
    out.push_back({"start-up red", startup.curve(Red), 7});
    out.push_back({"start-up green", startup.curve(Green), 7});
    out.push_back({"start-up blue", startup.curve(Blue), 7});
    // Count 37 also takes in the EndMark step and the zero steps that follow the timed steps.
    out.push_back({"start-up blue, all 37 points", startup.curve(Blue), 37});
    out.push_back({"ramp up", curveOf({{0, 0}, {3, 10}}), 2});
    out.push_back({"ramp down", curveOf({{0, 10}, {3, 0}}), 2});
    out.push_back({"single point", curveOf({{100, 40}}), 1});
    out.push_back({"count 0, end mark first", curveOf({{EndMark, 77}}), 0});
    out.push_back({"count 0, time 0", curveOf({{0, 12}, {50, 200}}), 0});
    // Counts of 80 and -4 test how the evaluators bound a count outside 0..StorageSteps.
    out.push_back({"count above storage", curveOf({{5, 1}, {10, 250}}), 80});
    out.push_back({"negative count", curveOf({{5, 1}, {10, 250}}), -4});
    out.push_back({"steep and long ramps", curveOf({{0, 255}, {1, 0}, {65535, 255}}), 3});
    out.push_back({"first time late", curveOf({{60000, 9}, {65535, 99}}), 2});
    // Times that fall and then rise again, and below that times that repeat, test curves that are
    // not in time order.
    out.push_back({"times fall", curveOf({{0, 0}, {1000, 255}, {500, 20}, {2000, 100}, {1500, 7}}), 5});
    out.push_back({"equal times", curveOf({{10, 5}, {10, 200}, {10, 30}, {40, 0}}), 4});
    out.push_back({"negative time", curveOf({{-5, 30}, {100, 60}}), 2});
    // INT_MAX and -1 are levels whose differences overflow int if taken plainly.
    out.push_back({"huge levels", curveOf({{0, std::numeric_limits<int>::max()}, {65535, -1}, {65535, 0}}), 2});
    out.push_back({"negative levels", curveOf({{0, -300}, {300, 400}, {600, -2}}), 3});

    // A fixed seed gives the same random curves on every run, so a failure can be repeated.
    QRandomGenerator rng(20240611);
    for (int k = 0; k < 4; ++k) {
        ChannelCurve c;
        // The first time is below 50 and each later time grows by 1 to 3000, so the times rise
        // strictly.
        int t = int(rng.bounded(50));
        for (auto& p : c.points) {
            p = {t, int(rng.bounded(256))};
            t += 1 + int(rng.bounded(3000));
        }
        out.push_back({"random rising", c, StorageSteps});
    }
    for (int k = 0; k < 4; ++k) {
        ChannelCurve c;
        for (auto& p : c.points)
            p = {int(rng.bounded(70000)) - 1000, int(rng.generate())};
        out.push_back({"random anything", c, 1 + int(rng.bounded(40))});
    }
    return out;
}
} // namespace

// LevelAtTick is the reference that evaluates one tick; LevelsForTicks fills a run of consecutive
// ticks and must match LevelAtTick on every curve and window.
class TestSequenceTable : public QObject {
    Q_OBJECT
private slots:
    void levelAtTick_data();
    void levelAtTick();
    void countZeroWithEndMark();
    void startupTable();
    void levelStaysWithinLevelsInvolved();
    void inOrderEvaluatorMatches();
    void inOrderEvaluatorByteAndDouble();
    void inOrderEvaluatorWindows();
    void stepAccessOutsideStorage();

    void speedCode_data();
    void speedCode();
    void ticksToMs_data();
    void ticksToMs();
    void msToTicks_data();
    void msToTicks();
    void clockText_data();
    void clockText();
    void parseClockText_data();
    void parseClockText();
};

void TestSequenceTable::levelAtTick_data()
{
    // The expected list holds levels for consecutive ticks starting at firstTick.
    QTest::addColumn<Points>("points");
    QTest::addColumn<int>("count");
    QTest::addColumn<quint32>("firstTick");
    QTest::addColumn<Levels>("expected");

    // Between points, the level is the earlier level plus the difference times the elapsed ticks
    // over the gap, truncated: 10·1/3 gives 3, 10·2/3 gives 6.
    QTest::newRow("ramp up") << Points{{0, 0}, {3, 10}} << 2 << 0u << Levels{0, 3, 6, 10, 10};
    // Truncation works toward zero on the difference, so a falling ramp rounds up: 10 + (−10)/3 =
    // 7 and 10 + (−20)/3 = 4.
    QTest::newRow("ramp down") << Points{{0, 10}, {3, 0}} << 2 << 0u << Levels{10, 7, 4, 0, 0};
    QTest::newRow("single point, before") << Points{{100, 40}} << 1 << 97u << Levels{40, 40, 40, 40, 40, 40};
    // Before the first point's time, its level holds: ticks 0..5 give 8, and tick 6 gives 8 +
    // 10·1/5 = 10.
    QTest::newRow("before the first point") << Points{{5, 8}, {10, 18}} << 2 << 0u
                                            << Levels{8, 8, 8, 8, 8, 8, 10, 12, 14, 16, 18, 18};
    // Tick 6 gives 255·6/7 = 218, tick 7 hits the point exactly at 255, and tick 8 gives 255 +
    // (−255)/7 = 219.
    QTest::newRow("at the step the level is exact") << Points{{0, 0}, {7, 255}, {14, 0}} << 3 << 6u
                                                    << Levels{218, 255, 219};
    // With count 2 the third point is ignored, so 100 holds from tick 2 instead of falling back to
    // 0.
    QTest::newRow("last counted point holds") << Points{{0, 0}, {2, 100}, {4, 0}} << 2 << 1u
                                              << Levels{50, 100, 100, 100};
}

void TestSequenceTable::levelAtTick()
{
    QFETCH(Points, points);
    QFETCH(int, count);
    QFETCH(quint32, firstTick);
    QFETCH(Levels, expected);
    const ChannelCurve c = curveOf(points);
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(LevelAtTick(c, count, firstTick + quint32(i)), expected[i]);
    Levels fast(expected.size());
    // Fills fast.size() levels starting at firstTick through the output iterator, which must equal
    // the per-tick results.
    LevelsForTicks(c, count, firstTick, std::size_t(fast.size()), fast.begin());
    QCOMPARE(fast, expected);
}

void TestSequenceTable::countZeroWithEndMark()
{
    // With count 0 and EndMark as point 0, every tick gives point 0's level of 42, and the later
    // points have no effect.
    const ChannelCurve c = curveOf({{EndMark, 42}, {0, 7}, {9, 200}});
    for (quint32 x : {0u, 1u, 1530u, 65535u})
        QCOMPARE(LevelAtTick(c, 0, x), 42u);
}

void TestSequenceTable::startupTable()
{
    const SequenceTable t;
    // The start-up table is seven steps 255 ticks apart, each fading one channel up or down, then
    // an EndMark step.
    const SequenceStep expected[] = {
        {0, 255, 255, 0},   {255, 0, 255, 0},    {510, 0, 255, 255}, {765, 0, 0, 255},
        {1020, 255, 0, 255}, {1275, 255, 0, 0}, {1530, 255, 255, 0}, {EndMark, 0, 0, 0},
    };
    for (int i = 0; i < StorageSteps; ++i) {
        const SequenceStep s = t.step(i);
        // Steps 8 onward must read as a default SequenceStep.
        const SequenceStep e = i < 8 ? expected[i] : SequenceStep{};
        QCOMPARE(s.time, e.time);
        QCOMPARE(s.red, e.red);
        QCOMPARE(s.green, e.green);
        QCOMPARE(s.blue, e.blue);
        // The time is stored in all three curves.
        QCOMPARE(t.curve(Green).points[std::size_t(i)].time, e.time);
        QCOMPARE(t.curve(Blue).points[std::size_t(i)].time, e.time);
    }
    // Red falls from 255 to 0 over ticks 0..255: 255 + (−255·100)/255 = 155.
    QCOMPARE(LevelAtTick(t.curve(Red), 7, 100), 155u);
    // Green falls over 510..765, giving 255 − 90 = 165 at 600; it rises over 1275..1530, giving
    // 125 at 1400; blue rises over 255..510, giving 45 at 300.
    QCOMPARE(LevelAtTick(t.curve(Green), 7, 600), 165u);
    QCOMPARE(LevelAtTick(t.curve(Green), 7, 1400), 125u);
    QCOMPARE(LevelAtTick(t.curve(Blue), 7, 300), 45u);
    // From step 6's time 1530 on, that step's levels hold up to tick 65535.
    for (quint32 x : {1530u, 1531u, 40000u, 65535u}) {
        QCOMPARE(LevelAtTick(t.curve(Red), 7, x), 255u);
        QCOMPARE(LevelAtTick(t.curve(Green), 7, x), 255u);
        QCOMPARE(LevelAtTick(t.curve(Blue), 7, x), 0u);
    }
}

void TestSequenceTable::levelStaysWithinLevelsInvolved()
{
    for (const NamedCurve& nc : comparisonCurves()) {
        // n is the count clamped to 0..StorageSteps; when n is 0 or 1 the allowed range is point
        // 0's level alone.
        const int n = std::clamp(nc.count, 0, StorageSteps);
        // Levels are cast to quint32 like LevelAtTick's result, so negative levels compare as
        // large unsigned values.
        quint32 lo = quint32(nc.curve.points[0].level), hi = lo;
        for (int k = 1; k < n; ++k) {
            lo = std::min(lo, quint32(nc.curve.points[std::size_t(k)].level));
            hi = std::max(hi, quint32(nc.curve.points[std::size_t(k)].level));
        }
        // Every tick below 70000 is checked, then a large fixed stride samples up to 2^32−1; x is
        // quint64 so the loop ends instead of wrapping.
        for (quint64 x = 0; x <= 0xFFFFFFFFull; x += (x < 70000 ? 1 : 0x01000193)) {
            const quint32 v = LevelAtTick(nc.curve, nc.count, quint32(x));
            if (v < lo || v > hi)
                QFAIL(qPrintable(QStringLiteral("%1: tick %2 gives %3").arg(nc.name).arg(x).arg(v)));
        }
    }
}

void TestSequenceTable::inOrderEvaluatorMatches()
{
    // A single buffer of 65536 ticks is reused, and each curve overwrites it in full.
    std::vector<quint32> fast(65536);
    for (const NamedCurve& nc : comparisonCurves()) {
        // The return value is the output position after the last level written, which must be
        // exactly fast.size() past the start.
        const auto end = LevelsForTicks(nc.curve, nc.count, 0, fast.size(), fast.data());
        QCOMPARE(end, fast.data() + fast.size());
        for (quint32 x = 0; x < 65536; ++x) {
            if (fast[x] != LevelAtTick(nc.curve, nc.count, x))
                QFAIL(qPrintable(QStringLiteral("%1: tick %2 gives %3, LevelAtTick %4")
                                     .arg(nc.name)
                                     .arg(x)
                                     .arg(fast[x])
                                     .arg(LevelAtTick(nc.curve, nc.count, x))));
        }
    }
}

void TestSequenceTable::inOrderEvaluatorByteAndDouble()
{
    // A uint8_t output keeps the level modulo 256, as the LED bar does; a double takes it whole.
    const ChannelCurve c = curveOf({{0, 0}, {100, 1000}});
    std::vector<std::uint8_t> bytes(101);
    std::vector<double> doubles(101);
    LevelsForTicks(c, 2, 0, bytes.size(), bytes.data());
    LevelsForTicks(c, 2, 0, doubles.size(), doubles.data());
    for (quint32 x = 0; x <= 100; ++x) {
        QCOMPARE(bytes[x], std::uint8_t(LevelAtTick(c, 2, x)));
        QCOMPARE(doubles[x], double(LevelAtTick(c, 2, x)));
    }
}

void TestSequenceTable::inOrderEvaluatorWindows()
{
    // Windows that start late, and one that runs across 2^32 back to tick 0.
    const auto curves = comparisonCurves();
    // A window from 0xFFFFFF00 runs 700 ticks past 2^32 and wraps to 0; first + i wraps the same
    // way in quint32, and a window from 0xFFFFFFFF reaches tick 0 at its second entry.
    const quint32 starts[] = {1, 254, 1531, 60000, 0xFFFFFF00u, 0xFFFFFFFFu};
    for (const NamedCurve& nc : curves) {
        for (quint32 first : starts) {
            std::vector<quint32> fast(700);
            LevelsForTicks(nc.curve, nc.count, first, fast.size(), fast.data());
            for (quint32 i = 0; i < fast.size(); ++i)
                QCOMPARE(fast[i], LevelAtTick(nc.curve, nc.count, first + i));
        }
    }
    // An empty window writes nothing and returns its output pointer unchanged, even when that
    // pointer is null.
    std::vector<quint32> none;
    const SequenceTable t;
    QCOMPARE(LevelsForTicks(t.curve(Red), 7, 5, 0, none.data()), none.data());
}

void TestSequenceTable::stepAccessOutsideStorage()
{
    // Setters ignore indices outside 0..StorageSteps−1, and reads there give a zero step.
    SequenceTable t;
    t.setStep(-1, {1, 2, 3, 4});
    t.setStep(StorageSteps, {1, 2, 3, 4});
    // A channel value of 3 is ignored, so step 0 keeps its start-up red of 255.
    t.setLevel(0, ColourChannel(3), 99);
    QCOMPARE(t.step(-1).time, 0);
    QCOMPARE(t.step(StorageSteps).red, 0);
    QCOMPARE(t.step(0).red, 255);
    t.setStep(36, {9, 8, 7, 6});
    QCOMPARE(t.step(36).time, 9);
    QCOMPARE(t.step(36).blue, 6);
}

void TestSequenceTable::speedCode_data()
{
    QTest::addColumn<int>("speed");
    QTest::addColumn<int>("code");
    // The code is half the speed, rounded up: 2→1, 10→5, 11→6, 510→255.
    QTest::newRow("2") << 2 << 1;
    QTest::newRow("10") << 10 << 5;
    QTest::newRow("11 (from a file)") << 11 << 6;
    QTest::newRow("510") << 510 << 255;
}

void TestSequenceTable::speedCode()
{
    QFETCH(int, speed);
    QFETCH(int, code);
    QCOMPARE(ticks::speedCode(speed), code);
}

void TestSequenceTable::ticksToMs_data()
{
    QTest::addColumn<qint64>("ticks");
    QTest::addColumn<int>("speed");
    QTest::addColumn<quint32>("ms");
    // ms is ticks times the speed, with odd speeds taken as the next even one: 1530·10 = 15300 and
    // 100·12 = 1200.
    QTest::newRow("1530 at 10") << qint64(1530) << 10 << 15300u;
    QTest::newRow("65535 at 510") << qint64(65535) << 510 << 33422850u;
    // 65536 ticks at 510 gives 33423360, which still fits in quint32.
    QTest::newRow("65536 at 510") << qint64(65536) << 510 << 33423360u;
    QTest::newRow("100 at 11") << qint64(100) << 11 << 1200u;
    QTest::newRow("0") << qint64(0) << 10 << 0u;
}

void TestSequenceTable::ticksToMs()
{
    QFETCH(qint64, ticks);
    QFETCH(int, speed);
    QFETCH(quint32, ms);
    QCOMPARE(ticks::TicksToMs(ticks, speed), ms);
}

void TestSequenceTable::msToTicks_data()
{
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<int>("speed");
    QTest::addColumn<qint64>("ticks");
    // Ticks are ms divided by speed, rounded to the nearest value: 1001/10 gives 100, 1009/10
    // gives 101 and 1/10 gives 0.
    QTest::newRow("1000 at 10") << qint64(1000) << 10 << qint64(100);
    QTest::newRow("1001 at 10") << qint64(1001) << 10 << qint64(100);
    QTest::newRow("1009 at 10") << qint64(1009) << 10 << qint64(101);
    QTest::newRow("1 at 10") << qint64(1) << 10 << qint64(0);
    QTest::newRow("15300 at 10") << qint64(15300) << 10 << qint64(1530);
    // 655359/10 = 65535.9 rounds to 65536, above 16 bits, which is why the result is qint64.
    QTest::newRow("10:55.359 at 10") << qint64(655359) << 10 << qint64(65536);
    // 599999999/2 = 299999999.5 rounds up, so halves round away from zero.
    QTest::newRow("9999:59.999 at 2") << qint64(599999999) << 2 << qint64(300000000);
}

void TestSequenceTable::msToTicks()
{
    QFETCH(qint64, ms);
    QFETCH(int, speed);
    QFETCH(qint64, ticks);
    QCOMPARE(ticks::MsToTicks(ms, speed), ticks);
}

void TestSequenceTable::clockText_data()
{
    QTest::addColumn<quint32>("ms");
    QTest::addColumn<QString>("text");
    // The text has two-digit seconds and three-digit milliseconds; minutes are unpadded and never
    // split into hours.
    QTest::newRow("0") << 0u << QStringLiteral("0:00.000");
    QTest::newRow("1530 ticks at 10") << 15300u << QStringLiteral("0:15.300");
    QTest::newRow("255 ticks at 10") << 2550u << QStringLiteral("0:02.550");
    QTest::newRow("65535 ticks at 510") << 33422850u << QStringLiteral("557:02.850");
    // 4294967295 ms is 71582 minutes, 47 seconds and 295 ms.
    QTest::newRow("largest") << 4294967295u << QStringLiteral("71582:47.295");
}

void TestSequenceTable::clockText()
{
    QFETCH(quint32, ms);
    QFETCH(QString, text);
    QCOMPARE(ticks::clockText(ms), text);
}

void TestSequenceTable::parseClockText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<quint32>("minutes");
    QTest::addColumn<quint32>("seconds");
    QTest::addColumn<quint32>("milliseconds");
    QTest::newRow("as written") << QStringLiteral("0:15.300") << true << 0u << 15u << 300u;
    QTest::newRow("long minutes") << QStringLiteral("557:02.850") << true << 557u << 2u << 850u;
    // Numbers need no padding, blanks may come before each number, and text after the milliseconds
    // is ignored.
    QTest::newRow("no leading zeros") << QStringLiteral("1:2.3") << true << 1u << 2u << 3u;
    QTest::newRow("blanks before numbers") << QStringLiteral(" 1: 2. 3") << true << 1u << 2u << 3u;
    QTest::newRow("trailing text ignored") << QStringLiteral("1:02.003xyz") << true << 1u << 2u << 3u;
    QTest::newRow("empty") << QString() << false << 0u << 0u << 0u;
    // A missing ".ms", a blank before the colon, and minutes too large to hold all make the parse
    // fail.
    QTest::newRow("no milliseconds") << QStringLiteral("1:02") << false << 0u << 0u << 0u;
    QTest::newRow("blank before colon") << QStringLiteral("1 :02.000") << false << 0u << 0u << 0u;
    QTest::newRow("too large") << QStringLiteral("99999999999:00.000") << false << 0u << 0u << 0u;
}

void TestSequenceTable::parseClockText()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(quint32, minutes);
    QFETCH(quint32, seconds);
    QFETCH(quint32, milliseconds);
    // The outputs are compared only on success, because the rows give no values for a failed
    // parse.
    quint32 m = 0, s = 0, t = 0;
    QCOMPARE(ticks::parseClockText(text, m, s, t), ok);
    if (ok) {
        QCOMPARE(m, minutes);
        QCOMPARE(s, seconds);
        QCOMPARE(t, milliseconds);
    }
}

TINTARO_REGISTER_TEST(TestSequenceTable);
#include "test_sequence_table.moc"
