// The sequence upload and its commit buttons in the whole main window: the frames as the
// fake transmitter receives them, the checksum caption, the progress bar, the enabling, the
// event pumping between the steps, and the window being closed in the middle.
#include "UploadRig.h"
#include "document/UploadProgress.h"
#include "editor/SequenceUploader.h"
#include "tests/support/DocumentWrites.h"
#include "tests/support/TestRegistry.h"

#include <QTest>

using namespace uploadtest;


// Each slot drives the whole main window through a FormRig. The rig records the sent reports in
// hid.sent, the pauses in pauses and the pump count in pumps, and it calls onPause and onPump so
// that a test can act in the middle of an upload.
class TestUpload : public QObject {
    Q_OBJECT
private slots:
    void workedExampleStream();
    void stateWhileTransferring();
    void eventsBeforeEveryStep();
    void headerBytes_data();
    void headerBytes();
    void stepBytes_data();
    void stepBytes();
    void percentageChangedDuringUpload();
    void thirtyThreeSteps();
    void slotByte();
    void withoutTransmitter();
    void valuesReadWhenTheirBytesGo();
    void maxStepsReadOnce_data();
    void maxStepsReadOnce();
    void commitButtons_data();
    void commitButtons();
    void secondUploadNeedsCommit();
    void barAndButtonsShowTheProgress();
    void restartAndAbortResetTheProgress();
    void windowClosedDuringUpload();
    void windowDestroyedDuringUpload_data();
    void windowDestroyedDuringUpload();
};

void TestUpload::workedExampleStream()
{
    FormRig w({.transmitter = true});
    workedExample(w);
    // The spy records every value the bar takes, the final reset to 0 included.
    QSignalSpy progress(w.find<QProgressBar>("ProgressBar1"), &QProgressBar::valueChanged);
    upload(w);

    // 388 reports are the 194 frames twice each: 2 opening frames, 4 header bytes, 37 steps of 5
    // bytes, the repeat and slot bytes, and the checksum frame.
    QCOMPARE(w.hid.sent.size(), std::size_t(388));
    QList<SentFrame> frames;
    // 388 reports become 194 frames, so repeatedFrames collapses every frame that was sent twice
    // into one.
    QVERIFY(repeatedFrames(w, frames, 2));
    QVERIFY(sameFrames(frames, workedExampleFrames()));
    // The caption shows the checksum of the worked example, 105, in hexadecimal as 0x69.
    QCOMPARE(button(w, "BB_SequenzSenden")->text(), QStringLiteral("Übertragen (CRC=0x69)"));
    // The bar fills to its maximum and is reset.
    QCOMPARE(spied(progress), countTo(194) + QList<int>{0});
    QCOMPARE(w.find<QProgressBar>("ProgressBar1")->value(), 0);
    // The send button stays disabled after the upload until a commit button is used (see
    // secondUploadNeedsCommit).
    QVERIFY(!button(w, "BB_SequenzSenden")->isEnabled());
    for (const char* name : CommitButtons)
        QVERIFY2(button(w, name)->isEnabled(), name);
    // Every frame twice (RepeatCount 2), each followed by its pause of RepeatDelayMs.
    QCOMPARE(w.pauses, QList<int>(388, 0));
}

void TestUpload::stateWhileTransferring()
{
    FormRig w({.transmitter = true});
    workedExample(w);
    auto* simulation = w.find<QCheckBox>("CB_Simulation");
    // Simulation is switched on before the upload, to show that the upload switches it off.
    simulation->setChecked(true);
    bool checkedAtFirstFrame = true;
    QStringList captions;
    QList<bool> sendEnabled, commitEnabled;
    // onPause runs at each pause after a frame. At the first pause the box is already unchecked,
    // so simulation stops before the first frame goes out.
    w.onPause = [&] {
        if (w.pauses.size() == 1)
            checkedAtFirstFrame = simulation->isChecked();
    };
    // The 38 pumps come one before each of the 37 steps and one after the last step.
    w.onPump = [&](int) {
        captions << button(w, "BB_SequenzSenden")->text();
        sendEnabled << button(w, "BB_SequenzSenden")->isEnabled();
        for (const char* name : CommitButtons)
            commitEnabled << button(w, name)->isEnabled();
    };
    upload(w);
    QVERIFY(!checkedAtFirstFrame);
    QVERIFY(!simulation->isChecked());
    // The caption holds Pending at every pump; the checksum appears only after the upload.
    QCOMPARE(captions, QStringList(38, Pending));
    QCOMPARE(sendEnabled, QList<bool>(38, false));
    // The three commit buttons are read at each of the 38 pumps.
    QCOMPARE(commitEnabled, QList<bool>(38 * 3, false));
}

