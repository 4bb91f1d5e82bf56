// cli::VirtualModules: tintaro-send --virtual, the emulated modules in place of a transmitter.
#pragma once

#include "emulator/EmulatedHid.h"
#include "emulator/ModuleEmulator.h"

class QTextStream;

namespace cli {

// The virtual transmitter and the seven modules behind it, for one run; nothing is kept
// between runs, so every run starts from modules that hold nothing.
struct VirtualModules {
    emulator::ModuleEmulator modules;
    emulator::VirtualTransmitterBackend backend{modules};

    // One line per module that the address reaches ("alle": all seven).
    void print(QTextStream& out, int moduleIndex) const;
};

} // namespace cli
