// The domain, GEO IP, sitemaps, text and icon pages opened through the dispatcher on
// result databases made for them: their values in both languages, nothing left over
// from the crawl shown before, and icons that do not decode.
#include "analysis/analysis_data_module.h"
#include "analysis/analysis_object.h"
#include "crawler/domain_crawler.h"
#include "tests/analysis/result_fixture.h"
#include "texts/texts.h"
#include "views/info_panels.h"
#include "views/server_map.h"
#include "views/special_pages.h"
#include "views/view_dispatcher.h"
#include "views/view_texts.h"

#include <QBuffer>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using namespace ovl;
using fixture::Row;

namespace {

// Encodes the image into an in-memory byte array through a QBuffer, giving the raw bytes a crawl
// stores in an icon column; the format name picks Qt's image writer.
QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    image.save(&b, format);
    return bytes;
}

// A uniform 8-bit-per-channel ARGB fill, so the favicon page must report type ".ico", width 32 and
// the 24-bit RGB colour text for it.
QByteArray favicon()   // a real 32 x 32 ICO with an alpha channel
{
    QImage img(32, 32, QImage::Format_ARGB32);
    img.fill(QColor(200, 30, 30, 180));
    return encoded(img, "ICO");
}

// Every pixel takes index 1 of a three-entry colour table, so the mobile icon page must describe
// it as a colour palette and give 144 as its height.
QByteArray paletteIcon()   // 144 x 144 PNG with a colour table
{
    QImage img(144, 144, QImage::Format_Indexed8);
    img.setColorTable({qRgb(0, 0, 0), qRgb(39, 174, 96), qRgb(192, 57, 43)});
    img.fill(1);
    return encoded(img, "PNG");
}

// The DOCTYPE declares an external entity that the loc element uses; the sitemap page must show
// this text unchanged, so its memo is compared with this constant character for character.
const QString kSitemapA = QStringLiteral(
    "<?xml version=\"1.0\"?>\n<!DOCTYPE urlset [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>\n"
    "<urlset><url><loc>http://site.test/&x;</loc></url></urlset>");
// Stored alone in the broken crawl's content column with no SITEMAPLIST beside it, which the
// sitemap page must treat as no sitemap at all.
const QString kSitemapB = QStringLiteral("<urlset><url><loc>http://site.test/b</loc></url></urlset>");

// Creates a fresh result database at path and inserts the row into DomainTable only when one is
// given; with nullopt the table stays empty, which is the "norow" case.
void buildCrawl(const QString &path, const std::optional<Row> &domainRow)
{
    fixture::createResultDatabase(path);
    fixture::Writer w(path);
    if (domainRow)
        w.insert(QStringLiteral("DomainTable"), *domainRow);
    w.commit();
}