void TestUpload::eventsBeforeEveryStep()
{
    FormRig w({.transmitter = true});
    workedExample(w);
    QList<int> reportsAtPump, progressAtPump;
    w.onPump = [&](int) {
        reportsAtPump << int(w.hid.sent.size());
        progressAtPump << w.find<QProgressBar>("ProgressBar1")->value();
    };
    upload(w);
    QCOMPARE(w.pumps, 38);
    QList<int> reports, progress;
    // Before step k: the opening pair, the four header bytes and k steps of five bytes;
    // the 38th pump comes after the last step, before the repeat byte.
    for (int k = 0; k <= 37; ++k) {
        // Each frame is sent twice, so the reports are twice the frames.
        reports << 2 * (2 + 4 + 5 * k);
        // The bar counts one more than the frames sent: before step 0 it stands at 7, while 6
        // frames have gone.
        progress << 1 + 2 + 4 + 5 * k;
    }
    QCOMPARE(reportsAtPump, reports);
    QCOMPARE(progressAtPump, progress);
}

void TestUpload::headerBytes_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("speed");
    QTest::addColumn<int>("tsEnd");
    QTest::addColumn<QList<int>>("bytes");
    // The header bytes are the count, the speed halved, then the end time as low byte and high
    // byte: speed 10 gives 5, and end time 100 gives 100, 0.
    QTest::newRow("worked example") << 1 << 10 << 100 << QList<int>{1, 5, 100, 0};
    QTest::newRow("end time 65535") << 7 << 10 << 65535 << QList<int>{7, 5, 255, 255};
    // 300 = 1 * 256 + 44, so the low byte is 44 and the high byte is 1; speed 2 gives 1.
    QTest::newRow("end time 300") << 37 << 2 << 300 << QList<int>{37, 1, 44, 1};
    // Speed 510 / 2 = 255 is the largest that fits the byte.
    QTest::newRow("slowest tick") << 2 << 510 << 0 << QList<int>{2, 255, 0, 0};
}

void TestUpload::headerBytes()
{
    QFETCH(int, count);
    QFETCH(int, speed);
    QFETCH(int, tsEnd);
    QFETCH(QList<int>, bytes);
    FormRig w({.transmitter = true});
    workedExample(w);
    w.state->document.setCount(count);
    w.find<TCSpinEdit>("Speed_CSpinEdit")->setValue(speed);
    w.state->document.setTsEnd(tsEnd);
    upload(w);
    QList<SentFrame> frames;
    QVERIFY(repeatedFrames(w, frames, 2));
    // mid(2, 4) skips the opening pair and takes the four header frames, expected as data bytes
    // 0..3.
    QVERIFY(sameFrames(frames.mid(2, 4), dataFrames(bytes)));
}

