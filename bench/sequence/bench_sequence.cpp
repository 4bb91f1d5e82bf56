// The work of one keystroke in the grid: the check plus the 3 x 65536 level evaluations of
// the preview rebuild, against a floor of merely clearing the same output arrays (the LED
// bar's 3 x 65536 bytes and the traces' 3 x 65536 doubles).
#include "sequence/Ini.h"
#include "sequence/RgbFile.h"
#include "sequence/CheckRules.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <chrono>
#include <ctime>
#include <cstring>
#include <vector>

namespace {

constexpr std::size_t Ticks = 65536;

struct Outputs {
    std::vector<std::uint8_t> bar[3];
    std::vector<double> trace[3];
    Outputs()
    {
        for (int c = 0; c < 3; ++c) {
            bar[c].assign(Ticks, 0);
            trace[c].assign(Ticks, 0.0);
        }
    }
};

class ArrayGrid : public CheckGrid {
public:
    QString cells[StorageSteps + 1][6];
    QString cellText(int row, int column) const override { return cells[row][column]; }
    void setCellText(int row, int column, const QString& text) override { cells[row][column] = text; }
};

class SilentReporter : public CheckReporter {
public:
    void message(const QString&) override {}
    void conversionError(const QString&) override {}
};

// The start-up colour circle, or 37 steps spread over the whole tick range (ramps everywhere).
void fillGrid(ArrayGrid& g, bool spread)
{
    const SequenceTable startup;
    for (int r = 1; r <= StorageSteps; ++r) {
        const SequenceStep s = startup.step(r - 1);
        const int time = spread ? (r - 1) * 1820 : s.time;
        g.cells[r][1] = QString::number(time);
        g.cells[r][3] = QString::number(spread ? (r * 97) % 256 : s.red);
        g.cells[r][4] = QString::number(spread ? (r * 53) % 256 : s.green);
        g.cells[r][5] = QString::number(spread ? (r * 31) % 256 : s.blue);
    }
}

void floorWork(Outputs& o)
{
    for (int c = 0; c < 3; ++c) {
        std::memset(o.bar[c].data(), 0, Ticks);
        std::memset(o.trace[c].data(), 0, Ticks * sizeof(double));
    }
    benchmark::ClobberMemory();
}

// The bar keeps each level modulo 256; the traces take the bar's entries back as doubles.
void rebuildFast(const SequenceTable& table, int count, Outputs& o)
{
    for (int c = 0; c < 3; ++c) {
        LevelsForTicks(table.curves[std::size_t(c)], count, 0, Ticks, o.bar[c].data());
        const std::uint8_t* bar = o.bar[c].data();
        double* trace = o.trace[c].data();
        for (std::size_t i = 0; i < Ticks; ++i)
            trace[i] = bar[i];
    }
    benchmark::ClobberMemory();
}

void rebuildPerTick(const SequenceTable& table, int count, Outputs& o)
{
    for (std::uint32_t i = 0; i < Ticks; ++i)
        for (int c = 0; c < 3; ++c) {
            o.bar[c][i] = std::uint8_t(LevelAtTick(table.curves[std::size_t(c)], count, i));
            o.trace[c][i] = o.bar[c][i];
        }
    benchmark::ClobberMemory();
}

void checkAndRebuild(ArrayGrid& grid, SequenceTable& table, Outputs& o)
{
    SilentReporter reporter;
    const CheckResult r = runCheckRules(grid, reporter, table, StorageSteps, 10);
    rebuildFast(table, r.count, o);
}

void BM_Floor(benchmark::State& state)
{
    Outputs o;
    for (auto _ : state)
        floorWork(o);
}
BENCHMARK(BM_Floor)->Unit(benchmark::kMicrosecond);

void BM_Check(benchmark::State& state)
{
    ArrayGrid grid;
    fillGrid(grid, state.range(0) != 0);
    SequenceTable table;
    SilentReporter reporter;
    for (auto _ : state) {
        const CheckResult r = runCheckRules(grid, reporter, table, StorageSteps, 10);
        benchmark::DoNotOptimize(r.count);
    }
}
BENCHMARK(BM_Check)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The rebuild alone, from the table a check of the grid left.
void timeRebuild(benchmark::State& state, void (*rebuild)(const SequenceTable&, int, Outputs&))
{
    ArrayGrid grid;
    fillGrid(grid, state.range(0) != 0);
    SequenceTable table;
    SilentReporter reporter;
    const int count = runCheckRules(grid, reporter, table, StorageSteps, 10).count;
    Outputs o;
    for (auto _ : state)
        rebuild(table, count, o);
}

void BM_RebuildFast(benchmark::State& state)
{
    timeRebuild(state, rebuildFast);
}
BENCHMARK(BM_RebuildFast)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_RebuildPerTick(benchmark::State& state)
{
    timeRebuild(state, rebuildPerTick);
}
BENCHMARK(BM_RebuildPerTick)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_CheckAndRebuild(benchmark::State& state)
{
    ArrayGrid grid;
    fillGrid(grid, state.range(0) != 0);
    SequenceTable table;
    Outputs o;
    for (auto _ : state)
        checkAndRebuild(grid, table, o);
}
BENCHMARK(BM_CheckAndRebuild)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Check plus rebuild against the floor, timed alternately in the same loop; the counter
// "ratio" is the goal's figure (it should stay below 10).
void BM_RatioToFloor(benchmark::State& state)
{
    using clock = std::chrono::steady_clock;
    ArrayGrid grid;
    fillGrid(grid, state.range(0) != 0);
    SequenceTable table;
    Outputs o;
    clock::duration work{}, floor{};
    for (auto _ : state) {
        const auto t0 = clock::now();
        floorWork(o);
        const auto t1 = clock::now();
        checkAndRebuild(grid, table, o);
        const auto t2 = clock::now();
        floor += t1 - t0;
        work += t2 - t1;
    }
    state.counters["floor_us"] = std::chrono::duration<double, std::micro>(floor).count() / double(state.iterations());
    state.counters["work_us"] = std::chrono::duration<double, std::micro>(work).count() / double(state.iterations());
    state.counters["ratio"] = double(work.count()) / double(floor.count());
}
BENCHMARK(BM_RatioToFloor)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

// The INI layer on the worst file it is given: about 100 MB of distinct short names, all keys of
// one section (Arg 0) or all section headers (Arg 1), so the name index holds ~10 million ids.
// Parse (index every name once) plus one lookup per name, and the process's peak memory. Files
// load only up to RgbFileSizeLimit (BM_LoadWorstCaseAtLimit); this keeps the INI layer's own
// scaling in view. CPU time of this thread: other processes on the machine do not count.
double threadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

QByteArray worstCaseIni(bool sections, qsizetype Target = 100 * 1000 * 1000)
{
    QByteArray content;
    content.reserve(Target + 64);
    if (!sections)
        content += "[Sequenz]\r\n";
    for (int i = 0; content.size() < Target; ++i) {
        const QByteArray n = QByteArray::number(i, 36);
        content += sections ? "[" + n + "]\r\n" : n + "=" + QByteArray::number(i % 256) + "\r\n";
    }
    return content;
}

void BM_IniWorstCase(benchmark::State& state)
{
    const bool sections = state.range(0) != 0;
    const QByteArray content = worstCaseIni(sections);
    double parseSeconds = 0;
    int found = 0;
    for (auto _ : state) {
        const double t0 = threadSeconds();
        const IniDocument doc(content);
        parseSeconds += threadSeconds() - t0;
        // Every 1000th name, and one that is missing.
        for (int i = 0; i < 10000000; i += 1000) {
            const QString n = QString::number(i, 36);
            found += sections ? doc.contains(n, QStringLiteral("x")) ? 1 : 0
                              : doc.contains(QStringLiteral("Sequenz"), n) ? 1 : 0;
        }
        benchmark::DoNotOptimize(doc.contains(QStringLiteral("Sequenz"), QStringLiteral("missing")));
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["parse_ms"] = parseSeconds * 1e3 / double(state.iterations());
    state.counters["peak_rss_MB"] = double(usage.ru_maxrss) / 1024.0;
    state.counters["file_MB"] = double(content.size()) / 1e6;
    benchmark::DoNotOptimize(found);
}
BENCHMARK(BM_IniWorstCase)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// The worst file a user can load: one of distinct short names just below the size limit of a
// sequence file (larger ones are refused before they are read), loaded from disk the way the
// window and tintaro-send load it. Arg 0: keys of one section, Arg 1: section headers.
void BM_LoadWorstCaseAtLimit(benchmark::State& state)
{
    const bool sections = state.range(0) != 0;
    QByteArray content = worstCaseIni(sections, RgbFileSizeLimit - 64);
    if (sections)
        content += "[Sequenz]\r\nTS3=7\r\n";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("worst.rgb"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) {
        state.SkipWithError("cannot write the file");
        return;
    }
    file.close();
    int loaded = 0;
    for (auto _ : state) {
        const auto data = loadRgbFile(path);
        loaded += data.ok() ? 1 : 0;
        benchmark::DoNotOptimize(data);
    }
    if (loaded != int(state.iterations()))
        state.SkipWithError("the file at the limit was refused");
    state.counters["file_MB"] = double(content.size()) / 1e6;
}
BENCHMARK(BM_LoadWorstCaseAtLimit)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