// Every domain column is filled except CPU and ERRORMAIL, left empty so the "-" shown for empty
// values is checked next to real ones; SITEMAPLIST and SITEMAPCONTENTLIST each hold two entries
// joined by "#|SMS|#", paired by position.
Row fullRow()
{
    return {{"DOMAINURL", QStringLiteral("https://site.test/")},
            {"HOST", QStringLiteral("site.test")},
            {"PROTOCOL", QStringLiteral("https")},
            {"DOMAINIPV4", QStringLiteral("192.0.2.10")},
            {"DOMAINIPV6", QStringLiteral("2001:db8::10")},
            {"NAMESERVER", QStringLiteral("ns1.site.test")},
            {"CPU", QString()},
            {"OS", QStringLiteral("Linux")},
            {"RESPONSIBLEMAIL", QStringLiteral("hostmaster.site.test")},
            {"ERRORMAIL", QString()},
            {"EXCHANGESERVER", QStringLiteral("mx.site.test")},
            {"GEOINFOIP", QStringLiteral("192.0.2.10")},
            {"GEOINFOSTATUS", QStringLiteral("success")},
            {"GEOINFOCOUNTRYCODE", QStringLiteral("DE")},
            {"GEOINFOCOUNTRYNAME", QStringLiteral("Germany")},
            {"GEOINFOREGIONCODE", QStringLiteral("HE")},
            {"GEOINFOCITY", QStringLiteral("Frankfurt am Main")},
            {"GEOINFOZIPPOSTALCODE", QStringLiteral("60313")},
            {"GEOINFOLATITUDE", QStringLiteral("50.1109")},
            {"GEOINFOLONGITUDE", QStringLiteral("8.6821")},
            {"GEOINFOTIMEZONEOFFSET", QStringLiteral("+01:00")},
            {"ROBOTSTXT", QStringLiteral("User-agent: *\nDisallow: /private\n")},
            {"HUMANSTXT", QStringLiteral("/* TEAM */\nDeveloper: Jane")},
            {"REVERSEDNSLOOKUP", QStringLiteral("host.site.test")},
            {"SITEMAPLIST", QStringLiteral("https://site.test/sitemap.xml#|SMS|#https://site.test/news.xml")},
            {"SITEMAPCONTENTLIST", kSitemapA + QStringLiteral("#|SMS|#") + kSitemapB},
            {"FAVICON", favicon()},
            {"FAVICONFILE", QStringLiteral("https://site.test/favicon.ico")},
            {"MOBILEICON", paletteIcon()},
            {"MOBILEICONFILE", QStringLiteral("https://site.test/apple-touch-icon.png")}};
}

