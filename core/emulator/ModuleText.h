#pragma once
// One line of text per emulated module, for the command line and the bridge's log.

#include <QString>

namespace emulator {

class ModuleEmulator;
struct ReceivedSequence;

// "Modul 2 (Adresse 2, 37 Schritte): ...": mode, colour now, sequenceSlots, upload state and the
// newest problem; ends in "(gesendet, nicht bestätigt)" when the emulator is not confirmed.
QString moduleLine(const ModuleEmulator& emulator, int module);
// "7 Schritte, 0:15.300, Wdh. 0, Folge keine, Prüfsumme 0x69 stimmt".
QString sequenceText(const ReceivedSequence& sequence);
// "Feste Farbe", "Sequenz 3".
QString modeText(int mode);

} // namespace emulator
