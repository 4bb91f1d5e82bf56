// The configuration file, the options over it, and `--check`.
#include "BridgeConfig.h"
#include "tests/bridge/MqttRig.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TestRegistry.h"

#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace bridge;

namespace {

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& content, int mode = 0600)
{
    return writeTestFile(dir.filePath(name), content, mode);
}

using Run = ProgramRun;

Run runBridge(const QStringList& args)
{
    return runProgram(QStringLiteral(TINTARO_BRIDGE_BINARY), args, 10000);
}

} // namespace

class TestBridgeConfig : public QObject {
    Q_OBJECT
private slots:
    void parsesAFullFile();
    void rejects_data();
    void rejects();
    void broker_data();
    void broker();
    void nodeFromHost();
    void passwordFile_data();
    void passwordFile();
    void passwordFileThatIsAFifo();
    void check_data();
    void check();
    void checkRefusesWhatWouldFailLater_data();
    void checkRefusesWhatWouldFailLater();
    void shippedFiles();
};

void TestBridgeConfig::parsesAFullFile()
{
    const QByteArray text = "# Wohnzimmer\n[mqtt]\nbroker = mqtt.local:1884\nusername = bruecke\n"
                            "topic_prefix = haus/licht\ndiscovery_prefix = ha\nnode = wohnzimmer\n"
                            "[sender]\nrepeat = 3\ndelay_ms = 20\n"
                            "[modul 2]\nname = Regal links\nvariant = ATtiny45 (MS)\n; comment\n[modul 5]\n"
                            "[modul alle]\nname = Alles\n";
    const auto c = parseConfig(text, QStringLiteral("b.conf"));
    QVERIFY2(c, qPrintable(c ? QString() : c.error()));
    QCOMPARE(c->host, QStringLiteral("mqtt.local"));
    QCOMPARE(c->port, 1884);
    QCOMPARE(c->username, QStringLiteral("bruecke"));
    QCOMPARE(c->topicPrefix, QStringLiteral("haus/licht"));
    QCOMPARE(c->discoveryPrefix, QStringLiteral("ha"));
    QCOMPARE(c->node, QStringLiteral("wohnzimmer"));
    QCOMPARE(c->repeat, 3);
    QCOMPARE(c->delayMs, 20);
    QCOMPARE(c->modules[2].name, QStringLiteral("Regal links"));
    QCOMPARE(c->modules[2].variant, ModuleVariant::ATtiny45MS);
    QCOMPARE(c->modules[7].name, QStringLiteral("Alles"));
    // With modules listed, only they are announced.
    const std::array<bool, 8> announced{false, false, true, false, false, true, false, true};
    for (int m = 0; m < 8; ++m)
        QCOMPARE(c->modules[std::size_t(m)].announced, announced[std::size_t(m)]);
    // Without, all seven; the defaults.
    const auto empty = parseConfig("", QStringLiteral("leer"));
    QVERIFY(empty);
    for (int m = 0; m < 8; ++m)
        QVERIFY(empty->modules[std::size_t(m)].announced);
    QCOMPARE(empty->effectivePort(), 1883);
    QCOMPARE(empty->topicPrefix, QStringLiteral("tintaro"));
    QCOMPARE(empty->discoveryPrefix, QStringLiteral("homeassistant"));
    QCOMPARE(empty->repeat, 2);
    QCOMPARE(empty->delayMs, 0);
}

