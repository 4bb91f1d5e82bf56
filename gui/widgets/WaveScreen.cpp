#include "widgets/WaveScreen.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

using namespace WaveScreenMaths;

namespace {
int SaturatingAdd(int a, int b) { return static_cast<int>(Limit<i64>(i64(a) + b, INT_MIN, INT_MAX)); }
} // namespace

TWaveScreen::TWaveScreen(QWidget* parent)
    : QWidget(parent), m_borders(*this), m_colors(*this), m_grid(*this),
      m_traces{TScreenWaveBuffer(*this), TScreenWaveBuffer(*this), TScreenWaveBuffer(*this)}, m_cursor(*this)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(1, 1); // width and height never go below 1 px
    setMouseTracking(true);
    setCursor(Qt::CrossCursor);
    resize(100, 100);
    SetWaveBuffer();
}

TWaveScreen::~TWaveScreen() = default;

PlotGeometry TWaveScreen::Layout() const
{
    return PlotGeometryOf(size(), m_borders.Top(), m_borders.Bottom(), m_borders.Left(), m_borders.Right());
}

QRgb TWaveScreen::ParentFill() const
{
    const QWidget* owner = parentWidget() != nullptr ? parentWidget() : this;
    return owner->palette().color(owner->backgroundRole()).rgb();
}

void TWaveScreen::SetUpdatesSuspended(bool suspended)
{
    m_suspended = suspended;
    if (suspended)
        return;
    if (m_backgroundDue)
        PaintBackground();
    if (m_repaintDue)
        Repaint();
    m_backgroundDue = m_repaintDue = false;
}

void TWaveScreen::Repaint()
{
    if (m_suspended) {
        m_repaintDue = true;
        return;
    }
    const QRegion changed = BuildFrame();
    update(changed);
}

void TWaveScreen::Paint()
{
    if (m_backgroundImage.size() != size() || m_frame.size() != size()) {
        BuildFrame();
    }
    update();
}

QRegion TWaveScreen::BuildFrame()
{
    const QSize area = size();
    if (m_frame.size() != area) {
        m_frame = QImage(area, QImage::Format_RGB32);
        m_frameIsTracedPlusCursor = false; // nothing of the new frame is known
    }
    if (m_backgroundImage.size() != area) {
        // Also while redraws are held: the frame is copied out of the background below.
        BuildBackground();
    }
    m_coordinates = TScreenCoordinats(ReferenceLinesOf(Layout()));
    const bool tracesModified = std::any_of(std::begin(m_traces), std::end(m_traces),
                                            [](const TScreenWaveBuffer& t) { return t.Modified(); });
    QRegion changed;
    if (!m_tracedValid || tracesModified || m_traced.size() != area || !m_frameIsTracedPlusCursor) {
        BuildTraced();
        std::memcpy(m_frame.bits(), m_traced.constBits(), static_cast<std::size_t>(m_frame.sizeInBytes()));
        changed = QRegion(rect());
    } else {
        // Only the cursor changes: put back what the last one covered, then draw the new one.
        // The vertical line is one pixel wide: a pixel per row, not a copy call per row.
        const auto stride = static_cast<std::size_t>(m_frame.bytesPerLine()) / sizeof(quint32);
        quint32* to = reinterpret_cast<quint32*>(m_frame.bits());
        const quint32* from = reinterpret_cast<const quint32*>(m_traced.constBits());
        for (const QRect& r : m_cursorDrawn) {
            std::size_t at = std::size_t(r.top()) * stride + std::size_t(r.left());
            for (int y = r.top(); y <= r.bottom(); ++y, at += stride) {
                if (r.width() == 1)
                    to[at] = from[at];
                else
                    std::memcpy(to + at, from + at, std::size_t(r.width()) * sizeof(quint32));
            }
            changed += r;
        }
    }
    PaintCursor(m_frame, &m_cursorDrawn);
    m_frameIsTracedPlusCursor = true;
    for (const QRect& r : m_cursorDrawn) {
        changed += r;
    }
    return changed;
}

