// From a colour published on the broker to the last of its three reports at the (fake)
// transmitter, against a plain publish → subscribe round trip through the same broker, with the
// subscriber on the same kind of event loop (the bridge's MqttClient). Both are measured
// alternately in one run. Goal: the bridge's median at most 1.5 × the round trip's.
//
//   bench_bridge [COMMANDS]   (default 1000; needs /usr/sbin/mosquitto)
#include "tests/bridge/BridgeRig.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QTextStream>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    const std::size_t i = std::min(v.size() - 1, std::size_t(p * double(v.size() - 1) + 0.5));
    return v[i];
}

// Turns the event loop until `done` or 5 s have passed.
bool spin(const std::function<bool()>& done)
{
    const auto end = Clock::now() + std::chrono::seconds(5);
    while (!done()) {
        if (Clock::now() > end)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int n = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
    QLoggingCategory::setFilterRules(QStringLiteral("tintaro.*=false"));

    BridgeRig rig;
    if (!rig.start()) {
        std::fprintf(stderr, "bench_bridge: broker or bridge did not come up\n");
        return 1;
    }
    // The reference subscriber: the bridge's own client class on this event loop.
    bridge::MqttClient echo;
    bridge::MqttSettings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = rig.broker.port();
    s.clientId = QStringLiteral("bench-echo");
    (void)echo.configure(s);
    Clock::time_point echoed;
    int echoes = 0;
    QObject::connect(&echo, &bridge::MqttClient::connected, [&] { echo.subscribe(QStringLiteral("bench/echo"), 0); });
    QObject::connect(&echo, &bridge::MqttClient::message, [&](const QString&, const QByteArray&) {
        echoed = Clock::now();
        ++echoes;
    });
    echo.start();
    if (!spin([&] { return echo.isConnected(); })) {
        std::fprintf(stderr, "bench_bridge: echo client did not connect\n");
        return 1;
    }
    // Let the subscription settle.
    for (int i = 0; i < 50 && echoes == 0; ++i) {
        rig.client->publish(QStringLiteral("bench/echo"), "x");
        spin([&] { return echoes > 0; });
    }

    Clock::time_point reported;
    rig.hid.onSend = [&](int) { reported = Clock::now(); };
    std::vector<double> roundTrip, bridged;
    const QString topic = rig.topic(QStringLiteral("modul/1/set"));
    for (int i = 0; i < n; ++i) {
        const int before = echoes;
        const auto t0 = Clock::now();
        rig.client->publish(QStringLiteral("bench/echo"), "x");
        if (!spin([&] { return echoes > before; }))
            return 1;
        roundTrip.push_back(std::chrono::duration<double, std::micro>(echoed - t0).count());

        const std::size_t sent = rig.hid.sent.size();
        const QByteArray colour =
            QStringLiteral(R"({"state":"ON","color":{"r":%1,"g":%2,"b":7}})").arg(i % 256).arg(i / 256).toUtf8();
        const auto t1 = Clock::now();
        rig.client->publish(topic, colour);
        if (!spin([&] { return rig.hid.sent.size() >= sent + 3; }))
            return 1;
        bridged.push_back(std::chrono::duration<double, std::micro>(reported - t1).count());
    }

    const double rtMedian = percentile(roundTrip, 0.5), rtP99 = percentile(roundTrip, 0.99);
    const double brMedian = percentile(bridged, 0.5), brP99 = percentile(bridged, 0.99);
    QTextStream out(stdout);
    out << QStringLiteral("%1 colour commands on loopback (µs)\n").arg(n);
    out << QStringLiteral("  publish → subscribe round trip   median %1   p99 %2\n").arg(rtMedian, 0, 'f', 1).arg(rtP99, 0, 'f', 1);
    out << QStringLiteral("  publish → report at transmitter  median %1   p99 %2\n").arg(brMedian, 0, 'f', 1).arg(brP99, 0, 'f', 1);
    out << QStringLiteral("  ratio                            median %1×  p99 %2×  (goal: median ≤ 1.5×) %3\n")
               .arg(brMedian / rtMedian, 0, 'f', 2)
               .arg(brP99 / rtP99, 0, 'f', 2)
               .arg(brMedian <= 1.5 * rtMedian ? QStringLiteral("erreicht") : QStringLiteral("VERFEHLT"));
    out.flush();
    rig.bridge->stop();
    return 0;
}
