/*
 * Paints a prepared report's items onto a QPainter that works in report units. paintPage fits a
 * whole page into a device rectangle, clips it and lays down a white sheet, then drawPage turns on
 * antialiasing and passes each item, in the page's stored order, to drawItem, which picks the
 * helper for the item's kind. Each level saves and restores the painter around its changes, so the
 * caller's transform and clip come back as they were.
 */
#include "reports/engine/page_painter.h"

#include "reports/engine/memo_text.h"

#include <QPainter>
#include <QPainterPath>

namespace ovl::report {

namespace {

void drawBox(QPainter &painter, const QRectF &r, const BoxStyle &box)
{
    if (box.fill.brush)
        painter.fillRect(r, box.fill.color);
    auto line = [&](const FrameLine &l, QPointF a, QPointF b) {
        // A zero-width QPen would draw a one-pixel cosmetic line, so sides with zero or negative
        // width are left out rather than drawn thin.
        if (!l.visible || l.width <= 0)
            return;
        QPen pen(l.color, l.width, box.frame.style);
        // Flat caps end each side exactly at the corner points instead of half the pen width past
        // them.
        pen.setCapStyle(Qt::FlatCap);
        painter.setPen(pen);
        painter.drawLine(a, b);
    };
    line(box.frame.top, r.topLeft(), r.topRight());
    line(box.frame.bottom, r.bottomLeft(), r.bottomRight());
    line(box.frame.left, r.topLeft(), r.bottomLeft());
    line(box.frame.right, r.topRight(), r.bottomRight());
}

void drawShape(QPainter &painter, const QRectF &r, const ShapeStyle &s)
{
    QPen pen = s.lineWidth > 0 ? QPen(s.lineColor, s.lineWidth) : QPen(Qt::NoPen);
    painter.setPen(pen);
    painter.setBrush(s.fill.brush ? QBrush(s.fill.color) : QBrush(Qt::NoBrush));
    // A line uses its rectangle only for direction: a 100 by 0 box gives a horizontal line along
    // its top, and a 0 by 40 box gives a vertical line down its left edge.
    if (s.isLine) {
        if (s.diagonal)
            painter.drawLine(r.topLeft(), r.bottomRight());
        else if (r.width() >= r.height())
            painter.drawLine(r.topLeft(), r.topRight());
        else
            painter.drawLine(r.topLeft(), r.bottomLeft());
        return;
    }
    switch (s.shape) {
    case ShapeKind::Rectangle:
        if (!s.fill.brush || s.lineWidth > 0)
            painter.drawRect(r);
        else
            painter.fillRect(r, s.fill.color);
        break;
    case ShapeKind::RoundRectangle: painter.drawRoundedRect(r, 8, 8); break;
    case ShapeKind::Ellipse: painter.drawEllipse(r); break;
    case ShapeKind::Triangle: {
        QPainterPath path;
        path.moveTo(r.center().x(), r.top());
        path.lineTo(r.bottomRight());
        path.lineTo(r.bottomLeft());
        path.closeSubpath();
        painter.drawPath(path);
        break;
    }
    case ShapeKind::Diamond: {
        QPainterPath path;
        path.moveTo(r.center().x(), r.top());
        path.lineTo(r.right(), r.center().y());
        path.lineTo(r.center().x(), r.bottom());
        path.lineTo(r.left(), r.center().y());
        path.closeSubpath();
        painter.drawPath(path);
        break;
    }
    }
}

void drawPicture(QPainter &painter, const QRectF &r, const QImage &image, const ShapeStyle &s)
{
    if (!s.transparent)
        painter.fillRect(r, Qt::white);
    const QRectF target = pictureTarget(r, image.size(), s);
    // Unstretched pictures keep their own size and may spill past the box, so the clip keeps them
    // inside it; the restore drops that clip again.
    if (!s.stretched) {
        painter.save();
        painter.setClipRect(r, Qt::IntersectClip);
        painter.drawImage(target, image);
        painter.restore();
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(target, image);
}

} // namespace

QRectF pictureTarget(const QRectF &box, const QSizeF &imageSize, const ShapeStyle &style)
{
    // When the picture is stretched without kept proportions, or its size is empty, the target is
    // the box itself and center has no effect. With kept proportions, a 400 by 400 image in a 200
    // by 100 box becomes 100 by 100, moved 50 units right when center is set.
    QRectF target = box;
    if (!style.stretched)
        target.setSize(imageSize);
    else if (style.keepAspectRatio && !imageSize.isEmpty())
        target.setSize(imageSize.scaled(box.size(), Qt::KeepAspectRatio));
    else
        return target;
    if (style.center)
        target.moveCenter(box.center());
    return target;
}

void drawItem(QPainter &painter, const PreparedReport &report, const PreparedItem &item, const ChartDrawer *charts)
{
    const QRectF r = item.rect();
    switch (item.kind) {
    case ItemKind::Text:
        if (const BoxStyle *box = report.box(item)) {
            drawBox(painter, r, *box);
        }
        drawText(painter, r, item.text, report.runs(item), report.textStyle(item.style));
        break;
    case ItemKind::Picture: drawPicture(painter, r, report.image(item.resource), report.shape(item.style)); break;
    case ItemKind::Line:
    case ItemKind::Shape: drawShape(painter, r, report.shape(item.style)); break;
    case ItemKind::Chart:
        // The drawer gets a saved painter, so any pen, brush or transform it leaves is undone;
        // with no drawer, the chart's place is outlined in grey.
        if (charts) {
            painter.save();
            charts->draw(painter, r, report.chart(item.resource));
            painter.restore();
        } else {
            painter.setPen(QPen(Qt::gray, 1));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(r);
        }
        break;
    }
}

void drawPage(QPainter &painter, const PreparedReport &report, int index, const ChartDrawer *charts)
{
    const PreparedPage &page = report.page(index);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    for (const PreparedItem &item : page.items)
        drawItem(painter, report, item, charts);
    painter.restore();
}

void paintPage(QPainter &painter, const QRectF &target, const PreparedReport &report, int index,
               const ChartDrawer *charts)
{
    const PreparedPage &page = report.page(index);
    // A page with no size would divide by zero below, so nothing is painted.
    if (page.width <= 0 || page.height <= 0)
        return;
    // The smaller ratio keeps the page's proportions: a 794 by 1123 page in a 397 by 600 target
    // gets 0.5 and is drawn 397 by 561.5 from the target's top left, with the spare space below.
    const double scale = std::min(target.width() / page.width, target.height() / page.height);
    painter.save();
    painter.translate(target.topLeft());
    painter.scale(scale, scale);
    // The clip and the white sheet are in page units after scaling, so anything past the page edge
    // is cut off.
    painter.setClipRect(QRectF(0, 0, page.width, page.height));
    painter.fillRect(QRectF(0, 0, page.width, page.height), Qt::white);
    drawPage(painter, report, index, charts);
    painter.restore();
}

} // namespace ovl::report
