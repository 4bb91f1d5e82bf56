#include "app/ProgramState.h"

#include "link/HidDeviceController.h"
#include "link/TransmitterDiscovery.h"

namespace {
LinkOptions linkOptions(HidBackend* hid, DeviceWatcher* watcher)
{
    LinkOptions options;
    options.backend = hid;
    options.watcher = watcher;
    // The name the other programs show while the window holds the transmitter.
    options.programName = QStringLiteral("tintaro");
    return options;
}
} // namespace

ProgramState::ProgramState(HidBackend* hid, DeviceWatcher* watcher) : link(linkOptions(hid, watcher))
{
    if (hidController)
        hidController->setObjectName(QStringLiteral("HidCtl"));
}

// The document goes first, then the link: its discovery, its controller, its transmitter.
ProgramState::~ProgramState() = default;
