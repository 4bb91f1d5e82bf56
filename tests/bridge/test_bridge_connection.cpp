// The connection: broker restarts, TLS with a password and a client certificate, and the last
// will of a bridge process that is killed.
#include "tests/bridge/BridgeRig.h"
#include "tests/support/TestRegistry.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <sys/stat.h>

namespace {

// An empty configuration file (--config takes regular files only).
QString emptyConfig(const Broker& broker)
{
    return writeTestFile(broker.dir() + QStringLiteral("/empty.conf"), QByteArray(), 0644);
}

// Starts the bridge program on the broker under the node name, with an empty configuration.
void startBridge(QProcess& process, const Broker& broker, const QString& node, const QStringList& more = {})
{
    process.start(QStringLiteral(TINTARO_BRIDGE_BINARY),
                  QStringList{QStringLiteral("--config"), emptyConfig(broker), QStringLiteral("--broker"),
                              QStringLiteral("127.0.0.1:%1").arg(broker.port()), QStringLiteral("--node"), node} +
                      more);
}

} // namespace

class TestBridgeConnection : public QObject {
    Q_OBJECT
private slots:
    void brokerRestart();
    void tlsWithPasswordAndCertificate_data();
    void tlsWithPasswordAndCertificate();
    void lastWillOnKill();
    void offlineOnTerm();
    void virtualTransmitterIsUsable();
    void everyFailureIsRetried_data();
    void everyFailureIsRetried();
    void tlsBrokerRestart();
    void clientIdTakenOver();
};

void TestBridgeConnection::brokerRestart()
{
    BridgeRig rig;
    QVERIFY(rig.start());
    QVERIFY(rig.command(QStringLiteral("modul/3/set"), R"({"state":"ON","color":{"r":3,"g":3,"b":3}})"));
    rig.client.reset();
    rig.broker.stop();
    QVERIFY(QTest::qWaitFor([&] { return !rig.bridge->client().isConnected(); }, 5000));
    // The broker comes back empty (no persistence): all it knows, the bridge tells it again.
    QVERIFY(rig.broker.start());
    QElapsedTimer back;
    back.start();
    QVERIFY(QTest::qWaitFor([&] { return rig.bridge->client().isConnected(); }, 5000));
    qInfo() << "plain connection back" << back.elapsed() << "ms after the broker was";
    TestClient fresh;
    QVERIFY(fresh.connectTo(rig.broker.port()));
    QVERIFY(fresh.subscribe(QStringLiteral("#")));
    QCOMPARE(fresh.waitFor(rig.topic(QStringLiteral("status")), [](const QByteArray& p) { return p == "online"; }, 10000),
             QByteArray("online"));
    QCOMPARE(fresh.waitFor(rig.topic(QStringLiteral("sender"))), QByteArray("online"));
    QVERIFY(!fresh.waitFor(QStringLiteral("homeassistant/light/testnode/modul_3/config")).isNull());
    QCOMPARE(fresh.waitFor(rig.topic(QStringLiteral("modul/3/state"))),
             QByteArray(R"({"brightness":255,"color":{"b":3,"g":3,"r":3},"color_mode":"rgb","effect":"Feste Farbe","state":"ON"})"));
    // And it listens again.
    rig.clearReports();
    fresh.publish(rig.topic(QStringLiteral("modul/3/set")), R"({"state":"OFF"})");
    QVERIFY(QTest::qWaitFor([&] { return rig.reports().size() == 3; }, 5000));
}

void TestBridgeConnection::tlsWithPasswordAndCertificate_data()
{
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<bool>("clientCertificate");
    QTest::addColumn<bool>("online");
    QTest::newRow("right password and certificate") << QByteArray("geheim 1\n") << true << true;
    QTest::newRow("wrong password") << QByteArray("falsch\n") << true << false;
    QTest::newRow("no client certificate") << QByteArray("geheim 1\n") << false << false;
}

