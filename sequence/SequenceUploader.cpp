#include "sequence/SequenceUploader.h"

#include "protocol/Upload.h"
#include "sequence/DocumentUploadSource.h"
#include "sequence/SequenceDocument.h"
#include "sequence/SequencePanel.h"
#include "sequence/UploadSession.h"
#include "transmitter/Transmitter.h"
#include "widgets/FlatButton.h"

#include <QEvent>
#include <QPointer>
#include <QProgressBar>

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
      m_services(std::move(services))
{
    SequencePanel* p = &m_panel;
    connect(p->BB_SequenzSenden, &QPushButton::clicked, this, &SequenceUploader::BB_SequenzSendenClick);
    connect(p->BB_SequenzSpeichern, &QPushButton::clicked, this, &SequenceUploader::BB_SequenzSpeichernClick);
    connect(p->BB_SequenzAbspielen, &QPushButton::clicked, this, &SequenceUploader::BB_SequenzAbspielenClick);
    connect(p->BB_SequenzAbbruch, &QPushButton::clicked, this, &SequenceUploader::BB_SequenzAbbruchClick);
    m_window = p->window();
    m_window->installEventFilter(this);
}

bool SequenceUploader::eventFilter(QObject* watched, QEvent* event)
{
    // Nothing in the program refuses a close, so the close event means the window goes.
    if (watched == m_window && event->type() == QEvent::Close && m_busy)
        m_closing = true;
    return QObject::eventFilter(watched, event);
}

void SequenceUploader::advanceProgress()
{
    QProgressBar* bar = m_panel.ProgressBar1;
    bar->setValue(bar->value() + 1);
    // The thread stays busy between the event pumps; show the progress at once.
    bar->repaint();
}

void SequenceUploader::setCommitButtonsEnabled(bool enabled)
{
    SequencePanel* p = &m_panel;
    for (TFlatButton* b : {p->BB_SequenzSpeichern, p->BB_SequenzAbspielen, p->BB_SequenzAbbruch})
        b->setEnabled(enabled);
}

void SequenceUploader::BB_SequenzSendenClick()
{
    // The button is disabled while an upload runs; this also keeps a programmatic call
    // from starting a second upload inside the first one's event pumping.
    if (m_busy)
        return;
    SequencePanel* p = &m_panel;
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
    p->BB_SequenzSenden->setEnabled(false);
    p->BB_SequenzSenden->setText(QString::fromStdString(protocol::pendingChecksumCaption()));
    p->BB_SequenzSenden->repaint();
    p->ProgressBar1->setValue(0);
    advanceProgress();

    UploadSession::Hooks hooks;
    // The bar advances for the opening and the data frames, not for the checksum frame.
    hooks.frameSent = [this](const PacedOutcome&, bool closing) {
        if (!closing)
            advanceProgress();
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

    p->BB_SequenzSenden->setText(QString::fromStdString(protocol::checksumCaption(result.checksum)));
    p->BB_SequenzSenden->repaint();
    p->ProgressBar1->setValue(0);
    p->ProgressBar1->repaint();
    setCommitButtonsEnabled(true);
    m_busy = false;
    // The checksum caption alone would pass for success.
    if (result.notSent > 0)
        m_transmitter.reportStatus(QString::fromStdString(protocol::incompleteUploadText(result.notSent, result.frames)));
}

void SequenceUploader::abandonTransfer()
{
    // The module gets no checksum frame for the part it received; nothing is left to commit.
    SequencePanel* p = &m_panel;
    p->ProgressBar1->setValue(0);
    p->BB_SequenzSenden->setText(idleCaption());
    p->BB_SequenzSenden->setEnabled(true);
    m_busy = false;
    m_closing = false;
}

template <typename Frames>
void SequenceUploader::commit(const Frames& frames)
{
    const int module = m_services.moduleIndex();
    setCommitButtonsEnabled(false);
    for (const ChannelFrame& f : frames)
        m_transmitter.sendPaced(module, f);
    m_panel.BB_SequenzSenden->setEnabled(true);
}

void SequenceUploader::BB_SequenzSpeichernClick()
{
    commit(protocol::storeFrames());
}

void SequenceUploader::BB_SequenzAbspielenClick()
{
    commit(protocol::playFrames());
}

void SequenceUploader::BB_SequenzAbbruchClick()
{
    commit(protocol::abandonFrames());
}
