// What the undo history costs: the time to record one typed cell as a step, and the memory a
// step keeps (heap in use, from mallinfo2, before and after the steps were recorded, divided
// by the steps the stack holds). The document and the history are wired as in the window.
#include "document/SequenceDocument.h"
#include "editor/SequenceHistory.h"
#include "sequence/SequenceGridModel.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <malloc.h>

namespace {

struct Wired {
    SequenceDocument document;
    SequenceHistory history{[this] { return document.state(); },
                            [this](const SequenceDocument::State& s) { document.restoreState(s); }};
    Wired() { document.setRecorder(&history); }
    ~Wired() { document.setRecorder(nullptr); }

    // A level typed into a cell and the edit ended, as moving to the next cell does.
    void typeLevel(int n)
    {
        const int row = 1 + n % StorageSteps;
        const int col = SequenceGridModel::ColRed + (n / StorageSteps) % 3;
        QAbstractItemModel* model = document.gridItemModel();
        model->setData(model->index(row, col), QString::number(n % 256 == 0 ? 1 : n % 256 + (n / 256) % 2));
        history.flushCellEdit();
    }
};

std::size_t heapInUse()
{
    return mallinfo2().uordblks;
}

struct Recorded {
    int steps = 0;          // steps the history keeps
    double heapBytes = 0;   // what the heap grew by while they were recorded
};

// Types one level per iteration, each edit one step of the history.
Recorded recordCellEdits(benchmark::State& state)
{
    Wired w;
    const std::size_t before = heapInUse();
    int n = 0;
    for (auto _ : state)
        w.typeLevel(n++);
    return {w.history.steps(), double(heapInUse() - before)};
}

// Steps up to the undo limit: each kept, memory grows by what a step holds.
void RecordCellEdits(benchmark::State& state)
{
    const Recorded r = recordCellEdits(state);
    state.counters["steps"] = r.steps;
    state.counters["bytes_per_step"] = r.steps > 0 ? r.heapBytes / r.steps : 0.0;
}
BENCHMARK(RecordCellEdits)->Iterations(SequenceHistory::UndoLimit);

// Past the limit the oldest steps go: the history's memory stays where the limit puts it.
void RecordPastTheLimit(benchmark::State& state)
{
    const Recorded r = recordCellEdits(state);
    state.counters["steps"] = r.steps;
    state.counters["history_bytes"] = r.heapBytes;
}
BENCHMARK(RecordPastTheLimit)->Iterations(5 * SequenceHistory::UndoLimit);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
