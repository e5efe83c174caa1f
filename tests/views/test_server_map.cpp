// The server map drawn offscreen: the outline where the world has its coasts, the
// marker where the coordinates put it, the error text when there are none.
#include "texts/texts.h"
#include "views/server_map.h"

#include <gtest/gtest.h>

using namespace ovl;

namespace {

bool isDark(QRgb c) { return qRed(c) < 120 && qGreen(c) < 140 && qBlue(c) < 160; }
bool isRed(QRgb c) { return qRed(c) > 180 && qGreen(c) < 110 && qBlue(c) < 110; }

// A dark outline pixel within `reach` pixels of row y in column x.
bool coastNear(const QImage &img, int x, int y, int reach)
{
    for (int dy = -reach; dy <= reach; ++dy)
        if (y + dy >= 0 && y + dy < img.height() && isDark(img.pixel(x, y + dy)))
            return true;
    return false;
}

} // namespace

TEST(ServerMap, OutlineComesFromTheCompiledInCoastlines)
{
    const WorldOutlineStats s = worldOutlineStats();
    EXPECT_GT(s.coastLines, 3000);
    EXPECT_GT(s.borderLines, 300);
    EXPECT_GT(s.points, 80000);

    // Whole world at four pixels per degree: along the Greenwich meridian the coast
    // lies at the south of England (50.8 N) and in Ghana (5.7 N), and nowhere between
    // the Sahara's latitudes.
    TServerMap map;
    const QImage img = map.picture(QSize(1440, 720));
    const int x = 720;
    EXPECT_TRUE(coastNear(img, x, int(360 - 50.8 * 4), 4));
    EXPECT_TRUE(coastNear(img, x, int(360 - 5.7 * 4), 4));
    for (double lat = 15; lat <= 30; lat += 1)
        EXPECT_FALSE(isDark(img.pixel(x, int(360 - lat * 4)))) << lat;
}

TEST(ServerMap, MarkerStandsOnItsCoordinates)
{
    TServerMap map;
    map.setMapLanguage(lIdEnglish);
    const QSize size(720, 360);   // two pixels per degree, centred on 0/0
    map.addMarker(52.52, 13.405, QStringLiteral("Server location"));
    const QPointF tip = map.markerPixel(size);
    EXPECT_NEAR(tip.x(), 360 + 13.405 * 2, 0.5);
    EXPECT_NEAR(tip.y(), 180 - 52.52 * 2, 0.5);
    const QImage img = map.picture(size);
    EXPECT_TRUE(isRed(img.pixel(qRound(tip.x()), qRound(tip.y()) - 12)));
    EXPECT_FALSE(isRed(img.pixel(100, 300)));

    // Zoomed to the region: the marker in the middle, a place 1 degree east and
    // north of it at the region's scale (shorter side = 24 degrees, east-west
    // shrunk by the cosine of the latitude).
    map.Flush();
    EXPECT_FALSE(map.hasMarker());
    map.setDefaultPosition(-33.87, 151.21);
    map.panTo(-33.87, 151.21);
    map.addMarker(-33.87, 151.21, QStringLiteral("Server location"));
    const QSize view(600, 480);
    EXPECT_NEAR(map.markerPixel(view).x(), 300, 0.5);
    EXPECT_NEAR(map.markerPixel(view).y(), 240, 0.5);
    const double ky = 480 / 24.0, kx = ky * std::cos(-33.87 * M_PI / 180);
    const QPointF ne = map.toPixel(-32.87, 152.21, view);
    EXPECT_NEAR(ne.x(), 300 + kx, 0.5);
    EXPECT_NEAR(ne.y(), 240 - ky, 0.5);
    EXPECT_TRUE(isRed(map.picture(view).pixel(300, 240 - 12)));

    // Across the date line the short way round.
    map.panTo(0, 179);
    EXPECT_NEAR(map.toPixel(0, -179, view).x(), 300 + 2 * 20, 0.5);
}

TEST(ServerMap, ErrorTextInTheMapsLanguageUntilFlushed)
{
    TServerMap map;
    QList<int> errors;
    QObject::connect(&map, &TServerMap::mapError, [&](int kind) { errors << kind; });
    map.setMapLanguage(lIdEnglish);
    map.showError(etNotValidMarker);
    EXPECT_EQ(errors, QList<int>{etNotValidMarker});
    EXPECT_EQ(map.errorText(), "Marker not valid.");
    map.setMapLanguage(lIdGerman);
    EXPECT_EQ(map.errorText(), QString::fromUtf8("Marker nicht gültig"));
    EXPECT_EQ(MapErrorText(etInvalidWaypoint, lIdEnglish), "Invalid way point.");
    EXPECT_EQ(MapErrorText(99, lIdEnglish), "");
    // The text is drawn: the picture's middle differs from a flushed map's.
    const QImage withError = map.picture(QSize(400, 200));
    map.Flush();
    EXPECT_EQ(map.errorType(), -1);
    EXPECT_EQ(map.errorText(), "");
    EXPECT_NE(withError, map.picture(QSize(400, 200)));
}
