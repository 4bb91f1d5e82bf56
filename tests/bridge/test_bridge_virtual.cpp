// tintaro-bridge --virtual as its own process against a real broker: the lights' states come
// from the emulated modules the frames reached.
#include "tests/bridge/BridgeRig.h"
#include "tests/bridge/MqttRig.h"
#include "tests/support/TestRegistry.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

#include <memory>

namespace {

const QString Node = QStringLiteral("virtnode");

QString topic(const QString& rest)
{
    // The prefix must match the "node = virtnode" line of the config written below; otherwise the
    // client waits on topics the bridge never uses.
    return QStringLiteral("tintaro/virtnode/") + rest;
}

// The bridge process on the broker with emulated modules; stopped with SIGTERM at the end.
class VirtualBridge {
public:
    // Writes a config with the broker's port and repeat 1 into the broker's folder, then starts
    // the bridge binary with --config and --virtual. The bridge's standard error is forwarded to
    // the test's own, and standard output stays in the QProcess.
    explicit VirtualBridge(const Broker& broker)
    {
        const QString config = writeTestFile(broker.dir() + QStringLiteral("/virtual.conf"),
                                             "[mqtt]\nbroker = 127.0.0.1:" + QByteArray::number(broker.port()) +
                                                 "\nnode = virtnode\n[sender]\nrepeat = 1\n",
                                             0644);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral(TINTARO_BRIDGE_BINARY),
                      {QStringLiteral("--config"), config, QStringLiteral("--virtual")});
    }
    // terminate() sends SIGTERM. If the bridge has not ended within 5 s it is killed, and the
    // final wait makes sure the process has ended before the QProcess is destroyed.
    ~VirtualBridge()
    {
        process.terminate();
        if (!process.waitForFinished(5000))
            process.kill();
        process.waitForFinished();
    }
    QProcess process;
};

// A broker with a client that hears everything of the bridge's node, and the bridge once started.
struct VirtualRig {
    // Members are destroyed in reverse order, so the bridge stops first, then the client, and the
    // broker last, while the others still have something to connect to.
    Broker broker;
    TestClient client;
    std::unique_ptr<VirtualBridge> bridge;

    // Subscribes to tintaro/# so the client hears every topic of every node, including retained
    // messages.
    bool startBroker()
    {
        return broker.start() && client.connectTo(broker.port()) && client.subscribe(QStringLiteral("tintaro/#"));
    }
    // Starts the bridge and waits until it says its transmitter is usable.
    bool startBridge()
    {
        // A null result from waitFor means no "online" arrived on the sender topic within 10 s.
        bridge = std::make_unique<VirtualBridge>(broker);
        return bridge->process.waitForStarted() &&
               !client.waitFor(topic(QStringLiteral("sender")), [](const QByteArray& p) { return p == "online"; }, 10000)
                    .isNull();
    }
};

// Compares parsed JSON rather than bytes, so key order and whitespace in the bridge's payload do
// not matter.
bool stateIs(const QByteArray& payload, const char* want)
{
    return QJsonDocument::fromJson(payload) == QJsonDocument::fromJson(want);
}

} // namespace

class TestBridgeVirtual : public QObject {
    Q_OBJECT
private slots:
    void startsDarkWhateverWasRetained();
    void colourToAlleShowsInEveryModule();
    void storedSequenceChosenAsEffect();
};

