// The screen keeps the background with the traces drawn and only adds the cursor while nothing
// the traces show changes. A seeded random run of cursor moves, settings changes, sample
// stores and resizes compares every frame with one built in full the way every refresh used
// to build it: the background, traces C, B, A, then the cursor.
#include "PixelHelpers.h"

#include "tests/support/TestRegistry.h"
#include "widgets/WaveScreen.h"

#include <QRandomGenerator>
#include <QTest>

#include <functional>

namespace {

TScreenWaveBuffer& Trace(TWaveScreen& s, int k) { return k == 0 ? s.WaveBufferA() : k == 1 ? s.WaveBufferB() : s.WaveBufferC(); }

using Step = std::function<void(TWaveScreen&)>;

// Draws one step from r and writes its description into name. k is drawn first on every call, even
// for cases that never use it, so the draws stay in a fixed order and a seed always replays the
// same steps. any(0, 13) has 14 outcomes: mouse moves and sample stores each take two of them, and
// 12 and 13 both reach the default case.
Step RandomStep(QRandomGenerator& r, QString& name)
{
    // Both ends are included: bounded excludes its upper bound, so hi + 1 is passed, and any(0, 2)
    // yields 0, 1 or 2.
    const auto any = [&r](int lo, int hi) { return int(r.bounded(lo, hi + 1)); };
    const int k = any(0, 2);
    switch (any(0, 13)) {
    case 0: {
        // The range reaches below 0 and past the 500 samples that Prepare stores.
        const int p = any(-5, 520);
        name = QStringLiteral("SetPosMX %1").arg(p);
        return [p](TWaveScreen& s) { s.ScreenCursor().SetPosMX(p); };
    }
    case 1: case 2: {
        const int x = any(-5, 310), y = any(-5, 210);
        // Values 0..3 give no button, left, right, or left and right together.
        const auto buttons = Qt::MouseButtons::fromInt(any(0, 3));
        name = QStringLiteral("mouse move %1,%2").arg(x).arg(y);
        return [=](TWaveScreen& s) { s.MouseMove(buttons, Qt::NoModifier, x, y); };
    }
    case 3: {
        const int x = any(-5, 310), y = any(-5, 210);
        name = QStringLiteral("double click %1,%2").arg(x).arg(y);
        return [=](TWaveScreen& s) { s.MouseDown(Qt::LeftButton, Qt::LeftButton, Qt::NoModifier, true, x, y); };
    }
    case 4: {
        // Both sides start at 1, so a resize never gives an empty screen.
        const QSize size(any(1, 300), any(1, 200));
        name = QStringLiteral("resize %1x%2").arg(size.width()).arg(size.height());
        return [size](TWaveScreen& s) { s.resize(size); };
    }
    case 5: {
        const int side = any(0, 3), v = any(-2, 12);
        name = QStringLiteral("border %1 := %2").arg(side).arg(v);
        return [=](TWaveScreen& s) {
            TScreenBorders& b = s.ScreenBorder();
            // v ranges from -2 to 12, so negative borders are set as well.
            side == 0 ? b.SetTop(v) : side == 1 ? b.SetBottom(v) : side == 2 ? b.SetLeft(v) : b.SetRight(v);
        };
    }
    case 6: {
        const int what = any(0, 6), v = any(0, 12);
        name = QStringLiteral("grid %1 := %2").arg(what).arg(v);
        return [=](TWaveScreen& s) {
            TScreenGrid& g = s.ScreenGrid();
            switch (what) {
            case 0: g.SetVerticalLineCount(v); break;
            case 1: g.SetHorizontalLineCount(v); break;
            case 2: g.SetVerticalAuxLineCount(v % 6); break;
            case 3: g.SetHorizontalAuxLineCount(v % 6); break;
            case 4: g.SetVerticalGridEnabled(v % 2); break;
            case 5: g.SetVerticalGridFix(v % 2); break;
            // The frequency takes multiples of 7.5, from 0 to 90.
            default: g.SetVerticalGridFrequenz(v * 7.5); break;
            }
        };
    }
    case 7: {
        const int what = any(0, 8), v = any(0, 40);
        name = QStringLiteral("trace %1 setting %2 := %3").arg(k).arg(what).arg(v);
        return [=](TWaveScreen& s) {
            TScreenWaveBuffer& t = Trace(s, k);
            switch (what) {
            case 0: t.SetSamplePerDiv(v + 1); break;
            case 1: t.SetSampleOffset(v * 10); break;
            case 2: t.SetAmplitudePerDiv(0.5 + v * 0.25); break;
            case 3: t.SetZeroLinePos(TScreenPos(v % 3)); break;
            case 4: t.SetEnabled(v % 4 != 0); break;
            case 5: t.SetMarkerOn(v % 5 == 0); break;
            case 6: t.SetWaveMode(v % 2 ? TPenMode::Xor : TPenMode::Copy); break;
            case 7: t.SetWaveColor(QColor::fromRgb(QRgb(0x10204 * v + 0x3F))); break;
            // Size 0 when v is 0, 7, 14, 21, 28 or 35; otherwise the buffer goes back to 500
            // samples.
            default: t.SetSize(v % 7 == 0 ? 0 : 500); break;
            }
        };
    }
    case 8: case 9: {
        // Samples are plain stores: some steps refresh afterwards, others leave it to the next
        // cursor move.
        const int first = any(0, 499), count = any(1, 40);
        // Values run from -10 to 10 in steps of one third.
        const double v = any(-30, 30) / 3.0;
        const bool refresh = any(0, 1);
        name = QStringLiteral("samples %1..+%2 of %3 := %4%5").arg(first).arg(count).arg(k).arg(v).arg(refresh ? ", refresh" : "");
        return [=](TWaveScreen& s) {
            for (int i = first; i < first + count; ++i)
                Trace(s, k).SetBuffer(i, v);
            if (refresh)
                s.Repaint();
        };
    }
    case 10: {
        const int what = any(0, 4), v = any(0, 5);
        name = QStringLiteral("cursor %1 := %2").arg(what).arg(v);
        return [=](TWaveScreen& s) {
            TScreenCursor& c = s.ScreenCursor();
            switch (what) {
            case 0: c.SetCursorStyle(TCursorStyle(v % 3)); break;
            case 1: c.SetMarkerEnabled(v % 2); break;
            case 2: c.SetMarkerStyle(TMarkerStyle(v % 2)); break;
            // v is passed through unchanged, so buffer numbers 3..5 are set too.
            case 3: c.SetWaveBufferNumber(v); break;
            default: c.SetEnabled(v != 0); break;
            }
        };
    }
    case 11: {
        const bool x = any(0, 1), y = any(0, 1);
        const int pos = any(-2, 510);
        name = QStringLiteral("snap %1 %2, PosX %3").arg(x).arg(y).arg(pos);
        return [=](TWaveScreen& s) {
            s.ScreenCursor().SetSnapToX(x);
            s.ScreenCursor().SetSnapToY(y);
            s.ScreenCursor().SetPosX(pos);
        };
    }
    // Cases 12 and 13: three changes are made while redraws are held, and the frame after they are
    // released must still match a full rebuild. With p = 500, sample 500 gets -10 and the grid
    // gets 1 + 500 % 11 = 6 lines.
    default: {
        name = QStringLiteral("held redraws around a cursor move and a sample store");
        const int p = any(0, 500);
        return [=](TWaveScreen& s) {
            s.SetUpdatesSuspended(true);
            s.ScreenCursor().SetPosMX(p);
            Trace(s, k).SetBuffer(p, -p / 50.0);
            s.ScreenGrid().SetHorizontalLineCount(1 + p % 11);
            s.SetUpdatesSuspended(false);
        };
    }
    }
}

// Fixed 160x90 screen with three 500-sample traces in Xor mode. The samples come from a generator
// of their own, so the test's generator in cachedFramesEqualFullRebuilds restarts the same seed
// for the steps.
void Prepare(TWaveScreen& s, quint32 seed)
{
    s.resize(160, 90);
    QRandomGenerator r(seed);
    const QColor colours[] = {QColor(255, 0, 0), QColor(0, 128, 0), QColor(0, 0, 255)};
    for (int k = 0; k < 3; ++k) {
        TScreenWaveBuffer& t = Trace(s, k);
        t.SetSize(500);
        for (int i = 0; i < 500; ++i)
            t.SetBuffer(i, r.bounded(-20, 21) / 2.0);
        t.SetSamplePerDiv(30);
        t.SetWaveColor(colours[k]);
        t.SetWaveMode(TPenMode::Xor);
        t.SetEnabled(true);
    }
    s.ScreenCursor().SetSnapToX(true);
    s.ScreenCursor().SetSnapToY(true);
    // Repaints, so the first frame the test takes already shows the prepared traces.
    s.Repaint();
}

// Everything PaintCursor leaves behind besides pixels.
QList<double> Readings(const TWaveScreen& s)
{
    // These are the readings taken after each step's Repaint. The test reads them again after
    // FullRebuild, whose PaintCursor call must leave the same values.
    const TScreenCursor& c = s.ScreenCursor();
    return {c.ValueX(), double(c.ValueY()), c.BufferA_X(), c.BufferB_X(), c.BufferC_X(),
            double(c.BufferA_Y()), double(c.BufferB_Y()), double(c.BufferC_Y()), double(c.PosMX())};
}

} // namespace

