// The lights over a real broker: discovery, the frames of each command, the states, "alle",
// the transmitter coming and going, and the messages that are refused.
#include "TintaroSend.h"
#include "tests/bridge/BridgeRig.h"
#include "tests/support/TestRegistry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QTextStream>

#include <cerrno>

namespace {

// Returns an empty object when the payload is not valid JSON or its top level is not an object,
// because QJsonDocument::fromJson then gives a null document. Callers that must tell an absent
// message from an empty one test the raw payload for null first.
QJsonObject json(const QByteArray& payload)
{
    return QJsonDocument::fromJson(payload).object();
}

// tintaro-send over its own fake transmitter; the reports it made, as hex.
QStringList tintaroSend(const QStringList& args, QTemporaryDir& dir)
{
    // A new fake backend with one plugged transmitter for each call, so the returned hex list
    // holds only the reports of this one run of the command-line tool.
    FakeHidBackend fake;
    fake.plugTransmitter();
    QString out, err;
    QTextStream o(&out), e(&err);
    cli::Environment env;
    env.backend = &fake;
    env.out = &o;
    env.err = &e;
    // The toggle file sits in the caller's temporary directory, so each data row starts the tool
    // without a toggle file left over from another run.
    env.toggleFile = dir.filePath(QStringLiteral("toggle"));
    // Every device path counts as openable, so the tool's run never fails on device permissions.
    env.openCheck = [](const QString&) -> Result<void, int> { return {}; };
    // Pauses return at once, so paced sends such as an upload do not slow the test down.
    env.pause = [](int) {};
    // A non-zero exit is only logged with the tool's stderr text. The reports are still returned,
    // and the caller's size check is what fails.
    const int code = cli::runTintaroSend(args, env);
    if (code != 0)
        qWarning().noquote() << "tintaro-send" << args << code << err;
    return fake.sentHex();
}

} // namespace

// Every slot builds its own BridgeRig, with a broker, a fake HID backend, a test client and the
// bridge, so nothing carries over between slots or data rows. The rig's hex reports and the
// messages the client received are what the slots check.
class TestBridgeLights : public QObject {
    Q_OBJECT
private slots:
    void discoveryPayload();
    void frames_data();
    void frames();
    void sameBytesAsTintaroSend_data();
    void sameBytesAsTintaroSend();
    void alleSetsEveryModule();
    void reannouncesOnBirth();
    void adoptsTheRetainedState();
    void transmitterUnplugAndReplug();
    void onlyTheNamedDevice();
    void transmitterThatCannotBeOpened();
    void refused_data();
    void refused();
};

