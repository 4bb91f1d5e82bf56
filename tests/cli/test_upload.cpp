// The upload of a sequence file through the fake transmitter: the file taken in as the window
// loads it, the check's messages, the stream with its checksum, the commit, the progress line.
#include "tests/cli/CliRig.h"
#include "tests/support/TestRegistry.h"

#include "document/UploadSession.h"
#include "sequence/HeaderValues.h"
#include "link/HidDeviceController.h"
#include "link/Transmitter.h"
#include "link/TransmitterDiscovery.h"

#include <QDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {

// Data bytes as a list: the header, the steps given, zero steps up to `steps`, the trailer.
QList<int> dataBytes(QList<int> header, QList<QList<int>> stepBytes, int steps, QList<int> trailer)
{
    // Appends the header bytes, then each given step's five bytes, then zero steps until there are
    // `steps` steps in all, then the trailer; e.g. 4 + 37 × 5 + 2 = 191 bytes for the worked
    // example.
    QList<int> bytes = header;
    for (const QList<int>& s : stepBytes)
        bytes << s;
    for (qsizetype i = stepBytes.size(); i < steps; ++i)
        bytes << QList<int>{0, 0, 0, 0, 0};
    return bytes << trailer;
}

// The reports of an upload to module base address `base`, each frame `repeat` times: the
// opening pair, the data frames with alternating toggles, the checksum frame.
QStringList uploadReports(int base, const QList<int>& bytes, int checksum, int repeat)
{
    // Each frame is listed `repeat` times in a row. The opening pair goes to base + 3 and base +
    // 2. Data frame k has its toggle set only for odd k. The checksum frame at base + 1 carries on
    // that alternation as if it were frame bytes.size(). So 191 data bytes give 194 frames.
    QStringList r;
    r << repeated(extendedReport(false, base + 3, 1), repeat);
    r << repeated(extendedReport(true, base + 2, 0), repeat);
    for (qsizetype k = 0; k < bytes.size(); ++k)
        r << repeated(extendedReport(k % 2 == 1, base, bytes[k]), repeat);
    r << repeated(extendedReport(bytes.size() % 2 == 1, base + 1, checksum), repeat);
    return r;
}

// Part of the worked example as a file: step 0 at tick 0 full red, the end mark in every
// other step, Speed 10, Repeat 0.
QByteArray workedExampleFile()
{
    // Steps 1 to 36 get the time 65536 and red 0, so the file holds 37 steps in all.
    QByteArray f = "[Header]\nModul=0\nCount=1\nSpeed=10\nTS_End=100\nRepeat=0\n[Sequenz]\nTS0=0\nR0=255\nG0=0\nB0=0\n";
    for (int i = 1; i < 37; ++i)
        f += QByteArray("TS") + QByteArray::number(i) + "=65536\nR" + QByteArray::number(i) + "=0\n";
    return f;
}

} // namespace

class TestCliUpload : public QObject {
    Q_OBJECT
private slots:
    void heldSpeed_data();
    void heldSpeed();
    void workedExampleStream();
    void workedExampleFileAndPlay();
    void thirtyThreeStepFile();
    void checkMessagesOneLineEach();
    void progressOnlyOnATerminal();
    void unreadableFileSendsNothing_data();
    void unreadableFileSendsNothing();
    void fileThatIsNoSequenceSendsNothing_data();
    void fileThatIsNoSequenceSendsNothing();
    void slotsOfTheFilesVariant_data();
    void slotsOfTheFilesVariant();
    void refusedReportStopsTheUpload();
    void commitFrames_data();
    void commitFrames();
};

// Rows show the rule: an odd value is raised to the next even one (11 → 12, 509 → 510), anything
// under 2 becomes 2, and anything above 510 becomes 510.
void TestCliUpload::heldSpeed_data()
{
    QTest::addColumn<qint64>("value");
    QTest::addColumn<int>("held");
    QTest::newRow("10") << qint64(10) << 10;
    QTest::newRow("11 becomes 12") << qint64(11) << 12;
    QTest::newRow("3 becomes 4") << qint64(3) << 4;
    QTest::newRow("missing 0 becomes 2") << qint64(0) << 2;
    QTest::newRow("negative") << qint64(-7) << 2;
    QTest::newRow("509") << qint64(509) << 510;
    QTest::newRow("510") << qint64(510) << 510;
    QTest::newRow("beyond") << qint64(100000) << 510;
}

