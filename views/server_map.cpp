/*
 * Draws an offline world map: a coastline, lake and border outline read once from a compiled-in
 * resource, a graticule, one pin and an error banner. Both paintEvent and picture draw through
 * render, so the widget and an off-screen image look the same. The view state is a centre, a flag
 * for world or region zoom, the marker and an error index, and most setters also call update.
 * scales and toPixel share one projection: degrees times a pixel scale, measured from the
 * picture's centre, with longitude narrowed by the cosine of the centre latitude in region mode.
 */
#include "views/server_map.h"

#include "texts/texts.h"

#include <QDataStream>
#include <QFile>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <cmath>
#include <vector>

namespace ovl {
namespace {

// Degrees of latitude the shorter side of the map shows when zoomed to a region.
constexpr double kRegionSpan = 24.0;

// Paths stay in degrees so one transform scales them to any size; y holds negated latitude so
// north comes out on top.
struct WorldOutline
{
    QPainterPath coast, lakes, borders;   // x = longitude, y = -latitude
    WorldOutlineStats stats;
};

// A function-local static reads the file only on first call; if it won't open, has the wrong
// header or a version other than 1, the outline stays empty and only the graticule shows.
const WorldOutline &outline()
{
    static const WorldOutline data = [] {
        WorldOutline w;
        QFile f(QStringLiteral(":/views/map/world_outline.bin"));
        if (!f.open(QIODevice::ReadOnly))
            return w;
        QDataStream in(&f);
        in.setByteOrder(QDataStream::LittleEndian);
        char magic[8] = {};
        quint32 version = 0, lines = 0;
        if (in.readRawData(magic, 8) != 8 || QByteArray(magic, 8) != "OVLWORLD")
            return w;
        in >> version >> lines;
        if (version != 1)
            return w;
        // Each line is a kind byte, a point count and that many signed 16-bit pairs in hundredths
        // of a degree; reading stops once the stream reports an error.
        for (quint32 i = 0; i < lines && in.status() == QDataStream::Ok; ++i) {
            quint8 kind = 0;
            quint32 count = 0;
            in >> kind >> count;
            QPolygonF poly;
            poly.reserve(qsizetype(count));
            for (quint32 p = 0; p < count && in.status() == QDataStream::Ok; ++p) {
                qint16 lon = 0, lat = 0;
                in >> lon >> lat;
                // A stored lon of -7350 and lat 4070 become the point (-73.5, -40.7).
                poly << QPointF(lon / 100.0, -lat / 100.0);
            }
            w.stats.points += count;
            // Kind 1 is coast, 2 lakes; any other value counts as border.
            QPainterPath &path = kind == 1 ? w.coast : kind == 2 ? w.lakes : w.borders;
            path.addPolygon(poly);
            ++(kind == 1 ? w.stats.coastLines : kind == 2 ? w.stats.lakeLines : w.stats.borderLines);
        }
        return w;
    }();
    return data;
}

// MapErrorText indexes this by TMapErrorType, so the order must follow that enum.
const TextId kErrorTexts[] = {TextId::txtGMapsProblem,          TextId::txtScreenshotProblem,
                              TextId::txtJavaScriptError,       TextId::txtMarkerNotValid,
                              TextId::txtUnknownStreetViewError, TextId::txtNoStreetViewResults,
                              TextId::txtInvalidWayPoint};

// Longitude difference folded into -180..180.
double lonDelta(double lon, double centre)
{
    // fmod keeps the sign of lon - centre, so both ends need folding: lon 170, centre -170 gives
    // 340, folded to -20; lon -170, centre 170 gives -340, folded to 20.
    double d = std::fmod(lon - centre, 360.0);
    if (d >= 180.0)
        d -= 360.0;
    else if (d < -180.0)
        d += 360.0;
    return d;
}

} // namespace

QString MapErrorText(int errorType, TLanguageID language)
{
    // This also covers the -1 meaning no error, so errorText is empty and render draws no banner.
    if (errorType < 0 || errorType >= int(std::size(kErrorTexts)))
        return {};
    return texts::textIn(language, kErrorTexts[errorType]);
}

WorldOutlineStats worldOutlineStats() { return outline().stats; }

TServerMap::TServerMap(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ServerGEOIPMap"));
    setMinimumSize(200, 140);
}

void TServerMap::setMapLanguage(TLanguageID language)
{
    m_language = language;
    update();
}

void TServerMap::Flush()
{
    m_region = false;
    m_centreLat = m_centreLon = 0;
    m_hasMarker = false;
    m_markerTitle.clear();
    m_error = -1;
    update();
}

void TServerMap::setDefaultPosition(double latitude, double longitude)
{
    // Only stores the centre; nothing here asks for a repaint.
    m_centreLat = latitude;
    m_centreLon = longitude;
}

void TServerMap::panTo(double latitude, double longitude)
{
    m_region = true;
    // Longitude is left unclamped because lonDelta folds it in region mode.
    m_centreLat = std::clamp(latitude, -90.0, 90.0);
    m_centreLon = longitude;
    update();
}

void TServerMap::addMarker(double latitude, double longitude, const QString &title)
{
    m_hasMarker = true;
    m_markerLat = latitude;
    m_markerLon = longitude;
    m_markerTitle = title;
    update();
}

void TServerMap::showError(int errorType)
{
    m_error = errorType;
    update();
    emit mapError(errorType);
}

QString TServerMap::errorText() const { return MapErrorText(m_error, m_language); }

void TServerMap::scales(QSize size, double &kx, double &ky) const
{
    // At least one pixel each way keeps the scales above zero, so halfWidthDeg in render stays
    // finite.
    const double w = std::max(1, size.width()), h = std::max(1, size.height());
    if (!m_region) {
        // At 480x320 this is min(1.33, 1.78) = 1.33 pixels per degree.
        kx = ky = std::min(w / 360.0, h / 180.0);
        return;
    }
    // At 480x320 this is 320/24 = 13.3 pixels per degree; at latitude 60 the cosine halves it for
    // longitude, and past about 78 degrees the 0.2 floor holds.
    ky = std::min(w, h) / kRegionSpan;
    // Near the poles the east-west stretch would run away; keep it bounded.
    kx = ky * std::max(0.2, std::cos(m_centreLat * M_PI / 180.0));
}

QPointF TServerMap::toPixel(double latitude, double longitude, QSize size) const
{
    double kx = 0, ky = 0;
    scales(size, kx, ky);
    // Region mode takes the shorter way round, so a marker just across the date line lands beside
    // the centre.
    const double dx = m_region ? lonDelta(longitude, m_centreLon) : longitude - m_centreLon;
    return {size.width() / 2.0 + dx * kx, size.height() / 2.0 - (latitude - m_centreLat) * ky};
}

QPointF TServerMap::markerPixel(QSize size) const
{
    return m_hasMarker ? toPixel(m_markerLat, m_markerLon, size) : QPointF();
}

void TServerMap::render(QPainter &p, const QRect &rect) const
{
    // The save and clip keep drawing inside rect and leave the caller's painter unchanged.
    p.save();
    p.setClipRect(rect);
    p.translate(rect.topLeft());
    const QSize size = rect.size();
    p.fillRect(QRect(QPoint(0, 0), size), QColor(0xd6, 0xe6, 0xf2));
    p.setRenderHint(QPainter::Antialiasing, true);

    double kx = 0, ky = 0;
    scales(size, kx, ky);
    const WorldOutline &w = outline();
    // The world once, and again beside itself where the view crosses the date line.
    const double halfWidthDeg = size.width() / 2.0 / kx;
    // With centre 175 and an 18-degree half width the view reaches 193, so a copy shifted by 360
    // is drawn and longitude -170 lands 15 degrees right of centre.
    std::vector<double> shifts{0.0};
    if (m_region) {
        if (m_centreLon - halfWidthDeg < -180.0)
            shifts.push_back(-360.0);
        if (m_centreLon + halfWidthDeg > 180.0)
            shifts.push_back(360.0);
    }
    for (double shift : shifts) {
        p.save();
        // Order matters: origin to the picture centre, degrees to pixels, then the centre position
        // to the origin; adding the centre latitude cancels the stored -latitude.
        p.translate(size.width() / 2.0, size.height() / 2.0);
        p.scale(kx, ky);
        p.translate(-m_centreLon + shift, m_centreLat);
        // The graticule: every 30 degrees on the world, every 10 degrees on a region.
        QPen grid(QColor(0xb8, 0xcc, 0xdc), 0);
        // Cosmetic pens keep their widths, such as the 1.4 coast, in pixels rather than degrees
        // under the scale.
        grid.setCosmetic(true);
        p.setPen(grid);
        const int step = m_region ? 10 : 30;
        for (int lon = -180; lon <= 180; lon += step)
            p.drawLine(QPointF(lon, -90), QPointF(lon, 90));
        for (int lat = -90; lat <= 90; lat += step)
            p.drawLine(QPointF(-180, -lat), QPointF(180, -lat));
        QPen border(QColor(0x9a, 0x8c, 0x98), 0, Qt::DashLine);
        border.setCosmetic(true);
        p.strokePath(w.borders, border);
        QPen lake(QColor(0x5b, 0x8d, 0xb8), 0);
        lake.setCosmetic(true);
        p.strokePath(w.lakes, lake);
        QPen coast(QColor(0x2c, 0x3e, 0x50), m_region ? 1.4 : 1.0);
        coast.setCosmetic(true);
        p.strokePath(w.coast, coast);
        p.restore();
    }

    if (m_hasMarker) {
        // A red pin whose tip stands on the position.
        const QPointF tip = markerPixel(size);
        QPainterPath pin;
        pin.moveTo(tip);
        pin.cubicTo(tip + QPointF(-3, -8), tip + QPointF(-9, -12), tip + QPointF(-9, -19));
        pin.arcTo(QRectF(tip.x() - 9, tip.y() - 28, 18, 18), 180, -180);
        pin.cubicTo(tip + QPointF(9, -12), tip + QPointF(3, -8), tip);
        p.setPen(QPen(QColor(0x8e, 0x1b, 0x12), 1));
        p.setBrush(QColor(0xe7, 0x4c, 0x3c));
        p.drawPath(pin);
        p.setBrush(Qt::white);
        p.drawEllipse(tip + QPointF(0, -19), 3.5, 3.5);
        if (!m_markerTitle.isEmpty()) {
            QFont f = p.font();
            f.setBold(true);
            p.setFont(f);
            const QFontMetrics fm(f);
            QRectF box(tip + QPointF(12, -30), QSizeF(fm.horizontalAdvance(m_markerTitle) + 10, fm.height() + 4));
            // A title running past the right edge flips left, its right edge 12 pixels left of the
            // tip.
            if (box.right() > size.width())
                box.moveRight(tip.x() - 12);
            p.setPen(QColor(0x8e, 0x1b, 0x12));
            p.setBrush(QColor(255, 255, 255, 225));
            p.drawRoundedRect(box, 3, 3);
            p.setPen(Qt::black);
            p.drawText(box, Qt::AlignCenter, m_markerTitle);
        }
    }

    // Drawn last, so the banner sits over outline and pin.
    const QString error = errorText();
    if (!error.isEmpty()) {
        QFont f = p.font();
        f.setBold(true);
        f.setPixelSize(15);
        p.setFont(f);
        const QFontMetrics fm(f);
        QRectF box(0, 0, fm.horizontalAdvance(error) + 24, fm.height() + 14);
        box.moveCenter(QPointF(size.width() / 2.0, size.height() / 2.0));
        p.setPen(QColor(0xc0, 0x39, 0x2b));
        p.setBrush(QColor(255, 255, 255, 235));
        p.drawRoundedRect(box, 4, 4);
        p.drawText(box, Qt::AlignCenter, error);
    }
    p.restore();
}

QImage TServerMap::picture(QSize size) const
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    render(p, QRect(QPoint(0, 0), size));
    return image;
}

void TServerMap::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    render(p, rect());
}

} // namespace ovl
