// The dashboard's rows and layout and the to-do list as data: value texts and colours
// from a counter fixture in German and English, the domain row read from a real result
// database, the panel rectangles for one to eight columns, and the to-do findings under
// their conditions.
#include "analysis/analysis_data_module.h"
#include "crawler/crawl_settings.h"
#include "crawler/domain_crawler.h"
#include "platform/db/database.h"
#include "tests/analysis/result_fixture.h"
#include "texts/texts.h"
#include "views/dashboard_model.h"
#include "views/todo_model.h"
#include "views/view_texts.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <set>

using namespace ovl;

namespace {

// Fixed locales make the separators independent of the machine: a comma in English, a dot in
// German.
const QLocale German(QLocale::German, QLocale::Germany);
const QLocale English(QLocale::English, QLocale::UnitedStates);

// A crawl whose every finding is clean: nothing bad counted, everything whose absence
// is reported present, every site file found.
CrawlFigures cleanCrawl()
{
    // Added, analysed and processed are equal, so the progress rows stay black and no progress
    // finding appears.
    CrawlFigures f;
    f.FAnalyseURL = QStringLiteral("http://127.0.0.1/");
    f.FAdded = f.FAnalysed = f.FProcessed = 12;
    TGlobalAnalysisCounters &c = f.counters;
    c.FINTERNALURLS = 10;
    c.FEXTERNALURLS = 2;
    c.FINTERNALLINKS = 30;
    c.FEXTERNALLINKS = 4;
    c.FNEWSFEEDURLS = 1;
    c.FURLSWITHKEYWORDSINTITLETAG = c.FURLSWITHKEYWORDSINDESCRIPTIONTAG = c.FURLSWITHKEYWORDSINHTAGS =
        c.FURLSWITHKEYWORDSINCONTENT = 3;
    c.FHTAGS = c.FH1TAGS = c.FH2TAGS = c.FH3TAGS = c.FH4TAGS = c.FH5TAGS = c.FH6TAGS = 5;
    // Status 2 is the one the value test expects to read "Complete".
    c.FANALYSISSTATUS = 2;
    // Every file column is non-empty, with status 200 and no duplicate content, so the domain row
    // raises no finding.
    DomainRowValues d;
    for (const char *col : {"SITEMAPLIST", "SITEMAPCONTENTLIST", "ROBOTSTXT", "HUMANSTXT", "FAVICONFILE",
                            "MOBILEICONFILE", "REVERSEDNSLOOKUP"})
        d.columns.insert(QString::fromLatin1(col), QStringLiteral("x"));
    d.columns.insert(QStringLiteral("HTTPSTATUS"), 200);
    d.columns.insert(QStringLiteral("DUPLICATECONTENT"), 0);
    d.columns.insert(QStringLiteral("DOMAINCREATION"), QDateTime(QDate(2020, 3, 1), QTime(0, 0)));
    f.domain = d;
    // A fixed "now" keeps rows derived from the registration date independent of the clock.
    f.now = QDateTime(QDate(2022, 3, 1), QTime(0, 0));
    return f;
}

DashboardValue valueOf(const char *row, const CrawlFigures &f, const QLocale &locale)
{
    // An unknown name throws, so a misspelt row in a case fails the test instead of dereferencing
    // null.
    const DashboardRowDef *def = FindDashboardRow(QString::fromLatin1(row));
    if (!def)
        throw std::runtime_error(std::string("no row ") + row);
    return EvaluateDashboardRow(*def, f, locale);
}

// After each test German texts are applied again, so a test that switched to English does not
// leave English behind.
struct Languages : ::testing::Test
{
    void TearDown() override { ApplyGermanTexts(); }
};

} // namespace

// ---- the dashboard's values ---------------------------------------------------------------

struct ValueCase
{
    const char *row;
    std::function<void(CrawlFigures &)> setUp;
    const char *english;
    const char *german;
    DashboardColour colour;
};

