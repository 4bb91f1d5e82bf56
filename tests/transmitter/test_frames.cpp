/*
 * Checks the frame encoding functions against fixed bytes and texts. It then drives a Transmitter
 * over a FakeHidBackend to see which reports reach the device, how paced sends repeat and pause,
 * and what status text and outcome each send yields. Pauses are captured through setPause, so no
 * test sleeps. Statuses and reported outcomes are gathered through the transmitter's signals.
 */
#include "tests/support/FakeHidBackend.h"
#include "tests/support/TestRegistry.h"
#include "link/Frames.h"
#include "link/HidDevice.h"
#include "link/Transmitter.h"

#include <QSignalSpy>
#include <QTest>

#include <cerrno>
#include <cstring>

using Bytes = std::vector<std::uint8_t>;
// Registers the byte vector with Qt's meta-type system, which QTest::addColumn and QFETCH need for
// the expected-bytes columns.
Q_DECLARE_METATYPE(Bytes)

class TestFrames : public QObject {
    Q_OBJECT
private slots:
    void frameBytes_data();
    void frameBytes();
    void reportLayout();
    void channelAddress_data();
    void channelAddress();
    void echoText_data();
    void echoText();
    void errorText_data();
    void errorText();
    void sendReachesDevice();
    void pacedSend_data();
    void pacedSend();
    void noTransmitterSkipsSilently();
    void failedSendShowsErrnoText();
    void oversizedReportIsNotSent();
    void sendsReturnTheirOutcome();
};

void TestFrames::frameBytes_data()
{
    QTest::addColumn<bool>("extended");
    QTest::addColumn<bool>("toggle");
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("value");
    QTest::addColumn<Bytes>("expected");   // bits, frame byte 1, frame byte 2

    // In the standard rows the second frame byte is 0xC0, plus 0x20 for the toggle, plus the
    // address. The third byte is the command shifted left by two: 18 gives 0x48 and 63 gives 0xFC.
    QTest::newRow("standard toggle, adr 0, cmd 18") << false << true << 0 << 18 << Bytes{0x0E, 0xE0, 0x48};
    QTest::newRow("standard R+ toggle clear") << false << false << 0 << 18 << Bytes{0x0E, 0xC0, 0x48};
    QTest::newRow("standard adr 31 cmd 63") << false << false << 31 << 63 << Bytes{0x0E, 0xDF, 0xFC};
    // Only the low six command bits survive: 69 keeps 5, and 5 shifted by two is 0x14.
    QTest::newRow("standard command above 63 loses bits") << false << false << 0 << 64 + 5 << Bytes{0x0E, 0xC0, 0x14};
    // An address of 35 keeps its low five bits, 3, which gives 0xE3 with the toggle set.
    QTest::newRow("standard address above 31 loses bits") << false << true << 32 + 3 << 1 << Bytes{0x0E, 0xE3, 0x04};
    // In the 16-bit rows the second byte is 0x80, plus 0x20 for the toggle, plus the address, so 9
    // gives 0x89. The third byte is the data value itself, so 200 is 0xC8.
    QTest::newRow("16-bit adr 9 data 200") << true << false << 9 << 200 << Bytes{0x10, 0x89, 0xC8};
    QTest::newRow("16-bit adr 31 toggle data 0") << true << true << 31 << 0 << Bytes{0x10, 0xBF, 0x00};
    QTest::newRow("16-bit adr 31 no toggle") << true << false << 31 << 0 << Bytes{0x10, 0x9F, 0x00};
    // Data of 263 keeps only its low eight bits, 7.
    QTest::newRow("16-bit data above 255 loses bits") << true << false << 0 << 256 + 7 << Bytes{0x10, 0x80, 0x07};
}

void TestFrames::frameBytes()
{
    QFETCH(bool, extended);
    QFETCH(bool, toggle);
    QFETCH(int, address);
    QFETCH(int, value);
    QFETCH(Bytes, expected);
    const frames::FrameBytes f =
        extended ? frames::extendedFrame(toggle, address, value) : frames::standardFrame(toggle, address, value);
    QCOMPARE((Bytes{f.bits, f.byte1, f.byte2}), expected);
}

