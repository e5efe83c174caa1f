/*
 * Paints the splash picture in code and lists start-up lines over it. addLine appends to m_lines,
 * repaints and processes pending events, so each line shows while start-up keeps the event loop
 * busy; drawContents writes the lines downward in a fixed box.
 */
#include "app/splash.h"

#include <QCoreApplication>
#include <QLinearGradient>
#include <QPainter>

namespace ovl {
namespace {

// The splash picture, drawn here rather than shipped as an image.
QPixmap splashPicture()
{
    QPixmap pm(600, 400);
    QPainter p(&pm);
    QLinearGradient fill(0, 0, 0, 400);
    fill.setColorAt(0, QColor(255, 255, 255, 196));
    fill.setColorAt(1, QColor(240, 240, 240, 196));
    // A new pixmap's contents are undefined, so opaque white goes down first and the
    // half-transparent gradient is blended over it.
    p.fillRect(pm.rect(), Qt::white);
    p.fillRect(pm.rect(), fill);
    p.fillRect(QRect(0, 0, 600, 8), QColor(0xFF, 0x72, 0x00));
    QFont title = p.font();
    title.setPointSize(34);
    title.setBold(true);
    p.setFont(title);
    p.setPen(QColor(0x43, 0x43, 0x43));
    p.drawText(QRect(33, 60, 530, 80), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Ovelmark"));
    QFont sub = p.font();
    sub.setPointSize(12);
    sub.setBold(false);
    p.setFont(sub);
    p.drawText(QRect(33, 140, 530, 30), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Tenvoric"));
    return pm;
}

} // namespace

StartupSplash::StartupSplash() : QSplashScreen(splashPicture()) {}

void StartupSplash::addLine(const QString &text)
{
    m_lines << text;
    repaint();
    QCoreApplication::processEvents();
}

void StartupSplash::drawContents(QPainter *painter)
{
    // The lines' area: left 33, top 210, 530 wide and 150 high; text size 10.
    QFont f = painter->font();
    f.setPointSize(10);
    painter->setFont(f);
    painter->setPen(QColor(0x43, 0x43, 0x43));
    const int lineHeight = painter->fontMetrics().height() + 4;
    int y = 210;
    for (const QString &line : m_lines) {
        // Lines past the box's bottom at 360 are dropped: with 20-pixel lines, seven fit (210 to
        // 350) and the eighth ends the loop.
        if (y + lineHeight > 210 + 150)
            break;
        painter->drawText(QRect(33, y, 530, lineHeight), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += lineHeight;
    }
}

} // namespace ovl
