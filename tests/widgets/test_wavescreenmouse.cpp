/*
 * Drives TWaveScreen's mouse and cursor handling, both by direct calls and through Qt events, and
 * checks cursor positions, read-back sample values, emitted signals and pixels of the rendered
 * frame. Each test builds a fresh ProgramScreen. Its plot starts at x 5 and spans 722 columns, so
 * a mouse x maps to sample round((x - 5) * samples / 722), where samples is samplePerDiv times the
 * vertical line count. Trace A's samples equal their index mod 256, so a value check also shows
 * which index was read.
 */
#include "PixelHelpers.h"
#include "WaveScreenSetup.h"

#include "tests/support/TestRegistry.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

namespace {

// The program's screen on its black panel, trace A holding index mod 256, B 50, C 200.
struct ProgramScreen {
    // The screen is created as this panel's child, and the panel's black fill is what the screen
    // paints around its plot.
    QWidget panel;
    TWaveScreen* screen;
    ProgramScreen()
    {
        MakeBlack(panel);
        screen = new TWaveScreen(&panel);
        ConfigureLikeProgram(*screen);
        // Every index up to 65535 is written, so any position the tests reach has a known value.
        for (int i = 0; i < 65536; ++i) {
            screen->WaveBufferA().SetBuffer(i, i % 256);
        }
        Fill(screen->WaveBufferB(), 50);
        Fill(screen->WaveBufferC(), 200);
        // The repaint also reads the cursor values of all three traces. Trace C's 200 at index 0
        // comes from here and is seen later where C is emptied.
        screen->Repaint();
    }
};

// Expected wherever the vertical cursor crosses empty plot background.
const QRgb kCursorOnBlack = Rgb(127, 127, 127); // NOT (black XOR grey)

} // namespace

class TestWaveScreenMouse : public QObject {
    Q_OBJECT
private slots:
    void getBufferPos_data();
    void getBufferPos();
    void cursorColumnAndMarkerForATick();
    void markerMovesToSampleZeroOfANewTrace();
    void crossMarker();
    void mouseMoveMovesTheCursorAndReadsAllTraces();
    void altCtrlAndBothButtonsFreezeTheCursor();
    void doubleClickSetsTheMarker();
    void qtMouseEventsReachTheHandlers();
    void setPosMXFromOutside();
    void emptySelectedTraceDrawsNoCursor();
    void repaintRefreshesTheCursorValues();
};

void TestWaveScreenMouse::getBufferPos_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("samplePerDiv");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("expected");
    // Ten lines of 300 samples give 3000 samples over 722 columns, so x maps to round((x - 5) *
    // 3000 / 722).
    QTest::newRow("plot left edge") << 65536 << 10 << 300 << 5 << 0;
    // x 0 is column -5, which rounds to -21 and is limited to 0.
    QTest::newRow("left of the plot") << 65536 << 10 << 300 << 0 << 0;
    QTest::newRow("negative x") << 65536 << 10 << 300 << -50 << 0;
    QTest::newRow("one column in") << 65536 << 10 << 300 << 6 << 4; // 4.155
    QTest::newRow("middle") << 65536 << 10 << 300 << 366 << 1500;
    QTest::newRow("plot right edge") << 65536 << 10 << 300 << 727 << 3000;
    // x 900 is first limited to the right edge at 727, which is column 722 and gives 3000.
    QTest::newRow("right of the plot") << 65536 << 10 << 300 << 900 << 3000;
    // 3000 is limited to the last sample of a 100-sample trace, 99.
    QTest::newRow("short trace") << 100 << 10 << 300 << 727 << 99;
    // 6554 * 10 = 65540 samples across the plot, limited to the last index 65535.
    QTest::newRow("whole trace") << 65536 << 10 << 6554 << 727 << 65535;
    // One line of 361 samples over 722 columns is half a sample per column. Columns 1, 3 and 5
    // give 0.5, 1.5 and 2.5, which round to 0, 2 and 2.
    QTest::newRow("half to even 0.5") << 65536 << 1 << 361 << 6 << 0;
    QTest::newRow("half to even 1.5") << 65536 << 1 << 361 << 8 << 2;
    QTest::newRow("half to even 2.5") << 65536 << 1 << 361 << 10 << 2;
    // With size 0 the upper limit is max(-1, 0) = 0, so any x gives 0.
    QTest::newRow("no samples") << 0 << 10 << 300 << 400 << 0;
}

