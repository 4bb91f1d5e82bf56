/*
 * Builds three coloured strips side by side, each with a heading and a vertical scroll bar ranging
 * 0..255, and reports each bar's valueChanged as positionChanged with the strip's index.
 */
#include "panels/ChannelSliders.h"

#include <QLabel>
#include "widgets/StillHandle.h"

#include <QScrollBar>

#include <algorithm>

namespace {
struct StripDef {
    const char* heading;
    const char* name;
    QRgb colour;
};
constexpr StripDef Strips[] = {
    {"Rot", "ScrollBar_Red", qRgb(255, 204, 204)},
    {"Grün", "ScrollBar_Green", qRgb(204, 255, 204)},
    {"Blau", "ScrollBar_Blue", qRgb(204, 204, 255)},
};
} // namespace

ChannelSliders::ChannelSliders(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SliderArea"));
    for (int i = 0; i < 3; ++i) {
        auto* strip = new QWidget(this);
        strip->setObjectName(QStringLiteral("Strip_%1").arg(i));
        strip->setAutoFillBackground(true);
        QPalette p = strip->palette();
        p.setColor(QPalette::Window, QColor::fromRgb(Strips[i].colour));
        strip->setPalette(p);
        // Strips start 35 apart (x 0, 35, 70) and are 34 wide, leaving a one-pixel gap; the widget
        // is 3 × 35 = 105 wide.
        strip->setGeometry(i * 35, 4, 34, 248);

        auto* heading = new QLabel(QString::fromUtf8(Strips[i].heading), strip);
        heading->setAlignment(Qt::AlignCenter);
        heading->setGeometry(0, 2, 34, 16);

        // A playback tick moves a bar by a level or so: no paint while its handle stays put.
        auto* bar = new TStillHandleScrollBar(Qt::Vertical, strip);
        bar->setObjectName(QString::fromLatin1(Strips[i].name));
        bar->setRange(0, 255);
        bar->setPageStep(5);
        bar->setSingleStep(1);
        // Each bar starts at 255, which is channel value 0.
        bar->setValue(255);
        bar->setGeometry(9, 20, 16, 224);
        bar->setAccessibleName(heading->text());
        m_bars[std::size_t(i)] = bar;
        connect(bar, &QScrollBar::valueChanged, this, [this, i](int v) { emit positionChanged(i, v); });
    }
    setFixedSize(3 * 35, 256);
}

// An out-of-range channel is clamped, so -1 reads red and 5 reads blue.
int ChannelSliders::position(int channel) const
{
    return m_bars[std::size_t(std::clamp(channel, 0, 2))]->value();
}

void ChannelSliders::setPosition(int channel, int position)
{
    // Out-of-range channels are ignored. QScrollBar::setValue clamps to 0..255 and emits
    // valueChanged only when the value actually changes.
    if (channel >= 0 && channel < 3)
        m_bars[std::size_t(channel)]->setValue(position);
}
