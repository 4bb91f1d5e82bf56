// The module command set: configuration procedures, mode and reset, sequence upload.
#include "protocol/ConfigProcedures.h"
#include "protocol/ModeCommands.h"
#include "protocol/Upload.h"
#include "tests/protocol/UploadStream.h"
#include "tests/support/TestRegistry.h"

#include <QTest>


using namespace protocol;

using Frames = std::vector<ChannelFrame>;
// Registering the frame list, button, value rule and commit step types lets the QTest data columns
// below hold them; addColumn and QFETCH need a metatype for each column type.
Q_DECLARE_METATYPE(Frames)
Q_DECLARE_METATYPE(protocol::ProcedureButton)
Q_DECLARE_METATYPE(protocol::ValueRule)
Q_DECLARE_METATYPE(protocol::CommitStep)

namespace QTest {
// With this specialisation, a failed QCOMPARE on frames prints each one as "(toggle, channel,
// data)" instead of an unreadable value; QTest takes ownership of the qstrdup copy it returns.
template <>
char* toString(const ChannelFrame& f)
{
    return qstrdup(QByteArray("(" + QByteArray::number(int(f.toggle)) + ", " + QByteArray::number(f.channel) +
                              ", " + QByteArray::number(f.data) + ")")
                       .constData());
}
} // namespace QTest

namespace {
// Builds a frame from plain ints so the row tables can write toggles as 0 or 1; any nonzero toggle
// counts as set.
ChannelFrame F(int toggle, int channel, int data)
{
    return {toggle != 0, channel, data};
}

// Copies any iterable, such as the fixed frame sets returned by openingFrames or resetFrames, into
// a vector, so QCOMPARE can set it against a Frames literal.
template <typename C>
Frames list(const C& c)
{
    return Frames(c.begin(), c.end());
}

// The worked example: one red step at 0, the end mark in every other step.
UploadInputs example()
{
    UploadInputs in;
    in.maxSteps = 37;
    in.count = 1;
    in.speed = 10;
    in.tsEnd = 100;
    // Every step gets time 65536 first; the stepBytes rows show that this encodes as low 0, high
    // 0, so with no colour these 36 steps add only zero bytes. Step 0 is then replaced by time 0,
    // full red.
    in.steps.assign(37, SequenceStep{65536, 0, 0, 0});
    in.steps[0] = {0, 255, 0, 0};
    return in;
}
} // namespace

// Each name_data slot fills a table whose rows QTest feeds, one by one, to the slot of the same
// name without the suffix; the other slots run once.
class TestProtocol : public QObject {
    Q_OBJECT
private slots:
    void procedureFrames_data();
    void procedureFrames();
    void procedureTableShape();
    void valueRules_data();
    void valueRules();

    void modeCommands_data();
    void modeCommands();
    void resetPair();
    void colourFrames_data();
    void colourFrames();
    void commitStepFrames_data();
    void commitStepFrames();
    void commitStepNamed_data();
    void commitStepNamed();

    void speedCode_data();
    void speedCode();
    void workedExampleBytes();
    void workedExampleFrames();
    void encoderMatchesWholeStream_data();
    void encoderMatchesWholeStream();
    void percentages_data();
    void percentages();
    void stepBytes_data();
    void stepBytes();
    void shortVariant();
    void slotByte_data();
    void slotByte();
    void captions_data();
    void captions();
    void commitFrames();
};

