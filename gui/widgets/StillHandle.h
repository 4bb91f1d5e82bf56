#pragma once

#include <QRect>
#include <QScrollBar>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>

#include <cstdlib>
#include <type_traits>

// A slider or scroll bar that a fast road moves by one value at a time. Only the handle moves:
// a new value whose handle stands on the same pixels as the old one's leaves the picture as it
// is and schedules no paint; a handle that moves repaints only the band along the groove that
// the old and the new handle span (the rest of the control does not depend on the value; a
// groove filled up to the handle changes only inside that band too). Values at either end of the
// range always repaint the whole control (styles may draw the end arrows differently there).
// Signals, accessibility and every other change behave as in the base class.
//
// Where the handle stands is asked of the style once per geometry (size, range, page step,
// orientation, style): the handle of the first and of the last value, and two between them to
// confirm that the style moves the handle along the groove as QStyle::sliderPositionFromValue
// says. Value changes then cost arithmetic only; a style that places the handle otherwise is
// asked at every change.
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
    // What the handle's place depends on besides the value.
    struct Geometry {
        QSize size;
        int minimum = 0, maximum = 0, pageStep = 0;
        Qt::Orientation orientation = Qt::Horizontal;
        bool inverted = false;
        int ticks = 0;
        const QStyle* style = nullptr;
        qreal pixelRatio = 1;
        bool operator==(const Geometry&) const = default;
    };

    Geometry geometry() const
    {
        Geometry g{this->size(), this->minimum(), this->maximum(), this->pageStep(), this->orientation(),
                   this->invertedAppearance(), 0, this->style(), this->devicePixelRatio()};
        if constexpr (std::is_base_of_v<QSlider, Base>)
            g.ticks = int(this->tickPosition());
        return g;
    }

    // Whether the move from `before` to the current value stays strictly inside the range.
    bool movesInside(int before) const
    {
        const int after = this->value();
        const auto inside = [this](int v) { return v > this->minimum() && v < this->maximum(); };
        return before != after && this->sliderPosition() == after && inside(before) && inside(after);
    }

    QRect askStyle(int value) const
    {
        QStyleOptionSlider option;
        this->initStyleOption(&option);
        option.sliderPosition = value;
        option.sliderValue = value;
        return this->style()->subControlRect(Control, &option, Handle, this);
    }

    // The handle's rectangle at `value`, moved from where it stands at the start of the groove:
    // at the minimum, or at the maximum when the groove runs the other way (counted from there,
    // as the style counts, so that the rounding is the same).
    QRect predicted(int value) const
    {
        const bool backwards = m_travel < 0;
        const int along = QStyle::sliderPositionFromValue(m_geometry.minimum, m_geometry.maximum, value,
                                                          std::abs(m_travel), backwards);
        const QRect start = backwards ? m_last : m_first;
        return m_geometry.orientation == Qt::Horizontal ? start.translated(along, 0) : start.translated(0, along);
    }

    QRect handleAt(int value)
    {
        const Geometry now = geometry();
        if (!(now == m_geometry) || !m_known) {
            m_geometry = now;
            m_known = true;
            m_first = askStyle(now.minimum);
            m_last = askStyle(now.maximum);
            const bool horizontal = now.orientation == Qt::Horizontal;
            m_travel = horizontal ? m_last.left() - m_first.left() : m_last.top() - m_first.top();
            const QRect moved = horizontal ? m_first.translated(m_travel, 0) : m_first.translated(0, m_travel);
            const qint64 range = qint64(now.maximum) - now.minimum;
            const int third = now.minimum + int(range / 3);
            const int twoThirds = now.minimum + int(range * 2 / 3) + 1; // other rounding than the third
            m_arithmetic = moved == m_last && predicted(third) == askStyle(third) &&
                           (twoThirds >= now.maximum || predicted(twoThirds) == askStyle(twoThirds));
        }
        return m_arithmetic ? predicted(value) : askStyle(value);
    }

    int m_shown = 0; // the value of the last change handled
    Geometry m_geometry;
    bool m_known = false;
    bool m_arithmetic = false; // the style moves the handle by sliderPositionFromValue
    QRect m_first;             // the handle at the minimum
    QRect m_last;              // the handle at the maximum
    int m_travel = 0;          // from the minimum's handle to the maximum's, along the groove
};

using TStillHandleSlider = TStillHandle<QSlider, QStyle::CC_Slider, QStyle::SC_SliderHandle>;
using TStillHandleScrollBar = TStillHandle<QScrollBar, QStyle::CC_ScrollBar, QStyle::SC_ScrollBarSlider>;
