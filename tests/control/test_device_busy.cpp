// The window while another program holds the transmitter: a frame is not sent and the status
// says "Sender belegt"; of the live channel values only the newest go out once it is free; the
// upload waits before its opening frames and "Abbruch" ends that wait; the toggle check boxes
// take the bits the other programs left.
#include "tests/support/FormRig.h"
#include "tests/support/TestRegistry.h"
#include "link/DeviceLock.h"
#include "widgets/FlatButton.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// The window with a transmitter whose node is a file of the test's folder, and another
// program's lock on the same node (an open description of its own, so the two exclude each other).
struct BusyRig {
    QTemporaryDir dir;
    QString node;
    FormRig rig;
    DeviceLock other;

    BusyRig() : node(makeNode(dir)), other(node, dir.path(), QStringLiteral("tintaro-bridge"))
    {
        FakeHidBackend::Device d;
        d.info.vendorId = 0x16C0;
        d.info.productId = 0x05DF;
        d.product = QStringLiteral("RU5-Dadezuviriz");
        d.lockPath = node;
        rig.hid.plug(d);
        rig.device = std::make_unique<THidDevice>(rig.hid, rig.hid.enumerate().front());
        rig.state->transmitter.setLockFolder(dir.path());
        rig.state->transmitter.setDevice(rig.device.get());
    }

    static QString makeNode(const QTemporaryDir& dir)
    {
        const QString path = dir.filePath(QStringLiteral("hidraw0"));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            qFatal("cannot create %s", qPrintable(path));
        return path;
    }

    QString status() { return rig.find<QLineEdit>("Error_Edit")->text(); }
};

SentFrame extended(bool toggle, int address, int data)
{
    return {toggle, address, data, 16};
}

} // namespace

class TestDeviceBusy : public QObject {
    Q_OBJECT
private slots:
    void busyFrameIsNotSent();
    void liveValuesNewestOnceFree();
    void uploadWaitsForTheTransmitter();
    void abbruchEndsTheWait();
    void toggleBoxesTakeTheSharedBits();
    void toggleBoxesFollowAnotherProgram();
};

void TestDeviceBusy::busyFrameIsNotSent()
{
    BusyRig b;
    QVERIFY(b.other.tryAcquire());
    auto* toggle = b.rig.find<QCheckBox>("Toggle_CheckBox");
    b.rig.find<QPushButton>("RC5_Button")->click();
    QCOMPARE(b.rig.sent(), QStringList());
    QCOMPARE(b.status(), QStringLiteral("Sender belegt"));
    QVERIFY(!toggle->isChecked());
    // The reset's paced frames: none of them.
    b.rig.find<QPushButton>("BB_Reset")->click();
    QCOMPARE(b.rig.sent(), QStringList());
    b.other.release();
    b.rig.find<QPushButton>("RC5_Button")->click();
    QCOMPARE(b.rig.hid.sentHex(), QStringList{"00 0e c0 00 00 00 00"});
    QCOMPARE(b.status(), QStringLiteral("RC5-Daten: 0E C0 00 "));
    QVERIFY(toggle->isChecked());
}

void TestDeviceBusy::liveValuesNewestOnceFree()
{
    BusyRig b;
    b.rig.find<QCheckBox>("Senden_CheckBox")->setChecked(true);
    QVERIFY(b.other.tryAcquire());
    b.rig.find<QScrollBar>("ScrollBar_Red")->setValue(200);
    b.rig.find<QScrollBar>("ScrollBar_Red")->setValue(100);
    b.rig.find<QScrollBar>("ScrollBar_Green")->setValue(50);
    QCOMPARE(b.rig.reports(), QList<SentFrame>());
    QCOMPARE(b.status(), QStringLiteral("Sender belegt"));
    b.other.release();
    // Red's newest value 255 - 100, then green's 255 - 50, each a new command.
    QTRY_COMPARE(b.rig.reports(), (QList<SentFrame>{extended(false, 28, 155), extended(true, 29, 205)}));
    QVERIFY(!b.rig.find<QCheckBox>("E_Toggle_CheckBox")->isChecked());
}

