/*
 * Tests the LED widget TRGB_LED and the bar TRGB_LED_Balken, which holds R, G and B levels per
 * entry and paints the first View entries across its width as vertical bands. Each case builds a
 * fresh widget, drives it through its setters, then reads back the stored levels or the cached
 * image(). FillDistinct and EntryColor give each entry a colour of its own, so a column's colour
 * tells which entry was drawn there. The cases also pin down when the cached image is redrawn: by
 * Repaint, Paint, a new LED colour, a new view or a positive size, but not by a resize or a level
 * write alone.
 */
#include "PixelHelpers.h"

#include "tests/support/TestRegistry.h"
#include "widgets/RgbLed.h"
#include "widgets/RgbLedBar.h"

#include <QTest>

namespace {

// Entry i of a bar gets a colour of its own: (i mod 256, i / 256 mod 256, 7).
void FillDistinct(TRGB_LED_Balken& bar)
{
    // Loops up to Size(), so SetBufferSize must come first; with no entries nothing is written.
    for (int i = 0; i < bar.Size(); ++i) {
        // SetBufferR keeps only the low eight bits (see barStoresLowEightBits), so passing i
        // stores i mod 256.
        bar.SetBufferR(i, i);
        // For up to 65536 entries, i >> 8 is 0..255, so the (R, G) pair differs for every entry.
        bar.SetBufferG(i, i >> 8);
        bar.SetBufferB(i, 7);
    }
}

// Must match FillDistinct: entry 1530 = 5 * 256 + 250 gives Rgb(250, 5, 7).
QRgb EntryColor(int i) { return Rgb(i & 0xFF, (i >> 8) & 0xFF, 7); }

// Every row of column c is checked, so a band must fill the bar's whole height; the message gives
// the first differing pixel in hex.
void CompareColumn(const QImage& image, int c, QRgb expected)
{
    for (int y = 0; y < image.height(); ++y) {
        QVERIFY2(Px(image, c, y) == expected, qPrintable(QStringLiteral("column %1 row %2: %3, expected %4")
                                                            .arg(c).arg(y).arg(Hex(Px(image, c, y)), Hex(expected))));
    }
}

} // namespace

class TestRgbLed : public QObject {
    Q_OBJECT
private slots:
    void ledDefaultsAndColour();
    void ledEqualColourDoesNotRedraw();
    void ledRedrawsAtTheNewSizeOnPaint();
    void barDefaults();
    void barViewZeroIsBlack();
    void barViewIsLimitedToSize_data();
    void barViewIsLimitedToSize();
    void barStoresLowEightBits_data();
    void barStoresLowEightBits();
    void barWithMoreEntriesThanColumns();
    void barWithFewerEntriesThanColumns();
    void barSizeZeroReleasesTheArrays();
    void barSizeRules();
    void barPaintRedrawsAfterAResize();
};

// A new LED is 25x25 and white; a new colour redraws the whole image at the current size, fully
// opaque.
void TestRgbLed::ledDefaultsAndColour()
{
    TRGB_LED led;
    QCOMPARE(led.size(), QSize(25, 25));
    QCOMPARE(led.LEDColor(), QColor(255, 255, 255));
    led.resize(69, 49);
    led.SetLEDColor(QColor(10, 200, 30));
    QCOMPARE(led.image().size(), QSize(69, 49));
    QCOMPARE(PixelsNotEqual(led.image(), Rgb(10, 200, 30)), QSet<QPoint>{});
    QCOMPARE(qAlpha(led.image().pixel(0, 0)), 255);
}

// SetLEDColor redraws only when the colour differs: an equal colour, even given as another QColor,
// keeps the old 25x25 image.
void TestRgbLed::ledEqualColourDoesNotRedraw()
{
    TRGB_LED led;
    led.SetLEDColor(Qt::black);
    QCOMPARE(led.image().size(), QSize(25, 25));
    led.resize(40, 30); // shows in the image only after a redraw
    led.SetLEDColor(QColor(0, 0, 0));
    QCOMPARE(led.image().size(), QSize(25, 25));
    // One blue step differs from black, which is enough to redraw at the pending 40x30.
    led.SetLEDColor(QColor(0, 0, 1));
    QCOMPARE(led.image().size(), QSize(40, 30));
    QCOMPARE(Px(led.image(), 39, 29), Rgb(0, 0, 1));
}

