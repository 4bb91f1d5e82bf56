/*
 * Chooses how each value change of a slider and of a scroll bar is handled. When a value moves
 * strictly inside the range, the handle rectangle is computed for the old value and for the new
 * one. If the two rectangles are equal, the base class is not called. Every other change goes to
 * the base class. m_shown records the value of the last change handled, and it is updated before
 * the check so that skipped changes still count.
 */
#include "widgets/StillHandle.h"

#include <QStyle>
#include <QStyleOptionSlider>

namespace {
// Whether a move from `before` to the slider's value leaves the handle where it was drawn.
template <typename Slider>
bool HandleStays(const Slider& slider, QStyleOptionSlider option, QStyle::ComplexControl control,
                 QStyle::SubControl handle, int before)
{
    const int after = slider.value();
    const auto inside = [&](int v) { return v > slider.minimum() && v < slider.maximum(); };
    // These moves are not skipped: a value equal to the last one, a handle being dragged away from
    // the value, and a move that starts or ends at either end of the range.
    if (before == after || slider.sliderPosition() != after || !inside(before) || !inside(after))
        return false;
    // The option still describes the current value, so this is the new handle's rectangle. It is
    // changed to the old value only afterwards.
    const QRect now = slider.style()->subControlRect(control, &option, handle, &slider);
    option.sliderPosition = before;
    option.sliderValue = before;
    return now == slider.style()->subControlRect(control, &option, handle, &slider);
}
} // namespace

void TStillHandleSlider::sliderChange(SliderChange change)
{
    const int before = m_shown;
    m_shown = value();
    if (change == SliderValueChange) {
        QStyleOptionSlider option;
        initStyleOption(&option);
        if (HandleStays(*this, option, QStyle::CC_Slider, QStyle::SC_SliderHandle, before))
            return;
    }
    QSlider::sliderChange(change);
}

void TStillHandleScrollBar::sliderChange(SliderChange change)
{
    const int before = m_shown;
    m_shown = value();
    if (change == SliderValueChange) {
        QStyleOptionSlider option;
        initStyleOption(&option);
        if (HandleStays(*this, option, QStyle::CC_ScrollBar, QStyle::SC_ScrollBarSlider, before))
            return;
    }
    QScrollBar::sliderChange(change);
}