void TestProtocol::procedureFrames_data()
{
    QTest::addColumn<int>("procedure");
    QTest::addColumn<ProcedureButton>("button");
    QTest::addColumn<int>("value");
    QTest::addColumn<Frames>("expected");

    using B = ProcedureButton;
    // Step1 data runs 2, 3, 4, 5 across the four procedures, the same values procedureTableShape
    // expects as mode numbers.
    QTest::newRow("osc step 1") << int(ProcedureOscillator) << B::Step1 << 0 << Frames{F(1, 3, 2)};
    QTest::newRow("osc up") << int(ProcedureOscillator) << B::FrequencyUp << 77 << Frames{F(1, 0, 0)};
    QTest::newRow("osc down") << int(ProcedureOscillator) << B::FrequencyDown << 77 << Frames{F(1, 0, 1)};
    QTest::newRow("osc transfer 146") << int(ProcedureOscillator) << B::Transfer << 146 << Frames{F(1, 1, 146)};
    // Store is the only button sending two frames: the same channel and data, first with toggle 1,
    // then with toggle 0.
    QTest::newRow("osc store") << int(ProcedureOscillator) << B::Store << 146
                               << Frames{F(1, 2, 0), F(0, 2, 0)};
    QTest::newRow("osc cancel") << int(ProcedureOscillator) << B::Cancel << 0 << Frames{F(1, 2, 1)};

    QTest::newRow("adr step 1") << int(ProcedureAddress) << B::Step1 << 0 << Frames{F(1, 3, 3)};
    QTest::newRow("adr transfer 4") << int(ProcedureAddress) << B::Transfer << 4 << Frames{F(1, 0, 4)};
    QTest::newRow("adr store") << int(ProcedureAddress) << B::Store << 4 << Frames{F(1, 1, 0), F(0, 1, 0)};
    QTest::newRow("adr cancel") << int(ProcedureAddress) << B::Cancel << 0 << Frames{F(1, 2, 0)};
    // Only the oscillator has frequency buttons, so the address procedure sends nothing here.
    QTest::newRow("adr has no up") << int(ProcedureAddress) << B::FrequencyUp << 0 << Frames{};

    QTest::newRow("hell step 1") << int(ProcedureBrightness) << B::Step1 << 0 << Frames{F(1, 3, 4)};
    QTest::newRow("hell transfer 100%") << int(ProcedureBrightness) << B::Transfer << 100 << Frames{F(1, 0, 0)};
    // The brightness rows here and in valueRules (1 to 2, 50 to 128, 99 to 253, 100 to 0) fit
    // value * 256 / 100 rounded down and kept to 8 bits.
    QTest::newRow("hell transfer 50%") << int(ProcedureBrightness) << B::Transfer << 50 << Frames{F(1, 0, 128)};
    QTest::newRow("hell store") << int(ProcedureBrightness) << B::Store << 0 << Frames{F(1, 1, 0), F(0, 1, 0)};
    QTest::newRow("hell cancel") << int(ProcedureBrightness) << B::Cancel << 0 << Frames{F(1, 2, 0)};

    QTest::newRow("pin step 1") << int(ProcedurePin) << B::Step1 << 0 << Frames{F(1, 3, 5)};
    QTest::newRow("pin transfer slave sync") << int(ProcedurePin) << B::Transfer << 5 << Frames{F(1, 0, 5)};
    // A pin value of -1 means nothing is selected and goes out as 255.
    QTest::newRow("pin transfer none selected") << int(ProcedurePin) << B::Transfer << -1
                                                << Frames{F(1, 0, 255)};
    QTest::newRow("pin store") << int(ProcedurePin) << B::Store << 0 << Frames{F(1, 1, 0), F(0, 1, 0)};
    QTest::newRow("pin cancel") << int(ProcedurePin) << B::Cancel << 0 << Frames{F(1, 2, 0)};
}

void TestProtocol::procedureFrames()
{
    QFETCH(int, procedure);
    QFETCH(ProcedureButton, button);
    QFETCH(int, value);
    QFETCH(Frames, expected);
    // The procedure column is used directly as an index into procedures(), so each row must name
    // one of the four procedure constants.
    const ProcedureCommands& commands = procedures()[std::size_t(procedure)];
    // Running it twice checks that the frames carry no toggle or other state that changes from one
    // click to the next.
    QCOMPARE(protocol::procedureFrames(commands, button, value), expected);
    // Repeated clicks send identical frames.
    QCOMPARE(protocol::procedureFrames(commands, button, value), expected);
}