void TestBridgeConnection::tlsWithPasswordAndCertificate()
{
    QFETCH(QByteArray, password);
    QFETCH(bool, clientCertificate);
    QFETCH(bool, online);
    BridgeRig rig;
    const Broker::Secure secure{QStringLiteral("bruecke"), QStringLiteral("geheim 1"), true};
    QVERIFY(rig.broker.start(&secure));
    rig.config.port = rig.broker.tlsPort();
    rig.config.username = secure.user;
    rig.config.tlsCa = rig.broker.caFile();
    if (clientCertificate) {
        rig.config.tlsCert = rig.broker.clientCert();
        rig.config.tlsKey = rig.broker.clientKey();
    }
    const QString file = writeTestFile(rig.broker.dir() + QStringLiteral("/bridge.pw"), password, 0600);
    const auto read = bridge::readPasswordFile(file);
    QVERIFY(read);
    rig.setup.password = *read;
    if (online) {
        QVERIFY2(rig.start(), qPrintable(rig.broker.log()));
        QVERIFY(rig.command(QStringLiteral("modul/0/set"), R"({"state":"ON","color":{"r":1,"g":2,"b":3}})"));
        QCOMPARE(rig.reports().size(), 3);
        return;
    }
    QVERIFY(!rig.start());
    QVERIFY(!rig.bridge->client().isConnected());
    QCOMPARE(rig.client->messagesOn(rig.topic(QStringLiteral("status"))).size(), 0);
}

void TestBridgeConnection::lastWillOnKill()
{
    Broker broker;
    QVERIFY(broker.start());
    TestClient client;
    QVERIFY(client.connectTo(broker.port()));
    QVERIFY(client.subscribe(QStringLiteral("tintaro/killnode/status")));
    QProcess bridgeProcess;
    bridgeProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    startBridge(bridgeProcess, broker, QStringLiteral("killnode"));
    QVERIFY(bridgeProcess.waitForStarted());
    QCOMPARE(client.waitFor(QStringLiteral("tintaro/killnode/status"), {}, 10000), QByteArray("online"));
    bridgeProcess.kill();  // SIGKILL: the bridge says nothing, the broker speaks its will
    bridgeProcess.waitForFinished();
    QCOMPARE(client.waitFor(QStringLiteral("tintaro/killnode/status"), [](const QByteArray& p) { return p == "offline"; }),
             QByteArray("offline"));
}

void TestBridgeConnection::offlineOnTerm()
{
    Broker broker;
    QVERIFY(broker.start());
    TestClient client;
    QVERIFY(client.connectTo(broker.port()));
    QVERIFY(client.subscribe(QStringLiteral("tintaro/termnode/status")));
    QProcess bridgeProcess;
    startBridge(bridgeProcess, broker, QStringLiteral("termnode"));
    QVERIFY(bridgeProcess.waitForStarted());
    QCOMPARE(client.waitFor(QStringLiteral("tintaro/termnode/status"), {}, 10000), QByteArray("online"));
    bridgeProcess.terminate();
    QVERIFY(bridgeProcess.waitForFinished(5000));
    QCOMPARE(bridgeProcess.exitStatus(), QProcess::NormalExit);
    QCOMPARE(bridgeProcess.exitCode(), 0);
    QCOMPARE(client.waitFor(QStringLiteral("tintaro/termnode/status"), [](const QByteArray& p) { return p == "offline"; }),
             QByteArray("offline"));
    // The bridge said it itself, before it disconnected: the log shows no lost connection.
    QVERIFY2(!bridgeProcess.readAllStandardError().contains("getrennt"), "");
}

// The program itself with --virtual: the emulated transmitter has no device node, so it must not
// be put through the check that a real one opens; it is announced usable and takes a colour.
void TestBridgeConnection::virtualTransmitterIsUsable()
{
    Broker broker;
    QVERIFY(broker.start());
    TestClient client;
    QVERIFY(client.connectTo(broker.port()));
    QVERIFY(client.subscribe(QStringLiteral("tintaro/virtnode/#")));
    QProcess bridgeProcess;
    startBridge(bridgeProcess, broker, QStringLiteral("virtnode"), {QStringLiteral("--virtual")});
    QVERIFY(bridgeProcess.waitForStarted());
    QCOMPARE(client.waitFor(QStringLiteral("tintaro/virtnode/sender"), [](const QByteArray& p) { return p == "online"; }, 10000),
             QByteArray("online"));
    client.publish(QStringLiteral("tintaro/virtnode/modul/2/set"), R"({"state":"ON","color":{"r":200,"g":10,"b":30}})");
    const QByteArray state = client.waitFor(QStringLiteral("tintaro/virtnode/modul/2/state"),
                                            [](const QByteArray& p) { return p.contains("200"); }, 10000);
    QVERIFY2(state.contains(R"("state":"ON")"), state.constData());
    QVERIFY(client.messagesOn(QStringLiteral("tintaro/virtnode/error")).isEmpty());
    bridgeProcess.terminate();
    QVERIFY(bridgeProcess.waitForFinished(5000));
}