void TestBridgeLights::discoveryPayload()
{
    BridgeRig rig;
    // Module 4 gets a name from the config and module 6 the ATtiny45 variant, so the payloads show
    // a configured name and an effect list cut down to the variant.
    rig.config.modules[4].name = QStringLiteral("Regal");
    rig.config.modules[6].variant = ModuleVariant::ATtiny45;
    QVERIFY(rig.start());
    // waitFor gives a null QByteArray when nothing arrived on the topic in time, and the next
    // check turns that into a failure rather than a parse of nothing.
    const QByteArray payload = rig.client->waitFor(QStringLiteral("homeassistant/light/testnode/modul_4/config"));
    QVERIFY(!payload.isNull());
    const QJsonObject o = json(payload);
    // Comparing the whole key list, in the sorted order QJsonObject::keys returns, fails on any
    // added or dropped field and not only on wrong values.
    QCOMPARE(o.keys(), (QStringList{"availability", "availability_mode", "brightness", "command_topic", "device", "effect",
                                    "effect_list", "flash", "flash_time_long", "flash_time_short", "name", "origin",
                                    "schema", "state_topic", "supported_color_modes", "transition", "unique_id"}));
    QCOMPARE(o["name"].toString(), QStringLiteral("Regal"));
    QCOMPARE(o["unique_id"].toString(), QStringLiteral("tintaro_testnode_modul_4"));
    QCOMPARE(o["schema"].toString(), QStringLiteral("json"));
    QCOMPARE(o["command_topic"].toString(), QStringLiteral("tintaro/testnode/modul/4/set"));
    QCOMPARE(o["state_topic"].toString(), QStringLiteral("tintaro/testnode/modul/4/state"));
    // With availability_mode "all", Home Assistant shows the light as available only while both
    // the bridge status topic and the transmitter topic say online.
    QCOMPARE(o["availability"].toArray(),
             (QJsonArray{QJsonObject{{"topic", "tintaro/testnode/status"}}, QJsonObject{{"topic", "tintaro/testnode/sender"}}}));
    QCOMPARE(o["availability_mode"].toString(), QStringLiteral("all"));
    QCOMPARE(o["supported_color_modes"].toArray(), QJsonArray{"rgb"});
    QCOMPARE(o["brightness"], QJsonValue(true));
    QCOMPARE(o["effect"], QJsonValue(true));
    // Home Assistant sends "transition" and "flash" unless told the light lacks them; it has both.
    QCOMPARE(o["transition"], QJsonValue(true));
    QCOMPARE(o["flash"], QJsonValue(true));
    QCOMPARE(o["flash_time_short"], QJsonValue(2));
    QCOMPARE(o["flash_time_long"], QJsonValue(10));
    QCOMPARE(o["origin"].toObject(), (QJsonObject{{"name", "tintaro-bridge"}, {"sw_version", "4.1"}}));
    // Module 4 keeps the default variant: Feste Farbe plus nine sequences, ten effects in all.
    QCOMPARE(o["effect_list"].toArray(),
             (QJsonArray{"Feste Farbe", "Sequenz 1", "Sequenz 2", "Sequenz 3", "Sequenz 4", "Sequenz 5", "Sequenz 6",
                         "Sequenz 7", "Sequenz 8", "Sequenz 9"}));
    const QJsonObject device = o["device"].toObject();
    QCOMPARE(device.keys(), (QStringList{"identifiers", "manufacturer", "model", "name", "sw_version"}));
    QCOMPARE(device["identifiers"].toArray(), QJsonArray{"tintaro_testnode"});
    QCOMPARE(device["name"].toString(), QStringLiteral("Tintaro testnode"));
    QCOMPARE(device["manufacturer"].toString(), QStringLiteral("Tintaro"));
    QCOMPARE(device["model"].toString(), QStringLiteral("Infrarot-Sender RU5-Dadezuviriz"));
    QCOMPARE(device["sw_version"].toString(), QStringLiteral("4.1"));

    // The ATtiny45 has five sequences; "alle" offers what every module has.
    const QJsonObject six = json(rig.client->waitFor(QStringLiteral("homeassistant/light/testnode/modul_6/config")));
    // Module 6, an ATtiny45, lists Feste Farbe plus Sequenz 1 to 5 only.
    QCOMPARE(six["effect_list"].toArray(),
             (QJsonArray{"Feste Farbe", "Sequenz 1", "Sequenz 2", "Sequenz 3", "Sequenz 4", "Sequenz 5"}));
    const QJsonObject alle = json(rig.client->waitFor(QStringLiteral("homeassistant/light/testnode/modul_alle/config")));
    QCOMPARE(alle["name"].toString(), QStringLiteral("Alle Module"));
    QCOMPARE(alle["unique_id"].toString(), QStringLiteral("tintaro_testnode_modul_alle"));
    QCOMPARE(alle["command_topic"].toString(), QStringLiteral("tintaro/testnode/modul/alle/set"));
    // "alle" reaches every module at once, so it offers only what module 6 can play: Feste Farbe
    // plus five sequences, six entries.
    QCOMPARE(alle["effect_list"].toArray().size(), 6);
    // Retained, as status, sender and states are.
    QVERIFY(rig.command(QStringLiteral("modul/4/set"), R"({"state":"OFF"})"));
    // Each topic gets a new client that connects after the message was published. It can only get
    // the message if the broker kept it, and the retained flag on the delivered copy confirms
    // that. The command to module 4 above is what gives module 4 a state topic at all.
    for (const QString t : {"homeassistant/light/testnode/modul_4/config", "tintaro/testnode/status",
                            "tintaro/testnode/sender", "tintaro/testnode/modul/4/state"}) {
        TestClient late;
        QVERIFY(late.connectTo(rig.broker.port()));
        QVERIFY(late.subscribe(t));
        QVERIFY2(!late.waitFor(t).isNull(), qPrintable(t));
        QVERIFY(late.messagesOn(t).first().retained);
    }
}