void TestProtocol::procedureTableShape()
{
    const auto& p = procedures();
    const int modes[] = {2, 3, 4, 5};
    // Entries come in the order oscillator, address, brightness, pin, with mode numbers 2 to 5.
    for (std::size_t i = 0; i < p.size(); ++i) {
        QCOMPARE(p[i].modeNumber, modes[i]);
        QCOMPARE(p[i].step1.count, 1);
        QCOMPARE(p[i].transfer.count, 1);
        // The single transfer frame carries the entered value as its data, not a fixed byte.
        QVERIFY(p[i].transfer.frames[0].dataIsValue);
        QCOMPARE(p[i].store.count, 2);
        QCOMPARE(p[i].cancel.count, 1);
        QCOMPARE(p[i].hasFrequencyButtons, i == ProcedureOscillator);
        // frequencyUp has one frame exactly when the entry has frequency buttons, and none
        // otherwise.
        QCOMPARE(p[i].frequencyUp.count, p[i].hasFrequencyButtons ? 1 : 0);
        QCOMPARE(p[i].selectsAddress, i == ProcedureAddress);
    }
    QCOMPARE(p[ProcedureOscillator].rule, ValueRule::Osccal);
    QCOMPARE(p[ProcedureAddress].rule, ValueRule::Address);
    QCOMPARE(p[ProcedureBrightness].rule, ValueRule::Brightness);
    QCOMPARE(p[ProcedurePin].rule, ValueRule::PinPosition);
}

void TestProtocol::valueRules_data()
{
    QTest::addColumn<ValueRule>("rule");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("data");
    QTest::newRow("osccal 0") << ValueRule::Osccal << 0 << 0;
    QTest::newRow("osccal 255") << ValueRule::Osccal << 255 << 255;
    // Osccal keeps only the low 8 bits: 300 - 256 = 44.
    QTest::newRow("osccal 300 low bits") << ValueRule::Osccal << 300 << 44;
    QTest::newRow("address 6") << ValueRule::Address << 6 << 6;
    QTest::newRow("brightness 1%") << ValueRule::Brightness << 1 << 2;
    QTest::newRow("brightness 50%") << ValueRule::Brightness << 50 << 128;
    QTest::newRow("brightness 99%") << ValueRule::Brightness << 99 << 253;
    QTest::newRow("brightness 100% wraps to 0") << ValueRule::Brightness << 100 << 0;
    QTest::newRow("pin 0") << ValueRule::PinPosition << 0 << 0;
    QTest::newRow("pin none") << ValueRule::PinPosition << -1 << 255;
}

void TestProtocol::valueRules()
{
    QFETCH(ValueRule, rule);
    QFETCH(int, value);
    QFETCH(int, data);
    QCOMPARE(procedureValueData(rule, value), data);
}

void TestProtocol::modeCommands_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("data");
    // The mode byte is 128 + mode, for example 128 + 5 = 133 for Sequenz 5.
    QTest::newRow("fixed colour") << 0 << 128;
    QTest::newRow("Sequenz 1") << 1 << 129;
    QTest::newRow("Sequenz 3") << 3 << 131;
    QTest::newRow("Sequenz 5") << 5 << 133;
    QTest::newRow("Sequenz 9") << 9 << 137;
}

void TestProtocol::modeCommands()
{
    QFETCH(int, mode);
    QFETCH(int, data);
    QCOMPARE(setModeData(mode), data);
    QCOMPARE(setModeFrame(mode, false), F(0, 3, data));
    QCOMPARE(setModeFrame(mode, true), F(1, 3, data));
    // Storing the mode sends 144 on channel 3 whatever mode was set.
    QCOMPARE(storeModeFrame(true), F(1, 3, 144));
}

void TestProtocol::resetPair()
{
    // The reset pair is the same as the Abandon commit step and abandonFrames: 128 with toggle 1,
    // then 0 with toggle 0, both on channel 3.
    QCOMPARE(list(resetFrames()), (Frames{F(1, 3, 128), F(0, 3, 0)}));
}