void TestUpload::stepBytes_data()
{
    QTest::addColumn<QList<int>>("percent");   // red, green, blue
    QTest::addColumn<QList<int>>("step");      // time, red, green, blue of step 0
    QTest::addColumn<QList<int>>("bytes");     // the five bytes of step 0
    // A step goes as five bytes: time low, time high, red, green, blue.
    QTest::newRow("unscaled") << QList<int>{100, 100, 100} << QList<int>{0, 255, 128, 1}
                              << QList<int>{0, 0, 255, 128, 1};
    // 255 * 50 / 100 = 127.5 goes out as 127.
    QTest::newRow("red at 50 %") << QList<int>{50, 100, 100} << QList<int>{0, 255, 0, 0}
                                 << QList<int>{0, 0, 127, 0, 0};
    // 201 * 33 / 100 = 66.33 gives 66, 255 * 99 / 100 = 252.45 gives 252, and 99 * 1 / 100 = 0.99
    // gives 0.
    QTest::newRow("truncating") << QList<int>{33, 99, 1} << QList<int>{0, 201, 255, 99}
                                << QList<int>{0, 0, 66, 252, 0};
    QTest::newRow("all at 0 %") << QList<int>{0, 0, 0} << QList<int>{0, 255, 255, 255}
                                << QList<int>{0, 0, 0, 0, 0};
    // 300 goes as low byte 44 and high byte 1.
    QTest::newRow("time 300") << QList<int>{100, 100, 100} << QList<int>{300, 0, 0, 0}
                              << QList<int>{44, 1, 0, 0, 0};
    // 65536 = 0x10000 leaves 0 in both time bytes, while red 9 still goes out.
    QTest::newRow("end mark") << QList<int>{100, 100, 100} << QList<int>{65536, 9, 0, 0}
                              << QList<int>{0, 0, 9, 0, 0};
}

void TestUpload::stepBytes()
{
    QFETCH(QList<int>, percent);
    QFETCH(QList<int>, step);
    QFETCH(QList<int>, bytes);
    FormRig w({.transmitter = true});
    workedExample(w);
    const char* const names[] = {"Red_Pro_CSpinEdit", "Green_Pro_CSpinEdit", "Blue_Pro_CSpinEdit"};
    for (int c = 0; c < 3; ++c)
        w.find<TCSpinEdit>(names[c])->setValue(percent[c]);
    editTable(w.state->document, [&](SequenceTable& t) { t.setStep(0, {step[0], step[1], step[2], step[3]}); });
    upload(w);
    QList<SentFrame> frames;
    QVERIFY(repeatedFrames(w, frames, 2));
    // Step 0's five frames follow the opening pair and the four header frames; the 4 is the data
    // byte it starts at.
    QVERIFY(sameFrames(frames.mid(2 + 4, 5), dataFrames(bytes, 4)));
    // The table keeps the unscaled levels.
    QCOMPARE(w.state->document.table().step(0).red, step[1]);
}

void TestUpload::percentageChangedDuringUpload()
{
    FormRig w({.transmitter = true});
    workedExample(w);
    // Steps 0..36 at ticks 0..36, each with red 200 and green 100.
    for (int i = 0; i < 37; ++i)
        editTable(w.state->document, [&](SequenceTable& t) { t.setStep(i, {i, 200, 100, 0}); });
    // The third pump comes before step 2.
    w.onPump = [&](int n) {
        if (n == 3)
            w.find<TCSpinEdit>("Red_Pro_CSpinEdit")->setValue(50);
    };
    upload(w);
    QList<SentFrame> frames;
    QVERIFY(repeatedFrames(w, frames, 2));
    QCOMPARE(frames.size(), 194);
    QList<int> reds, greens;
    for (int i = 0; i < 37; ++i) {
        // Frame 2 + 4 + 5 * i is step i's low time byte, so + 2 is its red and + 3 its green.
        reds << frames[2 + 4 + 5 * i + 2].data;
        greens << frames[2 + 4 + 5 * i + 3].data;
    }
    // Steps 0 and 1 went before the change, at full 200. Steps 2..36 went at 50 %: 200 * 50 / 100
    // = 100. The percentage is read as each step goes out.
    QCOMPARE(reds, (QList<int>{200, 200} + QList<int>(35, 100)));
    QCOMPARE(greens, QList<int>(37, 100));
    // The checksum covers the bytes as sent.
    int sum = 0;
    // Frames 2..192 are the 191 data bytes: 4 header, 185 step, then the repeat and slot bytes.
    for (int k = 2; k < 2 + 191; ++k)
        sum += frames[k].data;
    // The last frame carries the sum modulo 256 at address 29.
    QCOMPARE(frames.last(), (SentFrame{true, 29, sum % 256}));
}

