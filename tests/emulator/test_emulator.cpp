// The module emulator fed with literal sendings, as the transmitter puts them on air.
#include "emulator/ModuleEmulator.h"
#include "emulator/ModuleText.h"
#include "tests/support/TestRegistry.h"

#include <QRandomGenerator>
#include <QTest>

#include <array>
#include <optional>

using namespace emulator;

// Lets QTest data columns carry std::optional<AirFrame>. Without it, addColumn and QFETCH on the
// "frame" column would not compile.
Q_DECLARE_METATYPE(std::optional<AirFrame>)

namespace {

// Drives one ModuleEmulator with a clock the test sets by hand, in milliseconds as the playback
// tests read it. The clock lambda captures this, so a Rig must not be copied or moved after it is
// built.
struct Rig {
    ModuleEmulator emu;
    std::int64_t clock = 0;
    Rig()
    {
        emu.setClock([this] { return clock; });
    }
    // One 16-bit frame as its report: 00 10 (80 | toggle 20 | address) data 00 00 00,
    // sent `times` times like a paced frame.
    void send(int toggle, int address, int data, int times = 2)
    {
        // The address is the module number times four plus the channel, as the tests below use it:
        // 8 is module 2's channel 0, and 29 is channel 1 of "alle". Callers keep the address
        // within 0..31 so it stays clear of the 0x20 toggle bit and the 0x80 bit.
        const std::array<std::uint8_t, 7> report{0x00, 0x10, std::uint8_t(0x80 | (toggle ? 0x20 : 0) | address),
                                                 std::uint8_t(data), 0, 0, 0};
        for (int i = 0; i < times; ++i)
            emu.feedReport(report.data(), int(report.size()));
    }
    // Each byte's toggle alternates from the caller's running position, and byte 0 gets toggle 0.
    // The position is passed by reference so that a sequence split over several calls keeps
    // alternating; the upload decoder reports a byte with the wrong toggle.
    void bytes(int address, std::initializer_list<int> data, int& position)
    {
        for (int d : data)
            send(position++ % 2, address, d);
    }
    // The worked example upload to "alle": one red step at 0, the end mark in the others.
    void example(int checksum = 105, int steps = 37)
    {
        // The opening pair on "alle": the control channel (address 31) with 1, then channel 2
        // (address 30) with 0 and the toggle flipped.
        send(0, 31, 1);
        send(1, 30, 0);
        int pos = 0;
        // As workedExampleUpload reads these bytes: count 1, speed code 5, end 100 and a zero
        // byte, then step 0 as two time bytes followed by red 255, green 0 and blue 0.
        bytes(28, {1, 5, 100, 0, 0, 0, 255, 0, 0}, pos);
        // Each further step is five zero bytes. The total is 4 + 5 * steps + 2 bytes: 191 for 37
        // steps and 171 for 33.
        for (int i = 1; i < steps; ++i)
            bytes(28, {0, 0, 0, 0, 0}, pos);
        // The trailer: repeat 0, then a zero slot/follow byte, which means slot index 0 with no
        // follow-up.
        bytes(28, {0, 0}, pos);
        // The checksum goes on channel 1. The byte sum is 1 + 5 + 100 + 255 = 361, whose low byte
        // is 105 (0x69); any other value makes a mismatch.
        send(1, 29, checksum);
    }
};

} // namespace

class TestEmulator : public QObject {
    Q_OBJECT
private slots:
    // Each row pairs a raw report with the frame decodeReport must give, or with none. The 16-bit
    // rows follow Rig::send's layout: 0xbf is 0x80 | 0x20 | 31, and 0x89 is 0x80 | 9 with data
    // 0xc8 = 200.
    void decodesReports_data()
    {
        QTest::addColumn<QByteArray>("report");
        QTest::addColumn<std::optional<AirFrame>>("frame");
        QTest::newRow("16-bit toggle, alle control, 0") << QByteArray::fromHex("0010bf00000000")
                                                       << std::optional(AirFrame{true, true, 31, 0});
        QTest::newRow("16-bit, address 9, 200") << QByteArray::fromHex("001089c8000000")
                                                << std::optional(AirFrame{true, false, 9, 200});
        // A report with bit count 0x0e is still accepted, as a frame whose first flag is false.
        QTest::newRow("standard toggle, address 0, command 18") << QByteArray::fromHex("000ee048000000")
                                                                << std::optional(AirFrame{false, true, 0, 18});
        // These are rejected: report id 1 in the first byte, a bit count of 15, bit 0x40 set in
        // the address byte, and a three-byte report.
        QTest::newRow("report id 1") << QByteArray::fromHex("011089c8000000") << std::optional<AirFrame>();
        QTest::newRow("15 bits") << QByteArray::fromHex("000f89c8000000") << std::optional<AirFrame>();
        QTest::newRow("16 bits with field bit") << QByteArray::fromHex("0010c9c8000000") << std::optional<AirFrame>();
        QTest::newRow("too short") << QByteArray::fromHex("001089") << std::optional<AirFrame>();
    }
    void decodesReports()
    {
        QFETCH(QByteArray, report);
        QFETCH(std::optional<AirFrame>, frame);
        // The cast changes only the pointer type from char to uint8_t; the size is passed
        // alongside it.
        QCOMPARE(decodeReport(reinterpret_cast<const std::uint8_t*>(report.constData()), int(report.size())), frame);
    }