void TestRgbLed::ledRedrawsAtTheNewSizeOnPaint()
{
    TRGB_LED led;
    led.SetLEDColor(Qt::red);
    led.resize(30, 10);
    // Paint redraws at the current size even though the colour has not changed since the last
    // draw.
    led.Paint();
    QCOMPARE(led.image().size(), QSize(30, 10));
    QCOMPARE(Px(led.image(), 29, 9), Rgb(255, 0, 0));
}

void TestRgbLed::barDefaults()
{
    TRGB_LED_Balken bar;
    QCOMPARE(bar.size(), QSize(25, 25));
    QCOMPARE(bar.Size(), 0);
    QCOMPARE(bar.View(), 0);
    // With no entries, reading entry 0 gives 0.
    QCOMPARE(bar.GetBufferR(0), 0);
}

void TestRgbLed::barViewZeroIsBlack()
{
    TRGB_LED_Balken bar;
    bar.resize(722, 19);
    bar.SetBufferSize(65536);
    FillDistinct(bar);
    // View defaults to 0, so a repaint shows no entries and every pixel compares equal to 0.
    bar.Repaint();
    QCOMPARE(bar.image().size(), QSize(722, 19));
    QCOMPARE(PixelsNotEqual(bar.image(), 0), QSet<QPoint>{});
}

void TestRgbLed::barViewIsLimitedToSize_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("view");
    QTest::addColumn<int>("stored");
    // SetView keeps the view within 0..Size(): above Size gives Size, below 0 gives 0, and with no
    // entries any view gives 0.
    QTest::newRow("65540 over 65536") << 65536 << 65540 << 65536;
    QTest::newRow("within") << 65536 << 1530 << 1530;
    QTest::newRow("no entries") << 0 << 10 << 0;
    QTest::newRow("negative") << 100 << -5 << 0;
}

void TestRgbLed::barViewIsLimitedToSize()
{
    QFETCH(int, size);
    QFETCH(int, view);
    QFETCH(int, stored);
    TRGB_LED_Balken bar;
    bar.SetBufferSize(size);
    bar.SetView(view);
    QCOMPARE(bar.View(), stored);
}

void TestRgbLed::barStoresLowEightBits_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("stored");
    QTest::newRow("256 over 0") << 256 << 0;
    // Only the low eight bits are kept: 300 = 256 + 44 stores 44, and -1 stores 255.
    QTest::newRow("300") << 300 << 44;
    QTest::newRow("255") << 255 << 255;
    QTest::newRow("-1") << -1 << 255;
}

void TestRgbLed::barStoresLowEightBits()
{
    QFETCH(int, level);
    QFETCH(int, stored);
    TRGB_LED_Balken bar;
    bar.SetBufferSize(10);
    // The 25x25 image is drawn before the resize, so its unchanged size later shows that level
    // writes do not redraw.
    bar.Repaint();
    bar.resize(50, 5);
    bar.SetBufferR(3, level);
    bar.SetBufferG(4, level);
    bar.SetBufferB(9, level);
    QCOMPARE(bar.GetBufferR(3), stored);
    QCOMPARE(bar.GetBufferG(4), stored);
    QCOMPARE(bar.GetBufferB(9), stored);
    QCOMPARE(bar.GetBufferR(4), 0);
    QCOMPARE(bar.image().size(), QSize(25, 25)); // no redraw
    bar.SetBufferR(10, 9); // outside: ignored
    bar.SetBufferR(-1, 9);
    // Reads outside 0..Size()-1 give 0.
    QCOMPARE(bar.GetBufferR(10), 0);
    QCOMPARE(bar.GetBufferR(-1), 0);
}

void TestRgbLed::barWithMoreEntriesThanColumns()
{
    TRGB_LED_Balken bar;
    bar.resize(722, 19);
    bar.SetBufferSize(65536);
    FillDistinct(bar);
    // SetView redraws by itself: the image is read next without a Repaint.
    bar.SetView(1530);
    for (int c = 0; c < 722; ++c) {
        // More entries than columns: column c shows entry 1530 * c / 722 by integer division, so
        // column 1 shows entry 2 and column 721 entry 1527.
        CompareColumn(bar.image(), c, EntryColor(1530 * c / 722));
    }
}

