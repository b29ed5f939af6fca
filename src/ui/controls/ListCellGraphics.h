#pragma once

#include <QColor>
#include <QPainter>

namespace qv
{

// The drawing surface of one list cell, handed to the paint events of a
// MegaListbox: a painter whose origin is the cell's top-left corner, the
// cell's size, and the colour in which the list draws the cell's text after
// the text paint event (when the event does not draw the text itself).
// The painter is the list's, valid only during the event. A ListBoxStriped
// also draws its text in TextSize points (0: the list's own size) and bold
// when Bold is set.
class ListCellGraphics
{
public:
    ListCellGraphics(QPainter* painter, int width, int height, QColor foreColor)
        : Painter(painter)
        , Width(width)
        , Height(height)
        , ForeColor(foreColor)
    {
    }

    QPainter* Painter;
    int Width;
    int Height;
    QColor ForeColor;
    int TextSize = 0;
    bool Bold = false;
};

} // namespace qv