void TestCliUpload::heldSpeed()
{
    QFETCH(qint64, value);
    QFETCH(int, held);
    QCOMPARE(::heldSpeed(value), held);
    // A field whose minimum equals its maximum takes any value.
    QCOMPARE(clampFieldValue(value, 4, 4), int(value));
}

void TestCliUpload::workedExampleStream()
{
    // "alle", 37 steps, Count 1, Speed 10, TS_End 100, step 0 at 0 full red, the others at the end
    // mark, 100 %, Repeat 0, "Sequenz 1", "keine": through the send operations to the fake.
    FakeHidBackend fake;
    fake.plugTransmitter();
    THidDeviceController controller(fake);
    Transmitter transmitter;
    TransmitterDiscovery discovery(controller, transmitter);
    // The discovery result arrives as posted meta-call events; delivering them now sets
    // transmitter.device() without running an event loop.
    QCoreApplication::sendPostedEvents(&controller, QEvent::MetaCall);
    QVERIFY(transmitter.device());

    // An upload source with fixed values, so the stream can be checked without reading a file or
    // going through the command line.
    struct WorkedExample : UploadSource {
        int count() const override { return 1; }
        int speed() const override { return 10; }
        int tsEnd() const override { return 100; }
        SequenceStep step(int i) const override { return i == 0 ? SequenceStep{0, 255, 0, 0} : SequenceStep{65536, 0, 0, 0}; }
        protocol::Percentages percentages() const override { return {}; }
        int repeat() const override { return 0; }
        int slotIndex() const override { return 0; }
        int followIndex() const override { return 0; }
    } source;
    int frames = 0;
    UploadSession::Hooks hooks;
    hooks.frameSent = [&](const PacedOutcome&, bool) { ++frames; };
    // 37 here is the step count that dataBytes pads to below.
    const UploadResult result = UploadSession(transmitter, source, RefusedFrames::Stop, hooks).run(7, 37);
    QCOMPARE(int(result.end), int(UploadResult::End::Completed));
    const std::optional<std::uint8_t> checksum = result.checksum;
    // The hook runs once per frame (194), while the fake records each frame twice, matching a
    // repeat of 2 in uploadReports.
    QCOMPARE(frames, 194);
    QCOMPARE(checksum, std::optional<std::uint8_t>(105));
    QStringList reports;
    for (const auto& r : fake.sent)
        reports << QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(r.bytes.data()), 7).toHex(' '));
    // Header {1, 5, 100, 0}: Count 1, speed code 5 for Speed 10, then TS_End 100 as low and high
    // byte; step 0 is time 0,0 and red 255.
    QCOMPARE(reports, uploadReports(28, dataBytes({1, 5, 100, 0}, {{0, 0, 255, 0, 0}}, 37, {0, 0}), 105, 2));
    // The last report is the checksum frame; 0x69 is 105.
    QCOMPARE(reports.last(), QStringLiteral("00 10 bd 69 00 00 00"));
}

void TestCliUpload::workedExampleFileAndPlay()
{
    // From a file, TS_End is what the check derives: the time of step 0, so 0 (not the file's 100).
    CliRig rig;
    rig.fake.plugTransmitter();
    const QString file = rig.writeFile(QStringLiteral("example.rgb"), workedExampleFile());
    const CliRun r = rig.run({"upload", file, "--slot", "1", "--then", "abspielen"});
    QCOMPARE(r.err, QString());
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, QStringLiteral("CRC=0x05\n"));
    // The only byte that differs from workedExampleStream is TS_End, 100 → 0, and the checksum
    // falls by the same 100 (105 → 5). The "abspielen" commit report follows twice.
    const QStringList expected = uploadReports(28, dataBytes({1, 5, 0, 0}, {{0, 0, 255, 0, 0}}, 37, {0, 0}), 5, 2) +
                                 repeated(QStringLiteral("00 10 9e 02 00 00 00"), 2);
    // 2 × 194 upload reports plus 2 commit reports, and one pause is recorded per report.
    QCOMPARE(rig.reports().size(), 2 * 194 + 2);
    QCOMPARE(rig.reports(), expected);
    QCOMPARE(rig.pauses.size(), std::size_t(2 * 194 + 2));
}