TEST_F(Languages, EveryKindOfRowGivesItsTextAndColourInBothLanguages)
{
    using C = DashboardColour;
    auto none = [](CrawlFigures &) {};
    // Worked averages: 2999 words over 2 content URLs is 1499.5, shown as 1,499. A ratio of 150
    // over 2 is 75, shown as "75% / 25%". 199.9 over 2 is 99.95, shown as 99 because the value is
    // truncated, not rounded. With no content URLs these rows are empty.
    const ValueCase cases[] = {
        // Counts with the locale's separators and the literal suffixes.
        {"dbplblHTTP2xx", [](CrawlFigures &f) { f.counters.FHTTP2URLS = 1234567; }, "1,234,567 URL's", "1.234.567 URL's", C::Default},
        {"dbplblHTTP2xx", none, "0 URL's", "0 URL's", C::Default},
        {"dbplblInternalLinks", [](CrawlFigures &f) { f.counters.FINTERNALLINKS = 4321; }, "4,321 Link's", "4.321 Link's", C::Default},
        {"dbplblHTMLFiles", [](CrawlFigures &f) { f.counters.FHTMLFILES = 1000; }, "1,000", "1.000", C::Default},
        {"dbplblCharCount", [](CrawlFigures &f) { f.counters.FCHARCOUNT = 98765; }, "98,765 characters", "98.765 Buchstaben", C::Default},
        {"dbplblURLsExcludedByRobots", [](CrawlFigures &f) { f.RobotsExcludeURLList = 3; }, "3 URL's", "3 URL's", C::Default},
        {"dbplblIncludedStatementsInRobots", [](CrawlFigures &f) { f.FRobotsIncludeList = 2; }, "2", "2", C::Default},
        // Red when above 0, black otherwise.
        {"dbplblHTTP4xx", [](CrawlFigures &f) { f.counters.FHTTP4URLS = 2; }, "2 URL's", "2 URL's", C::Red},
        {"dbplblHTTP4xx", none, "0 URL's", "0 URL's", C::Black},
        {"dbplblURLsFailedToAnalyse", [](CrawlFigures &f) { f.counters.FFAILEDURLS = 1; }, "1 URL's", "1 URL's", C::Red},
        // Red when below 1.
        {"dbplblInternalURLs", [](CrawlFigures &f) { f.counters.FINTERNALURLS = 0; }, "0 URL's", "0 URL's", C::Red},
        {"dbplblInternalURLs", [](CrawlFigures &f) { f.counters.FINTERNALURLS = 5; }, "5 URL's", "5 URL's", C::Black},
        // The two progress rows turn red together when the counts differ.
        {"dbplblURLsInDB", [](CrawlFigures &f) { f.FAdded = 120; f.FAnalysed = 118; }, "120 URL's", "120 URL's", C::Red},
        {"dbplblURLsAnalysed", [](CrawlFigures &f) { f.FAdded = 120; f.FAnalysed = 118; }, "118 URL's", "118 URL's", C::Red},
        {"dbplblURLsAnalysed", [](CrawlFigures &f) { f.FAdded = f.FAnalysed = 120; }, "120 URL's", "120 URL's", C::Black},
        {"dbplblURLsProcessed", [](CrawlFigures &f) { f.FProcessed = 7; }, "7 URL's", "7 URL's", C::Default},
        // The status words; an unknown status is not passed off as known.
        {"dbplblAnalysisStatus", [](CrawlFigures &f) { f.counters.FANALYSISSTATUS = 0; }, "Failed", "Fehlgeschlagen", C::Red},
        {"dbplblAnalysisStatus", [](CrawlFigures &f) { f.counters.FANALYSISSTATUS = 1; }, "Incomplete", "Unvollständig", C::Red},
        {"dbplblAnalysisStatus", none, "Complete", "Vollständig", C::Black},
        {"dbplblAnalysisStatus", [](CrawlFigures &f) { f.counters.FANALYSISSTATUS = 3; }, "-", "-", C::Default},
        // Averages per content URL, truncated; empty without content.
        {"dbplblAverageWordCount", [](CrawlFigures &f) { f.counters.FAVERAGEWORDCOUNT = 2999; f.counters.FURLSWITHCONTENT = 2; }, "1,499 words", "1.499 Worte", C::Default},
        {"dbplblAverageWordCount", [](CrawlFigures &f) { f.counters.FAVERAGEWORDCOUNT = 2999; }, "", "", C::Default},
        {"dbplblAverageContentSourceRatio", [](CrawlFigures &f) { f.counters.FCONTENTSOURCERATIOAVERAGE = 150.0; f.counters.FURLSWITHCONTENT = 2; }, "75% / 25%", "75% / 25%", C::Default},
        {"dbplblAverageContentSourceRatio", [](CrawlFigures &f) { f.counters.FCONTENTSOURCERATIOAVERAGE = 199.9; f.counters.FURLSWITHCONTENT = 2; }, "99% / 1%", "99% / 1%", C::Default},
        {"dbplblAverageContentSourceRatio", [](CrawlFigures &f) { f.counters.FCONTENTSOURCERATIOAVERAGE = 150.0; }, "", "", C::Default},
        // Domain row texts.
        {"dbplblRobotsTxt", none, "Yes", "Ja", C::Black},
        {"dbplblRobotsTxt", [](CrawlFigures &f) { f.domain->columns[QStringLiteral("ROBOTSTXT")] = QString(); }, "No", "Nein", C::Red},
        {"dbplblSitemaps", [](CrawlFigures &f) { f.domain->columns[QStringLiteral("SITEMAPLIST")] = QString(); }, "No", "Nein", C::Red},
        {"dbplblDuplicateCOntent", none, "No", "Nein", C::Black},
        {"dbplblDuplicateCOntent2", [](CrawlFigures &f) { f.domain->columns[QStringLiteral("DUPLICATECONTENT")] = 1; }, "Yes", "Ja", C::Red},
        {"dbplblDomainCreationData", [](CrawlFigures &f) { f.domain->columns[QStringLiteral("DOMAINCREATION")] = QDateTime(QDate(1899, 12, 30), QTime(0, 0)); }, "no registration date available", "kein Registrierungsdatum verfügbar", C::Default},
        {"dbplblDomainCreationData", none, "3/1/2020 00:00:00", "01.03.2020 00:00:00", C::Default},
        {"dbplblRegisteredTime", [](CrawlFigures &f) { f.domain->columns[QStringLiteral("DOMAINCREATION")] = QVariant(); }, "-", "-", C::Default},
        // Without a domain row for the crawl nothing of another crawl shows.
        {"dbplblDomainCreationData", [](CrawlFigures &f) { f.domain.reset(); }, "-", "-", C::Default},
        {"dbplblRegisteredTime", [](CrawlFigures &f) { f.domain.reset(); }, "-", "-", C::Default},
        {"dbplblHumansTxt", [](CrawlFigures &f) { f.domain.reset(); }, "No", "Nein", C::Red},
        {"dbplblDuplicateCOntent", [](CrawlFigures &f) { f.domain.reset(); }, "No", "Nein", C::Black},
        // The start time, or "-" before any crawl.
        {"dbplblDateTime", [](CrawlFigures &f) { f.FStartTime = QDateTime(QDate(2026, 12, 17), QTime(9, 5, 7)); }, "12/17/2026 09:05:07", "17.12.2026 09:05:07", C::Default},
        {"dbplblDateTime", none, "-", "-", C::Default},
        {"dbplblURL", none, "http://127.0.0.1/", "http://127.0.0.1/", C::Default},
    };
    // Each case starts from a fresh clean crawl and is evaluated in both languages with the
    // matching locale. The colour must be the same in both.
    for (const ValueCase &c : cases) {
        CrawlFigures f = cleanCrawl();
        c.setUp(f);
        for (bool english : {true, false}) {
            if (english)
                ApplyEnglishTexts();
            else
                ApplyGermanTexts();
            const DashboardValue v = valueOf(c.row, f, english ? English : German);
            EXPECT_EQ(v.text, QString::fromUtf8(english ? c.english : c.german))
                << c.row << (english ? " (English)" : " (German)");
            EXPECT_EQ(v.colour, c.colour) << c.row;
        }
    }
}

