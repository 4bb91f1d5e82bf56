#include "panels/ChannelValues.h"

#include "panels/ChannelSliders.h"
#include "panels/ModuleSelection.h"
#include "panels/NormalPanel.h"
#include "link/LinkSteps.h"
#include "link/Transmitter.h"
#include "widgets/FlatButton.h"
#include "widgets/PaintPace.h"
#include "widgets/SpinEdit.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QScrollBar>

ChannelValues::ChannelValues(Transmitter& transmitter, ChannelSliders& sliders, NormalPanel& normal,
                             std::function<int()> moduleIndex, QObject* parent)
    : QObject(parent), m_transmitter(transmitter), m_sliders(sliders), m_normal(normal),
      m_moduleIndex(std::move(moduleIndex))
{
    // valueChanged, not sliderMoved: the preview and the simulation move the sliders
    // from code and rely on the handlers running (live sending included).
    connect(&m_sliders, &ChannelSliders::positionChanged, this, [this](int channel) { channelChange(channel); });
    connect(&m_normal, &NormalPanel::sendValuesClicked, this, &ChannelValues::BB_RC5_extendedClick);
    connect(&m_normal, &NormalPanel::freeFrameClicked, this, &ChannelValues::BT_RC5_16B_sendenClick);
    m_retry.setSingleShot(true);
    m_retry.setInterval(50);
    connect(&m_retry, &QTimer::timeout, this, &ChannelValues::sendPending);
}

int ChannelValues::sentValue(int position, int percent)
{
    return (255 - position) * percent / 100;
}

int ChannelValues::channelValue(int channel) const
{
    return 255 - m_sliders.position(channel);
}

int ChannelValues::sentValue(int channel) const
{
    return sentValue(m_sliders.position(channel), m_percent[std::size_t(channel)]);
}

void ChannelValues::setPercent(int channel, int percent)
{
    if (channel >= 0 && channel < 3)
        m_percent[std::size_t(channel)] = percent;
}

void ChannelValues::channelChange(int channel)
{
    m_normal.setChannelValueText(channel, channelValue(channel));
    if (m_liveSending) {
        m_pending[std::size_t(channel)] = true;
        sendPending();
    }
    // A drag sends one blocking frame per step; the field must keep up on screen. During a
    // simulation tick the paint waits for the display's next frame.
    m_normal.repaintChannelValue(channel);
    emit colourChanged(colour());
}

void ChannelValues::sendPending()
{
    if (!m_liveSending) {
        m_pending = {};
        return;
    }
    const TransmitterJob job(m_transmitter);
    if (!job) {
        // Only the newest values go out once the transmitter is free.
        m_transmitter.reportBusy();
        m_retry.start();
        return;
    }
    for (int channel = 0; channel < 3; ++channel) {
        if (!m_pending[std::size_t(channel)])
            continue;
        m_pending[std::size_t(channel)] = false;
        takeSharedToggle();
        m_transmitter.sendOnce(m_moduleIndex(), {m_normal.toggle(), channel, sentValue(channel)});
        invertToggle();
    }
}

void ChannelValues::takeSharedToggle()
{
    if (const auto shared = m_transmitter.sharedToggles())
        m_normal.setToggle(shared->extended);
}

void ChannelValues::BB_RC5_extendedClick()
{
    // The three frames are one job; while another program holds the transmitter none is sent.
    const TransmitterJob job(m_transmitter);
    if (!job) {
        m_transmitter.reportBusy();
        return;
    }
    takeSharedToggle();
    sendColour(m_transmitter, m_moduleIndex(), m_normal.toggle(), {sentValue(0), sentValue(1), sentValue(2)});
    invertToggle();
}

void ChannelValues::BT_RC5_16B_sendenClick()
{
    const TransmitterJob job(m_transmitter);
    if (!job) {
        m_transmitter.reportBusy();
        return;
    }
    takeSharedToggle();
    m_transmitter.sendOnce(m_moduleIndex(), {m_normal.toggle(), m_normal.frameChannel(), m_normal.frameData()});
    invertToggle();
}

void ChannelValues::invertToggle()
{
    m_normal.setToggle(!m_normal.toggle());
    m_transmitter.setSharedExtendedToggle(m_normal.toggle());
}

QColor ChannelValues::colour() const
{
    return QColor(channelValue(0), channelValue(1), channelValue(2));
}