void TestWaveScreenMouse::getBufferPos()
{
    QFETCH(int, size);
    QFETCH(int, lines);
    QFETCH(int, samplePerDiv);
    QFETCH(int, x);
    QFETCH(int, expected);
    ProgramScreen p;
    p.screen->WaveBufferA().SetSize(size);
    p.screen->WaveBufferA().SetSamplePerDiv(samplePerDiv);
    p.screen->ScreenGrid().SetVerticalLineCount(lines);
    // An offset of 7 would shift every expectation by 7 if it were added; none of them includes
    // it.
    p.screen->WaveBufferA().SetSampleOffset(7); // not added by GetBufferPos
    QCOMPARE(p.screen->GetBufferPos(x), expected);
}

void TestWaveScreenMouse::cursorColumnAndMarkerForATick()
{
    ProgramScreen p;
    TWaveScreen& s = *p.screen;
    s.WaveBufferA().SetSamplePerDiv(10); // 100 ticks across 722 columns
    s.ScreenCursor().SetPosMX(50);
    const QImage& frame = s.frame();
    // Tick 50 is column 361 of the plot: x 366, from the bottom line up to below the top line.
    QCOMPARE(Hex(frame.pixel(366, 100)), Hex(kCursorOnBlack));
    QCOMPARE(Hex(frame.pixel(366, 6)), Hex(kCursorOnBlack));
    // Row 5 is the plot's top edge and keeps its grid colour: the cursor line stops one row below
    // it.
    QCOMPARE(Hex(frame.pixel(366, 5)), Hex(Rgb(48, 48, 48)));
    // The cursor line is one pixel wide.
    QCOMPARE(Hex(frame.pixel(365, 100)), Hex(Rgb(0, 0, 0)));
    QCOMPARE(Hex(frame.pixel(367, 100)), Hex(Rgb(0, 0, 0)));

    // Marker at tick 20 on trace A (value 20): column 144, row of 20 = 372 - 5 - (28 + 5).
    s.ScreenCursor().SetPosX(20);
    s.ScreenCursor().SetMarkerEnabled(true);
    // 20 * 722 / 100 = 144.4, truncated to column 144.
    const int x = 5 + 144;
    const int y = 5 + 334;
    QCOMPARE(Hex(frame.pixel(x, y)), Hex(Rgb(128, 128, 128)));       // filled with the cursor colour
    QCOMPARE(Hex(frame.pixel(x, y - 2)), Hex(Rgb(128, 128, 128)));
    QCOMPARE(Hex(frame.pixel(x - 3, y)), Hex(Rgb(255, 0, 0)));       // outlined in trace A's colour
    QCOMPARE(Hex(frame.pixel(x, y - 3)), Hex(Rgb(255, 0, 0)));
    QCOMPARE(Hex(frame.pixel(x + 3, y - 3)), Hex(Rgb(0, 0, 0)));     // corner left alone
    // ValueX is the sample value under the marker; ValueY is its index.
    QCOMPARE(s.ScreenCursor().ValueX(), 20.0);
    QCOMPARE(s.ScreenCursor().ValueY(), 20);

    s.ScreenCursor().SetMarkerEnabled(false);
    // The same frame reference is checked after each setter, so it must see the image those
    // setters redraw.
    QCOMPARE(Hex(frame.pixel(x, y - 2)), Hex(Rgb(0, 0, 0)));
}