void TestBridgeConnection::everyFailureIsRetried_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("nobody listens") << "refused" << "Verbindung abgelehnt (läuft der Broker, stimmt der Port?)";
    QTest::newRow("CA that did not sign the broker") << "untrusted" << "dem Zertifikat des Brokers wird nicht vertraut (tls_ca prüfen)";
    QTest::newRow("certificate for another host name") << "hostname" << "der Rechnername passt nicht zum Zertifikat des Brokers";
    QTest::newRow("TLS against the plain port") << "plain" << "kein TLS-Server an diesem Port";
}

void TestBridgeConnection::everyFailureIsRetried()
{
    // Each failure is retried on the back-off, however the attempt failed, with its reason;
    // once the cause is gone the bridge connects on its next step.
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    BridgeRig rig;
    const Broker::Secure secure{QStringLiteral("u"), QStringLiteral("p"), false};
    QVERIFY(rig.broker.start(&secure));
    rig.config.username = secure.user;
    rig.setup.password = secure.password.toUtf8();
    rig.config.tlsCa = rig.broker.caFile();
    rig.config.port = rig.broker.tlsPort();
    if (kind == QLatin1String("refused")) {
        rig.config.tlsCa.clear();
        rig.config.port = freePort();
    } else if (kind == QLatin1String("untrusted")) {
        rig.config.tlsCa = rig.broker.clientCert();  // a certificate, but not the broker's CA
    } else if (kind == QLatin1String("hostname")) {
        rig.config.host = QStringLiteral("localhost");  // the broker's certificate names 127.0.0.1 only
    } else {
        rig.config.port = rig.broker.port();
    }
    QVERIFY(!rig.start());
    QVERIFY2(QTest::qWaitFor([&] { return rig.bridge->client().attempts() >= 4; }, 10000),
             qPrintable(QString::number(rig.bridge->client().attempts())));
    QCOMPARE(rig.bridge->client().problem(), reason);
    QVERIFY(!rig.bridge->client().isConnected());
}

void TestBridgeConnection::tlsBrokerRestart()
{
    // After the broker restarts, a TLS connection comes back on the next back-off step as a
    // plain one does (it used to wait about 30 s for the library's own timeout).
    BridgeRig rig;
    const Broker::Secure secure{QStringLiteral("u"), QStringLiteral("p"), false};
    QVERIFY(rig.broker.start(&secure));
    rig.config.username = secure.user;
    rig.setup.password = secure.password.toUtf8();
    rig.config.tlsCa = rig.broker.caFile();
    rig.config.port = rig.broker.tlsPort();
    QVERIFY2(rig.start(), qPrintable(rig.broker.log()));
    rig.client.reset();
    rig.broker.stop();
    QVERIFY(QTest::qWaitFor([&] { return !rig.bridge->client().isConnected(); }, 5000));
    QVERIFY(rig.broker.start(&secure));
    QElapsedTimer back;
    back.start();
    QVERIFY(QTest::qWaitFor([&] { return rig.bridge->client().isConnected(); }, 5000));
    qInfo() << "TLS connection back" << back.elapsed() << "ms after the broker was";
}

void TestBridgeConnection::clientIdTakenOver()
{
    // Two bridges with one node name take the client id from each other: the log says so and
    // the back-off grows instead of reconnecting at once each time.
    BridgeRig rig;
    rig.setup.reconnectFirstMs = 50;
    rig.setup.reconnectMaxMs = 800;
    QVERIFY(rig.start());
    FakeHidBackend otherHid;
    DeviceWatcher otherWatcher;
    bridge::Bridge other(rig.config, rig.setup, otherHid, &otherWatcher);
    QVERIFY(other.start());
    QSignalSpy reconnects(&rig.bridge->client(), &bridge::MqttClient::connected);
    const QString id = QStringLiteral("tintaro-bridge-testnode");
    const auto named = [&](const bridge::MqttClient& c) { return c.problem().contains(id); };
    QVERIFY(QTest::qWaitFor([&] { return named(rig.bridge->client()) || named(other.client()); }, 10000));
    QVERIFY2(rig.bridge->client().problem().contains(QLatin1String("derselben Kennung")) ||
                 other.client().problem().contains(QLatin1String("derselben Kennung")),
             qPrintable(rig.bridge->client().problem() + other.client().problem()));
    // With the back-off at 800 ms, 3 s see a handful of connections, not one per 50 ms.
    reconnects.clear();
    QTest::qWait(3000);
    QVERIFY2(reconnects.size() <= 6, qPrintable(QString::number(reconnects.size())));
    other.stop();
}

TINTARO_REGISTER_TEST(TestBridgeConnection);
#include "test_bridge_connection.moc"