void TestBridgeVirtual::startsDarkWhateverWasRetained()
{
    // An earlier run left module 2 red and on. Emulated modules hold nothing at start: the
    // state says so, and a brightness alone lights the module white, as it then does.
    VirtualRig rig;
    // The retained state is published with QoS 1 and awaited before the bridge starts, so the
    // broker holds it when the bridge subscribes. clear() drops that copy so it cannot satisfy a
    // later wait.
    QVERIFY(rig.startBroker());
    TestClient& client = rig.client;
    client.publish(topic(QStringLiteral("modul/2/state")),
                   R"({"brightness":255,"color":{"b":0,"g":0,"r":255},"color_mode":"rgb","effect":"Feste Farbe","state":"ON"})",
                   true, 1);
    QVERIFY(!client.waitFor(topic(QStringLiteral("modul/2/state"))).isNull());
    client.clear();

    // The bridge is started directly rather than through startBridge, so the state can be checked
    // before the "online" message on the sender topic.
    VirtualBridge bridge(rig.broker);
    QVERIFY(bridge.process.waitForStarted());
    const char* dark =
        R"({"brightness":255,"color":{"b":255,"g":255,"r":255},"color_mode":"rgb","effect":"Feste Farbe","state":"OFF"})";
    // The predicate passes over any other payload on the topic, such as the retained red state, so
    // only the bridge's dark state ends the wait.
    QVERIFY(!client.waitFor(topic(QStringLiteral("modul/2/state")), [&](const QByteArray& p) { return stateIs(p, dark); },
                            10000)
                 .isNull());
    QVERIFY(!client.waitFor(topic(QStringLiteral("sender")), [](const QByteArray& p) { return p == "online"; }).isNull());

    client.clear();
    // Only a brightness is sent; the expected state switches on, keeps the white colour and takes
    // brightness 128.
    client.publish(topic(QStringLiteral("modul/2/set")), R"({"brightness":128})");
    const QByteArray state = client.waitFor(topic(QStringLiteral("modul/2/state")));
    QVERIFY2(stateIs(state,
                     R"({"brightness":128,"color":{"b":255,"g":255,"r":255},"color_mode":"rgb","effect":"Feste Farbe","state":"ON"})"),
             state.constData());
}

void TestBridgeVirtual::colourToAlleShowsInEveryModule()
{
    VirtualRig rig;
    QVERIFY(rig.startBroker());
    QVERIFY(rig.startBridge());
    TestClient& client = rig.client;
    // Module 4 is given a colour of its own first; "alle" then reaches it as every other.
    client.publish(topic(QStringLiteral("modul/4/set")), R"({"color":{"r":0,"g":0,"b":90}})");
    // Waiting for module 4's blue state makes sure its own colour is in place before "alle"
    // overwrites it.
    QVERIFY(!client.waitFor(topic(QStringLiteral("modul/4/state")), [](const QByteArray& p) {
                       return stateIs(p, R"({"brightness":255,"color":{"b":90,"g":0,"r":0},"color_mode":"rgb","effect":"Feste Farbe","state":"ON"})");
                   }).isNull());
    client.clear();
    client.publish(topic(QStringLiteral("modul/alle/set")),
                   R"({"state":"ON","color":{"r":255,"g":64,"b":0},"brightness":200})");
    const char* orange =
        R"({"brightness":200,"color":{"b":0,"g":64,"r":255},"color_mode":"rgb","effect":"Feste Farbe","state":"ON"})";
    // Seven modules plus the "alle" topic itself must all report orange, module 4 included, so the
    // earlier blue must not survive.
    for (const char* m : {"0", "1", "2", "3", "4", "5", "6", "alle"}) {
        const QByteArray state = client.waitFor(topic(QStringLiteral("modul/%1/state").arg(QLatin1String(m))));
        QVERIFY2(stateIs(state, orange), qPrintable(QString::fromLatin1(m) + QStringLiteral(": ") + QString::fromUtf8(state)));
    }
}

void TestBridgeVirtual::storedSequenceChosenAsEffect()
{
    VirtualRig rig;
    QVERIFY(rig.startBroker());
    QVERIFY(rig.startBridge());
    TestClient& client = rig.client;
    // Slot 2 with "speichern" stores the sequence without playing it; the result topic must say
    // "ok" before the effect is chosen.
    const QJsonObject request{{"slot", 2}, {"then", "speichern"}, {"rgb", QString::fromUtf8(oneStepSequence(0, 10, 20, 30))}};
    client.publish(topic(QStringLiteral("modul/1/upload")), QJsonDocument(request).toJson());
    const QByteArray result = client.waitFor(topic(QStringLiteral("modul/1/upload/result")));
    QCOMPARE(QJsonDocument::fromJson(result).object().value("result").toString(), QStringLiteral("ok"));
    client.clear();
    // "Sequenz 2" selects the sequence stored in slot 2. The expected state carries that effect
    // name with white at full brightness.
    client.publish(topic(QStringLiteral("modul/1/set")), R"({"effect":"Sequenz 2"})");
    const QByteArray state = client.waitFor(topic(QStringLiteral("modul/1/state")));
    QVERIFY2(stateIs(state,
                     R"({"brightness":255,"color":{"b":255,"g":255,"r":255},"color_mode":"rgb","effect":"Sequenz 2","state":"ON"})"),
             state.constData());
}

TINTARO_REGISTER_TEST(TestBridgeVirtual);
#include "test_bridge_virtual.moc"
