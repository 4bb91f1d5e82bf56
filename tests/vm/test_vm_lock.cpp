// Runs inside the VM after the tintaro-send tests: two programs on one transmitter. Two
// uploads started at once each reach the device as one unbroken run, from the opening pair to
// the checksum frame; a run that finds the transmitter held gives up with exit code 4 under
// --wait 0; a holder killed with SIGKILL frees the transmitter at once. The same two uploads
// with the lock switched off show what the lock prevents.
#include "HexReports.h"
#include "VirtualTransmitter.h"
#include "tests/support/ProgramRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

#include <sys/stat.h>

using namespace std::chrono_literals;
using Bytes = VirtualTransmitter::Bytes;
using Reports = std::vector<Bytes>;

namespace {

constexpr int RunTimeoutMs = 240000;
constexpr int UploadFrames = 2 + 191 + 1;  // opening pair, data bytes, checksum (MaxSteps 37)

// The module a 16-bit report is aimed at (its address / 4); -1 for anything else.
int moduleOf(const Bytes& report)
{
    if (report.size() < 4 || report[1] != 0x10)
        return -1;
    return (report[2] & 0x1F) / 4;
}

// The order in which the modules' frames arrived, compressed: "0×12 1×3 0×1 …".
QString runsOf(const Reports& reports)
{
    QStringList runs;
    int current = -2, length = 0;
    for (const Bytes& r : reports) {
        const int m = moduleOf(r);
        if (m != current && length > 0) {
            runs << QStringLiteral("%1×%2").arg(current).arg(length);
            length = 0;
        }
        current = m;
        ++length;
    }
    if (length > 0)
        runs << QStringLiteral("%1×%2").arg(current).arg(length);
    return runs.join(u' ');
}

// How often the arriving frames change from one module's stream to the other's.
int changesOf(const Reports& reports)
{
    int changes = 0;
    for (std::size_t i = 1; i < reports.size(); ++i)
        changes += moduleOf(reports[i]) != moduleOf(reports[i - 1]);
    return changes;
}

} // namespace

class TestVmLock : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void twoUploadsAtOnceNeverInterleave();
    void heldTransmitterWaitZeroExits4();
    void killedHolderFreesTheTransmitterAtOnce();
    void cleanupTestCase();

private:
    // Two uploads at once, to module 0 (slot 1) and module 1 (slot 2); both must succeed.
    void runTwoUploads();
    // delayMs: the pause after each frame, which keeps the holder busy long enough to meet it.
    QProcess* startUpload(int module, int delayMs = 0);

    QString m_program;
    QString m_file;
    VirtualTransmitter m_device;
};

void TestVmLock::initTestCase()
{
    m_program = QCoreApplication::applicationDirPath() + QStringLiteral("/tintaro-send");
    QVERIFY2(QFile::exists(m_program), qPrintable(m_program));
    // The shared folder beside the lock, as the system makes it.
    QVERIFY(QDir().mkpath(QStringLiteral("/run/lock")));
    QCOMPARE(::chmod("/run/lock", 01777), 0);
    QByteArray file = "[Header]\nModul=0\nCount=1\nSpeed=10\nTS_End=100\nRepeat=0\n[Sequenz]\nTS0=0\nR0=255\n";
    for (int i = 1; i < 37; ++i)
        file += "TS" + QByteArray::number(i) + "=65536\n";
    m_file = QDir::temp().filePath(QStringLiteral("lock.rgb"));
    QFile f(m_file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(file), file.size());
    f.close();

    QCOMPARE(QString::fromStdString(m_device.create()), QString());
    QVERIFY(m_device.waitStarted(5s));
    ProgramRun r;
    QTRY_VERIFY_WITH_TIMEOUT((r = runProgram(m_program, {"list"}, RunTimeoutMs)).code == 0, 20000);
}

QProcess* TestVmLock::startUpload(int module, int delayMs)
{
    auto* p = new QProcess(this);
    p->start(m_program, {"--repeat", "1", "--delay", QString::number(delayMs), "--module", QString::number(module), "upload", m_file, "--slot",
                         QString::number(module + 1)});
    return p;
}

