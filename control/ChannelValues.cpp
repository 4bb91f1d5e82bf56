/*
 * Turns the three channel sliders and the Normal panel's free frame fields into frames sent
 * through the Transmitter. A slider position maps to a channel value as 255 - position, and the
 * sent value scales that by the channel's percentage. Every send path reads the toggle box and
 * inverts it afterwards, so consecutive commands alternate the toggle bit. channelChange refreshes
 * the value field, sends when live sending is on, repaints, and emits the colour.
 */
#include "control/ChannelValues.h"

#include "control/ChannelSliders.h"
#include "control/ModuleSelection.h"
#include "control/NormalPanel.h"
#include "transmitter/Transmitter.h"
#include "widgets/FlatButton.h"
#include "widgets/PaintPace.h"
#include "widgets/SpinEdit.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QScrollBar>

ChannelValues::ChannelValues(Transmitter& transmitter, const Controls& controls, QObject* parent)
    : QObject(parent), m_transmitter(transmitter), m_c(controls)
{
    // valueChanged, not sliderMoved: the preview and the simulation move the sliders
    // from code and rely on the handlers running (live sending included).
    connect(m_c.sliders, &ChannelSliders::positionChanged, this, [this](int channel) { channelChange(channel); });
    connect(m_c.normal->BB_RC5_extended, &QPushButton::clicked, this, &ChannelValues::BB_RC5_extendedClick);
    connect(m_c.normal->BT_RC5_16B_senden, &QPushButton::clicked, this, &ChannelValues::BT_RC5_16B_sendenClick);
}

int ChannelValues::sentValue(int position, int percent)
{
    // Example: position 55 at 50 percent gives 200 * 50 / 100 = 100; integer division truncates,
    // so position 54 (value 201) also gives 100.
    return (255 - position) * percent / 100;
}

int ChannelValues::channelValue(int channel) const
{
    return 255 - m_c.sliders->position(channel);
}

int ChannelValues::sentValue(int channel) const
{
    // m_percent is indexed without a bounds check, so channel must be 0, 1 or 2.
    return sentValue(m_c.sliders->position(channel), m_percent[std::size_t(channel)]);
}

void ChannelValues::setPercent(int channel, int percent)
{
    // Channels outside 0..2 are ignored silently.
    if (channel >= 0 && channel < 3)
        m_percent[std::size_t(channel)] = percent;
}

void ChannelValues::channelChange(int channel)
{
    const int sent = sentValue(channel);
    QLineEdit* field = m_c.normal->valueEdit(channel);
    field->setText(QString::number(channelValue(channel)));
    if (m_liveSending) {
        m_transmitter.sendOnce(moduleIndexOf(*m_c.RG_Geraeteadresse),
                               {m_c.normal->E_Toggle_CheckBox->isChecked(), channel, sent});
        // Each live frame flips the toggle, so the next slider step carries the other toggle
        // value.
        invertToggle();
    }
    // A drag sends one blocking frame per step; the field must keep up on screen. During a
    // simulation tick the paint waits for the display's next frame.
    PaintPace::repaintNow(field);
    // Emitted on every change, including while live sending is off, so the on-screen LED always
    // follows the sliders.
    emit colourChanged(colour());
}

void ChannelValues::BB_RC5_extendedClick()
{
    const bool toggle = m_c.normal->E_Toggle_CheckBox->isChecked();
    const int module = moduleIndexOf(*m_c.RG_Geraeteadresse);
    // The toggle is read once before the loop, so all three frames carry the same bit;
    // invertToggle runs only after the last frame.
    for (int channel = 0; channel < 3; ++channel)
        m_transmitter.sendOnce(module, {toggle, channel, sentValue(channel)});
    invertToggle();
}

void ChannelValues::BT_RC5_16B_sendenClick()
{
    // Channel and data are read from E_ADR and E_DAT as they stand; ModeAndReset fills those
    // fields before calling this method.
    m_transmitter.sendOnce(moduleIndexOf(*m_c.RG_Geraeteadresse),
                           {m_c.normal->E_Toggle_CheckBox->isChecked(), m_c.normal->E_ADR_CSpinEdit->value(),
                            m_c.normal->E_DAT_CSpinEdit->value()});
    invertToggle();
}

void ChannelValues::invertToggle()
{
    m_c.normal->E_Toggle_CheckBox->setChecked(!m_c.normal->E_Toggle_CheckBox->isChecked());
}

QColor ChannelValues::colour() const
{
    return QColor(channelValue(0), channelValue(1), channelValue(2));
}
