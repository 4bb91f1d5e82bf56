// The scope area on its own: the wave screen's settings as the program uses them, the LED bar
// before the first rebuild, and the bar standing over exactly the screen's plot columns.
#include "tests/preview/PreviewRig.h"
#include "tests/support/TestRegistry.h"

#include <QApplication>
#include <QFrame>
#include <QScopeGuard>
#include <QStyle>
#include <QStyleOptionSlider>

namespace {
// Maps 0 to trace A, 1 to trace B and any other n to trace C, so the data rows 0, 1 and 2 of
// traceSettings reach all three buffers.
TScreenWaveBuffer& trace(TWaveScreen& s, int n)
{
    return n == 0 ? s.WaveBufferA() : n == 1 ? s.WaveBufferB() : s.WaveBufferC();
}

// The bar's columns are the plot's columns: same left x in the panel, width = plot span.
void verifyBarOverPlot(const PreviewArea& area)
{
    const TWaveScreen& s = *findControl<TWaveScreen>(area, "WaveScreen1");
    const QWidget& bar = *findControl<TRGB_LED_Balken>(area, "RGB_LED_Balken1");
    // The plot span leaves out both borders and the last pixel column; a screen 100 px wide with
    // borders of 5 gives 100 - 1 - 5 - 5 = 89 columns.
    const int span = s.width() - 1 - s.ScreenBorder().Left() - s.ScreenBorder().Right();
    // Shifting the screen's x by its left border puts the bar's first column straight above the
    // first plot column.
    QCOMPARE(bar.x(), s.x() + s.ScreenBorder().Left());
    QCOMPARE(bar.width(), span);
    QCOMPARE(bar.height(), PreviewArea::BarHeight);
    // Above the screen, inside the panel; the screen stands on the panel's bottom.
    QVERIFY(bar.geometry().bottom() < s.y());
    // The screen's geometry is in Panel1's coordinates, as screenSettings checks it is the panel's
    // child, so its bottom row must equal the last row of the panel's contents.
    QCOMPARE(s.geometry().bottom(), findControl<QFrame>(area, "Panel1")->contentsRect().bottom());
    QCOMPARE(s.height(), PreviewArea::WaveHeight);
}
} // namespace

// Each slot builds its own PreviewArea, so the slots share no window state; only
// trackBarThumbLength changes something application-wide, the style, and puts it back before it
// returns.
class TestPreviewArea : public QObject {
    Q_OBJECT
private slots:
    void screenSettings();
    void traceSettings_data();
    void traceSettings();
    void cursorSettings();
    void barBeforeTheFirstRebuild();
    void barSpansThePlotArea_data();
    void barSpansThePlotArea();
    void trackBarAsBuilt();
    void trackBarThumbLength_data();
    void trackBarThumbLength();
};
TINTARO_REGISTER_TEST(TestPreviewArea);

void TestPreviewArea::screenSettings()
{
    PreviewArea area;
    // A freshly built area is checked without showing or resizing it, so these values hold before
    // any layout or rebuild has run.
    TWaveScreen& s = *findControl<TWaveScreen>(area, "WaveScreen1");
    QCOMPARE(s.objectName(), QStringLiteral("WaveScreen1"));
    QCOMPARE(s.parentWidget(), findControl<QFrame>(area, "Panel1"));
    QCOMPARE(s.cursor().shape(), Qt::BlankCursor);
    QCOMPARE(s.ScreenBorder().Top(), 5);
    QCOMPARE(s.ScreenBorder().Bottom(), 5);
    QCOMPARE(s.ScreenBorder().Left(), 5);
    QCOMPARE(s.ScreenBorder().Right(), 5);
    QCOMPARE(s.ScreenColors().Grid(), QColor(48, 48, 48));
    QCOMPARE(s.ScreenColors().AuxGrid(), QColor(32, 32, 32));
    QCOMPARE(s.ScreenColors().Background(), QColor(0, 0, 0));
    const TScreenGrid& g = s.ScreenGrid();
    QCOMPARE(g.VerticalLineCount(), 10);
    QCOMPARE(g.HorizontalLineCount(), 10);
    QCOMPARE(g.HorizontalAuxLineCount(), 1);
    QCOMPARE(g.HorizontalGridEnabled(), true);
    QCOMPARE(g.VerticalGridEnabled(), false);
    QCOMPARE(g.VerticalAuxLineCount(), 10);
    QCOMPARE(g.VerticalGridFix(), false);
    QCOMPARE(g.VerticalGridFrequenz(), 10.0);
    QCOMPARE(g.VerticalValuePerSample(), 1.0);
    // The screen paints outside its plot area in the panel's colour: black.
    QCOMPARE(findControl<QFrame>(area, "Panel1")->palette().color(findControl<QFrame>(area, "Panel1")->backgroundRole()), QColor(Qt::black));
}

