// The upload session and the load without a window: the moment each value is read, the
// between-steps call, the two policies for refused frames, and the order in which a loaded
// file reaches its receiver.
#include "tests/support/FakeHidBackend.h"
#include "tests/support/TestRegistry.h"

#include "sequence/SequenceLoad.h"
#include "document/UploadSession.h"
#include "link/HidDevice.h"
#include "link/Transmitter.h"

#include <QTest>

#include <cerrno>

namespace {

// Writes every read and every report into one log, in the order they happen.
struct Log {
    // Reads made by the source and reports made by the transmitter both land in this one list, so
    // a test can check how they interleave.
    QStringList lines;
};

// Returns fixed values and logs the name of each read. Comparing the log with the reports then
// shows exactly when the session reads each value.
class LoggingSource : public UploadSource {
public:
    explicit LoggingSource(Log& log) : m_log(log) {}
    int count() const override { return note("count", 2); }
    int speed() const override { return note("speed", 11); }
    // 300 = 1 * 256 + 44, which matches the header bytes 44 and 1 in the expected stream of
    // readsEachValueWhenItsByteIsDue.
    int tsEnd() const override { return note("tsEnd", 300); }
    SequenceStep step(int index) const override
    {
        m_log.lines << QStringLiteral("step %1").arg(index);
        return index == 0 ? SequenceStep{0, 255, 200, 100} : SequenceStep{65536, 0, 0, 0};
    }
    protocol::Percentages percentages() const override
    {
        m_log.lines << QStringLiteral("percentages");
        return {50, 100, 0};
    }
    int repeat() const override { return note("repeat", 3); }
    int slotIndex() const override { return note("slot", 8); }
    int followIndex() const override { return note("follow", 2); }

private:
    // Records the read under its name and passes the value through unchanged, so each override
    // costs one log line.
    int note(const char* what, int value) const
    {
        m_log.lines << QLatin1String(what);
        return value;
    }
    // The source holds a reference, so the Log must outlive the source; each test declares the Log
    // first.
    Log& m_log;
};

// A transmitter on the fake whose every report lands in the log as "(toggle, address, data)".
struct Link {
    // Members are built in declaration order. The fake must exist before a transmitter is plugged
    // into it, and plugging must happen before enumerate().front() picks that transmitter for the
    // device.
    FakeHidBackend fake;
    QString id = fake.plugTransmitter();
    THidDevice device{fake, fake.enumerate().front()};
    Transmitter transmitter;
    explicit Link(Log& log)
    {
        transmitter.setDevice(&device);
        // One sending per frame makes every frame exactly one report line.
        transmitter.setRepeatCount(1);
        // A pause that returns at once keeps the test from waiting between sendings.
        transmitter.setPause([](int) {});
        // Bit 0x20 of the first byte is logged as the toggle, its low five bits as the address,
        // and the second byte as the data.
        QObject::connect(&transmitter, &Transmitter::reported, [&log](const SendOutcome& o) {
            log.lines << QStringLiteral("(%1, %2, %3)")
                             .arg(o.frame.byte1 & 0x20 ? 1 : 0)
                             .arg(o.frame.byte1 & 0x1F)
                             .arg(o.frame.byte2);
        });
    }
};

// Builds the expected lines for consecutive frames to one address, flipping the toggle after each
// frame. For example, reportLines(0, 8, {2, 6, 44, 1}) gives toggles 0, 1, 0, 1.
QString reportLines(int toggle, int address, const QList<int>& data)
{
    QStringList out;
    for (int d : data) {
        out << QStringLiteral("(%1, %2, %3)").arg(toggle).arg(address).arg(d);
        toggle ^= 1;
    }
    return out.join(QLatin1Char('\n'));
}

} // namespace

class TestUploadSession : public QObject {
    Q_OBJECT
private slots:
    void readsEachValueWhenItsByteIsDue();
    void betweenStepsMayAbandon_data();
    void betweenStepsMayAbandon();
    void refusedFramesCountedOrStopping();
    void withoutTransmitterEveryFrameIsMissing();
    void loadOrder();
};