void TestFrames::reportLayout()
{
    const frames::Report r = frames::report(frames::extendedFrame(true, 9, 200));
    QCOMPARE(r.size(), std::size_t(256));
    // A zero byte comes before the three frame bytes; with the toggle set, address 9 becomes 0xA9,
    // and every byte after the seventh is zero up to the 256-byte end.
    QCOMPARE((Bytes(r.begin(), r.begin() + 7)), (Bytes{0x00, 0x10, 0xA9, 0xC8, 0, 0, 0}));
    QVERIFY(std::all_of(r.begin() + 7, r.end(), [](std::uint8_t b) { return b == 0; }));
}

void TestFrames::channelAddress_data()
{
    QTest::addColumn<int>("module");
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("address");
    // Each address is the module times four plus the channel, e.g. 2 * 4 + 1 = 9 in the last row.
    QTest::newRow("alle, control") << 7 << 3 << 31;
    QTest::newRow("module 6, blue") << 6 << 2 << 26;
    QTest::newRow("module 0, red") << 0 << 0 << 0;
    QTest::newRow("alle, red") << 7 << 0 << 28;
    QTest::newRow("module 2, green") << 2 << 1 << 9;
}

void TestFrames::channelAddress()
{
    QFETCH(int, module);
    QFETCH(int, channel);
    QFETCH(int, address);
    QCOMPARE(frames::channelAddress(module, channel), address);
}

void TestFrames::echoText_data()
{
    QTest::addColumn<bool>("extended");
    QTest::addColumn<bool>("toggle");
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");
    // Each byte is written as two upper-case hex digits followed by a blank, so the text ends in a
    // blank and 10 is written 0A.
    QTest::newRow("standard") << false << true << 0 << 18 << QStringLiteral("RC5-Daten: 0E E0 48 ");
    QTest::newRow("16-bit") << true << false << 9 << 200 << QStringLiteral("RC5-Daten: 10 89 C8 ");
    QTest::newRow("leading zeros") << true << false << 0 << 10 << QStringLiteral("RC5-Daten: 10 80 0A ");
}

void TestFrames::echoText()
{
    QFETCH(bool, extended);
    QFETCH(bool, toggle);
    QFETCH(int, address);
    QFETCH(int, value);
    QFETCH(QString, text);
    const auto f =
        extended ? frames::extendedFrame(toggle, address, value) : frames::standardFrame(toggle, address, value);
    QCOMPARE(frames::echoText(frames::report(f)), text);
}

void TestFrames::errorText_data()
{
    QTest::addColumn<QString>("systemText");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    // The code goes in parentheses as bare hex, 13 as D, after the trimmed system text.
    QTest::newRow("plain") << QStringLiteral("Permission denied") << 13
                           << QStringLiteral("SET FEATURE ERROR: Permission denied (D)");
    QTest::newRow("trailing full stop, blanks and line break")
        << QStringLiteral("Das Gerät ist nicht bereit. \r\n") << 0x15
        << QStringLiteral("SET FEATURE ERROR: Das Gerät ist nicht bereit (15)");
    QTest::newRow("code in upper-case hex") << QStringLiteral("x") << 0x1F << QStringLiteral("SET FEATURE ERROR: x (1F)");
}

void TestFrames::errorText()
{
    QFETCH(QString, systemText);
    QFETCH(int, code);
    QFETCH(QString, text);
    QCOMPARE(frames::featureErrorText(systemText, code), text);
}

namespace {
// A transmitter attached to one fake device; the pauses are recorded, not slept.
struct Rig {
    FakeHidBackend fake;
    // Members are initialised in declaration order, and these lines rely on it: the transmitter is
    // plugged before id reads its identity and before device takes the front of the enumeration.
    QString id = fake.plugTransmitter();
    THidDevice device{fake, fake.enumerate().front()};
    Transmitter transmitter;
    QList<int> pauses;
    QStringList statuses;
    Rig()
    {
        transmitter.setDevice(&device);
        // Replaces the real pause, so paced sends record their delays instead of waiting.
        transmitter.setPause([this](int ms) { pauses << ms; });
        QObject::connect(&transmitter, &Transmitter::statusChanged, [this](const QString& s) { statuses << s; });
    }
};
} // namespace

