// The full report's view sections on the designed result database: every view of the
// analysis tree builds its section, binds only columns of its query, fills the table
// width, draws its chart with the crawl's counters, honours its guard and row limit.
#include "analysis/analysis_catalogue.h"
#include "analysis/analysis_object.h"
#include "crawler/domain_crawler.h"
#include "platform/db/database.h"
#include "reports/builders/full_report_sections.h"
#include "reports/builders/report_tables.h"
#include "reports/engine/data_source.h"
#include "reports/engine/layout.h"
#include "tests/analysis/result_fixture.h"
#include "texts/texts.h"
#include "views/view_texts.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>

using namespace ovl;
using namespace ovl::report;

namespace {

// Views of the analysis tree: every view id with a view report section (the to-do list
// among them); the others have no node.
std::vector<int> treeViews()
{
    // The ids run from 0 to kViewReportViewCount - 1, and an id is kept only when its view report
    // layout is nonzero.
    std::vector<int> ids;
    for (int id = 0; id < kViewReportViewCount; ++id)
        if (ViewReportLayout(id) != 0)
            ids.push_back(id);
    return ids;
}

// The views the view report's section serves in the full report too.
bool sharedWithViewReport(int id)
{
    // These six views are served by the view report's section, and FullReportSection gives none of
    // them a spec of its own.
    return id == 1 || id == 103 || id == 105 || id == 125 || id == 185 || id == 186;
}

QString bodyText(const PreparedReport &prepared)
{
    // All text items of all pages are gathered in page and item order, one line per item.
    QString out;
    for (int p = 0; p < prepared.pageCount(); ++p)
        for (const PreparedItem &item : prepared.page(p).items)
            if (item.kind == ItemKind::Text)
                out += item.text + u'\n';
    return out;
}

TEST(FullReportSectionTables, EveryTreeViewHasASectionAndEveryTableFillsItsWidth)
{
    const std::vector<int> tree = treeViews();
    ASSERT_EQ(tree.size(), 186u);
    for (int id : tree) {
        SCOPED_TRACE(id);
        const FullReportSectionSpec *spec = FullReportSection(id);
        if (sharedWithViewReport(id)) {
            EXPECT_EQ(spec, nullptr);
            continue;
        }
        ASSERT_NE(spec, nullptr);
        // Sitemap and chart sections have no columns, so neither the fraction sum nor the captions
        // apply to them.
        if (spec->kind == QLatin1String("sitemaps") || spec->kind == QLatin1String("chart")) {
            EXPECT_TRUE(spec->columns.empty());
            continue;
        }
        ASSERT_FALSE(spec->columns.empty());
        double sum = 0;
        for (const FullReportColumn &c : spec->columns) {
            sum += c.fraction;
            // A column without a caption id is allowed. A column that names one must name a known
            // text.
            if (!c.captionId.isEmpty()) {
                EXPECT_TRUE(textIdByName(c.captionId).has_value()) << c.captionId.toStdString();
            }
        }
        // Each section's column fractions must add up to 1 within 1e-9, so its table spans the
        // whole width.
        EXPECT_NEAR(sum, 1.0, 1e-9);
    }
    // No view without a node has a section.
    for (int id : FullReportSectionViews())
        EXPECT_NE(ViewReportLayout(id), 0) << id;
}

// Bars of each chart, and the counter of its first and last bar.
struct ChartCase
{
    // Each case gives the view id, its number of bars, and the counter names of its first and last
    // bars.
    int view;
    size_t bars;
    const char *first, *last;
};
const ChartCase kCharts[] = {
    {3, 6, "FHTTP1URLS", "FHTTP9URLS"},
    {2, 6, "FINTERNALURLS", "FURLSWITHINTERNALANDEXTERNALLINKS"},
    {12, 11, "FURLSWITHROBOTSTAGINDEX", "FURLSWITHROBOTSTAGNOODP"},
    {19, 9, "FURLSWITHGOOGLEBOTSTAGINDEX", "FURLSWITHGOOGLEBOTSTAGNOODP"},
    {211, 2, "FNOCANONICALURLS", "FCANONICALURLS"},
    {200, 6, "FURLSWITHTITLETAG", "FURLSWITHOUTKEYWORDSTAG"},
    {52, 4, "FURLSWITHTITLETAG", "FURLSWITHTOLONGTITLETAG"},
    {56, 4, "FURLSWITHDESCRIPTIONTAG", "FURLSWITHTOLONGDESCRIPTIONTAG"},
    {60, 6, "FURLSWITHKEYWORDSTAG", "FURLSWITHTOMUCHKEYWORDS"},
    {69, 7, "FURLSWITHHTAG", "FURLSWITHH6TAG"},
    {162, 5, "FURLSWITHHTAG", "FURLSWITHDUPLICATEHTAG"},
    {72, 5, "FURLSWITHH1TAG", "FURLSWITHDUPLICATEH1TAG"},
    {76, 5, "FURLSWITHH2TAG", "FURLSWITHDUPLICATEH2TAG"},
    {80, 5, "FURLSWITHH3TAG", "FURLSWITHDUPLICATEH3TAG"},
    {84, 5, "FURLSWITHH4TAG", "FURLSWITHDUPLICATEH4TAG"},
    {88, 5, "FURLSWITHH5TAG", "FURLSWITHDUPLICATEH5TAG"},
    {92, 5, "FURLSWITHH6TAG", "FURLSWITHDUPLICATEH6TAG"},
    {51, 2, "FURLSWITHOUTCONTENT", "FURLSWITHCONTENT"},
    {100, 3, "FURLSWITHOUTIMAGES", "FIMAGELINKS"},
    {101, 4, "FIMAGELINKSWITHOUTALTTAG", "FIMAGELINKSWITHTOLONGALTTAG"},
    {153, 4, "FIMAGELINKSWITHOUTTITLETAG", "FIMAGELINKSWITHTOLONGTITLETAG"},
    {111, 5, "FURLSWITHOUTSOCIALSHARES", "FURLSWITHGOOGLEPLUSSHARES"},
    {191, 2, "FURLSWITHOUTMETATAGS", "FURLSWITHMETATAGS"},
    {108, 13, "FHTMLFILES", "FOTHERFILES"},
    {212, 4, "FRobotsIncludeList", "RobotsExcludeURLList"},
};

TEST(FullReportSectionTables, ChartsHaveTheirBarsAndEveryCounterIsKnown)
{
    int charts = 0;
    for (int id : FullReportSectionViews())
        charts += FullReportSection(id)->chart;
    EXPECT_EQ(charts, int(std::size(kCharts)));
    for (const ChartCase &c : kCharts) {
        SCOPED_TRACE(c.view);
        const FullReportSectionSpec *spec = FullReportSection(c.view);
        ASSERT_NE(spec, nullptr);
        EXPECT_TRUE(spec->chart);
        // One definition: the bars of the view's view report.
        const SectionSpec *layout = ViewReportSection(ViewReportLayout(c.view));
        ASSERT_NE(layout, nullptr);
        const auto &bars = layout->chartPoints;
        ASSERT_EQ(bars.size(), c.bars);
        EXPECT_EQ(bars.front().counter, QLatin1String(c.first));
        EXPECT_EQ(bars.back().counter, QLatin1String(c.last));
        for (const ChartPointDef &bar : bars)
            EXPECT_TRUE(CrawlFigures::isCounterName(bar.counter)) << bar.counter.toStdString();
        // With all figures at zero, the chart data still has one point per bar.
        EXPECT_EQ(FullReportChartData(c.view, CrawlFigures{}).points.size(), c.bars);
    }
}

TEST(FullReportSectionTables, ChartLabelsWrapAfterBlanksButNotInsideQuotes)
{
    ApplyEnglishTexts();
    CrawlFigures figures;
    const SummaryChartData status = FullReportChartData(3, figures);
    ASSERT_EQ(status.points.size(), 6u);
    // After each blank, the label breaks with "\r\n". Even at value 0 the bar keeps its colour.
    EXPECT_EQ(status.points[0].label, QStringLiteral("HTTP \r\nstatus \r\ncode \r\n1XX"));
    EXPECT_EQ(status.points[0].value, 0);   // all bars, even at zero
    EXPECT_EQ(status.points[0].colour, 0x0049841Eu);
    const SummaryChartData content = FullReportChartData(51, figures);
    // This label contains blanks but carries no breaks at all.
    EXPECT_EQ(content.points[0].label, QStringLiteral("URL's without content"));
    // View 0 draws no chart, so its chart data has no points.
    EXPECT_TRUE(FullReportChartData(0, figures).points.empty());
    // The same chart in German: its own labels, the same values and colours.
    ApplyGermanTexts();
    const SummaryChartData german = FullReportChartData(3, figures);
    ApplyEnglishTexts();
    EXPECT_EQ(german.points[0].label, QStringLiteral("HTTP \r\nStatuscode \r\n1XX"));
    // Languages change only the labels: the values and colours stay the same in both.
    EXPECT_EQ(german.points[5].colour, status.points[5].colour);
}

// This fixture is like the full-report one, but its inputs are only a view report's, and each test
// builds single sections on one page.
class FullReportSectionsOnFixture : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        s_file = s_dir->filePath(QStringLiteral("designed.db"));
        fixture::buildDesignedCrawl(s_file);
        // A page whose title holds two of its keywords.
        fixture::Writer w(s_file);
        w.insertUrl({{"ID", 15}, {"URL", QStringLiteral("http://site.test/kw")}, {"STATUS", 2}, {"LOCATION", 0},
                     {"HTTPSTATUS", 200}, {"MIMETYPE", QStringLiteral("text/html")},
                     {"KEYWORDS", QStringLiteral("seo,web,tools")}, {"KEYWORDSINTITLETAG", 2},
                     {"KEYWORDSINTITLETAGLIST", QStringLiteral("seo#|TCS|#2#|TS|#web#|TCS|#1#|TS|#")}});
        w.commit();
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }
    void SetUp() override
    {
        ApplyEnglishTexts();
        crawler.FResultDataBaseFileName = s_file;
        crawler.FAnalyseURL = QStringLiteral("http://site.test/");
        auto &g = crawler.FGlobalAnalysisData;
        // The status counters get distinct values 1 to 6, so the chart test can tell each bar
        // apart. HTML files 9 and other files 7 fill the first and last bars of view 108.
        g.FHTTP1URLS = 1; g.FHTTP2URLS = 2; g.FHTTP3URLS = 3; g.FHTTP4URLS = 4; g.FHTTP5URLS = 5; g.FHTTP9URLS = 6;
        g.FHTMLFILES = 9; g.FOTHERFILES = 7;
        in.figures = TakeCrawlFigures(crawler);
        // The robots counters are set on the figures after TakeCrawlFigures, so view 212's four
        // bars read 1, 2, 3, 4.
        in.figures.FRobotsIncludeList = 1;
        in.figures.FRobotsExcludeList = 2;
        in.figures.RobotsIncludeURLList = 3;
        in.figures.RobotsExcludeURLList = 4;
        db::Connection con = db::Connection::open(s_file);
        // The domain row supplies the columns that the text, robots and sitemap sections print.
        in.figures.domain = ReadReportDomainRow(con, QStringLiteral("http://site.test/"));
        in.mode = rmAnalysis;
        in.database = s_file;
        in.tempRoot = s_dir->path();
    }

    // A view's statement is made only for a catalogue row with a non-empty select. Every other id
    // gets an empty string.
    static QString sqlOf(int viewId)
    {
        const AnalysisCatalogue &cat = analysisCatalogue();
        if (const CatalogueRow *row = cat.find(viewId))
            if (!row->select.isEmpty())
                return TAnalysisObject::CreateDataObject(*row, cat, AnalysisThresholds{})->GetCurrentSQLExec();
        return {};
    }

    // One page with the view's section; whether it added anything.
    bool build(Report &report, const FullReportView &view, const TReportProfile *profile = nullptr)
    {
        // The section is placed on a fresh engine page at top 61, with a table width of the band
        // width minus RightMarginCorrector. The result is whatever AddFullReportSection returns.
        ReportPage *page = SetUpReportEngine(report, nullptr, s_dir->path());
        SectionContext ctx;
        ctx.report = &report;
        ctx.page = page;
        ctx.in = &in;
        ctx.profile = profile;
        ctx.tableWidth = page->bandWidth() - RightMarginCorrector;
        ctx.nextTop = 61;
        return AddFullReportSection(ctx, view);
    }

    FullReportView viewOf(int id) const
    {
        FullReportView v;
        v.viewId = id;
        v.sql = sqlOf(id);
        return v;
    }

    static const ChartObject *chartOf(const Report &report)
    {
        // This returns the first chart object found on the first page, or null when there is none.
        for (const auto &band : report.pages()[0]->bands())
            for (const auto &object : band->objects())
                if (object->kind() == ObjectKind::Chart)
                    return static_cast<const ChartObject *>(object.get());
        return nullptr;
    }

    static QTemporaryDir *s_dir;
    static QString s_file;
    TDomainCrawler crawler;
    ViewReportInputs in;
};
QTemporaryDir *FullReportSectionsOnFixture::s_dir = nullptr;
QString FullReportSectionsOnFixture::s_file;