void TestProtocol::colourFrames_data()
{
    QTest::addColumn<bool>("toggle");
    QTest::addColumn<Frames>("expected");
    QTest::addColumn<bool>("next");
    // Red, green and blue go on channels 0, 1 and 2 in that order; the toggle comes back inverted
    // for the next colour.
    QTest::newRow("toggle clear") << false << Frames{F(0, 0, 10), F(0, 1, 200), F(0, 2, 255)} << true;
    QTest::newRow("toggle set") << true << Frames{F(1, 0, 10), F(1, 1, 200), F(1, 2, 255)} << false;
}

void TestProtocol::colourFrames()
{
    QFETCH(bool, toggle);
    QFETCH(Frames, expected);
    QFETCH(bool, next);
    // One toggle for all three channels; inverted once, for the whole colour.
    const ColourFrames colour = protocol::colourFrames(toggle, {10, 200, 255});
    QCOMPARE(list(colour.frames), expected);
    QCOMPARE(colour.nextToggle, next);
}

void TestProtocol::commitStepFrames_data()
{
    QTest::addColumn<CommitStep>("step");
    QTest::addColumn<Frames>("expected");
    // None sends no frames; Store is a pair on channel 2 with data 1; Play is one frame with data
    // 2.
    QTest::newRow("none") << CommitStep::None << Frames{};
    QTest::newRow("Speichern") << CommitStep::Store << Frames{F(0, 2, 1), F(1, 2, 1)};
    QTest::newRow("Abspielen") << CommitStep::Play << Frames{F(0, 2, 2)};
    QTest::newRow("Abbruch") << CommitStep::Abandon << Frames{F(1, 3, 128), F(0, 3, 0)};
}

void TestProtocol::commitStepFrames()
{
    QFETCH(CommitStep, step);
    QFETCH(Frames, expected);
    QCOMPARE(protocol::commitFrames(step), expected);
}

void TestProtocol::commitStepNamed_data()
{
    QTest::addColumn<QString>("word");
    // The column is an int so that -1 can stand for a word that names no step.
    QTest::addColumn<int>("step");  // -1: no step
    QTest::newRow("speichern") << QStringLiteral("speichern") << int(CommitStep::Store);
    QTest::newRow("abspielen") << QStringLiteral("abspielen") << int(CommitStep::Play);
    QTest::newRow("abbruch") << QStringLiteral("abbruch") << int(CommitStep::Abandon);
    QTest::newRow("capitalised") << QStringLiteral("Speichern") << -1;
    QTest::newRow("empty") << QString() << -1;
    QTest::newRow("none is no word") << QStringLiteral("none") << -1;
    // Matching is exact and case-sensitive: a capital letter, a prefix, an empty string and the
    // word "none" all give no step.
    QTest::newRow("prefix") << QStringLiteral("speicher") << -1;
}

void TestProtocol::commitStepNamed()
{
    QFETCH(QString, word);
    QFETCH(int, step);
    const auto named = protocol::commitStepNamed(word.toStdString());
    QCOMPARE(named.has_value(), step >= 0);
    if (named)
        QCOMPARE(int(*named), step);
}

void TestProtocol::speedCode_data()
{
    QTest::addColumn<int>("speed");
    QTest::addColumn<int>("code");
    // The codes fit half the speed rounded up: 11 gives 6 and 510 gives 255.
    QTest::newRow("2") << 2 << 1;
    QTest::newRow("10") << 10 << 5;
    QTest::newRow("11") << 11 << 6;
    QTest::newRow("510") << 510 << 255;
}

void TestProtocol::speedCode()
{
    QFETCH(int, speed);
    QFETCH(int, code);
    QCOMPARE(protocol::speedCode(speed), code);
    // headerBytes(count, speed, tsEnd) puts the speed code in byte 1, after the count.
    QCOMPARE(int(headerBytes(1, speed, 0)[1]), code);
}

