// The playback simulation in the whole main window: Timer2 steps the track bar through the
// sequence and wraps after its end; "Simulation" starts and stops it, and the upload and the
// configuration procedures stop it. Timer events are delivered by calling the handler.
#include "panels/ChannelValues.h"
#include "panels/ConfigProcedurePanel.h"
#include "preview/FramePacer.h"
#include "tests/support/DocumentWrites.h"
#include "tests/preview/PreviewRig.h"
#include "tests/support/PaintCounter.h"
#include "tests/support/TestRegistry.h"
#include "widgets/RgbLed.h"

#include <QPaintEvent>
#include <QSpinBox>

namespace {
// The levels the preview holds for a tick (the traces carry red, green, blue).
QList<int> levelsOf(PreviewRig& w, int tick)
{
    TWaveScreen& s = w.screen();
    return {int(s.WaveBufferA().GetBuffer(tick)), int(s.WaveBufferB().GetBuffer(tick)), int(s.WaveBufferC().GetBuffer(tick))};
}
} // namespace

class TestPlaybackSimulation : public QObject {
    Q_OBJECT
private slots:
    void timerAsBuilt();
    void wrapsAfterTheEnd();
    void startsFromTheTrackBar();
    void stoppingKeepsThePosition();
    void endZeroStaysAtZero();
    void timeoutStepsLikeTheHandler();
    void othersStopIt_data();
    void othersStopIt();
    void intervalFromCSpinEdit2Only();
    void sendsOnlyChangedLevels();
    void rebuildWhileRunningMovesToTheNewEnd();
    void ticksWithinAFrameCostOnePaint_data();
    void ticksWithinAFrameCostOnePaint();
    void ticksStartNoTimerOfTheirOwn();
    void fastTicksEndTheirFrames_data();
    void fastTicksEndTheirFrames();
    void aFrameIsOnePaintPass();
    void fieldsRepaintAtOnceOutsideTheSimulation();
    void statusRepaintsAtOnceOutsideTheSimulation();
};
TINTARO_REGISTER_TEST(TestPlaybackSimulation);

void TestPlaybackSimulation::timerAsBuilt()
{
    PreviewRig w(false);
    QCOMPARE(w.timer().objectName(), QStringLiteral("Timer2"));
    QCOMPARE(w.timer().interval(), 100);
    QVERIFY(!w.timer().isActive());
    QVERIFY(!w.simulationBox().isChecked());
    QCOMPARE(w.simulationBox().text(), QStringLiteral("Simulation"));
    QCOMPARE(w.find<TCSpinEdit>("CSpinEdit2")->value(), 100);
}

void TestPlaybackSimulation::wrapsAfterTheEnd()
{
    PreviewRig w(false);
    QCOMPARE(w.playback().end(), 1530u);
    w.track().setValue(1529);
    w.find<PlaybackSimulation>(nullptr)->Timer2Timer();
    QCOMPARE(w.track().value(), 1530);
    QCOMPARE(w.playback().position(), 1530u);
    w.find<PlaybackSimulation>(nullptr)->Timer2Timer();
    QCOMPARE(w.track().value(), 0);
    QCOMPARE(w.playback().position(), 0u);
    QCOMPARE(w.screen().ScreenCursor().PosMX(), 0);
    QCOMPARE(w.cursorEdit().text(), QStringLiteral("0"));
    w.find<PlaybackSimulation>(nullptr)->Timer2Timer();
    QCOMPARE(w.track().value(), 1);
    QCOMPARE(w.screen().ScreenCursor().PosMX(), 1);
    QCOMPARE(w.cursorEdit().text(), QStringLiteral("1"));
}

void TestPlaybackSimulation::startsFromTheTrackBar()
{
    PreviewRig w(false);
    w.track().setValue(500);
    QCOMPARE(w.playback().position(), 500u);   // the track bar shows the playback position
    w.simulationBox().click();
    QVERIFY(w.timer().isActive());
    QCOMPARE(w.playback().position(), 500u);
    w.find<PlaybackSimulation>(nullptr)->Timer2Timer();
    QCOMPARE(w.track().value(), 501);
    QCOMPARE(w.playback().position(), 501u);
    QCOMPARE(w.screen().ScreenCursor().PosMX(), 501);
    QCOMPARE(w.cursorEdit().text(), QStringLiteral("501"));
    // Between green (255) and cyan (510): blue has risen by 246.
    QCOMPARE(w.sliderLevels(), QList<int>({0, 255, 246}));
}