// Checks that values are read lazily. Each group of reads comes right before the frames built from
// it, and the first two reports go out before anything is read.
void TestUploadSession::readsEachValueWhenItsByteIsDue()
{
    Log log;
    Link link(log);
    const LoggingSource source(log);
    UploadSession::Hooks hooks;
    // Returning true lets the upload go on. With two steps the session calls this three times:
    // before each step and before the closing bytes.
    hooks.betweenSteps = [&] {
        log.lines << QStringLiteral("between");
        return true;
    };
    QList<bool> closing;
    // Every frame succeeds on its single sending. Only the last frame is flagged as closing.
    hooks.frameSent = [&](const PacedOutcome& o, bool c) {
        QCOMPARE(o, (PacedOutcome{1, 0, 0}));
        closing << c;
    };
    // Module 2: addresses 8..11. Two steps keep the stream short.
    const UploadResult r = UploadSession(link.transmitter, source, RefusedFrames::Stop, hooks).run(2, 2);

    // Header 2, 6, 44, 1; step 0 at 50/100/0 %: 0, 0, 127, 200, 0; step 1: 0, 0, 0, 0, 0;
    // repeat 3, slot byte 8 | 2 * 16 = 40. Sum 2+6+44+1+127+200+3+40 = 423 = 0xA7 mod 256.
    const QString expected = QStringList{
        reportLines(0, 11, {1}), reportLines(1, 10, {0}),
        QStringLiteral("count\nspeed\ntsEnd"), reportLines(0, 8, {2, 6, 44, 1}),
        QStringLiteral("between\nstep 0\npercentages"), reportLines(0, 8, {0, 0, 127, 200, 0}),
        QStringLiteral("between\nstep 1\npercentages"), reportLines(1, 8, {0, 0, 0, 0, 0}),
        QStringLiteral("between\nrepeat\nslot\nfollow"), reportLines(0, 8, {3, 40}),
        reportLines(0, 9, {167}),
    }.join(QLatin1Char('\n'));
    QCOMPARE(log.lines.join(QLatin1Char('\n')), expected);
    QCOMPARE(int(r.end), int(UploadResult::End::Completed));
    QCOMPARE(int(r.checksum), 0xA7);
    // 19 = 2 opening frames + 4 header + 2 steps * 5 + 2 closing bytes + 1 checksum.
    QCOMPARE(r.frames, 19);
    QCOMPARE(r.notSent, 0);
    // Eighteen false flags followed by one true.
    QCOMPARE(closing, QList<bool>(18, false) << true);
}

void TestUploadSession::betweenStepsMayAbandon_data()
{
    // Each count is 2 opening frames + 4 header frames + 5 frames per completed step.
    QTest::addColumn<int>("stopAt");   // the between-steps call that says no (1-based)
    QTest::addColumn<int>("reports");  // reports sent by then
    QTest::newRow("before step 0") << 1 << 2 + 4;
    QTest::newRow("before step 1") << 2 << 2 + 4 + 5;
    QTest::newRow("before the closing bytes") << 3 << 2 + 4 + 10;
}

void TestUploadSession::betweenStepsMayAbandon()
{
    QFETCH(int, stopAt);
    QFETCH(int, reports);
    Log log;
    Link link(log);
    const LoggingSource source(log);
    int calls = 0;
    UploadSession::Hooks hooks;
    // Says yes on every call until the stopAt-th, which returns false.
    hooks.betweenSteps = [&] { return ++calls < stopAt; };
    const UploadResult r = UploadSession(link.transmitter, source, RefusedFrames::CountAndGoOn, hooks).run(7, 2);
    QCOMPARE(int(r.end), int(UploadResult::End::Abandoned));
    QCOMPARE(int(link.fake.sent.size()), reports);
    // The call that says no is the last one; the session makes no further calls after it.
    QCOMPARE(calls, stopAt);
    // Nothing is read after the call that abandoned.
    QVERIFY(!log.lines.contains(stopAt == 3 ? QStringLiteral("repeat") : QStringLiteral("step %1").arg(stopAt - 1)));
}

