#include "panels/ConfigProcedure.h"

#include "panels/ConfigProcedurePanel.h"
#include "document/ModuleSelection.h"
#include "link/Transmitter.h"
#include "widgets/FlatButton.h"
#include "widgets/SpinEdit.h"

#include <QCheckBox>
#include <QComboBox>

using protocol::ProcedureButton;

namespace {
constexpr ProcedureButton Buttons[] = {ProcedureButton::Step1,       ProcedureButton::Transfer,
                                       ProcedureButton::FrequencyUp, ProcedureButton::FrequencyDown,
                                       ProcedureButton::Store,       ProcedureButton::Cancel};
} // namespace

ConfigProcedure::ConfigProcedure(const protocol::ProcedureCommands& commands, ConfigProcedurePanel& panel,
                                 Transmitter& transmitter, ModuleSelection& modules, QObject* parent)
    : QObject(parent), m_commands(commands), m_panel(panel), m_transmitter(transmitter), m_modules(modules)
{
    for (ProcedureButton which : Buttons)
        if (TFlatButton* b = button(which))
            connect(b, &QPushButton::clicked, this, [this, which] { click(which); });
}

TFlatButton* ConfigProcedure::button(ProcedureButton which) const
{
    switch (which) {
    case ProcedureButton::Step1: return m_panel.step1Button;
    case ProcedureButton::Transfer: return m_panel.transferButton;
    case ProcedureButton::FrequencyUp: return m_panel.frequencyUp;
    case ProcedureButton::FrequencyDown: return m_panel.frequencyDown;
    case ProcedureButton::Store: return m_panel.storeButton;
    case ProcedureButton::Cancel: break;
    }
    return m_panel.cancelButton;
}

int ConfigProcedure::value() const
{
    if (m_panel.valueSpin)
        return m_panel.valueSpin->value();
    // A text typed over the entry no longer names it: that counts as no selection.
    const QComboBox& list = *m_panel.valueList;
    const int index = list.currentIndex();
    return index >= 0 && list.currentText() == list.itemText(index) ? index : -1;
}

void ConfigProcedure::click(ProcedureButton which)
{
    const int module = m_modules.moduleIndex();
    switch (which) {
    case ProcedureButton::Step1:
        // Entering a mode stops a running playback simulation, whose frames would interfere.
        emit simulationStopRequested();
        m_panel.step1Button->setEnabled(false);
        send(which, module, 0);
        for (TFlatButton* b : m_panel.modeButtons())
            b->setEnabled(true);
        break;
    case ProcedureButton::Transfer:
    case ProcedureButton::FrequencyUp:
    case ProcedureButton::FrequencyDown: {
        const int v = value();
        send(which, module, v);
        // The module answers under its new address from now on; so does every later frame.
        if (which == ProcedureButton::Transfer && m_commands.selectsAddress)
            m_modules.setIndex(v);
        break;
    }
    case ProcedureButton::Store:
    case ProcedureButton::Cancel:
        for (TFlatButton* b : m_panel.modeButtons())
            b->setEnabled(false);
        send(which, module, 0);
        m_panel.step1Button->setEnabled(true);
        break;
    }
}

void ConfigProcedure::send(ProcedureButton which, int module, int value)
{
    // One job: no other program's frame comes between them. When another program holds the
    // transmitter, each paced frame shows "Sender belegt" and none is sent.
    const TransmitterJob job(m_transmitter);
    for (const ChannelFrame& f : protocol::procedureFrames(m_commands, which, value))
        m_transmitter.sendPaced(module, f);
}
