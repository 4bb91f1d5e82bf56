#pragma once

#include <QWidget>

#include <array>

class QScrollBar;

// The three vertical channel sliders on their light red, green and blue strips.
// A slider's channel value is 255 - position: the thumb at the bottom means 0.
class ChannelSliders : public QWidget {
    Q_OBJECT
public:
    explicit ChannelSliders(QWidget* parent = nullptr);

    // Channel 0 red, 1 green, 2 blue; positions 0..255.
    int position(int channel) const;

public slots:
    // A position that changes reports positionChanged, as the user's move does.
    void setPosition(int channel, int position);

signals:
    // Every change of a position, by the user or by code.
    void positionChanged(int channel, int position);

private:
    std::array<QScrollBar*, 3> m_bars;   // ScrollBar_Red, ScrollBar_Green, ScrollBar_Blue
};