void TestFrames::sendReachesDevice()
{
    Rig rig;
    rig.transmitter.SendStandardFrame(true, 0, 18);
    // One call makes exactly one report.
    QCOMPARE(rig.fake.sent.size(), std::size_t(1));
    // The device's feature report length (7) is what is handed over, report id included.
    QCOMPARE(rig.fake.sent[0].bytes, (Bytes{0x00, 0x0E, 0xE0, 0x48, 0, 0, 0}));
    QCOMPARE(rig.statuses, QStringList{QStringLiteral("RC5-Daten: 0E E0 48 ")});
}

void TestFrames::pacedSend_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("delay");
    QTest::newRow("start values") << 2 << 0;
    QTest::newRow("once, still one pause") << 1 << 0;
    QTest::newRow("ten with 100 ms") << 10 << 100;
}

void TestFrames::pacedSend()
{
    QFETCH(int, count);
    QFETCH(int, delay);
    Rig rig;
    rig.transmitter.setRepeatCount(count);
    rig.transmitter.setRepeatDelayMs(delay);
    rig.transmitter.SendPaced16BitFrame(true, 31, 2);
    QCOMPARE(int(rig.fake.sent.size()), count);
    for (const auto& r : rig.fake.sent)
        QCOMPARE(r.bytes, (Bytes{0x00, 0x10, 0xBF, 0x02, 0, 0, 0}));   // every repetition keeps the toggle
    // Each sending is followed by one pause of the set delay, so count sendings give count pauses,
    // one pause even for a single sending.
    QCOMPARE(rig.pauses, QList<int>(count, delay));
}

void TestFrames::noTransmitterSkipsSilently()
{
    Transmitter transmitter;
    QList<int> pauses;
    transmitter.setPause([&](int ms) { pauses << ms; });
    QSignalSpy status(&transmitter, &Transmitter::statusChanged);
    // Without a device neither call emits a status; only the paced call pauses, twice with 0 ms,
    // as in the start values row.
    transmitter.SendStandardFrame(false, 1, 2);
    transmitter.SendPaced16BitFrame(false, 1, 2);
    QCOMPARE(status.count(), 0);
    QCOMPARE(pauses, (QList<int>{0, 0}));   // paced loops still pause
}

void TestFrames::failedSendShowsErrnoText()
{
    Rig rig;
    // Every later send to this device fails before anything is recorded.
    rig.fake.setFailErrno(rig.id, EACCES);
    rig.transmitter.Send16BitFrame(false, 3, 144);
    // The system's text for EACCES, in whatever language the locale gives it; 13 is D.
    QCOMPARE(rig.statuses, QStringList{QStringLiteral("SET FEATURE ERROR: %1 (D)")
                                           .arg(QString::fromLocal8Bit(std::strerror(EACCES)))});
    QVERIFY(rig.fake.sent.empty());
}

void TestFrames::oversizedReportIsNotSent()
{
    FakeHidBackend fake;
    FakeHidBackend::Device d;
    d.featureLength = 300;   // longer than the 256-byte report buffer
    fake.plug(d);
    THidDevice device(fake, fake.enumerate().front());
    Transmitter transmitter;
    transmitter.setDevice(&device);
    QStringList statuses;
    QObject::connect(&transmitter, &Transmitter::statusChanged, [&](const QString& s) { statuses << s; });
    transmitter.SendStandardFrame(false, 0, 1);
    // No report is recorded although the fake would accept it, so the report is refused above the
    // backend, and the status carries the text for EMSGSIZE.
    QVERIFY(fake.sent.empty());
    QCOMPARE(statuses, QStringList{frames::featureErrorText(EMSGSIZE)});
}

