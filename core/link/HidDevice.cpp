/*
 * Wraps one enumerated device for the controller. Product, serial and capability reads go to the
 * backend only while the device is plugged in, and each is cached after its first success; a
 * failed read leaves its flag clear, so a later call retries it. Unplugging or destruction closes
 * the backend's handle, and SetFeature records the errno in lastError.
 */
#include "link/HidDevice.h"

#include <cerrno>

namespace {
constexpr int MaxStringChars = 254;  // the 508-byte buffer of wide characters
}

THidDevice::THidDevice(HidBackend& backend, HidDeviceInfo info) : m_backend(backend), m_info(std::move(info)) {}

THidDevice::~THidDevice()
{
    m_backend.close(m_info);
}

void THidDevice::setPluggedIn(bool plugged)
{
    // Closes only on the change from plugged in to unplugged, so repeated calls with false close
    // once.
    if (m_pluggedIn && !plugged)
        m_backend.close(m_info);
    m_pluggedIn = plugged;
}

QString THidDevice::GetProductName()
{
    if (!m_productRead && m_pluggedIn) {
        if (auto s = m_backend.productString(m_info)) {
            m_product = s->left(MaxStringChars);
            m_productRead = true;
        }
    }
    return m_product;
}

QString THidDevice::GetSerialNumber()
{
    if (!m_serialRead && m_pluggedIn) {
        if (auto s = m_backend.serialNumber(m_info)) {
            m_serial = s->left(MaxStringChars);
            m_serialRead = true;
        }
    }
    return m_serial;
}

HidCaps THidDevice::GetCaps()
{
    if (!m_capsRead && m_pluggedIn) {
        if (auto length = m_backend.featureReportLength(m_info)) {
            m_caps.FeatureReportByteLength = *length;
            m_capsRead = true;
        }
    }
    return m_caps;
}

bool THidDevice::SetFeature(const std::uint8_t* report, int length)
{
    if (!m_pluggedIn) {
        m_lastError = ENODEV;
        return false;
    }
    const auto sent = m_backend.sendFeatureReport(m_info, report, length);
    if (sent) {
        m_lastError = 0;
        return true;
    }
    // A failure that carries error 0 is stored as EIO, so lastError is never zero after a false
    // return.
    m_lastError = sent.error() ? sent.error() : EIO;
    return false;
}