void TestPlaybackSimulation::stoppingKeepsThePosition()
{
    PreviewRig w(false);
    w.simulationBox().setChecked(true);
    for (int i = 0; i < 3; ++i)
        w.find<PlaybackSimulation>(nullptr)->Timer2Timer();
    w.simulationBox().setChecked(false);
    QVERIFY(!w.timer().isActive());
    QCOMPARE(w.playback().position(), 3u);
    QCOMPARE(w.track().value(), 3);
    // Moving the track bar by hand sets where it goes on.
    w.track().setValue(40);
    w.simulationBox().setChecked(true);
    w.find<PlaybackSimulation>(nullptr)->Timer2Timer();
    QCOMPARE(w.track().value(), 41);
}

void TestPlaybackSimulation::endZeroStaysAtZero()
{
    PreviewRig w(false);
    w.setSequence({{0, 9, 8, 7}, {65536, 0, 0, 0}});
    QCOMPARE(w.playback().end(), 0u);
    QCOMPARE(w.track().maximum(), 0);
    w.simulationBox().setChecked(true);
    for (int i = 0; i < 3; ++i) {
        w.find<PlaybackSimulation>(nullptr)->Timer2Timer();
        QCOMPARE(w.playback().position(), 0u);
        QCOMPARE(w.track().value(), 0);
    }
}

void TestPlaybackSimulation::timeoutStepsLikeTheHandler()
{
    PreviewRig w(false);
    w.simulationBox().setChecked(true);
    // The timer's own signal reaches the handler (delivered here without waiting).
    QVERIFY(QMetaObject::invokeMethod(&w.timer(), "timeout", Qt::DirectConnection));
    QCOMPARE(w.track().value(), 1);
}

void TestPlaybackSimulation::othersStopIt_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("upload") << QStringLiteral("BB_SequenzSenden");
    for (const ConfigPanelDef& def : configPanelDefs())
        QTest::newRow(def.step1.name) << QString::fromLatin1(def.step1.name);
}

void TestPlaybackSimulation::othersStopIt()
{
    QFETCH(QString, button);
    PreviewRig w(false);
    w.simulationBox().setChecked(true);
    w.find<PlaybackSimulation>(nullptr)->Timer2Timer();
    QVERIFY(w.timer().isActive());
    auto* b = w.form->findChild<TFlatButton*>(button);
    QVERIFY(b);
    b->setEnabled(true);
    b->click();
    QVERIFY(!w.simulationBox().isChecked());
    QVERIFY(!w.timer().isActive());
    QCOMPARE(w.playback().position(), 1u);
}

void TestPlaybackSimulation::intervalFromCSpinEdit2Only()
{
    PreviewRig w(false);
    TCSpinEdit* interval = w.find<TCSpinEdit>("CSpinEdit2");
    interval->setValue(250);
    QCOMPARE(w.timer().interval(), 250);
    w.find<TCSpinEdit>("Red_Pro_CSpinEdit")->setValue(50);
    QCOMPARE(w.timer().interval(), 250);
    w.find<TCSpinEdit>("Blue_Pro_CSpinEdit")->setValue(0);
    QCOMPARE(w.timer().interval(), 250);
    // The spin edit keeps 5..1000; a running timer goes on with the new interval.
    w.simulationBox().setChecked(true);
    interval->setValue(3);
    QCOMPARE(interval->value(), 5);
    QCOMPARE(w.timer().interval(), 5);
    QVERIFY(w.timer().isActive());
    interval->setValue(5000);
    QCOMPARE(w.timer().interval(), 1000);
    // A timer interval changed behind the field's back is put right by any percentage change.
    w.timer().setInterval(77);
    w.find<TCSpinEdit>("Green_Pro_CSpinEdit")->setValue(10);
    QCOMPARE(w.timer().interval(), 1000);
}

