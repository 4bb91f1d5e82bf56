#pragma once

#include <QWidget>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QTimer;
class TCSpinEdit;
class TFlatButton;
class Transmitter;

// The top-left area: transmitter name, status line, and the RC5 handset (address,
// command, keypad, "Send RC5", repeat sending every 50 ms).
class KeypadPanel : public QWidget {
    Q_OBJECT
public:
    KeypadPanel(Transmitter& transmitter, QWidget* parent = nullptr);

    // The transmitter's name on "USB-Gerätename:", as the discovery finds it.
    void showDeviceName(const QString& text);
    // The transmitter's shared bit for standard frames, as another program left it. Kept
    // while the 50 ms repeat runs: its frames repeat one command with one bit.
    void showSharedToggle(bool standard);
    // A choice of transmitter on the device label's context menu (the virtual one).
    void addDeviceAction(QAction* action);

    // Shows the outcome of a send and repaints the field at once.
    void showStatus(const QString& text);

    void Button_Nr_Click(TFlatButton* sender);
    // "Send RC5"; a send started by Timer1 keeps the toggle.
    void RC5_ButtonClick(QObject* sender);
    void CheckBox_50msClick();
    void Timer1Timer();

private:
    QLabel* Geraet_Label;
    QLineEdit* Error_Edit;
    QCheckBox* Toggle_CheckBox;
    QCheckBox* CheckBox_50ms;
    TCSpinEdit* ADR_CSpinEdit;
    TCSpinEdit* CMD_CSpinEdit;
    QList<TFlatButton*> keypad;   // in table order
    TFlatButton* RC5_Button;
    QTimer* Timer1;

    Transmitter& m_transmitter;
};