void TestUpload::thirtyThreeSteps()
{
    FormRig w({.transmitter = true});
    workedExample(w);
    // With 33 steps there are 4 + 33 * 5 = 169 data bytes before the repeat byte, giving 174
    // frames and 34 pumps.
    editGrid(w.state->document, [&](SequenceGridModel& g) { g.setVisibleSteps(33); });
    // Play mode 3 goes out as the repeat byte.
    w.find<TCSpinEdit>("CSE_PlayMode")->setValue(3);
    w.find<QComboBox>("CB_SequenzProgNummer")->setCurrentIndex(1);       // "Sequenz 2"
    w.find<QComboBox>("CB_SequenzFolgeProgNummer")->setCurrentIndex(1);  // "Feste Farbe"
    QSignalSpy progress(w.find<QProgressBar>("ProgressBar1"), &QProgressBar::valueChanged);
    upload(w);
    QList<SentFrame> frames;
    QVERIFY(repeatedFrames(w, frames, 2));
    QCOMPARE(frames.size(), 174);
    QCOMPARE(w.pumps, 34);
    // Data byte 169 is the repeat byte, 170 the slot byte (1 | 1 * 16).
    QVERIFY(sameFrames(frames.mid(2 + 169, 2), dataFrames({3, 17}, 169)));
    // 105 + 3 + 17 = 125, which the caption shows as 0x7D.
    QCOMPARE(frames.last(), (SentFrame{true, 29, (105 + 3 + 17) % 256}));
    QCOMPARE(button(w, "BB_SequenzSenden")->text(), QStringLiteral("Übertragen (CRC=0x7D)"));
    // The bar stops short of its maximum (194) before it is reset.
    QCOMPARE(spied(progress), countTo(174) + QList<int>{0});
}

void TestUpload::slotByte()
{
    FormRig w({.transmitter = true});
    workedExample(w);
    // "Sequenz 9" gives 8 in the low part of the slot byte, and the follow-up "Sequenz 1" gives 2
    // * 16 in the high part: 8 + 32 = 40.
    w.find<QComboBox>("CB_SequenzProgNummer")->setCurrentText(QStringLiteral("Sequenz 9"));
    w.find<QComboBox>("CB_SequenzFolgeProgNummer")->setCurrentText(QStringLiteral("Sequenz 1"));
    upload(w);
    QList<SentFrame> frames;
    QVERIFY(repeatedFrames(w, frames, 2));
    QCOMPARE(frames.size(), 194);
    QCOMPARE(frames[2 + 190], (SentFrame{false, 28, 8 + 2 * 16}));
    // 105 + 40 = 145, which the caption shows as 0x91.
    QCOMPARE(frames.last(), (SentFrame{true, 29, (105 + 40) % 256}));
    QCOMPARE(button(w, "BB_SequenzSenden")->text(), QStringLiteral("Übertragen (CRC=0x91)"));
}

void TestUpload::withoutTransmitter()
{
    // Without the option the rig has no transmitter. Nothing is sent, but the pauses, pumps, bar,
    // caption and enabling run as they do with one.
    FormRig w;
    workedExample(w);
    QSignalSpy progress(w.find<QProgressBar>("ProgressBar1"), &QProgressBar::valueChanged);
    upload(w);
    QVERIFY(w.hid.sent.empty());
    QCOMPARE(button(w, "BB_SequenzSenden")->text(), QStringLiteral("Übertragen (CRC=0x69)"));
    QCOMPARE(spied(progress), countTo(194) + QList<int>{0});
    QCOMPARE(w.pumps, 38);
    QCOMPARE(w.pauses.size(), 388);
    for (const char* name : CommitButtons)
        QVERIFY2(button(w, name)->isEnabled(), name);
    QVERIFY(!button(w, "BB_SequenzSenden")->isEnabled());
}

