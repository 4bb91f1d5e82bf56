/*
 * Moves an upload through its stages while counting frames sent: start, complete, abandon and the
 * commit steps zero the count, waiting and resuming keep it, and every transition goes through
 * set(), which reports a value only when it changes.
 */
#include "document/UploadProgress.h"

void UploadProgress::start()
{
    set(Stage::Sending, 0);
}

void UploadProgress::waitForTransmitter()
{
    set(Stage::Waiting, m_frames);
}

void UploadProgress::beginSending()
{
    set(Stage::Sending, m_frames);
}

// Keeps the current stage, so frames are counted even while Waiting.
void UploadProgress::frameSent()
{
    set(m_stage, m_frames + 1);
}

void UploadProgress::complete()
{
    set(Stage::AwaitingCommit, 0);
}

void UploadProgress::abandon()
{
    set(Stage::Ready, 0);
}

void UploadProgress::beginCommit()
{
    set(Stage::Committing, 0);
}

void UploadProgress::committed()
{
    set(Stage::Ready, 0);
}

void UploadProgress::set(Stage stage, int frames)
{
    // The count first: a view of the stage then reads a count that belongs to it.
    if (frames != m_frames) {
        m_frames = frames;
        emit framesSentChanged(frames);
    }
    if (stage != m_stage) {
        m_stage = stage;
        emit stageChanged(stage);
    }
}
