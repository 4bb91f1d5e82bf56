// The connection: broker restarts, TLS with a password and a client certificate, and the last
// will of a bridge process that is killed.
#include "tests/bridge/BridgeRig.h"
#include "tests/support/TestRegistry.h"

#include <QFile>
#include <QProcess>
#include <QTest>

#include <sys/stat.h>

namespace {

QString writeFile(const QString& path, const QByteArray& content, int mode)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return QString();
    f.write(content);
    f.close();
    ::chmod(QFile::encodeName(path).constData(), mode_t(mode));
    return path;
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
    const QString file = writeFile(rig.broker.dir() + QStringLiteral("/bridge.pw"), password, 0600);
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
    bridgeProcess.start(QStringLiteral(TINTARO_BRIDGE_BINARY),
                        {QStringLiteral("--config"), QStringLiteral("/dev/null"), QStringLiteral("--broker"),
                         QStringLiteral("127.0.0.1:%1").arg(broker.port()), QStringLiteral("--node"),
                         QStringLiteral("killnode")});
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
    bridgeProcess.start(QStringLiteral(TINTARO_BRIDGE_BINARY),
                        {QStringLiteral("--config"), QStringLiteral("/dev/null"), QStringLiteral("--broker"),
                         QStringLiteral("127.0.0.1:%1").arg(broker.port()), QStringLiteral("--node"),
                         QStringLiteral("termnode")});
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

TINTARO_REGISTER_TEST(TestBridgeConnection);
#include "test_bridge_connection.moc"