void TestWaveScreenMouse::markerMovesToSampleZeroOfANewTrace()
{
    ProgramScreen p;
    TScreenCursor& cursor = p.screen->ScreenCursor();
    cursor.SetPosX(40);
    cursor.SetWaveBufferNumber(3);
    cursor.SetMarkerEnabled(true);
    // Sample 0 of trace C (200): column 0, row 372 - 5 - (283 + 5) = 79 of the plot.
    QCOMPARE(Hex(p.screen->frame().pixel(5, 84)), Hex(Rgb(128, 128, 128)));
    // x 8 is three columns right of the centre, on the circle's outline in trace C's blue.
    QCOMPARE(Hex(p.screen->frame().pixel(8, 84)), Hex(Rgb(0, 0, 255)));
    QCOMPARE(cursor.ValueX(), 200.0);
    QCOMPARE(cursor.ValueY(), 0);
    // After the trace switch PosX reads -1. The drawing limits it to sample 0, which is where the
    // marker and the values above come from.
    QCOMPARE(cursor.PosX(), -1);
}

void TestWaveScreenMouse::crossMarker()
{
    ProgramScreen p;
    TScreenCursor& cursor = p.screen->ScreenCursor();
    cursor.SetWaveBufferNumber(3);
    cursor.SetMarkerStyle(TMarkerStyle::msCross);
    cursor.SetPosX(0);
    cursor.SetMarkerEnabled(true);
    const QImage& frame = p.screen->frame();
    // Both arms run from three pixels before the centre to three after it, in trace C's colour,
    // drawn in copy mode.
    for (int d = -3; d <= 3; ++d) {
        QCOMPARE(Hex(frame.pixel(5 + d, 84)), Hex(Rgb(0, 0, 255)));
        QCOMPARE(Hex(frame.pixel(5, 84 + d)), Hex(Rgb(0, 0, 255)));
    }
    // The horizontal arm ends before x 9, so that pixel shows trace C's own line XORed onto the
    // background.
    QCOMPARE(Hex(frame.pixel(9, 84)), Hex(p.screen->background().pixel(9, 84) ^ 0x0000FFu)); // trace C itself
    // Diagonal from the centre, off both arms.
    QCOMPARE(Hex(frame.pixel(6, 85)), Hex(Rgb(0, 0, 0)));
}

void TestWaveScreenMouse::mouseMoveMovesTheCursorAndReadsAllTraces()
{
    ProgramScreen p;
    TWaveScreen& s = *p.screen;
    // A is the selected trace, so its offset shifts both PosMX and the position A is read at. B
    // keeps offset 0.
    s.WaveBufferA().SetSampleOffset(100);
    // Empty traces are skipped when the values are read, so C keeps what the constructor's repaint
    // read.
    s.WaveBufferC().SetSize(0);
    QSignalSpy moved(&s, &TWaveScreen::OnMouseMove);
    QSignalSpy values(&s, &TWaveScreen::OnChangeCursorValue);
    s.MouseMove(Qt::LeftButton, Qt::ShiftModifier, 366, 40);
    const TScreenCursor& cursor = s.ScreenCursor();
    QCOMPARE(cursor.PosMX(), 1600); // 1500 under the mouse + the selected trace's offset
    QCOMPARE(cursor.PosMY(), 40);
    // Trace A is read at 1500 plus its own offset of 100.
    QCOMPARE(cursor.BufferA_X(), double(1600 % 256));
    QCOMPARE(cursor.BufferA_Y(), 1600);
    QCOMPARE(cursor.BufferB_X(), 50.0);
    // Trace B is read at 1500 because each trace adds its own offset, and B's is 0.
    QCOMPARE(cursor.BufferB_Y(), 1500);
    QCOMPARE(cursor.BufferC_X(), 200.0); // no samples now: left as last read
    QCOMPARE(cursor.BufferC_Y(), 0);
    QCOMPARE(&cursor.WaveBuffer(), &s.WaveBufferA());
    // The line is drawn at (1600 - 100) * 722 / 3000 = column 361, which is x 366.
    QCOMPARE(Hex(s.frame().pixel(366, 100)), Hex(kCursorOnBlack));
    QCOMPARE(moved.count(), 1);
    QCOMPARE(moved.at(0).at(0).value<Qt::MouseButtons>(), Qt::MouseButtons(Qt::LeftButton));
    QCOMPARE(moved.at(0).at(1).value<Qt::KeyboardModifiers>(), Qt::KeyboardModifiers(Qt::ShiftModifier));
    QCOMPARE(moved.at(0).at(2).toInt(), 366);
    QCOMPARE(moved.at(0).at(3).toInt(), 40);
    // Both the repaint and the mouse handler emit here, each passing the screen.
    QVERIFY(values.count() >= 1);
    for (const auto& args : values) {
        QCOMPARE(args.at(0).value<QObject*>(), static_cast<QObject*>(&s));
    }

    // Without a button the cursor follows the mouse as well.
    s.MouseMove(Qt::NoButton, Qt::NoModifier, 6, 0);
    // x 6 is sample 4, plus A's offset of 100.
    QCOMPARE(cursor.PosMX(), 104);
    QCOMPARE(moved.count(), 2);
}

