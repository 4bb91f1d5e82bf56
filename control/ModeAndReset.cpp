/*
 * Sends the Normal panel's mode and reset commands to the selected module. Mode frames come from
 * the protocol helpers. They are written into the free frame fields and sent through
 * ChannelValues' 16-bit send, so the fields show the last command and the toggle flips as it does
 * for any free frame. Reset frames go directly to the Transmitter, paced.
 */
#include "control/ModeAndReset.h"

#include "control/ChannelValues.h"
#include "control/ModuleSelection.h"
#include "control/NormalPanel.h"
#include "protocol/ModeCommands.h"
#include "transmitter/Transmitter.h"
#include "widgets/FlatButton.h"
#include "widgets/RadioGroup.h"
#include "widgets/SpinEdit.h"

#include <QCheckBox>

ModeAndReset::ModeAndReset(Transmitter& transmitter, NormalPanel& normal, ChannelValues& direct,
                           TRadioGroup& RG_Geraeteadresse, QObject* parent)
    : QObject(parent), m_transmitter(transmitter), m_normal(normal), m_direct(direct), m_modules(RG_Geraeteadresse)
{
    connect(m_normal.BT_Setze_Mode, &QPushButton::clicked, this, &ModeAndReset::BT_Setze_ModeClick);
    connect(m_normal.BT_Mode_Speichern, &QPushButton::clicked, this, &ModeAndReset::BT_Mode_SpeichernClick);
    connect(m_normal.BB_Reset, &QPushButton::clicked, this, &ModeAndReset::BB_ResetClick);
}

void ModeAndReset::BT_Setze_ModeClick()
{
    const int mode = m_normal.RG_Mode->ItemIndex();
    if (mode < 0)
        return;
    sendControl(protocol::setModeFrame(mode, m_normal.E_Toggle_CheckBox->isChecked()));
}

void ModeAndReset::BT_Mode_SpeichernClick()
{
    sendControl(protocol::storeModeFrame(m_normal.E_Toggle_CheckBox->isChecked()));
}

// Shows the frame in the free frame's fields and sends it as "Send RC5 (16Bit-Mode)" does;
// that action takes the toggle from the toggle box, which is where the frame's came from.
void ModeAndReset::sendControl(const ChannelFrame& frame)
{
    m_normal.E_ADR_CSpinEdit->setValue(frame.channel);
    m_normal.E_DAT_CSpinEdit->setValue(frame.data);
    // Must come after both setValue calls, because the send reads the channel and data back from
    // these fields.
    m_direct.BT_RC5_16B_sendenClick();
}

void ModeAndReset::BB_ResetClick()
{
    const int module = moduleIndexOf(m_modules);
    // Reset frames bypass the toggle box, so the toggle is neither read nor inverted by a reset.
    for (const ChannelFrame& f : protocol::resetFrames())
        m_transmitter.sendPaced(module, f);
}
