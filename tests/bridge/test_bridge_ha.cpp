// The bridge as Home Assistant drives it: transitions and flashes, a colour wheel dragged over a
// transmitter that needs 28 ms per report, and commands someone left retained.
#include "tests/bridge/BridgeRig.h"
#include "tests/support/TestRegistry.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

// The channel values of the reports, three at a time ("134,0,33"); set-mode frames (channel 3)
// as "mode 128".
QStringList levels(const QStringList& reports)
{
    QStringList out;
    QStringList triple;
    for (const QString& r : reports) {
        const QStringList bytes = r.split(u' ');
        const int address = bytes.at(2).toInt(nullptr, 16) & 0x1f;
        const int value = bytes.at(3).toInt(nullptr, 16);
        if (address % 4 == 3) {
            out << QStringLiteral("mode %1").arg(value);
            continue;
        }
        triple << QString::number(value);
        if (triple.size() == 3) {
            out << triple.join(u',');
            triple.clear();
        }
    }
    return out;
}

// Whether `got` is `possible` with some entries left out, in order, ending with its last one.
bool stepsOf(const QStringList& got, const QStringList& possible)
{
    qsizetype i = 0;
    for (const QString& g : got) {
        while (i < possible.size() && possible[i] != g)
            ++i;
        if (i == possible.size())
            return false;
        ++i;
    }
    return !got.isEmpty() && got.last() == possible.last();
}

QByteArray colour(int r, int g, int b)
{
    return QStringLiteral(R"({"state":"ON","color":{"r":%1,"g":%2,"b":%3}})").arg(r).arg(g).arg(b).toUtf8();
}

} // namespace

class TestBridgeHa : public QObject {
    Q_OBJECT
private slots:
    void transitionFades_data();
    void transitionFades();
    void newerCommandEndsTheFade();
    void flashBlinksAndReturns();
    void retainedCommandsAreIgnored();
    void newestWinsWithASlowTransmitter();
};

void TestBridgeHa::transitionFades_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QByteArray>("state");
    // 0.3 s: three steps of 100 ms from 200,0,0 (truncated toward the start).
    QTest::newRow("colour") << QByteArray(R"({"color":{"r":0,"g":0,"b":100},"transition":0.3})")
                            << QStringList{"134,0,33", "67,0,66", "0,0,100"}
                            << QByteArray(R"({"brightness":255,"color":{"b":100,"g":0,"r":0},"color_mode":"rgb","effect":"Feste Farbe","state":"ON"})");
    // Home Assistant's own "off with transition": the light fades out and says OFF.
    QTest::newRow("off") << QByteArray(R"({"state":"OFF","transition":0.4})")
                         << QStringList{"150,0,0", "100,0,0", "50,0,0", "0,0,0"}
                         << QByteArray(R"({"brightness":255,"color":{"b":0,"g":0,"r":200},"color_mode":"rgb","effect":"Feste Farbe","state":"OFF"})");
}

void TestBridgeHa::transitionFades()
{
    QFETCH(QByteArray, command);
    QFETCH(QStringList, steps);
    QFETCH(QByteArray, state);
    BridgeRig rig;
    QVERIFY(rig.start());
    QVERIFY(rig.command(QStringLiteral("modul/0/set"), colour(200, 0, 0)));
    rig.clearReports();
    rig.client->clear();
    rig.client->publish(rig.topic(QStringLiteral("modul/0/set")), command);
    QCOMPARE(rig.client->waitFor(rig.topic(QStringLiteral("modul/0/state")), [&](const QByteArray& p) { return p == state; }),
             state);
    QVERIFY(QTest::qWaitFor([&] { return levels(rig.reports()).value(levels(rig.reports()).size() - 1) == steps.last(); }));
    // Steps come from the fade only (a busy event loop may skip one), never more than ten a second.
    QVERIFY2(stepsOf(levels(rig.reports()), steps), qPrintable(levels(rig.reports()).join(u' ')));
    QVERIFY(levels(rig.reports()).size() >= 2);
    QCOMPARE(rig.client->last(rig.topic(QStringLiteral("error"))), QByteArray());
}

void TestBridgeHa::newerCommandEndsTheFade()
{
    BridgeRig rig;
    QVERIFY(rig.start());
    QVERIFY(rig.command(QStringLiteral("modul/3/set"), colour(0, 0, 0)));
    rig.clearReports();
    rig.client->publish(rig.topic(QStringLiteral("modul/3/set")), R"({"color":{"r":250,"g":0,"b":0},"transition":60})");
    QVERIFY(QTest::qWaitFor([&] { return !rig.reports().isEmpty(); }));
    rig.client->publish(rig.topic(QStringLiteral("modul/3/set")), colour(1, 2, 3));
    const QByteArray last = R"({"brightness":255,"color":{"b":3,"g":2,"r":1},"color_mode":"rgb","effect":"Feste Farbe","state":"ON"})";
    QCOMPARE(rig.client->waitFor(rig.topic(QStringLiteral("modul/3/state")), [&](const QByteArray& p) { return p == last; }),
             last);
    const int sent = int(rig.reports().size());
    // A second later the fade has not come back.
    QTest::qWait(1000);
    QCOMPARE(rig.reports().size(), sent);
    QCOMPARE(levels(rig.reports()).last(), QStringLiteral("1,2,3"));
}