void TestCliUpload::thirtyThreeStepFile()
{
    CliRig rig;
    rig.fake.plugTransmitter();
    // ATtiny45: 33 steps. Count and TS_End of the file are replaced by the check's; Speed 11 is
    // kept even as 12 (speed code 6).
    const QString file = rig.writeFile(QStringLiteral("tiny45.rgb"),
                                       "[Header]\nModul=1\nCount=9\nSpeed=11\nTS_End=5\nRepeat=3\n"
                                       "[Sequenz]\nTS0=0\nR0=10\nG0=20\nB0=30\n"
                                       "TS1=300\nR1=255\nG1=0\nB1=0\nTS2=65536\n");
    const CliRun r = rig.run({"--module", "2", "--repeat", "1", "upload", file, "--slot", "5", "--follow", "1",
                              "--percent", "50,100,0", "--then", "speichern"});
    QCOMPARE(r.err, QString());
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, QStringLiteral("CRC=0x21\n"));
    // Slot "Sequenz 5" (4) with follow-up "Sequenz 1" (2): 4 + 2 * 16 = 36.
    const QList<int> bytes = dataBytes({2, 6, 44, 1}, {{0, 0, 5, 20, 0}, {44, 1, 127, 0, 0}}, 33, {3, 36});
    // 4 + 33 × 5 + 2 = 171 bytes, the last two being the trailer.
    QCOMPARE(bytes.size(), 171);
    QCOMPARE(bytes[169], 3);
    QCOMPARE(bytes[170], 36);
    // --repeat 1 lists each frame once: 174 upload reports, then the two "speichern" reports.
    const QStringList expected = uploadReports(8, bytes, 0x21, 1) +
                                 QStringList{"00 10 8a 01 00 00 00", "00 10 aa 01 00 00 00"};
    QCOMPARE(rig.reports().size(), 174 + 2);
    QCOMPARE(rig.reports(), expected);
    // Index 173 is the last upload report, the checksum frame with 0x21.
    QCOMPARE(rig.reports()[173], QStringLiteral("00 10 a9 21 00 00 00"));
}

void TestCliUpload::checkMessagesOneLineEach()
{
    CliRig rig;
    rig.fake.plugTransmitter();
    const QString file = rig.writeFile(QStringLiteral("faults.rgb"),
                                       "[Header]\nModul=0\nSpeed=10\n[Sequenz]\nTS0=0\n"
                                       "TS1=255\nR1=255\nG1=300\nTS2=255\nTS3=65536\n");
    // --quiet still lets the check's messages through on standard error and the CRC line on
    // standard output.
    const CliRun r = rig.run({"--quiet", "upload", file, "--slot", "1"});
    // One line per message box, nothing more: the correction itself shows only in the grid.
    QCOMPARE(r.err, QStringLiteral(
                        "Fehler: Der Wert in Zeile: 2 / Spalte: Grün ist außerhalb des Wertebereichs (0..255)\n"
                        "Fehler: Der Wert in Zeile: 3 / Spalte: Zeit ist kleiner als der vorherige Wert. Der Wert "
                        "wird auf den nächsten möglichen Wert gesetzt.\n"));
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, QStringLiteral("CRC=0x08\n"));
    // Count 3, TS_End 256; step 1's green goes out as 0, step 2's time as 256.
    const QList<int> bytes =
        dataBytes({3, 5, 0, 1}, {{0, 0, 0, 0, 0}, {255, 0, 255, 0, 0}, {0, 1, 0, 0, 0}}, 37, {0, 0});
    QCOMPARE(rig.reports(), uploadReports(28, bytes, 8, 2));
}

void TestCliUpload::progressOnlyOnATerminal()
{
    CliRig rig;
    rig.fake.plugTransmitter();
    const QString file = rig.writeFile(QStringLiteral("example.rgb"), workedExampleFile());
    // Without a terminal nothing is written to standard error.
    QCOMPARE(rig.run({"upload", file, "--slot", "1"}).err, QString());

    rig.progress = true;
    const CliRun r = rig.run({"upload", file, "--slot", "1"});
    QString expected;
    // The counter counts frames, not reports: 194 updates, each after a carriage return, then one
    // newline.
    for (int i = 1; i <= 194; ++i)
        expected += QStringLiteral("\rÜbertragen: %1/194").arg(i);
    QCOMPARE(r.err, expected + u'\n');
    QCOMPARE(r.out, QStringLiteral("CRC=0x05\n"));
}

