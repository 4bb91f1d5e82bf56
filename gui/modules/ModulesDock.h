// ModulesDock: the dock "Module" of the main window around the view of the emulated modules.
#pragma once

#include <QDockWidget>

#include <functional>

class QAction;
class ModulesView;
class SequenceDocument;
class THidDeviceController;
class Transmitter;
class TransmitterDiscovery;

namespace emulator {
class ModuleEmulator;
class TappedHidBackend;
}

// The switch between the USB transmitters and the virtual one behind `tap`: the choice is
// the user's and stays until they undo it, also when a real transmitter is plugged in.
std::function<void(bool)> virtualTransmitterSwitch(emulator::TappedHidBackend& tap, THidDeviceController* controller);

// Holds the view "Module", gives the modules the variant of the document, and, while no
// real transmitter is there, offers the virtual one (useVirtual lists or unlists it; empty:
// not offered).
class ModulesDock : public QDockWidget {
    Q_OBJECT
public:
    ModulesDock(emulator::ModuleEmulator& modules, Transmitter& transmitter, TransmitterDiscovery* discovery,
                SequenceDocument& document, std::function<void(bool)> useVirtual, QWidget* parent = nullptr);

    ModulesView* view() const { return m_view; }
    // "Virtuellen Sender verwenden" for the transmitter status and the menu: offered while no
    // real transmitter is in use, checked while the virtual one is.
    QAction* virtualTransmitterAction() const { return m_virtualAction; }
    // Whether a real transmitter or the virtual one is the transmitter now; updates the offer.
    void transmitterChanged();

    static inline const QString VirtualCaption = QStringLiteral("USB-Gerätename: virtueller Sender");

signals:
    // The device label's caption while the virtual transmitter is in use (after the
    // discovery's, which names it as the transmitter it imitates).
    void deviceCaption(const QString& caption);

private:
    void requestVirtual(bool on);

    emulator::ModuleEmulator& m_modules;
    Transmitter& m_transmitter;
    std::function<void(bool)> m_useVirtual;
    ModulesView* m_view;
    QAction* m_virtualAction;
};