void TWaveScreen::BuildTraced()
{
    if (m_traced.size() != m_backgroundImage.size()) {
        m_traced = QImage(m_backgroundImage.size(), QImage::Format_RGB32);
    }
    std::memcpy(m_traced.bits(), m_backgroundImage.constBits(), static_cast<std::size_t>(m_traced.sizeInBytes()));
    for (int k = 2; k >= 0; --k) { // C, then B, then A on top
        if (m_traces[k].Enabled()) {
            PaintWave(m_traced, m_traces[k]);
        }
        m_traces[k].SetDrawn();
    }
    m_tracedValid = true;
}

void TWaveScreen::PaintBackground()
{
    // Whatever asks for a new background also changes what the traces look like (size,
    // borders, divisions, samples per division, offset).
    m_tracedValid = false;
    if (m_suspended) {
        m_backgroundDue = true;
        return;
    }
    BuildBackground();
}

void TWaveScreen::BuildBackground()
{
    m_backgroundDue = false; // built from the settings as they are now
    m_tracedValid = false;
    const QSize area = size();
    if (m_backgroundImage.size() != area) {
        m_backgroundImage = QImage(area, QImage::Format_RGB32);
    }
    const PlotGeometry g = Layout();
    RasterCanvas canvas(m_backgroundImage);
    canvas.FillRect(QRect(QPoint(0, 0), area), ParentFill());
    canvas.FillRect(QRect(QPoint(g.left, g.top), QPoint(g.rightColumn(), g.bottomRow())), OpaqueRgb(m_colors.Background()));
    canvas.SetPenMode(TPenMode::Copy);

    const TScreenGrid& grid = m_grid;
    // A horizontal line at upward offset d from the bottom border, a vertical one at column x.
    auto horizontal = [&](int endX) {
        return [&canvas, &g, endX](i64 d) {
            const int y = g.h1 - static_cast<int>(d + g.bottom);
            canvas.MoveTo(g.left, y);
            canvas.LineTo(endX, y);
        };
    };
    auto vertical = [&](int endY) {
        return [&canvas, &g, endY](i64 x) {
            canvas.MoveTo(static_cast<int>(x), g.bottomRow());
            canvas.LineTo(static_cast<int>(x), endY);
        };
    };
    auto verticalAt = [&](int endY) {
        return [&g, line = vertical(endY)](i64 d) { line(d + g.left); };
    };
    // Value-tied vertical lines move with SampleOffset of the selected trace.
    const TScreenWaveBuffer& selected = m_cursor.WaveBuffer();
    const double visible = double(selected.SamplePerDiv()) * grid.VerticalLineCount();
    auto valueTied = [&](double step, auto line) {
        ForEachValueTiedColumn(g, step, visible, selected.SampleOffset(), line);
    };
    const bool fixed = grid.VerticalGridEnabled() && grid.VerticalGridFix();
    const bool tied = grid.VerticalGridEnabled() && !grid.VerticalGridFix() && grid.VerticalValuePerSample() != 0.0;

    canvas.SetPenColor(OpaqueRgb(m_colors.AuxGrid()));
    if (grid.HorizontalGridEnabled()) {
        const i64 n = i64(grid.HorizontalLineCount()) * grid.HorizontalAuxLineCount();
        ForEachGridStep(g.plotHeight, n, 0, n, horizontal(g.rightColumn()));
    }
    if (fixed) {
        const i64 n = i64(grid.VerticalLineCount()) * grid.VerticalAuxLineCount();
        ForEachGridStep(g.span, n, 0, n, verticalAt(g.top));
    }
    if (tied && grid.VerticalAuxLineCount() > 0) {
        valueTied(grid.VerticalGridFrequenz() / grid.VerticalAuxLineCount() / grid.VerticalValuePerSample(), vertical(g.top));
    }

    canvas.SetPenColor(OpaqueRgb(m_colors.Grid()));
    vertical(g.top - 1)(g.left);
    vertical(g.top - 1)(g.rightColumn());
    if (fixed) {
        ForEachGridStep(g.span, grid.VerticalLineCount(), 1, i64(grid.VerticalLineCount()) - 1, verticalAt(g.top - 1));
    }
    if (tied) {
        valueTied(grid.VerticalGridFrequenz() / grid.VerticalValuePerSample(), vertical(g.top - 1));
    }
    horizontal(g.rightColumn() + 1)(0);                  // bottom edge
    horizontal(g.rightColumn() + 1)(i64(g.plotHeight)); // top edge
    if (grid.HorizontalGridEnabled()) {
        ForEachGridStep(g.plotHeight, grid.HorizontalLineCount(), 1, i64(grid.HorizontalLineCount()) - 1,
                        horizontal(g.rightColumn() + 1));
    }
}