void TestBridgeConfig::rejects_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("error");
    QTest::newRow("unknown key") << QByteArray("[mqtt]\npasswort = x\n")
                                 << "b.conf, Zeile 2: unbekannter Schlüssel „passwort“ in [mqtt]";
    QTest::newRow("password on its own") << QByteArray("[mqtt]\npassword = x\n")
                                         << "b.conf, Zeile 2: unbekannter Schlüssel „password“ in [mqtt]";
    QTest::newRow("unknown section") << QByteArray("\n[mqt]\n") << "b.conf, Zeile 2: unbekannter Abschnitt [mqt]";
    QTest::newRow("module 7") << QByteArray("[modul 7]\n")
                              << "b.conf, Zeile 1: unbekanntes Modul in [modul 7] (0 bis 6 oder alle)";
    QTest::newRow("key twice") << QByteArray("[mqtt]\nnode = a\nnode = b\n") << "b.conf, Zeile 3: „node“ steht in [mqtt] zweimal";
    QTest::newRow("key before a section") << QByteArray("node = a\n") << "b.conf, Zeile 1: „node“ steht vor dem ersten Abschnitt";
    QTest::newRow("no =") << QByteArray("[mqtt]\nbroker\n") << "b.conf, Zeile 2: „Schlüssel = Wert“ erwartet";
    QTest::newRow("variant") << QByteArray("[modul 1]\nvariant = ATtiny13\n")
                             << "b.conf, Zeile 2: unbekannte Variante „ATtiny13“ (ATtiny85, ATtiny45 oder ATtiny45 (MS))";
    QTest::newRow("variant for alle") << QByteArray("[modul alle]\nvariant = ATtiny45\n")
                                      << "b.conf, Zeile 2: variant gilt nur für einzelne Module";
    QTest::newRow("repeat 0") << QByteArray("[sender]\nrepeat = 0\n") << "b.conf, Zeile 2: repeat: „0“ liegt nicht in 1..10";
    QTest::newRow("delay 101") << QByteArray("[sender]\ndelay_ms = 101\n")
                               << "b.conf, Zeile 2: delay_ms: „101“ liegt nicht in 0..100";
    QTest::newRow("port 0") << QByteArray("[mqtt]\nbroker = h:0\n") << "b.conf, Zeile 2: broker „h:0“: Port „0“ liegt nicht in 1..65535";
    QTest::newRow("empty value") << QByteArray("[mqtt]\nusername =\n") << "b.conf, Zeile 2: username ist leer";
}

void TestBridgeConfig::rejects()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, error);
    const auto c = parseConfig(text, QStringLiteral("b.conf"));
    QVERIFY(!c);
    QCOMPARE(c.error(), error);
}

void TestBridgeConfig::broker_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::newRow("host") << "mqtt.local" << "mqtt.local" << 0;
    QTest::newRow("host:port") << "10.0.0.2:1884" << "10.0.0.2" << 1884;
    QTest::newRow("[v6]") << "[::1]" << "::1" << 0;
    QTest::newRow("[v6]:port") << "[fe80::1]:8883" << "fe80::1" << 8883;
}

void TestBridgeConfig::broker()
{
    QFETCH(QString, text);
    QFETCH(QString, host);
    QFETCH(int, port);
    QString h;
    int p = -1;
    QVERIFY(parseBroker(text, h, p));
    QCOMPARE(h, host);
    QCOMPARE(p, port);
}

void TestBridgeConfig::nodeFromHost()
{
    QCOMPARE(nodeFromHostName(QStringLiteral("wohn-zimmer.fritz.box")), QStringLiteral("wohn-zimmer_fritz_box"));
    QCOMPARE(nodeFromHostName(QString()), QStringLiteral("tintaro"));
    const auto c = finishConfig(BridgeConfig{}, {}, QStringLiteral("pi.local"));
    QVERIFY(c);
    QCOMPARE(c->node, QStringLiteral("pi_local"));
    const auto overridden = finishConfig(BridgeConfig{}, {QStringLiteral("b:99"), QStringLiteral("keller")}, QString());
    QVERIFY(overridden);
    QCOMPARE(overridden->node, QStringLiteral("keller"));
    QCOMPARE(overridden->host, QStringLiteral("b"));
    QCOMPARE(overridden->port, 99);
    const auto bad = finishConfig(BridgeConfig{}, {QString(), QStringLiteral("a/b")}, QString());
    QVERIFY(!bad);
    QCOMPARE(bad.error(), QStringLiteral("node „a/b“: nur A-Z, a-z, 0-9, „_“ und „-“"));
}

void TestBridgeConfig::passwordFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<QString>("error");
    QTest::newRow("owner only") << QByteArray("s3cret\n") << 0600 << QByteArray("s3cret") << QString();
    QTest::newRow("group may read") << QByteArray("s3cret\r\nrest") << 0640 << QByteArray("s3cret") << QString();
    QTest::newRow("others may read") << QByteArray("s3cret\n") << 0644 << QByteArray()
                                     << "password_file %1 ist für andere Benutzer zugänglich (Modus 644); "
                                        "„chmod o-rwx %1“ verhindert das";
    QTest::newRow("others may write") << QByteArray("s3cret\n") << 0602 << QByteArray()
                                      << "password_file %1 ist für andere Benutzer zugänglich (Modus 602); "
                                         "„chmod o-rwx %1“ verhindert das";
    QTest::newRow("empty") << QByteArray("\n") << 0600 << QByteArray()
                           << "password_file %1: die erste Zeile ist leer";
}

