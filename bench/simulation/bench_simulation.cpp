// CPU of the whole program while the playback simulation runs, per tick, at a CSpinEdit2
// interval of 20 ms and of 5 ms, and the ratio of the CPU shares of both (5 ms ticks come
// faster than a display shows them, so ideally they cost little more than 20 ms ticks).
//
// The main window is shown (offscreen platform unless QT_QPA_PLATFORM says otherwise) and
// plays the start-up sequence without a transmitter. CPU is the process's CPU time, so the
// figures hold on a machine shared with other programs; the wall time only sets the share.
//
//     bench_simulation [ticks]        (default 300 per interval)
#include "app/ProgramState.h"
#include "app/TForm1.h"
#include "tests/support/ScriptedPrompts.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>

namespace {

double ProcessSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

template <typename T> T* Control(QObject& form, const char* name)
{
    T* child = form.findChild<T*>(QString::fromLatin1(name));
    if (!child) {
        std::fprintf(stderr, "no control %s\n", name);
        std::exit(2);
    }
    return child;
}

struct Run {
    double cpuPerTick = 0; // s
    double wallPerTick = 0; // s
    double share() const { return cpuPerTick / wallPerTick; }
};

// Plays `ticks` ticks at `intervalMs`, measured from the first tick to the last.
Run Play(QObject& form, int intervalMs, int ticks)
{
    auto* box = Control<QCheckBox>(form, "CB_Simulation");
    auto* interval = Control<QSpinBox>(form, "CSpinEdit2");
    auto* timer = Control<QTimer>(form, "Timer2");
    interval->setValue(intervalMs);
    if (timer->interval() != intervalMs) {
        std::fprintf(stderr, "Timer2 runs at %d ms, not %d\n", timer->interval(), intervalMs);
        std::exit(2);
    }

    QEventLoop loop;
    int seen = -1; // the first tick only starts the clocks
    double cpuStart = 0;
    QElapsedTimer wall;
    const auto connection = QObject::connect(timer, &QTimer::timeout, &loop, [&] {
        if (++seen == 0) {
            cpuStart = ProcessSeconds();
            wall.start();
        } else if (seen == ticks) {
            loop.quit();
        }
    });
    box->setChecked(true);
    loop.exec();
    // The last tick's paint belongs to it: let the pending events through before stopping.
    QCoreApplication::processEvents();
    const double cpu = ProcessSeconds() - cpuStart;
    const double elapsed = double(wall.nsecsElapsed()) * 1e-9;
    box->setChecked(false);
    QObject::disconnect(connection);
    return {cpu / ticks, elapsed / ticks};
}

// Where a tick's CPU goes when every tick is painted: the handler chain (track bar, cursor,
// scroll bars, fields, LED) against the event processing after it (the paint).
// Out of line, so that a profiler can count it alone (valgrind --toggle-collect=*Breakdown*).
[[gnu::noinline]] void Breakdown(QWidget& window, int ticks)
{
    auto* timer = Control<QTimer>(window, "Timer2");
    auto* track = Control<QSlider>(window, "TrackBar1");
    track->setValue(0);
    QCoreApplication::processEvents();
    double handler = 0, paint = 0;
    for (int n = 0; n < ticks; ++n) {
        const double t0 = ProcessSeconds();
        QMetaObject::invokeMethod(timer, "timeout"); // a timer event, without waiting for it
        const double t1 = ProcessSeconds();
        // Whatever the tick left to paint, painted now.
        QCoreApplication::processEvents();
        QEvent request(QEvent::UpdateRequest);
        QCoreApplication::sendEvent(&window, &request);
        const double t2 = ProcessSeconds();
        handler += t1 - t0;
        paint += t2 - t1;
    }
    std::printf("each tick painted at once: handlers %.3f ms + paint %.3f ms CPU per tick\n", handler / ticks * 1e3,
                paint / ticks * 1e3);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setFont(TForm1::programFont());
    const int ticks = argc > 1 ? std::max(10, std::atoi(argv[1])) : 300;

    ScriptedPrompts prompts;
    ProgramState state;
    state.transmitter.setPause([](int) {});
    FormServices services;
    services.prompts = &prompts;
    services.exitProcess = [](int) {};
    auto form = std::make_unique<TForm1>(state, services);
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get()))
        std::fprintf(stderr, "main window not exposed\n");
    QCoreApplication::processEvents();

    Play(*form, 20, 20); // warm-up: caches, first paints
    const Run slow = Play(*form, 20, ticks);
    const Run fast = Play(*form, 5, ticks);

    std::printf("simulation, %d ticks each, %s platform\n", ticks, qPrintable(QGuiApplication::platformName()));
    std::printf("%-10s %14s %14s %12s\n", "interval", "CPU per tick", "wall per tick", "CPU share");
    for (const auto& [name, run] : {std::pair{"20 ms", slow}, std::pair{"5 ms", fast}})
        std::printf("%-10s %11.3f ms %11.3f ms %10.1f %%\n", name, run.cpuPerTick * 1e3, run.wallPerTick * 1e3,
                    run.share() * 100);
    std::printf("CPU share 5 ms / 20 ms: %.2f x   (goal <= 1.3 x; 20 ms goal <= 0.6 ms per tick, <= 3 %%)\n",
                fast.share() / slow.share());
    Breakdown(*form, ticks);
    return 0;
}