void TestWaveScreenMouse::altCtrlAndBothButtonsFreezeTheCursor()
{
    ProgramScreen p;
    TWaveScreen& s = *p.screen;
    const Qt::KeyboardModifiers altCtrl = Qt::AltModifier | Qt::ControlModifier;
    s.MouseMove(Qt::LeftButton, Qt::NoModifier, 100, 40); // tick round(95 * 3000 / 722) = 395
    QCOMPARE(s.ScreenCursor().PosMX(), 395);
    // Alt, Ctrl and both buttons together keep PosMX and PosMY, yet the values are read at x 366.
    s.MouseMove(Qt::LeftButton | Qt::RightButton, altCtrl, 366, 90);
    QCOMPARE(s.ScreenCursor().PosMX(), 395);
    QCOMPARE(s.ScreenCursor().PosMY(), 40);
    QCOMPARE(s.ScreenCursor().BufferA_X(), double(1500 % 256)); // read under the mouse
    // The frozen cursor is still drawn at 395 * 722 / 3000 = column 95, which is x 100.
    QCOMPARE(Hex(s.frame().pixel(100, 100)), Hex(kCursorOnBlack));
    s.MouseMove(Qt::LeftButton, altCtrl, 366, 90); // one button only: moves
    QCOMPARE(s.ScreenCursor().PosMX(), 1500);
}

void TestWaveScreenMouse::doubleClickSetsTheMarker()
{
    ProgramScreen p;
    TWaveScreen& s = *p.screen;
    QSignalSpy downs(&s, &TWaveScreen::OnMouseDown);
    s.MouseDown(Qt::LeftButton, Qt::LeftButton, Qt::NoModifier, false, 366, 40);
    // A single press leaves the marker at its starting position, -1.
    QCOMPARE(s.ScreenCursor().PosX(), -1);
    s.MouseDown(Qt::LeftButton, Qt::LeftButton, Qt::NoModifier, true, 366, 40);
    QCOMPARE(s.ScreenCursor().PosX(), 1500);
    QCOMPARE(s.ScreenCursor().PosY(), 40);
    // The repaint after the double click reads the marker's value.
    QCOMPARE(s.ScreenCursor().ValueX(), double(1500 % 256));
    // Both presses are reported, and the signal carries the double-click flag.
    QCOMPARE(downs.count(), 2);
    QCOMPARE(downs.at(1).at(0).value<Qt::MouseButton>(), Qt::LeftButton);
    QCOMPARE(downs.at(1).at(3).toBool(), true);
    QCOMPARE(downs.at(1).at(4).toInt(), 366);
    QCOMPARE(downs.at(1).at(5).toInt(), 40);
}