TEST_F(FullReportSectionsOnFixture, EveryViewBuildsAndBindsOnlyColumnsOfItsQuery)
{
    db::Connection con = db::Connection::open(s_file);
    for (int id : treeViews()) {
        SCOPED_TRACE(id);
        const FullReportView view = viewOf(id);
        Report report;
        ASSERT_NO_THROW(build(report, view));
        std::unique_ptr<PreparedReport> prepared;
        ASSERT_NO_THROW(prepared = prepare(report));
        ASSERT_GE(prepared->pageCount(), 1);
        int bound = 0;
        // Every memo bound to a SqlDataSource must use the data set named after the view id, and
        // its field must be a column of the view's query.
        for (const auto &band : report.pages()[0]->bands())
            for (const auto &object : band->objects()) {
                if (object->kind() != ObjectKind::Memo)
                    continue;
                const auto *memo = static_cast<const MemoObject *>(object.get());
                const auto *source = dynamic_cast<const SqlDataSource *>(memo->dataSet);
                if (!source)
                    continue;
                EXPECT_EQ(source->name(), QStringLiteral("AnalysisViewDataSet%1").arg(id));
                db::Transaction tr(con);
                // The statement is trimmed and then has its last character dropped before it runs.
                QString sql = view.sql.trimmed();
                sql.chop(1);
                db::Query q(con, sql);
                q.execute(tr);
                EXPECT_GE(q.fieldIndex(memo->dataField), 0) << memo->dataField.toStdString();
                ++bound;
            }
        const FullReportSectionSpec *spec = FullReportSection(id);
        // Table and text sections must bind exactly one memo per column of their spec.
        if (spec && (spec->kind == QLatin1String("table") || spec->kind == QLatin1String("text"))) {
            EXPECT_EQ(bound, int(spec->columns.size()));
        }
    }
}

