#include "panels/ModeAndReset.h"

#include "panels/ChannelValues.h"
#include "panels/ModuleSelection.h"
#include "panels/NormalPanel.h"
#include "protocol/ModeCommands.h"
#include "link/Transmitter.h"
#include "widgets/FlatButton.h"
#include "widgets/RadioGroup.h"
#include "widgets/SpinEdit.h"

#include <QCheckBox>

ModeAndReset::ModeAndReset(Transmitter& transmitter, NormalPanel& normal, ChannelValues& direct,
                           std::function<int()> moduleIndex, QObject* parent)
    : QObject(parent), m_transmitter(transmitter), m_normal(normal), m_direct(direct),
      m_moduleIndex(std::move(moduleIndex))
{
    connect(&m_normal, &NormalPanel::setModeClicked, this, &ModeAndReset::BT_Setze_ModeClick);
    connect(&m_normal, &NormalPanel::storeModeClicked, this, &ModeAndReset::BT_Mode_SpeichernClick);
    connect(&m_normal, &NormalPanel::resetClicked, this, &ModeAndReset::BB_ResetClick);
}

void ModeAndReset::BT_Setze_ModeClick()
{
    const int mode = m_normal.selectedMode();
    if (mode < 0)
        return;
    sendControl(protocol::setModeFrame(mode, m_normal.toggle()));
}

void ModeAndReset::BT_Mode_SpeichernClick()
{
    sendControl(protocol::storeModeFrame(m_normal.toggle()));
}

// Shows the frame in the free frame's fields and sends it as "Send RC5 (16Bit-Mode)" does;
// that action takes the toggle from the toggle box, which is where the frame's came from.
void ModeAndReset::sendControl(const ChannelFrame& frame)
{
    m_normal.setFreeFrame(frame.channel, frame.data);
    m_direct.BT_RC5_16B_sendenClick();
}

void ModeAndReset::BB_ResetClick()
{
    const int module = m_moduleIndex();
    // The two paced frames are one job: no other program's frame comes between them.
    const TransmitterJob job(m_transmitter);
    for (const ChannelFrame& f : protocol::resetFrames())
        m_transmitter.sendPaced(module, f);
}
