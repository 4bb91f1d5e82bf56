#pragma once

#include <QObject>

// Hot-plug notification as the HID device controller needs it: one signal when devices
// may have come or gone. The udev monitor is the real one; tests emit it by hand.
class DeviceWatcher : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void devicesChanged();
};
