/*
 * Draws each settings-page picture with QPainter onto a transparent pixmap of fixed size. Each
 * public function starts its painter through canvas, draws shapes in the shared ink, paper and
 * accent colours, and returns the pixmap; the painter stops painting when it is destroyed at the
 * end of the function. The helpers arrow, table and printer draw parts that several pictures
 * share, scaled to the width or rectangle they are given.
 */
#include "app/settings_dialog/pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace ovl::settings_dialog::pictures {

namespace {

const QColor kAccent(0xFF, 0x72, 0x00);   // the program's orange
// Outlines, lines and text.
const QColor kInk(0x3C, 0x4A, 0x5A);
// Fill of sheets, screens and boxes.
const QColor kPaper(0xF6, 0xF8, 0xFA);

// Begins p on a new transparent w by h pixmap with antialiasing and leaves p active, so the caller
// goes on drawing with the same painter.
QPixmap canvas(int w, int h, QPainter &p)
{
    QPixmap pm(w, h);
    pm.fill(Qt::transparent);
    p.begin(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    return pm;
}

void arrow(QPainter &p, QPointF from, QPointF to, qreal width)
{
    p.setPen(QPen(kAccent, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(from, to);
    const qreal a = qAtan2(to.y() - from.y(), to.x() - from.x());
    const qreal head = width * 2.6;
    p.drawLine(to, to - QPointF(head * qCos(a - 0.6), head * qSin(a - 0.6)));
    p.drawLine(to, to - QPointF(head * qCos(a + 0.6), head * qSin(a + 0.6)));
}

// A grid of four rows and two columns: the top quarter is shaded as a header row, inset by one
// pixel so the border stays visible, and one column line sits a third of the way across.
void table(QPainter &p, QRectF r)
{
    p.setPen(QPen(kInk, 2));
    p.setBrush(kPaper);
    p.drawRect(r);
    p.fillRect(QRectF(r.left() + 1, r.top() + 1, r.width() - 2, r.height() / 4), kInk.lighter(170));
    for (int i = 1; i < 4; ++i)
        p.drawLine(QPointF(r.left(), r.top() + r.height() * i / 4), QPointF(r.right(), r.top() + r.height() * i / 4));
    p.drawLine(QPointF(r.left() + r.width() / 3, r.top()), QPointF(r.left() + r.width() / 3, r.bottom()));
}

// Everything is a fraction of r: a sheet in the top 40 percent, the body from 35 to 75 percent
// overlapping it, and a printed sheet from 62 percent to the bottom drawn over the body. The sheet
// carries two text lines at 82 and 92 percent, and the body has an accent light near its right
// edge.
void printer(QPainter &p, QRectF r)
{
    p.setPen(QPen(kInk, 2));
    p.setBrush(kPaper);
    p.drawRect(QRectF(r.left() + r.width() * 0.22, r.top(), r.width() * 0.56, r.height() * 0.4));
    p.setBrush(kInk.lighter(160));
    p.drawRoundedRect(QRectF(r.left(), r.top() + r.height() * 0.35, r.width(), r.height() * 0.4), 4, 4);
    p.setBrush(kPaper);
    p.drawRect(QRectF(r.left() + r.width() * 0.22, r.top() + r.height() * 0.62, r.width() * 0.56, r.height() * 0.38));
    p.setPen(QPen(kInk, 1.5));
    for (int i = 1; i <= 2; ++i) {
        const qreal y = r.top() + r.height() * (0.72 + 0.1 * i);
        p.drawLine(QPointF(r.left() + r.width() * 0.3, y), QPointF(r.left() + r.width() * 0.7, y));
    }
    p.setBrush(kAccent);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(r.right() - r.width() * 0.12, r.top() + r.height() * 0.47), 3, 3);
}

} // namespace

QPixmap settings()
{
    QPainter p;
    QPixmap pm = canvas(96, 96, p);
    QPainterPath cog;
    const QPointF c(48, 48);
    const int teeth = 8;
    // Sixteen steps of pi/8 each: even steps run along radius 40 (a tooth), odd steps along radius
    // 30 (a gap). Joining one step's end to the next step's start gives the radial flanks, so
    // eight teeth come out.
    for (int i = 0; i < teeth * 2; ++i) {
        const qreal a0 = M_PI * i / teeth, a1 = M_PI * (i + 1) / teeth;
        const qreal r = i % 2 ? 30 : 40;
        const QPointF p0 = c + QPointF(r * qCos(a0), r * qSin(a0)), p1 = c + QPointF(r * qCos(a1), r * qSin(a1));
        if (i == 0)
            cog.moveTo(p0);
        else
            cog.lineTo(p0);
        cog.lineTo(p1);
    }
    cog.closeSubpath();
    // The path's default odd-even fill leaves this inner circle unfilled, which makes the hole in
    // the middle.
    cog.addEllipse(c, 12, 12);
    p.setPen(QPen(kInk, 2));
    p.setBrush(kAccent);
    p.drawPath(cog);
    return pm;
}

QPixmap application()
{
    QPainter p;
    QPixmap pm = canvas(96, 96, p);
    p.setPen(QPen(kInk, 3));
    p.setBrush(kPaper);
    p.drawRoundedRect(QRectF(8, 12, 80, 54), 4, 4);
    p.drawLine(QPointF(48, 66), QPointF(48, 80));
    p.drawLine(QPointF(30, 82), QPointF(66, 82));
    p.setPen(Qt::NoPen);
    // Four bars standing on y = 58, 15 pixels apart and 10 wide; only the fourth and tallest is in
    // the accent colour.
    const int heights[] = {14, 26, 20, 36};
    for (int i = 0; i < 4; ++i)
        p.fillRect(QRectF(20 + i * 15, 58 - heights[i], 10, heights[i]), i == 3 ? kAccent : kInk.lighter(150));
    return pm;
}

QPixmap tableExport()
{
    QPainter p;
    QPixmap pm = canvas(64, 64, p);
    table(p, QRectF(4, 8, 40, 40));
    arrow(p, QPointF(34, 46), QPointF(58, 58), 4);
    return pm;
}

QPixmap tablePrint()
{
    QPainter p;
    QPixmap pm = canvas(64, 64, p);
    printer(p, QRectF(6, 6, 52, 52));
    return pm;
}

QPixmap reportExport()
{
    QPainter p;
    QPixmap pm = canvas(64, 64, p);
    p.setPen(QPen(kInk, 2));
    p.setBrush(kPaper);
    QPainterPath page;
    // A page whose top right corner is cut off, from (34, 4) to (44, 14).
    page.moveTo(8, 4);
    page.lineTo(34, 4);
    page.lineTo(44, 14);
    page.lineTo(44, 54);
    page.lineTo(8, 54);
    page.closeSubpath();
    p.drawPath(page);
    p.setPen(QPen(kInk.lighter(150), 2));
    for (int i = 0; i < 4; ++i)
        p.drawLine(QPointF(14, 22 + i * 7), QPointF(38, 22 + i * 7));
    arrow(p, QPointF(34, 44), QPointF(58, 58), 4);
    return pm;
}

QPixmap exportRoot()
{
    QPainter p;
    QPixmap pm = canvas(96, 96, p);
    p.setPen(QPen(kInk, 3));
    p.setBrush(kPaper);
    p.drawRect(QRectF(10, 34, 52, 52));
    // Starts inside the box and leaves it through its top right edge.
    arrow(p, QPointF(36, 60), QPointF(84, 12), 6);
    return pm;
}

QPixmap printRoot()
{
    QPainter p;
    QPixmap pm = canvas(96, 96, p);
    printer(p, QRectF(8, 8, 80, 80));
    return pm;
}

QPixmap geoIpLogo()
{
    QPainter p;
    QPixmap pm = canvas(250, 73, p);
    const QPointF c(36, 36);
    p.setPen(QPen(kInk, 2));
    p.setBrush(QColor(0xD8, 0xEC, 0xF8));
    // The globe: a filled circle, a narrower ellipse as a meridian, the equator and two parallels
    // 15 pixels above and below it.
    p.drawEllipse(c, 30, 30);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, 13, 30);
    p.drawLine(QPointF(6, 36), QPointF(66, 36));
    p.drawLine(QPointF(11, 21), QPointF(61, 21));
    p.drawLine(QPointF(11, 51), QPointF(61, 51));
    p.setBrush(kAccent);
    p.setPen(Qt::NoPen);
    QPainterPath pin;
    // A map pin: a circle at (50, 22) plus a triangle whose point reaches (50, 40).
    pin.addEllipse(QPointF(50, 22), 8, 8);
    pin.moveTo(43, 26);
    pin.lineTo(50, 40);
    pin.lineTo(57, 26);
    p.drawPath(pin);
    QFont f;
    f.setPixelSize(30);
    f.setBold(true);
    p.setFont(f);
    p.setPen(kInk);
    // The name takes the part of the pixmap right of the globe, from x = 76 to the 250-pixel edge,
    // centred vertically.
    p.drawText(QRectF(76, 0, 174, 73), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("IPInfoDB"));
    return pm;
}

QPixmap update()
{
    QPainter p;
    QPixmap pm = canvas(64, 64, p);
    p.setPen(QPen(kInk, 2.5));
    p.setBrush(kPaper);
    p.drawRoundedRect(QRectF(8, 30, 48, 28), 3, 3);
    // Points straight down, from above the tray into it.
    arrow(p, QPointF(32, 4), QPointF(32, 44), 5);
    return pm;
}

} // namespace ovl::settings_dialog::pictures
