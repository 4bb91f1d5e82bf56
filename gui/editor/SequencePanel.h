#pragma once

#include <QWidget>

class QComboBox;
class QProgressBar;
class SequenceDocument;
class TCSpinEdit;
class TFlatButton;

// The "Sequenz" tab panel: check, slot and follow-up, upload with its three
// commit buttons, the percentages of the LED output and the pacing values. The caption of
// the check button, the two lists and the percentages show the sequence document and write
// into it.
class SequencePanel : public QWidget {
    Q_OBJECT
public:
    explicit SequencePanel(SequenceDocument& document, QWidget* parent = nullptr);

    // The slot and follow-up lists hold "Sequenz 1" .. "Sequenz <slotCount>" (the variant's slots).
    void setSequenceSlots(int slotCount);

    // The pacing fields "Wartezeit:" and "Wiederholungen:".
    void setRepeatDelay(int ms);
    void setRepeatCount(int count);

    // Step 2 and 3 of the upload, views of the uploader's UploadProgress. `now` repaints at
    // once: the upload keeps the thread busy between its event pumps.
    void setUploadEnabled(bool enabled);
    void setUploadCaption(const QString& caption, bool now);
    void setProgress(int value, bool now);
    void setCommitEnabled(bool enabled);
    // "Abbruch" alone: it ends an upload's wait for a transmitter that another program holds.
    void setAbandonEnabled(bool enabled);

signals:
    void checkClicked();          // "Prüfen / Übernehmen"
    void uploadClicked();         // "Übertragen"
    void storeClicked();          // "Speichern"
    void playClicked();           // "Abspielen"
    void abandonClicked();        // "Abbruch"
    void repeatDelayChanged(int ms);
    void repeatCountChanged(int count);

private:
    void bindToDocument(SequenceDocument& document);
    TCSpinEdit* percent(int channel) const;

    TFlatButton* BB_SequenzPruefen;
    QComboBox* CB_SequenzProgNummer;
    QComboBox* CB_SequenzFolgeProgNummer;
    TFlatButton* BB_SequenzSenden;
    QProgressBar* ProgressBar1;
    TFlatButton* BB_SequenzAbspielen;
    TFlatButton* BB_SequenzSpeichern;
    TFlatButton* BB_SequenzAbbruch;
    TCSpinEdit* Red_Pro_CSpinEdit;
    TCSpinEdit* Green_Pro_CSpinEdit;
    TCSpinEdit* Blue_Pro_CSpinEdit;
    TCSpinEdit* CSE_Delay;
    TCSpinEdit* CSE_Repeat;
};