TEST_F(Languages, EveryRowHasACaptionAndAValueInBothLanguages)
{
    // The start time, the duration and three content URLs are set so that no row, averages
    // included, evaluates to an empty text.
    CrawlFigures f = cleanCrawl();
    f.FStartTime = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5));
    f.FNeededSeconds = 3725;
    f.counters.FURLSWITHCONTENT = 3;
    f.counters.FAVERAGECHARCOUNT = f.counters.FAVERAGEWORDCOUNT = f.counters.FAVERAGEDIFFERENTWORDCOUNT = 300;
    f.counters.FCONTENTSOURCERATIOAVERAGE = 90;
    std::set<QString> names;
    int rows = 0;
    // Both languages run; values always use the German locale, since only their presence is
    // checked.
    for (void (*apply)() : {&ApplyEnglishTexts, &ApplyGermanTexts}) {
        apply();
        for (const DashboardPanelDef &p : DashboardPanels()) {
            EXPECT_FALSE(p.title().isEmpty()) << p.name.toStdString();
            EXPECT_EQ(p.hasChart(), !p.chartTitle().isEmpty()) << p.name.toStdString();
            for (const DashboardRowDef &r : p.rows) {
                if (r.kind != DashboardRowDef::Row)
                    continue;
                ++rows;
                names.insert(r.name);
                EXPECT_GT(r.caption().size(), 1) << r.name.toStdString();
                EXPECT_TRUE(r.caption().endsWith(QLatin1Char(':')));
                const QString v = EvaluateDashboardRow(r, f, German).text;
                EXPECT_FALSE(v.isEmpty()) << r.name.toStdString();
                // "txt" would mean a text's ID name showed instead of the text itself.
                EXPECT_FALSE(v.contains(QLatin1String("txt"))) << r.name.toStdString();
            }
        }
    }
    // Fourteen panels; every row name once.
    EXPECT_EQ(DashboardPanels().size(), 14u);
    // Rows are counted in both passes. The total equals twice the distinct names only if no name
    // repeats within a pass.
    EXPECT_EQ(size_t(rows), names.size() * 2);
}

