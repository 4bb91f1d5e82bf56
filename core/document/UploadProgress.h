#pragma once

#include <QObject>

// Where the window's upload stands, for the progress bar and the four buttons of steps 2 and
// 3 to show: the stage, and the frames sent of the stream (opening and data frames; the
// checksum frame does not count, the bar is back at 0 once it went out).
//
//     Ready ──start──▶ Sending ──complete──▶ AwaitingCommit ──beginCommit──▶ Committing
//                      ▲   │ wait                                               │
//       beginSending  Waiting                                      committed: Ready
//     abandon (from Waiting or Sending): Ready; a new start from any stage begins afresh.
class UploadProgress : public QObject {
    Q_OBJECT
public:
    enum class Stage {
        Ready,           // "Übertragen" may start an upload
        Waiting,         // another program holds the transmitter; "Abbruch" ends the wait
        Sending,         // the stream goes out
        AwaitingCommit,  // the checksum went out: "Abspielen", "Speichern" or "Abbruch"
        Committing,      // a commit step's frames go out
    };
    Q_ENUM(Stage)

    explicit UploadProgress(QObject* parent = nullptr) : QObject(parent) {}

    Stage stage() const { return m_stage; }
    int framesSent() const { return m_frames; }
    bool awaitingCommit() const { return m_stage == Stage::AwaitingCommit; }
    bool running() const { return m_stage == Stage::Waiting || m_stage == Stage::Sending; }

    // An upload starts and holds the transmitter: no frame sent yet.
    void start();
    // Another program holds the transmitter; the upload waits for it.
    void waitForTransmitter();
    // The transmitter is held after the wait: the stream goes out.
    void beginSending();
    // One more frame of the stream went out.
    void frameSent();
    // The checksum frame went out: the module waits for the commit step.
    void complete();
    // The upload ended without its checksum: back to Ready, nothing to commit.
    void abandon();
    // A commit step's frames go out, then the module has its answer.
    void beginCommit();
    void committed();

signals:
    void stageChanged(UploadProgress::Stage stage);
    void framesSentChanged(int frames);

private:
    void set(Stage stage, int frames);

    Stage m_stage = Stage::Ready;
    int m_frames = 0;
};
