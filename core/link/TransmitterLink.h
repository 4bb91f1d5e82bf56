#pragma once

#include "link/Transmitter.h"

#include <QString>

#include <memory>
#include <optional>

class DeviceWatcher;
class HidBackend;
class THidDeviceController;
class TransmitterDiscovery;

// How a program wants its link to the transmitter. The platform's HID layer and hot-plug
// monitor (or the emulated modules) are handed in: the core knows only their interfaces.
struct LinkOptions {
    HidBackend* backend = nullptr;     // none: no devices, no controller
    DeviceWatcher* watcher = nullptr;  // hot-plug; none: the devices are listed again only on request
    // The discovery takes the transmitter at every device change, as the window does. Off when
    // the program chooses the device itself (a --device path, or once per run).
    bool discovery = true;
    // The first enumeration now instead of when the event loop turns (a run without one).
    bool enumerateNow = false;
    QString programName;                  // written beside the lock; empty: the application's name
    std::optional<QString> lockFolder;    // none: DeviceLock::defaultStateFolder()
    std::optional<int> repeatCount;       // the pacing; none: the start values
    std::optional<int> repeatDelayMs;
    Transmitter::PauseFunction pause;     // the pause between paced frames; empty: a real sleep
};

// The link to the transmitter as all three programs build it: the HID device controller over
// the backend, the Transmitter, the discovery and the hot-plug notification. The members go in
// reverse order: the discovery, then the controller that owns the devices, then the transmitter.
class TransmitterLink {
public:
    explicit TransmitterLink(const LinkOptions& options);
    ~TransmitterLink();
    TransmitterLink(const TransmitterLink&) = delete;
    TransmitterLink& operator=(const TransmitterLink&) = delete;

    Transmitter transmitter;
    std::unique_ptr<THidDeviceController> controller;  // null without a backend
    std::unique_ptr<TransmitterDiscovery> discovery;   // null without a backend or with discovery off
};