// Four crawl databases are built once for the whole suite; each test then builds its own crawler,
// data module, dispatcher and view area, so page state can carry over only within one test.
class SpecialPagesTest : public ::testing::Test
{
protected:
    // Runs once before the first test; if the temporary directory cannot be made, the ASSERT stops
    // this setup before any database is written.
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        ASSERT_TRUE(s_dir->isValid());
        buildCrawl(file("full"), fullRow());
        // Only the address: every other column empty.
        buildCrawl(file("empty"), Row{{"DOMAINURL", QStringLiteral("https://empty.test/")}});
        // This database has the result tables but no domain row at all.
        buildCrawl(file("norow"), std::nullopt);
        // What a damaged or partial crawl leaves: a favicon that is no picture, a
        // mobile icon too large to decode, a country without coordinates, sitemap
        // texts without their addresses.
        QImage huge(kMaxIconEdge + 1, 2, QImage::Format_Indexed8);
        // An edge of kMaxIconEdge + 1 pixels puts the mobile icon one pixel over the decoding
        // limit; the damaged-icons test expects that number in the reason it shows.
        huge.setColorTable({qRgb(0, 0, 0)});
        huge.fill(0);
        // A favicon column holding HTML instead of image bytes, a successful GEO status with a
        // country but no latitude or longitude, and sitemap content with no address list.
        buildCrawl(file("broken"),
                   Row{{"DOMAINURL", QStringLiteral("https://broken.test/")},
                       {"FAVICON", QByteArray("<html>not found</html>")},
                       {"FAVICONFILE", QStringLiteral("https://broken.test/favicon.ico")},
                       {"MOBILEICON", encoded(huge, "PNG")},
                       {"MOBILEICONFILE", QStringLiteral("https://broken.test/touch.png")},
                       {"GEOINFOSTATUS", QStringLiteral("success")},
                       {"GEOINFOCOUNTRYNAME", QStringLiteral("Germany")},
                       {"SITEMAPCONTENTLIST", kSitemapB}});
    }
    // Deleting the QTemporaryDir removes the directory together with the databases built in it.
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }
    // Resolves a crawl name to its database file in the suite directory; s_dir is null until
    // SetUpTestSuite has run.
    static QString file(const char *name) { return s_dir->filePath(QLatin1String(name) + QStringLiteral(".db")); }

    // English texts are applied before the dispatcher builds its widgets; all three callbacks only
    // append to errors, so any message, error or request to open a separate window fails the test
    // in TearDown.
    void SetUp() override
    {
        ApplyEnglishTexts();
        crawler = std::make_unique<TDomainCrawler>();
        module = std::make_unique<TAnalysisDataModule>();
        module->ShowMessage = [this](const QString &m) { errors << m; };
        dispatcher = std::make_unique<ViewDispatcher>(module.get(), crawler.get());
        dispatcher->ShowError = [this](const QString &m) { errors << m; };
        dispatcher->ShowSpecialView = [this](int id, int) { errors << QStringLiteral("window asked for %1").arg(id); };
        area.reset(dispatcher->createViewArea());
        area->resize(1200, 800);
        area->show();
        // The pages are loaded into the default-constructed catalogue before Pages is read from
        // the dispatcher.
        dispatcher->LoadTree(catalogue);
        pages = dispatcher->Pages;
    }
    // Destroys the area, then the dispatcher, then the module, the reverse of the order SetUp
    // built them in; errors is checked last so messages raised while tearing down count as well.
    void TearDown() override
    {
        area.reset();
        dispatcher.reset();
        module.reset();
        ApplyGermanTexts();
        EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    }

    // Switching crawls: the data module is destroyed before the crawler is pointed at the new
    // file, and the current view is reset so the next open reads from the new database.
    void openCrawl(const char *name)
    {
        module->DataModuleDestroy();
        crawler->FResultDataBaseFileName = file(name);
        dispatcher->CurrentAnalysisView = -1;
    }
    // Resetting CurrentAnalysisView first makes opening the page already shown a fresh open; a
    // failing ASSERT here returns only from this helper, not from the calling test.
    void open(int viewId)
    {
        dispatcher->CurrentAnalysisView = -1;
        ASSERT_TRUE(dispatcher->ShowSelectedAnalysisView(viewId)) << viewId;
        ASSERT_EQ(dispatcher->CurrentAnalysisView, viewId);
    }
    // A label missing under that object name yields a text naming it instead of a null
    // dereference, so a misspelled name fails the comparison with a readable message.
    QString value(const char *label) const
    {
        QLabel *l = pages->label(QLatin1String(label));
        return l ? l->text() : QStringLiteral("<no label %1>").arg(QLatin1String(label));
    }
    // Finds the plain-text editor inside sitemap tab number tab; an empty string comes back when
    // that tab holds no editor.
    QString memo(int tab) const
    {
        auto *m = pages->tbpSitemapPager->widget(tab)->findChild<QPlainTextEdit *>();
        return m ? m->toPlainText() : QString();
    }

    static QTemporaryDir *s_dir;
    std::unique_ptr<TDomainCrawler> crawler;
    std::unique_ptr<TAnalysisDataModule> module;
    std::unique_ptr<ViewDispatcher> dispatcher;
    std::unique_ptr<QWidget> area;
    TAnalysisObject catalogue;
    SpecialPages *pages = nullptr;
    QStringList errors;
};

QTemporaryDir *SpecialPagesTest::s_dir = nullptr;

} // namespace