void TestProtocol::workedExampleBytes()
{
    const auto bytes = uploadDataBytes(example());
    // The nine bytes are the header (count 1, speed code 5, TS_End 100 as low 100, high 0) and
    // step 0 (time 0, 0, then red 255, green 0, blue 0).
    std::vector<std::uint8_t> expected = {1, 5, 100, 0, 0, 0, 255, 0, 0};
    // Widening to 189 adds the 36 remaining steps as five zero bytes each.
    expected.resize(9 + 36 * 5, 0);
    expected.push_back(0);  // repeat
    expected.push_back(0);  // slot byte
    // 4 header + 37 * 5 step + 2 trailer bytes = 191.
    QCOMPARE(bytes.size(), std::size_t(191));
    QCOMPARE(bytes, expected);
    // 1 + 5 + 100 + 255 = 361, and 361 - 256 = 105, which is 0x69 in the caption.
    QCOMPARE(int(checksum(bytes)), 105);
    QCOMPARE(QString::fromStdString(checksumCaption(checksum(bytes))), QStringLiteral("Übertragen (CRC=0x69)"));
}

void TestProtocol::workedExampleFrames()
{
    const UploadInputs in = example();
    const Frames frames = uploadFrames(in);
    // 2 opening frames + 191 data frames + 1 checksum frame = 194.
    QCOMPARE(int(frames.size()), 194);
    QCOMPARE(uploadFrameCount(37), 194);

    // With ModuleIndex 7 ("alle") the addresses are 28 + channel.
    const int base = 7 * 4;
    // The opening pair uses channels 3 and then 2, data frames use channel 0, and the checksum
    // uses channel 1.
    QCOMPARE(frames[0], F(0, 3, 1));
    QCOMPARE(base + frames[0].channel, 31);
    QCOMPARE(frames[1], F(1, 2, 0));
    QCOMPARE(base + frames[1].channel, 30);
    const auto bytes = uploadDataBytes(in);
    for (int k = 0; k < 191; ++k) {
        const ChannelFrame& f = frames[std::size_t(2 + k)];
        // The data toggle alternates from 0, so byte k has toggle k % 2; byte 190 ends on 0.
        QCOMPARE(f, F(k % 2, 0, bytes[std::size_t(k)]));
        QCOMPARE(base + f.channel, 28);
    }
    // The checksum frame continues the alternation: 191 data bytes is odd, so its toggle is 1.
    QCOMPARE(frames.back(), F(1, 1, 105));
    QCOMPARE(base + frames.back().channel, 29);
}

// The step-wise encoder against streams written out byte by byte: the worked example, and
// the same with a scaled step at 300 ticks, Repeat 3 and slot 2 with follow-up 4.
void TestProtocol::encoderMatchesWholeStream_data()
{
    QTest::addColumn<bool>("modified");
    QTest::addColumn<Frames>("expected");

    // Data bytes 1, 5, 100, 0 (header), 0, 0, 255, 0, 0 (step 0), 36 times five zeros
    // (end marks, dark), 0, 0 (repeat, slot byte).
    std::vector<int> bytes{1, 5, 100, 0, 0, 0, 255, 0, 0};
    // Resizing to the full 191 bytes fills the remaining steps and the two trailer bytes with
    // zeros.
    bytes.resize(191, 0);
    // Wraps the data bytes into the full expected stream: the opening pair, one channel 0 frame
    // per byte with alternating toggle, and the checksum frame with toggle 1.
    const auto frames = [](const std::vector<int>& data, int sum) {
        Frames f{F(0, 3, 1), F(1, 2, 0)};
        for (std::size_t k = 0; k < data.size(); ++k)
            f.push_back(F(int(k % 2), 0, data[k]));
        f.push_back(F(1, 1, sum));
        return f;
    };
    QTest::newRow("worked example") << false << frames(bytes, 105);

    // Red of step 0 at 80 %: 204. Step 3 (bytes 19 to 23): 300 = 44 + 1 * 256, 17 at 80 %: 13,
    // 200 at 33 %: 66, 99 at 100 %. Repeat 3, slot byte 2 | 4 * 16 = 66.
    // Sum 106 + 204 + 223 + 69 = 602, 90 modulo 256.
    bytes[6] = 204;
    const int step3[] = {44, 1, 13, 66, 99};
    for (int b = 0; b < 5; ++b)
        bytes[std::size_t(19 + b)] = step3[b];
    // Bytes 189 and 190 are the trailer: the repeat count and the slot byte.
    bytes[189] = 3;
    bytes[190] = 66;
    QTest::newRow("scaled, repeat and slot") << true << frames(bytes, 90);
}