    void channelValuesPerAddress()
    {
        Rig r;
        // Addresses 8, 9 and 10 are module 2's red, green and blue. Address 29 then sets green 100
        // on every module through "alle", overwriting module 2's 20.
        r.send(0, 8, 10, 1);   // "Sende RGB-Werte" to module 2
        r.send(0, 9, 20, 1);
        r.send(0, 10, 30, 1);
        r.send(1, 29, 100, 1); // green to "alle"
        QCOMPARE(r.emu.module(2).channels, (std::array<int, 3>{10, 100, 30}));
        QCOMPARE(r.emu.module(0).channels, (std::array<int, 3>{0, 100, 0}));
        QCOMPARE(r.emu.module(6).channels, (std::array<int, 3>{0, 100, 0}));
        // pointNow gives the fixed colour, because no sequence plays.
        QCOMPARE(r.emu.pointNow(2).colour, (Rgb{10, 100, 30}));
    }

    // A paced frame's sendings are one command; the same frame after another one is new.
    void repetitionsAreOneCommand()
    {
        Rig r;
        r.send(1, 3, 2);        // oscillator calibration, module 0
        r.send(1, 1, 146);      // value 146
        r.send(1, 0, 0, 3);     // "Frequenz erhöhen": three sendings, one command
        QCOMPARE(r.emu.module(0).osccal.current, std::optional(147));
        // Seven sendings make three commands. The sendings after each first one number 1 + 1 + 2 =
        // 4 repetitions.
        QCOMPARE(r.emu.repetitions(), 4);
        // Toggle and address are unchanged, but different data makes (1, 0, 1) a new command. The
        // (1, 0, 0) after it counts again, so the value goes 147, 146, 147.
        r.send(1, 0, 1);        // "Frequenz verringern"
        r.send(1, 0, 0);
        QCOMPARE(r.emu.module(0).osccal.current, std::optional(147));
        // Storing takes both toggles in turn. It ends the calibration procedure without noting a
        // problem.
        r.send(1, 2, 0);        // "Speichern": (1, 2, 0), (0, 2, 0)
        r.send(0, 2, 0);
        QCOMPARE(r.emu.module(0).osccal.stored, std::optional(147));
        QCOMPARE(r.emu.module(0).procedure, Procedure::None);
        QVERIFY(r.emu.module(0).problems.isEmpty());
    }

    void workedExampleUpload()
    {
        Rig r;
        // Every module hears "alle". After the checksum, each module waits for the commit with a
        // good verdict.
        r.example();
        for (int i = 0; i < ModuleCount; ++i) {
            const ModuleState& m = r.emu.module(i);
            QCOMPARE(m.upload.phase, UploadPhase::AwaitingCommit);
            QCOMPARE(m.lastVerdict, UploadVerdict::Good);
            QCOMPARE(m.lastVerdictText, QStringLiteral("Prüfsumme 0x69 stimmt"));
        }
        // The commit is channel 2 on "alle" with data 1, first with toggle 0 and then with toggle
        // 1. The upload lands in slot index 0, as the trailer asked.
        r.send(0, 30, 1);   // "Speichern"
        r.send(1, 30, 1);
        const ModuleState& m = r.emu.module(3);
        QCOMPARE(m.upload.phase, UploadPhase::Idle);
        QVERIFY(m.sequenceSlots[0].has_value());
        const ReceivedSequence& s = *m.sequenceSlots[0];
        QCOMPARE(s.count, 1);
        QCOMPARE(s.speedCode, 5);
        // Count, speed code, end and trailer come back as sent. All 37 steps are kept, although
        // the count names only one.
        QCOMPARE(s.tsEnd, 100);
        QCOMPARE(s.steps.size(), std::size_t(37));
        QCOMPARE(s.steps[0], (SequenceStep{0, 255, 0, 0}));
        QCOMPARE(s.steps[36], (SequenceStep{0, 0, 0, 0}));
        QCOMPARE(s.repeat, 0);
        QCOMPARE(s.slotIndex, 0);
        QCOMPARE(s.followIndex, 0);
        QCOMPARE(s.checksumReceived, std::uint8_t(105));
        QVERIFY(s.good());
        QVERIFY(m.problems.isEmpty());
        QCOMPARE(sequenceText(s), QStringLiteral("1 Schritte, 0:01.000, Wdh. 0, Folge keine, Prüfsumme 0x69 stimmt"));
    }