// Both passes read the same full crawl, English first and then German, so values must stay the
// same while captions follow the applied texts.
TEST_F(SpecialPagesTest, EveryPageShowsTheCrawlsValuesInBothLanguages)
{
    openCrawl("full");
    for (const bool german : {false, true}) {
        SCOPED_TRACE(german ? "German" : "English");
        if (german) {
            // UpdateAnalysisTreeView re-labels the pages after the text switch; the German locale
            // set next stays active only for pages 103 and 105, until the C locale is restored
            // further down.
            ApplyGermanTexts();
            dispatcher->UpdateAnalysisTreeView();
            // Stored coordinates keep their point under a locale whose decimal mark is a comma.
            QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        }

        open(103);
        // Page 7 of AnalysisPager is the server info page; the robots, humans and reverse DNS
        // pages use page 5.
        EXPECT_EQ(dispatcher->AnalysisPager->currentIndex(), 7);
        EXPECT_TRUE(pages->ServerInfoViewBackPanel->isVisible());
        EXPECT_FALSE(pages->ServerInfoViewNoItemsLabel->isVisible());
        EXPECT_EQ(value("lblDomainURLText"), "https://site.test/");
        EXPECT_EQ(value("lblDomainProtocolText"), "https");
        EXPECT_EQ(value("lblIPAddyV6Text"), "2001:db8::10");
        // CPU is stored as an empty string, and the server page shows "-" for it just as for a
        // missing value.
        EXPECT_EQ(value("lblCPUText"), "-");
        EXPECT_EQ(value("lblErrorMailText"), "-");
        EXPECT_EQ(value("lblExchangeServerText"), "mx.site.test");
        // Captions are compared with the current text table plus a colon, so they follow each
        // language pass.
        EXPECT_EQ(value("lblDomainURL"), textByName("txtURL_7") + ":");
        EXPECT_EQ(pages->gbServer->title(), textByName("txtServer_2") + ":");

        open(105);
        EXPECT_TRUE(pages->GEOIpViewBackPanel->isVisible());
        EXPECT_FALSE(pages->GEOIpViewNoItemsLabel->isVisible());
        EXPECT_EQ(value("lblGEOCityText"), "Frankfurt am Main");
        EXPECT_EQ(value("lblGEOLatitudeText"), "50.1109");
        EXPECT_EQ(value("lblGEOTimeZoneOffsetText"), "+01:00");
        EXPECT_EQ(value("lblGEOCity"), german ? QString("Stadt:") : QString("City:"));
        TServerMap *map = pages->ServerGEOIPMap;
        EXPECT_TRUE(map->hasMarker());
        // Valid coordinates zoom the map to the region, centred on the stored values to within
        // 1e-9, so reading "50.1109" under a comma-decimal locale must keep it exact; errorType -1
        // means no map error.
        EXPECT_TRUE(map->isZoomedToRegion());
        EXPECT_EQ(map->markerTitle(), german ? QString("Serverstandort") : QString("Server location"));
        EXPECT_NEAR(map->centreLatitude(), 50.1109, 1e-9);
        EXPECT_NEAR(map->centreLongitude(), 8.6821, 1e-9);
        EXPECT_EQ(map->errorType(), -1);

        // Restored in both passes, so the German locale never reaches the later pages or tests.
        QLocale::setDefault(QLocale::c());

        // Each tab is titled with the SITEMAPLIST address in stored order, and the first tab is
        // the one selected.
        open(47);
        ASSERT_TRUE(pages->SitemapsBackPanel->isVisible());
        ASSERT_EQ(pages->tbpSitemapPager->count(), 2);
        EXPECT_EQ(pages->tbpSitemapPager->tabText(0), "https://site.test/sitemap.xml");
        EXPECT_EQ(pages->tbpSitemapPager->tabText(1), "https://site.test/news.xml");
        EXPECT_EQ(pages->tbpSitemapPager->currentIndex(), 0);
        // Shown as it stands: the entity is neither expanded nor fetched.
        EXPECT_EQ(memo(0), kSitemapA);
        EXPECT_EQ(memo(1), kSitemapB);

        // The three text pages share one editor; each must show its own column's text once it is
        // opened.
        for (auto [id, expected] : {std::pair{106, "User-agent: *\nDisallow: /private\n"},
                                    std::pair{107, "/* TEAM */\nDeveloper: Jane"},
                                    std::pair{149, "host.site.test"}}) {
            open(id);
            EXPECT_EQ(dispatcher->AnalysisPager->currentIndex(), 5);
            EXPECT_TRUE(pages->AV3Editor->isVisible()) << id;
            EXPECT_FALSE(pages->AV3NoItemsLabel->isVisible()) << id;
            EXPECT_EQ(pages->AV3Editor->toPlainText(), QString::fromUtf8(expected));
        }

        // The favicon and mobile icon pages share one set of widgets with different descriptions;
        // the type comes from the file column's extension, not from the bytes.
        open(185);
        EXPECT_EQ(pages->lblFavIconDescription->text(), textByName("txtTheFaviconContainsASmallGraphicForTheBro"));
        ASSERT_FALSE(pages->imgFavIcon->pixmap().isNull());
        EXPECT_EQ(pages->imgFavIcon->pixmap().size(), QSize(32, 32));
        EXPECT_EQ(value("lblFavIconTypeText"), ".ico");
        EXPECT_EQ(value("lblFavIconWidthText"), "32");
        EXPECT_EQ(value("lblFavIconColorsText"), textByName("txtRGB24Bit8BitPerChannel"));
        EXPECT_EQ(value("lblFavIconWidth"), german ? QString("Breite:") : QString("Width:"));

        open(186);
        EXPECT_EQ(pages->lblFavIconDescription->text(), textByName("txtTheMobileTouchIconOrAppleTouchIconContai"));
        EXPECT_EQ(value("lblFavIconTypeText"), ".png");
        EXPECT_EQ(value("lblFavIconHeightText"), "144");
        EXPECT_EQ(value("lblFavIconColorsText"), textByName("txtColorPalette"));
    }
}