// The frame as a full rebuild draws it over the screen's current background.
QImage FullRebuild(TWaveScreen& s)
{
    // Works on a copy, so painting the traces leaves the screen's background untouched.
    QImage frame = s.background().copy();
    // Paints C first and A last, so A ends on top wherever Copy-mode traces overlap.
    for (int k = 2; k >= 0; --k) {
        if (Trace(s, k).Enabled())
            s.PaintWave(frame, Trace(s, k));
    }
    s.PaintCursor(frame);
    return frame;
}

class TestWaveScreenCache : public QObject {
    Q_OBJECT
private slots:
    void cachedFramesEqualFullRebuilds_data();
    void cachedFramesEqualFullRebuilds();
};
TINTARO_REGISTER_TEST(TestWaveScreenCache);

// Three seeds; each row runs 500 random steps.
void TestWaveScreenCache::cachedFramesEqualFullRebuilds_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::newRow("seed 1") << 1u;
    QTest::newRow("seed 20261212") << 20261212u;
    QTest::newRow("seed 77") << 77u;
}

void TestWaveScreenCache::cachedFramesEqualFullRebuilds()
{
    QFETCH(quint32, seed);
    QWidget panel;
    TWaveScreen s(&panel);
    Prepare(s, seed);
    // Same seed as Prepare, but a new generator, so the step sequence starts from the seed's first
    // value.
    QRandomGenerator r(seed);
    int changes = 0; // steps that changed the picture
    QImage last = s.frame();
    for (int n = 0; n < 500; ++n) {
        QString name;
        const Step step = RandomStep(r, name);
        step(s);
        // Repaints after every step, even one that has already refreshed itself.
        s.Repaint();
        const QList<double> readings = Readings(s);
        const QString where = QStringLiteral("seed %1, step %2: %3").arg(seed).arg(n).arg(name);
        QVERIFY2(s.frame() == FullRebuild(s), qPrintable(where));
        QVERIFY2(Readings(s) == readings, qPrintable(where));
        // The bool adds 0 or 1.
        changes += last != s.frame();
        last = s.frame();
    }
    QVERIFY(changes > 150); // the run changes the picture often
}

#include "test_wavescreencache.moc"
