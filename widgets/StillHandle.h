#pragma once

#include <QScrollBar>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>

// A slider or scroll bar that a fast road moves by one value at a time: a new value whose handle
// stands on the same pixels as the old one's leaves the picture as it is, so it schedules no
// paint. Values at either end of the range always repaint (styles may draw the end arrows
// differently there). Signals, accessibility and every other change behave as in the base class.
template <typename Base, QStyle::ComplexControl Control, QStyle::SubControl Handle>
class TStillHandle : public Base {
public:
    using Base::Base;

protected:
    void sliderChange(typename Base::SliderChange change) override
    {
        const int before = m_shown;
        m_shown = this->value();
        if (change == Base::SliderValueChange && handleStays(before))
            return;
        Base::sliderChange(change);
    }

private:
    // Whether the move from `before` to the current value leaves the handle where it was drawn.
    bool handleStays(int before) const
    {
        const int after = this->value();
        const auto inside = [this](int v) { return v > this->minimum() && v < this->maximum(); };
        if (before == after || this->sliderPosition() != after || !inside(before) || !inside(after))
            return false;
        QStyleOptionSlider option;
        this->initStyleOption(&option);
        const QRect now = this->style()->subControlRect(Control, &option, Handle, this);
        option.sliderPosition = before;
        option.sliderValue = before;
        return now == this->style()->subControlRect(Control, &option, Handle, this);
    }

    int m_shown = 0; // the value of the last change handled
};

using TStillHandleSlider = TStillHandle<QSlider, QStyle::CC_Slider, QStyle::SC_SliderHandle>;
using TStillHandleScrollBar = TStillHandle<QScrollBar, QStyle::CC_ScrollBar, QStyle::SC_ScrollBarSlider>;