// ModuleIndex is read once, when the upload starts; Repeat, slot and follow-up when their
// bytes go out. All four change while the upload lets events through before step 1.
void TestUpload::valuesReadWhenTheirBytesGo()
{
    FormRig w({.transmitter = true});
    workedExample(w);
    w.onPump = [&](int n) {
        if (n != 2)
            return;
        w.find<TRadioGroup>("RG_Geraeteadresse")->setItemIndex(2);
        w.find<TCSpinEdit>("CSE_PlayMode")->setValue(5);
        w.find<QComboBox>("CB_SequenzProgNummer")->setCurrentIndex(3);       // "Sequenz 4"
        w.find<QComboBox>("CB_SequenzFolgeProgNummer")->setCurrentIndex(4);  // "Sequenz 3"
    };
    upload(w);
    QList<SentFrame> frames;
    QVERIFY(repeatedFrames(w, frames, 2));
    // Still module 7 ("alle") throughout; repeat 5 and slot byte 3 + 4 * 16 = 67.
    QList<SentFrame> expected = workedExampleFrames();
    // The repeat byte (data byte 189) and slot byte (190) carry the values set during the upload.
    // The checksum grows by the same 5 + 67 to 177, shown as 0xB1.
    expected[2 + 189] = {true, 28, 5};
    expected[2 + 190] = {false, 28, 67};
    expected.last() = {true, 29, 105 + 5 + 67};
    QVERIFY(sameFrames(frames, expected));
    QCOMPARE(button(w, "BB_SequenzSenden")->text(), QStringLiteral("Übertragen (CRC=0xB1)"));
}

void TestUpload::maxStepsReadOnce_data()
{
    QTest::addColumn<int>("atStart");
    QTest::addColumn<int>("duringUpload");
    QTest::addColumn<int>("frameCount");
    // Started at 37, the stream keeps 194 frames although 33 is set at pump 2; started at 33, it
    // keeps 174 frames.
    QTest::newRow("37, switched to 33") << 37 << 33 << 194;
    QTest::newRow("33, switched to 37") << 33 << 37 << 174;
}

void TestUpload::maxStepsReadOnce()
{
    QFETCH(int, atStart);
    QFETCH(int, duringUpload);
    QFETCH(int, frameCount);
    FormRig w({.transmitter = true});
    workedExample(w);
    editGrid(w.state->document, [&](SequenceGridModel& g) { g.setVisibleSteps(atStart); });
    // A variant switch (or a file that brings one) while the upload lets events through.
    w.onPump = [&](int n) {
        if (n == 2)
            editGrid(w.state->document, [&](SequenceGridModel& g) { g.setVisibleSteps(duringUpload); });
    };
    upload(w);
    QList<SentFrame> frames;
    QVERIFY(repeatedFrames(w, frames, 2));
    QCOMPARE(frames.size(), frameCount);
    // The pumps follow the step count read at the start: one per step plus one.
    QCOMPARE(w.pumps, atStart + 1);
    // The checksum is 105 either way, so the worked example's steps beyond 33 add nothing to the
    // sum.
    QCOMPARE(frames.last(), (SentFrame{true, 29, 105}));
    QCOMPARE(button(w, "BB_SequenzSenden")->text(), QStringLiteral("Übertragen (CRC=0x69)"));
}

void TestUpload::commitButtons_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QList<SentFrame>>("frames");  // for module 2: addresses 8..11
    QTest::newRow("Speichern") << "BB_SequenzSpeichern" << QList<SentFrame>{{false, 10, 1}, {true, 10, 1}};
    QTest::newRow("Abspielen") << "BB_SequenzAbspielen" << QList<SentFrame>{{false, 10, 2}};
    // Abbruch sends to address 11; the other two send to address 10.
    QTest::newRow("Abbruch") << "BB_SequenzAbbruch" << QList<SentFrame>{{true, 11, 128}, {false, 11, 0}};
}

