#pragma once

#include <QKeySequence>
#include <QList>
#include <QWidget>

#include <utility>

class Prompts;
class QAction;
class QKeyEvent;
class QPoint;
class QLabel;
class QLineEdit;
class QRadioButton;
class SequenceDocument;
class SequenceGridModel;
class SequenceGridView;
class TCSpinEdit;
class TFlatButton;
class TimeDisplay;

// The right column: time display format, tick length and repeat count, the
// colour-column rotation buttons, the sequence grid and the hidden Count/TS_End,
// with the grid editor's handlers. Its fields and the grid show the sequence document
// and write into it. The main window connects the check (runCheck),
// the step marker of the preview (ShowStepMarker) and the prompts.
class SequenceEditor : public QWidget {
    Q_OBJECT
public:
    // The column's left edge in the window at the design size; the grid stands at 752.
    static constexpr int DesignLeft = 744;
    // The column's height at the window's design size, where the grid is 630 px high.
    static constexpr int DesignHeight = 756;

    // The radio buttons "absolut"/"relativ" show the time display mode and set it.
    SequenceEditor(SequenceDocument& document, TimeDisplay& timeDisplay, QWidget* parent = nullptr);

    // The modal interactions: the time dialog and the conversion error display.
    void setPrompts(Prompts* prompts) { m_prompts = prompts; }
    // Rewrites the clock-time column from the tick column in the time display mode.
    void RG_ZeitClick();
    // Speed_CSpinEdit or CSE_PlayMode changed: shows the effective tick length (the document
    // keeps Speed even) and refreshes the clock-time column.
    void Speed_CSpinEditChange();
    // The user changed the text of cell (col, row) in the cell editor; it is stored already.
    void Sequenz_StringGridSetEditText(int col, int row);
    // The user selected cell (col, row) by click or keyboard.
    void Sequenz_StringGridClick(int col, int row);
    // Rotation of the colour column named by the button's Tag, down or up.
    void BT_Red_DownClick(TFlatButton* sender);
    void BT_Red_UpClick(TFlatButton* sender);

    // Where editing stands, for the commands of the menu "Bearbeiten": the current step row
    // (1..MaxSteps, 0 when there is none) and column, and the rows the selection spans (the
    // current row without a range).
    int currentRow() const;
    int currentColumn() const;
    std::pair<int, int> selectedRows() const;
    // The selected cells as (column, row), step rows 1..MaxSteps only; the current cell when
    // nothing is selected.
    QList<QPoint> selectedCells() const;
    // The grid's context menu: these actions.
    void setGridContextMenu(const QList<QAction*>& actions);
    // Closes the cell editor if one is open; its text is in the cell already.
    void closeCellEditor();
    // Ends every edit in progress: the cell editor closes, a header field being typed in
    // shows the value it holds.
    void finishEdits();
    // Keys an open cell editor or a header field leaves to the window's actions (undo and
    // redo), which a line edit would otherwise take for its own text history. An open cell
    // editor also leaves Paste to the window when the clipboard holds steps, and Copy and Cut
    // when none of its text is selected.
    void setWindowKeys(const QList<QKeySequence>& keys) { m_windowKeys = keys; }

signals:
    // The sequence check (BB_SequenzPruefenClick) that every edit and rotation runs.
    void runCheck();
    // Moves the wave screen's step marker to a row: (column, row) of the selected cell.
    void ShowStepMarker(int column, int row);
    // The current cell moved or the cell editor closed: an edit of a cell is complete.
    void cellEditEnded();
    // The current cell moved.
    void currentCellChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isCellEditor(const QLineEdit* line) const;
    bool leftToWindow(const QKeyEvent* key, const QObject* field) const;
    int maxSteps() const;
    int speed() const;
    void check();
    // The time dialog for row `row`; false when the relative conversion stopped with an error.
    bool editTimeCell(int row);
    // Writes the clock column (inside the edit that runs it).
    void refreshTimeColumn();
    void rotate(TFlatButton* sender, bool down);

    QRadioButton* RB_Absolut;
    QRadioButton* RB_Relativ;
    TCSpinEdit* Speed_CSpinEdit;
    QLabel* LB_Intervall_real;
    TCSpinEdit* CSE_PlayMode;
    TFlatButton* BT_Red_Up;
    TFlatButton* BT_Red_Down;
    TFlatButton* BT_Green_Up;
    TFlatButton* BT_Green_Down;
    TFlatButton* BT_Blue_Up;
    TFlatButton* BT_Blue_Down;
    SequenceGridView* Sequenz_StringGrid;
    TCSpinEdit* TSEnd_CSpinEdit;
    TCSpinEdit* Count_CSpinEdit;

    SequenceDocument& m_document;
    TimeDisplay& m_timeDisplay;
    const SequenceGridModel& m_model;
    Prompts* m_prompts = nullptr;
    QList<QKeySequence> m_windowKeys;
};
