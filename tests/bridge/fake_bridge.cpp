// Not a test: tintaro-bridge over the fake transmitter, for trying it by hand with a broker and
// mosquitto_pub. Every report the transmitter would get is printed on standard output.
//   fake_bridge CONFIG-FILE
#include "Bridge.h"
#include "tests/support/FakeHidBackend.h"
#include "link/DeviceWatcher.h"

#include <QCoreApplication>
#include <QTextStream>
#include <QTimer>

namespace {

class PrintingFakeHid : public FakeHidBackend {
public:
    Result<void, int> sendFeatureReport(const HidDeviceInfo& device, const std::uint8_t* data, int length) override
    {
        QTextStream out(stdout);
        for (int i = 0; i < length; ++i)
            out << QStringLiteral("%1 ").arg(data[i], 2, 16, QLatin1Char('0'));
        out << '\n';
        return FakeHidBackend::sendFeatureReport(device, data, length);
    }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        QTextStream(stderr) << "fake_bridge CONFIG-FILE\n";
        return 2;
    }
    const auto loaded = bridge::loadConfig(QString::fromLocal8Bit(argv[1]), true);
    const auto config = loaded ? bridge::finishConfig(*loaded, {}, QStringLiteral("fake")) : loaded;
    if (!config) {
        QTextStream(stderr) << config.error() << '\n';
        return 2;
    }
    PrintingFakeHid hid;
    hid.plugTransmitter();
    DeviceWatcher watcher;
    bridge::BridgeSetup setup;
    setup.version = QStringLiteral("fake");
    if (!config->passwordFile.isEmpty())
        if (const auto pw = bridge::readPasswordFile(config->passwordFile))
            setup.password = *pw;
    bridge::Bridge b(*config, setup, hid, &watcher);
    if (const auto started = b.start(); !started) {
        QTextStream(stderr) << started.error() << '\n';
        return 2;
    }
    return app.exec();
}
