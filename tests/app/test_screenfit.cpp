// The window on small screens: a rule of the available screen area alone.
#include "app/ScreenFit.h"
#include "tests/support/TestRegistry.h"

#include <QTest>

namespace {
const QSize Design(1076, 777);
const QMargins Frame(2, 32, 2, 2);   // as TypicalWindowFrame
constexpr int Bar = 16;              // a scroll bar's width
} // namespace

class TestScreenFit : public QObject {
    Q_OBJECT
private slots:
    void fit_data();
    void fit();
};

void TestScreenFit::fit_data()
{
    QTest::addColumn<QRect>("available");
    QTest::addColumn<bool>("scrolls");
    QTest::addColumn<QSize>("minimum");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("position");

    // 1080 x 811 with its frame, centred in the area below a 27 px panel.
    QTest::newRow("1920x1080, panel on top") << QRect(0, 27, 1920, 1053) << false << Design << Design
                                             << QPoint(420, 148);
    QTest::newRow("just fits") << QRect(0, 0, 1080, 811) << false << Design << Design << QPoint(0, 0);
    // One pixel short in height: the height scrolls, the width takes the scroll bar.
    QTest::newRow("one pixel short") << QRect(0, 0, 1080, 810) << true << QSize(1076, 776) << QSize(1076, 776)
                                     << QPoint(0, 0);
    QTest::newRow("1366x768, panel on top") << QRect(0, 27, 1366, 741) << true << QSize(1076, 707)
                                            << QSize(1092, 707) << QPoint(135, 27);
    QTest::newRow("1366x768, no panel") << QRect(0, 0, 1366, 768) << true << QSize(1076, 734) << QSize(1092, 734)
                                        << QPoint(135, 0);
    // 1920 x 1080 at a scale factor of 1.5, with a 32 px panel: 1280 x 698 logical pixels.
    QTest::newRow("1920x1080 at 1.5") << QRect(0, 21, 1280, 699) << true << QSize(1076, 665) << QSize(1092, 665)
                                      << QPoint(92, 21);
    QTest::newRow("1024x600, both ways") << QRect(0, 0, 1024, 600) << true << QSize(1020, 566) << QSize(1020, 566)
                                         << QPoint(0, 0);
    QTest::newRow("second screen right of the first") << QRect(1920, 0, 1366, 768) << true << QSize(1076, 734)
                                                      << QSize(1092, 734) << QPoint(2055, 0);
    QTest::newRow("tiny screen keeps a usable window") << QRect(0, 0, 300, 200) << true << QSize(320, 240)
                                                       << QSize(320, 240) << QPoint(0, 0);
}

void TestScreenFit::fit()
{
    QFETCH(QRect, available);
    QFETCH(bool, scrolls);
    QFETCH(QSize, minimum);
    QFETCH(QSize, size);
    QFETCH(QPoint, position);
    const WindowFit f = fitWindow(Design, Frame, available, Bar);
    QCOMPARE(f.scrolls, scrolls);
    QCOMPARE(f.minimumSize, minimum);
    QCOMPARE(f.size, size);
    QCOMPARE(f.framePosition, position);
}

TINTARO_REGISTER_TEST(TestScreenFit);
#include "test_screenfit.moc"
