#include "preview/WaveformPreview.h"

#include "preview/PreviewArea.h"
#include "sequence/DecimalText.h"
#include "document/PlaybackModel.h"
#include "document/SequenceDocument.h"
#include "widgets/PaintPace.h"
#include "widgets/RgbLedBar.h"
#include "widgets/WaveScreen.h"

#include <QSlider>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

namespace {
// Traces A, B and C: red, green and blue.
constexpr TScreenWaveBuffer& (TWaveScreen::*Traces[])() = {&TWaveScreen::WaveBufferA, &TWaveScreen::WaveBufferB,
                                                           &TWaveScreen::WaveBufferC};

// The zoom below which CSpinEdit1 keeps the previous one.
constexpr int MinimumZoom = 10;
// The screen's divisions across: a zoom of Z shows ticks 0..10Z.
constexpr int Divisions = 10;

// A trace value truncated toward zero, reduced to its low 8 bits. The traces only ever hold
// bytes read back from the LED bar; anything else still converts without overflow.
int levelByte(double value)
{
    if (!(value > -1.0e9 && value < 1.0e9))
        return 0;
    return static_cast<int>(value) & 0xFF;
}
} // namespace

WaveformPreview::WaveformPreview(const SequenceDocument& document, PlaybackModel& playback,
                                 PreviewArea& area, QObject* parent)
    : QObject(parent), m_document(document), m_playback(playback), m_area(area)
{
    connect(&m_playback, &PlaybackModel::positionChanged, this, &WaveformPreview::showPosition);
    connect(m_area.TrackBar1, &QSlider::valueChanged, this, [this] { TrackBar1Change(); });
    connect(m_area.WaveScreen1, &TWaveScreen::OnMouseMove, this, &WaveformPreview::WaveScreen1MouseMove);
}

void WaveformPreview::RebuildPreview(int count, int tsEnd)
{
    TWaveScreen& screen = *m_area.WaveScreen1;
    TRGB_LED_Balken& bar = *m_area.RGB_LED_Balken1;
    // The zoom's three trace settings and the cursor moves each redraw the screen with the
    // old samples; the redraw after the sampling is the one that counts.
    screen.SetUpdatesSuspended(true);
    // TS_End as its control holds it.
    const int end = std::clamp(tsEnd, 0, PreviewArea::Samples - 1);

    // TS_End / 10 rounded up; the spin edit clamps it to its range.
    emit zoomRequested((end + 9) / 10);
    applyZoom();

    // One sample per tick, channel by channel. Neither widget redraws here.
    m_levels.resize(PreviewArea::Samples);
    const auto sample = [&](ColourChannel colour, TScreenWaveBuffer& trace, auto setBar) {
        // The levels come as bytes, as the bar keeps them (modulo 256). A local pointer: the
        // bar's byte stores cannot change it, so it is not reloaded after each one.
        const std::uint8_t* const levels = m_levels.data();
        LevelsForTicks(m_document.table().curve(colour), count, 0, std::size_t(PreviewArea::Samples), m_levels.data());
        for (int i = 0; i < PreviewArea::Samples; ++i)
            setBar(i, levels[i]);
        // Each trace takes what its bar array holds: the same bytes. Bounded by the trace's
        // size, the store's own range check is known to pass and the loop is vectorised.
        const int samples = std::min(trace.Size(), PreviewArea::Samples);
        for (int i = 0; i < samples; ++i)
            trace.SetBuffer(i, double(levels[i]));
    };
    sample(Red, screen.WaveBufferA(), [&](int i, int v) { bar.SetBufferR(i, v); });
    sample(Green, screen.WaveBufferB(), [&](int i, int v) { bar.SetBufferG(i, v); });
    sample(Blue, screen.WaveBufferC(), [&](int i, int v) { bar.SetBufferB(i, v); });

    // The range follows the sequence. The model moves a position beyond the new end to it,
    // and the track bar, the cursor and the channel values follow. This comes after the
    // sampling so that the values copied are those of the sequence just checked.
    m_playback.setEnd(static_cast<std::uint32_t>(end));
    m_area.TrackBar1->setMaximum(end);

    bar.Repaint();
    screen.Repaint();
    screen.SetUpdatesSuspended(false);
}

void WaveformPreview::CSpinEdit1Change(int zoom)
{
    m_zoom = zoom;
    applyZoom();
}

