// P/N/error and an upload's result over a real broker: each carries a code that a program can
// read beside the German text, and the text stays as it was.
#include "tests/bridge/BridgeRig.h"
#include "tests/support/TestRegistry.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <cerrno>

namespace {

// Parses a payload as a JSON object. Invalid JSON or a non-object gives an empty object, so the
// following comparisons fail instead of crashing.
QJsonObject json(const QByteArray& payload)
{
    return QJsonDocument::fromJson(payload).object();
}

// QJsonObject::keys() returns keys in sorted order, so this list is sorted too. Comparing against
// it checks that an error payload has exactly these three keys and no others.
const QStringList ErrorKeys{QStringLiteral("code"), QStringLiteral("error"), QStringLiteral("topic")};

} // namespace

class TestBridgeErrors : public QObject {
    Q_OBJECT
private slots:
    void messageCodes_data();
    void messageCodes();
    void transmitterCodes_data();
    void transmitterCodes();
    void refusedFrameCode();
    void uploadWithoutTransmitterCode();
};

void TestBridgeErrors::messageCodes_data()
{
    QTest::addColumn<QString>("topic");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("error");

    // The size in the expected text comes from here: 19 bytes of prefix, 70000 x's and 2 closing
    // bytes make 70021. That is above the 64 KiB limit, so both the light and the upload topic
    // reject the message before reading any field.
    const QByteArray big = R"({"state":"ON","x":")" + QByteArray(70000, 'x') + R"("})";
    QTest::newRow("light: no JSON") << "modul/0/set" << QByteArray("{bad") << "invalid_command"
                                    << "kein gültiges JSON: unterminated object (Zeichen 2)";
    QTest::newRow("light: value out of range") << "modul/0/set" << QByteArray(R"({"brightness":256})") << "invalid_command"
                                               << "brightness muss eine ganze Zahl von 0 bis 255 sein";
    QTest::newRow("light: module 7") << "modul/7/set" << QByteArray(R"({"state":"ON"})") << "unknown_module"
                                     << "unbekanntes Modul „7“";
    QTest::newRow("light: over 64 KiB") << "modul/0/set" << big << "too_large"
                                        << "Nachricht zu groß: 70021 Bytes (höchstens 64 KiB)";
    QTest::newRow("upload: module x") << "modul/x/upload" << QByteArray(R"({"slot":1})") << "unknown_module"
                                      << "unbekanntes Modul „x“";
    QTest::newRow("upload: over 64 KiB") << "modul/0/upload" << big << "too_large"
                                         << "Nachricht zu groß: 70021 Bytes (höchstens 64 KiB)";
    QTest::newRow("upload: rgb missing") << "modul/0/upload" << QByteArray(R"({"slot":1})") << "invalid_upload"
                                         << "rgb fehlt (der Text einer .rgb-Datei)";
    QTest::newRow("upload: then") << "modul/0/upload" << QByteArray(R"({"slot":1,"then":"weg","rgb":""})")
                                  << "invalid_upload" << "then muss „speichern“, „abspielen“ oder „abbruch“ sein";
}

void TestBridgeErrors::messageCodes()
{
    QFETCH(QString, topic);
    QFETCH(QByteArray, payload);
    QFETCH(QString, code);
    QFETCH(QString, error);
    BridgeRig rig;
    QVERIFY(rig.start());
    rig.client->publish(rig.topic(topic), payload);
    const QJsonObject o = json(rig.client->waitFor(rig.topic(QStringLiteral("error"))));
    QCOMPARE(o.keys(), ErrorKeys);
    QCOMPARE(o["topic"].toString(), rig.topic(topic));
    QCOMPARE(o["code"].toString(), code);
    QCOMPARE(o["error"].toString(), error);
    // Only uploads addressed to module 0 are waited on for a result. For the unknown module "x"
    // the test checks only the error topic.
    if (topic.endsWith(QLatin1String("/upload")) && !topic.startsWith(QLatin1String("modul/x"))) {
        const QJsonObject result = json(rig.client->waitFor(rig.topic(topic + QStringLiteral("/result"))));
        // The upload result repeats the code and text of the error message under "result":"error".
        // QJsonObject equality also rules out any extra keys.
        QCOMPARE(result, (QJsonObject{{"result", "error"}, {"code", code}, {"error", error}}));
    }
}

