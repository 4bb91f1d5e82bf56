// Which transmitter a run takes, `list`, and exit 3 when there is none to take.
#include "tests/cli/CliRig.h"
#include "tests/support/TestRegistry.h"

#include <QTest>

#include <cerrno>

namespace {

// Exact standard-error text expected when no plugged device matches vendor 16C0, product 05DF,
// this product name and an empty serial; it is used whole, and with its program-name prefix cut
// off as the tail of the message for a device that is not the transmitter.
const QString NotFound = QStringLiteral(
    "tintaro-send: kein Sender gefunden: gesucht wird ein HID-Gerät mit Hersteller-ID 16C0, Produkt-ID 05DF "
    "und dem Produktnamen „RU5-Dadezuviriz“ ohne Seriennummer\n");

// Builds one fake HID entry; the serial defaults to empty, and only such an entry can count as the
// transmitter, as the serial-number rows below show.
FakeHidBackend::Device device(const QString& path, std::uint16_t vid, std::uint16_t pid, const QString& product,
                              const QString& serial = {})
{
    FakeHidBackend::Device d;
    d.info.path = path;
    d.info.vendorId = vid;
    d.info.productId = pid;
    d.product = product;
    d.serial = serial;
    return d;
}

// Product name that makes a 16C0:05DF device the transmitter; the match is case sensitive, so
// "RU5-dadezuviriz" in noTransmitterExits3AndSendsNothing is not taken.
const QString Name = QStringLiteral("RU5-Dadezuviriz");

// A transmitter that is present but cannot be opened for want of permission.
QString udevMessage(const QString& path)
{
    // The path is put in with arg(), so each test names the device it denied.
    return QStringLiteral("tintaro-send: der Sender %1 ist vorhanden, kann aber nicht geöffnet werden (keine "
                          "Berechtigung). Am Rechner angemeldet: die udev-Regel 70-tintaro-transmitter.rules gehört "
                          "nach /usr/lib/udev/rules.d oder /etc/udev/rules.d, dann „udevadm control --reload“ und den "
                          "Sender neu einstecken. Über ssh oder cron gilt diese Regel nicht: dann eine Regel mit "
                          "GROUP=\"plugdev\", MODE=\"0660\" (siehe „man tintaro-send“) und den Benutzer in der "
                          "Gruppe plugdev\n")
        .arg(path);
}

} // namespace

class TestCliDevices : public QObject {
    Q_OBJECT
private slots:
    void listMarksTheTakenTransmitter_data();
    void listMarksTheTakenTransmitter();
    void listWithoutUsableTransmitterExits3();
    void noTransmitterExits3AndSendsNothing_data();
    void noTransmitterExits3AndSendsNothing();
    void transmitterWithoutPermissionNamesTheUdevRule();
    void firstTransmitterIsTakenAsTheWindowDoes();
    void devicePicksOneTransmitter();
    void deviceThatIsNotTheTransmitterExits3();
};

void TestCliDevices::listMarksTheTakenTransmitter_data()
{
    // Always plugged: a device with other ids (not listed), transmitters at hidraw1, 4 and 6,
    // and three with the ids that are not the transmitter (a serial number, another name, none).
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("deniedPath");  // opening it gives EACCES
    QTest::addColumn<QStringList>("states");  // of hidraw1, 4 and 6
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("err");

    // Without --device the first transmitter, hidraw1, is taken; hidraw4 is denied but not taken,
    // so the run ends with 0 and its row only adds "nicht genommen".
    QTest::newRow("first one taken")
        << QStringList{"list"} << QStringLiteral("/dev/hidraw4")
        << QStringList{"ok", "keine Berechtigung, nicht genommen", "ok, nicht genommen"} << 0 << QString();
    // --device takes hidraw6 even though hidraw1 comes first in plug order.
    QTest::newRow("device takes another")
        << QStringList{"--device", "/dev/hidraw6", "list"} << QStringLiteral("/dev/hidraw4")
        << QStringList{"ok, nicht genommen", "keine Berechtigung, nicht genommen", "ok"} << 0 << QString();
    // When the taken transmitter cannot be opened, list still prints every row but exits 3, and no
    // other transmitter is taken in its place.
    QTest::newRow("taken one without permission")
        << QStringList{"list"} << QStringLiteral("/dev/hidraw1")
        << QStringList{"keine Berechtigung", "ok, nicht genommen", "ok, nicht genommen"} << 3
        << udevMessage(QStringLiteral("/dev/hidraw1"));
    // The "--device=path" form selects just as the two-argument form does.
    QTest::newRow("device without permission")
        << QStringList{"--device=/dev/hidraw4", "list"} << QStringLiteral("/dev/hidraw4")
        << QStringList{"ok, nicht genommen", "keine Berechtigung", "ok, nicht genommen"} << 3
        << udevMessage(QStringLiteral("/dev/hidraw4"));
    // hidraw2 has the ids and name but a serial, so it is refused; the expected error joins the
    // refusal with NotFound minus its first 14 characters, the "tintaro-send: " prefix.
    QTest::newRow("device that is not the transmitter")
        << QStringList{"--device", "/dev/hidraw2", "list"} << QString()
        << QStringList{"ok, nicht genommen", "ok, nicht genommen", "ok, nicht genommen"} << 3
        << QStringLiteral("tintaro-send: /dev/hidraw2 ist nicht der Sender (RU5-Dadezuviriz [Serial=A1B2]); ") +
               NotFound.mid(QStringLiteral("tintaro-send: ").size());
}

