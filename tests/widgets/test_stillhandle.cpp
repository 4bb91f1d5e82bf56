// Sliders that skip the paint of a value whose handle stands where the last one was drawn and
// repaint only the handle's band when it moves: what the window shows afterwards is exactly what
// a full paint would show.
#include "tests/support/PaintCounter.h"
#include "tests/support/TestRegistry.h"
#include "widgets/StillHandle.h"

#include <QProxyStyle>
#include <QScreen>
#include <QStyleFactory>
#include <QTest>

#include <memory>

class TestStillHandle : public QObject {
    Q_OBJECT
private slots:
    void skipsOnlyWhatLooksTheSame_data();
    void skipsOnlyWhatLooksTheSame();
    void asksTheStyleOncePerGeometry();
};
TINTARO_REGISTER_TEST(TestStillHandle);

void TestStillHandle::skipsOnlyWhatLooksTheSame_data()
{
    QTest::addColumn<bool>("scrollBar");
    QTest::addColumn<Qt::Orientation>("orientation");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("maximum");
    // As the window has them: the track bar and a channel bar.
    QTest::newRow("track bar") << false << Qt::Horizontal << QSize(480, 26) << 1530;
    QTest::newRow("channel bar") << true << Qt::Vertical << QSize(16, 224) << 255;
    // A vertical slider has its minimum at the bottom; a horizontal scroll bar has end arrows.
    QTest::newRow("vertical slider") << false << Qt::Vertical << QSize(26, 300) << 700;
    QTest::newRow("horizontal scroll bar") << true << Qt::Horizontal << QSize(300, 16) << 400;
}

void TestStillHandle::skipsOnlyWhatLooksTheSame()
{
    QFETCH(bool, scrollBar);
    QFETCH(Qt::Orientation, orientation);
    QFETCH(QSize, size);
    QFETCH(int, maximum);
    std::unique_ptr<QAbstractSlider> slider;
    if (scrollBar)
        slider = std::make_unique<TStillHandleScrollBar>(orientation);
    else
        slider = std::make_unique<TStillHandleSlider>(orientation);
    slider->setRange(0, maximum);
    slider->resize(size);
    slider->show();
    QVERIFY(QTest::qWaitForWindowExposed(slider.get()));
    QCoreApplication::processEvents();
    PaintCounter counter(*slider);
    // What the window shows, as the platform holds it (not a fresh paint of the whole control).
    const auto shown = [&] {
        return slider->screen()->grabWindow(slider->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    };
    int skipped = 0;
    int partial = 0;
    int whole = 0;
    // Up and back down, one value at a time, as playback moves it.
    for (int step = 1; step <= 2 * maximum; ++step) {
        const int value = step <= maximum ? step : 2 * maximum - step;
        counter.paints = 0;
        counter.painted = QRegion();
        slider->setValue(value);
        QCoreApplication::processEvents();
        const int paints = counter.paints;
        const QRect painted = counter.painted.boundingRect();
        const QImage full = slider->grab().toImage().convertToFormat(QImage::Format_RGB32); // paints too
        QVERIFY2(shown() == full, qPrintable(QStringLiteral("value %1 left a stale picture").arg(value)));
        if (paints == 0)
            ++skipped;
        else if (painted != slider->rect())
            ++partial;
        else
            ++whole;
        if (value == 0 || value == maximum)
            QVERIFY2(painted == slider->rect(),
                     qPrintable(QStringLiteral("the end value %1 was not painted whole").arg(value)));
    }
    // The range has more values than the handle has pixels to move over...
    QVERIFY(skipped > 0);
    // ... and a handle that moves inside the range repaints only its band: the whole control is
    // painted only at the two ends and on the first step away from each.
    QVERIFY(partial > 0);
    QCOMPARE(whole, 4);
}

namespace {
// Counts the questions for the slider's handle.
struct CountingStyle : QProxyStyle {
    CountingStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                         const QWidget* widget) const override
    {
        if (control == CC_Slider && sub == SC_SliderHandle)
            ++asked;
        return QProxyStyle::subControlRect(control, option, sub, widget);
    }
    mutable int asked = 0;
};
} // namespace

void TestStillHandle::asksTheStyleOncePerGeometry()
{
    CountingStyle style;
    TStillHandleSlider slider(Qt::Horizontal);
    slider.setStyle(&style);
    slider.setRange(0, 1530);
    slider.resize(480, 26);
    slider.setValue(10);
    // No event loop turn: only the value changes ask, no paint does.
    style.asked = 0;
    for (int value = 11; value < 200; ++value)
        slider.setValue(value);
    // The first, the last and two middle values' handles, once; then arithmetic only.
    QCOMPARE(style.asked, 4);
    slider.resize(400, 26);
    for (int value = 200; value < 300; ++value)
        slider.setValue(value);
    QCOMPARE(style.asked, 8);
}

#include "test_stillhandle.moc"