void TestPlaybackSimulation::sendsOnlyChangedLevels()
{
    PreviewRig w(false);
    w.attachTransmitter();
    w.find<QCheckBox>("Senden_CheckBox")->setChecked(true);
    // A plateau from tick 0 to 100, then red rises by one.
    w.setSequence({{0, 10, 20, 30}, {100, 10, 20, 30}, {101, 11, 20, 30}, {65536, 0, 0, 0}});
    QVERIFY(w.hid.sent.empty());
    w.simulationBox().setChecked(true);

    // Tick 1 brings all three levels from 0 ("alle": addresses 28, 29, 30, toggles alternating).
    w.find<PlaybackSimulation>(nullptr)->Timer2Timer();
    QCOMPARE(w.reports(), QList<SentFrame>({{false, 28, 10}, {true, 29, 20}, {false, 30, 30}}));
    w.hid.sent.clear();
    for (int tick = 2; tick <= 100; ++tick)
        w.find<PlaybackSimulation>(nullptr)->Timer2Timer();
    QCOMPARE(w.track().value(), 100);
    QCOMPARE(w.reports(), QList<SentFrame>());
    w.find<PlaybackSimulation>(nullptr)->Timer2Timer();
    QCOMPARE(w.reports(), QList<SentFrame>({{true, 28, 11}}));
    // The wrap to tick 0 brings red back.
    w.find<PlaybackSimulation>(nullptr)->Timer2Timer();
    QCOMPARE(w.track().value(), 0);
    QCOMPARE(w.reports(), QList<SentFrame>({{true, 28, 11}, {false, 28, 10}}));
}

void TestPlaybackSimulation::rebuildWhileRunningMovesToTheNewEnd()
{
    PreviewRig w(false);
    w.track().setValue(1500);
    w.simulationBox().setChecked(true);
    editGrid(w.state->document, [&](SequenceGridModel& g) { g.setCell(SequenceGridModel::ColTicks, 7, QStringLiteral("1400")); });
    w.find<QPushButton>("BB_SequenzPruefen")->click();
    QCOMPARE(w.playback().end(), 1400u);
    QCOMPARE(w.playback().position(), 1400u);
    QVERIFY(w.timer().isActive());
    w.find<PlaybackSimulation>(nullptr)->Timer2Timer();
    QCOMPARE(w.track().value(), 0);
}

#include "test_simulation.moc"

void TestPlaybackSimulation::ticksWithinAFrameCostOnePaint_data()
{
    QTest::addColumn<bool>("senden");
    QTest::newRow("values only") << false;
    // Every tick sends its three levels, and each send writes the status field.
    QTest::newRow("Senden") << true;
}

void TestPlaybackSimulation::ticksWithinAFrameCostOnePaint()
{
    QFETCH(bool, senden);
    PreviewRig w;
    w.attachTransmitter();
    w.find<QCheckBox>("Senden_CheckBox")->setChecked(senden);
    FramePacer& pacer = *w.find<PlaybackSimulation>(nullptr)->framePacer();
    pacer.setFrameInterval(60 * 60 * 1000); // the frame does not end by itself during the test
    w.track().setValue(100);
    QCoreApplication::processEvents();
    w.forget();
    QLineEdit& red = *w.find<QLineEdit>("Red_Edit");
    QLineEdit& status = *w.find<QLineEdit>("Error_Edit");
    PaintCounter screenPaints(w.screen());
    PaintCounter fieldPaints(red);
    PaintCounter statusPaints(status);
    QList<int> ticks;
    QList<QList<int>> levels;
    const ChannelValues& channels = *w.find<ChannelValues>(nullptr);
    for (int n = 0; n < 8; ++n) {
        w.find<PlaybackSimulation>(nullptr)->Timer2Timer();
        QCoreApplication::processEvents(); // the event loop between two timer events
        ticks << int(w.playback().position());
        levels << QList<int>{channels.channelValue(0), channels.channelValue(1), channels.channelValue(2)};
    }
    // Every tick moved the position and the channel values, in order...
    QCOMPARE(ticks, (QList<int>{101, 102, 103, 104, 105, 106, 107, 108}));
    for (int n = 0; n < 8; ++n)
        QCOMPARE(levels[n], levelsOf(w, ticks[n]));
    // ... and, with "Senden", sent every changed level (red falls by one per tick on this ramp,
    // with alternating toggles) and showed the last frame in the status field...
    const QList<SentFrame> sent{{false, 28, 154}, {true, 28, 153}, {false, 28, 152}, {true, 28, 151},
                                {false, 28, 150}, {true, 28, 149}, {false, 28, 148}, {true, 28, 147}};
    QCOMPARE(w.reports(), senden ? sent : QList<SentFrame>());
    QCOMPARE(status.text(), senden ? QStringLiteral("RC5-Daten: 10 BC 93 ") : QString());
    // ... but only the first tick was painted, and the views still show it: the rest waits
    // for the frame's end.
    QCOMPARE(screenPaints.paints, 1);
    QVERIFY(fieldPaints.paints <= 1);
    QVERIFY(statusPaints.paints <= 1);
    QVERIFY(pacer.paintHeld());
    QCOMPARE(w.track().value(), 101);
    QCOMPARE(w.screen().ScreenCursor().PosMX(), 101);
    QCOMPARE(w.cursorEdit().text(), QStringLiteral("101"));
    QCOMPARE(w.sliderLevels(), levelsOf(w, 101));
    QCOMPARE(red.text(), QString::number(levels.first()[0]));
    pacer.endFrame();
    QCOMPARE(screenPaints.paints, 2);
    QVERIFY(!pacer.paintHeld());
    // The frame shows the last tick in every view.
    QCOMPARE(w.track().value(), 108);
    QCOMPARE(w.screen().ScreenCursor().PosMX(), 108);
    QCOMPARE(w.cursorEdit().text(), QStringLiteral("108"));
    QCOMPARE(w.sliderLevels(), levels.last());
    QCOMPARE(red.text(), QString::number(levels.last()[0]));
    QCOMPARE(w.find<TRGB_LED>("RGB_LED")->LEDColor(), QColor(levels.last()[0], levels.last()[1], levels.last()[2]));
    // The screen shows the last tick: its cursor column is in the frame it painted from.
    const QImage shown = w.screen().grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown, w.screen().frame());
    screenPaints.paints = 0; // grab() paints too

    // Stopping gives a held paint at once.
    w.find<PlaybackSimulation>(nullptr)->Timer2Timer();
    QCoreApplication::processEvents();
    QVERIFY(pacer.paintHeld());
    w.simulationBox().setChecked(true);
    w.simulationBox().setChecked(false);
    QVERIFY(!pacer.paintHeld());
    QCOMPARE(screenPaints.paints, 1);
}

