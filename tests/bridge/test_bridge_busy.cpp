// The bridge while another program holds the transmitter: colours wait in its queue (the
// newest per light), "sender" stays online, and they go out once the transmitter is free.
#include "tests/bridge/BridgeRig.h"
#include "tests/support/TestRegistry.h"
#include "link/DeviceLock.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestBridgeBusy : public QObject {
    Q_OBJECT
private slots:
    void coloursWaitAndTheNewestGoesOut();
};

void TestBridgeBusy::coloursWaitAndTheNewestGoesOut()
{
    QTemporaryDir dir;
    const QString node = dir.filePath(QStringLiteral("hidraw0"));
    QFile f(node);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();

    BridgeRig rig;
    QVERIFY(rig.start(false));
    rig.bridge->transmitter().setLockFolder(dir.path());
    FakeHidBackend::Device d;
    d.info.vendorId = 0x16C0;
    d.info.productId = 0x05DF;
    d.product = QStringLiteral("RU5-Dadezuviriz");
    d.lockPath = node;
    rig.transmitter = rig.hid.plug(d);
    emit rig.watcher.devicesChanged();
    QVERIFY(!rig.client->waitFor(rig.topic(QStringLiteral("sender")), [](const QByteArray& p) { return p == "online"; })
                 .isNull());

    const qsizetype senderBefore = rig.client->messagesOn(rig.topic(QStringLiteral("sender"))).size();
    DeviceLock other(node, dir.path(), QStringLiteral("tintaro-send"));
    QVERIFY(other.tryAcquire());
    rig.mark();
    rig.client->publish(rig.topic(QStringLiteral("modul/2/set")), R"({"state":"ON","color":{"r":10,"g":20,"b":30}})");
    rig.client->publish(rig.topic(QStringLiteral("modul/2/set")), R"({"color":{"r":1,"g":2,"b":3}})");
    rig.client->publish(rig.topic(QStringLiteral("modul/3/set")), R"({"state":"ON","color":{"r":4,"g":5,"b":6}})");
    // Messages of one client arrive in order: once module 3's waits, module 2's newest colour
    // has replaced its first one.
    QVERIFY(QTest::qWaitFor([&] { return rig.bridge->pending() == 2; }, 5000));
    QCOMPARE(rig.reports(), QStringList());
    other.release();
    QVERIFY(rig.waitDone(2));
    QCOMPARE(rig.reports(), (QStringList{"00 10 88 01 00 00 00", "00 10 89 02 00 00 00", "00 10 8a 03 00 00 00",
                                         "00 10 ac 04 00 00 00", "00 10 ad 05 00 00 00", "00 10 ae 06 00 00 00"}));
    // The transmitter was there all along: "sender" never went offline.
    for (const auto& m : rig.client->messagesOn(rig.topic(QStringLiteral("sender"))).mid(senderBefore))
        QCOMPARE(m.payload, QByteArray("online"));
}

TINTARO_REGISTER_TEST(TestBridgeBusy);
#include "test_bridge_busy.moc"