void TestUpload::commitButtons()
{
    QFETCH(QString, name);
    QFETCH(QList<SentFrame>, frames);
    FormRig w({.transmitter = true});
    workedExample(w);
    upload(w);
    // The upload's reports and pauses are cleared, so only the commit's frames are counted.
    w.hid.sent.clear();
    w.pauses.clear();

    // The frames go to the module selected at the click.
    w.find<TRadioGroup>("RG_Geraeteadresse")->setItemIndex(2);
    // Repeat 3 and delay 40 apply to the commit: each frame goes three times, and each time is
    // followed by a 40 ms pause.
    w.find<TCSpinEdit>("CSE_Repeat")->setValue(3);
    w.find<TCSpinEdit>("CSE_Delay")->setValue(40);
    auto* simulation = w.find<QCheckBox>("CB_Simulation");
    simulation->setChecked(true);
    QList<bool> enabledWhileSending;
    w.onPause = [&] {
        enabledWhileSending << button(w, "BB_SequenzSenden")->isEnabled();
        for (const char* b : CommitButtons)
            enabledWhileSending << button(w, b)->isEnabled();
    };
    button(w, name.toLatin1().constData())->click();

    QList<SentFrame> sent;
    QVERIFY(repeatedFrames(w, sent, 3));
    QVERIFY(sameFrames(sent, frames));
    QCOMPARE(w.pauses, QList<int>(3 * frames.size(), 40));
    // Four buttons are read at each of the 3 * frames pauses, and all are disabled.
    QCOMPARE(enabledWhileSending, QList<bool>(4 * 3 * frames.size(), false));
    // After the commit, send is enabled and the commit buttons are disabled, ready for a new
    // upload.
    QVERIFY(button(w, "BB_SequenzSenden")->isEnabled());
    for (const char* b : CommitButtons)
        QVERIFY2(!button(w, b)->isEnabled(), b);
    // No event pumping, no simulation stop, caption and progress bar as they were.
    QCOMPARE(w.pumps, 38);
    QVERIFY(simulation->isChecked());
    QCOMPARE(button(w, "BB_SequenzSenden")->text(), QStringLiteral("Übertragen (CRC=0x69)"));
    QCOMPARE(w.find<QProgressBar>("ProgressBar1")->value(), 0);
}

void TestUpload::secondUploadNeedsCommit()
{
    FormRig w({.transmitter = true});
    workedExample(w);
    // The second upload, without a commit between, sends nothing: the reports stay at 388 and the
    // pumps at 38.
    upload(w);
    upload(w);
    QCOMPARE(w.hid.sent.size(), std::size_t(388));
    QCOMPARE(w.pumps, 38);
    // Abspielen sends its one frame twice (2 reports) and enables the upload again, which then
    // sends 388 more.
    button(w, "BB_SequenzAbspielen")->click();
    upload(w);
    QCOMPARE(w.hid.sent.size(), std::size_t(388 + 2 + 388));
    QCOMPARE(w.pumps, 2 * 38);
}

namespace {
// The bar's value and the enabling of "Übertragen", "Speichern", "Abspielen" and "Abbruch".
struct Shown {
    int bar;
    QList<bool> enabled;
    // The defaulted comparison lets QCOMPARE compare two Shown values field by field.
    bool operator==(const Shown&) const = default;
};

Shown shown(FormRig& w)
{
    return {w.find<QProgressBar>("ProgressBar1")->value(),
            {button(w, "BB_SequenzSenden")->isEnabled(), button(w, "BB_SequenzSpeichern")->isEnabled(),
             button(w, "BB_SequenzAbspielen")->isEnabled(), button(w, "BB_SequenzAbbruch")->isEnabled()}};
}

// QTest prints a failing QCOMPARE of Shown through this overload. The text is made with qstrdup
// because QTest frees it with delete[].
char* toString(const Shown& s)
{
    QByteArray text = "bar " + QByteArray::number(s.bar) + ", enabled";
    for (bool e : s.enabled)
        text += e ? " 1" : " 0";
    return qstrdup(text.constData());
}

UploadProgress& progressOf(FormRig& w)
{
    // The bar and the four buttons follow this progress object.
    return w.find<SequenceUploader>(nullptr)->progress();
}
} // namespace