void TestRgbLed::barWithFewerEntriesThanColumns()
{
    TRGB_LED_Balken bar;
    bar.resize(722, 19);
    bar.SetBufferSize(65536);
    FillDistinct(bar);
    bar.SetView(100);
    // Entry e covers the columns c with 100 * c / 722 == e, moved left by (722 / 100) / 2 = 3.
    for (int c = 0; c < 719; ++c) {
        // Example: columns 0..4 give 100 * 3 / 722 .. 100 * 7 / 722 = 0, so entry 0 covers five
        // columns; column 5 gives 800 / 722 = 1.
        CompareColumn(bar.image(), c, EntryColor(100 * (c + 3) / 722));
    }
    // The shift of 3 leaves the last three columns, 719..721, black.
    for (int c = 719; c < 722; ++c) {
        CompareColumn(bar.image(), c, 0);
    }
    // Bands are 7 or 8 columns wide (the first and last cut by the shift).
    QMap<QRgb, int> widths;
    for (int c = 0; c < 719; ++c) {
        // Row 0 is enough here, because CompareColumn has shown every column to be one colour.
        ++widths[Px(bar.image(), c, 0)];
    }
    // Each of the 100 entries appears somewhere in columns 0..718.
    QCOMPARE(widths.size(), 100);
    QCOMPARE(widths.value(EntryColor(0)), 5);
    for (int e = 1; e < 99; ++e) {
        QVERIFY(widths.value(EntryColor(e)) == 7 || widths.value(EntryColor(e)) == 8);
    }
}

void TestRgbLed::barSizeZeroReleasesTheArrays()
{
    TRGB_LED_Balken bar;
    bar.SetBufferSize(100);
    bar.SetView(80);
    bar.SetBufferR(5, 9);
    bar.Repaint();
    bar.resize(30, 30);
    // Size 0 drops the entries and sets View to 0; later reads give 0 and writes are ignored.
    bar.SetBufferSize(0);
    QCOMPARE(bar.Size(), 0);
    QCOMPARE(bar.View(), 0);
    QCOMPARE(bar.GetBufferR(5), 0);
    QCOMPARE(bar.GetBufferG(0), 0);
    QCOMPARE(bar.image().size(), QSize(25, 25)); // size 0 does not refresh
    bar.SetBufferR(0, 1);                       // no arrays: ignored
    QCOMPARE(bar.GetBufferR(0), 0);
}

void TestRgbLed::barSizeRules()
{
    TRGB_LED_Balken bar;
    bar.SetBufferSize(100);
    bar.SetBufferR(5, 9);
    bar.SetView(100);
    bar.SetBufferSize(-3); // ignored
    bar.SetBufferSize(100); // equal: the entries stay
    QCOMPARE(bar.GetBufferR(5), 9);
    bar.SetBufferSize(50); // new arrays of zeros, View lowered
    QCOMPARE(bar.GetBufferR(5), 0);
    QCOMPARE(bar.View(), 50);
    bar.resize(60, 4);
    bar.SetBufferSize(200); // a positive size refreshes
    QCOMPARE(bar.image().size(), QSize(60, 4));
    // A larger size leaves View at 50; only a smaller size lowers it.
    QCOMPARE(bar.View(), 50);
}

void TestRgbLed::barPaintRedrawsAfterAResize()
{
    TRGB_LED_Balken bar;
    bar.SetBufferSize(4);
    bar.SetBufferR(0, 255);
    bar.SetView(4);
    bar.resize(8, 3);
    // SetView(4) drew at 25x25; Paint redraws at the pending 8x3, where each of the 4 entries
    // takes 8 / 4 = 2 columns.
    bar.Paint();
    QCOMPARE(bar.image().size(), QSize(8, 3));
    CompareColumn(bar.image(), 0, Rgb(255, 0, 0)); // shift (8 / 4) / 2 = 1: entry 0 in columns 0
    CompareColumn(bar.image(), 1, 0);              // entry 1
    CompareColumn(bar.image(), 7, 0);              // the last half band stays black
}

TINTARO_REGISTER_TEST(TestRgbLed);

#include "test_rgbled.moc"