void TestProtocol::encoderMatchesWholeStream()
{
    QFETCH(bool, modified);
    QFETCH(Frames, expected);
    UploadInputs in = example();
    if (modified) {
        // Times and levels are given in the order time, red, green, blue; the percentages below
        // apply to red, green and blue in turn.
        in.steps[3] = {300, 17, 200, 99};
        in.percent = {80, 33, 100};
        in.repeat = 3;
        in.slotIndex = 2;
        in.followIndex = 4;
    }
    // A new encoder for each row; it is fed header, every step, then trailer before checksumFrame
    // is read, the same order uploadFrames uses.
    UploadEncoder e(in.maxSteps);
    Frames got = list(openingFrames());
    const auto append = [&](const auto& c) { got.insert(got.end(), c.begin(), c.end()); };
    append(e.header(in.count, in.speed, in.tsEnd));
    for (int i = 0; i < in.maxSteps; ++i)
        append(e.step(in.steps[std::size_t(i)], in.percent));
    append(e.trailer(in.repeat, in.slotIndex, in.followIndex));
    got.push_back(e.checksumFrame());
    QCOMPARE(int(got.size()), 194);
    // After the trailer, position() must equal the number of data bytes sent, 191.
    QCOMPARE(e.position(), 191);
    QCOMPARE(got, expected);
}

void TestProtocol::percentages_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("percent");
    QTest::addColumn<int>("byte");
    // Scaling rounds down: 255 * 50 / 100 = 127.5 gives 127, and 1 at 99 % gives 0.
    QTest::newRow("255 at 50%") << 255 << 50 << 127;
    QTest::newRow("255 at 100%") << 255 << 100 << 255;
    QTest::newRow("255 at 0%") << 255 << 0 << 0;
    QTest::newRow("200 at 33%") << 200 << 33 << 66;
    QTest::newRow("1 at 99%") << 1 << 99 << 0;
}

void TestProtocol::percentages()
{
    QFETCH(int, level);
    QFETCH(int, percent);
    QFETCH(int, byte);
    QCOMPARE(int(scaledLevel(level, percent)), byte);
    // Red is scaled by the row's percentage, green stays at 100 %, and blue at 0 %. Bytes 2 to 4
    // are red, green and blue, after the two time bytes.
    const auto b = protocol::stepBytes({0, level, level, level}, {percent, 100, 0});
    QCOMPARE(int(b[2]), byte);
    QCOMPARE(int(b[3]), level);
    QCOMPARE(int(b[4]), 0);  // still sent at 0 %
}

void TestProtocol::stepBytes_data()
{
    QTest::addColumn<int>("time");
    QTest::addColumn<int>("low");
    QTest::addColumn<int>("high");
    // Times split into a low and a high byte: 300 = 44 + 1 * 256; 65536 needs 17 bits and comes
    // out as 0, 0.
    QTest::newRow("300") << 300 << 44 << 1;
    QTest::newRow("end mark") << 65536 << 0 << 0;
    QTest::newRow("65535") << 65535 << 255 << 255;
    QTest::newRow("0") << 0 << 0 << 0;
}

void TestProtocol::stepBytes()
{
    QFETCH(int, time);
    QFETCH(int, low);
    QFETCH(int, high);
    const auto b = protocol::stepBytes({time, 0, 0, 0}, {});
    QCOMPARE(int(b[0]), low);
    QCOMPARE(int(b[1]), high);
    // TS_End goes out the same way.
    if (time <= 65535) {
        const auto h = headerBytes(1, 10, time);
        QCOMPARE(int(h[2]), low);
        QCOMPARE(int(h[3]), high);
    }
}