    void checksumMismatch()
    {
        Rig r;
        // Received 104 against a computed 105 gives verdict Failed. The commit still stores the
        // slot, with checksumMatches false and a problem noted.
        r.example(104);
        const ModuleState& m = r.emu.module(0);
        QCOMPARE(m.lastVerdict, UploadVerdict::Failed);
        QCOMPARE(m.lastVerdictText, QStringLiteral("Prüfsumme falsch: gerechnet 0x69, empfangen 0x68"));
        r.send(0, 30, 1);
        r.send(1, 30, 1);
        QVERIFY(m.sequenceSlots[0].has_value());
        QVERIFY(!m.sequenceSlots[0]->checksumMatches());
        QCOMPARE(m.problems.last(), QStringLiteral("Sequenz 1 gespeichert, obwohl die Übertragung fehlerhaft war"));
    }

    // A slider frame of another channel inside the upload: the module would take it wrongly.
    void interleavedFrameIsDetected()
    {
        Rig r;
        r.send(0, 3, 1);
        r.send(1, 2, 0);
        int pos = 0;
        r.bytes(0, {1, 5, 100, 0, 0, 0, 255, 0, 0}, pos);
        // This is a single sending, so it is not a repetition of an upload byte. It arrives after
        // byte 9 and is named in the verdict.
        r.send(0, 1, 200, 1);   // green slider of module 0, live sending
        for (int i = 1; i < 37; ++i)
            r.bytes(0, {0, 0, 0, 0, 0}, pos);
        r.bytes(0, {0, 0}, pos);
        r.send(1, 1, 105);
        const ModuleState& m = r.emu.module(0);
        QCOMPARE(m.lastVerdict, UploadVerdict::Failed);
        QCOMPARE(m.lastVerdictText, QStringLiteral("fremder Rahmen (0, 1, 200) nach Byte 9 der Übertragung"));
        // The checksum still matches, so only the disturbed flag marks this upload. Module 1 was
        // not addressed and keeps no verdict.
        QVERIFY(m.lastUpload->checksumMatches());
        QVERIFY(m.lastUpload->disturbed);
        QCOMPARE(r.emu.module(1).lastVerdict, UploadVerdict::None);
    }

    // A red slider frame (channel 0) passes for a data byte: one byte too many.
    void interleavedDataChannelFrameIsDetected()
    {
        Rig r;
        r.send(0, 3, 1);
        r.send(1, 2, 0);
        int pos = 0;
        r.bytes(0, {1, 5, 100, 0}, pos);
        // After four bytes, position 4 expects toggle 0. The red slider sits on the data channel
        // with toggle 1 and is counted as a byte, so 191 sent bytes become 192.
        r.send(1, 0, 77, 1);    // red slider: toggle 1 where byte 4 wants 0
        r.bytes(0, {0, 0, 255, 0, 0}, pos);
        for (int i = 1; i < 37; ++i)
            r.bytes(0, {0, 0, 0, 0, 0}, pos);
        r.bytes(0, {0, 0}, pos);
        r.send(1, 1, 105);
        const ModuleState& m = r.emu.module(0);
        QCOMPARE(m.lastVerdict, UploadVerdict::Failed);
        // Faults are kept in the order they were met: the toggle fault first, then the length
        // fault.
        QCOMPARE(m.upload.faults.value(0), QStringLiteral("Byte 4 mit falschem Toggle"));
        QCOMPARE(m.upload.faults.value(1), QStringLiteral("zu viele Bytes: 192 statt 191 (37 Schritte)"));
    }

