// Runs inside the VM after the window tests: tintaro-send, started as its own process, finds
// the virtual transmitter through hidapi and sysfs, and its reports arrive byte for byte.
// The slots form one scenario and run in the order written.
#include "HexReports.h"
#include "VirtualTransmitter.h"
#include "emulator/ModuleEmulator.h"
#include "tests/support/ProgramRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QtTest>

#include <cerrno>
#include <cstring>

using namespace std::chrono_literals;
using Bytes = VirtualTransmitter::Bytes;
using Reports = std::vector<Bytes>;

namespace {

constexpr int RunTimeoutMs = 120000;  // the upload sends 195 reports through an emulated kernel

using Run = ProgramRun;

Bytes frame16(bool toggle, int address, int data)
{
    return {0x00, 0x10, std::uint8_t(0x80 | (toggle ? 0x20 : 0) | address), std::uint8_t(data), 0x00, 0x00, 0x00, 0x00};
}

} // namespace

class TestVmCli : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void withoutTransmitterExits3();
    void listNamesTheTransmitter();
    void rc5ArrivesByteForByte();
    void rgbArrivesByteForByte();
    void uploadArrivesByteForByte();
    void refusedReportExits1();
    void cleanupTestCase();

private:
    Run run(const QStringList& args);

    QString m_program;
    QString m_file;
    VirtualTransmitter m_device;
};

Run TestVmCli::run(const QStringList& args)
{
    return runProgram(m_program, args, RunTimeoutMs);
}

void TestVmCli::initTestCase()
{
    m_program = QCoreApplication::applicationDirPath() + QStringLiteral("/tintaro-send");
    QVERIFY2(QFile::exists(m_program), qPrintable(m_program));
    // The worked example's steps: step 0 at tick 0 full red, the end mark in the others.
    QByteArray file = "[Header]\nModul=0\nCount=1\nSpeed=10\nTS_End=100\nRepeat=0\n[Sequenz]\nTS0=0\nR0=255\n";
    for (int i = 1; i < 37; ++i)
        file += "TS" + QByteArray::number(i) + "=65536\n";
    m_file = QDir::temp().filePath(QStringLiteral("example.rgb"));
    QFile f(m_file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(file), file.size());
}

void TestVmCli::withoutTransmitterExits3()
{
    const Run r = run({"rc5", "0", "18"});
    QCOMPARE(r.code, 3);
    QVERIFY2(r.err.startsWith(QStringLiteral("tintaro-send: kein Sender gefunden")), qPrintable(r.err));
}

void TestVmCli::listNamesTheTransmitter()
{
    QCOMPARE(QString::fromStdString(m_device.create()), QString());
    QVERIFY(m_device.waitStarted(5s));
    Run r;
    // The hidraw node and its sysfs entries follow the start shortly.
    QTRY_VERIFY_WITH_TIMEOUT((r = run({"list"})).code == 0, 20000);
    QVERIFY2(QRegularExpression(QStringLiteral("^/dev/hidraw\\d+\tRU5-Dadezuviriz\t-\tok\n$")).match(r.out).hasMatch(),
             qPrintable(r.out));
    QCOMPARE(m_device.received().size(), std::size_t(0));
}

void TestVmCli::rc5ArrivesByteForByte()
{
    m_device.clearReceived();
    const Run r = run({"--toggle", "1", "rc5", "0", "18"});
    QCOMPARE(r.err, QString());
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, QStringLiteral("RC5-Daten: 0E E0 48 \n"));
    QCOMPARE(hexOf(m_device.received()), hexOf(Reports{{0x00, 0x0E, 0xE0, 0x48, 0x00, 0x00, 0x00, 0x00}}));
}