void TestPreviewArea::traceSettings_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("A red") << 0 << QColor(255, 0, 0);
    QTest::newRow("B green") << 1 << QColor(0, 128, 0);
    QTest::newRow("C blue") << 2 << QColor(0, 0, 255);
}

void TestPreviewArea::traceSettings()
{
    QFETCH(int, n);
    QFETCH(QColor, colour);
    PreviewArea area;
    const TScreenWaveBuffer& t = trace(*findControl<TWaveScreen>(area, "WaveScreen1"), n);
    // Index 0 and index 65535 are the first and last samples of a 65536-sample buffer, and both
    // read 0 on a new area.
    QCOMPARE(t.Size(), 65536);
    QCOMPARE(t.AmplitudePerDiv(), 25.5);
    // PreviewRig::columnOf reads this value: 10 vertical lines of 300 samples give 3000 ticks over
    // the span, so with borders of 5 and a 722-column span, tick 1500 lands at x = 5 + 1500 * 722
    // / 3000 = 366.
    QCOMPARE(t.SamplePerDiv(), 300);
    QCOMPARE(t.SampleOffset(), 0);
    QCOMPARE(t.WaveColor(), colour);
    QCOMPARE(t.WaveMode(), TPenMode::Xor);
    QCOMPARE(t.ZeroLinePos(), TScreenPos::zlpBottom);
    QCOMPARE(t.Enabled(), true);
    QCOMPARE(t.MarkerOn(), false);
    QCOMPARE(t.DemoOn(), false);
    QCOMPARE(t.GetBuffer(0), 0.0);
    QCOMPARE(t.GetBuffer(65535), 0.0);
}

void TestPreviewArea::cursorSettings()
{
    PreviewArea area;
    const TScreenCursor& c = findControl<TWaveScreen>(area, "WaveScreen1")->ScreenCursor();
    QCOMPARE(c.CursorStyle(), TCursorStyle::csVertLine);
    QCOMPARE(c.Color(), QColor(128, 128, 128));
    QCOMPARE(c.PenMode(), TPenMode::NotXor);
    QCOMPARE(c.Enabled(), true);
    QCOMPARE(c.MarkerEnabled(), false);
    QCOMPARE(c.MarkerStyle(), TMarkerStyle::msCircle);
    QCOMPARE(c.WaveBufferNumber(), 1);
    QCOMPARE(&c.WaveBuffer(), &findControl<TWaveScreen>(area, "WaveScreen1")->WaveBufferA());
    QCOMPARE(c.SnapToX(), true);
    QCOMPARE(c.SnapToY(), true);
    QCOMPARE(c.PosX(), -1);
    QCOMPARE(c.PosMX(), 0);
}

void TestPreviewArea::barBeforeTheFirstRebuild()
{
    PreviewArea area;
    // The resize gives the bar a real size before Repaint, so its image can be compared with the
    // bar's size and sampled.
    area.resize(743, 420);
    TRGB_LED_Balken& bar = *findControl<TRGB_LED_Balken>(area, "RGB_LED_Balken1");
    QCOMPARE(bar.objectName(), QStringLiteral("RGB_LED_Balken1"));
    QCOMPARE(bar.Size(), 65536);
    QCOMPARE(bar.View(), 0);
    bar.Repaint();
    const QImage& image = bar.image();
    QCOMPARE(image.size(), bar.size());
    // Sampling every seventh column at mid height keeps the loop short; every sampled pixel must
    // be black because nothing has been drawn into the bar yet.
    for (int x = 0; x < image.width(); x += 7)
        QCOMPARE(image.pixel(x, image.height() / 2), qRgb(0, 0, 0));
}

