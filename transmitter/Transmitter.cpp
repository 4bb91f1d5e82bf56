/*
 * Builds remote-control frames and sends each one to an attached HID device as a feature report,
 * reporting the outcome through statusChanged. The paced send repeats a frame a set number of
 * times with a pause after each send. The pause is a stored callable that defaults to sleeping the
 * calling thread.
 */
#include "transmitter/Transmitter.h"

#include "transmitter/HidDevice.h"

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

bool Transmitter::SendStandardFrame(bool toggle, int address, int command)
{
    return send(frames::standardFrame(toggle, address, command));
}

bool Transmitter::Send16BitFrame(bool toggle, int address, int data)
{
    return send(frames::extendedFrame(toggle, address, data));
}

bool Transmitter::SendPaced16BitFrame(bool toggle, int address, int data)
{
    bool reached = false;
    // A repeat count of zero or less sends nothing and returns false.
    for (int i = 0; i < m_repeatCount; ++i) {
        if (Send16BitFrame(toggle, address, data))
            reached = true;
        // The pause also follows the last send.
        m_pause(m_repeatDelayMs);
    }
    return reached;
}

bool Transmitter::send(const frames::FrameBytes& frame)
{
    // Without a device there is no send and no status message.
    if (!m_device)
        return false;
    const frames::Report report = frames::report(frame);
    const int length = m_device->GetCaps().FeatureReportByteLength;
    // The device's declared report length is checked against the local report buffer before it is
    // used as the write length.
    if (length > frames::ReportBufferSize) {
        // A declared length beyond our buffer would make the device read past it.
        emit statusChanged(frames::featureErrorText(EMSGSIZE));
        return false;
    }
    // The device's declared length is written, not the frame's own size.
    if (m_device->SetFeature(report.data(), length)) {
        emit statusChanged(frames::echoText(report));
        return true;
    }
    emit statusChanged(frames::featureErrorText(m_device->lastError()));
    return false;
}
