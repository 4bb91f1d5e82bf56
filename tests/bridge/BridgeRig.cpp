/*
 * Runs an in-process bridge against a local broker and the fake HID for bridge tests. start brings
 * up the broker, a client subscribed to both topic prefixes, optionally a plugged fake
 * transmitter, and then the bridge, and waits for the bridge's status and sender messages.
 * Commands are counted through commandDone: mark records the count, and command or waitDone poll
 * until enough more have arrived. reports renders the fake's sent reports as hex, and
 * oneStepSequence builds sequence file text.
 */
#include "tests/bridge/BridgeRig.h"

#include <QTest>

BridgeRig::BridgeRig()
{
    config.host = QStringLiteral("127.0.0.1");
    // The node name matches the prefix topic() builds; reconnect delays of 100 to 400 ms keep
    // retries short.
    config.node = QStringLiteral("testnode");
    setup.version = QStringLiteral("4.1");
    setup.reconnectFirstMs = 100;
    setup.reconnectMaxMs = 400;
}

BridgeRig::~BridgeRig()
{
    // Destroys the bridge before the client, the reverse of member order, and both before the
    // broker, fake HID and watcher.
    bridge.reset();
    client.reset();
}

bool BridgeRig::start(bool withTransmitter)
{
    if (!broker.running() && !broker.start())
        return false;
    // A port of 0 means the broker's own port is used.
    if (config.port == 0)
        config.port = broker.port();
    client = std::make_unique<TestClient>();
    if (!client->connectTo(broker.port()) || !client->subscribe(QStringLiteral("tintaro/#")) ||
        !client->subscribe(QStringLiteral("homeassistant/#")))
        return false;
    // The transmitter is plugged before the bridge exists, so the bridge finds it at start.
    if (withTransmitter)
        transmitter = hid.plugTransmitter();
    bridge = std::make_unique<bridge::Bridge>(config, setup, hid, &watcher);
    QObject::connect(bridge.get(), &bridge::Bridge::commandDone, [this] { ++m_done; });
    if (!bridge->start())
        return false;
    // The sender topic must say "online" with a transmitter and "offline" without one.
    const QByteArray sender = withTransmitter ? "online" : "offline";
    return !client->waitFor(topic(QStringLiteral("status")), [](const QByteArray& p) { return p == "online"; }).isNull() &&
           !client->waitFor(topic(QStringLiteral("sender")), [&](const QByteArray& p) { return p == sender; }).isNull();
}

bool BridgeRig::command(const QString& rest, const QByteArray& payload, int timeoutMs)
{
    mark();
    client->publish(topic(rest), payload);
    return waitDone(1, timeoutMs);
}

bool BridgeRig::waitDone(int count, int timeoutMs)
{
    // For example, with a mark taken at 3 and a count of 1, this waits until m_done reaches 4.
    return QTest::qWaitFor([&] { return m_done >= m_marked + count; }, timeoutMs);
}

QStringList BridgeRig::reports() const
{
    QStringList list;
    for (const auto& r : hid.sent) {
        QStringList bytes;
        for (std::uint8_t b : r.bytes)
            bytes << QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0'));
        list << bytes.join(u' ');
    }
    return list;
}

void BridgeRig::plug()
{
    transmitter = hid.plugTransmitter();
    emit watcher.devicesChanged();
}

void BridgeRig::unplug()
{
    hid.unplug(transmitter);
    emit watcher.devicesChanged();
}

QByteArray oneStepSequence(int modul, int red, int green, int blue)
{
    QByteArray text = "[Header]\nModul=" + QByteArray::number(modul) +
                      "\nCount=1\nSpeed=10\nTS_End=100\nRepeat=0\n[Sequenz]\nTS0=0\nR0=" + QByteArray::number(red) +
                      "\nG0=" + QByteArray::number(green) + "\nB0=" + QByteArray::number(blue) + "\n";
    // Steps 1 to 36 get tick 65536, for 37 steps in all.
    for (int i = 1; i < 37; ++i)
        text += "TS" + QByteArray::number(i) + "=65536\nR" + QByteArray::number(i) + "=0\nG" + QByteArray::number(i) +
                "=0\nB" + QByteArray::number(i) + "=0\n";
    return text;
}