// The bar and the four buttons are views of the upload's progress, whoever changes it.
void TestUpload::barAndButtonsShowTheProgress()
{
    FormRig w({.transmitter = true});
    UploadProgress& progress = progressOf(w);
    QCOMPARE(progress.stage(), UploadProgress::Stage::Ready);
    // In Ready, only the send button is enabled.
    QCOMPARE(shown(w), (Shown{0, {true, false, false, false}}));

    // Each call changes the stage. The bar follows framesSent, and the buttons follow the stage.
    progress.start();
    QCOMPARE(shown(w), (Shown{0, {false, false, false, false}}));
    progress.frameSent();
    progress.frameSent();
    progress.frameSent();
    QCOMPARE(progress.framesSent(), 3);
    QCOMPARE(shown(w), (Shown{3, {false, false, false, false}}));
    // Waiting for the transmitter enables Abbruch alone, and the bar keeps its 3.
    progress.waitForTransmitter();
    QCOMPARE(shown(w), (Shown{3, {false, false, false, true}}));
    progress.beginSending();
    QCOMPARE(shown(w), (Shown{3, {false, false, false, false}}));
    // complete sets the bar back to 0 and enables the three commit buttons.
    progress.complete();
    QVERIFY(progress.awaitingCommit());
    QCOMPARE(shown(w), (Shown{0, {false, true, true, true}}));
    progress.beginCommit();
    QCOMPARE(shown(w), (Shown{0, {false, false, false, false}}));
    progress.committed();
    // committed returns to the Ready display.
    QCOMPARE(shown(w), (Shown{0, {true, false, false, false}}));
}

// An upload leaves the module awaiting its commit step; a new upload starts afresh from there,
// and an upload that ends without its checksum leaves nothing to commit.
void TestUpload::restartAndAbortResetTheProgress()
{
    FormRig w({.transmitter = true});
    workedExample(w);
    UploadProgress& progress = progressOf(w);
    QList<int> framesAtPump;
    QList<Shown> shownAtPump;
    w.onPump = [&](int) {
        framesAtPump << progress.framesSent();
        shownAtPump << shown(w);
    };
    upload(w);
    QCOMPARE(progress.stage(), UploadProgress::Stage::AwaitingCommit);
    QCOMPARE(shown(w), (Shown{0, {false, true, true, true}}));
    // At the first pump, 7 frames are counted and the bar shows the same 7.
    QCOMPARE(framesAtPump.first(), 7);
    QCOMPARE(shownAtPump.first(), (Shown{7, {false, false, false, false}}));

    // Started again from the program while the module awaits its commit step.
    framesAtPump.clear();
    shownAtPump.clear();
    // Called directly, the click handler starts a new upload even though the button is disabled
    // while awaiting commit. The count restarts at 7 instead of going on from the earlier upload.
    w.find<SequenceUploader>(nullptr)->BB_SequenzSendenClick();
    QCOMPARE(framesAtPump.size(), 38);
    QCOMPARE(framesAtPump.first(), 7);
    // At the last pump the count is 1 + 2 + 4 + 185 = 192.
    QCOMPARE(framesAtPump.last(), 1 + 2 + 4 + 5 * 37);
    QCOMPARE(shownAtPump.first(), (Shown{7, {false, false, false, false}}));
    QCOMPARE(shown(w), (Shown{0, {false, true, true, true}}));

    // Stopped in the middle (the window closes): nothing to commit, the bar back at 0.
    w.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.form.get()));
    int pumps = 0;
    w.onPump = [&](int) {
        if (++pumps == 3)
            w.form->close();
    };
    // Closing asks about the unsaved worked example, and answer 1 is taken.
    w.prompts.questionAnswers << 1;   // "Verwerfen" for the unsaved worked example
    w.find<SequenceUploader>(nullptr)->BB_SequenzSendenClick();
    // Stopped without its checksum, the upload leaves the progress in Ready with no frames
    // counted.
    QCOMPARE(progress.stage(), UploadProgress::Stage::Ready);
    QCOMPARE(progress.framesSent(), 0);
    QCOMPARE(shown(w), (Shown{0, {true, false, false, false}}));
}

