/*
 * Puts ModulesView in a scroll area inside the dock and keeps the virtual-transmitter offer in
 * step with the transmitter in use. The view's checkbox and the dock's checkable action both lead
 * to requestVirtual. That calls the switch it was given, then transmitterChanged, which rereads
 * the device, updates both without re-emitting and emits the virtual caption. The emulated modules
 * follow the document's maxSteps from the start and on each variantChanged.
 */
#include "modules/ModulesDock.h"

#include "document/SequenceDocument.h"
#include "emulator/EmulatedHid.h"
#include "emulator/ModuleEmulator.h"
#include "link/HidDevice.h"
#include "link/Transmitter.h"
#include "link/TransmitterDiscovery.h"
#include "modules/ModulesView.h"

#include "link/HidDeviceController.h"

#include <QAction>
#include <QScrollArea>

// tap is captured by reference and must outlive the returned function; with a null controller the
// choice is only stored.
std::function<void(bool)> virtualTransmitterSwitch(emulator::TappedHidBackend& tap, THidDeviceController* controller)
{
    return [&tap, controller](bool on) {
        tap.setVirtualChosen(on);
        if (controller)
            controller->DeviceChangeNotification();
    };
}

ModulesDock::ModulesDock(emulator::ModuleEmulator& modules, Transmitter& transmitter, TransmitterDiscovery* discovery,
                         SequenceDocument& document, std::function<void(bool)> useVirtual, QWidget* parent)
    : QDockWidget(QStringLiteral("Module"), parent)
    , m_modules(modules)
    , m_transmitter(transmitter)
    , m_useVirtual(std::move(useVirtual))
{
    setObjectName(QStringLiteral("DockModule"));
    m_view = new ModulesView(modules, this);
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(m_view);
    scroll->setWidgetResizable(true);
    // Wide enough for the nine slots without a horizontal scroll bar.
    scroll->setMinimumWidth(m_view->sizeHint().width() + scroll->frameWidth() * 2 + 16);
    setWidget(scroll);
    m_virtualAction = new QAction(QStringLiteral("Virtuellen Sender verwenden"), this);
    m_virtualAction->setObjectName(QStringLiteral("VirtuellerSender1"));
    m_virtualAction->setCheckable(true);
    m_virtualAction->setStatusTip(QStringLiteral("Nachgebildete Module statt des USB-Senders"));
    connect(m_virtualAction, &QAction::toggled, this, &ModulesDock::requestVirtual);

    // The modules are taken to be of the variant the window works with.
    const auto followVariant = [this, &document] { m_modules.setAllSteps(document.maxSteps()); };
    followVariant();
    connect(&document, &SequenceDocument::variantChanged, this, followVariant);
    if (discovery)
        connect(discovery, &TransmitterDiscovery::labelChanged, this, &ModulesDock::transmitterChanged);
    connect(m_view, &ModulesView::virtualTransmitterRequested, this, &ModulesDock::requestVirtual);
    transmitterChanged();
}

void ModulesDock::requestVirtual(bool on)
{
    if (m_useVirtual)
        m_useVirtual(on);
    transmitterChanged();
}

void ModulesDock::transmitterChanged()
{
    const THidDevice* device = m_transmitter.device();
    // No device gives an unchecked offer, a real device hides the offer, and the virtual device
    // shows it checked; with an empty switch it is never shown.
    const bool virtualOne =
        device && device->identity() == emulator::VirtualTransmitterBackend::deviceInfo().identity;
    const bool realOne = device && !virtualOne;
    const bool offered = bool(m_useVirtual) && !realOne;
    m_view->offerVirtualTransmitter(offered, virtualOne);
    m_virtualAction->setVisible(offered);
    {
        // Blocked so this update does not run requestVirtual through toggled and call the switch a
        // second time.
        const QSignalBlocker quiet(m_virtualAction);
        m_virtualAction->setChecked(virtualOne);
    }
    // Otherwise nothing is emitted, and the caption stays as other code set it.
    if (virtualOne)
        emit deviceCaption(VirtualCaption);
}
