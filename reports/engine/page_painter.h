#pragma once
// Draws prepared pages onto a QPainter: the preview, printing and the page-image and
// vector exports all draw through here. The painter is expected in report units
// (1/96 inch); paintPage() scales a painter on any device to that.
#include "reports/engine/prepared_report.h"

class QPainter;
class QPaintDevice;

namespace ovl::report {

// Draws a chart item; chart_painter.h gives the one with Qt Charts. Without one a
// chart is drawn as an empty frame.
class ChartDrawer
{
public:
    virtual ~ChartDrawer() = default;
    virtual void draw(QPainter &painter, const QRectF &rect, const ChartSpec &chart) const = 0;
};

// Draws page `index` with the painter already in report units, origin at the page's
// top left corner.
void drawPage(QPainter &painter, const PreparedReport &report, int index, const ChartDrawer *charts);

// Where a picture of imageSize is drawn in its box: at its own size (clipped to the box)
// when not stretched, else scaled into the box, keeping its proportions when asked.
QRectF pictureTarget(const QRectF &box, const QSizeF &imageSize, const ShapeStyle &style);

// Draws one item of a page, the painter in report units with the page's origin.
void drawItem(QPainter &painter, const PreparedReport &report, const PreparedItem &item, const ChartDrawer *charts);

// Scales the painter so that the page fills `target` (device pixels), keeping its
// aspect ratio, and draws it.
void paintPage(QPainter &painter, const QRectF &target, const PreparedReport &report, int index,
               const ChartDrawer *charts);

} // namespace ovl::report