TEST_F(FullReportSectionsOnFixture, ChartsCarryTheCrawlsCounters)
{
    const std::map<int, std::vector<double>> expected = {
        {3, {1, 2, 3, 4, 5, 6}},
        {212, {1, 2, 3, 4}},
        {108, {9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7}},
    };
    for (const auto &[id, values] : expected) {
        SCOPED_TRACE(id);
        Report report;
        ASSERT_TRUE(build(report, viewOf(id)));
        const ChartObject *chart = chartOf(report);
        ASSERT_NE(chart, nullptr);
        ASSERT_EQ(chart->chart.series.size(), 1u);
        const auto &points = chart->chart.series[0].points;
        ASSERT_EQ(points.size(), values.size());
        for (size_t i = 0; i < values.size(); ++i)
            EXPECT_EQ(points[i].value, values[i]) << i;
    }
    // The row limit does not reach the chart; it limits the rows.
    Report report;
    FullReportView limited = viewOf(3);
    // With a row limit of 2, the chart still shows FHTTP2URLS as 2 on its second bar, but only two
    // rows print.
    limited.rowLimit = 2;
    build(report, limited);
    EXPECT_EQ(chartOf(report)->chart.series[0].points[1].value, 2);
    const QString text = bodyText(*prepare(report));
    EXPECT_EQ(text.count(QStringLiteral("http://")), 2) << text.toStdString();
}