TEST(DashboardChart, SlicesAreTheSwatchRowsAboveZeroInOrder)
{
    CrawlFigures f;
    f.counters.FHTTP2URLS = 8;
    f.counters.FHTTP4URLS = 1;
    f.counters.FHTTP9URLS = 2;
    // Three non-zero counters give three slices in the panel's row order; counters at zero give
    // none.
    const auto slices = DashboardChartSlices(*FindDashboardPanel(QStringLiteral("dbpHTTPStatus")), f);
    ASSERT_EQ(slices.size(), 3u);
    EXPECT_EQ(slices[0].row, QStringLiteral("dbplblHTTP2xx"));
    EXPECT_EQ(slices[0].value, 8);
    EXPECT_EQ(slices[0].colour, 0x60AE27u);   // RGB 39,174,96
    EXPECT_EQ(slices[1].row, QStringLiteral("dbplblHTTP4xx"));
    EXPECT_EQ(slices[1].colour, 0x2B39C0u);   // RGB 192,57,43
    EXPECT_EQ(slices[2].row, QStringLiteral("dbplblHTTP9xx"));
    // The robots chart counts list entries; all zero gives no pie.
    f.RobotsIncludeURLList = 4;
    const auto robots = DashboardChartSlices(*FindDashboardPanel(QStringLiteral("dbpRobots")), f);
    ASSERT_EQ(robots.size(), 1u);
    EXPECT_EQ(robots[0].value, 4);
    // Every counter of the title panel is zero here, so there is no pie.
    EXPECT_TRUE(DashboardChartSlices(*FindDashboardPanel(QStringLiteral("dbpTitle")), f).empty());
    // Twelve panels carry a chart, each with slices for its swatch rows.
    int charts = 0;
    for (const DashboardPanelDef &p : DashboardPanels()) {
        if (!p.hasChart())
            continue;
        ++charts;
        int swatches = 0;
        for (const DashboardRowDef &r : p.rows)
            swatches += r.hasSwatch;
        EXPECT_GE(swatches, 2) << p.name.toStdString();
    }
    // Twelve of the fourteen panels carry a chart.
    EXPECT_EQ(charts, 12);
}

// ---- the domain row ---------------------------------------------------------------------

TEST(DomainRow, ReadWithTheURLBoundNeverSpliced)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("crawl.db"));
    fixture::createResultDatabase(file);
    // The apostrophe would end a string literal if the URL were spliced into the SQL text.
    const QString quoted = QStringLiteral("http://127.0.0.1/it's/");
    {
        fixture::Writer w(file);
        w.insert(QStringLiteral("DomainTable"), {{QStringLiteral("DOMAINURL"), quoted},
                                                 {QStringLiteral("HTTPSTATUS"), 404},
                                                 {QStringLiteral("ROBOTSTXT"), QStringLiteral("User-agent: *")},
                                                 {QStringLiteral("DUPLICATECONTENT"), 1}});
        // A second row, so that a query matching every row would have something extra to find.
        w.insert(QStringLiteral("DomainTable"), {{QStringLiteral("DOMAINURL"), QStringLiteral("http://other/")},
                                                 {QStringLiteral("HTTPSTATUS"), 200}});
        w.commit();
    }
    db::ConnectionOptions o;
    // Opened with the result-database user of the default settings.
    o.user = TCrawlSettings{}.ResultDBUserName;
    db::Connection con = db::Connection::open(file, o);
    const auto row = ReadDomainRow(con, quoted);
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->number(QStringLiteral("HTTPSTATUS")), 404);
    EXPECT_EQ(row->number(QStringLiteral("DUPLICATECONTENT")), 1);
    EXPECT_EQ(row->text(QStringLiteral("ROBOTSTXT")), QStringLiteral("User-agent: *"));
    EXPECT_TRUE(row->text(QStringLiteral("HUMANSTXT")).isEmpty());
    // A URL that matches no row, and one that would match every row if spliced.
    EXPECT_FALSE(ReadDomainRow(con, QStringLiteral("http://127.0.0.1/")).has_value());
    // Spliced, this text would match every row; bound as a value, it is a URL no row has.
    EXPECT_FALSE(ReadDomainRow(con, QStringLiteral("x' OR '1'='1")).has_value());
}