namespace {

int ZeroLine(const TScreenCoordinats& lines, const TScreenWaveBuffer& trace)
{
    switch (trace.ZeroLinePos()) {
    case TScreenPos::zlpTop:
        return lines.LineTop();
    case TScreenPos::zlpMiddle:
        return lines.LineMiddle();
    case TScreenPos::zlpBottom:
        break;
    }
    return lines.LineBottom();
}

double ScaleOf(const PlotGeometry& g, const TScreenGrid& grid, const TScreenWaveBuffer& trace)
{
    return TraceScale(g.plotHeight, grid.HorizontalLineCount(), trace.AmplitudePerDiv());
}

} // namespace

void TWaveScreen::PaintWave(QImage& bitmap, const TScreenWaveBuffer& trace)
{
    const int size = trace.Size();
    const i64 samples = i64(m_grid.VerticalLineCount()) * trace.SamplePerDiv(); // across the plot
    if (size == 0 || samples <= 0 || m_grid.HorizontalLineCount() <= 0) {
        return; // no samples, or no divisions to place them by
    }
    const PlotGeometry g = Layout();
    RasterCanvas canvas(bitmap);
    canvas.SetPenColor(trace.WaveRgb());
    canvas.SetPenMode(trace.WaveMode());
    canvas.SetFillColor(trace.WaveRgb());

    const ValueRows rows = TraceRows(g, m_coordinates.Lines(), ScaleOf(g, m_grid, trace), ZeroLine(m_coordinates, trace));
    const int offset = Limit(trace.SampleOffset(), 0, size - 1);
    const double* s = trace.Data() + offset;
    const i64 count = (i64(offset) + samples > size - 1) ? i64(size) - 1 - offset : samples;
    const bool markers = trace.MarkerOn();

    canvas.MoveTo(g.left, rows.Row(s[0]));
    if (markers) {
        canvas.Circle(g.left, rows.Row(s[0]));
    }
    if (g.span <= 0) {
        return; // every sample falls on the first column: no stroke is drawn
    }

    // Each column is drawn when its first sample arrives, with the extremes gathered since the
    // previous column: one stroke between them that ends at the extreme reached last. So a
    // trace costs two segments per column.
    int lastX = g.left;
    int highRow = g.h1; // row of the highest value gathered (rows grow downwards), from value 0 up
    int lowRow = INT_MIN;
    bool rising = false;
    i64 i = 1;
    while (i <= count) {
        const i64 opener = FirstSampleRightOf(lastX - g.left, samples, g.span);
        const i64 stop = std::min(opener, count);
        for (; i <= stop; ++i) {
            const int y = rows.Row(s[i]);
            const bool up = y < highRow;  // a new highest value ...
            const bool down = y > lowRow; // ... or a new lowest, checked second
            highRow = up ? y : highRow;
            lowRow = down ? y : lowRow;
            rising = (rising || up) && !down;
        }
        if (opener > count) {
            break;
        }
        const int x = SampleColumn(opener, samples, g.span) + g.left;
        if (rising) {
            canvas.LineTo(x, lowRow);
            canvas.LineTo(x, highRow);
        } else {
            canvas.LineTo(x, highRow);
            canvas.LineTo(x, lowRow);
        }
        if (markers) {
            canvas.Circle(canvas.PenPos().x(), canvas.PenPos().y());
        }
        lastX = x;
        highRow = g.h1;
        lowRow = INT_MIN;
        rising = false;
    }
}

