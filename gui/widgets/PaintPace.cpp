/*
 * Each Hold object raises one static counter. While the counter is above zero, repaintNow only
 * schedules a paint.
 */
#include "widgets/PaintPace.h"

#include <QWidget>

int PaintPace::s_holds = 0;

PaintPace::Hold::Hold() { ++s_holds; }
PaintPace::Hold::~Hold() { --s_holds; }

bool PaintPace::held() { return s_holds > 0; }

void PaintPace::repaintNow(QWidget* widget)
{
    if (held())
        widget->update();
    else
        widget->repaint();
}
