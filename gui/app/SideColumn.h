#pragma once

#include "sequence/RgbFile.h"

#include <QColor>
#include <QWidget>

#include <array>

class QCheckBox;
class QFrame;
class QLineEdit;
class QRadioButton;
class SequenceDocument;
class TCSpinEdit;
class TRGB_LED;

// The narrow column between the sliders and the tab panels: module variant (a view of the
// sequence document's variant), live sending, simulation with its interval, cursor tick,
// the on-screen LED and the hidden zoom field. Other areas reach it only through the
// signals and slots below.
class SideColumn : public QWidget {
    Q_OBJECT
public:
    SideColumn(SequenceDocument& document, QWidget* parent = nullptr);

    bool liveSending() const;          // "Senden"
    bool simulationRunning() const;    // "Simulation"
    int simulationInterval() const;    // CSpinEdit2, ms per simulated tick
    int zoom() const;                  // CSpinEdit1, ticks per division

public slots:
    // Unchecks "Simulation" (its change reports as a user's click does).
    void stopSimulation();
    void showColour(const QColor& colour);
    void showCursorTick(int tick);
    // The zoom field holds the value within 1..6554; a change reports zoomChanged.
    void setZoom(int zoom);

signals:
    void liveSendingChanged(bool on);
    void simulationChanged(bool running);
    void simulationIntervalChanged(int ms);
    void zoomChanged(int zoom);

private:
    QFrame* Panel6;
    std::array<QRadioButton*, 3> m_variantButtons;   // RB_ATtiny85, RB_ATtiny45, RB_ATtiny45_S
    QCheckBox* Senden_CheckBox;
    QCheckBox* CB_Simulation;
    TCSpinEdit* CSpinEdit2;
    QLineEdit* CursorPos_Edit;
    TRGB_LED* RGB_LED;
    TCSpinEdit* CSpinEdit1;
};