TEST_F(FullReportSectionsOnFixture, GuardedViewsPrintNothingWithoutTheStoredDetails)
{
    struct Case
    {
        int view;
        bool headings, images, built;
    };
    // The cases show each guard. View 72 builds only with heading details, 101 and 208 only with
    // image details, and 69 needs neither.
    const Case cases[] = {
        {72, false, true, false}, {72, true, false, true},  {93, false, true, false}, {73, false, true, true},
        {101, true, false, false}, {101, false, true, true}, {208, true, false, false}, {69, false, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.view);
        FullReportView view = viewOf(c.view);
        view.headingDetailsStored = c.headings;
        view.imageDetailsStored = c.images;
        Report report;
        EXPECT_EQ(build(report, view), c.built);
        // A section that is not built leaves the page without any bands.
        EXPECT_EQ(report.pages()[0]->bands().empty(), !c.built);
    }
}

TEST_F(FullReportSectionsOnFixture, CellsPrintTheirFieldsAsTheSectionsFormatThem)
{
    // The keyword list prints its keywords without counts.
    Report keywords;
    build(keywords, viewOf(66));
    const QString kw = bodyText(*prepare(keywords));
    // The keywords print as "seo,web " and the list's separators do not appear.
    EXPECT_TRUE(kw.contains(QStringLiteral("seo,web "))) << kw.toStdString();
    EXPECT_FALSE(kw.contains(QStringLiteral("#|TCS|#")));
    // Fixed cell names; the address links to itself.
    Report length;
    build(length, viewOf(29));
    const ReportPage *page = length.pages()[0].get();
    const ReportObject *modify = nullptr;
    for (const auto &band : page->bands())
        if (ReportObject *o = band->findObject(QStringLiteral("MODIFY0")))
            modify = o;
    ASSERT_NE(modify, nullptr);
    // Cell MODIFY0 of view 29 is bound to the URLLENGTH field.
    EXPECT_EQ(static_cast<const MemoObject *>(modify)->dataField, QStringLiteral("URLLENGTH"));
    // An address cell links to the web address it prints; other cells and other
    // schemes link nowhere.
    Report faulty;
    build(faulty, viewOf(161));
    const auto prepared = prepare(faulty);
    QStringList targets;
    for (int p = 0; p < prepared->pageCount(); ++p)
        for (const PreparedItem &item : prepared->page(p).items)
            if (const Hyperlink *link = prepared->link(item))
                targets << link->value;
    // Exactly two links come out, and both point to the address they print.
    EXPECT_EQ(targets, QStringList({QStringLiteral("http://site.test/About"), QStringLiteral("http://site.test/About")}));
    // Texts of the domain row print whole, in one cell per row.
    Report robots;
    build(robots, viewOf(106));
    EXPECT_TRUE(bodyText(*prepare(robots)).contains(QStringLiteral("Disallow: /Admin")));
}