void TestBridgeErrors::transmitterCodes_data()
{
    QTest::addColumn<int>("openError");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("error");
    QTest::newRow("no permission")
        << EACCES << "no_permission"
        << "der Sender /dev/hidraw1 ist vorhanden, kann aber nicht geöffnet werden (keine Berechtigung): "
           "die udev-Regel 71-tintaro-bridge.rules gibt ihn der Gruppe „tintaro“; sie gehört nach "
           "/usr/lib/udev/rules.d oder /etc/udev/rules.d, dann „udevadm control --reload“ und den Sender neu "
           "einstecken, und die Bridge muss in der Gruppe „tintaro“ laufen (SupplementaryGroups=tintaro im Dienst)";
    QTest::newRow("does not open") << EIO << "cannot_open"
                                   << "der Sender /dev/hidraw1 ist vorhanden, kann aber nicht geöffnet werden: "
                                      "Input/output error";
}

void TestBridgeErrors::transmitterCodes()
{
    QFETCH(int, openError);
    QFETCH(QString, code);
    QFETCH(QString, error);
    BridgeRig rig;
    // Every open check fails with the row's errno, so the transmitter is seen but never opens.
    // EACCES is expected as no_permission with the udev hint, and EIO as cannot_open with the
    // system's text for that errno.
    rig.setup.openCheck = [openError](const QString&) -> Result<void, int> { return Failure{openError}; };
    // As uploadWithoutTransmitterCode also relies on, start(false) comes up without a transmitter.
    // The following plug() then attaches one, which fails the open check.
    QVERIFY(rig.start(false));
    rig.plug();
    const QJsonObject o = json(rig.client->waitFor(rig.topic(QStringLiteral("error"))));
    QCOMPARE(o.keys(), ErrorKeys);
    // The failure comes from plugging the transmitter, not from a command, so the error names the
    // sender topic.
    QCOMPARE(o["topic"].toString(), rig.topic(QStringLiteral("sender")));
    QCOMPARE(o["code"].toString(), code);
    QCOMPARE(o["error"].toString(), error);

    // A command while it does not open says the same.
    rig.client->clear();
    QVERIFY(rig.command(QStringLiteral("modul/0/set"), R"({"state":"OFF"})"));
    const QJsonObject again = json(rig.client->waitFor(rig.topic(QStringLiteral("error"))));
    // The same code and text are reported again, now under the command's own topic.
    QCOMPARE(again["topic"].toString(), rig.topic(QStringLiteral("modul/0/set")));
    QCOMPARE(again["code"].toString(), code);
    QCOMPARE(again["error"].toString(), error);
}

void TestBridgeErrors::refusedFrameCode()
{
    BridgeRig rig;
    QVERIFY(rig.start());
    // Makes the fake HID backend fail the transmitter's writes with EPIPE. The bridge reports that
    // with the code "refused" and the backend's error text appended.
    rig.hid.setFailErrno(rig.transmitter, EPIPE);
    QVERIFY(rig.command(QStringLiteral("modul/0/set"), R"({"state":"ON","color":{"r":1,"g":2,"b":3}})"));
    const QJsonObject o = json(rig.client->waitFor(rig.topic(QStringLiteral("error"))));
    QCOMPARE(o.keys(), ErrorKeys);
    QCOMPARE(o["code"].toString(), QStringLiteral("refused"));
    QCOMPARE(o["error"].toString(), QStringLiteral("der Sender nimmt den Befehl nicht an: SET FEATURE ERROR: Broken pipe (20)"));
}

void TestBridgeErrors::uploadWithoutTransmitterCode()
{
    BridgeRig rig;
    QVERIFY(rig.start(false));
    // A well-formed upload with slot 1 and a one-step sequence, so the only thing wrong is the
    // missing transmitter.
    rig.client->publish(rig.topic(QStringLiteral("modul/0/upload")),
                        QJsonDocument(QJsonObject{{"slot", 1}, {"rgb", QString::fromUtf8(oneStepSequence(0, 1, 2, 3))}})
                            .toJson());
    // The result is read first and the general error second. Both carry no_transmitter, and the
    // error names the upload topic as its source.
    const QJsonObject result = json(rig.client->waitFor(rig.topic(QStringLiteral("modul/0/upload/result"))));
    QCOMPARE(result, (QJsonObject{{"result", "error"},
                                  {"code", "no_transmitter"},
                                  {"error", "kein Sender angeschlossen: nichts gesendet"}}));
    const QJsonObject o = json(rig.client->waitFor(rig.topic(QStringLiteral("error"))));
    QCOMPARE(o["code"].toString(), QStringLiteral("no_transmitter"));
    QCOMPARE(o["topic"].toString(), rig.topic(QStringLiteral("modul/0/upload")));
}

TINTARO_REGISTER_TEST(TestBridgeErrors);
#include "test_bridge_errors.moc"
