// The share of a core the whole program uses while the playback simulation runs, as a user
// runs it: the real main window with the fake transmitter plugged in, on whatever platform
// QT_QPA_PLATFORM names (run_simulation.sh starts it under a private Xvfb with xcb and
// offscreen). Each setting runs for a few seconds of wall time: idle, then Timer2 at 100, 20
// and 5 ms, each with "Senden" clear and ticked, each from tick 0 of the start-up sequence.
// CPU is the process's own (getrusage: every thread, user and system), so the figures hold on
// a machine shared with other programs.
// With TINTARO_SERVER_PID set, the X server's CPU over the same windows is shown beside it.
//
//     bench_simulation_share [seconds per setting] [rounds] [setting]     (defaults 4, 3, all)
//
// Settings named (for instance "20 ms", or "20 ms,5 ms") run alone, for a profiler or a
// comparison.
// TINTARO_PAINTS=1: the application also counts the window's paint passes and each widget's
// paints and times them and each timer's events, shown per second after the table (the
// counting itself costs a little CPU).
// The settings are measured round after round (interleaved, so that a load on the machine
// spreads over all of them); the table shows the median of the rounds and every round.
#include "tests/support/FormRig.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMap>
#include <QSlider>
#include <QSpinBox>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

double ProcessSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// utime + stime of another process from /proc/<pid>/stat; -1 when unreadable.
double OtherProcessSeconds(const QByteArray& pid)
{
    if (pid.isEmpty())
        return -1;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(QString::fromLatin1(pid)));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // The command name in parentheses may hold spaces; the fields count from after it.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    const double ticks = double(sysconf(_SC_CLK_TCK));
    return (fields[11].toDouble() + fields[12].toDouble()) / ticks; // utime, stime
}

// Paint passes of top-level windows and paint events per widget, while counting, with the
// time each took: the pass (UpdateRequest) as a whole and each widget's own paint event (a
// parent's paint returns before its children are painted, so these do not nest). Timer events
// are timed too, split by timer: ticks and frame ends cost wakeups beside the paints.
class TimedApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool counting = false;
    int passes = 0;
    double passSeconds = 0;
    QMap<QString, int> widgets;
    QMap<QString, double> widgetSeconds;
    QMap<QString, double> timerSeconds;
    void clear()
    {
        passes = 0;
        passSeconds = 0;
        widgets.clear();
        widgetSeconds.clear();
        timerSeconds.clear();
    }

    bool notify(QObject* receiver, QEvent* event) override
    {
        if (!counting)
            return QApplication::notify(receiver, event);
        const QEvent::Type type = event->type();
        const bool pass = type == QEvent::UpdateRequest && receiver->isWidgetType();
        const bool paint = type == QEvent::Paint;
        const bool timer = type == QEvent::Timer;
        if (!pass && !paint && !timer)
            return QApplication::notify(receiver, event);
        QString name;
        if (!pass) {
            name = receiver->objectName();
            if (name.isEmpty())
                name = QString::fromLatin1(receiver->metaObject()->className());
        }
        QElapsedTimer clock;
        clock.start();
        const bool done = QApplication::notify(receiver, event);
        const double seconds = double(clock.nsecsElapsed()) * 1e-9;
        if (pass) {
            ++passes;
            passSeconds += seconds;
        } else if (paint) {
            ++widgets[name];
            widgetSeconds[name] += seconds;
        } else {
            timerSeconds[name] += seconds;
        }
        return done;
    }
};

struct Setting {
    const char* name;
    int intervalMs; // 0: the simulation stays off
    bool senden;
};

struct Sample {
    double share = 0;       // process CPU / wall
    double serverShare = -1; // X server CPU / wall
    double cpuPerTick = 0;  // ms
    double ticksPerSecond = 0;
    double passesPerSecond = 0;
    double passMsPerSecond = 0;           // CPU-free wall time in paint passes, ms per second
    QMap<QString, double> paintsPerSecond;
    QMap<QString, double> paintMsPerSecond; // each widget's own paint events, ms per second
    QMap<QString, double> timerMsPerSecond; // each timer's events, ms per second
};

