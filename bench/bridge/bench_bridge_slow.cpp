// A colour wheel dragged in Home Assistant over a transmitter as slow as the real one (28 ms per
// report, 84 ms a colour): how late the last colour goes out after its command, how many colours
// and states went out for how many commands, and whether the retained state is the last command.
// Goal: the last colour within 0.5 s of its command, the retained state equal to it.
//
//   bench_bridge_slow   (needs /usr/sbin/mosquitto)
#include "tests/bridge/BridgeRig.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QTest>
#include <QTextStream>

#include <chrono>
#include <cstdio>

namespace {

using Clock = std::chrono::steady_clock;

QByteArray colour(int i)
{
    return QStringLiteral(R"({"state":"ON","color":{"r":%1,"g":%2,"b":7}})").arg(i % 256).arg((i / 256) % 256).toUtf8();
}

QString stateOf(int i)
{
    return QStringLiteral(R"({"brightness":255,"color":{"b":7,"g":%2,"r":%1},"color_mode":"rgb","effect":"Feste Farbe","state":"ON"})")
        .arg(i % 256)
        .arg((i / 256) % 256);
}

struct Scenario {
    const char* name;
    int commands;
    int lights;      // commands go round these modules
    int qos;
    int intervalMs;  // 0: full speed
};

bool run(const Scenario& sc, QTextStream& out)
{
    BridgeRig rig;
    rig.hid.blockMs = 28;
    if (!rig.start())
        return false;
    Clock::time_point lastReport;
    rig.hid.onSend = [&](int) { lastReport = Clock::now(); };
    rig.client->clear();
    Clock::time_point lastPublish;
    for (int i = 1; i <= sc.commands; ++i) {
        const int light = i % sc.lights;
        rig.client->publish(rig.topic(QStringLiteral("modul/%1/set").arg(light)), colour(i), false, sc.qos);
        lastPublish = Clock::now();
        if (sc.intervalMs > 0)
            QTest::qWait(sc.intervalMs);
    }
    // Every light ends on its last command.
    bool allLast = true;
    for (int light = 0; light < sc.lights; ++light) {
        int last = sc.commands;
        while (last % sc.lights != light)
            --last;
        const QByteArray want = stateOf(last).toUtf8();
        if (rig.client->waitFor(rig.topic(QStringLiteral("modul/%1/state").arg(light)),
                                [&](const QByteArray& p) { return p == want; }, 30000) != want)
            allLast = false;
    }
    const bool drained = QTest::qWaitFor([&] { return rig.bridge->pending() == 0; }, 30000);
    allLast = allLast && drained;
    const double delay = std::chrono::duration<double, std::milli>(lastReport - lastPublish).count();
    int states = 0;
    for (int light = 0; light < sc.lights; ++light)
        states += int(rig.client->messagesOn(rig.topic(QStringLiteral("modul/%1/state").arg(light))).size());
    out << QStringLiteral("%1: %2 commands → %3 colours sent, %4 states; last colour %5 ms after its command; "
                          "final states = last commands: %6 (goal ≤ 500 ms: %7)\n")
               .arg(QString::fromLatin1(sc.name))
               .arg(sc.commands)
               .arg(rig.hid.sent.size() / 3)
               .arg(states)
               .arg(delay, 0, 'f', 0)
               .arg(allLast ? QStringLiteral("ja") : QStringLiteral("NEIN"))
               .arg(delay <= 500 && allLast ? QStringLiteral("erreicht") : QStringLiteral("VERFEHLT"));
    out.flush();
    rig.bridge->stop();
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("tintaro.*=false"));
    QTextStream out(stdout);
    const Scenario scenarios[] = {
        {"300 colours at full speed, QoS 0", 300, 1, 0, 0},
        {"300 colours at full speed, QoS 1", 300, 1, 1, 0},
        {"100 colours at 20/s", 100, 1, 0, 50},
        {"1500 QoS-1 colours over 7 lights", 1500, 7, 1, 0},
    };
    for (const Scenario& sc : scenarios)
        if (!run(sc, out)) {
            std::fprintf(stderr, "bench_bridge_slow: broker or bridge did not come up\n");
            return 1;
        }
    return 0;
}
