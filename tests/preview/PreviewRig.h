#pragma once

// The whole main window driven like a user for the preview and the simulation: grid cells,
// the check, mouse moves on the wave screen, the track bar, and (optionally) the fake
// transmitter whose reports are decoded into frames.
#include "app/SideColumn.h"
#include "panels/ChannelSliders.h"
#include "preview/PlaybackSimulation.h"
#include "preview/PreviewArea.h"
#include "preview/WaveformPreview.h"
#include "editor/SequencePanel.h"
#include "tests/support/DocumentWrites.h"
#include "tests/support/FormRig.h"
#include "widgets/FlatButton.h"
#include "widgets/RgbLedBar.h"
#include "widgets/SpinEdit.h"
#include "widgets/WaveScreen.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QList>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QTimer>

// One step of a sequence as typed into the grid: ticks (65536 = end mark), red, green, blue.
struct GridStep {
    int ticks;
    int red, green, blue;
};

struct PreviewRig : FormRig {
    explicit PreviewRig(bool show = true) : FormRig({.show = show}) {}

    TWaveScreen& screen() const { return *find<TWaveScreen>("WaveScreen1"); }
    TRGB_LED_Balken& bar() const { return *find<TRGB_LED_Balken>("RGB_LED_Balken1"); }
    QSlider& track() const { return *find<QSlider>("TrackBar1"); }
    TCSpinEdit& zoom() const { return *find<TCSpinEdit>("CSpinEdit1"); }
    QLineEdit& cursorEdit() const { return *find<QLineEdit>("CursorPos_Edit"); }
    QScrollBar& scroll(int channel) const
    {
        static const char* const names[] = {"ScrollBar_Red", "ScrollBar_Green", "ScrollBar_Blue"};
        return *find<QScrollBar>(names[channel]);
    }
    QCheckBox& simulationBox() const { return *find<QCheckBox>("CB_Simulation"); }
    QTimer& timer() const { return *find<QTimer>("Timer2"); }
    PlaybackModel& playback() const { return state->playback; }

    // Levels the three scroll bars stand for.
    QList<int> sliderLevels() const
    {
        return {255 - scroll(0).value(), 255 - scroll(1).value(), 255 - scroll(2).value()};
    }

    // Types the steps into grid rows 1.. and runs the check as its button does.
    void setSequence(const QList<GridStep>& steps)
    {
        editGrid(state->document, [&](SequenceGridModel& g) {
            for (int i = 0; i < steps.size(); ++i) {
                const int row = i + 1;
                g.setCell(SequenceGridModel::ColTicks, row, QString::number(steps[i].ticks));
                g.setCell(SequenceGridModel::ColRed, row, QString::number(steps[i].red));
                g.setCell(SequenceGridModel::ColGreen, row, QString::number(steps[i].green));
                g.setCell(SequenceGridModel::ColBlue, row, QString::number(steps[i].blue));
            }
        });
        find<QPushButton>("BB_SequenzPruefen")->click();
    }

    // The x of the plot column that shows `tick` at the current zoom.
    int columnOf(int tick) const
    {
        const TWaveScreen& s = screen();
        const int span = s.width() - 1 - s.ScreenBorder().Left() - s.ScreenBorder().Right();
        const int samples = s.ScreenGrid().VerticalLineCount() * screen().WaveBufferA().SamplePerDiv();
        return s.ScreenBorder().Left() + int(qint64(tick) * span / samples);
    }

    // A mouse move over the wave screen as the window system delivers it.
    void moveMouse(int x, Qt::MouseButtons buttons) const
    {
        const QPointF at(x, screen().height() / 2);
        QMouseEvent move(QEvent::MouseMove, at, screen().mapToGlobal(at), Qt::NoButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(&screen(), &move);
    }
};