// Each row names a target, the commands sent to its set topic in order, every HID report the
// bridge must produce, and the last state it must publish. In the reports the third byte is 0x80
// plus the address, four addresses per module (module 2 colour is 8, 9, 10, its mode 11), with
// 0x20 more when the toggle is flipped. The fourth byte is the value.
void TestBridgeLights::frames_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QList<QByteArray>>("commands");
    QTest::addColumn<QStringList>("reports");
    QTest::addColumn<QByteArray>("state");

    // At brightness 255 the colour goes out unchanged: 10, 20, 30 as 0x0a, 0x14, 0x1e.
    QTest::newRow("colour, module 2: addresses 8, 9, 10, one toggle")
        << "2" << QList<QByteArray>{R"({"state":"ON","color":{"r":10,"g":20,"b":30}})"}
        << QStringList{"00 10 88 0a 00 00 00", "00 10 89 14 00 00 00", "00 10 8a 1e 00 00 00"}
        << QByteArray(R"({"brightness":255,"color":{"b":30,"g":20,"r":10},"color_mode":"rgb","effect":"Feste Farbe","state":"ON"})");
    // Each channel is value * 128 / 255 cut toward zero: 200 gives 100.39, so 0x64; 100 gives
    // 50.19, so 0x32; 3 gives 1.506, so 0x01.
    QTest::newRow("brightness 128 scales and truncates: 200 100 3 -> 100 50 1 (1.506)")
        << "0" << QList<QByteArray>{R"({"state":"ON","color":{"r":200,"g":100,"b":3},"brightness":128})"}
        << QStringList{"00 10 80 64 00 00 00", "00 10 81 32 00 00 00", "00 10 82 01 00 00 00"}
        << QByteArray(R"({"brightness":128,"color":{"b":3,"g":100,"r":200},"color_mode":"rgb","effect":"Feste Farbe","state":"ON"})");
    // The second command reuses the stored yellow: 255 * 51 / 255 = 51 = 0x33 on red and green, 0
    // on blue. Its frames carry the flipped toggle, 0xa0 to 0xa2 instead of 0x80 to 0x82.
    QTest::newRow("brightness alone keeps the colour")
        << "0" << QList<QByteArray>{R"({"state":"ON","color":{"r":255,"g":255,"b":0}})", R"({"brightness":51})"}
        << QStringList{"00 10 80 ff 00 00 00", "00 10 81 ff 00 00 00", "00 10 82 00 00 00 00",
                       "00 10 a0 33 00 00 00", "00 10 a1 33 00 00 00", "00 10 a2 00 00 00 00"}
        << QByteArray(R"({"brightness":51,"color":{"b":0,"g":255,"r":255},"color_mode":"rgb","effect":"Feste Farbe","state":"ON"})");
    // Module 1 uses addresses 4 to 6 (0x84 to 0x86). The OFF frames carry the flipped toggle with
    // value zero, and the last ON resends the stored 255, 0, 7 with the toggle back at its first
    // value.
    QTest::newRow("off sends zeros, on brings the colour back, toggles alternate")
        << "1"
        << QList<QByteArray>{R"({"state":"ON","color":{"r":255,"g":0,"b":7}})", R"({"state":"OFF"})", R"({"state":"ON"})"}
        << QStringList{"00 10 84 ff 00 00 00", "00 10 85 00 00 00 00", "00 10 86 07 00 00 00",
                       "00 10 a4 00 00 00 00", "00 10 a5 00 00 00 00", "00 10 a6 00 00 00 00",
                       "00 10 84 ff 00 00 00", "00 10 85 00 00 00 00", "00 10 86 07 00 00 00"}
        << QByteArray(R"({"brightness":255,"color":{"b":7,"g":0,"r":255},"color_mode":"rgb","effect":"Feste Farbe","state":"ON"})");
    // At brightness 100 the colour becomes 10 * 100 / 255 = 3, 20 * 100 / 255 = 7 and 30 * 100 /
    // 255 = 11 (0x0b). Brightness 0 then sends zeros, but the published state keeps brightness 100
    // and says OFF.
    QTest::newRow("brightness 0 is OFF and keeps the brightness, as in Home Assistant")
        << "0" << QList<QByteArray>{R"({"state":"ON","color":{"r":10,"g":20,"b":30},"brightness":100})", R"({"brightness":0})"}
        << QStringList{"00 10 80 03 00 00 00", "00 10 81 07 00 00 00", "00 10 82 0b 00 00 00",
                       "00 10 a0 00 00 00 00", "00 10 a1 00 00 00 00", "00 10 a2 00 00 00 00"}
        << QByteArray(R"({"brightness":100,"color":{"b":30,"g":20,"r":10},"color_mode":"rgb","effect":"Feste Farbe","state":"OFF"})");
    // Sequenz 3 goes to module 2's mode address 11 as 0x83. The colour command first sends Feste
    // Farbe (0x80) to that address with the flipped toggle, then the colour frames with the toggle
    // back.
    QTest::newRow("a colour while a sequence plays sets Feste Farbe first")
        << "2" << QList<QByteArray>{R"({"effect":"Sequenz 3"})", R"({"color":{"r":1,"g":2,"b":3}})"}
        << QStringList{"00 10 8b 83 00 00 00", "00 10 ab 80 00 00 00", "00 10 88 01 00 00 00", "00 10 89 02 00 00 00",
                       "00 10 8a 03 00 00 00"}
        << QByteArray(R"({"brightness":255,"color":{"b":3,"g":2,"r":1},"color_mode":"rgb","effect":"Feste Farbe","state":"ON"})");
    // The transition 0 does not stop the OFF. A module that never got a colour is published with
    // white, 255, 255, 255, as its stored colour.
    QTest::newRow("OFF (with Home Assistant's transition 0) while a sequence plays sets Feste Farbe first")
        << "2" << QList<QByteArray>{R"({"effect":"Sequenz 1"})", R"({"state":"OFF","transition":0})"}
        << QStringList{"00 10 8b 81 00 00 00", "00 10 ab 80 00 00 00", "00 10 88 00 00 00 00", "00 10 89 00 00 00 00",
                       "00 10 8a 00 00 00 00"}
        << QByteArray(R"({"brightness":255,"color":{"b":255,"g":255,"r":255},"color_mode":"rgb","effect":"Feste Farbe","state":"OFF"})");
    // Module 3's mode address is 3 * 4 + 3 = 15, so 0x8f. A lone effect sends one frame, and the
    // state still shows the default white.
    QTest::newRow("effect: set mode 128 + 3 on channel 3 of module 3")
        << "3" << QList<QByteArray>{R"({"state":"ON","effect":"Sequenz 3"})"}
        << QStringList{"00 10 8f 83 00 00 00"}
        << QByteArray(R"({"brightness":255,"color":{"b":255,"g":255,"r":255},"color_mode":"rgb","effect":"Sequenz 3","state":"ON"})");
    // "alle" takes the address block after module 6, 28 to 31, so its mode address is 31 (0x9f).
    QTest::newRow("effect Feste Farbe to alle: address 31, data 128")
        << "alle" << QList<QByteArray>{R"({"effect":"Feste Farbe"})"} << QStringList{"00 10 9f 80 00 00 00"}
        << QByteArray(R"({"brightness":255,"color":{"b":255,"g":255,"r":255},"color_mode":"rgb","effect":"Feste Farbe","state":"ON"})");
    QTest::newRow("colour to alle: addresses 28, 29, 30")
        << "alle" << QList<QByteArray>{R"({"state":"ON","color":{"r":1,"g":2,"b":3}})"}
        << QStringList{"00 10 9c 01 00 00 00", "00 10 9d 02 00 00 00", "00 10 9e 03 00 00 00"}
        << QByteArray(R"({"brightness":255,"color":{"b":3,"g":2,"r":1},"color_mode":"rgb","effect":"Feste Farbe","state":"ON"})");
}