void TestUploadSession::refusedFramesCountedOrStopping()
{
    // Each policy gets a fresh Log and Link, so refusals and counts from one pass cannot leak into
    // the other.
    for (const RefusedFrames policy : {RefusedFrames::CountAndGoOn, RefusedFrames::Stop}) {
        Log log;
        Link link(log);
        // Two sendings per frame means the pause hook runs twice per frame.
        link.transmitter.setRepeatCount(2);
        const LoggingSource source(log);
        // The fake refuses the 5th..8th sendings: both of frames 2 and 3 (0-based).
        int sendings = 0;
        // The pause follows each sending and sets the fault for the next one. After the 4th pause
        // the fake starts failing, so sendings 5 to 8 are refused; after the 8th pause it works
        // again.
        link.transmitter.setPause([&](int) {
            ++sendings;
            link.fake.setFailErrno(link.id, sendings >= 4 && sendings < 8 ? EIO : 0);
        });
        QList<PacedOutcome> outcomes;
        UploadSession::Hooks hooks;
        hooks.frameSent = [&](const PacedOutcome& o, bool) { outcomes << o; };
        const UploadResult r = UploadSession(link.transmitter, source, policy, hooks).run(7, 2);
        if (policy == RefusedFrames::CountAndGoOn) {
            QCOMPARE(int(r.end), int(UploadResult::End::Completed));
            QCOMPARE(r.notSent, 2);
            QCOMPARE(outcomes.size(), 19);
            QCOMPARE(outcomes[2], (PacedOutcome{0, 2, EIO}));
            QCOMPARE(outcomes[3], (PacedOutcome{0, 2, EIO}));
            // 19 frames * 2 sendings = 38, less the 4 refused sendings, leaves 34 reports on the
            // fake.
            QCOMPARE(int(link.fake.sent.size()), 2 * 19 - 4);
        } else {
            // The first frame with a refused sending ends the upload; it is still reported.
            QCOMPARE(int(r.end), int(UploadResult::End::Stopped));
            QCOMPARE(r.refusal, (PacedOutcome{0, 2, EIO}));
            QCOMPARE(outcomes.size(), 3);
            // Only frames 0 and 1 got through, twice each.
            QCOMPARE(int(link.fake.sent.size()), 4);
        }
    }
}

void TestUploadSession::withoutTransmitterEveryFrameIsMissing()
{
    Log log;
    Link link(log);
    link.transmitter.setDevice(nullptr);
    const LoggingSource source(log);
    // Skipped frames are not refused: even the stopping policy runs to the end.
    const UploadResult r = UploadSession(link.transmitter, source, RefusedFrames::Stop).run(7, 37);
    QCOMPARE(int(r.end), int(UploadResult::End::Completed));
    // 194 = 2 + 4 + 37 * 5 + 2 + 1. With 33 steps the same sum gives 174.
    QCOMPARE(r.frames, 194);
    QCOMPARE(r.notSent, 194);
}

namespace {
// Logs every call it receives. stepCount reports 33, which limits how many file steps the loader
// passes on.
class LoggingTarget : public SequenceLoadTarget {
public:
    QStringList calls;
    int steps = 33;
    void selectVariant(ModuleVariant v) override { calls << QStringLiteral("variant %1").arg(int(v)); }
    void setCount(int v) override { calls << QStringLiteral("count %1").arg(v); }
    void setSpeed(int v) override { calls << QStringLiteral("speed %1").arg(v); }
    void setTsEnd(int v) override { calls << QStringLiteral("tsEnd %1").arg(v); }
    void setRepeat(int v) override { calls << QStringLiteral("repeat %1").arg(v); }
    int stepCount() const override { return steps; }
    void setStep(int i, const RgbFileStep& s) override
    {
        calls << QStringLiteral("step %1: %2 %3 %4 %5").arg(i).arg(s.ts).arg(s.r).arg(s.g).arg(s.b);
    }
    void stepsLoaded() override { calls << QStringLiteral("loaded"); }
};
} // namespace

void TestUploadSession::loadOrder()
{
    RgbFileData data;
    data.modul = 7;
    data.count = 9;
    data.speed = 11;
    data.tsEnd = 70000;
    // Out-of-range values such as tsEnd 70000, repeat -1 and the negative step values are expected
    // to reach the target unchanged.
    data.repeat = -1;
    for (int i = 0; i < RgbFileSteps; ++i)
        data.steps[std::size_t(i)] = {i * 10, i, 300, -i};
    LoggingTarget target;
    applySequenceFile(data, target);
    // 5 scalar calls, then 33 steps rather than RgbFileSteps, because stepCount limits them, then
    // one loaded call.
    QCOMPARE(target.calls.size(), 5 + 33 + 1);
    QCOMPARE(target.calls.mid(0, 5), (QStringList{"variant 2", "count 9", "speed 11", "tsEnd 70000", "repeat -1"}));
    QCOMPARE(target.calls[5], QStringLiteral("step 0: 0 0 300 0"));
    // Index 37 = the 5 scalar calls + step 32.
    QCOMPARE(target.calls[37], QStringLiteral("step 32: 320 32 300 -32"));
    QCOMPARE(target.calls.last(), QStringLiteral("loaded"));
}

TINTARO_REGISTER_TEST(TestUploadSession);
#include "test_uploadsession.moc"
