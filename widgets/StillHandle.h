#pragma once

#include <QScrollBar>
#include <QSlider>

// A slider or scroll bar that a fast road moves by one value at a time: a new value whose handle
// stands on the same pixels as the old one's leaves the picture as it is, so it schedules no
// paint. Values at either end of the range always repaint (styles may draw the end arrows
// differently there). Signals, accessibility and every other change behave as in the base class.
class TStillHandleSlider : public QSlider {
public:
    using QSlider::QSlider;

protected:
    void sliderChange(SliderChange change) override;

private:
    int m_shown = 0; // the value of the last change handled
};

class TStillHandleScrollBar : public QScrollBar {
public:
    using QScrollBar::QScrollBar;

protected:
    void sliderChange(SliderChange change) override;

private:
    int m_shown = 0;
};