TEST(DomainRow, TheOpenCrawlsRowIsReadWithoutHoldingTheFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("crawl.db"));
    fixture::createResultDatabase(file);
    {
        fixture::Writer w(file);
        w.insert(QStringLiteral("DomainTable"), {{QStringLiteral("DOMAINURL"), QStringLiteral("http://127.0.0.1/")},
                                                 {QStringLiteral("HUMANSTXT"), QStringLiteral("team")}});
        w.commit();
    }
    TDomainCrawler crawler;
    crawler.FAnalyseURL = QStringLiteral("http://127.0.0.1/");
    crawler.FResultDataBaseFileName = file;
    crawler.FProgressData.FAdded = 7;
    crawler.FGlobalAnalysisData.FHTTP4URLS = 2;
    TAnalysisDataModule module;
    // The figures copy the progress count and the counters, and read the domain row from the
    // crawl's file.
    const CrawlFigures f = TakeCrawlFigures(crawler, &module);
    EXPECT_EQ(f.FAdded, 7);
    EXPECT_EQ(f.counter(QStringLiteral("FHTTP4URLS")), 2);
    ASSERT_TRUE(f.domain.has_value());
    EXPECT_EQ(f.domain->text(QStringLiteral("HUMANSTXT")), QStringLiteral("team"));
    // Nothing stays attached: the file can be checked exclusively right away.
    EXPECT_FALSE(module.ResultDBConnection.isOpen());
    EXPECT_NO_THROW(db::checkDatabaseFile(file, module.connectionOptions()));
    // A crawl whose file is gone has no domain row, and says nothing.
    crawler.FResultDataBaseFileName = dir.filePath(QStringLiteral("gone.db"));
    EXPECT_FALSE(TakeCrawlFigures(crawler, &module).domain.has_value());
    EXPECT_FALSE(TakeCrawlFigures(crawler, nullptr).domain.has_value());
}

// ---- the layout ---------------------------------------------------------------------------

TEST(DashboardLayout, ColumnCountFollowsTheBackPanelWidthAndNeverCutsAColumn)
{
    // The expected counts follow (width − 8) / 333 rounded down: 340 gives 0, 341 gives 1, 673
    // gives 1, 674 gives 2, 4000 gives 11.
    const std::pair<int, int> widths[] = {{332, 0}, {340, 0}, {341, 1}, {673, 1}, {674, 2}, {1108, 3}, {1324, 3},
                                          {1340, 4}, {1400, 4}, {2672, 8}, {4000, 11}};
    for (const auto &[width, columns] : widths) {
        EXPECT_EQ(DashboardColumnCount(width), columns) << width;
        // The rightmost column ends inside the back panel.
        if (columns >= 1) {
            // The 8 margin plus columns × 333, less the last 8 gap, must fit. For example, 2
            // columns end at 666, within 674.
            EXPECT_LE(8 + columns * 333 - 8, width) << width;
        }
    }
}