    void uploadOfMoreStepsThanTheModuleHolds()
    {
        Rig r;
        // Only module 4 is set to 33 steps. The other modules accept the 37-step upload, while
        // module 4 fails it because 191 bytes arrive where 171 fit.
        r.emu.setSteps(4, 33);
        r.example();
        QCOMPARE(r.emu.module(0).lastVerdict, UploadVerdict::Good);
        QCOMPARE(r.emu.module(4).lastVerdict, UploadVerdict::Failed);
        QVERIFY(r.emu.module(4).lastVerdictText.startsWith(QStringLiteral("zu viele Bytes: 191 statt 171 (33 Schritte)")));
    }

    void shorterVariantTakesItsOwnUpload()
    {
        Rig r;
        // With every module at 33 steps, an upload of 4 + 5 * 33 + 2 = 171 bytes with the same
        // checksum is good and keeps 33 steps.
        r.emu.setAllSteps(33);
        r.example(105, 33);
        QCOMPARE(r.emu.module(0).lastVerdict, UploadVerdict::Good);
        QCOMPARE(r.emu.module(0).lastUpload->steps.size(), std::size_t(33));
    }

    void commitWithoutUpload()
    {
        Rig r;
        // With no upload running, the pair on channel 2 is a plain blue value: channels[2] becomes
        // 1 and a problem is noted.
        r.send(0, 2, 1);
        r.send(1, 2, 1);
        QCOMPARE(r.emu.module(0).problems, QStringList{QStringLiteral("Speichern ohne Übertragung: als Blauwert genommen")});
        QCOMPARE(r.emu.module(0).channels[2], 1);
    }

    void abandonDropsTheUpload()
    {
        Rig r;
        r.example();
        // Control data 128 and then 0 on "alle" leave the pending upload: nothing is stored and no
        // problem is noted.
        r.send(1, 31, 128);
        r.send(0, 31, 0);
        QCOMPARE(r.emu.module(0).upload.phase, UploadPhase::Idle);
        QVERIFY(!r.emu.module(0).sequenceSlots[0].has_value());
        QVERIFY(r.emu.module(0).problems.isEmpty());
    }

    void storedSequencePlaysThroughRepeatAndFollowUp()
    {
        Rig r;
        r.send(0, 0, 7, 1);    // fixed colour red 7
        // count 2, speed code 5 (10 ms ticks), end 10; steps (0: 0,0,0), (10: 100,0,200);
        // repeat 1, slot "Sequenz 2", follow-up "Feste Farbe": 1 | 1 * 16 = 17.
        r.send(0, 3, 1);
        // The opening pair for module 0: control channel 3 with 1, then channel 2 with 0.
        r.send(1, 2, 0);
        int pos = 0;
        int sum = 0;
        auto put = [&](std::initializer_list<int> d) {
            r.bytes(0, d, pos);
            for (int v : d)
                sum += v;
        };
        // These are 14 bytes. The header is count 2, speed 5, end 10 and 0. Step 0 is at time 0 in
        // black, and step 1 is at time 10 with red 100 and blue 200.
        put({2, 5, 10, 0, 0, 0, 0, 0, 0, 10, 0, 100, 0, 200});
        // Steps 2 to 36 are zero, which fills the 37-step layout.
        for (int i = 2; i < 37; ++i)
            put({0, 0, 0, 0, 0});
        put({1, 17});
        // The checksum is the low byte of the byte sum, sent on module 0's channel 1.
        r.send(1, 1, sum & 0xFF);
        // The trailer's 17 names slot index 1. The commit pair stores the upload there.
        r.send(0, 2, 1);
        r.send(1, 2, 1);
        QVERIFY(r.emu.module(0).sequenceSlots[1].has_value());
        // The clock is set before the mode command, so playback starts at 1000 ms.
        r.clock = 1000;
        // Data 130 = 128 + 2 selects Sequenz 2. Below, 131 and 134 select 3 and 6.
        r.send(1, 3, 130);     // "Setze Modus" Sequenz 2
        QCOMPARE(r.emu.module(0).mode, 2);
        QCOMPARE(r.emu.pointAt(0, 1000).colour, (Rgb{0, 0, 0}));
        // At 1050 ms the ramp from step 0 to step 1 (tick 10) is at tick 5: half of (100, 0, 200).
        QCOMPARE(r.emu.pointAt(0, 1050).colour, (Rgb{50, 0, 100}));
        QCOMPARE(r.emu.pointAt(0, 1109).colour, (Rgb{100, 0, 200}));
        QVERIFY(r.emu.pointAt(0, 1109).playing);
        // A pass lasts end + 1 = 11 ticks, which is 110 ms. With repeat 1, playback stops at 1110,
        // and the follow-up "Feste Farbe" shows red 7 from the first sending.
        QCOMPARE(r.emu.pointAt(0, 1110).colour, (Rgb{7, 0, 0}));
        QVERIFY(!r.emu.pointAt(0, 1110).playing);
        // Data 144 takes the current mode, 2, as the stored mode.
        r.send(0, 3, 144, 1);  // "Modus speichern"
        QCOMPARE(r.emu.module(0).storedMode, 2);
    }

