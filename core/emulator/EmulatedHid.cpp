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
    if (device.identity != deviceInfo().identity)
        return Failure{ENODEV};
    m_emulator.feedReport(data, length);
    return {};
}

TappedHidBackend::TappedHidBackend(HidBackend& real, ModuleEmulator& emulator)
    : m_real(real)
    , m_emulator(emulator)
{
    m_emulator.setConfirmed(false);
}

Result<void, int> TappedHidBackend::sendFeatureReport(const HidDeviceInfo& device, const std::uint8_t* data, int length)
{
    auto result = m_real.sendFeatureReport(device, data, length);
    if (result)
        m_emulator.feedReport(data, length);
    return result;
}

} // namespace emulator
