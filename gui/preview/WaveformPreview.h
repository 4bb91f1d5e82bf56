#pragma once

#include <QObject>

#include <array>
#include <cstdint>
#include <vector>

class PlaybackModel;
class PreviewArea;
class SequenceDocument;

// The checked sequence as three level traces on WaveScreen1 and a colour strip on
// RGB_LED_Balken1, sampled once per tick, with the zoom, the track bar range and the cursor.
//
// The cursor road goes through the playback position, which the model keeps in 0..TS_End: a
// drag on the screen asks for the cursor's tick, the simulation steps the position, and the
// track bar shows it. A move of the track bar (by the user or by the position) sets the
// position, moves the cursor there and copies the cursor's tick and levels to CursorPos_Edit
// and the three channel scroll bars, so all of them show one tick. The chain stops because a
// value set to what it already holds reports no change. A paced playback tick (PaintPace::held)
// moves only the channel values, which send; the track bar, the cursor and CursorPos_Edit
// follow when the frame pacer calls showCursor before the display's next paint.
class WaveformPreview : public QObject {
    Q_OBJECT
public:
    // Drives the area's TrackBar1, RGB_LED_Balken1 and WaveScreen1. Reads the document's table
    // and tick cells; the playback position must outlive the preview.
    WaveformPreview(const SequenceDocument& document, PlaybackModel& playback, PreviewArea& area,
                    QObject* parent = nullptr);

    // After every complete check: count steps before the end mark, tsEnd the last tick.
    // Samples all 65536 ticks of the three channels into the LED bar and the traces, sets
    // PlaybackEnd, the zoom and the track bar range, then redraws bar and screen once.
    void RebuildPreview(int count, int tsEnd);
    // The zoom field (CSpinEdit1) changed: applies its value (below 10 keeps the previous zoom).
    void CSpinEdit1Change(int zoom);
    // The screen's mouse move (after the screen moved its cursor): with the left button held,
    // copies the cursor tick and its three levels to the controls and asks for that position.
    void WaveScreen1MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, int X, int Y);
    // The track bar moved: the playback position and the cursor follow it.
    void TrackBar1Change();
    // Brings the track bar, the cursor and CursorPos_Edit up to the playback position after
    // paced ticks (PaintPace::held), which moved only the position and the channel values.
    void showCursor();
    // "Marker sichtbar".
    void CB_MarkerEnabledClick(bool checked);
    // A grid cell of the clock or a colour column became current: puts the marker on that
    // colour's trace (clock and red: A, green: B, blue: C) at the row's tick.
    void ShowStepMarker(int column, int row);

signals:
    // The zoom field is to hold this value (ticks per division); it reports back its change.
    void zoomRequested(int zoom);
    // The cursor's tick, for CursorPos_Edit.
    void cursorTickChanged(int tick);
    // A channel scroll bar is to stand at 255 - level.
    void channelPositionRequested(int channel, int position);

private:
    void applyZoom();
    // The cursor's tick and levels into CursorPos_Edit and the scroll bars, then the tick as
    // the playback position.
    void followCursor();
    // The cursor to the position, then followCursor.
    void moveCursorTo(std::uint32_t position);
    // The track bar to the position (its change handler does the rest).
    void showOnTrackBar(std::uint32_t position);
    // The position changed: the track bar shows it (its change handler does the rest).
    void showPosition(std::uint32_t position);

    const SequenceDocument& m_document;
    PlaybackModel& m_playback;
    PreviewArea& m_area;
    int m_zoom = 300;   // as the zoom field holds it
    std::vector<std::uint8_t> m_levels; // one channel's samples during a rebuild
    bool m_cursorStale = false;         // paced ticks moved the position past the views
};