void TWaveScreen::PaintCursor(QImage& bitmap) { PaintCursor(bitmap, nullptr); }

void TWaveScreen::PaintCursor(QImage& bitmap, CursorRects* drawn)
{
    if (drawn) {
        drawn->clear();
    }
    const TScreenWaveBuffer& trace = m_cursor.WaveBuffer();
    const int size = trace.Size();
    if (size == 0) {
        return; // no cursor, no marker, values unchanged
    }
    // Rectangles (clipped to the bitmap) that hold every pixel drawn below, given by two corners
    // in any order (QRect::normalized would leave out the end rows).
    const auto cover = [drawn, bounds = bitmap.rect()](QPoint a, QPoint b) {
        const QRect r(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())), QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
        const QRect clipped = r.intersected(bounds);
        if (drawn && !clipped.isEmpty()) {
            drawn->push_back(clipped);
        }
    };
    const TScreenCursor& c = m_cursor;
    const PlotGeometry g = Layout();
    const i64 samples = i64(trace.SamplePerDiv()) * m_grid.VerticalLineCount();
    const int markerIndex = Limit(c.PosX(), 0, size - 1);
    const int cursorIndex = Limit(c.PosMX(), 0, size - 1);
    const i64 markerCol = CursorColumn(g, c.SnapToX(), markerIndex, c.PosX(), trace.SampleOffset(), samples);
    const i64 cursorCol = CursorColumn(g, c.SnapToX(), cursorIndex, c.PosMX(), trace.SampleOffset(), samples);

    // Rows from the plot's top edge, limited to the plot.
    const ValueRows values = CursorRows(g, m_coordinates.Lines(), ScaleOf(g, m_grid, trace), ZeroLine(m_coordinates, trace));
    const auto rowOf = [&](int index, int mouseY) -> int {
        const i64 row = c.SnapToY() ? i64(g.h1) - g.top - values.Y(trace.GetBuffer(index)) : i64(mouseY) - g.top;
        return static_cast<int>(Limit<i64>(row, 0, g.plotHeight));
    };
    const int markerRow = rowOf(markerIndex, c.PosY());
    const int cursorRow = rowOf(cursorIndex, c.PosMY());

    RasterCanvas canvas(bitmap);
    canvas.SetPenColor(c.Rgb());
    canvas.SetPenMode(c.PenMode());
    canvas.SetFillColor(c.Rgb());
    if (c.Enabled()) {
        if (c.CursorStyle() != TCursorStyle::csVertLine && cursorRow > 0 && cursorRow < g.plotHeight) {
            canvas.MoveTo(g.left, g.top + cursorRow);
            canvas.LineTo(g.rightColumn(), g.top + cursorRow);
            cover(QPoint(g.left, g.top + cursorRow), QPoint(g.rightColumn(), g.top + cursorRow));
        }
        if (c.CursorStyle() != TCursorStyle::csHorzLine && cursorCol != -1) {
            const int x = g.left + static_cast<int>(cursorCol);
            canvas.MoveTo(x, g.bottomRow());
            canvas.LineTo(x, g.top);
            cover(QPoint(x, g.bottomRow()), QPoint(x, g.top));
        }
    }
    canvas.SetPenColor(trace.WaveRgb());
    if (markerCol != -1 && c.MarkerEnabled()) {
        canvas.SetPenMode(TPenMode::Copy);
        const int x = g.left + static_cast<int>(markerCol);
        const int y = g.top + markerRow;
        cover(QPoint(x - 3, y - 3), QPoint(x + 4, y + 4)); // the circle's box and the cross alike
        if (c.MarkerStyle() == TMarkerStyle::msCircle) {
            canvas.Circle(x, y); // outlined in the trace colour, filled with the cursor colour
        } else {
            canvas.MoveTo(x - 3, y);
            canvas.LineTo(x + 4, y);
            canvas.MoveTo(x, y - 3);
            canvas.LineTo(x, y + 4);
        }
    }

    m_cursor.ReadMarker();
    // Refresh the three cursor values in case the samples changed since they were read.
    m_cursor.ReadBuffersAgain();
    emit OnChangeCursorValue(this);
}