TEST(DashboardLayout, PanelRectanglesForOneToEightColumns)
{
    // Rectangles come in the order of DashboardPanels; an unknown name gives an empty rectangle.
    auto rectOf = [](const std::vector<QRect> &rects, const char *name) {
        const auto &panels = DashboardPanels();
        for (size_t i = 0; i < panels.size(); ++i)
            if (panels[i].name == QLatin1String(name))
                return rects[i];
        return QRect();
    };
    // Columns' first panels: (columns, panel, left).
    struct Top { int columns; const char *panel; int left; };
    // Lefts are 8 + k × 333: 341 for the second column, 674 the third, 1007 the fourth, 1673 the
    // sixth, 2006 the seventh and 2339 the eighth. Every column starts at top 8.
    const Top tops[] = {
        {2, "dbpSocialNetworks", 341}, {3, "dbpMETATags", 341}, {3, "dbpKeywords", 674},
        {4, "dbpHTags", 1007}, {5, "dbpDescription", 1007}, {6, "dbpHTags", 1673},
        {7, "dbpLinkage", 674}, {8, "dbpContent", 2006}, {8, "dbpHTags", 2339},
    };
    for (const Top &t : tops) {
        const QRect r = rectOf(DashboardPanelRects(t.columns), t.panel);
        EXPECT_EQ(r.topLeft(), QPoint(t.left, 8)) << t.columns << " " << t.panel;
    }
    // The loop reaches 9 to check the cap at eight columns: 9 must end where 8 does, at 2664.
    for (int c = 1; c <= 9; ++c) {
        const auto rects = DashboardPanelRects(c);
        ASSERT_EQ(rects.size(), 14u);
        int rightmost = 0;
        for (size_t i = 0; i < rects.size(); ++i) {
            // Each panel is 325 wide; with the 8 gap that gives the 333 column pitch.
            EXPECT_EQ(rects[i].width(), 325);
            EXPECT_EQ(rects[i].height(), DashboardPanels()[i].height);
            rightmost = std::max(rightmost, rects[i].right() + 1);
            for (size_t j = i + 1; j < rects.size(); ++j)
                EXPECT_FALSE(rects[i].intersects(rects[j])) << c << ": " << i << " " << j;
        }
        // For example, three columns end at 8 + 999 − 8 = 999.
        EXPECT_EQ(rightmost, 8 + std::min(c, 8) * 333 - 8) << c;
    }
    // One column stacks everything; the back panel has room for that.
    const auto one = DashboardPanelRects(1);
    // 8 + 372 + 8 = 388.
    EXPECT_EQ(rectOf(one, "dbpGeneral").top(), 8 + 372 + 8);
    EXPECT_LE(rectOf(one, "dbpHTags").bottom() + 1 + 8, DashboardBackPanelHeight());
    // With seven columns the META tag panel stands 16 below the linkage panel.
    const auto seven = DashboardPanelRects(7);
    // With seven columns the gap above the META tag panel is 16 instead of 8; with six columns its
    // top is 8 + 590 + 8 = 606.
    EXPECT_EQ(rectOf(seven, "dbpMETATags").top(), rectOf(seven, "dbpLinkage").bottom() + 1 + 16);
    EXPECT_EQ(rectOf(DashboardPanelRects(6), "dbpMETATags").top(), 8 + 590 + 8);
}

// ---- the to-do list -----------------------------------------------------------------------

namespace {

// Flattens the item numbers of all groups in group order, so a case compares one list.
std::vector<int> numbersOf(const std::vector<ToDoGroup> &groups)
{
    std::vector<int> n;
    for (const ToDoGroup &g : groups)
        for (const ToDoItem &i : g.items)
            n.push_back(i.number);
    return n;
}

} // namespace

TEST_F(Languages, ACleanCrawlGivesTheNineGroupsAndNoFindings)
{
    ApplyEnglishTexts();
    // Built twice, so a second build must give the same nine empty groups: nothing builds up
    // between calls.
    for (int run = 0; run < 2; ++run) {
        const auto groups = BuildToDoList(cleanCrawl());
        ASSERT_EQ(groups.size(), 9u);
        for (int g = 0; g < 9; ++g) {
            EXPECT_EQ(groups[g].GroupID, g);
            EXPECT_TRUE(groups[g].items.empty()) << g;
        }
        EXPECT_EQ(groups[0].Header, QStringLiteral("ANALYSIS"));
        EXPECT_EQ(groups[8].Header, QStringLiteral("IMG TAG"));
    }
}

struct ToDoCase
{
    const char *what;
    std::function<void(CrawlFigures &)> setUp;
    std::vector<int> items;
};

