/*
 * Implements the setters of the wave screen's property holders. Each setter compares the new value
 * with the stored one and stores it only when it differs. It then calls the owning TWaveScreen:
 * PaintBackground first, when the change alters the cached background, and Repaint after that.
 * Trace setters go through Refresh, which marks the trace as modified so the screen draws it again
 * instead of reusing its last drawing. The cursor reads values and indexes from the three traces,
 * clamping each index to that trace's size.
 */
#include "widgets/WaveScreenProps.h"

#include "widgets/WaveScreen.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <numbers>

// --- TScreenBorders: a change rebuilds the background, then refreshes.

void TScreenBorders::Set(int& field, int value)
{
    // An equal value returns early, so setting the same border again does not rebuild the
    // background. The rebuild comes before Repaint so that the repaint already uses the new plot
    // area.
    if (field != value) {
        field = value;
        m_screen.PaintBackground();
        m_screen.Repaint();
    }
}

void TScreenBorders::SetTop(int value) { Set(m_top, value); }
void TScreenBorders::SetBottom(int value) { Set(m_bottom, value); }
void TScreenBorders::SetLeft(int value) { Set(m_left, value); }
void TScreenBorders::SetRight(int value) { Set(m_right, value); }

// --- TScreenColors: a change only refreshes (see the class comment).

void TScreenColors::Set(QRgb& field, const QColor& color)
{
    // The comparison uses the stored QRgb form, so two colours that convert to the same value
    // cause no refresh.
    const QRgb value = OpaqueRgb(color);
    if (field != value) {
        field = value;
        m_screen.Repaint();
    }
}

void TScreenColors::SetGrid(const QColor& color) { Set(m_grid, color); }
void TScreenColors::SetBackground(const QColor& color) { Set(m_background, color); }
void TScreenColors::SetAuxGrid(const QColor& color) { Set(m_auxGrid, color); }

// --- TScreenGrid: a change rebuilds the background, then refreshes.

template <typename T> void TScreenGrid::Set(T& field, T value)
{
    if (field != value) {
        field = value;
        m_screen.PaintBackground();
        m_screen.Repaint();
    }
}

// Zero is stored as given and means no lines: ForEachGridStep visits nothing for n <= 0, and
// TraceScale returns 0.
void TScreenGrid::SetVerticalLineCount(int value) { Set(m_verticalLineCount, value < 0 ? 10 : value); }
void TScreenGrid::SetHorizontalLineCount(int value) { Set(m_horizontalLineCount, value < 0 ? 10 : value); }
void TScreenGrid::SetVerticalAuxLineCount(int value) { Set(m_verticalAuxLineCount, std::max(value, 0)); }
void TScreenGrid::SetHorizontalAuxLineCount(int value) { Set(m_horizontalAuxLineCount, std::max(value, 0)); }
void TScreenGrid::SetVerticalGridEnabled(bool value) { Set(m_verticalGridEnabled, value); }
void TScreenGrid::SetHorizontalGridEnabled(bool value) { Set(m_horizontalGridEnabled, value); }
void TScreenGrid::SetVerticalGridFix(bool value) { Set(m_verticalGridFix, value); }
void TScreenGrid::SetVerticalGridFrequenz(double value) { Set(m_verticalGridFrequenz, value); }
void TScreenGrid::SetVerticalValuePerSample(double value) { Set(m_verticalValuePerSample, value); }

// --- TScreenWaveBuffer

void TScreenWaveBuffer::Refresh()
{
    // The flag is set before Repaint so that the repaint draws this trace again rather than
    // keeping its earlier drawing.
    m_modified = true;
    m_screen.Repaint();
}

void TScreenWaveBuffer::SetSize(int size)
{
    // An equal size returns here and keeps the current samples; only a real change replaces them.
    if (size < 0 || size == Size()) {
        return;
    }
    std::vector<double>(static_cast<std::size_t>(size), 0.0).swap(m_samples); // frees the old samples
    if (m_demoOn) {
        FillDemo();
    }
    // An offset beyond the new end would index past the samples: keep it inside.
    const int offset = std::clamp(m_sampleOffset, 0, std::max(size - 1, 0));
    // The background is rebuilt only when the offset actually moved, because the value-tied grid
    // columns depend on it.
    if (offset != m_sampleOffset) {
        m_sampleOffset = offset;
        m_screen.PaintBackground();
    }
    Refresh();
}

void TScreenWaveBuffer::FillDemo()
{
    // Example: with 1000 samples and periods 7, sample i is sin(2π·7·i/1000), so the last sample
    // stops one step short of closing the seventh period. An empty buffer skips the loop, so n = 0
    // is never divided by.
    const int periods = static_cast<int>(QRandomGenerator::global()->bounded(20)) + 5;
    const double n = static_cast<double>(m_samples.size());
    for (std::size_t i = 0; i < m_samples.size(); ++i) {
        m_samples[i] = std::sin(2.0 * std::numbers::pi * periods * static_cast<double>(i) / n);
    }
}

void TScreenWaveBuffer::SetDemo(bool on)
{
    m_demoOn = on; // always, without comparing
    if (on) {
        FillDemo();
    } else {
        // Zeros replace the content, but the size is kept.
        std::fill(m_samples.begin(), m_samples.end(), 0.0);
    }
    Refresh();
}

void TScreenWaveBuffer::SetAmplitudePerDiv(double value)
{
    const double stored = (value > 0.0) ? value : 1.0; // NaN too
    if (stored != m_amplitudePerDiv) {
        m_amplitudePerDiv = stored;
        Refresh();
    }
}