void TestBridgeLights::frames()
{
    QFETCH(QString, target);
    QFETCH(QList<QByteArray>, commands);
    QFETCH(QStringList, reports);
    QFETCH(QByteArray, state);
    BridgeRig rig;
    QVERIFY(rig.start());
    // rig.topic puts the path under the node's base topic. The full name is built first so the
    // wait below can look for it.
    const QString stateTopic = rig.topic(QStringLiteral("modul/%1/state").arg(target));
    for (const QByteArray& c : commands)
        QVERIFY(rig.command(QStringLiteral("modul/%1/set").arg(target), c));
    QCOMPARE(rig.reports(), reports);
    // States from earlier commands in the row may come first, so the wait is for the exact
    // expected payload, whose keys are written in alphabetical order.
    QCOMPARE(rig.client->waitFor(stateTopic, [&](const QByteArray& p) { return p == state; }), state);
    // An empty result means no message reached the error topic, so a refusal anywhere in the row
    // fails here.
    QCOMPARE(rig.client->last(QStringLiteral("tintaro/testnode/error")), QByteArray());
}

// Each row sends one command to the bridge and runs the command-line tool with matching arguments.
// reportCount catches the case where both make the same wrong number of frames, such as none.
void TestBridgeLights::sameBytesAsTintaroSend_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("topic");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QStringList>("sendArgs");
    QTest::addColumn<int>("reportCount");

    QTest::newRow("colour") << "2" << "set" << QByteArray(R"({"state":"ON","color":{"r":10,"g":20,"b":30}})")
                            << QStringList{"--module", "2", "rgb", "10", "20", "30"} << 3;
    QTest::newRow("alle") << "alle" << "set" << QByteArray(R"({"color":{"r":1,"g":2,"b":3}})")
                          << QStringList{"rgb", "1", "2", "3"} << 3;
    // Sequenz 9 is "mode 9" for the tool and one frame for both.
    QTest::newRow("effect") << "5" << "set" << QByteArray(R"({"effect":"Sequenz 9"})")
                            << QStringList{"--module", "5", "mode", "9"} << 1;
    // 194 frames and the two store frames, each sent twice (the pacing's start values).
    QTest::newRow("upload") << "3" << "upload" << QByteArray()
                            << QStringList{"--module", "3", "upload", "FILE", "--slot", "2", "--follow", "farbe",
                                           "--then", "speichern"}
                            << 392;
}