// The same seven devices are plugged for each row; hidraw0 has other ids and must not appear, the
// other rows follow plug order, and "-" stands for an empty product name or serial.
void TestCliDevices::listMarksTheTakenTransmitter()
{
    QFETCH(QStringList, args);
    QFETCH(QString, deniedPath);
    QFETCH(QStringList, states);
    QFETCH(int, code);
    QFETCH(QString, err);
    CliRig rig;
    rig.fake.plug(device("/dev/hidraw0", 0x046D, 0xC52B, "Receiver"));
    rig.fake.plug(device("/dev/hidraw1", 0x16C0, 0x05DF, Name));
    rig.fake.plug(device("/dev/hidraw2", 0x16C0, 0x05DF, Name, "A1B2"));
    rig.fake.plug(device("/dev/hidraw3", 0x16C0, 0x05DF, "Other gadget"));
    rig.fake.plug(device("/dev/hidraw4", 0x16C0, 0x05DF, Name));
    rig.fake.plug(device("/dev/hidraw5", 0x16C0, 0x05DF, QString()));
    rig.fake.plug(device("/dev/hidraw6", 0x16C0, 0x05DF, Name));
    // An empty deniedPath, as in the last row, leaves every device openable.
    if (!deniedPath.isEmpty())
        rig.openErrors[deniedPath] = EACCES;
    const CliRun r = rig.run(args);
    QCOMPARE(r.err, err);
    QCOMPARE(r.code, code);
    // Standard output is checked whatever the exit code, since list prints the whole table even
    // when it then exits 3.
    QCOMPARE(r.out, QStringLiteral("/dev/hidraw1\tRU5-Dadezuviriz\t-\t%1\n"
                                   "/dev/hidraw2\tRU5-Dadezuviriz\tA1B2\tnicht der Sender\n"
                                   "/dev/hidraw3\tOther gadget\t-\tnicht der Sender\n"
                                   "/dev/hidraw4\tRU5-Dadezuviriz\t-\t%2\n"
                                   "/dev/hidraw5\t-\t-\tnicht der Sender\n"
                                   "/dev/hidraw6\tRU5-Dadezuviriz\t-\t%3\n")
                        .arg(states[0], states[1], states[2]));
    // Listing never sends a report.
    QCOMPARE(rig.reports(), QStringList());
}

void TestCliDevices::listWithoutUsableTransmitterExits3()
{
    // First run with nothing plugged: no table at all, only the not-found message and exit 3.
    CliRig rig;
    CliRun r = rig.run({"list"});
    QCOMPARE(r.code, 3);
    QCOMPARE(r.out, QString());
    QCOMPARE(r.err, NotFound);
    // Present but not to be opened: the same hint to the udev rule as the sending commands give.
    rig.fake.plug(device("/dev/hidraw7", 0x16C0, 0x05DF, Name));
    rig.openErrors[QStringLiteral("/dev/hidraw7")] = EACCES;
    r = rig.run({"list"});
    QCOMPARE(r.code, 3);
    // The only transmitter is the one taken, so its state lacks "nicht genommen".
    QCOMPARE(r.out, QStringLiteral("/dev/hidraw7\tRU5-Dadezuviriz\t-\tkeine Berechtigung\n"));
    QCOMPARE(r.err, udevMessage(QStringLiteral("/dev/hidraw7")));
}

void TestCliDevices::noTransmitterExits3AndSendsNothing_data()
{
    QTest::addColumn<QStringList>("args");
    // Every sending command is covered, so none of them can skip the search before sending.
    QTest::newRow("rc5") << QStringList{"rc5", "0", "1"};
    QTest::newRow("frame") << QStringList{"frame", "0", "1"};
    QTest::newRow("rgb") << QStringList{"rgb", "0", "1", "2"};
    QTest::newRow("mode") << QStringList{"mode", "1", "--store"};
    QTest::newRow("reset") << QStringList{"reset"};
}