void TestBridgeConfig::passwordFile()
{
    QFETCH(QByteArray, content);
    QFETCH(int, mode);
    QFETCH(QByteArray, password);
    QFETCH(QString, error);
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("pw"), content, mode);
    const auto r = readPasswordFile(path);
    if (error.isEmpty()) {
        QVERIFY(r);
        QCOMPARE(*r, password);
    } else {
        QVERIFY(!r);
        QCOMPARE(r.error(), error.arg(path));
    }
}

void TestBridgeConfig::passwordFileThatIsAFifo()
{
    // Opening a FIFO for reading waits for a writer: the check must refuse it, not hang.
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("pw"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString conf =
        writeFile(dir, QStringLiteral("bridge.conf"), "[mqtt]\nusername = u\npassword_file = " + fifo.toUtf8() + '\n');
    const Run r = runBridge({QStringLiteral("--config"), conf, QStringLiteral("--check")});
    QCOMPARE(r.code, 2);
    QCOMPARE(r.err, QStringLiteral("tintaro-bridge: password_file %1: keine reguläre Datei\n").arg(fifo));
}

void TestBridgeConfig::check_data()
{
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<int>("passwordMode");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("output");

    QTest::newRow("good") << QByteArray("[mqtt]\nbroker = 127.0.0.1:1884\nusername = u\npassword_file = PW\nnode = n1\n")
                          << 0600 << QStringList{} << 0 << "Konfiguration in Ordnung: Knoten n1, Broker 127.0.0.1:1884\n";
    QTest::newRow("options override the file")
        << QByteArray("[mqtt]\nbroker = a\nnode = n1\n") << 0600 << QStringList{"--broker", "b:7", "--node", "n2"} << 0
        << "Konfiguration in Ordnung: Knoten n2, Broker b:7\n";
    QTest::newRow("unknown key") << QByteArray("[mqtt]\nbroker = a\nfarbe = rot\n") << 0600 << QStringList{} << 2
                                 << "tintaro-bridge: CONF, Zeile 3: unbekannter Schlüssel „farbe“ in [mqtt]\n";
    QTest::newRow("password file others can read")
        << QByteArray("[mqtt]\nusername = u\npassword_file = PW\n") << 0604 << QStringList{} << 2
        << "tintaro-bridge: password_file PW ist für andere Benutzer zugänglich (Modus 604); „chmod o-rwx PW“ verhindert das\n";
    QTest::newRow("password without user") << QByteArray("[mqtt]\npassword_file = PW\n") << 0600 << QStringList{} << 2
                                           << "tintaro-bridge: password_file ohne username\n";
    QTest::newRow("missing CA") << QByteArray("[mqtt]\ntls_ca = /nicht/da.crt\n") << 0600 << QStringList{} << 2
                                << "tintaro-bridge: tls_ca /nicht/da.crt: No such file or directory\n";
    QTest::newRow("certificate without key") << QByteArray("[mqtt]\ntls_ca = PW\ntls_cert = PW\n") << 0600
                                             << QStringList{} << 2 << "tintaro-bridge: tls_cert und tls_key nur zusammen\n";
    QTest::newRow("bad --broker") << QByteArray("") << 0600 << QStringList{"--broker", "h:x"} << 2
                                  << "tintaro-bridge: --broker: broker „h:x“: Port „x“ liegt nicht in 1..65535\n";
    // Read only up to a limit, the file would connect without the TLS it asks for further down.
    QTest::newRow("too large") << QByteArray("[mqtt]\n#" + QByteArray(1024 * 1024, 'x') + "\ntls_ca = /nicht/da.crt\n")
                               << 0600 << QStringList{} << 2
                               << "tintaro-bridge: CONF ist zu groß für eine Konfigurationsdatei (mehr als 1048576 Bytes)\n";
    QTest::newRow("no password option") << QByteArray("") << 0600 << QStringList{"--password", "x"} << 2
                                        << "tintaro-bridge: Unknown option 'password'.\n";
}

void TestBridgeConfig::check()
{
    QFETCH(QByteArray, config);
    QFETCH(int, passwordMode);
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, output);
    QTemporaryDir dir;
    const QString pw = writeFile(dir, QStringLiteral("pw"), "Kennwort-das-nie-erscheint\n", passwordMode);
    const QString conf = writeFile(dir, QStringLiteral("bridge.conf"), QByteArray(config).replace("PW", pw.toUtf8()));
    const Run r = runBridge(QStringList{QStringLiteral("--config"), conf, QStringLiteral("--check")} + args);
    QCOMPARE(r.code, code);
    QCOMPARE(code == 0 ? r.out : r.err, QString(output).replace(QLatin1String("PW"), pw).replace(QLatin1String("CONF"), conf));
    QVERIFY(!(r.out + r.err).contains(QLatin1String("Kennwort-das-nie-erscheint")));
}

