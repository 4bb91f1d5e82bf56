/*
 * Stands in for the HID layer with a list of devices that the test plugs in and takes out. Every
 * query and every send looks its device up by identity. Queries return nothing for a device that
 * is gone or marked unreadable. A send is refused with ENODEV or the device's failErrno, or else
 * it is recorded in sent after an optional blocking delay, so the test can read back what reached
 * the device.
 */
#include "tests/support/FakeHidBackend.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

QString FakeHidBackend::plug(Device device)
{
    // The counter advances on every plug, even when both names are given, so a device without
    // names on the third plug gets fake-3 and /dev/hidraw3.
    ++m_next;
    if (device.info.identity.isEmpty())
        device.info.identity = QStringLiteral("fake-%1").arg(m_next);
    if (device.info.path.isEmpty())
        device.info.path = QStringLiteral("/dev/hidraw%1").arg(m_next);
    m_devices.push_back(device);
    return device.info.identity;
}

QString FakeHidBackend::plugTransmitter(const QString& serial)
{
    Device d;
    d.info.vendorId = 0x16C0;
    d.info.productId = 0x05DF;
    d.info.version = 0x0100;
    d.product = QStringLiteral("RU5-Dadezuviriz");
    d.serial = serial;
    d.featureLength = 7;
    return plug(d);
}

void FakeHidBackend::unplug(const QString& identity)
{
    // Removes every device with that identity; an unknown identity changes nothing.
    m_devices.erase(std::remove_if(m_devices.begin(), m_devices.end(),
                                   [&](const Device& d) { return d.info.identity == identity; }),
                    m_devices.end());
}

void FakeHidBackend::setFailErrno(const QString& identity, int error)
{
    if (Device* d = find(identity))
        d->failErrno = error;
}

// The pointer points into m_devices and holds only until the next plug or unplug changes the
// vector.
FakeHidBackend::Device* FakeHidBackend::find(const QString& identity)
{
    for (Device& d : m_devices)
        if (d.info.identity == identity)
            return &d;
    return nullptr;
}

std::vector<HidDeviceInfo> FakeHidBackend::enumerate()
{
    // Counts every call, so a test can check how often discovery asked for the device list.
    ++enumerations;
    std::vector<HidDeviceInfo> list;
    for (const Device& d : m_devices)
        list.push_back(d.info);
    return list;
}

std::optional<QString> FakeHidBackend::productString(const HidDeviceInfo& device)
{
    Device* d = find(device.identity);
    if (!d || !d->stringsReadable)
        return std::nullopt;
    return d->product;
}

std::optional<QString> FakeHidBackend::serialNumber(const HidDeviceInfo& device)
{
    Device* d = find(device.identity);
    if (!d || !d->stringsReadable)
        return std::nullopt;
    return d->serial;
}

std::optional<int> FakeHidBackend::featureReportLength(const HidDeviceInfo& device)
{
    Device* d = find(device.identity);
    // A negative length marks a descriptor that cannot be read; zero still counts as a length and
    // is returned.
    if (!d || d->featureLength < 0)
        return std::nullopt;
    return d->featureLength;
}

Result<void, int> FakeHidBackend::sendFeatureReport(const HidDeviceInfo& device, const std::uint8_t* data,
                                                    int length)
{
    Device* d = find(device.identity);
    if (!d)
        return Failure{ENODEV};
    // Checked before the pause and the recording, so a refused send costs no time and leaves sent
    // untouched.
    if (d->failErrno)
        return Failure{d->failErrno};
    if (blockMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(blockMs));
    // A negative length is recorded as an empty report rather than used as a range.
    sent.push_back({device.identity, std::vector<std::uint8_t>(data, data + std::max(0, length))});
    return {};
}

QStringList FakeHidBackend::sentHex() const
{
    QStringList list;
    for (const SentReport& r : sent)
        list << QString::fromLatin1(
            QByteArray(reinterpret_cast<const char*>(r.bytes.data()), qsizetype(r.bytes.size())).toHex(' '));
    return list;
}

QString FakeHidBackend::lockPath(const HidDeviceInfo& device)
{
    Device* d = find(device.identity);
    // An unknown device yields an empty path, the same as a device without a lock file.
    return d ? d->lockPath : QString();
}