void TestDeviceBusy::uploadWaitsForTheTransmitter()
{
    BusyRig b;
    QVERIFY(b.other.tryAcquire());
    auto* upload = b.rig.find<QPushButton>("BB_SequenzSenden");
    auto* bar = b.rig.find<QProgressBar>("ProgressBar1");
    QString captionWhileWaiting, statusWhileWaiting;
    int progressWhileWaiting = -1;
    bool abbruchWhileWaiting = false;
    qsizetype sentWhileWaiting = -1;
    QTimer::singleShot(0, this, [&] {
        captionWhileWaiting = upload->text();
        statusWhileWaiting = b.status();
        progressWhileWaiting = bar->value();
        abbruchWhileWaiting = b.rig.find<QPushButton>("BB_SequenzAbbruch")->isEnabled();
        sentWhileWaiting = b.rig.sent().size();
        b.other.release();
    });
    upload->click();
    QCOMPARE(captionWhileWaiting, QStringLiteral("Übertragen (CRC=0x__)"));
    QCOMPARE(statusWhileWaiting, QStringLiteral("Sender belegt"));
    QCOMPARE(progressWhileWaiting, 0);
    QVERIFY(abbruchWhileWaiting);
    QCOMPARE(sentWhileWaiting, 0);
    // Then the whole stream: 194 frames, each sent twice.
    QCOMPARE(b.rig.hid.sent.size(), std::size_t(2 * 194));
    QCOMPARE(b.rig.reports().front(), extended(false, 31, 1));
    QVERIFY(upload->text() != QStringLiteral("Übertragen (CRC=0x__)"));
}

void TestDeviceBusy::abbruchEndsTheWait()
{
    BusyRig b;
    QVERIFY(b.other.tryAcquire());
    auto* upload = b.rig.find<QPushButton>("BB_SequenzSenden");
    QTimer::singleShot(0, this, [&] { b.rig.find<QPushButton>("BB_SequenzAbbruch")->click(); });
    upload->click();
    QCOMPARE(b.rig.sent(), QStringList());
    QCOMPARE(upload->text(), QStringLiteral("Übertragen"));
    QVERIFY(upload->isEnabled());
    QVERIFY(!b.rig.find<QPushButton>("BB_SequenzAbbruch")->isEnabled());
    QCOMPARE(b.rig.find<QProgressBar>("ProgressBar1")->value(), 0);
}

void TestDeviceBusy::toggleBoxesTakeTheSharedBits()
{
    BusyRig b;
    // Another program's last commands left both bits set.
    QVERIFY(b.other.tryAcquire());
    QVERIFY(b.other.setToggles({true, true}));
    b.other.release();
    b.rig.find<QPushButton>("RC5_Button")->click();
    b.rig.find<QPushButton>("BT_RC5_16B_senden")->click();
    QCOMPARE(b.rig.hid.sentHex(), (QStringList{"00 0e e0 00 00 00 00", "00 10 bc 00 00 00 00"}));
    QVERIFY(!b.rig.find<QCheckBox>("Toggle_CheckBox")->isChecked());
    QVERIFY(!b.rig.find<QCheckBox>("E_Toggle_CheckBox")->isChecked());
    // What the window leaves is what the other program finds.
    QVERIFY(b.other.tryAcquire());
    QCOMPARE(b.other.toggles(), (SharedToggles{false, false}));
    b.other.release();
}

// The check boxes show the bits another program moves as soon as it writes them, before the
// window sends anything; the 50 ms repeat keeps the bit its frames repeat.
void TestDeviceBusy::toggleBoxesFollowAnotherProgram()
{
    BusyRig b;
    auto* toggle = b.rig.find<QCheckBox>("Toggle_CheckBox");
    auto* extended = b.rig.find<QCheckBox>("E_Toggle_CheckBox");
    const auto othersCommand = [&](SharedToggles bits) {
        QVERIFY(b.other.tryAcquire());
        QVERIFY(b.other.setToggles(bits));
        b.other.release();
    };
    othersCommand({true, false});
    QVERIFY(QTest::qWaitFor([&] { return toggle->isChecked() && !extended->isChecked(); }, 5000));
    othersCommand({false, true});
    QVERIFY(QTest::qWaitFor([&] { return !toggle->isChecked() && extended->isChecked(); }, 5000));
    QCOMPARE(b.rig.hid.sentHex(), QStringList());

    // The window's next command takes the bit shown and leaves its inverse.
    b.rig.find<QPushButton>("BT_RC5_16B_senden")->click();
    QCOMPARE(b.rig.hid.sentHex(), QStringList{"00 10 bc 00 00 00 00"});
    QVERIFY(!extended->isChecked());

    b.rig.find<QCheckBox>("CheckBox_50ms")->setChecked(true);
    othersCommand({true, true});
    QVERIFY(QTest::qWaitFor([&] { return extended->isChecked(); }, 5000));
    QVERIFY(!toggle->isChecked());
    b.rig.find<QCheckBox>("CheckBox_50ms")->setChecked(false);
}

TINTARO_REGISTER_TEST(TestDeviceBusy);
#include "test_device_busy.moc"