void TScreenWaveBuffer::SetSamplePerDiv(int value)
{
    // Example: 0 or -5 is stored as 1, so the stored value is always at least 1.
    const int stored = std::max(value, 1);
    if (stored != m_samplePerDiv) {
        m_samplePerDiv = stored;
        m_screen.PaintBackground(); // value-tied grid lines depend on it
        Refresh();
    }
}

void TScreenWaveBuffer::SetSampleOffset(int value)
{
    // For an empty buffer the range is 0..0, so the offset becomes 0. Example: with Size 100, a
    // value of 250 is stored as 99.
    const int stored = std::clamp(value, 0, std::max(Size() - 1, 0));
    if (stored != m_sampleOffset) {
        m_sampleOffset = stored;
        m_screen.PaintBackground();
        Refresh();
    }
}

void TScreenWaveBuffer::SetWaveColor(const QColor& color)
{
    const QRgb value = OpaqueRgb(color);
    if (value != m_waveColor) {
        m_waveColor = value;
        Refresh();
    }
}

void TScreenWaveBuffer::SetWaveMode(TPenMode mode)
{
    if (mode != m_waveMode) {
        m_waveMode = mode;
        Refresh();
    }
}

void TScreenWaveBuffer::SetZeroLinePos(TScreenPos pos)
{
    if (pos != m_zeroLinePos) {
        m_zeroLinePos = pos;
        Refresh();
    }
}

void TScreenWaveBuffer::SetEnabled(bool value)
{
    if (value != m_enabled) {
        m_enabled = value;
        Refresh();
    }
}

void TScreenWaveBuffer::SetMarkerOn(bool value)
{
    if (value != m_markerOn) {
        m_markerOn = value;
        Refresh();
    }
}

// --- TScreenCursor

TScreenCursor::TScreenCursor(TWaveScreen& screen) : m_screen(screen) {}

void TScreenCursor::SetCursorStyle(TCursorStyle style)
{
    if (style != m_cursorStyle) {
        m_cursorStyle = style;
        m_screen.Repaint();
    }
}

void TScreenCursor::SetPosMX(int position)
{
    if (position == m_posMX) {
        return;
    }
    m_posMX = position;
    // Every trace is read at the same index, and ReadBuffers clamps it per trace. Example: for a
    // 50-sample trace, position 80 reads index 49. The signal is emitted after the repaint, with
    // readings that are already current.
    ReadBuffers([position](std::size_t, const TScreenWaveBuffer&) { return position; });
    m_screen.Repaint();
    emit m_screen.OnChangeCursorValue(this);
}

void TScreenCursor::SetWaveBuffer()
{
    const int number = m_waveBufferNumber;
    // Any number other than 2 or 3 selects trace A.
    m_waveBuffer = number == 3 ? &m_screen.WaveBufferC() : number == 2 ? &m_screen.WaveBufferB() : &m_screen.WaveBufferA();
}

void TScreenCursor::ReadMarker()
{
    const TScreenWaveBuffer& trace = WaveBuffer();
    // The reset PosX of -1 clamps to 0. On an empty trace the index is 0 and GetBuffer returns
    // 0.0.
    const int index = std::clamp(m_posX, 0, std::max(trace.Size() - 1, 0));
    m_valueX = trace.GetBuffer(index);
    m_valueY = index;
}

bool TScreenCursor::ReadBuffers(const PositionOf& positionOf)
{
    const TScreenWaveBuffer* traces[] = {&m_screen.WaveBufferA(), &m_screen.WaveBufferB(), &m_screen.WaveBufferC()};
    bool any = false;
    for (std::size_t k = 0; k < 3; ++k) {
        const TScreenWaveBuffer& trace = *traces[k];
        // A trace without samples keeps its previous readings in m_bufferX and m_bufferY.
        if (trace.Size() == 0) {
            continue;
        }
        any = true;
        // Size() is at least 1 here, so the clamp range is never empty.
        const int index = std::clamp(positionOf(k, trace), 0, trace.Size() - 1);
        m_bufferX[k] = trace.GetBuffer(index);
        m_bufferY[k] = index;
    }
    return any;
}

bool TScreenCursor::ReadBuffersAgain()
{
    // Reads again at the indexes stored by the last read, so the values follow changed samples
    // without moving the cursor.
    return ReadBuffers([this](std::size_t k, const TScreenWaveBuffer&) { return m_bufferY[k]; });
}

void TScreenCursor::SetEnabled(bool value)
{
    if (value != m_enabled) {
        m_enabled = value;
        m_screen.Repaint();
    }
}

void TScreenCursor::SetMarkerEnabled(bool value)
{
    if (value != m_markerEnabled) {
        m_markerEnabled = value;
        m_screen.Repaint();
    }
}

void TScreenCursor::SetMarkerStyle(TMarkerStyle style)
{
    if (style != m_markerStyle) {
        m_markerStyle = style;
        m_screen.Repaint();
    }
}

void TScreenCursor::SetWaveBufferNumber(int number)
{
    // The number is normalised before the comparison, so passing 7 while trace A is selected
    // changes nothing.
    if (number < 1 || number > 3) {
        number = 1;
    }
    if (number != m_waveBufferNumber) {
        m_waveBufferNumber = number;
        m_posX = -1; // the marker starts over on the new trace
        m_posY = 0;
        m_valueX = 0.0;
        m_valueY = 0;
        // Only repoints WaveBuffer at the new trace; it does not redraw or read.
        SetWaveBuffer();
    }
}
