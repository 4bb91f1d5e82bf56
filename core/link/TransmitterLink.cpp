#include "link/TransmitterLink.h"

#include "base/Logging.h"
#include "link/DeviceWatcher.h"
#include "link/HidDeviceController.h"
#include "link/TransmitterDiscovery.h"

#include <QCoreApplication>
#include <QEvent>

TransmitterLink::TransmitterLink(const LinkOptions& options)
{
    if (!options.programName.isEmpty())
        transmitter.setProgramName(options.programName);
    if (options.lockFolder)
        transmitter.setLockFolder(*options.lockFolder);
    if (options.repeatCount)
        transmitter.setRepeatCount(*options.repeatCount);
    if (options.repeatDelayMs)
        transmitter.setRepeatDelayMs(*options.repeatDelayMs);
    if (options.pause)
        transmitter.setPause(options.pause);
    if (!options.backend)
        return;
    controller = std::make_unique<THidDeviceController>(*options.backend);
    // The discovery connects to the controller first, so that the program's own receivers of
    // deviceChange(), connected afterwards, see its choice.
    if (options.discovery)
        discovery = std::make_unique<TransmitterDiscovery>(*controller, transmitter);
    if (options.watcher)
        QObject::connect(options.watcher, &DeviceWatcher::devicesChanged, controller.get(),
                         &THidDeviceController::DeviceChangeNotification);
    if (options.enumerateNow)
        // The controller's first enumeration is queued; deliver it now.
        QCoreApplication::sendPostedEvents(controller.get(), QEvent::MetaCall);
    qCDebug(lcLink, "link assembled: discovery %s, hot-plug %s", options.discovery ? "on" : "off",
            options.watcher ? "on" : "off");
}

TransmitterLink::~TransmitterLink()
{
    discovery.reset();
    // A device chosen by the program belongs to the controller as well.
    transmitter.setDevice(nullptr);
    controller.reset();
}
