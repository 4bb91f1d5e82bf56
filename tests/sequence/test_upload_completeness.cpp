// An upload of which frames never reached the transmitter says so at its end; a complete one
// leaves the echo of its last frame.
#include "UploadRig.h"
#include "tests/support/DocumentWrites.h"
#include "tests/support/TestRegistry.h"

#include <QTest>

using namespace uploadtest;

class TestUploadCompleteness : public QObject {
    Q_OBJECT
private slots:
    void completeUploadKeepsTheEcho();
    void framesNeverSentAreReported_data();
    void framesNeverSentAreReported();
    void transmitterAwayInTheMiddle();
};


// Every frame reached the transmitter: the status field keeps the echo of the checksum frame.
void TestUploadCompleteness::completeUploadKeepsTheEcho()
{
    FormRig w({.transmitter = true});
    workedExample(w);
    upload(w);
    QCOMPARE(w.find<QLineEdit>("Error_Edit")->text(), QStringLiteral("RC5-Daten: 10 BD 69 "));
}

// A frame counts as not sent when none of its RepeatCount sendings went out. The flow
// (caption, progress, commit buttons, the frames that did go out) stays as it is.
void TestUploadCompleteness::framesNeverSentAreReported_data()
{
    QTest::addColumn<bool>("transmitter");
    QTest::addColumn<int>("steps");
    QTest::addColumn<int>("failFrom");      // pump from which every sending is refused, 0: never
    QTest::addColumn<int>("failUntil");     // pump at which sending works again
    QTest::addColumn<bool>("firstSendingFails");  // the first of the two sendings of every frame
    QTest::addColumn<QString>("status");
    QTest::newRow("no transmitter, 37 steps") << false << 37 << 0 << 0 << false << incomplete(194, 194);
    QTest::newRow("no transmitter, 33 steps") << false << 33 << 0 << 0 << false << incomplete(174, 174);
    QTest::newRow("step 2 refused") << true << 37 << 3 << 4 << false << incomplete(5, 194);
    QTest::newRow("steps 2 to 36 and the rest refused")
        << true << 37 << 3 << 99 << false << incomplete(35 * 5 + 3, 194);
    QTest::newRow("one sending of each frame refused") << true << 37 << 0 << 0 << true
                                                       << QStringLiteral("RC5-Daten: 10 BD 69 ");
}

void TestUploadCompleteness::framesNeverSentAreReported()
{
    QFETCH(bool, transmitter);
    QFETCH(int, steps);
    QFETCH(int, failFrom);
    QFETCH(int, failUntil);
    QFETCH(bool, firstSendingFails);
    QFETCH(QString, status);
    FormRig w({.transmitter = transmitter});
    workedExample(w);
    editGrid(w.state->document, [&](SequenceGridModel& g) { g.setVisibleSteps(steps); });
    const QString id = transmitter ? w.hid.enumerate().front().identity : QString();
    w.onPump = [&](int n) {
        if (n == failFrom)
            w.hid.setFailErrno(id, EIO);
        if (n == failUntil)
            w.hid.setFailErrno(id, 0);
    };
    if (firstSendingFails) {
        w.hid.setFailErrno(id, EIO);
        // Every pause follows a sending: refuse the odd ones, take the even ones.
        w.onPause = [&] { w.hid.setFailErrno(id, w.pauses.size() % 2 == 0 ? EIO : 0); };
    }
    upload(w);
    const int frames = steps == 37 ? 194 : 174;
    QCOMPARE(w.pauses.size(), 2 * frames);
    QCOMPARE(w.find<QLineEdit>("Error_Edit")->text(), status);
    // The worked example's steps beyond 33 add nothing to the checksum.
    QCOMPARE(button(w, "BB_SequenzSenden")->text(), QStringLiteral("Übertragen (CRC=0x69)"));
    QCOMPARE(w.find<QProgressBar>("ProgressBar1")->value(), 0);
    for (const char* name : CommitButtons)
        QVERIFY2(button(w, name)->isEnabled(), name);
}

// Unplugged after step 1 and plugged in again before step 5: the discovery drops the device,
// so steps 2, 3 and 4 are skipped silently; the end of the upload says so.
void TestUploadCompleteness::transmitterAwayInTheMiddle()
{
    FormRig w({.discovery = true});
    workedExample(w);
    QString id = w.hid.plugTransmitter();
    w.state->hidController->DeviceChangeNotification();
    QVERIFY(w.state->transmitter.device());
    w.onPump = [&](int n) {
        if (n == 3) {
            w.hid.unplug(id);
            w.state->hidController->DeviceChangeNotification();
            QVERIFY(!w.state->transmitter.device());
        } else if (n == 6) {
            id = w.hid.plugTransmitter();
            w.state->hidController->DeviceChangeNotification();
            QVERIFY(w.state->transmitter.device());
        }
    };
    upload(w);
    QList<SentFrame> frames;
    QVERIFY(repeatedFrames(w, frames, 2));
    QList<SentFrame> expected = workedExampleFrames();
    expected.erase(expected.begin() + 2 + 4 + 5 * 2, expected.begin() + 2 + 4 + 5 * 5);
    QVERIFY(sameFrames(frames, expected));
    QCOMPARE(w.find<QLineEdit>("Error_Edit")->text(), incomplete(15, 194));
    QCOMPARE(button(w, "BB_SequenzSenden")->text(), QStringLiteral("Übertragen (CRC=0x69)"));
    for (const char* name : CommitButtons)
        QVERIFY2(button(w, name)->isEnabled(), name);
}

TINTARO_REGISTER_TEST(TestUploadCompleteness);
#include "test_upload_completeness.moc"