void TestBridgeConfig::checkRefusesWhatWouldFailLater_data()
{
    // DIR is a fresh folder (0700) with "pw" (a password), "key" (a key), "ca" (the test CA) and
    // "text" (no certificate); SETUP changes one thing about them.
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("error");
    const QByteArray tls = "[mqtt]\ntls_ca = DIR/ca\ntls_cert = DIR/ca\ntls_key = DIR/key\n";
    QTest::newRow("all in order") << tls << "" << "";
    QTest::newRow("key readable by others") << tls << "chmod 0604 key"
        << "tls_key DIR/key ist für andere Benutzer zugänglich (Modus 604); „chmod o-rwx DIR/key“ verhindert das";
    QTest::newRow("key writable by the group") << tls << "chmod 0620 key"
        << "tls_key DIR/key ist für die Gruppe schreibbar (Modus 620); „chmod g-w DIR/key“ verhindert das";
    QTest::newRow("key is a symlink") << QByteArray(tls).replace("DIR/key", "DIR/link") << "link key"
                                      << "tls_key DIR/link ist ein symbolischer Verweis; die Datei selbst angeben";
    QTest::newRow("key in a folder others can write") << tls << "chmod 0777 ."
        << "tls_key DIR/key liegt in einem Ordner, in den andere schreiben können (DIR)";
    QTest::newRow("CA that is no certificate") << QByteArray("[mqtt]\ntls_ca = DIR/text\n") << ""
        << "tls_ca DIR/text: kein Zertifikat („-----BEGIN CERTIFICATE-----“) in der Datei";
    QTest::newRow("CA cut short") << QByteArray("[mqtt]\ntls_ca = DIR/ca\n") << "truncate ca"
        << "tls_ca DIR/ca: Zertifikat 1 ist kein gültiges PEM-Zertifikat";
    QTest::newRow("CA that is a FIFO") << QByteArray("[mqtt]\ntls_ca = DIR/fifo\n") << "fifo"
                                       << "tls_ca DIR/fifo: keine reguläre Datei";
    QTest::newRow("password writable by the group") << QByteArray("[mqtt]\nusername = u\npassword_file = DIR/pw\n")
        << "chmod 0660 pw" << "password_file DIR/pw ist für die Gruppe schreibbar (Modus 660); „chmod g-w DIR/pw“ verhindert das";
    QTest::newRow("password is a symlink") << QByteArray("[mqtt]\nusername = u\npassword_file = DIR/link\n") << "link pw"
        << "password_file DIR/link ist ein symbolischer Verweis; die Datei selbst angeben";
    QTest::newRow("topic prefix of the broker's own") << QByteArray("[mqtt]\ntopic_prefix = $SYS/tintaro\n") << ""
        << "topic_prefix „$SYS/tintaro“: kein „$“ am Anfang, keine „+“, „#“ und keine leeren Ebenen";
    QTest::newRow("--config names a FIFO") << QByteArray() << "config fifo" << "--config DIR/fifo: keine reguläre Datei";
}

