/*
 * Picks the transmitter out of the controller's devices each time the controller signals a device
 * change, and keeps the Transmitter and the device label in step with that choice. The constructor
 * wires deviceChange() to HidCtlDeviceChange(). That handler first drops the Transmitter's device
 * when the controller counts no device of the product name. It then checks out devices one at a
 * time and hands the first one whose ids and name match to the Transmitter. The destructor clears
 * the Transmitter's device because the controller owns it.
 */
#include "link/TransmitterDiscovery.h"

#include "link/HidDevice.h"
#include "link/HidDeviceController.h"
#include "link/HidLog.h"
#include "link/Transmitter.h"

namespace {
constexpr int InputBufferCount = 128;
}

TransmitterDiscovery::TransmitterDiscovery(THidDeviceController& controller, Transmitter& transmitter,
                                           QObject* parent)
    : QObject(parent), m_controller(controller), m_transmitter(transmitter)
{
    connect(&m_controller, &THidDeviceController::deviceChange, this, &TransmitterDiscovery::HidCtlDeviceChange);
}

// The device belongs to the controller; the transmitter must not keep pointing at it.
TransmitterDiscovery::~TransmitterDiscovery()
{
    m_transmitter.setDevice(nullptr);
}

QString TransmitterDiscovery::deviceName(THidDevice& device)
{
    // Without a product string the ids stand in, e.g. VID 0x16C0 and PID 0x05DF give " [Device
    // VID=16C0 PID=05DF]", with the leading space.
    QString name = device.GetProductName();
    if (name.isEmpty())
        name = QString::asprintf(" [Device VID=%.4X PID=%.4X]", unsigned(device.vendorId()),
                                 unsigned(device.productId()));
    const QString serial = device.GetSerialNumber();
    if (!serial.isEmpty())
        name += QStringLiteral(" [Serial=%1]").arg(serial);
    return name;
}

bool TransmitterDiscovery::hasTransmitterIds(const THidDevice& device)
{
    return device.vendorId() == VendorId && device.productId() == ProductId;
}

bool TransmitterDiscovery::isTransmitter(THidDevice& device)
{
    // The whole deviceName() must equal ProductName, so a device that reports a serial number
    // never matches, because " [Serial=...]" is appended to its name.
    return hasTransmitterIds(device) && deviceName(device) == ProductName;
}

void TransmitterDiscovery::HidCtlDeviceChange()
{
    // Clearing happens only when no device of this name is left, so a change that leaves the
    // transmitter plugged in keeps the current device until the loop below finds one.
    if (m_controller.CountByProductName(ProductName) == 0) {
        if (THidDevice* gone = m_transmitter.device())
            qCDebug(lcHid) << "transmitter dropped:" << gone->path();
        m_transmitter.setDevice(nullptr);
        emit labelChanged(LabelPrefix);
    }
    // Every device handed out stays checked out, so each is examined only once; the
    // ones after the transmitter wait for a later event.
    THidDevice* device = nullptr;
    while (m_controller.CheckOut(device)) {
        const QString name = deviceName(*device);
        // Buffer counts are set on every checked-out device before the id test, so devices that
        // are not transmitters get them too.
        device->SetNumInputBuffers(InputBufferCount);
        device->SetNumOverlappedBuffers(InputBufferCount);
        if (device->vendorId() != VendorId || device->productId() != ProductId)
            continue;
        if (name != ProductName)
            continue;
        qCDebug(lcHid) << "transmitter taken:" << device->path() << name;
        m_transmitter.setDevice(device);
        emit labelChanged(LabelPrefix + name);
        break;
    }
}
