/*
 * Puts the module emulator behind the HID interface. The virtual backend offers one fixed device
 * and hands each report sent to it to the emulator. The tapped backend routes every call by device
 * identity: real devices go to the wrapped backend, and each report a real device accepted is
 * mirrored into the emulator. Each send also sets the emulator's confirmed flag, true for the
 * virtual device and false after a real one.
 */
#include "emulator/EmulatedHid.h"

#include "emulator/ModuleEmulator.h"

#include <cerrno>

namespace emulator {

VirtualTransmitterBackend::VirtualTransmitterBackend(ModuleEmulator& emulator)
    : m_emulator(emulator)
{
    m_emulator.setConfirmed(true);
}

HidDeviceInfo VirtualTransmitterBackend::deviceInfo()
{
    HidDeviceInfo info;
    info.path = QStringLiteral("virtuell");
    info.identity = QStringLiteral("virtual-transmitter");
    info.vendorId = 0x16C0;
    info.productId = 0x05DF;
    return info;
}

std::vector<HidDeviceInfo> VirtualTransmitterBackend::enumerate()
{
    return {deviceInfo()};
}

std::optional<QString> VirtualTransmitterBackend::productString(const HidDeviceInfo&)
{
    return QStringLiteral("RU5-Dadezuviriz");
}

std::optional<QString> VirtualTransmitterBackend::serialNumber(const HidDeviceInfo&)
{
    return QString();
}

std::optional<int> VirtualTransmitterBackend::featureReportLength(const HidDeviceInfo&)
{
    return 7;
}

Result<void, int> VirtualTransmitterBackend::sendFeatureReport(const HidDeviceInfo& device, const std::uint8_t* data,
                                                               int length)
{
    // Reports for any other identity fail with ENODEV and never reach the emulator.
    if (device.identity != deviceInfo().identity)
        return Failure{ENODEV};
    m_emulator.feedReport(data, length);
    return {};
}

TappedHidBackend::TappedHidBackend(HidBackend& real, ModuleEmulator& emulator)
    : m_real(real)
    , m_emulator(emulator)
    , m_virtual(emulator)
{
    // Until the virtual device is sent to, the emulator counts as mirroring unconfirmed real
    // sends.
    m_emulator.setConfirmed(false);
}

bool TappedHidBackend::isVirtual(const HidDeviceInfo& device)
{
    return device.identity == VirtualTransmitterBackend::deviceInfo().identity;
}

std::vector<HidDeviceInfo> TappedHidBackend::enumerate()
{
    if (m_virtualChosen)
        return {VirtualTransmitterBackend::deviceInfo()};
    auto devices = m_real.enumerate();
    if (m_virtualListed)
        devices.push_back(VirtualTransmitterBackend::deviceInfo());
    return devices;
}

std::optional<QString> TappedHidBackend::productString(const HidDeviceInfo& device)
{
    return isVirtual(device) ? m_virtual.productString(device) : m_real.productString(device);
}

std::optional<QString> TappedHidBackend::serialNumber(const HidDeviceInfo& device)
{
    return isVirtual(device) ? m_virtual.serialNumber(device) : m_real.serialNumber(device);
}

std::optional<int> TappedHidBackend::featureReportLength(const HidDeviceInfo& device)
{
    return isVirtual(device) ? m_virtual.featureReportLength(device) : m_real.featureReportLength(device);
}

Result<void, int> TappedHidBackend::sendFeatureReport(const HidDeviceInfo& device, const std::uint8_t* data, int length)
{
    if (isVirtual(device)) {
        // The virtual identity is refused with ENODEV while it is neither listed nor chosen.
        if (!virtualTransmitterListed())
            return Failure{ENODEV};
        m_emulator.setConfirmed(true);
        return m_virtual.sendFeatureReport(device, data, length);
    }
    auto result = m_real.sendFeatureReport(device, data, length);
    // A refused report is not mirrored, so the emulator and its confirmed flag stay as they were.
    if (result) {
        m_emulator.setConfirmed(false);
        m_emulator.feedReport(data, length);
    }
    return result;
}

void TappedHidBackend::close(const HidDeviceInfo& device)
{
    // The virtual device is never closed through the real backend, and lockPath gives it no lock
    // path.
    if (!isVirtual(device))
        m_real.close(device);
}

QString TappedHidBackend::lockPath(const HidDeviceInfo& device)
{
    return isVirtual(device) ? QString() : m_real.lockPath(device);
}

} // namespace emulator