void TestBridgeConfig::checkRefusesWhatWouldFailLater()
{
    QFETCH(QByteArray, config);
    QFETCH(QString, setup);
    QFETCH(QString, error);
    Broker broker;  // only for the test CA that openssl makes
    const Broker::Secure secure{QStringLiteral("u"), QStringLiteral("p"), false};
    QVERIFY(broker.start(&secure));
    QFile caSource(broker.caFile());
    QVERIFY(caSource.open(QIODevice::ReadOnly));
    const QByteArray ca = caSource.readAll();
    QTemporaryDir dir;
    const QString d = dir.path();
    writeFile(dir, QStringLiteral("pw"), "geheim\n");
    writeFile(dir, QStringLiteral("key"), "-----BEGIN PRIVATE KEY-----\nMC4CAQAwBQYDK2VwBCIEIA==\n-----END PRIVATE KEY-----\n");
    writeFile(dir, QStringLiteral("ca"), setup == QLatin1String("truncate ca") ? ca.left(ca.size() - 60) + "\n-----END CERTIFICATE-----\n" : ca, 0644);
    writeFile(dir, QStringLiteral("text"), "kein Zertifikat\n", 0644);
    QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("fifo"))).constData(), 0600), 0);
    const QStringList words = setup.split(u' ');
    if (words.first() == QLatin1String("chmod"))
        QCOMPARE(::chmod(QFile::encodeName(dir.filePath(words.at(2))).constData(), mode_t(words.at(1).toInt(nullptr, 8))), 0);
    if (words.first() == QLatin1String("link"))
        QVERIFY(QFile::link(dir.filePath(words.at(1)), dir.filePath(QStringLiteral("link"))));
    const QString conf = words.first() == QLatin1String("config")
                             ? dir.filePath(QStringLiteral("fifo"))
                             : writeFile(dir, QStringLiteral("bridge.conf"), QByteArray(config).replace("DIR", d.toUtf8()));
    const Run r = runBridge({QStringLiteral("--config"), conf, QStringLiteral("--check")});
    ::chmod(QFile::encodeName(d).constData(), 0700);
    if (error.isEmpty()) {
        QCOMPARE(r.err, QString());
        QCOMPARE(r.code, 0);
        return;
    }
    QCOMPARE(r.err, QStringLiteral("tintaro-bridge: ") + QString(error).replace(QLatin1String("DIR"), d) + u'\n');
    QCOMPARE(r.code, 2);
}

void TestBridgeConfig::shippedFiles()
{
    // The example configuration parses and changes nothing: every key is commented out.
    QFile example(QStringLiteral(TINTARO_SOURCE_DIR "/bridge/bridge.conf"));
    QVERIFY(example.open(QIODevice::ReadOnly));
    const auto c = parseConfig(example.readAll(), example.fileName());
    QVERIFY2(c, qPrintable(c ? QString() : c.error()));
    QCOMPARE(c->host, QStringLiteral("localhost"));
    QCOMPARE(c->effectivePort(), 1883);
    QVERIFY(c->username.isEmpty() && c->passwordFile.isEmpty() && c->tlsCa.isEmpty() && c->node.isEmpty());
    for (int m = 0; m < 8; ++m)
        QVERIFY(c->modules[std::size_t(m)].announced);

    // The unit: unprivileged, in the transmitter's group, restarted on failure, not started by
    // itself (only an [Install] section that enabling uses).
    QFile unit(QStringLiteral(TINTARO_SOURCE_DIR "/bridge/tintaro-bridge.service"));
    QVERIFY(unit.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(unit.readAll()).split(u'\n');
    for (const QString line : {"ExecStart=/usr/bin/tintaro-bridge --config /etc/tintaro/bridge.conf",
                               "Restart=on-failure", "DynamicUser=yes", "SupplementaryGroups=tintaro",
                               "DeviceAllow=char-hidraw rw", "WantedBy=multi-user.target"})
        QVERIFY2(lines.contains(line), qPrintable(line));
    QVERIFY(!lines.filter(QRegularExpression(QStringLiteral("^User=|^ExecStartPre=\\+"))).size());
    // Sandboxed: systemd rates its exposure at 2.0 or lower (20 on its threshold's scale).
    for (const QString line : {"SystemCallFilter=@system-service", "SystemCallFilter=~@privileged @resources",
                               "MemoryDenyWriteExecute=yes", "ProtectKernelLogs=yes", "ProtectProc=invisible",
                               "ProcSubset=pid", "UMask=0077"})
        QVERIFY2(lines.contains(line), qPrintable(line));
    if (const QString analyze = QStandardPaths::findExecutable(QStringLiteral("systemd-analyze")); !analyze.isEmpty()) {
        const ProgramRun rated = runProgram(analyze, {QStringLiteral("security"), QStringLiteral("--offline=yes"),
                                                      QStringLiteral("--threshold=20"), unit.fileName()},
                                            30000);
        QVERIFY2(rated.code == 0, qPrintable(rated.out.split(u'\n').filter(QStringLiteral("Overall")).join(u' ') + rated.err));
    }

    // The group rule names the group the unit joins.
    QFile rule(QStringLiteral(TINTARO_SOURCE_DIR "/packaging/71-tintaro-bridge.rules"));
    QVERIFY(rule.open(QIODevice::ReadOnly));
    QVERIFY(rule.readAll().contains(R"(ATTRS{product}=="RU5-Dadezuviriz", GROUP="tintaro", MODE="0660")"));
}

TINTARO_REGISTER_TEST(TestBridgeConfig);
#include "test_bridge_config.moc"
