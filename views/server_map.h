#pragma once
// The server map: a world outline drawn from coastline and border data compiled into
// the program, one marker at the server's position, and the map's error text drawn
// over it. Works offline: it asks no service for tiles or addresses. It draws the same
// picture into any painter, so a report can take it while the page is hidden.
#include "texts/language_id.h"

#include <QImage>
#include <QPointF>
#include <QString>
#include <QWidget>

class QPainter;

namespace ovl {

// The error kinds of the map, each with its message text.
enum TMapErrorType {
    etGMapsProblem,
    etScreenshotProblem,
    etJavascriptError,
    etNotValidMarker,
    etStreetViewUnknownError,
    etStreetViewNoResults,
    etInvalidWaypoint,
};

// The message of an error kind in the given language; empty for an unknown kind.
QString MapErrorText(int errorType, TLanguageID language);

// Lines of the world outline, in degrees; loaded from the program's resources once.
struct WorldOutlineStats
{
    int coastLines = 0, lakeLines = 0, borderLines = 0;
    qint64 points = 0;
};
WorldOutlineStats worldOutlineStats();

class TServerMap : public QWidget
{
    Q_OBJECT
public:
    explicit TServerMap(QWidget *parent = nullptr);

    // The language of the marker's title and of the error texts.
    void setMapLanguage(TLanguageID language);
    TLanguageID mapLanguage() const { return m_language; }

    // Back to the whole world: no marker, no error, no default position.
    void Flush();
    // The position the map returns to; also where panTo zooms in.
    void setDefaultPosition(double latitude, double longitude);
    // Centres the map on the position, zoomed in to the region around it.
    void panTo(double latitude, double longitude);
    // The one marker (a second call moves it).
    void addMarker(double latitude, double longitude, const QString &title);
    bool hasMarker() const { return m_hasMarker; }
    QString markerTitle() const { return m_markerTitle; }

    // Draws the error kind's text over the map and raises mapError.
    void showError(int errorType);
    int errorType() const { return m_error; }   // -1: none
    QString errorText() const;

    bool isZoomedToRegion() const { return m_region; }
    double centreLatitude() const { return m_centreLat; }
    double centreLongitude() const { return m_centreLon; }

    // Where a position lies in a picture of the given size, in pixels.
    QPointF toPixel(double latitude, double longitude, QSize size) const;
    // The marker's tip in a picture of the given size (a null point without marker).
    QPointF markerPixel(QSize size) const;
    // Draws the map into rect.
    void render(QPainter &painter, const QRect &rect) const;
    // The map as a picture of the given size (no need to be shown).
    QImage picture(QSize size) const;

    QSize sizeHint() const override { return {480, 320}; }

signals:
    void mapError(int errorType);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void scales(QSize size, double &kx, double &ky) const;

    TLanguageID m_language = lIdEnglish;
    bool m_region = false;
    double m_centreLat = 0, m_centreLon = 0;
    bool m_hasMarker = false;
    double m_markerLat = 0, m_markerLon = 0;
    QString m_markerTitle;
    int m_error = -1;
};

} // namespace ovl