void TestBridgeHa::flashBlinksAndReturns()
{
    BridgeRig rig;
    QVERIFY(rig.start());
    QVERIFY(rig.command(QStringLiteral("modul/1/set"), colour(0, 40, 0)));
    rig.clearReports();
    rig.client->clear();
    // Short: 2 s, half a second on and off each; in the command's colour, then back to green.
    rig.client->publish(rig.topic(QStringLiteral("modul/1/set")), R"({"state":"ON","flash":"short","color":{"r":90,"g":0,"b":0}})");
    const QByteArray green = R"({"brightness":255,"color":{"b":0,"g":40,"r":0},"color_mode":"rgb","effect":"Feste Farbe","state":"ON"})";
    QVERIFY(QTest::qWaitFor([&] { return levels(rig.reports()).size() >= 5; }, 6000));
    QCOMPARE(levels(rig.reports()), (QStringList{"90,0,0", "0,0,0", "90,0,0", "0,0,0", "0,40,0"}));
    QCOMPARE(rig.client->waitFor(rig.topic(QStringLiteral("modul/1/state"))), green);
    QCOMPARE(rig.bridge->lightState(1).color, (std::array<int, 3>{0, 40, 0}));
}

void TestBridgeHa::retainedCommandsAreIgnored()
{
    BridgeRig rig;
    QVERIFY(rig.broker.start());
    {
        TestClient earlier;
        QVERIFY(earlier.connectTo(rig.broker.port()));
        earlier.publish(rig.topic(QStringLiteral("modul/2/set")), colour(5, 5, 5), true, 1);
        earlier.publish(rig.topic(QStringLiteral("modul/6/upload")),
                        QJsonDocument(QJsonObject{{"slot", 1}, {"rgb", QString::fromUtf8(oneStepSequence(0, 9, 9, 9))}})
                            .toJson(),
                        true, 1);
        QVERIFY(earlier.subscribe(rig.topic(QStringLiteral("modul/6/upload"))));
        QVERIFY(!earlier.waitFor(rig.topic(QStringLiteral("modul/6/upload"))).isNull());
    }
    QVERIFY(rig.start());
    // A fresh command runs; what was left retained did not.
    QVERIFY(rig.command(QStringLiteral("modul/0/set"), colour(1, 2, 3)));
    QCOMPARE(rig.reports(), (QStringList{"00 10 80 01 00 00 00", "00 10 81 02 00 00 00", "00 10 82 03 00 00 00"}));
    QCOMPARE(rig.client->messagesOn(rig.topic(QStringLiteral("modul/2/state"))).size(), 0);
    QCOMPARE(rig.client->messagesOn(rig.topic(QStringLiteral("modul/6/upload/result"))).size(), 0);
    QCOMPARE(rig.bridge->pending(), 0);
}

void TestBridgeHa::newestWinsWithASlowTransmitter()
{
    // A colour wheel dragged in Home Assistant: 300 colours at full speed, with a transmitter that
    // needs 28 ms per report (84 ms a colour). Sent one by one they would take 25 s; the newest
    // value per light replaces what waits, so only a few go out and the last one is the last sent.
    BridgeRig rig;
    rig.hid.blockMs = 28;
    QVERIFY(rig.start());
    for (int i = 1; i <= 300; ++i)
        rig.client->publish(rig.topic(QStringLiteral("modul/4/set")), colour(i % 256, 7, (300 - i) % 256), false, 1);
    const QByteArray last = R"({"brightness":255,"color":{"b":0,"g":7,"r":44},"color_mode":"rgb","effect":"Feste Farbe","state":"ON"})";
    QCOMPARE(rig.client->waitFor(rig.topic(QStringLiteral("modul/4/state")), [&](const QByteArray& p) { return p == last; },
                                 8000),
             last);
    QVERIFY(QTest::qWaitFor([&] { return rig.bridge->pending() == 0; }));
    const QStringList sent = levels(rig.reports());
    QCOMPARE(sent.last(), QStringLiteral("44,7,0"));
    QVERIFY2(sent.size() < 100, qPrintable(QString::number(sent.size())));
    // The retained state a late client sees is the last command's.
    TestClient late;
    QVERIFY(late.connectTo(rig.broker.port()));
    QVERIFY(late.subscribe(rig.topic(QStringLiteral("modul/4/state"))));
    QCOMPARE(late.waitFor(rig.topic(QStringLiteral("modul/4/state"))), last);
}

TINTARO_REGISTER_TEST(TestBridgeHa);
#include "test_bridge_ha.moc"
