#pragma once

#include "link/HidBackend.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

// An in-memory HID layer: devices are plugged and unplugged by the test, every
// feature report sent is recorded, and sends can be made to fail with an errno.
class FakeHidBackend : public HidBackend {
public:
    struct Device {
        HidDeviceInfo info;
        QString product;
        QString serial;
        int featureLength = 7;      // FeatureReportByteLength; -1: descriptor unreadable
        bool stringsReadable = true;
        int failErrno = 0;          // nonzero: every send fails with this errno
        QString lockPath;           // the file a job locks (DeviceLock); empty: none
    };
    struct SentReport {
        QString identity;
        std::vector<std::uint8_t> bytes;  // as handed over, report id included
    };

    // Plugs a device in; an empty identity or path gets a fresh one. Returns the identity.
    QString plug(Device device);
    // The transmitter as it really is: 16C0:05DF, "RU5-Dadezuviriz", no serial, 7 bytes.
    QString plugTransmitter(const QString& serial = QString());
    void unplug(const QString& identity);
    void setFailErrno(const QString& identity, int error);

    std::vector<SentReport> sent;
    // How long each send blocks, as the real transmitter takes about 28 ms per report on air.
    int blockMs = 0;
    // The reports sent, as hex ("00 10 88 0a 00 00 00"), so a failed comparison shows the bytes.
    QStringList sentHex() const;
    int enumerations = 0;

    std::vector<HidDeviceInfo> enumerate() override;
    std::optional<QString> productString(const HidDeviceInfo& device) override;
    std::optional<QString> serialNumber(const HidDeviceInfo& device) override;
    std::optional<int> featureReportLength(const HidDeviceInfo& device) override;
    Result<void, int> sendFeatureReport(const HidDeviceInfo& device, const std::uint8_t* data,
                                        int length) override;
    QString lockPath(const HidDeviceInfo& device) override;

private:
    Device* find(const QString& identity);
    std::vector<Device> m_devices;
    int m_next = 0;
};