TEST_F(FullReportSectionsOnFixture, HeaderHeightsAndOneColumnFrames)
{
    auto header = [](const Report &report) {
        for (const auto &band : report.pages()[0]->bands())
            if (band->kind() == BandKind::Header)
                return band.get();
        return static_cast<Band *>(nullptr);
    };
    Report shares, meta;
    build(shares, viewOf(147));
    build(meta, viewOf(193));
    ASSERT_TRUE(header(shares) && header(meta));
    // View 147's header band is TitleTopCorrection plus 32 high, and view 193's is
    // TitleTopCorrection plus 20.
    EXPECT_EQ(header(shares)->height, TitleTopCorrection + 32);
    EXPECT_EQ(header(meta)->height, TitleTopCorrection + 20);

    // A one-column table: framed as a last cell, with both side lines wide under a profile.
    TReportProfile profile;
    profile.FShowTableGrid = true;
    profile.FShowVerticalGridLines = true;
    Report excluded;
    build(excluded, viewOf(182), &profile);
    const MemoObject *cell = nullptr;
    for (const auto &band : excluded.pages()[0]->bands())
        if (band->kind() == BandKind::MasterData)
            cell = static_cast<const MemoObject *>(band->objects().front().get());
    ASSERT_NE(cell, nullptr);
    // The single cell of a one-column table gets a wide line of 2 on both sides.
    EXPECT_EQ(cell->frame.left.width, 2);
    EXPECT_EQ(cell->frame.right.width, 2);
    EXPECT_TRUE(bodyText(*prepare(excluded)).contains(QStringLiteral("http://site.test/private/x")));
}