    void endlessSequenceWraps()
    {
        Rig r;
        r.example();
        // Source 0 is the uploaded sequence still in memory, not a slot.
        r.send(0, 30, 2);      // "Abspielen": the upload held in memory
        QVERIFY(r.emu.module(0).playback.active);
        QCOMPARE(r.emu.module(0).playback.source, 0);
        // One step at 0 with red 255, end 100, 10 ms ticks: red throughout, pass of 1010 ms.
        QCOMPARE(r.emu.pointAt(0, 5000).colour, (Rgb{255, 0, 0}));
        // Playback started at clock 0. At 1030 ms it is 20 ms into the second pass of 1010 ms,
        // which is tick 2.
        QCOMPARE(r.emu.pointAt(0, 1010 + 20).tick, std::uint32_t(2));
    }

    void emptySlotAndMissingSlot()
    {
        Rig r;
        r.emu.setSteps(1, 33);
        // Module 1, set to 33 steps, has five slots. Address 7 is its control channel.
        r.send(0, 7, 131, 1);   // Sequenz 3 on module 1: empty
        QCOMPARE(r.emu.module(1).problems.last(), QStringLiteral("Sequenz 3 ist leer"));
        r.send(1, 7, 134, 1);   // Sequenz 6 on a five-slot module
        QCOMPARE(r.emu.module(1).problems.last(), QStringLiteral("Modus Sequenz 6: dieses Modul hat nur 5 Speicherplätze"));
        // The empty slot is still taken as the mode (3). The out-of-range choice leaves that mode
        // unchanged.
        QCOMPARE(r.emu.module(1).mode, 3);
    }

    // The address procedure moves the module; later frames to the new address reach it.
    void addressProcedure()
    {
        Rig r;
        r.send(1, 3, 3);        // "Adressierungsmodus setzen", module 0
        r.send(1, 0, 4);        // "Übertragen" 4
        // The module moves at once. Its stored address follows only after "Speichern".
        QCOMPARE(r.emu.module(0).address, 4);
        // 17 = 4 * 4 + 1, which is channel 1 at the new address.
        r.send(1, 17, 0);       // "Speichern" at the new address
        r.send(0, 17, 0);
        QCOMPARE(r.emu.module(0).storedAddress, 4);
        QCOMPARE(r.emu.module(0).procedure, Procedure::None);
        // Module 4 heard (1, 1, 0) and (0, 1, 0) as green values.
        QCOMPARE(r.emu.modulesAt(4), (std::vector<int>{0, 4}));
        // Both modules at address 4 take red 9.
        r.send(0, 16, 9, 1);
        QCOMPARE(r.emu.module(0).channels[0], 9);
        QCOMPARE(r.emu.module(4).channels[0], 9);
    }

    void cancelledProcedureKeepsStoredValue()
    {
        Rig r;
        // Data 4 on the control channel of "alle" opens the brightness procedure on every module.
        r.send(1, 31, 4);       // brightness mode to "alle"
        r.send(1, 28, 128);     // 50 %
        QCOMPARE(r.emu.module(5).brightness.current, std::optional(128));
        // "Abbruch" drops the pending value instead of storing it, and ends the procedure.
        r.send(1, 30, 0);       // "Abbruch"
        QCOMPARE(r.emu.module(5).brightness.current, std::optional<int>());
        QCOMPARE(r.emu.module(5).procedure, Procedure::None);
    }

