// Sliders that skip the paint of a value whose handle stands where the last one was drawn: what
// the window shows after a skipped paint is exactly what a full paint would show.
#include "tests/support/PaintCounter.h"
#include "tests/support/TestRegistry.h"
#include "widgets/StillHandle.h"

#include <QTest>

#include <memory>

class TestStillHandle : public QObject {
    Q_OBJECT
private slots:
    void skipsOnlyWhatLooksTheSame_data();
    void skipsOnlyWhatLooksTheSame();
};
TINTARO_REGISTER_TEST(TestStillHandle);

void TestStillHandle::skipsOnlyWhatLooksTheSame_data()
{
    QTest::addColumn<bool>("scrollBar");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("maximum");
    // As the window has them: the track bar and a channel bar.
    QTest::newRow("track bar") << false << QSize(480, 26) << 1530;
    QTest::newRow("channel bar") << true << QSize(16, 224) << 255;
}

void TestStillHandle::skipsOnlyWhatLooksTheSame()
{
    QFETCH(bool, scrollBar);
    QFETCH(QSize, size);
    QFETCH(int, maximum);
    std::unique_ptr<QAbstractSlider> slider;
    if (scrollBar)
        slider = std::make_unique<TStillHandleScrollBar>(Qt::Vertical);
    else
        slider = std::make_unique<TStillHandleSlider>(Qt::Horizontal);
    slider->setRange(0, maximum);
    slider->resize(size);
    slider->show();
    QVERIFY(QTest::qWaitForWindowExposed(slider.get()));
    QCoreApplication::processEvents();
    PaintCounter counter(*slider);
    QImage shown = slider->grab().toImage();
    int skipped = 0;
    // Up and back down, one value at a time, as playback moves it.
    for (int step = 1; step <= 2 * maximum; ++step) {
        const int value = step <= maximum ? step : 2 * maximum - step;
        counter.paints = 0;
        slider->setValue(value);
        QCoreApplication::processEvents();
        const bool painted = counter.paints > 0;
        const QImage full = slider->grab().toImage();
        if (painted) {
            shown = full;
        } else {
            ++skipped;
            QVERIFY2(full == shown, qPrintable(QStringLiteral("value %1 left a stale picture").arg(value)));
        }
        if (value == 0 || value == maximum)
            QVERIFY2(painted, qPrintable(QStringLiteral("the end value %1 was not painted").arg(value)));
    }
    // The range has more values than the handle has pixels to move over.
    QVERIFY(skipped > 0);
}

#include "test_stillhandle.moc"