void TestCliUpload::unreadableFileSendsNothing_data()
{
    // The file's name in the rig's folder, how to make it (nothing: missing) and the reason given:
    // the system's text for an errno, else the text itself.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("errorCode");
    QTest::addColumn<QString>("reason");
    // An errno row gets its reason from strerror at run time; the pipe row has no errno, so its
    // literal text is used.
    QTest::newRow("missing") << QStringLiteral("missing.rgb") << QString() << ENOENT << QString();
    QTest::newRow("folder") << QStringLiteral("folder.rgb") << QStringLiteral("folder") << EISDIR << QString();
    QTest::newRow("pipe") << QStringLiteral("pipe.rgb") << QStringLiteral("pipe") << 0
                          << QStringLiteral("keine reguläre Datei");
}

void TestCliUpload::unreadableFileSendsNothing()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(int, errorCode);
    QFETCH(QString, reason);
    CliRig rig;
    const QString path = rig.dir.filePath(name);
    if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkdir(path));
    else if (kind == QLatin1String("pipe"))
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    // Built like the program's message, so it matches whatever language the C library uses.
    if (errorCode != 0)
        reason = QString::fromLocal8Bit(std::strerror(errorCode));
    // Without a transmitter too: the file is read first.
    for (bool plugged : {false, true}) {
        if (plugged)
            rig.fake.plugTransmitter();
        // The same rig runs twice, the second time with a transmitter plugged.
        const CliRun r = rig.run({"upload", path, "--slot", "1"});
        QCOMPARE(r.code, 1);
        QCOMPARE(r.err, QStringLiteral("tintaro-send: Datei %1 kann nicht gelesen werden: %2\n").arg(path, reason));
        QCOMPARE(r.out, QString());
    }
    // Neither run tried a report.
    QCOMPARE(rig.fake.attempts, 0);
}

// Not a sequence file, or far too large for one: one line, exit 1, nothing sent and no check
// messages, with or without a transmitter.
void TestCliUpload::fileThatIsNoSequenceSendsNothing_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");
    QTest::newRow("passwd") << QByteArray("root:x:0:0:root:/root:/bin/bash\nbin:x:2:2:bin:/bin:/usr/sbin/nologin\n")
                            << QStringLiteral("tintaro-send: Datei %1 ist keine Sequenzdatei\n");
    // The 16-byte "[Sequenz]\nTS0=0\n" plus 2 × 1024 × 1024 filler gives 2097168 bytes, against a
    // limit of 1048576.
    QTest::newRow("too large") << QByteArray("[Sequenz]\nTS0=0\n") + QByteArray(2 * 1024 * 1024, ';')
                               << QStringLiteral("tintaro-send: Datei %1 ist zu groß für eine Sequenzdatei "
                                                 "(2097168 Bytes, höchstens 1048576)\n");
}

void TestCliUpload::fileThatIsNoSequenceSendsNothing()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    CliRig rig;
    // Both rows use the file name "passwd"; the message gets the full path in place of %1.
    const QString path = rig.writeFile(QStringLiteral("passwd"), content);
    for (bool plugged : {false, true}) {
        if (plugged)
            rig.fake.plugTransmitter();
        const CliRun r = rig.run({"upload", path, "--slot", "3", "--then", "speichern"});
        QCOMPARE(r.code, 1);
        QCOMPARE(r.err, message.arg(path));
        QCOMPARE(r.out, QString());
    }
    QCOMPARE(rig.fake.attempts, 0);
}