TEST_F(Languages, FindingsAppearExactlyUnderTheirConditions)
{
    ApplyEnglishTexts();
    // Returns a setUp that overwrites one column of the clean domain row.
    auto domain = [](const char *column, QVariant v) {
        return [column, v](CrawlFigures &f) { f.domain->columns[QString::fromLatin1(column)] = v; };
    };
    // Worked thresholds: status 404 gives finding 3, while 399 gives none. The sitemap finding
    // needs both lists empty. Internal URLs at 0 give finding 19, while 1 gives none.
    const ToDoCase cases[] = {
        {"progress counts differ", [](CrawlFigures &f) { f.FAdded = 10; f.FAnalysed = 8; }, {1}},
        {"failed URLs", [](CrawlFigures &f) { f.counters.FFAILEDURLS = 2; }, {2}},
        {"start URL 404", domain("HTTPSTATUS", 404), {3}},
        {"start URL 399", domain("HTTPSTATUS", 399), {}},
        {"duplicate content", domain("DUPLICATECONTENT", 1), {4}},
        {"no robots.txt", domain("ROBOTSTXT", QString()), {5}},
        {"no humans.txt", domain("HUMANSTXT", QString()), {6}},
        {"sitemap list empty, contents not", domain("SITEMAPLIST", QString()), {}},
        {"both sitemap lists empty", [](CrawlFigures &f) {
             f.domain->columns[QStringLiteral("SITEMAPLIST")] = QString();
             f.domain->columns[QStringLiteral("SITEMAPCONTENTLIST")] = QString(); }, {7}},
        {"reverse DNS failed", domain("REVERSEDNSLOOKUP", QString()), {8}},
        {"no favicon, no touch icon", [](CrawlFigures &f) {
             f.domain->columns[QStringLiteral("FAVICONFILE")] = QString();
             f.domain->columns[QStringLiteral("MOBILEICONFILE")] = QString(); }, {9, 10}},
        // Without a domain row its findings stay out, even with every file missing.
        {"no domain row", [](CrawlFigures &f) { f.domain.reset(); }, {}},
        {"no internal URLs", [](CrawlFigures &f) { f.counters.FINTERNALURLS = 0; }, {19}},
        {"one internal URL", [](CrawlFigures &f) { f.counters.FINTERNALURLS = 1; }, {}},
        {"4xx and 5xx", [](CrawlFigures &f) { f.counters.FHTTP4URLS = 1; f.counters.FHTTP5URLS = 1; }, {24, 25}},
        {"no H1 tag at all", [](CrawlFigures &f) { f.counters.FH1TAGS = 0; f.counters.FURLSWITHOUTH1TAG = 3; }, {69, 94}},
        {"no keywords in the title", [](CrawlFigures &f) { f.counters.FURLSWITHKEYWORDSINTITLETAG = 0; }, {59}},
        {"image findings", [](CrawlFigures &f) {
             f.counters.FIMAGELINKSWITHTOSHORTTITLETAG = 1; f.counters.FIMAGELINKSWITHIDENTICALALTANDTITLETAG = 1; }, {114, 121}},
    };
    // Each case starts from a clean crawl, so only its own change can add findings.
    for (const ToDoCase &c : cases) {
        CrawlFigures f = cleanCrawl();
        c.setUp(f);
        EXPECT_EQ(numbersOf(BuildToDoList(f)), c.items) << c.what;
    }
}

TEST_F(Languages, FindingTextsCarryTheirFiguresInBothLanguages)
{
    // 10 added against 8 analysed, status 404 and 1234 4xx URLs give exactly one item in each of
    // the first three groups.
    CrawlFigures f = cleanCrawl();
    f.FAdded = 10;
    f.FAnalysed = 8;
    f.domain->columns[QStringLiteral("HTTPSTATUS")] = 404;
    f.counters.FHTTP4URLS = 1234;
    ApplyEnglishTexts();
    auto groups = BuildToDoList(f);
    ASSERT_EQ(groups[0].items.size(), 1u);
    const ToDoItem &first = groups[0].items[0];
    EXPECT_EQ(first.Caption, QStringLiteral(" The analysis was not succesfull or not finished. There is a difference "
                                            "between the amount of 10 URL's in the database and 8 analysed URL's."));
    EXPECT_EQ(first.ImageIndex, tiError);
    EXPECT_EQ(first.StateIndex, 1);
    EXPECT_EQ(first.GroupID, 0);
    ASSERT_EQ(groups[1].items.size(), 1u);
    EXPECT_EQ(groups[1].items[0].Caption, QStringLiteral(" The analysed URL responded with a HTTP Statuscode of 404."));
    ASSERT_EQ(groups[2].items.size(), 1u);
    EXPECT_EQ(groups[2].items[0].StateIndex, 7);
    // The count appears without a thousands separator, unlike on the dashboard.
    EXPECT_EQ(groups[2].items[0].Caption,
              QStringLiteral(" 1234 URL's with HTTP Statuscode 4XX have been found during the analysis."));
    ApplyGermanTexts();
    groups = BuildToDoList(f);
    EXPECT_EQ(groups[0].Header, QStringLiteral("ANALYSE"));
    EXPECT_EQ(groups[1].items[0].Caption, QStringLiteral(" Die analysierte URL gab den HTTP Statuscode 404 zurück."));
    EXPECT_TRUE(groups[0].items[0].Caption.contains(QLatin1String("10 URL's")));
    EXPECT_TRUE(groups[0].items[0].Caption.contains(QLatin1String("8 analysierten")));
}