Sample Measure(FormRig& rig, const Setting& setting, double seconds, TimedApplication* tally)
{
    auto* box = rig.find<QCheckBox>("CB_Simulation");
    auto* timer = rig.find<QTimer>("Timer2");
    const QByteArray server = qgetenv("TINTARO_SERVER_PID");
    rig.find<QCheckBox>("Senden_CheckBox")->setChecked(setting.senden);
    if (setting.intervalMs > 0) {
        rig.find<QSpinBox>("CSpinEdit2")->setValue(setting.intervalMs);
        if (timer->interval() != setting.intervalMs) {
            std::fprintf(stderr, "Timer2 runs at %d ms, not %d\n", timer->interval(), setting.intervalMs);
            std::exit(2);
        }
        // Every round of a setting plays the same ticks: the sequence's changes per second,
        // and with them the paints, depend on where the playback stands.
        rig.find<QSlider>("TrackBar1")->setValue(0);
        box->setChecked(true);
    }
    int ticks = 0;
    const auto counting = QObject::connect(timer, &QTimer::timeout, [&ticks] { ++ticks; });
    const auto run = [](double s) {
        QEventLoop loop;
        QTimer::singleShot(int(s * 1000), Qt::PreciseTimer, &loop, &QEventLoop::quit);
        loop.exec();
    };
    run(0.3); // settling: the first frames of the setting are not counted
    ticks = 0;
    if (tally) {
        tally->clear();
        tally->counting = true;
    }
    const double cpu0 = ProcessSeconds();
    const double server0 = OtherProcessSeconds(server);
    QElapsedTimer wall;
    wall.start();
    run(seconds);
    const double cpu = ProcessSeconds() - cpu0;
    const double server1 = OtherProcessSeconds(server);
    const double elapsed = double(wall.nsecsElapsed()) * 1e-9;
    QObject::disconnect(counting);
    box->setChecked(false);
    rig.find<QCheckBox>("Senden_CheckBox")->setChecked(false);
    QCoreApplication::processEvents();
    rig.forget(); // the fake's record of sent reports would only grow

    Sample s;
    s.share = cpu / elapsed;
    s.serverShare = (server0 >= 0 && server1 >= 0) ? (server1 - server0) / elapsed : -1;
    s.ticksPerSecond = ticks / elapsed;
    s.cpuPerTick = ticks > 0 ? cpu / ticks * 1e3 : 0;
    if (tally) {
        tally->counting = false;
        s.passesPerSecond = tally->passes / elapsed;
        s.passMsPerSecond = tally->passSeconds * 1e3 / elapsed;
        for (auto it = tally->widgets.cbegin(); it != tally->widgets.cend(); ++it)
            s.paintsPerSecond[it.key()] = it.value() / elapsed;
        for (auto it = tally->widgetSeconds.cbegin(); it != tally->widgetSeconds.cend(); ++it)
            s.paintMsPerSecond[it.key()] = it.value() * 1e3 / elapsed;
        for (auto it = tally->timerSeconds.cbegin(); it != tally->timerSeconds.cend(); ++it)
            s.timerMsPerSecond[it.key()] = it.value() * 1e3 / elapsed;
    }
    return s;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Median over the rounds of one per-widget (or per-timer) figure; a round without it counts 0.
QMap<QString, double> MedianOfEach(const std::vector<Sample>& rounds, QMap<QString, double> Sample::*field)
{
    QMap<QString, std::vector<double>> each;
    for (const Sample& s : rounds)
        for (auto it = (s.*field).cbegin(); it != (s.*field).cend(); ++it)
            each[it.key()].push_back(it.value());
    QMap<QString, double> median;
    for (auto it = each.begin(); it != each.end(); ++it) {
        it->resize(rounds.size(), 0.0);
        median[it.key()] = Median(*it);
    }
    return median;
}

// Per setting: paint passes per second and the ms per second they took, each widget's paints
// per second and ms per second, and each timer's ms per second (medians of the rounds).
void PrintPaints(const Setting* settings, const std::vector<Sample>* samples, std::size_t count)
{
    std::printf("paints per second, and ms per second (median of the rounds):\n");
    for (std::size_t i = 0; i < count; ++i) {
        if (samples[i].empty())
            continue;
        std::vector<double> passes, passMs;
        for (const Sample& s : samples[i]) {
            passes.push_back(s.passesPerSecond);
            passMs.push_back(s.passMsPerSecond);
        }
        const QMap<QString, double> paints = MedianOfEach(samples[i], &Sample::paintsPerSecond);
        const QMap<QString, double> paintMs = MedianOfEach(samples[i], &Sample::paintMsPerSecond);
        const QMap<QString, double> timerMs = MedianOfEach(samples[i], &Sample::timerMsPerSecond);
        std::printf("%-15s %6.1f passes, %.2f ms/s\n", settings[i].name, Median(passes), Median(passMs));
        for (auto it = paints.cbegin(); it != paints.cend(); ++it)
            std::printf("    %-22s %6.1f paints %6.2f ms/s\n", qPrintable(it.key()), it.value(), paintMs.value(it.key()));
        for (auto it = timerMs.cbegin(); it != timerMs.cend(); ++it)
            std::printf("    timer %-16s %6.2f ms/s\n", qPrintable(it.key()), it.value());
    }
}

} // namespace