// Every page is first filled from the full crawl, so any value a load fails to reset would show
// through; the checks run once for a row with only an address and once for no row at all.
TEST_F(SpecialPagesTest, AnEmptyOrMissingDomainRowShowsNothingOfTheCrawlBefore)
{
    for (const char *second : {"empty", "norow"}) {
        SCOPED_TRACE(second);
        // Every page filled by the full crawl first.
        openCrawl("full");
        for (int id : {103, 105, 47, 106, 185})
            open(id);
        openCrawl(second);
        const bool noRow = QLatin1String(second) == QLatin1String("norow");

        open(103);
        // With a row the stored address still shows, and the server page's no-items label appears
        // only when the row is missing; the GEO IP page shows its label in both cases.
        EXPECT_EQ(value("lblDomainURLText"), noRow ? "-" : "https://empty.test/");
        for (const char *l : {"lblDomainHostText", "lblIPAddyV4Text", "lblOSText", "lblExchangeServerText"})
            EXPECT_EQ(value(l), "-") << l;
        EXPECT_EQ(pages->ServerInfoViewNoItemsLabel->isVisible(), noRow);

        open(105);
        EXPECT_TRUE(pages->GEOIpViewNoItemsLabel->isVisible());
        // The English text is compared literally, which relies on ApplyEnglishTexts in SetUp.
        EXPECT_EQ(pages->GEOIpViewNoItemsLabel->text(), "There is no data to display for this analysis category.");
        EXPECT_FALSE(pages->GEOIpViewBackPanel->isVisible());
        EXPECT_EQ(value("lblGEOCityText"), "-");
        EXPECT_FALSE(pages->ServerGEOIPMap->hasMarker());

        open(47);
        EXPECT_TRUE(pages->SitemapsNoItemsLabel->isVisible());
        EXPECT_FALSE(pages->SitemapsBackPanel->isVisible());
        EXPECT_EQ(pages->tbpSitemapPager->count(), 0);

        for (int id : {106, 107, 149}) {
            open(id);
            EXPECT_TRUE(pages->AV3NoItemsLabel->isVisible()) << id;
            EXPECT_FALSE(pages->AV3Editor->isVisible()) << id;
            // The editor must be emptied as well as hidden.
            EXPECT_EQ(pages->AV3Editor->toPlainText(), "") << id;
        }

        open(185);
        EXPECT_TRUE(pages->imgFavIcon->pixmap().isNull());
        for (const char *l : {"lblFavIconTypeText", "lblFavIconWidthText", "lblFavIconHeightText", "lblFavIconColorsText"})
            EXPECT_EQ(value(l), "-") << l;
        // The caption keeps its text while the values are reset.
        EXPECT_EQ(value("lblFavIconType"), "Type:");
    }
}