    void resetReturnsToStoredMode()
    {
        Rig r;
        r.example();
        r.send(0, 30, 1);
        r.send(1, 30, 1);
        // Data 129 sets Sequenz 1, and 144 stores that mode. Data 128 then switches to the fixed
        // colour.
        r.send(0, 3, 129, 1);
        r.send(1, 3, 144, 1);   // stored mode Sequenz 1
        r.send(0, 3, 128, 1);   // fixed colour
        QCOMPARE(r.emu.module(0).mode, 0);
        // The reset pair is data 128 with toggle 1, then 0 with toggle 0. The module returns to
        // its stored mode and starts playing slot 0.
        r.send(1, 3, 128);      // "Reset"
        r.send(0, 3, 0);
        QCOMPARE(r.emu.module(0).mode, 1);
        QVERIFY(r.emu.module(0).playback.active);
    }

    // Any stream of sendings leaves every module in a state it can describe: values within a
    // byte, an upload never longer than the module takes, a colour at any moment.
    void randomSendingsKeepTheStateSound()
    {
        // Module 2 is set to 33 steps, so both sizes meet random input. The fixed seed 7 makes
        // every run send the same frames.
        Rig r;
        r.emu.setSteps(2, 33);
        QRandomGenerator rng(7);
        for (int n = 0; n < 200000; ++n) {
            const std::uint32_t v = rng.generate();
            // Mostly the opening pair and data bytes, so that uploads get far.
            const int kind = int(v % 8);
            const int address = int((v >> 3) % 32);
            // Kind 0 is the opening control frame (channel 3, data 1, toggle 0) and kind 1 its
            // second half (channel 2, data 0, toggle 1). Kinds 2 to 5 are data bytes on channel 0,
            // and kinds 6 and 7 use any channel.
            const int data = kind == 0 ? 1 : kind == 1 ? 0 : int((v >> 8) & 0xFF);
            const int channel = kind == 0 ? 3 : kind == 1 ? 2 : kind < 6 ? 0 : int((v >> 16) % 4);
            const int toggle = kind == 0 ? 0 : kind == 1 ? 1 : int((v >> 20) & 1);
            // & ~3 takes the random address to its module base, and the chosen channel fills the
            // low two bits.
            r.emu.feed(AirFrame{true, toggle != 0, (address & ~3) | channel, data});
            // The clock advances 0 to 49 ms per frame.
            r.clock += int((v >> 24) % 50);
        }
        for (int i = 0; i < ModuleCount; ++i) {
            const ModuleState& m = r.emu.module(i);
            // 6 + 5 * steps bounds the collected bytes: 191 for 37 steps and 171 for 33.
            QVERIFY(int(m.upload.bytes.size()) <= 6 + 5 * m.steps);
            QVERIFY(m.problems.size() <= ProblemMemory);
            for (int c : m.channels)
                QVERIFY(c >= 0 && c <= 255);
            // The colour is sampled now, 10^6 ms later and 10^11 ms later, far past any pass.
            for (const std::int64_t t : {r.clock, r.clock + std::int64_t(1000000), r.clock + std::int64_t(100000000000)}) {
                const Rgb c = r.emu.pointAt(i, t).colour;
                QVERIFY(c.red >= 0 && c.red <= 255 && c.green >= 0 && c.green <= 255 && c.blue >= 0 && c.blue <= 255);
            }
            QVERIFY(!moduleLine(r.emu, i).isEmpty());
        }
    }

    // The line names what plays: here the upload taken by "Abspielen" (it repeats without end).
    void lineSaysWhatPlays()
    {
        Rig r;
        // The mode stays "Feste Farbe" while the uploaded sequence plays, and repeat 0 keeps it
        // going.
        r.example();
        r.send(0, 30, 2);   // "Abspielen"
        QCOMPARE(moduleLine(r.emu, 2), QStringLiteral("Modul 2 (Adresse 2, 37 Schritte): Modus Feste Farbe (gespeichert "
                                                      "Feste Farbe); spielt die übertragene Sequenz; Farbe 255,0,0; "
                                                      "Speicherplätze leer; letzte Übertragung: Prüfsumme 0x69 stimmt"));
    }

    void lineSaysSentNotConfirmed()
    {
        Rig r;
        r.send(0, 8, 10, 1);
        // Only the wording changes: the line gains "(gesendet, nicht bestätigt)" after the slots.
        r.emu.setConfirmed(false);
        QCOMPARE(moduleLine(r.emu, 2), QStringLiteral("Modul 2 (Adresse 2, 37 Schritte): Modus Feste Farbe (gespeichert "
                                                      "Feste Farbe); Farbe 10,0,0; Speicherplätze leer "
                                                      "(gesendet, nicht bestätigt)"));
    }
};

TINTARO_REGISTER_TEST(TestEmulator);
#include "test_emulator.moc"
