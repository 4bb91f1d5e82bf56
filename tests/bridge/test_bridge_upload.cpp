// Long jobs: an upload with paced frames keeps the broker connection, commands that arrive
// meanwhile wait (the newest colour per light wins), and a refused upload is reported.
#include "tests/bridge/BridgeRig.h"
#include "tests/support/TestRegistry.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <cerrno>

namespace {

QByteArray uploadCommand(int slot)
{
    return QJsonDocument(QJsonObject{{"slot", slot}, {"then", "abspielen"},
                                     {"rgb", QString::fromUtf8(oneStepSequence(0, 255, 0, 0))}})
        .toJson();
}

QJsonObject json(const QByteArray& payload)
{
    return QJsonDocument::fromJson(payload).object();
}

} // namespace

class TestBridgeUpload : public QObject {
    Q_OBJECT
private slots:
    void keepaliveHeldThroughPacedUpload();
    void newestColourWinsWhileBusy();
    void refusedFramesAreCounted();
};

void TestBridgeUpload::keepaliveHeldThroughPacedUpload()
{
    // 195 paced frames with 80 ms after each: about 16 s, well beyond the time after which the
    // broker drops a silent client (1.5 × the 5 s keepalive; mosquitto 2.0 checks coarsely, a
    // bridge that merely slept through 10 s was still found connected).
    BridgeRig rig;
    rig.setup.keepaliveSeconds = 5;
    rig.config.repeat = 1;
    rig.config.delayMs = 80;
    QVERIFY(rig.start());
    // Halfway through, a colour arrives; it must wait for the upload.
    rig.hid.onSend = [&](int count) {
        if (count == 100)
            rig.client->publish(rig.topic(QStringLiteral("modul/2/set")), R"({"color":{"r":5,"g":6,"b":7}})");
    };
    rig.mark();
    rig.client->publish(rig.topic(QStringLiteral("modul/2/upload")), uploadCommand(1));
    QVERIFY(rig.waitDone(2, 30000));
    const QJsonObject result = json(rig.client->waitFor(rig.topic(QStringLiteral("modul/2/upload/result"))));
    QCOMPARE(result["result"].toString(), QStringLiteral("ok"));
    QCOMPARE(result["checksum"].toString(), QStringLiteral("0x05"));
    QCOMPARE(result["frames"].toInt(), 195);
    // The broker never gave up on the bridge: no last will.
    for (const auto& m : rig.client->messagesOn(rig.topic(QStringLiteral("status"))))
        QCOMPARE(m.payload, QByteArray("online"));
    QVERIFY2(!rig.broker.log().contains(QLatin1String("exceeded timeout")), qPrintable(rig.broker.log()));
    const QStringList reports = rig.reports();
    QCOMPARE(reports.size(), 198);
    // The play frame (0, 2, 2) to module 2 ends the upload; the colour follows it.
    QCOMPARE(reports.mid(194), (QStringList{"00 10 8a 02 00 00 00", "00 10 88 05 00 00 00", "00 10 89 06 00 00 00",
                                            "00 10 8a 07 00 00 00"}));
}

void TestBridgeUpload::newestColourWinsWhileBusy()
{
    BridgeRig rig;
    rig.config.delayMs = 5;
    QVERIFY(rig.start());
    rig.hid.onSend = [&](int count) {
        if (count != 10)
            return;
        // A colour wheel dragged during the upload: fifty colours, then an effect for another
        // module, then the brightness for the first.
        for (int i = 1; i <= 50; ++i)
            rig.client->publish(rig.topic(QStringLiteral("modul/1/set")),
                                QStringLiteral(R"({"state":"ON","color":{"r":%1,"g":0,"b":0}})").arg(i).toUtf8());
        rig.client->publish(rig.topic(QStringLiteral("modul/4/set")), R"({"effect":"Sequenz 1"})");
        rig.client->publish(rig.topic(QStringLiteral("modul/1/set")), R"({"brightness":128})");
    };
    rig.mark();
    rig.client->publish(rig.topic(QStringLiteral("modul/1/upload")), uploadCommand(1));
    QVERIFY(QTest::qWaitFor([&] { return rig.reports().size() >= 388 + 2 + 3 + 1; }, 20000));
    QVERIFY(rig.waitDone(3));
    const QStringList after = rig.reports().mid(388);
    // 388 upload reports (194 frames, each twice), then the play pair, one colour (the 50th at brightness 128: 50 * 128 / 255 = 25), the effect.
    QCOMPARE(after, (QStringList{"00 10 86 02 00 00 00", "00 10 86 02 00 00 00", "00 10 84 19 00 00 00",
                                 "00 10 85 00 00 00 00", "00 10 86 00 00 00 00", "00 10 b3 81 00 00 00"}));
    QCOMPARE(rig.bridge->pending(), 0);
}

void TestBridgeUpload::refusedFramesAreCounted()
{
    BridgeRig rig;
    rig.config.repeat = 1;
    QVERIFY(rig.start());
    rig.hid.onSend = [&](int count) {
        if (count == 50)
            rig.hid.setFailErrno(rig.transmitter, EPIPE);
    };
    rig.mark();
    rig.client->publish(rig.topic(QStringLiteral("modul/0/upload")), uploadCommand(1));
    QVERIFY(rig.waitDone(1, 10000));
    const QJsonObject result = json(rig.client->waitFor(rig.topic(QStringLiteral("modul/0/upload/result"))));
    QCOMPARE(result["result"].toString(), QStringLiteral("incomplete"));
    QCOMPARE(result["frames"].toInt(), 195);
    QCOMPARE(result["not_sent"].toInt(), 145);
    QVERIFY2(result["error"].toString().contains(QLatin1String("SET FEATURE ERROR: Broken pipe (20)")),
             qPrintable(result["error"].toString()));
    const QJsonObject error = json(rig.client->waitFor(rig.topic(QStringLiteral("error"))));
    QCOMPARE(error["topic"].toString(), rig.topic(QStringLiteral("modul/0/upload")));
    QCOMPARE(error["error"].toString(), result["error"].toString());
    QCOMPARE(result["code"].toString(), QStringLiteral("incomplete"));
    QCOMPARE(error["code"].toString(), QStringLiteral("incomplete"));
}

TINTARO_REGISTER_TEST(TestBridgeUpload);
#include "test_bridge_upload.moc"
