#pragma once

#include <QObject>

#include <array>
#include <cstdint>
#include <vector>

class PlaybackModel;
class PreviewArea;
class QCheckBox;
class QLineEdit;
class QScrollBar;
class SequenceDocument;
class TCSpinEdit;

// The checked sequence as three level traces on WaveScreen1 and a colour strip on
// RGB_LED_Balken1, sampled once per tick, with the zoom, the track bar range and the cursor.
//
// The cursor road goes through the playback position: a drag on the screen asks for the
// cursor's tick, the simulation steps the position, and the track bar shows it. A move of the
// track bar (by the user, by the position, or by its clamping to 0..TS_End) sets the position,
// moves the cursor there and copies the cursor's tick and levels to CursorPos_Edit and the three
// channel scroll bars, so all of them show one tick. The chain stops because a value set to
// what it already holds reports no change.
class WaveformPreview : public QObject {
    Q_OBJECT
public:
    struct Controls {
        PreviewArea* area = nullptr;                 // TrackBar1, RGB_LED_Balken1, WaveScreen1
        TCSpinEdit* CSpinEdit1 = nullptr;            // zoom: ticks per division
        QLineEdit* CursorPos_Edit = nullptr;
        std::array<QScrollBar*, 3> scrollBars{};     // ScrollBar_Red, _Green, _Blue: 255 - level
        QCheckBox* CB_MarkerEnabled = nullptr;
    };

    // Connects the controls' change signals to the handlers below. Reads the document's table
    // and tick cells; the playback position must outlive the preview.
    WaveformPreview(const SequenceDocument& document, PlaybackModel& playback, const Controls& controls,
                    QObject* parent = nullptr);

    // After every complete check: count steps before the end mark, tsEnd the last tick.
    // Samples all 65536 ticks of the three channels into the LED bar and the traces, sets
    // PlaybackEnd, the zoom and the track bar range, then redraws bar and screen once.
    void RebuildPreview(int count, int tsEnd);
    // Applies the zoom of CSpinEdit1 (values below 10 keep the previous zoom).
    void CSpinEdit1Change();
    // The screen's mouse move (after the screen moved its cursor): with the left button held,
    // copies the cursor tick and its three levels to the controls and asks for that position.
    void WaveScreen1MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, int X, int Y);
    // The track bar moved: the playback position and the cursor follow it.
    void TrackBar1Change();
    // "Marker sichtbar".
    void CB_MarkerEnabledClick();
    // A grid cell of the clock or a colour column became current: puts the marker on that
    // colour's trace (clock and red: A, green: B, blue: C) at the row's tick.
    void ShowStepMarker(int column, int row);

private:
    // The cursor's tick and levels into CursorPos_Edit and the scroll bars, then the tick as
    // the playback position.
    void followCursor();
    // The position changed: the track bar shows it (its change handler does the rest).
    void showPosition(std::uint32_t position);

    const SequenceDocument& m_document;
    PlaybackModel& m_playback;
    Controls m_c;
    std::vector<std::uint8_t> m_levels; // one channel's samples during a rebuild
};