void WaveformPreview::applyZoom()
{
    const int zoom = m_zoom;
    if (zoom < MinimumZoom)
        return;
    TWaveScreen& screen = *m_area.WaveScreen1;
    for (auto trace : Traces)
        (screen.*trace)().SetSamplePerDiv(zoom);
    m_area.TrackBar1->setTickInterval(zoom);
    m_area.RGB_LED_Balken1->SetView(Divisions * zoom);
}

void WaveformPreview::WaveScreen1MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers, int, int)
{
    if (buttons.testFlag(Qt::LeftButton))
        followCursor();
}

void WaveformPreview::followCursor()
{
    const TScreenCursor& cursor = m_area.WaveScreen1->ScreenCursor();
    const int tick = cursor.PosMX();
    emit cursorTickChanged(tick);

    // Each scroll bar that actually moves runs its change handler: value field, LED, live send.
    const double values[3] = {cursor.BufferA_X(), cursor.BufferB_X(), cursor.BufferC_X()};
    for (int ch = 0; ch < 3; ++ch)
        emit channelPositionRequested(ch, 255 - levelByte(values[ch]));

    // The model clamps the tick to 0..PlaybackEnd; a change moves the track bar, whose change
    // handler brings the cursor and the fields to the clamped tick. When the clamped position
    // is where the model already stood no change comes, so the cursor is brought back here;
    // otherwise a drag past the end with the position already at the end would leave the
    // cursor and the fields beyond it.
    const std::uint32_t before = m_playback.position();
    m_playback.setPosition(tick);
    if (m_playback.position() == before && std::int64_t(before) != tick)
        moveCursorTo(before);
}

void WaveformPreview::showPosition(std::uint32_t position)
{
    if (PaintPace::held()) {
        // A playback tick: the channel values (and with "Senden" the module) follow now, the
        // track bar, the cursor and CursorPos_Edit at the display's next paint.
        m_cursorStale = true;
        TWaveScreen& screen = *m_area.WaveScreen1;
        const TScreenCursor& cursor = screen.ScreenCursor();
        const double shown[3] = {cursor.BufferA_X(), cursor.BufferB_X(), cursor.BufferC_X()};
        for (int ch = 0; ch < 3; ++ch) {
            // What the cursor reads at that tick: the trace's sample, the last one beyond it.
            const TScreenWaveBuffer& trace = (screen.*Traces[ch])();
            const double value = trace.Size() > 0
                                     ? trace.GetBuffer(static_cast<int>(std::min<std::uint32_t>(
                                           position, static_cast<std::uint32_t>(trace.Size() - 1))))
                                     : shown[ch];
            emit channelPositionRequested(ch, 255 - levelByte(value));
        }
        return;
    }
    showOnTrackBar(position);
}

void WaveformPreview::showOnTrackBar(std::uint32_t position)
{
    m_cursorStale = false;
    m_area.TrackBar1->setValue(static_cast<int>(std::min<std::uint32_t>(position, INT_MAX)));
}

void WaveformPreview::showCursor()
{
    if (m_cursorStale)
        showOnTrackBar(m_playback.position());
}

void WaveformPreview::TrackBar1Change()
{
    m_playback.setPosition(m_area.TrackBar1->value());
    moveCursorTo(m_playback.position());
}

void WaveformPreview::moveCursorTo(std::uint32_t position)
{
    // Re-reads the three levels and redraws; nothing when the cursor already stands there.
    m_area.WaveScreen1->ScreenCursor().SetPosMX(static_cast<int>(std::min<std::uint32_t>(position, INT_MAX)));
    followCursor();
}

void WaveformPreview::CB_MarkerEnabledClick(bool checked)
{
    m_area.WaveScreen1->ScreenCursor().SetMarkerEnabled(checked);
}

void WaveformPreview::ShowStepMarker(int column, int row)
{
    int trace = 0;
    switch (column) {
    case SequenceGridModel::ColClock:
    case SequenceGridModel::ColRed:
        trace = 1;
        break;
    case SequenceGridModel::ColGreen:
        trace = 2;
        break;
    case SequenceGridModel::ColBlue:
        trace = 3;
        break;
    default:
        return;
    }
    TScreenCursor& cursor = m_area.WaveScreen1->ScreenCursor();
    // Another trace resets the marker; it is set again at once.
    cursor.SetWaveBufferNumber(trace);
    qint32 tick = 0;
    if (!readDecimal32(m_document.grid().cell(SequenceGridModel::ColTicks, row), tick))
        tick = 0;
    cursor.SetPosX(tick);
    m_area.WaveScreen1->Repaint();
}
