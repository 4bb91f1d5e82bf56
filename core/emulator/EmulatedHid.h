#pragma once
// VirtualTransmitterBackend and TappedHidBackend: the emulator behind the HID layer, so that
// every sender reaches it through the frame path it uses anyway.

#include "link/HidBackend.h"

namespace emulator {

class ModuleEmulator;

// A HID layer with one device, the transmitter as it really is (16C0:05DF,
// "RU5-Dadezuviriz", no serial number, 7-byte feature report); every report sent to it
// goes to the emulator, whose modules are then the emulator's own (confirmed).
class VirtualTransmitterBackend : public HidBackend {
public:
    explicit VirtualTransmitterBackend(ModuleEmulator& emulator);

    static HidDeviceInfo deviceInfo();  // path "virtuell", identity "virtual-transmitter"

    std::vector<HidDeviceInfo> enumerate() override;
    std::optional<QString> productString(const HidDeviceInfo& device) override;
    std::optional<QString> serialNumber(const HidDeviceInfo& device) override;
    std::optional<int> featureReportLength(const HidDeviceInfo& device) override;
    Result<void, int> sendFeatureReport(const HidDeviceInfo& device, const std::uint8_t* data, int length) override;

private:
    ModuleEmulator& m_emulator;
};

// Passes everything to the real HID layer; a report the device took also goes to the
// emulator, which then says its states were sent, not confirmed. A refused report does not.
// On request it lists the virtual transmitter as well (after the real devices); reports to it
// reach the emulator alone, whose states are then its own.
class TappedHidBackend : public HidBackend {
public:
    TappedHidBackend(HidBackend& real, ModuleEmulator& emulator);

    void setVirtualTransmitter(bool listed) { m_virtualListed = listed; }
    bool virtualTransmitterListed() const { return m_virtualListed || m_virtualChosen; }
    // The user chose the virtual transmitter: it is listed alone, so a real one plugged in
    // meanwhile does not take its place; the real ones come back when the choice is undone.
    void setVirtualChosen(bool chosen) { m_virtualChosen = chosen; }
    bool virtualChosen() const { return m_virtualChosen; }

    std::vector<HidDeviceInfo> enumerate() override;
    std::optional<QString> productString(const HidDeviceInfo& device) override;
    std::optional<QString> serialNumber(const HidDeviceInfo& device) override;
    std::optional<int> featureReportLength(const HidDeviceInfo& device) override;
    Result<void, int> sendFeatureReport(const HidDeviceInfo& device, const std::uint8_t* data, int length) override;
    void close(const HidDeviceInfo& device) override;
    // A real transmitter is shared with other programs: its lock is the real one's.
    QString lockPath(const HidDeviceInfo& device) override;

private:
    static bool isVirtual(const HidDeviceInfo& device);

    HidBackend& m_real;
    ModuleEmulator& m_emulator;
    VirtualTransmitterBackend m_virtual;
    bool m_virtualListed = false;
    bool m_virtualChosen = false;
};

} // namespace emulator
