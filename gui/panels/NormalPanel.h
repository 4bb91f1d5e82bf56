#pragma once

#include <QWidget>

class QCheckBox;
class QLineEdit;
class TCSpinEdit;
class TFlatButton;
class TRadioGroup;

// The "Normal" tab panel: the free 16-bit frame, the channel value fields, the
// operating mode and reset, and the marker switch of the wave screen.
class NormalPanel : public QWidget {
    Q_OBJECT
public:
    explicit NormalPanel(QWidget* parent = nullptr);

    // "Toggle" of the 16-bit frames.
    bool toggle() const;
    void setToggle(bool on);
    // The free 16-bit frame: "Befehl:" (the channel) and "Data:".
    int frameChannel() const;
    int frameData() const;
    void setFreeFrame(int channel, int data);
    // The channel value fields (0 red, 1 green, 2 blue).
    void setChannelValueText(int channel, int value);
    // Paints a channel value field now, or at the display's pace during a simulation tick.
    void repaintChannelValue(int channel);
    // The selected entry of "Modus:" (-1 when none).
    int selectedMode() const;

    // RG_Mode holds "Feste Farbe" and "Sequenz 1" .. "Sequenz <slotCount>" (the variant's slots).
    void setSequenceSlots(int slotCount);

signals:
    void freeFrameClicked();     // "Send RC5 (16Bit-Mode)"
    void sendValuesClicked();    // "Sende RGB-Werte"
    void setModeClicked();       // "Setze Modus"
    void storeModeClicked();     // "Modus speichern"
    void resetClicked();         // "Reset"
    // "Marker sichtbar" changed.
    void markerVisibleChanged(bool visible);

private:
    QLineEdit* valueEdit(int channel) const;

    QCheckBox* E_Toggle_CheckBox;
    TCSpinEdit* E_ADR_CSpinEdit;
    TCSpinEdit* E_DAT_CSpinEdit;
    TFlatButton* BT_RC5_16B_senden;
    QLineEdit* Red_Edit;
    QLineEdit* Green_Edit;
    QLineEdit* Blue_Edit;
    TFlatButton* BB_RC5_extended;
    TRadioGroup* RG_Mode;
    TFlatButton* BT_Setze_Mode;
    TFlatButton* BT_Mode_Speichern;
    TFlatButton* BB_Reset;
    QCheckBox* CB_MarkerEnabled;
};