TEST_F(Languages, EveryFindingInTableOrderWhenEverythingIsWrong)
{
    CrawlFigures f;   // every counter 0, no domain row: each "x < 1" finding holds
    f.FAdded = 2;
    TGlobalAnalysisCounters &c = f.counters;
    // Every Int64 counter is zeroed through its pointer-to-member in the field table.
    for (const auto &field : TGlobalAnalysisCounters::Fields())
        if (field.type == TGlobalAnalysisCounters::FieldType::Int64)
            c.*(field.i64) = 0;
    DomainRowValues d;
    // The domain row has a 500 status and duplicate content but no file columns, so every
    // missing-file finding holds.
    d.columns.insert(QStringLiteral("HTTPSTATUS"), 500);
    d.columns.insert(QStringLiteral("DUPLICATECONTENT"), 1);
    f.domain = d;
    // The "above 0" findings need their counters set; the "below 1" ones hold at 0.
    for (const ToDoItemDef &def : ToDoItemDefs())
        if (def.test == QLatin1String("gt0"))
            c.*(TGlobalAnalysisCounters::FindField(def.sources[0].toLatin1().constData())->i64) = 3;
    ApplyEnglishTexts();
    const auto groups = BuildToDoList(f);
    // Numbers 1 to 121 in order: every finding appears exactly once, in table order.
    std::vector<int> all(121);
    for (int i = 0; i < 121; ++i)
        all[i] = i + 1;
    EXPECT_EQ(numbersOf(groups), all);
    for (const ToDoGroup &g : groups)
        for (const ToDoItem &i : g.items) {
            // No %d is left unfilled, and every caption starts with a space.
            EXPECT_FALSE(i.Caption.contains(QLatin1String("%d"))) << i.number;
            EXPECT_TRUE(i.Caption.startsWith(QLatin1Char(' '))) << i.number;
        }
}

TEST(ToDoTexts, EveryTranslationHasTheMarksItsFiguresNeed)
{
    for (const ToDoItemDef &d : ToDoItemDefs()) {
        // Each finding's text ID name must resolve to a text.
        const auto id = textIdByName(d.textId);
        ASSERT_TRUE(id.has_value()) << d.textId.toStdString();
        for (TLanguageID lang : {lIdEnglish, lIdGerman}) {
            QString text = texts::textIn(lang, *id);
            // The values are all 1, since only the number of marks matters: each language's text
            // must take exactly as many values as the finding has arguments.
            std::vector<qint64> values(d.arguments.size(), 1);
            EXPECT_TRUE(FillCountMarks(text, values)) << d.number << " " << int(lang);
        }
    }
}

TEST(ToDoTexts, CountMarksAreFilledInOrderAndNothingElseIsADirective)
{
    // Only %d is a mark; the lone %, %s and %n stay as they are.
    QString t = QStringLiteral("%d of %d, 100% %s %n");
    EXPECT_TRUE(FillCountMarks(t, {3, 4}));
    EXPECT_EQ(t, QStringLiteral("3 of 4, 100% %s %n"));
    // More values than marks returns false and leaves the text unchanged.
    QString wrong = QStringLiteral("only %d");
    EXPECT_FALSE(FillCountMarks(wrong, {1, 2}));
    EXPECT_EQ(wrong, QStringLiteral("only %d"));
    QString none = QStringLiteral("no marks");
    EXPECT_TRUE(FillCountMarks(none, {}));
    // A value beyond 32 bits comes out whole.
    QString big = QStringLiteral("%d");
    EXPECT_TRUE(FillCountMarks(big, {9000000000LL}));
    EXPECT_EQ(big, QStringLiteral("9000000000"));
}