void TestBridgeLights::sameBytesAsTintaroSend()
{
    QFETCH(QString, target);
    QFETCH(QString, topic);
    QFETCH(QByteArray, payload);
    QFETCH(QStringList, sendArgs);
    QFETCH(int, reportCount);
    QTemporaryDir dir;
    // The same sequence text is written to a file for the tool and embedded as the rgb field for
    // the bridge, so both upload the same data.
    const QByteArray sequence = oneStepSequence(0, 255, 0, 0);
    // For the upload row the file path and the JSON payload exist only at run time. They replace
    // the FILE placeholder and the empty payload here.
    if (topic == QLatin1String("upload")) {
        QFile f(dir.filePath(QStringLiteral("s.rgb")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(sequence);
        f.close();
        sendArgs.replace(sendArgs.indexOf(QStringLiteral("FILE")), f.fileName());
        payload = QJsonDocument(QJsonObject{{"slot", 2}, {"follow", "farbe"}, {"then", "speichern"},
                                            {"rgb", QString::fromUtf8(sequence)}})
                      .toJson();
    }
    BridgeRig rig;
    QVERIFY(rig.start());
    // The bridge runs first. The tool uses its own fake backend, so the two report lists never
    // mix.
    QVERIFY(rig.command(QStringLiteral("modul/%1/%2").arg(target, topic), payload));
    const QStringList expected = tintaroSend(sendArgs, dir);
    QCOMPARE(expected.size(), reportCount);
    // The lists must match in both content and order, not only in count.
    QCOMPARE(rig.reports(), expected);
    if (topic == QLatin1String("upload")) {
        // 1 + 5 + 0 + 0 + 255 + slot byte (1 | 1 * 16) = 278, mod 256 = 0x16; the checksum frame
        // (toggle 1, channel 1) to module 3: address 13.
        QCOMPARE(rig.reports().at(386), QStringLiteral("00 10 ad 16 00 00 00"));
        // The upload also answers on modul/3/upload/result. Its 196 frames are the 194 plus the
        // two store frames, and the 392 reports are those 196 each sent twice.
        const QJsonObject result = json(rig.client->waitFor(rig.topic(QStringLiteral("modul/3/upload/result"))));
        QCOMPARE(result["result"].toString(), QStringLiteral("ok"));
        QCOMPARE(result["checksum"].toString(), QStringLiteral("0x16"));
        QCOMPARE(result["frames"].toInt(), 196);
        QCOMPARE(result["not_sent"].toInt(), 0);
    }
}

void TestBridgeLights::alleSetsEveryModule()
{
    BridgeRig rig;
    QVERIFY(rig.start());
    // At brightness 255 the colour 9, 8, 7 goes out unchanged.
    QVERIFY(rig.command(QStringLiteral("modul/alle/set"), R"({"state":"ON","color":{"r":9,"g":8,"b":7},"brightness":255})"));
    const QByteArray expected =
        R"({"brightness":255,"color":{"b":7,"g":8,"r":9},"color_mode":"rgb","effect":"Feste Farbe","state":"ON"})";
    // Modules 0 to 6 and "alle" itself must all publish the same state, so one "alle" command
    // updates the stored state of all eight lights.
    for (const QString m : {"0", "1", "2", "3", "4", "5", "6", "alle"})
        QCOMPARE(rig.client->waitFor(rig.topic(QStringLiteral("modul/%1/state").arg(m)),
                                     [&](const QByteArray& p) { return p == expected; }),
                 expected);
    // Module 4 alone afterwards starts from the colour "alle" gave it.
    rig.clearReports();
    // Brightness 0 turns module 4 off. Its addresses are 16 to 18, so 0x80 + 0x20 + 16 gives 0xb0
    // to 0xb2, each with value zero.
    QVERIFY(rig.command(QStringLiteral("modul/4/set"), R"({"brightness":0})"));
    QCOMPARE(rig.reports(), (QStringList{"00 10 b0 00 00 00 00", "00 10 b1 00 00 00 00", "00 10 b2 00 00 00 00"}));
}

void TestBridgeLights::reannouncesOnBirth()
{
    BridgeRig rig;
    QVERIFY(rig.start());
    // Module 0 gets a known state before the re-announcement; module 1 gets none.
    QVERIFY(rig.command(QStringLiteral("modul/0/set"), R"({"state":"OFF"})"));
    // Waiting for this config before the clear keeps it from being counted later as part of the
    // re-announcement.
    QVERIFY(!rig.client->waitFor(QStringLiteral("homeassistant/light/testnode/modul_alle/config")).isNull());
    rig.client->clear();
    // "online" on homeassistant/status is Home Assistant's birth message. All eight configs must
    // follow it again.
    rig.client->publish(QStringLiteral("homeassistant/status"), "online");
    for (const QString m : {"0", "1", "2", "3", "4", "5", "6", "alle"}) {
        const QString t = QStringLiteral("homeassistant/light/testnode/modul_%1/config").arg(m);
        QVERIFY2(!rig.client->waitFor(t).isNull(), qPrintable(t));
    }
    // The known state again; none made up for a light no command has reached.
    QCOMPARE(rig.client->waitFor(rig.topic(QStringLiteral("modul/0/state"))),
             QByteArray(R"({"brightness":255,"color":{"b":255,"g":255,"r":255},"color_mode":"rgb","effect":"Feste Farbe","state":"OFF"})"));
    // Module 1 never got a command, so no state is published for it.
    QCOMPARE(rig.client->messagesOn(rig.topic(QStringLiteral("modul/1/state"))).size(), 0);
    // "offline" (Home Assistant stopping) announces nothing.
    rig.client->clear();
    // The state answering the later command acts as a marker: once it has arrived, the earlier
    // "offline" has been handled, and no config may have come with it.
    rig.client->publish(QStringLiteral("homeassistant/status"), "offline");
    rig.client->publish(rig.topic(QStringLiteral("modul/0/set")), R"({"state":"OFF"})");
    QVERIFY(!rig.client->waitFor(rig.topic(QStringLiteral("modul/0/state"))).isNull());
    QCOMPARE(rig.client->messagesOn(QStringLiteral("homeassistant/light/testnode/modul_0/config")).size(), 0);
}

void TestBridgeLights::adoptsTheRetainedState()
{
    // An earlier run left module 1 on in a colour; a restarted bridge neither overwrites that
    // nor forgets it: a brightness alone scales that colour.
    BridgeRig rig;
    // Only the broker starts here, so the retained state is in place before the bridge connects.
    QVERIFY(rig.broker.start());
    {
        TestClient earlier;
        QVERIFY(earlier.connectTo(rig.broker.port()));
        // A client that leaves before the bridge starts publishes the state, so the bridge can
        // only learn it from the broker's retained copy.
        earlier.publish(rig.topic(QStringLiteral("modul/1/state")),
                        R"({"brightness":255,"color":{"b":30,"g":20,"r":10},"color_mode":"rgb","effect":"Sequenz 2","state":"ON"})",
                        true, 1);
        // Reading its own message back shows the broker has it before this client disconnects at
        // the end of the block.
        QVERIFY(earlier.subscribe(rig.topic(QStringLiteral("modul/1/state"))));
        QVERIFY(!earlier.waitFor(rig.topic(QStringLiteral("modul/1/state"))).isNull());
    }
    QVERIFY(rig.start());
    // The adopted state shows in lightState and not in a publish. The wait allows up to 5000 ms.
    QVERIFY(QTest::qWaitFor([&] { return rig.bridge->lightState(1).effect == 2; }, 5000));
    // Only the retained copy: the bridge does not republish what it adopted, and module 2 has no
    // state at all.
    QCOMPARE(rig.client->messagesOn(rig.topic(QStringLiteral("modul/1/state"))).size(), 1);  // the retained one
    QCOMPARE(rig.client->messagesOn(rig.topic(QStringLiteral("modul/2/state"))).size(), 0);
    // The module plays "Sequenz 2": the brightness first sets "Feste Farbe" (mode 128 on channel 3).
    QVERIFY(rig.command(QStringLiteral("modul/1/set"), R"({"brightness":51})"));
    // 0x87 is module 1's mode address 7 with Feste Farbe 0x80. The colour frames carry the flipped
    // toggle, with 10, 20, 30 scaled by 51 / 255 to 2, 4, 6.
    QCOMPARE(rig.reports(), (QStringList{"00 10 87 80 00 00 00", "00 10 a4 02 00 00 00", "00 10 a5 04 00 00 00",
                                         "00 10 a6 06 00 00 00"}));
    QCOMPARE(rig.client->waitFor(rig.topic(QStringLiteral("modul/1/state")),
                                 [](const QByteArray& p) { return p.contains("\"brightness\":51"); }),
             QByteArray(R"({"brightness":51,"color":{"b":30,"g":20,"r":10},"color_mode":"rgb","effect":"Feste Farbe","state":"ON"})"));
    // Once started it no longer listens to the state topics (its own states would come back and,
    // with the broker's Nagle algorithm, delay the next command): a state published now is not
    // taken. The command after it arrives later, so once it ran the state would have been seen.
    rig.client->publish(rig.topic(QStringLiteral("modul/2/state")),
                        R"({"brightness":9,"color":{"b":9,"g":9,"r":9},"color_mode":"rgb","effect":"Sequenz 1","state":"ON"})");
    // This command is the marker the comment above describes. After it, the module 2 state would
    // have been taken if the bridge still listened.
    QVERIFY(rig.command(QStringLiteral("modul/3/set"), R"({"state":"OFF"})"));
    // LightState{} is the default state of a light no command has reached.
    QCOMPARE(rig.bridge->lightState(2), bridge::LightState{});
}

void TestBridgeLights::transmitterUnplugAndReplug()
{
    BridgeRig rig;
    QVERIFY(rig.start());
    // The first transmitter's identity, so that the replug can be shown to give a new one.
    const QString first = rig.transmitter;
    rig.unplug();
    QVERIFY(!rig.client->waitFor(rig.topic(QStringLiteral("sender")), [](const QByteArray& p) { return p == "offline"; })
                 .isNull());
    QVERIFY(!rig.bridge->transmitterPresent());
    // The command call still succeeds though nothing goes out; the refusal arrives on the error
    // topic.
    QVERIFY(rig.command(QStringLiteral("modul/1/set"), R"({"state":"ON","color":{"r":1,"g":1,"b":1}})"));
    QCOMPARE(rig.reports(), QStringList());
    const QJsonObject error = json(rig.client->waitFor(rig.topic(QStringLiteral("error"))));
    QCOMPARE(error["topic"].toString(), rig.topic(QStringLiteral("modul/1/set")));
    QCOMPARE(error["error"].toString(), QStringLiteral("kein Sender angeschlossen: nichts gesendet"));
    // Unreached, so the state stays off.
    QCOMPARE(rig.bridge->lightState(1).on, false);

    rig.client->clear();
    // The plug brings the sender topic back to online.
    rig.plug();
    QVERIFY(!rig.client->waitFor(rig.topic(QStringLiteral("sender")), [](const QByteArray& p) { return p == "online"; })
                 .isNull());
    // The replugged transmitter has a new identity.
    QVERIFY(rig.transmitter != first);
    QVERIFY(rig.command(QStringLiteral("modul/1/set"), R"({"state":"ON","color":{"r":1,"g":1,"b":1}})"));
    QCOMPARE(rig.reports(), (QStringList{"00 10 84 01 00 00 00", "00 10 85 01 00 00 00", "00 10 86 01 00 00 00"}));
    // The last report went to the new transmitter, not to the first one.
    QCOMPARE(rig.hid.sent.back().identity, rig.transmitter);
}

void TestBridgeLights::onlyTheNamedDevice()
{
    // --device: a transmitter elsewhere is not taken; the one at the path is.
    BridgeRig rig;
    // The bridge may use only the transmitter at this path.
    rig.setup.devicePath = QStringLiteral("/dev/hidraw2");
    // Each plug below adds one transmitter, the first at /dev/hidraw1 and the second at
    // /dev/hidraw2.
    QVERIFY(rig.start(false));
    rig.plug();  // /dev/hidraw1
    QVERIFY(rig.command(QStringLiteral("modul/0/set"), R"({"state":"OFF"})"));
    QCOMPARE(rig.reports(), QStringList());
    // The sender topic stays offline, since the only transmitter is not at the named path.
    QCOMPARE(rig.client->last(rig.topic(QStringLiteral("sender"))), QByteArray("offline"));
    rig.plug();  // /dev/hidraw2
    QVERIFY(!rig.client->waitFor(rig.topic(QStringLiteral("sender")), [](const QByteArray& p) { return p == "online"; })
                 .isNull());
    QVERIFY(rig.command(QStringLiteral("modul/0/set"), R"({"state":"OFF"})"));
    // Three reports: the OFF command's three zero-valued colour frames.
    QCOMPARE(rig.reports().size(), 3);
    QCOMPARE(rig.hid.sent.back().identity, rig.transmitter);
}

void TestBridgeLights::transmitterThatCannotBeOpened()
{
    // Plugged in, but the group rule is missing: "sender" stays offline and the log and the
    // error topic say what to do; once it opens (the rule in place, re-plugged) it is online.
    BridgeRig rig;
    // openError is captured by reference, so setting it to 0 later changes what the check returns
    // without rebuilding the rig.
    int openError = EACCES;
    // The EACCES failure is what the message below reports as "keine Berechtigung".
    rig.setup.openCheck = [&](const QString&) -> Result<void, int> {
        if (openError)
            return Failure{openError};
        return {};
    };
    QVERIFY(rig.start(false));
    rig.plug();
    const QString expected =
        QStringLiteral("der Sender /dev/hidraw1 ist vorhanden, kann aber nicht geöffnet werden (keine Berechtigung): "
                       "die udev-Regel 71-tintaro-bridge.rules gibt ihn der Gruppe „tintaro“; sie gehört nach "
                       "/usr/lib/udev/rules.d oder /etc/udev/rules.d, dann „udevadm control --reload“ und den Sender neu "
                       "einstecken, und die Bridge muss in der Gruppe „tintaro“ laufen (SupplementaryGroups=tintaro im Dienst)");
    const QJsonObject error = json(rig.client->waitFor(rig.topic(QStringLiteral("error"))));
    QCOMPARE(error["topic"].toString(), rig.topic(QStringLiteral("sender")));
    QCOMPARE(error["error"].toString(), expected);
    QCOMPARE(rig.client->last(rig.topic(QStringLiteral("sender"))), QByteArray("offline"));
    // A transmitter is present but not usable.
    QVERIFY(!rig.bridge->transmitterUsable());
    rig.client->clear();
    QVERIFY(rig.command(QStringLiteral("modul/0/set"), R"({"state":"OFF"})"));
    QCOMPARE(rig.reports(), QStringList());
    // A command meant for the unusable transmitter sends nothing and repeats the same guidance on
    // the error topic.
    QCOMPARE(json(rig.client->waitFor(rig.topic(QStringLiteral("error"))))["error"].toString(), expected);
    // The sender topic never switched to online in between.
    for (const auto& m : rig.client->messagesOn(rig.topic(QStringLiteral("sender"))))
        QCOMPARE(m.payload, QByteArray("offline"));

    openError = 0;
    // As the message advises, the transmitter is unplugged and plugged again once the permission
    // is in place.
    rig.unplug();
    rig.plug();
    QCOMPARE(rig.client->waitFor(rig.topic(QStringLiteral("sender")), [](const QByteArray& p) { return p == "online"; }),
             QByteArray("online"));
    QVERIFY(rig.command(QStringLiteral("modul/0/set"), R"({"state":"OFF"})"));
    // The OFF command now sends its three frames.
    QCOMPARE(rig.reports().size(), 3);
}

// Each row pairs a topic and payload with the whole error text the bridge must publish for it.
void TestBridgeLights::refused_data()
{
    QTest::addColumn<QString>("topic");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QString>("error");

    // 19 bytes come before the run of x, then 70000 x, then the closing quote and brace, 2 bytes,
    // giving the 70021 the rows expect, above 64 KiB = 65536.
    const QByteArray big = R"({"state":"ON","x":")" + QByteArray(70000, 'x') + R"("})";
    QTest::newRow("bad JSON") << "modul/0/set" << QByteArray("{bad") << "kein gültiges JSON: unterminated object (Zeichen 2)";
    // Qt's parser takes these; they are no JSON and must not act (two of them once ran uploads).
    QTest::newRow("unknown escape") << "modul/0/set" << QByteArray(R"({"state":"\O\N"})")
                                    << "kein gültiges JSON: unbekannte Escape-Folge (Zeichen 11)";
    // Zeichen is a zero-based byte offset. In {"brightness":1.} the brace is 0, the point 15 and
    // the closing brace 16, where a digit was due.
    QTest::newRow("number ending in a point") << "modul/0/set" << QByteArray(R"({"brightness":1.})")
                                              << "kein gültiges JSON: Ziffer erwartet (Zeichen 16)";
    QTest::newRow("raw control character") << "modul/0/set" << QByteArray("{\"effect\":\"Feste\x01" "Farbe\"}")
                                           << "kein gültiges JSON: Steuerzeichen in einer Zeichenkette (Zeichen 16)";
    QTest::newRow("bad UTF-8") << "modul/0/set" << QByteArray("{\"effect\":\"\xc3\x28\"}")
                               << "kein gültiges JSON: invalid UTF8 string (Zeichen 11)";
    // In the same way, in {"slot":1,"follow":2.,"rgb":""} the comma after the point is at offset
    // 21.
    QTest::newRow("upload with a number ending in a point") << "modul/0/upload" << QByteArray(R"({"slot":1,"follow":2.,"rgb":""})")
                                                            << "kein gültiges JSON: Ziffer erwartet (Zeichen 21)";
    // Valid JSON whose top level is an array and not an object.
    QTest::newRow("not an object") << "modul/0/set" << QByteArray("[1,2]") << "kein JSON-Objekt";
    QTest::newRow("brightness 256") << "modul/0/set" << QByteArray(R"({"brightness":256})")
                                    << "brightness muss eine ganze Zahl von 0 bis 255 sein";
    // 1.5 gets the same message as 256: it is in range but not a whole number.
    QTest::newRow("brightness 1.5") << "modul/0/set" << QByteArray(R"({"brightness":1.5})")
                                    << "brightness muss eine ganze Zahl von 0 bis 255 sein";
    QTest::newRow("red -1") << "modul/0/set" << QByteArray(R"({"color":{"r":-1,"g":0,"b":0}})")
                            << "color.r muss eine ganze Zahl von 0 bis 255 sein";
    QTest::newRow("colour without blue") << "modul/0/set" << QByteArray(R"({"color":{"r":1,"g":0}})")
                                         << "color muss genau r, g und b enthalten";
    QTest::newRow("state AN") << "modul/0/set" << QByteArray(R"({"state":"AN"})") << "state muss „ON“ oder „OFF“ sein";
    // Module 0 keeps the default variant, so the message lists effects up to Sequenz 9.
    QTest::newRow("effect beyond the variant") << "modul/0/set" << QByteArray(R"({"effect":"Sequenz 10"})")
        << "effect muss einer von „Feste Farbe“, „Sequenz 1“, „Sequenz 2“, „Sequenz 3“, „Sequenz 4“, „Sequenz 5“, "
           "„Sequenz 6“, „Sequenz 7“, „Sequenz 8“, „Sequenz 9“ sein";
    QTest::newRow("unknown key") << "modul/0/set" << QByteArray(R"({"color_temp":300})") << "unbekannter Schlüssel „color_temp“";
    // transition is an accepted key but names no action on its own.
    QTest::newRow("nothing to do") << "modul/0/set" << QByteArray(R"({"transition":2})")
                                   << "der Befehl enthält weder state noch color, brightness, effect oder flash";
    // Valid modules are 0 to 6 and "alle", so 7 is unknown.
    QTest::newRow("module 7") << "modul/7/set" << QByteArray(R"({"state":"ON"})") << "unbekanntes Modul „7“";
    QTest::newRow("module x") << "modul/x/upload" << QByteArray(R"({"slot":1})") << "unbekanntes Modul „x“";
    QTest::newRow("over 64 KiB") << "modul/0/set" << big << "Nachricht zu groß: 70021 Bytes (höchstens 64 KiB)";
    QTest::newRow("upload over 64 KiB") << "modul/0/upload" << big << "Nachricht zu groß: 70021 Bytes (höchstens 64 KiB)";
    QTest::newRow("rgb not a sequence") << "modul/0/upload" << QByteArray(R"({"slot":1,"rgb":"hallo"})")
                                        << "rgb ist keine Sequenz: [Header] Count oder [Sequenz] TS0 fehlt";
    QTest::newRow("rgb missing") << "modul/0/upload" << QByteArray(R"({"slot":1})")
                                 << "rgb fehlt (der Text einer .rgb-Datei)";
    QTest::newRow("slot 0") << "modul/0/upload" << QByteArray(R"({"slot":0,"rgb":""})")
                            << "slot muss eine ganze Zahl von 1 bis 9 sein";
    // Module 6 is an ATtiny45 in refused(), so its slots go from 1 to 5.
    QTest::newRow("slot 6 on an ATtiny45") << "modul/6/upload" << QByteArray(R"({"slot":6,"rgb":""})")
                                           << "slot muss eine ganze Zahl von 1 bis 5 sein";
    QTest::newRow("follow") << "modul/0/upload" << QByteArray(R"({"slot":1,"follow":"bald","rgb":""})")
                            << "follow muss „keine“, „farbe“ oder eine ganze Zahl von 1 bis 9 sein";
    QTest::newRow("then") << "modul/0/upload" << QByteArray(R"({"slot":1,"then":"weg","rgb":""})")
                          << "then muss „speichern“, „abspielen“ oder „abbruch“ sein";
    // A number for rgb gets the same message as an upload without rgb.
    QTest::newRow("rgb is no text") << "modul/0/upload" << QByteArray(R"({"slot":1,"rgb":5})")
                                    << "rgb fehlt (der Text einer .rgb-Datei)";
    // A slot given as a string is refused even though its text is a valid number.
    QTest::newRow("slot as text") << "modul/0/upload" << QByteArray(R"({"slot":"1","rgb":""})")
                                  << "slot muss eine ganze Zahl von 1 bis 9 sein";
    // The header marks the sequence for ATtiny85, as the error says, so module 6 cannot take it.
    QTest::newRow("sequence for another variant")
        << "modul/6/upload" << QByteArray(R"({"slot":1,"rgb":"[Header]\nModul=0\nCount=1\n[Sequenz]\nTS0=0\n"})")
        << "die Sequenz ist für ATtiny85, Modul 6 ist ATtiny45";
}

void TestBridgeLights::refused()
{
    QFETCH(QString, topic);
    QFETCH(QByteArray, payload);
    QFETCH(QString, error);
    BridgeRig rig;
    // Module 6 is made an ATtiny45 so that the rows for its slot range and for a sequence of
    // another variant apply.
    rig.config.modules[6].variant = ModuleVariant::ATtiny45;
    QVERIFY(rig.start());
    rig.client->publish(rig.topic(topic), payload);
    // Every row must produce a message on the error topic; a null result means none came.
    const QByteArray reported = rig.client->waitFor(rig.topic(QStringLiteral("error")));
    QVERIFY(!reported.isNull());
    const QJsonObject o = json(reported);
    QCOMPARE(o["topic"].toString(), rig.topic(topic));
    QCOMPARE(o["error"].toString(), error);
    // Every refused upload of a known module also gets its result, whatever the reason.
    if (topic.endsWith(QLatin1String("/upload")) && !topic.startsWith(QLatin1String("modul/x"))) {
        // Rows on modul/x are skipped because an unknown module has no result topic.
        const QJsonObject result = json(rig.client->waitFor(rig.topic(topic + QStringLiteral("/result"))));
        // The same code as on the error topic.
        QVERIFY(!o["code"].toString().isEmpty());
        // The result carries the same code and the same message as the error topic.
        QCOMPARE(result, (QJsonObject{{"result", "error"}, {"code", o["code"]}, {"error", error}}));
    }
    // A refused message sends nothing to the transmitter.
    QCOMPARE(rig.reports(), QStringList());
    // Nothing is left queued after a refusal.
    QCOMPARE(rig.bridge->pending(), 0);
    // Still running: the next command goes out.
    QVERIFY(rig.command(QStringLiteral("modul/0/set"), R"({"state":"OFF"})"));
    // The OFF command's usual three frames show the bridge still takes commands after the refusal.
    QCOMPARE(rig.reports().size(), 3);
}

TINTARO_REGISTER_TEST(TestBridgeLights);
#include "test_bridge_lights.moc"
