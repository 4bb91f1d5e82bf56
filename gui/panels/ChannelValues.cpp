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

#include <algorithm>

ChannelValues::ChannelValues(Transmitter& transmitter, ChannelSliders& sliders, NormalPanel& normal,
                             std::function<int()> moduleIndex, QObject* parent)
    : QObject(parent), m_transmitter(transmitter), m_sliders(sliders), m_normal(normal),
      m_moduleIndex(std::move(moduleIndex))
{
    // valueChanged, not sliderMoved: the preview and the simulation move the sliders
    // from code and rely on the handlers running (live sending included).
    connect(&m_sliders, &ChannelSliders::positionChanged, this, &ChannelValues::setPosition);
    for (int channel = 0; channel < 3; ++channel)
        m_positions[std::size_t(channel)] = m_sliders.position(channel);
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

int ChannelValues::position(int channel) const
{
    return m_positions[std::size_t(std::clamp(channel, 0, 2))];
}

int ChannelValues::channelValue(int channel) const
{
    return 255 - position(channel);
}

int ChannelValues::sentValue(int channel) const
{
    return sentValue(position(channel), m_percent[std::size_t(channel)]);
}

void ChannelValues::setPosition(int channel, int position)
{
    if (channel < 0 || channel > 2 || position == m_positions[std::size_t(channel)])
        return;
    m_positions[std::size_t(channel)] = position;
    channelChange(channel);
}

void ChannelValues::showValues()
{
    bool any = false;
    for (int channel = 0; channel < 3; ++channel) {
        if (!m_stale[std::size_t(channel)])
            continue;
        m_stale[std::size_t(channel)] = false;
        any = true;
        m_sliders.setPosition(channel, position(channel));
        m_normal.setChannelValueText(channel, channelValue(channel));
        m_normal.repaintChannelValue(channel);
    }
    if (any)
        emit colourChanged(colour());
}

void ChannelValues::setPercent(int channel, int percent)
{
    if (channel >= 0 && channel < 3)
        m_percent[std::size_t(channel)] = percent;
}

void ChannelValues::channelChange(int channel)
{
    // During a playback tick the frame goes out now; slider, field and LED wait for the display.
    const bool paced = PaintPace::held();
    m_stale[std::size_t(channel)] = paced;
    if (!paced)
        m_normal.setChannelValueText(channel, channelValue(channel));
    if (m_liveSending) {
        m_pending[std::size_t(channel)] = true;
        sendPending();
    }
    if (paced)
        return;
    // A drag sends one blocking frame per step; the field must keep up on screen.
    m_normal.repaintChannelValue(channel);
    emit colourChanged(colour());
    // Moved by code, the slider reports its move once the channel's handler has run.
    m_sliders.setPosition(channel, position(channel));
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