void TestPlaybackSimulation::ticksStartNoTimerOfTheirOwn()
{
    PreviewRig w;
    FramePacer& pacer = *w.find<PlaybackSimulation>(nullptr)->framePacer();
    qint64 now = 1000;
    pacer.setClock([&now] { return now; });
    pacer.setFrameInterval(17);
    const QTimer& frame = pacer.frameTimer();
    PaintCounter screenPaints(w.screen());
    const auto tick = [&](qint64 at) {
        now = at;
        w.find<PlaybackSimulation>(nullptr)->Timer2Timer();
        QCoreApplication::processEvents();
    };

    // Ticks slower than the display: each is painted by the event loop, no frame timer runs.
    for (int n = 0; n < 4; ++n) {
        tick(1000 + 20 * n);
        QVERIFY(!pacer.paintHeld());
        QVERIFY(!frame.isActive());
    }
    QCOMPARE(screenPaints.paints, 4);

    // Faster ticks: the first within the frame holds its paint and starts the timer for the rest
    // of the frame; the next ones join the held paint and leave the running timer alone.
    tick(1065); // 5 ms after the last paint
    QVERIFY(pacer.paintHeld());
    QVERIFY(frame.isActive());
    QCOMPARE(frame.interval(), 12);
    const int timerId = frame.timerId();
    tick(1070);
    tick(1075);
    QVERIFY(pacer.paintHeld());
    QCOMPARE(frame.timerId(), timerId);
    QCOMPARE(frame.interval(), 12);
    QCOMPARE(screenPaints.paints, 4);

    // The frame ends: one paint for the three ticks; the next tick a frame later paints at once.
    now = 1077;
    pacer.endFrame();
    QCOMPARE(screenPaints.paints, 5);
    QVERIFY(!pacer.paintHeld());
    QVERIFY(!frame.isActive());
    tick(1094);
    QVERIFY(!pacer.paintHeld());
    QVERIFY(!frame.isActive());
    QCOMPARE(screenPaints.paints, 6);
}

void TestPlaybackSimulation::fastTicksEndTheirFrames_data()
{
    QTest::addColumn<int>("interval"); // CSpinEdit2, ms per tick
    QTest::addColumn<bool>("frameTimer");
    // At most a third of a frame: the ticks end the frames, the event loop wakes only for them.
    QTest::newRow("5 ms") << 5 << false;
    // Slower: the first tick after the frame's end could come too late, the frame timer ends it.
    QTest::newRow("6 ms") << 6 << true;
}