void TestCliUpload::slotsOfTheFilesVariant_data()
{
    QTest::addColumn<QByteArray>("modul");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("message");
    // Modul 1 and 2 allow slots 1..5, and the message names the chip by the file's Modul. Modul 7
    // accepts 5 and Modul 0 accepts 9.
    QTest::newRow("ATtiny45 slot 6") << QByteArray("1") << QStringList{"--slot", "6"}
                                     << QStringLiteral("--slot: „6“ liegt nicht in 1..5 (die Datei ist für ATtiny45)");
    QTest::newRow("ATtiny45 (MS) follow 6")
        << QByteArray("2") << QStringList{"--slot", "5", "--follow", "6"}
        << QStringLiteral("--follow: „6“ liegt nicht in 1..5 (die Datei ist für ATtiny45 (MS))");
    QTest::newRow("ATtiny45 slot 5, follow 5") << QByteArray("7") << QStringList{"--slot", "5", "--follow", "5"}
                                               << QString();
    QTest::newRow("ATtiny85 slot 9, follow 9") << QByteArray("0") << QStringList{"--slot", "9", "--follow", "9"}
                                               << QString();
}

void TestCliUpload::slotsOfTheFilesVariant()
{
    QFETCH(QByteArray, modul);
    QFETCH(QStringList, options);
    QFETCH(QString, message);
    CliRig rig;
    rig.fake.plugTransmitter();
    const QString file =
        rig.writeFile(QStringLiteral("v.rgb"), "[Header]\nModul=" + modul + "\nSpeed=10\n[Sequenz]\nTS0=0\nTS1=65536\n");
    const CliRun r = rig.run(QStringList{"--repeat", "1", "upload", file} + options);
    if (message.isEmpty()) {
        QCOMPARE(r.code, 0);
        // Without --then no commit follows: 194 reports for the 37-step ATtiny85 file, 174 for the
        // 33-step ones, each once under --repeat 1.
        QCOMPARE(rig.reports().size(), modul == "0" ? 194 : 174);
        return;
    }
    // A slot out of range is a usage error: exit 2, the help hint, and no report tried.
    QCOMPARE(r.code, 2);
    QCOMPARE(r.err, QStringLiteral("tintaro-send: %1\n„tintaro-send --help“ zeigt die Befehle.\n").arg(message));
    QCOMPARE(rig.fake.attempts, 0);
}

void TestCliUpload::refusedReportStopsTheUpload()
{
    CliRig rig;
    const QString id = rig.fake.plugTransmitter();
    const QString file = rig.writeFile(QStringLiteral("example.rgb"), workedExampleFile());
    // Every report to this transmitter fails with EPIPE.
    rig.fake.setFailErrno(id, EPIPE);
    const CliRun r = rig.run({"upload", file, "--slot", "1", "--then", "speichern"});
    QCOMPARE(r.code, 1);
    QCOMPARE(r.out, QString());
    QCOMPARE(r.err, QStringLiteral("SET FEATURE ERROR: %1 (20)\n").arg(QString::fromLocal8Bit(std::strerror(EPIPE))));
    // The first refused report ends the upload: one attempt, no CRC line, exit 1.
    QCOMPARE(rig.fake.attempts, 1);
}

void TestCliUpload::commitFrames_data()
{
    QTest::addColumn<QString>("then");
    QTest::addColumn<QStringList>("reports");
    // With --repeat 1 "speichern" adds two reports, "abspielen" one and "abbruch" two.
    QTest::newRow("speichern") << QStringLiteral("speichern")
                               << QStringList{"00 10 82 01 00 00 00", "00 10 a2 01 00 00 00"};
    QTest::newRow("abspielen") << QStringLiteral("abspielen") << QStringList{"00 10 82 02 00 00 00"};
    QTest::newRow("abbruch") << QStringLiteral("abbruch")
                             << QStringList{"00 10 a3 80 00 00 00", "00 10 83 00 00 00 00"};
}

void TestCliUpload::commitFrames()
{
    QFETCH(QString, then);
    QFETCH(QStringList, reports);
    CliRig rig;
    rig.fake.plugTransmitter();
    const QString file = rig.writeFile(QStringLiteral("example.rgb"), workedExampleFile());
    QCOMPARE(rig.run({"--module", "0", "--repeat", "1", "upload", file, "--slot", "1", "--then", then}).code, 0);
    // mid(194) skips the 194 upload reports, so only the commit reports are compared.
    QCOMPARE(rig.reports().mid(194), reports);
}

TINTARO_REGISTER_TEST(TestCliUpload);
#include "test_upload.moc"
