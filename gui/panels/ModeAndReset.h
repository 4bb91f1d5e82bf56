#pragma once

#include "protocol/Protocol.h"

#include <QObject>

#include <functional>

class ChannelValues;
class NormalPanel;
class Transmitter;

// Operating mode and reset on the "Normal" panel. The mode commands go through the
// panel's free 16-bit frame (its fields show them afterwards and its toggle alternates);
// the reset pair is sent paced.
class ModeAndReset : public QObject {
    Q_OBJECT
public:
    // moduleIndex gives ModuleIndex, read afresh at every send.
    ModeAndReset(Transmitter& transmitter, NormalPanel& normal, ChannelValues& direct,
                 std::function<int()> moduleIndex, QObject* parent = nullptr);

    // Switches the module to the selected RG_Mode entry; nothing without a selection.
    void BT_Setze_ModeClick();
    void BT_Mode_SpeichernClick();
    void BB_ResetClick();

private:
    void sendControl(const ChannelFrame& frame);

    Transmitter& m_transmitter;
    NormalPanel& m_normal;
    ChannelValues& m_direct;
    std::function<int()> m_moduleIndex;
};