void TestUpload::windowClosedDuringUpload()
{
    FormRig w({.transmitter = true});
    workedExample(w);
    w.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.form.get()));
    // The value stays -1 if the fifth pump never comes.
    int reportsAtClose = -1;
    // The worked example is an unsaved change: closing asks first, and the user discards it.
    w.prompts.questionAnswers << 1;   // "Verwerfen"
    w.onPump = [&](int n) {
        // The fifth pump comes before step 4: 2 + 4 + 5 * 4 = 26 frames, so 52 reports.
        if (n == 5) {
            reportsAtClose = int(w.hid.sent.size());
            w.form->close();
        }
    };
    upload(w);
    QVERIFY(!w.form->isVisible());
    // Nothing more goes out once the window is closed, and nothing is left to commit.
    QCOMPARE(w.pumps, 5);
    QCOMPARE(reportsAtClose, 2 * (2 + 4 + 5 * 4));
    QCOMPARE(int(w.hid.sent.size()), reportsAtClose);
    QCOMPARE(w.find<QProgressBar>("ProgressBar1")->value(), 0);
    // No checksum was sent, so the caption carries no CRC.
    QCOMPARE(button(w, "BB_SequenzSenden")->text(), QStringLiteral("Übertragen"));
    QVERIFY(button(w, "BB_SequenzSenden")->isEnabled());
    for (const char* name : CommitButtons)
        QVERIFY2(!button(w, name)->isEnabled(), name);

    // Shown again, the window uploads as usual.
    w.onPump = nullptr;
    // Cleared, so that the repeat upload is compared on its own.
    w.hid.sent.clear();
    w.form->show();
    upload(w);
    QList<SentFrame> frames;
    QVERIFY(repeatedFrames(w, frames, 2));
    QVERIFY(sameFrames(frames, workedExampleFrames()));
}

void TestUpload::windowDestroyedDuringUpload_data()
{
    // deferred chooses deleteLater over immediate destruction of the window.
    QTest::addColumn<bool>("deferred");
    QTest::newRow("deleted") << false;
    QTest::newRow("deleteLater") << true;
}

void TestUpload::windowDestroyedDuringUpload()
{
    QFETCH(bool, deferred);
    FormRig w({.transmitter = true});
    workedExample(w);
    // The QPointers turn null when the form and its button are deleted, so the test can see both
    // are gone after the click returns.
    QPointer<TForm1> form = w.form.get();
    QPointer<TFlatButton> send = button(w, "BB_SequenzSenden");
    int reportsAtEnd = -1;
    w.onPump = [&](int n) {
        if (n != 7)
            return;
        reportsAtEnd = int(w.hid.sent.size());
        if (deferred) {
            // release() gives up the rig's ownership, so deleteLater alone deletes the form.
            // sendPostedEvents runs that deferred delete inside the pump, while the upload is
            // still running.
            w.form.release()->deleteLater();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        } else {
            // reset deletes the form at once, inside the pump.
            w.form.reset();
        }
    };
    // The click starts the upload, and it returns only after the window is gone.
    send->click();
    QVERIFY(form.isNull());
    QVERIFY(send.isNull());
    QCOMPARE(w.pumps, 7);
    // Pump 7 comes before step 6: 2 + 4 + 30 = 36 frames, so 72 reports, and no report follows the
    // deletion.
    QCOMPARE(reportsAtEnd, 2 * (2 + 4 + 5 * 6));
    QCOMPARE(int(w.hid.sent.size()), reportsAtEnd);
}

TINTARO_REGISTER_TEST(TestUpload);
#include "test_upload.moc"