TEST_F(SpecialPagesTest, DamagedIconsAndPartialAnswersShowTheirReason)
{
    openCrawl("broken");
    // Neither icon decodes: the pixmap stays null, the image label shows a reason text in its
    // place, and every value shows "-".
    for (int id : {185, 186}) {
        open(id);
        EXPECT_TRUE(pages->imgFavIcon->pixmap().isNull()) << id;
        EXPECT_FALSE(pages->imgFavIcon->text().isEmpty()) << id;
        for (const char *l : {"lblFavIconTypeText", "lblFavIconWidthText", "lblFavIconColorsText"})
            EXPECT_EQ(value(l), "-") << id << l;
    }
    // Page 186 was opened last, so this is the mobile icon's reason, which must name its oversized
    // edge.
    EXPECT_TRUE(pages->imgFavIcon->text().contains(QString::number(kMaxIconEdge + 1)));

    // A country without coordinates: the values, and the map's error in place of a marker.
    open(105);
    // With a successful status the GEO values still show, and without coordinates the map shows
    // its invalid-marker text instead of a marker.
    EXPECT_TRUE(pages->GEOIpViewBackPanel->isVisible());
    EXPECT_EQ(value("lblGEOCountryNameText"), "Germany");
    EXPECT_FALSE(pages->ServerGEOIPMap->hasMarker());
    EXPECT_EQ(pages->ServerGEOIPMap->errorText(), "Marker not valid.");

    // Sitemap texts without addresses are no sitemaps.
    open(47);
    // The content has no address in SITEMAPLIST, so no tab is built.
    EXPECT_TRUE(pages->SitemapsNoItemsLabel->isVisible());
    EXPECT_EQ(pages->tbpSitemapPager->count(), 0);
}

// Calls describeSiteIcon directly: the type is the file name's extension with any query kept, "-"
// when the last path part has no dot; colours come from the pixel format, and an empty file name
// gives "-" for both whatever the bytes.
TEST(SiteIcons, DescribeByFileNameAndPixelFormat)
{
    // The colour descriptions are compared as English strings; German texts are applied again at
    // the end.
    ApplyEnglishTexts();
    QImage mono(8, 8, QImage::Format_Mono);
    mono.fill(0);
    QImage grey(8, 8, QImage::Format_Grayscale8);
    grey.fill(0);
    QImage deep(8, 8, QImage::Format_RGBA64);
    deep.fill(Qt::red);
    struct Case
    {
        QByteArray data;
        QString file, type, colors;
    } cases[] = {
        {encoded(mono, "PNG"), "http://a.test/i/fav.png?v=2", ".png?v=2", "gray scale (black/white)"},
        {encoded(grey, "PNG"), "icon.PNG", ".PNG", "gray scale (256 levels)"},
        {encoded(deep, "PNG"), "http://a.test/icon", "-", "RGB 48 bit (16 bit per channel)"},
        // The file column decides: no name, no icon, whatever the bytes.
        {encoded(grey, "PNG"), "", "-", "-"},
    };
    for (const Case &c : cases) {
        const SiteIconInfo info = describeSiteIcon(c.data, c.file);
        EXPECT_EQ(info.type, c.type) << c.file.toStdString();
        EXPECT_EQ(info.colors, c.colors) << c.file.toStdString();
        EXPECT_TRUE(info.error.isEmpty()) << c.file.toStdString();
    }
    // The dot belongs to a directory here, so the extension is empty.
    EXPECT_EQ(fileNameExtension("http://a.test/dir.d/icon"), "");
    ApplyGermanTexts();
}
