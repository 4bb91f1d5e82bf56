// ModulesDock: the dock "Module" of the main window around the view of the emulated modules.
#pragma once

#include <QDockWidget>

#include <functional>

class ModulesView;
class SequenceDocument;
class Transmitter;
class TransmitterDiscovery;

namespace emulator {
class ModuleEmulator;
}

// Holds the view "Module", gives the modules the variant of the document, and, while no
// real transmitter is there, offers the virtual one (useVirtual lists or unlists it; empty:
// not offered).
class ModulesDock : public QDockWidget {
    Q_OBJECT
public:
    ModulesDock(emulator::ModuleEmulator& modules, Transmitter& transmitter, TransmitterDiscovery* discovery,
                SequenceDocument& document, std::function<void(bool)> useVirtual, QWidget* parent = nullptr);

    ModulesView* view() const { return m_view; }
    // Whether a real transmitter or the virtual one is the transmitter now; updates the offer.
    void transmitterChanged();

private:
    emulator::ModuleEmulator& m_modules;
    Transmitter& m_transmitter;
    std::function<void(bool)> m_useVirtual;
    ModulesView* m_view;
};
