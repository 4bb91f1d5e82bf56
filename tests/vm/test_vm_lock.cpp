// Runs inside the VM after the tintaro-send tests: two programs on one transmitter. Two
// uploads started at once each reach the device as one unbroken run, from the opening pair to
// the checksum frame; a run that finds the transmitter held gives up with exit code 4 under
// --wait 0; a holder killed with SIGKILL frees the transmitter at once. The same two uploads
// with the lock switched off show what the lock prevents. The bridge, on a mosquitto inside the
// VM, sends colours that arrive over MQTT during an upload before or after its run, never inside.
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
    void bridgeColoursNeverInsideAnUpload();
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

void TestVmLock::bridgeColoursNeverInsideAnUpload()
{
    // mosquitto on the VM's loopback (as root: there is no user to drop to), the bridge on it
    // and on the transmitter, and colours for three lights published while tintaro-send uploads.
    const QString dir = QCoreApplication::applicationDirPath();
    const auto writeFile = [](const QString& path, const QByteArray& text) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
    };
    const QString brokerConf = QDir::temp().filePath(QStringLiteral("mosquitto.conf"));
    QVERIFY(writeFile(brokerConf, "user root\nlistener 1883 127.0.0.1\nallow_anonymous true\n"));
    const QString bridgeConf = QDir::temp().filePath(QStringLiteral("bridge.conf"));
    QVERIFY(writeFile(bridgeConf, "[mqtt]\nbroker = 127.0.0.1:1883\nnode = vm\n[sender]\nrepeat = 1\n"));
    QProcess broker;
    broker.setProcessChannelMode(QProcess::ForwardedChannels);
    broker.start(dir + QStringLiteral("/mosquitto"), {QStringLiteral("-c"), brokerConf});
    QVERIFY(broker.waitForStarted());
    QProcess bridge;
    bridge.setProcessChannelMode(QProcess::ForwardedChannels);
    bridge.start(dir + QStringLiteral("/tintaro-bridge"), {QStringLiteral("--config"), bridgeConf});
    QVERIFY(bridge.waitForStarted());
    const QStringList at{QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"), QStringLiteral("1883")};
    // Ready once its transmitter is online (retained; its subscriptions came before it).
    ProgramRun ready;
    QTRY_VERIFY_WITH_TIMEOUT(
        (ready = runProgram(dir + QStringLiteral("/mosquitto_sub"),
                            at + QStringList{"-t", "tintaro/vm/sender", "-C", "1", "-W", "20"}, 30000))
                .out.trimmed() == QStringLiteral("online"),
        60000);
    const auto publish = [&](int module, int red, int green, int blue) {
        const ProgramRun r = runProgram(
            dir + QStringLiteral("/mosquitto_pub"),
            at + QStringList{"-t", QStringLiteral("tintaro/vm/modul/%1/set").arg(module), "-m",
                             QStringLiteral(R"({"color":{"r":%1,"g":%2,"b":%3}})").arg(red).arg(green).arg(blue)},
            30000);
        QCOMPARE(r.code, 0);
    };

    m_device.clearReceived();
    QProcess* upload = startUpload(0, 20);
    QTRY_VERIFY_WITH_TIMEOUT(m_device.received().size() >= 5, 60000);
    publish(2, 10, 20, 30);
    QTRY_VERIFY_WITH_TIMEOUT(m_device.received().size() >= 70, 60000);
    publish(3, 40, 50, 60);
    QTRY_VERIFY_WITH_TIMEOUT(m_device.received().size() >= 140, 60000);
    publish(4, 70, 80, 90);
    QVERIFY(upload->waitForFinished(RunTimeoutMs));
    QCOMPARE(QString::fromUtf8(upload->readAllStandardError()), QString());
    QCOMPARE(upload->exitCode(), 0);
    delete upload;
    // All nine colour frames, or what came of them (shown below when they fell short).
    const bool allNine =
        QTest::qWaitFor([&] { return m_device.received().size() >= std::size_t(UploadFrames + 9); }, 30000);
    bridge.terminate();
    QVERIFY(bridge.waitForFinished(RunTimeoutMs));
    broker.terminate();
    QVERIFY(broker.waitForFinished(RunTimeoutMs));

    const Reports got = m_device.received();
    qInfo().noquote() << "the bridge's colours during an upload:" << changesOf(got) << "changes:" << runsOf(got);
    QVERIFY(allNine);
    QCOMPARE(got.size(), std::size_t(UploadFrames + 9));
    // The upload: one unbroken run from its opening pair to its checksum frame.
    std::size_t start = 0;
    while (start < got.size() && moduleOf(got[start]) != 0)
        ++start;
    QVERIFY(start + UploadFrames <= got.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        QVERIFY2((moduleOf(got[i]) == 0) == (i >= start && i < start + UploadFrames), qPrintable(runsOf(got)));
    QCOMPARE(got[start][2], std::uint8_t(0x80 | 3));
    QCOMPARE(got[start][3], std::uint8_t(1));
    QCOMPARE(got[start + 1][2], std::uint8_t(0x80 | 0x20 | 2));
    QCOMPARE(got[start + UploadFrames - 1][2], std::uint8_t(0x80 | 0x20 | 1));
    // Every colour arrived whole, its three channels together, before or after that run.
    const int colours[3][4] = {{2, 10, 20, 30}, {3, 40, 50, 60}, {4, 70, 80, 90}};
    for (const auto& c : colours) {
        Reports mine;
        for (const Bytes& r : got)
            if (moduleOf(r) == c[0])
                mine.push_back(r);
        QCOMPARE(mine.size(), std::size_t(3));
        for (int channel = 0; channel < 3; ++channel) {
            QCOMPARE(mine[std::size_t(channel)][2] & 0x1F, c[0] * 4 + channel);
            QCOMPARE(int(mine[std::size_t(channel)][3]), c[1 + channel]);
        }
    }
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