void TestProtocol::shortVariant()
{
    UploadInputs in = example();
    // With 33 steps: 4 + 33 * 5 + 2 = 171 data bytes and 174 frames. Steps 33 to 36 of example()
    // are not sent.
    in.maxSteps = 33;
    in.repeat = 7;
    in.slotIndex = 8;
    in.followIndex = 2;
    const auto bytes = uploadDataBytes(in);
    QCOMPARE(bytes.size(), std::size_t(171));
    QCOMPARE(int(bytes[169]), 7);
    // Slot byte 8 | 2 * 16 = 40; the same row appears in slotByte_data.
    QCOMPARE(int(bytes[170]), 40);
    const Frames frames = uploadFrames(in);
    QCOMPARE(int(frames.size()), 174);
    QCOMPARE(uploadFrameCount(33), 174);
    // Byte 169 has odd index, so its frame has toggle 1, and byte 170 has toggle 0.
    QCOMPARE(frames[2 + 169], F(1, 0, 7));
    QCOMPARE(frames[2 + 170], F(0, 0, 40));
    // 1 + 5 + 100 + 255 + 7 + 40 = 408, modulo 256: 152.
    QCOMPARE(frames.back(), F(1, 1, 152));
}

void TestProtocol::slotByte_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<int>("follow");
    QTest::addColumn<int>("byte");
    QTest::newRow("Sequenz 1, keine") << 0 << 0 << 0;
    // The slot byte is slot | follow * 16: 1 | 16 = 17, and 8 | 160 = 168.
    QTest::newRow("Sequenz 9, Sequenz 1") << 8 << 2 << 40;
    QTest::newRow("Sequenz 2, Feste Farbe") << 1 << 1 << 17;
    QTest::newRow("Sequenz 9, Sequenz 9") << 8 << 10 << 168;
}

void TestProtocol::slotByte()
{
    QFETCH(int, slot);
    QFETCH(int, follow);
    QFETCH(int, byte);
    QCOMPARE(int(protocol::slotByte(slot, follow)), byte);
    // The slot byte does not change with a repeat count above 255.
    QCOMPARE(int(trailerBytes(300, slot, follow)[1]), byte);
    QCOMPARE(int(trailerBytes(300, slot, follow)[0]), 44);  // repeat, low 8 bits
}

void TestProtocol::captions_data()
{
    QTest::addColumn<int>("sum");
    QTest::addColumn<QString>("caption");
    // The checksum is shown as two uppercase hex digits with a leading zero, so 10 becomes 0x0A.
    QTest::newRow("105") << 105 << QStringLiteral("Übertragen (CRC=0x69)");
    QTest::newRow("10") << 10 << QStringLiteral("Übertragen (CRC=0x0A)");
    QTest::newRow("0") << 0 << QStringLiteral("Übertragen (CRC=0x00)");
    QTest::newRow("255") << 255 << QStringLiteral("Übertragen (CRC=0xFF)");
}

void TestProtocol::captions()
{
    QFETCH(int, sum);
    QFETCH(QString, caption);
    QCOMPARE(QString::fromStdString(checksumCaption(std::uint8_t(sum))), caption);
    // Before any checksum is known, the caption shows underscores in place of the digits.
    QCOMPARE(QString::fromStdString(pendingChecksumCaption()), QStringLiteral("Übertragen (CRC=0x__)"));
}

void TestProtocol::commitFrames()
{
    QCOMPARE(list(openingFrames()), (Frames{F(0, 3, 1), F(1, 2, 0)}));
    QCOMPARE(list(storeFrames()), (Frames{F(0, 2, 1), F(1, 2, 1)}));
    QCOMPARE(list(playFrames()), (Frames{F(0, 2, 2)}));
    QCOMPARE(list(abandonFrames()), (Frames{F(1, 3, 128), F(0, 3, 0)}));
    // dataFrame(toggle, byte) always uses channel 0.
    QCOMPARE(dataFrame(0, 9), F(0, 0, 9));
    QCOMPARE(dataFrame(1, 9), F(1, 0, 9));
    // The checksum toggle is dataByteCount mod 2; 191 and 171 are both odd, so both frames have
    // toggle 1.
    QCOMPARE(checksumFrame(37, 105), F(1, 1, 105));
    QCOMPARE(checksumFrame(33, 7), F(1, 1, 7));
}

TINTARO_REGISTER_TEST(TestProtocol);
#include "test_protocol.moc"