void TestPlaybackSimulation::fastTicksEndTheirFrames()
{
    QFETCH(int, interval);
    QFETCH(bool, frameTimer);
    PreviewRig w;
    w.find<QSpinBox>("CSpinEdit2")->setValue(interval);
    FramePacer& pacer = *w.find<PlaybackSimulation>(nullptr)->framePacer();
    qint64 now = 1000;
    pacer.setClock([&now] { return now; });
    pacer.setFrameInterval(17);
    const QTimer& frame = pacer.frameTimer();
    w.track().setValue(100);
    QCoreApplication::processEvents();
    PaintCounter screenPaints(w.screen());
    const auto tick = [&](qint64 at) {
        now = at;
        w.find<PlaybackSimulation>(nullptr)->Timer2Timer();
        QCoreApplication::processEvents();
    };

    tick(1000); // opens the frame: painted by the event loop
    QCOMPARE(screenPaints.paints, 1);
    for (qint64 at = 1000 + interval; at < 1017; at += interval) {
        tick(at);
        QVERIFY(pacer.paintHeld());
        QCOMPARE(frame.isActive(), frameTimer);
    }
    QCOMPARE(screenPaints.paints, 1);
    QCOMPARE(w.cursorEdit().text(), QStringLiteral("101"));
    if (frameTimer)
        return; // ended by the timer as every held frame of slower ticks
    // The first tick after the frame's end sends the held paint, showing that tick.
    tick(1020);
    QVERIFY(!pacer.paintHeld());
    QVERIFY(!frame.isActive());
    QCOMPARE(screenPaints.paints, 2);
    QCOMPARE(w.cursorEdit().text(), QStringLiteral("105"));
    QCOMPARE(w.screen().ScreenCursor().PosMX(), 105);
    QCOMPARE(w.track().value(), 105);
    // And the next tick within the new frame is held again.
    tick(1025);
    QVERIFY(pacer.paintHeld());
    QCOMPARE(screenPaints.paints, 2);
    // A slower pace would bring the next tick too late for this frame: it goes out at once.
    w.find<QSpinBox>("CSpinEdit2")->setValue(100);
    QVERIFY(!pacer.paintHeld());
    QCOMPARE(screenPaints.paints, 3);
    QCOMPARE(w.cursorEdit().text(), QStringLiteral("106"));
}

namespace {
// Counts the paint passes of a window: the update requests it handles.
struct PassCounter : QObject {
    explicit PassCounter(QWidget& window) { window.installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::UpdateRequest)
            ++passes;
        return false;
    }
    int passes = 0;
};
} // namespace

void TestPlaybackSimulation::aFrameIsOnePaintPass()
{
    PreviewRig w;
    FramePacer& pacer = *w.find<PlaybackSimulation>(nullptr)->framePacer();
    pacer.setFrameInterval(60 * 60 * 1000); // the frame does not end by itself during the test
    w.track().setValue(100);
    QCoreApplication::processEvents();
    PassCounter window(*w.screen().window());
    PaintCounter screenPaints(w.screen());
    const auto tick = [&] {
        w.find<PlaybackSimulation>(nullptr)->Timer2Timer();
        QCoreApplication::processEvents();
    };
    // The first tick opens the frame: one pass by the event loop.
    tick();
    QCOMPARE(window.passes, 1);
    // The rest of the frame: nothing until its end, then one pass for all the views, and no
    // second one that the views' own requests would start.
    for (int n = 0; n < 3; ++n)
        tick();
    QCOMPARE(window.passes, 1);
    pacer.endFrame();
    QCoreApplication::processEvents();
    QCOMPARE(window.passes, 2);
    QCOMPARE(screenPaints.paints, 2);
    QCOMPARE(w.screen().ScreenCursor().PosMX(), 104);
}

void TestPlaybackSimulation::fieldsRepaintAtOnceOutsideTheSimulation()
{
    PreviewRig w;
    QLineEdit& red = *w.find<QLineEdit>("Red_Edit");
    PaintCounter fieldPaints(red);
    w.scroll(0).setValue(w.scroll(0).value() - 10); // no event loop turn in between
    QCOMPARE(fieldPaints.paints, 1);
}

void TestPlaybackSimulation::statusRepaintsAtOnceOutsideTheSimulation()
{
    PreviewRig w;
    w.attachTransmitter();
    QCoreApplication::processEvents();
    QLineEdit& status = *w.find<QLineEdit>("Error_Edit");
    PaintCounter statusPaints(status);
    // The free frame: channel 0, data 0, to "alle" (address 28), toggle clear.
    w.find<QPushButton>("BT_RC5_16B_senden")->click(); // no event loop turn in between
    QCOMPARE(status.text(), QStringLiteral("RC5-Daten: 10 9C 00 "));
    QCOMPARE(statusPaints.paints, 1);
}