void TestCliDevices::noTransmitterExits3AndSendsNothing()
{
    QFETCH(QStringList, args);
    CliRig rig;
    // Only devices that must not be taken: a serial number, another product id, another name.
    rig.fake.plug(device("/dev/hidraw0", 0x16C0, 0x05DF, Name, "1"));
    // Product id 05DE instead of 05DF.
    rig.fake.plug(device("/dev/hidraw1", 0x16C0, 0x05DE, Name));
    rig.fake.plug(device("/dev/hidraw2", 0x16C0, 0x05DF, "RU5-dadezuviriz"));
    const CliRun r = rig.run(args);
    QCOMPARE(r.code, 3);
    QCOMPARE(r.err, NotFound);
    QCOMPARE(r.out, QString());
    // The search fails before any report is tried.
    QCOMPARE(rig.fake.attempts, 0);
    // Nothing was sent, so no toggle changed.
    QVERIFY(!QFile::exists(rig.toggleFile));
}

void TestCliDevices::transmitterWithoutPermissionNamesTheUdevRule()
{
    // A sending command hits the same EACCES as list does and must give the same udev hint and
    // exit 3, without trying a report.
    CliRig rig;
    rig.fake.plug(device("/dev/hidraw3", 0x16C0, 0x05DF, Name));
    rig.openErrors[QStringLiteral("/dev/hidraw3")] = EACCES;
    const CliRun r = rig.run({"rc5", "0", "1"});
    QCOMPARE(r.code, 3);
    QCOMPARE(r.err, udevMessage(QStringLiteral("/dev/hidraw3")));
    QCOMPARE(rig.fake.attempts, 0);
}

void TestCliDevices::firstTransmitterIsTakenAsTheWindowDoes()
{
    CliRig rig;
    // hidraw0 carries a serial and is skipped, so hidraw1 is the first one that qualifies.
    rig.fake.plug(device("/dev/hidraw0", 0x16C0, 0x05DF, Name, "S1"));
    const QString first = rig.fake.plug(device("/dev/hidraw1", 0x16C0, 0x05DF, Name));
    rig.fake.plug(device("/dev/hidraw2", 0x16C0, 0x05DF, Name));
    QCOMPARE(rig.run({"rc5", "0", "1"}).code, 0);
    // Exactly one report goes out, and it goes to the identity that plug() returned for hidraw1.
    QCOMPARE(rig.fake.sent.size(), std::size_t(1));
    QCOMPARE(rig.fake.sent[0].identity, first);
}

void TestCliDevices::devicePicksOneTransmitter()
{
    CliRig rig;
    // Both devices qualify; only --device makes the later one the target.
    rig.fake.plug(device("/dev/hidraw1", 0x16C0, 0x05DF, Name));
    const QString second = rig.fake.plug(device("/dev/hidraw2", 0x16C0, 0x05DF, Name));
    const CliRun r = rig.run({"--device", "/dev/hidraw2", "--module", "0", "frame", "0", "7"});
    QCOMPARE(r.code, 0);
    // The frame command sends a single report, and it reaches hidraw2.
    QCOMPARE(rig.reports(), QStringList{"00 10 80 07 00 00 00"});
    QCOMPARE(rig.fake.sent[0].identity, second);
}

void TestCliDevices::deviceThatIsNotTheTransmitterExits3()
{
    CliRig rig;
    rig.fake.plug(device("/dev/hidraw1", 0x16C0, 0x05DF, Name));
    rig.fake.plug(device("/dev/hidraw2", 0x16C0, 0x05DF, Name, "X9"));
    // Two refusals in one rig: a device with a serial, then a path that is not plugged at all;
    // only each message's start is checked.
    CliRun r = rig.run({"--device", "/dev/hidraw2", "reset"});
    QCOMPARE(r.code, 3);
    QVERIFY2(r.err.startsWith(QStringLiteral("tintaro-send: /dev/hidraw2 ist nicht der Sender "
                                             "(RU5-Dadezuviriz [Serial=X9]); kein Sender gefunden")),
             qPrintable(r.err));
    r = rig.run({"--device", "/dev/hidraw9", "reset"});
    QCOMPARE(r.code, 3);
    QVERIFY2(r.err.startsWith(QStringLiteral("tintaro-send: /dev/hidraw9 ist kein HID-Gerät; kein Sender gefunden")),
             qPrintable(r.err));
    // Neither refused run tried to send a report.
    QCOMPARE(rig.fake.attempts, 0);
}

TINTARO_REGISTER_TEST(TestCliDevices);
#include "test_devices.moc"