void TestWaveScreenMouse::qtMouseEventsReachTheHandlers()
{
    ProgramScreen p;
    TWaveScreen& s = *p.screen;
    QSignalSpy moved(&s, &TWaveScreen::OnMouseMove);
    const QPointF at(186, 10); // tick round(181 * 3000 / 722) = 752
    // No button changed, but the left one is held. The handler receives the held buttons, with one
    // button only, so it does not freeze.
    QMouseEvent move(QEvent::MouseMove, at, at, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&s, &move);
    QCOMPARE(s.ScreenCursor().PosMX(), 752);
    QCOMPARE(moved.count(), 1);
    // A double-click event goes through the double-click handler, which passes true as the
    // double-click flag.
    QMouseEvent twice(QEvent::MouseButtonDblClick, at, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&s, &twice);
    QCOMPARE(s.ScreenCursor().PosX(), 752);
}

void TestWaveScreenMouse::setPosMXFromOutside()
{
    ProgramScreen p;
    TWaveScreen& s = *p.screen;
    // B gets fewer samples than the cursor position.
    s.WaveBufferB().SetSize(1000);
    QSignalSpy values(&s, &TWaveScreen::OnChangeCursorValue);
    s.ScreenCursor().SetPosMX(1234);
    QCOMPARE(s.ScreenCursor().PosMX(), 1234);
    QCOMPARE(s.ScreenCursor().BufferA_X(), double(1234 % 256));
    QCOMPARE(s.ScreenCursor().BufferA_Y(), 1234);
    QCOMPARE(s.ScreenCursor().BufferB_Y(), 999); // limited to that trace
    // C keeps its constant value 200 at the clamped position.
    QCOMPARE(s.ScreenCursor().BufferC_X(), 200.0);
    QVERIFY(!values.isEmpty());
    // The last emission passes the cursor object, not the screen as the repaint's emission does.
    QCOMPARE(values.last().at(0).value<QObject*>(), static_cast<QObject*>(&s.ScreenCursor()));
    const auto before = values.count();
    s.ScreenCursor().SetPosMX(1234); // already there: nothing
    QCOMPARE(values.count(), before);
}

void TestWaveScreenMouse::emptySelectedTraceDrawsNoCursor()
{
    ProgramScreen p;
    TWaveScreen& s = *p.screen;
    s.ScreenCursor().SetPosMX(1500);
    QCOMPARE(Hex(s.frame().pixel(366, 100)), Hex(kCursorOnBlack));
    QSignalSpy values(&s, &TWaveScreen::OnChangeCursorValue);
    // Emptying the selected trace redraws the frame without a cursor line, keeps the read values
    // and emits nothing.
    s.WaveBufferA().SetSize(0);
    QCOMPARE(Hex(s.frame().pixel(366, 100)), Hex(Rgb(0, 0, 0)));
    QCOMPARE(s.ScreenCursor().BufferA_X(), double(1500 % 256)); // left as they were
    QCOMPARE(values.count(), 0);
}

void TestWaveScreenMouse::repaintRefreshesTheCursorValues()
{
    ProgramScreen p;
    TWaveScreen& s = *p.screen;
    s.ScreenCursor().SetPosMX(10);
    // Writing samples neither redraws nor refreshes the cursor values.
    s.WaveBufferA().SetBuffer(10, 99);
    s.WaveBufferC().SetBuffer(10, 7);
    QCOMPARE(s.ScreenCursor().BufferA_X(), 10.0); // sample writes do not redraw
    // The repaint re-reads every trace at the index it last read, 10 here.
    s.Repaint();
    QCOMPARE(s.ScreenCursor().BufferA_X(), 99.0);
    QCOMPARE(s.ScreenCursor().BufferC_X(), 7.0);
}

TINTARO_REGISTER_TEST(TestWaveScreenMouse);

#include "test_wavescreenmouse.moc"