void TestVmCli::rgbArrivesByteForByte()
{
    m_device.clearReceived();
    const Run r = run({"--module", "3", "--toggle", "0", "rgb", "255", "0", "0"});
    QCOMPARE(r.err, QString());
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, QStringLiteral("RC5-Daten: 10 8C FF \nRC5-Daten: 10 8D 00 \nRC5-Daten: 10 8E 00 \n"));
    QCOMPARE(hexOf(m_device.received()),
             hexOf(Reports{{0x00, 0x10, 0x8C, 0xFF, 0x00, 0x00, 0x00, 0x00},
                           {0x00, 0x10, 0x8D, 0x00, 0x00, 0x00, 0x00, 0x00},
                           {0x00, 0x10, 0x8E, 0x00, 0x00, 0x00, 0x00, 0x00}}));
}

void TestVmCli::uploadArrivesByteForByte()
{
    m_device.clearReceived();
    const Run r = run({"--repeat", "1", "upload", m_file, "--slot", "4", "--then", "abspielen"});
    QCOMPARE(r.err, QString());
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, QStringLiteral("CRC=0x08\n"));

    // "alle": opening (0, 3, 1) and (1, 2, 0); the data bytes on address 28 with alternating
    // toggles: count 1, speed code 5, TS_End 0, 0; step 0: 0, 0, 255, 0, 0; 36 steps of zeros;
    // repeat 0 and the slot byte 3 ("Sequenz 4"); the checksum 1 + 5 + 255 + 3 = 264 -> 8 with
    // toggle 1 on address 29; then "Abspielen" (0, 2, 2) on address 30.
    QList<int> bytes{1, 5, 0, 0, 0, 0, 255, 0, 0};
    for (int i = 1; i < 37; ++i)
        bytes << QList<int>{0, 0, 0, 0, 0};
    bytes << 0 << 3;
    Reports expected{frame16(false, 31, 1), frame16(true, 30, 0)};
    for (qsizetype k = 0; k < bytes.size(); ++k)
        expected.push_back(frame16(k % 2 == 1, 28, bytes[k]));
    expected.push_back(frame16(true, 29, 8));
    expected.push_back(frame16(false, 30, 2));
    QCOMPARE(expected.size(), std::size_t(194 + 1));
    QCOMPARE(hexOf(m_device.received()), hexOf(expected));

    // The emulated modules, fed from what the kernel's device received, decode the upload and
    // play it: every module holds the sequence with a matching checksum.
    emulator::ModuleEmulator modules;
    for (const Bytes& report : m_device.received())
        modules.feedReport(report.data(), int(report.size()));
    for (int m = 0; m < emulator::ModuleCount; ++m) {
        const emulator::ModuleState& state = modules.module(m);
        QCOMPARE(state.lastVerdict, emulator::UploadVerdict::Good);
        QVERIFY(state.playback.active);
        QCOMPARE(state.playback.source, 0);
        QCOMPARE(state.playback.sequence.slotIndex, 3);
        QCOMPARE(state.playback.sequence.checksumReceived, std::uint8_t(8));
        QCOMPARE(state.playback.sequence.steps[0], (SequenceStep{0, 255, 0, 0}));
        QCOMPARE(modules.pointAt(m, state.playback.startMs).colour, (emulator::Rgb{255, 0, 0}));
    }
}

void TestVmCli::refusedReportExits1()
{
    m_device.clearReceived();
    m_device.setReplyError(EPROTO);
    const Run r = run({"reset"});
    m_device.setReplyError(0);
    QCOMPARE(r.code, 1);
    QCOMPARE(r.out, QString());
    // The system's text for EIO, in the language of the locale that both processes share.
    QCOMPARE(r.err, QStringLiteral("SET FEATURE ERROR: %1 (5)\n").arg(QString::fromLocal8Bit(std::strerror(EIO))));
    // The run stops at the first refused report.
    QCOMPARE(hexOf(m_device.received()), hexOf(Reports{frame16(true, 31, 128)}));
}

void TestVmCli::cleanupTestCase()
{
    m_device.destroy();
}

int runCliTests(int argc, char** argv)
{
    TestVmCli test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_vm_cli.moc"