void TWaveScreen::SetWaveBuffer() { m_cursor.SetWaveBuffer(); }

int TWaveScreen::GetBufferPos(int x) const { return GetBufferPos(x, m_cursor.WaveBuffer()); }

int TWaveScreen::GetBufferPos(int x, const TScreenWaveBuffer& trace) const
{
    return BufferPosition(Layout(), x, i64(trace.SamplePerDiv()) * m_grid.VerticalLineCount(), trace.Size());
}

void TWaveScreen::GetBufferData(double& value, int& index, int position) const
{
    value = 0.0;
    index = -1;
    const TScreenWaveBuffer& trace = m_cursor.WaveBuffer();
    if (trace.Size() > 0) {
        index = Limit(position, 0, trace.Size() - 1);
        value = trace.GetBuffer(index);
    }
}

void TWaveScreen::MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, int X, int Y)
{
    // Alt + Ctrl + both buttons freeze the cursor line; the values are still read under the mouse.
    const bool frozen = modifiers.testFlag(Qt::AltModifier) && modifiers.testFlag(Qt::ControlModifier) &&
                        buttons.testFlag(Qt::LeftButton) && buttons.testFlag(Qt::RightButton);
    if (!frozen) {
        m_cursor.StorePosMX(SaturatingAdd(GetBufferPos(X), m_cursor.WaveBuffer().SampleOffset()));
        m_cursor.SetPosMY(Y);
    }
    Repaint();
    const bool any = m_cursor.ReadBuffers([this, X](std::size_t, const TScreenWaveBuffer& trace) {
        return SaturatingAdd(GetBufferPos(X, trace), trace.SampleOffset());
    });
    if (any) {
        emit OnChangeCursorValue(this);
    }
    emit OnMouseMove(buttons, modifiers, X, Y);
}

void TWaveScreen::MouseDown(Qt::MouseButton button, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers,
                            bool doubleClick, int X, int Y)
{
    if (doubleClick) { // a double click puts the marker under the mouse
        m_cursor.SetPosX(SaturatingAdd(GetBufferPos(X), m_cursor.WaveBuffer().SampleOffset()));
        m_cursor.SetPosY(Y);
        Repaint();
    }
    emit OnMouseDown(button, buttons, modifiers, doubleClick, X, Y);
}

void TWaveScreen::paintEvent(QPaintEvent* event)
{
    if (m_backgroundImage.size() != size() || m_frame.size() != size()) {
        BuildFrame();
    }
    QPainter painter(this);
    // Clipped to one rectangle at a time, each copy is a plain blit. Under a clip of several
    // rectangles (the old and the new cursor column) the raster engine would blend the image
    // span by span and hand the lines of a tall region to worker threads, which costs more
    // than the copy itself.
    for (const QRect& r : event->region()) {
        painter.setClipRect(r);
        painter.drawImage(r.topLeft(), m_frame, r);
    }
}

void TWaveScreen::resizeEvent(QResizeEvent*)
{
    emit OnResize(); // the next Paint or Repaint notices the new size and rebuilds
}

void TWaveScreen::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    MouseMove(event->buttons(), event->modifiers(), at.x(), at.y());
}

void TWaveScreen::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    MouseDown(event->button(), event->buttons(), event->modifiers(), false, at.x(), at.y());
}

void TWaveScreen::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    MouseDown(event->button(), event->buttons(), event->modifiers(), true, at.x(), at.y());
}
