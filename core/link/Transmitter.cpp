/*
 * Builds frame reports and writes them as feature reports to the current THidDevice. Each sending
 * is guarded by the device's DeviceLock through a TransmitterJob, so the sendings of different
 * programs do not interleave. A single send emits statusChanged and reported. A paced send repeats
 * a 16-bit frame RepeatCount times with a pause between, under one job, and a busy transmitter is
 * reported without sending. The per-kind toggle setters write the shared bits only while the lock
 * is held.
 */
#include "link/Transmitter.h"

#include "base/Logging.h"
#include "link/HidDevice.h"

#include <QCoreApplication>

#include <cerrno>
#include <chrono>
#include <thread>

Transmitter::Transmitter(QObject* parent)
    : QObject(parent), m_pause([](int ms) {
          if (ms > 0)
              std::this_thread::sleep_for(std::chrono::milliseconds(ms));
      })
{
}

SendOutcome Transmitter::SendStandardFrame(bool toggle, int address, int command)
{
    return send(frames::standardFrame(toggle, address, command));
}

SendOutcome Transmitter::Send16BitFrame(bool toggle, int address, int data)
{
    return send(frames::extendedFrame(toggle, address, data));
}

void Transmitter::setDevice(THidDevice* device)
{
    // Setting the same device again keeps the existing lock and emits nothing.
    if (device == m_device)
        return;
    m_device = device;
    // The old lock is dropped first; with a null device m_lock stays empty, so lockHolder and
    // sharedToggles return nullopt.
    m_lock.reset();
    if (device) {
        const QString program =
            m_programName.isEmpty() ? QCoreApplication::applicationName() : m_programName;
        m_lock = std::make_shared<DeviceLock>(device->lockPath(), m_lockFolder, program);
    }
    emit deviceChanged();
}

std::optional<LockHolder> Transmitter::lockHolder() const
{
    return m_lock ? m_lock->holder() : std::nullopt;
}

std::optional<SharedToggles> Transmitter::sharedToggles() const
{
    return m_lock ? m_lock->toggles() : std::nullopt;
}

void Transmitter::setSharedToggles(const SharedToggles& toggles)
{
    if (m_lock)
        m_lock->setToggles(toggles);
}

void Transmitter::setSharedStandardToggle(bool toggle)
{
    if (!m_lock || !m_lock->held())
        return;
    // Only the standard bit changes; when the stored pair cannot be read, it starts from a default
    // SharedToggles.
    SharedToggles t = m_lock->toggles().value_or(SharedToggles{});
    t.standard = toggle;
    m_lock->setToggles(t);
}

void Transmitter::setSharedExtendedToggle(bool toggle)
{
    if (!m_lock || !m_lock->held())
        return;
    SharedToggles t = m_lock->toggles().value_or(SharedToggles{});
    t.extended = toggle;
    m_lock->setToggles(t);
}

void Transmitter::reportBusy()
{
    emit statusChanged(busyText());
}

PacedOutcome Transmitter::SendPaced16BitFrame(bool toggle, int address, int data)
{
    PacedOutcome paced;
    // All sendings of one paced frame are one job: nothing of another program comes between.
    TransmitterJob job(*this);
    // Another program holds the lock: nothing is sent, and both counts stay zero.
    if (!job) {
        paced.busy = true;
        reportBusy();
        return paced;
    }
    // Each Send16BitFrame takes its own job inside this one. A sending that is busy or has no
    // device counts as neither sent nor refused.
    for (int i = 0; i < m_repeatCount; ++i) {
        const SendOutcome one = Send16BitFrame(toggle, address, data);
        if (one.sent()) {
            ++paced.sent;
        } else if (one.refused()) {
            ++paced.refused;
            paced.error = one.error;
        }
        // The pause also follows the last sending, so a paced frame takes about RepeatCount ×
        // delay.
        m_pause(m_repeatDelayMs);
    }
    return paced;
}

SendOutcome Transmitter::sendOnce(int moduleIndex, const ChannelFrame& frame)
{
    // Example: module 2, channel 1 gives address 2 * 4 | 1 = 9.
    return Send16BitFrame(frame.toggle, frames::channelAddress(moduleIndex, frame.channel), frame.data);
}

PacedOutcome Transmitter::sendPaced(int moduleIndex, const ChannelFrame& frame)
{
    return SendPaced16BitFrame(frame.toggle, frames::channelAddress(moduleIndex, frame.channel), frame.data);
}

SendOutcome Transmitter::send(const frames::FrameBytes& frame)
{
    SendOutcome outcome;
    outcome.frame = frame;
    // With no device, NoTransmitter is returned without any signal, so the status field keeps its
    // text.
    if (!m_device)
        return outcome;
    TransmitterJob job(*this);
    if (!job) {
        qCDebug(lcLink) << "not sent, another program holds the transmitter:" << m_device->path();
        outcome.status = SendOutcome::Status::Busy;
        reportBusy();
        return outcome;
    }
    const frames::Report report = frames::report(frame);
    const int length = m_device->GetCaps().FeatureReportByteLength;
    if (length > frames::ReportBufferSize) {
        // A declared length beyond our buffer would make the device read past it.
        outcome.status = SendOutcome::Status::Refused;
        outcome.error = EMSGSIZE;
    } else if (m_device->SetFeature(report.data(), length)) {
        outcome.status = SendOutcome::Status::Sent;
    } else {
        outcome.status = SendOutcome::Status::Refused;
        outcome.error = m_device->lastError();
    }
    if (outcome.refused())
        qCDebug(lcLink) << "report refused by" << m_device->path() << "errno" << outcome.error;
    // Only sent and refused outcomes reach these signals; a busy send was reported through
    // reportBusy above.
    emit statusChanged(statusText(outcome));
    emit reported(outcome);
    return outcome;
}

TransmitterJob::TransmitterJob(Transmitter& transmitter) : m_lock(transmitter.deviceLock())
{
    // Without a lock object (no device set) the job is granted at once.
    m_granted = !m_lock || m_lock->tryAcquire();
}

TransmitterJob::~TransmitterJob()
{
    if (m_granted && m_lock)
        m_lock->release();
}

bool TransmitterJob::tryAgain()
{
    // Retries only while not granted; once granted, the job stays granted until the destructor
    // releases it.
    if (!m_granted)
        m_granted = !m_lock || m_lock->tryAcquire();
    return m_granted;
}