TEST_F(FullReportSectionsOnFixture, TextCellsTakeWideGapsOnlyUnderAProfile)
{
    // The default style sets its own gaps after the section's; a profile leaves them.
    auto textCell = [](const Report &report) {
        const Band *band = report.pages()[0]->bands().front().get();
        EXPECT_EQ(band->header, nullptr);   // a text has no header row
        return static_cast<const MemoObject *>(band->objects().front().get());
    };
    TReportProfile profile;
    profile.FShowTableGrid = true;
    profile.FShowVerticalGridLines = true;
    Report plain, styled;
    build(plain, viewOf(149));
    build(styled, viewOf(149), &profile);
    // Without a profile the text cell has a gap of 2 and a right line of 2. Under a profile it has
    // a gap of 5 and lines of 1 on both sides.
    EXPECT_EQ(textCell(plain)->gapX, 2);
    EXPECT_EQ(textCell(plain)->frame.right.width, 2);
    EXPECT_EQ(textCell(styled)->gapX, 5);
    EXPECT_EQ(textCell(styled)->frame.left.width, 1);
    EXPECT_EQ(textCell(styled)->frame.right.width, 1);
    EXPECT_TRUE(bodyText(*prepare(plain)).contains(QStringLiteral("domain: site.test")));
}

TEST_F(FullReportSectionsOnFixture, SitemapsPrintOneBlockPerName)
{
    // Three names are stored but only two contents, and both lists use the "#|SMS|#" separator.
    in.figures.domain->columns[QStringLiteral("SITEMAPLIST")] = QStringLiteral("a.xml#|SMS|#b.xml#|SMS|#c.xml#|SMS|#");
    in.figures.domain->columns[QStringLiteral("SITEMAPCONTENTLIST")] = QStringLiteral("<urlset>A</urlset>#|SMS|#<urlset>[PAGE]</urlset>#|SMS|#");
    Report report;
    ASSERT_TRUE(build(report, viewOf(47)));
    const QString text = bodyText(*prepare(report));
    for (const char *part : {"a.xml", "b.xml", "c.xml", "<urlset>A</urlset>", "<urlset>[PAGE]</urlset>"})
        EXPECT_TRUE(text.contains(QLatin1String(part))) << part;
    QStringList names;
    for (const auto &band : report.pages()[0]->bands())
        names << band->name;
    // Each name gets a header band and a data band, both named with its zero-based index.
    EXPECT_EQ(names, QStringList({"SITEMAPHEADER0", "SITEMAPDATABAND0", "SITEMAPHEADER1", "SITEMAPDATABAND1",
                                  "SITEMAPHEADER2", "SITEMAPDATABAND2"}));
    // A name without content gets a blank cell.
    const ReportObject *third = report.pages()[0]->bands()[5]->findObject(QStringLiteral("SITEMAPCONTENTITEM2"));
    ASSERT_NE(third, nullptr);
    // Without stored contents nothing follows the title.
    in.figures.domain->columns[QStringLiteral("SITEMAPCONTENTLIST")] = QString();
    Report none;
    build(none, viewOf(47));
    EXPECT_TRUE(none.pages()[0]->bands().empty());
}

} // namespace
