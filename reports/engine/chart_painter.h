#pragma once
// Report charts drawn with Qt Charts onto any painter: vector output on PDF and SVG
// painters, pixels on images and screens. Qt Charts is widget-based: draw on the
// window's thread (an export off that thread records the charts into QPicture there
// first, see chartPicture()).
#include "reports/engine/page_painter.h"

#include <QPicture>
#include <memory>

class QChart;

namespace ovl::report {

class QtChartDrawer : public ChartDrawer
{
public:
    void draw(QPainter &painter, const QRectF &rect, const ChartSpec &chart) const override;
};

// The chart as a Qt Charts chart, laid out at `size` report units.
std::unique_ptr<QChart> makeChart(const ChartSpec &spec, const QSizeF &size);

// The chart recorded as vector drawing commands at `size` report units; replaying a
// QPicture is safe on any thread.
QPicture chartPicture(const ChartSpec &spec, const QSizeF &size);

} // namespace ovl::report
