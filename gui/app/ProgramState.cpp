#include "app/ProgramState.h"

#include "link/DeviceWatcher.h"
#include "link/HidDeviceController.h"
#include "link/TransmitterDiscovery.h"

ProgramState::ProgramState(HidBackend* hid, DeviceWatcher* watcher)
{
    // The name the other programs show while the window holds the transmitter.
    transmitter.setProgramName(QStringLiteral("tintaro"));
    if (!hid)
        return;
    hidController = std::make_unique<THidDeviceController>(*hid);
    hidController->setObjectName(QStringLiteral("HidCtl"));
    discovery = std::make_unique<TransmitterDiscovery>(*hidController, transmitter);
    if (watcher)
        QObject::connect(watcher, &DeviceWatcher::devicesChanged, hidController.get(),
                         &THidDeviceController::DeviceChangeNotification);
}

// Members go in reverse order: the discovery, then the controller, then the transmitter.
ProgramState::~ProgramState() = default;