void TestPreviewArea::barSpansThePlotArea_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("design") << QSize(743, 434);
    QTest::newRow("wider and taller") << QSize(1100, 600);
    QTest::newRow("narrow") << QSize(300, 430);
}

void TestPreviewArea::barSpansThePlotArea()
{
    QFETCH(QSize, size);
    PreviewArea area;
    area.resize(size);
    area.show();
    // Waiting for exposure lets the layout run, so the geometry checked afterwards is the one the
    // user sees.
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    verifyBarOverPlot(area);
    QCOMPARE(findControl<QSlider>(area, "TrackBar1")->width(), area.width());
    QCOMPARE(findControl<QFrame>(area, "Panel1")->width(), area.width());
    // geometry().bottom() is y + height - 1, so adding 1 gives the first row below the track bar,
    // where Panel1 must start.
    QCOMPARE(findControl<QFrame>(area, "Panel1")->y(), findControl<QSlider>(area, "TrackBar1")->geometry().bottom() + 1);

    // Resized while shown: the bar follows the plot area.
    area.resize(size + QSize(57, 31));
    // The resize event is delivered through the event loop, so processing events lets the layout
    // move the bar before the second check.
    QCoreApplication::processEvents();
    verifyBarOverPlot(area);
}

void TestPreviewArea::trackBarAsBuilt()
{
    PreviewArea area;
    const QSlider& t = *findControl<QSlider>(area, "TrackBar1");
    QCOMPARE(t.objectName(), QStringLiteral("TrackBar1"));
    QCOMPARE(t.orientation(), Qt::Horizontal);
    QCOMPARE(t.minimum(), 0);
    QCOMPARE(t.maximum(), 999);
    QCOMPARE(t.tickInterval(), 100);
    QCOMPARE(t.tickPosition(), QSlider::TicksBelow);
    QCOMPARE(t.value(), 0);
}

void TestPreviewArea::trackBarThumbLength_data()
{
    QTest::addColumn<QString>("style");
    QTest::newRow("Fusion") << QStringLiteral("Fusion");
    QTest::newRow("Windows, 11 px of its own") << QStringLiteral("Windows");
}

void TestPreviewArea::trackBarThumbLength()
{
    QFETCH(QString, style);
    const QString before = QApplication::style()->name();
    QApplication::setStyle(style);
    // The guard restores the style on every exit, including an early return from a failed
    // QCOMPARE, so later tests run under the original style.
    const auto restore = qScopeGuard([&] { QApplication::setStyle(before); });
    // QApplication::setStyle with an unknown name leaves the style unchanged, so this check proves
    // that the requested style is really in use.
    QVERIFY(QApplication::style()->name().compare(style, Qt::CaseInsensitive) == 0);
    PreviewArea area;
    area.resize(743, 434);
    const QSlider& t = *findControl<QSlider>(area, "TrackBar1");
    QStyleOptionSlider option;
    // The option is filled from the slider's own range, position and ticks, so the style is asked
    // with the same inputs it gets when it paints the slider.
    option.initFrom(&t);
    option.orientation = t.orientation();
    option.minimum = t.minimum();
    option.maximum = t.maximum();
    option.sliderPosition = option.sliderValue = t.value();
    option.tickPosition = t.tickPosition();
    option.tickInterval = t.tickInterval();
    option.subControls = QStyle::SC_SliderHandle | QStyle::SC_SliderGroove;
    // Both data rows must report a handle length of 15 px.
    QCOMPARE(t.style()->pixelMetric(QStyle::PM_SliderLength, &option, &t), 15);
    // A style that sizes its handle by that metric draws a thumb 15 px long.
    QCOMPARE(t.style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, &t).width(), 15);
}

#include "test_previewarea.moc"
