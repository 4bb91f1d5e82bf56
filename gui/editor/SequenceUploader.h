#pragma once

#include "document/UploadProgress.h"
#include "protocol/Upload.h"

#include <QObject>
#include <QPointer>

#include <functional>

class SequenceDocument;
class SequencePanel;
class Transmitter;
class TransmitterJob;

// The upload of the sequence panel (step 2, "Übertragen") and its three commit buttons
// (step 3, "Abspielen", "Speichern", "Abbruch") around an UploadSession, which sends the
// sequence document's table and header values byte by byte, each read when its byte is due.
// Where the upload stands lives in an UploadProgress; the progress bar and the four buttons
// are views of it. The session lets pending events through once per step, so the window stays
// operable while it runs; the uploader connects the four buttons itself.
class SequenceUploader : public QObject {
    Q_OBJECT
public:
    struct Services {
        std::function<int()> moduleIndex;     // ModuleIndex, low 8 bits
        std::function<void()> processEvents;  // lets pending user-interface events through
        // One pause of the wait for a transmitter that another program holds, with the events
        // let through; empty: 50 ms of the event loop.
        std::function<void()> waitBusy;
    };

    SequenceUploader(Transmitter& transmitter, const SequenceDocument& document, SequencePanel& panel, Services services,
                     QObject* parent = nullptr);

    // True while an upload runs (between its start and the end of its frames).
    bool busy() const { return m_busy; }
    // The stage and the frames sent, which the bar and the buttons show.
    UploadProgress& progress() const { return *m_progress; }

    void BB_SequenzSendenClick();
    void BB_SequenzSpeichernClick();
    void BB_SequenzAbspielenClick();
    void BB_SequenzAbbruchClick();

signals:
    // The upload stops a running playback simulation first.
    void simulationStopRequested();

protected:
    // Notes the main window's close, which ends a running upload at its next event pump.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The buttons of steps 2 and 3 for a stage.
    void showStage(UploadProgress::Stage stage);
    // Sends a commit button's frames with the step-3 buttons disabled, then returns to Ready.
    void commit(protocol::CommitStep step);
    // After the window was closed in the middle: back to Ready without a checksum.
    void abandonTransfer();
    // Waits until the job holds the transmitter; false when "Abbruch" or the window's close
    // ended the wait, or this object went meanwhile (then nothing of it may be touched).
    bool waitForTransmitter(TransmitterJob& held, const QPointer<SequenceUploader>& alive);

    Transmitter& m_transmitter;
    const SequenceDocument& m_document;
    SequencePanel& m_panel;
    Services m_services;
    QObject* m_window = nullptr;
    bool m_busy = false;
    bool m_closing = false;
    bool m_waiting = false;     // the upload waits for the transmitter
    bool m_cancelWait = false;  // "Abbruch" during that wait
    UploadProgress* m_progress;
};