int main(int argc, char** argv)
{
    TimedApplication app(argc, argv);
    QApplication::setFont(TForm1::programFont());
    const double seconds = argc > 1 ? std::max(0.5, std::atof(argv[1])) : 4.0;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    // Settings named by a comma-separated list run alone: "20 ms,5 ms".
    const QStringList only = argc > 3 ? QString::fromLocal8Bit(argv[3]).split(QLatin1Char(','), Qt::SkipEmptyParts)
                                      : QStringList();

    FormRig rig({.transmitter = true, .show = true});
    QCoreApplication::processEvents();
    TimedApplication* tally = qEnvironmentVariableIntValue("TINTARO_PAINTS") > 0 ? &app : nullptr;

    const Setting settings[] = {
        {"idle", 0, false},          {"100 ms", 100, false}, {"100 ms Senden", 100, true},
        {"20 ms", 20, false},        {"20 ms Senden", 20, true}, {"5 ms", 5, false},
        {"5 ms Senden", 5, true},
    };
    constexpr std::size_t Count = std::size(settings);
    std::vector<Sample> samples[Count];
    const auto chosen = [&](std::size_t i) { return only.isEmpty() || only.contains(QLatin1String(settings[i].name)); };
    for (const QString& name : only) {
        if (std::none_of(std::begin(settings), std::end(settings),
                         [&](const Setting& s) { return name == QLatin1String(s.name); })) {
            std::fprintf(stderr, "no setting \"%s\"\n", qPrintable(name));
            return 2;
        }
    }
    Measure(rig, settings[3], 1.0, tally); // warm-up: caches, glyphs, first paints
    for (int r = 0; r < rounds; ++r)
        for (std::size_t i = 0; i < Count; ++i)
            if (chosen(i))
                samples[i].push_back(Measure(rig, settings[i], seconds, tally));
    if (!only.isEmpty()) {
        for (std::size_t i = 0; i < Count; ++i)
            if (chosen(i))
                std::printf("%s, %s platform: %.2f %% of a core\n", settings[i].name,
                            qPrintable(QGuiApplication::platformName()), Median([&] {
                                std::vector<double> v;
                                for (const Sample& s : samples[i])
                                    v.push_back(s.share * 100);
                                return v;
                            }()));
        if (chosen(3) && chosen(5)) {
            // The ratio round by round: both settings of a round ran under the same load.
            std::vector<double> ratios;
            for (std::size_t r = 0; r < samples[3].size(); ++r)
                ratios.push_back(samples[5][r].share / samples[3][r].share);
            std::printf("5 ms / 20 ms: %.2f x (median of the rounds' ratios)\n", Median(ratios));
        }
        if (tally)
            PrintPaints(settings, samples, Count);
        return 0;
    }

    const auto median = [&](std::size_t i, double Sample::*field) {
        std::vector<double> v;
        for (const Sample& s : samples[i])
            v.push_back(s.*field);
        return Median(v);
    };
    const bool withServer = samples[0].front().serverShare >= 0;
    std::printf("simulation, %s platform, %.1f s per setting, median of %d rounds\n",
                qPrintable(QGuiApplication::platformName()), seconds, rounds);
    std::printf("%-15s %8s %10s %12s %10s   %s\n", "setting", "CPU", "ticks/s", "CPU/tick", withServer ? "X server" : "",
                "rounds (CPU %)");
    double share[Count];
    for (std::size_t i = 0; i < Count; ++i) {
        share[i] = median(i, &Sample::share) * 100;
        std::string each;
        for (const Sample& s : samples[i]) {
            char one[16];
            std::snprintf(one, sizeof one, " %.2f", s.share * 100);
            each += one;
        }
        char server[32] = "";
        if (withServer)
            std::snprintf(server, sizeof server, "%7.1f %%", median(i, &Sample::serverShare) * 100);
        std::printf("%-15s %6.2f %% %10.1f %9.3f ms %10s  %s\n", settings[i].name, share[i],
                    median(i, &Sample::ticksPerSecond), median(i, &Sample::cpuPerTick), server, each.c_str());
    }
    std::printf("20 ms: %.2f %% of a core (goal <= 3 %%)\n", share[3]);
    std::printf("5 ms / 20 ms: %.2f x (goal <= 1.3 x)\n", share[5] / share[3]);
    std::printf("20 ms Senden / 20 ms: %.2f x (goal <= 1.5 x)\n", share[4] / share[3]);
    if (tally)
        PrintPaints(settings, samples, Count);
    return 0;
}