// Every send tells what became of it: sent, refused with the errno value, or skipped for
// want of a transmitter; the status text is made from that outcome.
void TestFrames::sendsReturnTheirOutcome()
{
    using S = SendOutcome::Status;
    Rig rig;
    QList<SendOutcome> reported;
    QObject::connect(&rig.transmitter, &Transmitter::reported, [&](const SendOutcome& o) { reported << o; });

    const SendOutcome standard = rig.transmitter.SendStandardFrame(true, 0, 18);
    QCOMPARE(int(standard.status), int(S::Sent));
    QCOMPARE(standard.frame, (frames::FrameBytes{0x0E, 0xE0, 0x48}));
    QCOMPARE(statusText(standard), QStringLiteral("RC5-Daten: 0E E0 48 "));
    const SendOutcome extended = rig.transmitter.Send16BitFrame(false, 9, 200);
    QCOMPARE(int(extended.status), int(S::Sent));
    QCOMPARE(statusText(extended), QStringLiteral("RC5-Daten: 10 89 C8 "));
    // With two repetitions by default, the outcome counts two sendings out, none refused and no
    // error.
    QCOMPARE(rig.transmitter.SendPaced16BitFrame(false, 1, 2), (PacedOutcome{2, 0, 0}));
    // A channel frame goes to ModuleIndex * 4 + channel: module 6, blue is address 26.
    QCOMPARE(rig.transmitter.sendOnce(6, ChannelFrame{true, 2, 7}).frame, (frames::FrameBytes{0x10, 0xBA, 0x07}));
    QCOMPARE(rig.transmitter.sendPaced(7, ChannelFrame{false, 3, 1}), (PacedOutcome{2, 0, 0}));
    // Module 7, channel 3 gives address 31, so the last report carries 0x9F, without the toggle,
    // and data 1.
    QCOMPARE(rig.fake.sent.back().bytes, (Bytes{0x00, 0x10, 0x9F, 0x01, 0, 0, 0}));

    // From here on every send is refused with EIO, until the pause hook below changes the errno.
    rig.fake.setFailErrno(rig.id, EIO);
    const SendOutcome refused = rig.transmitter.Send16BitFrame(false, 1, 2);
    QCOMPARE(int(refused.status), int(S::Refused));
    QCOMPARE(refused.error, EIO);
    QCOMPARE(statusText(refused), frames::featureErrorText(EIO));
    QCOMPARE(rig.statuses.back(), frames::featureErrorText(EIO));
    QCOMPARE(int(rig.transmitter.SendStandardFrame(false, 1, 2).status), int(S::Refused));
    QCOMPARE(rig.transmitter.SendPaced16BitFrame(false, 1, 2), (PacedOutcome{0, 2, EIO}));

    // Only the second of three sendings goes out; the others are refused with EIO.
    rig.transmitter.setRepeatCount(3);
    rig.pauses.clear();
    // The pause runs after each sending, so the first sending still meets EIO. The first pause
    // clears the errno for the second sending, and the second pause sets EIO again for the third.
    rig.transmitter.setPause([&rig](int ms) {
        rig.pauses << ms;
        rig.fake.setFailErrno(rig.id, rig.pauses.size() == 1 ? 0 : EIO);
    });
    const std::size_t before = rig.fake.sent.size();
    const PacedOutcome mixed = rig.transmitter.SendPaced16BitFrame(false, 1, 2);
    QCOMPARE(mixed, (PacedOutcome{1, 2, EIO}));
    // Reached holds here with one sending out of three, and it does not hold for the skipped send
    // below.
    QVERIFY(mixed.reached());
    QCOMPARE(rig.fake.sent.size(), before + 1);

    // These counts are taken before detaching, so the comparisons below see only what the skipped
    // sends added.
    const qsizetype reports = reported.size();
    const qsizetype statuses = rig.statuses.size();
    rig.transmitter.setDevice(nullptr);
    const SendOutcome none = rig.transmitter.Send16BitFrame(false, 1, 2);
    QCOMPARE(int(none.status), int(S::NoTransmitter));
    QCOMPARE(statusText(none), QString());
    QCOMPARE(int(rig.transmitter.SendStandardFrame(false, 1, 2).status), int(S::NoTransmitter));
    const PacedOutcome skipped = rig.transmitter.SendPaced16BitFrame(false, 1, 2);
    QCOMPARE(skipped, (PacedOutcome{0, 0, 0}));
    QVERIFY(!skipped.reached());
    // Skipped sends report nothing and leave the status field as it was.
    QCOMPARE(reported.size(), reports);
    QCOMPARE(rig.statuses.size(), statuses);
    // Every report handed over was reported: 1 + 1 + 2 + 1 + 2 sent, 1 + 1 + 2 + 3 after EIO.
    QCOMPARE(reports, qsizetype(14));
}

TINTARO_REGISTER_TEST(TestFrames);
#include "test_frames.moc"