void TestVmLock::runTwoUploads()
{
    m_device.clearReceived();
    QProcess* a = startUpload(0);
    QProcess* b = startUpload(1);
    QVERIFY(a->waitForFinished(RunTimeoutMs));
    QVERIFY(b->waitForFinished(RunTimeoutMs));
    QCOMPARE(QString::fromUtf8(a->readAllStandardError()), QString());
    QCOMPARE(QString::fromUtf8(b->readAllStandardError()), QString());
    QCOMPARE(a->exitCode(), 0);
    QCOMPARE(b->exitCode(), 0);
    delete a;
    delete b;
}

void TestVmLock::twoUploadsAtOnceNeverInterleave()
{
    runTwoUploads();
    const Reports got = m_device.received();
    qInfo().noquote() << "with the lock:" << changesOf(got) << "changes between the uploads:" << runsOf(got);
    QCOMPARE(got.size(), std::size_t(2 * UploadFrames));
    QCOMPARE(changesOf(got), 1);
    // Each run opens with (0, 3, 1), (1, 2, 0) and closes with the checksum on channel 1.
    for (const std::size_t start : {std::size_t(0), std::size_t(UploadFrames)}) {
        const int m = moduleOf(got[start]);
        QCOMPARE(got[start][2], std::uint8_t(0x80 | (m * 4 + 3)));
        QCOMPARE(got[start][3], std::uint8_t(1));
        QCOMPARE(got[start + 1][2], std::uint8_t(0x80 | 0x20 | (m * 4 + 2)));
        QCOMPARE(got[start + 1][3], std::uint8_t(0));
        const Bytes& checksum = got[start + UploadFrames - 1];
        QCOMPARE(checksum[2], std::uint8_t(0x80 | 0x20 | (m * 4 + 1)));
    }
    QVERIFY(moduleOf(got.front()) != moduleOf(got.back()));
}

void TestVmLock::heldTransmitterWaitZeroExits4()
{
    m_device.clearReceived();
    QProcess* a = startUpload(0, 20);
    QTRY_VERIFY_WITH_TIMEOUT(m_device.received().size() >= 5, 60000);
    const ProgramRun r = runProgram(m_program, {"--wait", "0", "--module", "1", "rgb", "1", "2", "3"}, RunTimeoutMs);
    qInfo().noquote() << "tintaro-send --wait 0 against a held lock: exit" << r.code << r.err.trimmed();
    QCOMPARE(r.code, 4);
    QCOMPARE(r.out, QString());
    QCOMPARE(r.err, QStringLiteral("tintaro-send: Sender belegt: ein anderes Programm überträgt gerade "
                                   "(tintaro-send, PID %1)\n")
                        .arg(a->processId()));
    QVERIFY(a->waitForFinished(RunTimeoutMs));
    QCOMPARE(a->exitCode(), 0);
    delete a;
    // Nothing of the refused run reached the device.
    for (const Bytes& report : m_device.received())
        QCOMPARE(moduleOf(report), 0);
    QCOMPARE(m_device.received().size(), std::size_t(UploadFrames));
}

void TestVmLock::killedHolderFreesTheTransmitterAtOnce()
{
    m_device.clearReceived();
    QProcess* a = startUpload(0, 20);
    QTRY_VERIFY_WITH_TIMEOUT(m_device.received().size() >= 5, 60000);
    a->kill();  // SIGKILL in the middle of the upload
    QVERIFY(a->waitForFinished(RunTimeoutMs));
    delete a;
    const std::size_t before = m_device.received().size();
    QVERIFY(before < std::size_t(UploadFrames));
    const ProgramRun r =
        runProgram(m_program, {"--wait", "0", "--module", "1", "--toggle", "0", "rgb", "1", "2", "3"}, RunTimeoutMs);
    QCOMPARE(r.err, QString());
    QCOMPARE(r.code, 0);
    const Reports got = m_device.received();
    QCOMPARE(got.size(), before + 3);
    QCOMPARE(hexOf(Reports(got.end() - 3, got.end())),
             hexOf(Reports{{0x00, 0x10, 0x84, 0x01, 0x00, 0x00, 0x00, 0x00},
                           {0x00, 0x10, 0x85, 0x02, 0x00, 0x00, 0x00, 0x00},
                           {0x00, 0x10, 0x86, 0x03, 0x00, 0x00, 0x00, 0x00}}));
}

void TestVmLock::cleanupTestCase()
{
    m_device.destroy();
}

int runLockTests(int argc, char** argv)
{
    TestVmLock test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_vm_lock.moc"
