#pragma once

#include <QRect>
#include <QScrollBar>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>

// A slider or scroll bar that a fast road moves by one value at a time. Only the handle moves:
// a new value whose handle stands on the same pixels as the old one's leaves the picture as it
// is and schedules no paint; a handle that moves repaints only the band along the groove that
// the old and the new handle span (the rest of the control does not depend on the value; a
// groove filled up to the handle changes only inside that band too). Values at either end of the
// range always repaint the whole control (styles may draw the end arrows differently there).
// Signals, accessibility and every other change behave as in the base class.
template <typename Base, QStyle::ComplexControl Control, QStyle::SubControl Handle>
class TStillHandle : public Base {
public:
    using Base::Base;

protected:
    void sliderChange(typename Base::SliderChange change) override
    {
        const int before = m_shown;
        m_shown = this->value();
        if (change != Base::SliderValueChange || !movesInside(before)) {
            Base::sliderChange(change);
            return;
        }
        const QRect was = handleAt(before);
        const QRect now = handleAt(this->value());
        if (was == now)
            return;
        // Margin for what a style draws just outside the handle (outline, shadow, antialiasing).
        constexpr int Margin = 2;
        const QRect span = was.united(now);
        if (this->orientation() == Qt::Horizontal)
            this->update(QRect(span.left() - Margin, 0, span.width() + 2 * Margin, this->height()));
        else
            this->update(QRect(0, span.top() - Margin, this->width(), span.height() + 2 * Margin));
    }

private:
    // Whether the move from `before` to the current value stays strictly inside the range.
    bool movesInside(int before) const
    {
        const int after = this->value();
        const auto inside = [this](int v) { return v > this->minimum() && v < this->maximum(); };
        return before != after && this->sliderPosition() == after && inside(before) && inside(after);
    }

    QRect handleAt(int value) const
    {
        QStyleOptionSlider option;
        this->initStyleOption(&option);
        option.sliderPosition = value;
        option.sliderValue = value;
        return this->style()->subControlRect(Control, &option, Handle, this);
    }

    int m_shown = 0; // the value of the last change handled
};

using TStillHandleSlider = TStillHandle<QSlider, QStyle::CC_Slider, QStyle::SC_SliderHandle>;
using TStillHandleScrollBar = TStillHandle<QScrollBar, QStyle::CC_ScrollBar, QStyle::SC_ScrollBarSlider>;
