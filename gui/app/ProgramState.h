#pragma once

#include "document/ModuleSelection.h"
#include "document/PlaybackModel.h"
#include "document/SequenceDocument.h"
#include "document/TimeDisplay.h"
#include "link/Transmitter.h"
#include "link/TransmitterLink.h"

#include <memory>

class DeviceWatcher;
class HidBackend;
class THidDeviceController;
class TransmitterDiscovery;

// What outlives the main window: the link to the transmitter, the HID device controller
// with the discovery, the sequence document (grid texts, table, header values, variant) and
// the playback position. main() (or a test) builds it
// and lends it to TForm1, which therefore never deletes any of it.
class ProgramState {
public:
    // hid null: no HID layer, no devices, no events. watcher (optional) reports hot-plug to
    // the controller; the first enumeration runs once the event loop turns.
    explicit ProgramState(HidBackend* hid = nullptr, DeviceWatcher* watcher = nullptr);
    ~ProgramState();
    ProgramState(const ProgramState&) = delete;
    ProgramState& operator=(const ProgramState&) = delete;

    // The transmitter, the HID device controller and the discovery (both null without a HID layer),
    // assembled as every program assembles them.
    TransmitterLink link;
    Transmitter& transmitter = link.transmitter;
    std::unique_ptr<THidDeviceController>& hidController = link.controller;
    std::unique_ptr<TransmitterDiscovery>& discovery = link.discovery;
    SequenceDocument document;
    PlaybackModel playback;
    ModuleSelection moduleSelection;  // "RGB-Modul Adresse:"
    TimeDisplay timeDisplay;          // "Zeit Anzeigeformat:"
};
