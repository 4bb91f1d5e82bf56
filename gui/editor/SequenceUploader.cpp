#include "editor/SequenceUploader.h"

#include "protocol/Upload.h"
#include "document/DocumentUploadSource.h"
#include "document/SequenceDocument.h"
#include "document/UploadProgress.h"
#include "editor/SequencePanel.h"
#include "document/UploadSession.h"
#include "link/LinkSteps.h"
#include "link/Transmitter.h"

#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace {
QString idleCaption()
{
    return QStringLiteral("Übertragen");
}
} // namespace

SequenceUploader::SequenceUploader(Transmitter& transmitter, const SequenceDocument& document, SequencePanel& panel,
                                   Services services, QObject* parent)
    : QObject(parent), m_transmitter(transmitter), m_document(document), m_panel(panel),
      m_services(std::move(services)), m_progress(new UploadProgress(this))
{
    // The bar and the buttons of steps 2 and 3 show the upload's progress.
    connect(m_progress, &UploadProgress::framesSentChanged, this, [this](int frames) {
        // While the upload runs the thread stays busy between the event pumps: paint at once.
        m_panel.setProgress(frames, m_progress->running());
    });
    connect(m_progress, &UploadProgress::stageChanged, this, &SequenceUploader::showStage);
    connect(&m_panel, &SequencePanel::uploadClicked, this, &SequenceUploader::BB_SequenzSendenClick);
    connect(&m_panel, &SequencePanel::storeClicked, this, &SequenceUploader::BB_SequenzSpeichernClick);
    connect(&m_panel, &SequencePanel::playClicked, this, &SequenceUploader::BB_SequenzAbspielenClick);
    connect(&m_panel, &SequencePanel::abandonClicked, this, &SequenceUploader::BB_SequenzAbbruchClick);
    m_window = m_panel.window();
    m_window->installEventFilter(this);
}

bool SequenceUploader::eventFilter(QObject* watched, QEvent* event)
{
    // Nothing in the program refuses a close, so the close event means the window goes.
    if (watched == m_window && event->type() == QEvent::Close && m_busy)
        m_closing = true;
    return QObject::eventFilter(watched, event);
}

void SequenceUploader::showStage(UploadProgress::Stage stage)
{
    using Stage = UploadProgress::Stage;
    m_panel.setUploadEnabled(stage == Stage::Ready);
    m_panel.setCommitEnabled(stage == Stage::AwaitingCommit);
    // "Abbruch" alone also ends the wait for a transmitter that another program holds.
    if (stage == Stage::Waiting)
        m_panel.setAbandonEnabled(true);
}

void SequenceUploader::BB_SequenzSendenClick()
{
    // The button is disabled while an upload runs; this also keeps a programmatic call
    // from starting a second upload inside the first one's event pumping.
    if (m_busy)
        return;
    const int module = m_services.moduleIndex();
    // A file loaded or a variant switched while events are let through must not change
    // the length of the stream or its checksum: MaxSteps counts as it was at the start.
    const int steps = std::max(0, m_document.maxSteps());
    // Pumping events may run anything, the window's destruction included: pump through a
    // copy of the function, and touch nothing of this object once it is gone.
    const std::function<void()> pump = m_services.processEvents;
    const QPointer<SequenceUploader> alive(this);
    m_busy = true;
    m_closing = false;

    emit simulationStopRequested();
    m_panel.setUploadCaption(QString::fromStdString(protocol::pendingChecksumCaption()), true);
    m_progress->start();

    // No other program's frame may come between the opening frames and the checksum: the
    // upload waits for the transmitter first (the bar at 0, events let through) and then holds
    // it to its checksum frame.
    TransmitterJob held(m_transmitter);
    if (!held && !waitForTransmitter(held, alive)) {
        if (alive)
            abandonTransfer();
        return;
    }
    m_progress->frameSent();

    UploadSession::Hooks hooks;
    // The bar advances for the opening and the data frames, not for the checksum frame.
    hooks.frameSent = [this](const PacedOutcome&, bool closing) {
        if (!closing)
            m_progress->frameSent();
    };
    hooks.betweenSteps = [&] {
        if (pump)
            pump();
        return alive && !m_closing;
    };
    const DocumentUploadSource source(m_document);
    // A refused frame (or one skipped while there was no transmitter) is counted, and the
    // stream goes on: the module then holds an incomplete stream, which the status says.
    const UploadResult result =
        UploadSession(m_transmitter, source, RefusedFrames::CountAndGoOn, std::move(hooks)).run(module, steps);
    if (result.end != UploadResult::End::Completed) {
        if (alive)
            abandonTransfer();
        return;
    }

    m_panel.setUploadCaption(QString::fromStdString(protocol::checksumCaption(result.checksum)), true);
    m_progress->complete();
    m_busy = false;
    // The checksum caption alone would pass for success.
    if (result.notSent > 0)
        m_transmitter.reportStatus(QString::fromStdString(protocol::incompleteUploadText(result.notSent, result.frames)));
}

bool SequenceUploader::waitForTransmitter(TransmitterJob& held, const QPointer<SequenceUploader>& alive)
{
    m_transmitter.reportBusy();
    m_waiting = true;
    m_cancelWait = false;
    m_progress->waitForTransmitter();
    const std::function<void()> wait = m_services.waitBusy ? m_services.waitBusy : [] {
        QEventLoop loop;
        QTimer::singleShot(50, &loop, &QEventLoop::quit);
        loop.exec();
    };
    while (!held.tryAgain()) {
        wait();
        if (!alive)
            return false;
        if (m_closing || m_cancelWait)
            break;
    }
    m_waiting = false;
    if (!held.granted())
        return false;
    m_progress->beginSending();
    return true;
}

void SequenceUploader::abandonTransfer()
{
    // The module gets no checksum frame for the part it received; nothing is left to commit.
    m_panel.setUploadCaption(idleCaption(), false);
    m_progress->abandon();
    m_busy = false;
    m_closing = false;
}

void SequenceUploader::commit(protocol::CommitStep step)
{
    const int module = m_services.moduleIndex();
    m_progress->beginCommit();
    // The commit step is one job.
    sendCommitStep(m_transmitter, module, step);
    m_progress->committed();
}

void SequenceUploader::BB_SequenzSpeichernClick()
{
    commit(protocol::CommitStep::Store);
}

void SequenceUploader::BB_SequenzAbspielenClick()
{
    commit(protocol::CommitStep::Play);
}

void SequenceUploader::BB_SequenzAbbruchClick()
{
    // During the wait for the transmitter "Abbruch" only ends the wait: nothing was sent yet.
    if (m_waiting) {
        m_cancelWait = true;
        return;
    }
    commit(protocol::CommitStep::Abandon);
}
