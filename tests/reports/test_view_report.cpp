// The view report on the designed result database: the dispatch table, every view's
// section prepared, bound fields against the view's query, the dashboard and to-do
// sections against their pages' models, and the URL report of every detail kind.
#include "analysis/analysis_catalogue.h"
#include "analysis/analysis_object.h"
#include "crawler/domain_crawler.h"
#include "platform/db/database.h"
#include "reports/builders/report_formatters.h"
#include "reports/builders/report_tables.h"
#include "reports/builders/view_report.h"
#include "reports/builders/url_sections.h"
#include "reports/engine/data_source.h"
#include "reports/engine/layout.h"
#include "reports/engine/page_painter.h"
#include "tests/analysis/result_fixture.h"
#include "texts/texts.h"
#include "views/dashboard_page.h"
#include "views/url_detail_view.h"
#include "views/view_texts.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <set>

using namespace ovl;
using namespace ovl::report;

namespace {

// Joins the text of every text item on every prepared page, one per line. With bodyOnly it keeps
// only items of the band kind `only` and of Header bands, so the page header, title and footer
// drop out. Tests compare that result with an empty QString to show a section printed no body at
// all.
QString allText(const PreparedReport &prepared, BandKind only = BandKind::MasterData, bool bodyOnly = false)
{
    QString out;
    for (int p = 0; p < prepared.pageCount(); ++p)
        for (const PreparedItem &item : prepared.page(p).items)
            if (item.kind == ItemKind::Text && (!bodyOnly || item.band == only || item.band == BandKind::Header))
                out += item.text + u'\n';
    return out;
}

// Counts chart items over all prepared pages; the bool comparison adds 0 or 1 per item.
int chartCount(const PreparedReport &prepared)
{
    int n = 0;
    for (int p = 0; p < prepared.pageCount(); ++p)
        for (const PreparedItem &item : prepared.page(p).items)
            n += item.kind == ItemKind::Chart;
    return n;
}

// Shared setup for the view report tests. One designed crawl database is built per suite in a
// temporary directory, and each test gets a fresh crawler whose counters and figures are set in
// SetUp. Tests that change counters must take the figures again before building inputs.
class ViewReportOnFixture : public ::testing::Test
{
protected:
    // Runs once per suite, so every test in it reads the same database file. The copies that tests
    // make (markup.db, keywords.db) are also created inside s_dir.
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        s_file = s_dir->filePath(QStringLiteral("designed.db"));
        fixture::buildDesignedCrawl(s_file);
    }
    // Deleting the QTemporaryDir removes the directory with the database and every copy made in
    // it, since autoRemove is on by default.
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }
    void SetUp() override
    {
        // Texts are switched to English before each test, because the assertions compare printed
        // captions with English strings such as "HTTP Status".
        ApplyEnglishTexts();
        crawler.FResultDataBaseFileName = s_file;
        crawler.FAnalyseURL = QStringLiteral("http://site.test/");
        auto &g = crawler.FGlobalAnalysisData;
        // The status counts add up to 13 (1 + 8 + 1 + 1 + 1 + 1), and so do internal plus external
        // (12 + 1). These are the values that the dashboard and chart assertions below read back
        // through the figures.
        g.FHTTP1URLS = 1; g.FHTTP2URLS = 8; g.FHTTP3URLS = 1; g.FHTTP4URLS = 1; g.FHTTP5URLS = 1; g.FHTTP9URLS = 1;
        g.FINTERNALURLS = 12; g.FEXTERNALURLS = 1; g.FURLSWITHTITLETAG = 3;
        crawler.FProgressData.FAdded = 14;
        // The figures are taken only after the counters are set, so they carry these values. The
        // domain row is read afterwards and stored in them.
        figures = TakeCrawlFigures(crawler);
        db::Connection con = db::Connection::open(s_file);
        figures.domain = ReadReportDomainRow(con, QStringLiteral("http://site.test/"));
    }

    // Inputs for one analysis view in rmAnalyseView mode. Title and description come from the view
    // text table. The summary chart and the to-do list are computed from the current crawler and
    // figures. sql is filled only when the catalogue has a row for the view with a non-empty
    // select; otherwise it stays empty.
    ViewReportInputs analysisInputs(int viewId) const
    {
        ViewReportInputs in;
        in.mode = rmAnalyseView;
        in.id = viewId;
        in.title = GetStringFromID(viewId, vtmTitle, &crawler);
        in.description = GetStringFromID(viewId, vtmDescription, &crawler);
        in.tempRoot = s_dir->path();
        in.database = s_file;
        in.figures = figures;
        in.chart = BuildSummaryChart(viewId, &crawler);
        in.todo = BuildToDoList(figures);
        const AnalysisCatalogue &cat = analysisCatalogue();
        if (const CatalogueRow *row = cat.find(viewId))
            if (!row->select.isEmpty())
                in.sql = TAnalysisObject::CreateDataObject(*row, cat, AnalysisThresholds{})->GetCurrentSQLExec();
        return in;
    }

    // Builds into the caller's Report when keep is given, so the test can inspect bands and
    // objects after preparing; otherwise it builds into a local one. BuildViewReport's result,
    // which tells whether a section was added, is passed back through section when asked for.
    static std::unique_ptr<PreparedReport> build(const ViewReportInputs &in, bool *section = nullptr, Report *keep = nullptr)
    {
        Report local;
        Report &report = keep ? *keep : local;
        const bool built = BuildViewReport(report, in);
        if (section)
            *section = built;
        return prepare(report);
    }

    static QTemporaryDir *s_dir;
    static QString s_file;
    TDomainCrawler crawler;
    CrawlFigures figures;
};
QTemporaryDir *ViewReportOnFixture::s_dir = nullptr;
QString ViewReportOnFixture::s_file;

// A multiset is used so that a view listed under two layouts counts twice and fails the
// exactly-once check. Layout 0 is only required to be non-empty; a section spec is required from
// layout 1 up.
TEST(ViewReportTables, EveryViewHasExactlyOneLayoutAndEveryLayoutASection)
{
    std::multiset<int> seen;
    for (int layout = 0; layout < kViewReportLayoutCount; ++layout) {
        const std::vector<int> views = ViewReportLayoutViews(layout);
        EXPECT_FALSE(views.empty()) << "layout " << layout;
        seen.insert(views.begin(), views.end());
        if (layout > 0) {
            EXPECT_NE(ViewReportSection(layout), nullptr) << "layout " << layout;
        }
    }
    for (int id = 0; id < kViewReportViewCount; ++id)
        EXPECT_EQ(seen.count(id), 1u) << "view " << id;
    // Spot checks against the dispatch table: first, shared, single and last rows.
    const std::pair<int, int> cases[] = {{0, 1}, {1, 2}, {125, 3}, {12, 13}, {34, 0}, {190, 0}, {74, 45},
                                         {47, 74}, {103, 75}, {105, 76}, {108, 87}, {120, 95}, {220, 0}, {-1, 0}};
    // Each pair is (view, layout). Views 34 and 190 map to 0, which means no section. View 220 and
    // -1 lie outside the table and also give 0.
    for (const auto &[view, layout] : cases)
        EXPECT_EQ(ViewReportLayout(view), layout) << "view " << view;
    // Views 1 and 212 are reported even when their query is empty; views 0 and 300 are not.
    EXPECT_TRUE(ReportedWhenEmpty(1));
    EXPECT_TRUE(ReportedWhenEmpty(212));
    EXPECT_FALSE(ReportedWhenEmpty(0));
    EXPECT_FALSE(ReportedWhenEmpty(300));
}

TEST(ViewReportTables, ColumnFractionsFillTheTable)
{
    // ASSERT inside the lambda only returns from the lambda, so a size mismatch skips the element
    // checks but the test goes on.
    const auto near = [](const std::vector<double> &a, const std::vector<double> &b) {
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i)
            EXPECT_NEAR(a[i], b[i], 1e-9) << i;
    };
    near(ColumnFractions({0, 130, 0}, {0.8, 0.1, 0.1}), {0.8, 0.1, 0.1});
    near(ColumnFractions({0, 130, 0}, {}), {0.45, 0.1, 0.45});
    near(ColumnFractions({0, 0, 0, 0}, {0.7}), {0.7, 0.1, 0.1, 0.1});
    // Too many fixed columns for the width: scaled back onto the page.
    const auto wide = ColumnFractions(std::vector<int>(12, 100), {});
    // Twelve fixed columns of 100 overflow the page; only the total is checked, and it must come
    // back to exactly 1.
    double sum = 0;
    for (double f : wide)
        sum += f;
    EXPECT_NEAR(sum, 1.0, 1e-9);
}

// For every view this checks three things: the section flag agrees with the layout table, at least
// one page is prepared, and the title is printed. It also checks that each data cell bound to an
// SQL data source names a field that exists among the result columns of that view's query.
TEST_F(ViewReportOnFixture, EveryViewBuildsItsSectionAndBindsOnlyColumnsOfItsQuery)
{
    db::Connection con = db::Connection::open(s_file);
    for (int id = 0; id < kViewReportViewCount; ++id) {
        SCOPED_TRACE(id);
        const ViewReportInputs in = analysisInputs(id);
        Report report;
        bool section = false;
        std::unique_ptr<PreparedReport> prepared;
        // The caller's Report is kept so its page 0 bands can be walked after preparing.
        ASSERT_NO_THROW(prepared = build(in, &section, &report));
        EXPECT_EQ(section, ViewReportLayout(id) != 0);
        ASSERT_GE(prepared->pageCount(), 1);
        // Title and description print as written.
        EXPECT_TRUE(allText(*prepared).contains(in.title));
        // Every field a data cell is bound to is a column of the view's query result.
        for (const auto &band : report.pages()[0]->bands())
            for (const auto &object : band->objects()) {
                // Only memo objects can carry a data field. Memos bound to other data sources are
                // skipped below.
                if (object->kind() != ObjectKind::Memo)
                    continue;
                const auto *memo = static_cast<const MemoObject *>(object.get());
                if (!dynamic_cast<const SqlDataSource *>(memo->dataSet))
                    continue;
                // The query is run again for each bound cell. fieldIndex returns -1 for an unknown
                // column, so any field name outside the result fails the check.
                db::Transaction tr(con);
                QString sql = in.sql;
                // The last character of the stored statement is removed before it is run through
                // db::Query.
                sql.chop(1);
                db::Query q(con, sql);
                q.execute(tr);
                EXPECT_GE(q.fieldIndex(memo->dataField), 0) << memo->dataField.toStdString();
            }
    }
}

// View 0 lists the analysed pages without a chart; view 3 puts a summary chart above its rows.
TEST_F(ViewReportOnFixture, TableSectionPrintsTheRowsOfTheViewAsTheGridShowsThem)
{
    // The URL list: the table of the designed crawl's analysed pages, and its chart-less
    // frame; the HTTP status view: its summary chart above the rows.
    const auto urls = build(analysisInputs(0));
    const QString text = allText(*urls);
    for (const char *url : {"http://site.test/About", "http://site.test/timeout", "http://other.test/"})
        EXPECT_TRUE(text.contains(QLatin1String(url))) << url;
    // The image URL exists in the crawl but was not analysed, so the URL list must not print it.
    EXPECT_FALSE(text.contains(QLatin1String("http://site.test/img/later.png")));   // not analysed
    EXPECT_TRUE(text.contains(QStringLiteral("HTTP Status")));
    EXPECT_EQ(chartCount(*urls), 0);
    EXPECT_EQ(chartCount(*build(analysisInputs(3))), 1);
}

// View 34 has layout 0. The frame still prints, but the body-only text must be empty.
TEST_F(ViewReportOnFixture, ProfileFramesAndEmptyBodies)
{
    // No section: header, title and footer only.
    bool section = true;
    const auto bare = build(analysisInputs(34), &section);
    EXPECT_FALSE(section);
    EXPECT_EQ(allText(*bare, BandKind::MasterData, true), QString());

    // A profile without header and footer: the title band starts the page.
    ViewReportInputs in = analysisInputs(0);
    // A default profile with header and footer switched off. The title band must then sit at the
    // very top of the page.
    TReportProfile profile;
    profile.FUseHeaderInReport = false;
    profile.FUseFooterInReport = false;
    in.profile = profile;
    Report report;
    build(in, nullptr, &report);
    const ReportPage *page = report.pages()[0].get();
    EXPECT_EQ(page->findBand(BandKind::PageHeader), nullptr);
    EXPECT_EQ(page->findBand(BandKind::PageFooter), nullptr);
    EXPECT_EQ(page->findBand(BandKind::ReportTitle)->top, 0);

    // A title with brackets prints literally.
    in.title = QStringLiteral("[PAGE] [Title]");
    // The same inputs are reused here, profile included. Bracketed tokens in the title must come
    // out as literal text.
    EXPECT_TRUE(allText(*build(in)).contains(QStringLiteral("[PAGE] [Title]")));
}

// The window's dashboard page is built from the same figures as the report. Each Row-kind row is
// then found on that page by the label named after the row plus "Text". Both the caption and that
// label's text must appear in view 1's report.
TEST_F(ViewReportOnFixture, DashboardSectionPrintsTheDashboardPagesFigures)
{
    TDashboardPage page;
    page.CreateDashBoard(figures);
    const QString text = allText(*build(analysisInputs(1)));
    int checked = 0;
    for (const DashboardPanelDef &panel : DashboardPanels())
        for (const DashboardRowDef &row : panel.rows) {
            if (row.kind != DashboardRowDef::Row)
                continue;
            const QLabel *value = page.findChild<QLabel *>(row.name + QStringLiteral("Text"));
            ASSERT_NE(value, nullptr) << row.name.toStdString();
            EXPECT_TRUE(text.contains(row.caption())) << row.name.toStdString();
            EXPECT_TRUE(text.contains(value->text())) << row.name.toStdString() << " " << value->text().toStdString();
            ++checked;
        }
    // More than 50 rows must be checked, so an empty or shrunken panel list cannot pass silently.
    EXPECT_GT(checked, 50);
}

// The blocks against the dashboard's own rows: each value in the page's colour beside
// its caption, each pie with every slice of its panel (zeros too) in the rows' colours,
// and the blocks that begin a page begin one.
TEST_F(ViewReportOnFixture, DashboardSectionsSlicesColoursAndPageBreaks)
{
    // These changes give at least two red values, which the redSeen check at the end relies on.
    // FHTTP5URLS = 0 also puts a zero slice into its panel's pie.
    figures.counters.FHTTP4URLS = 3;   // red
    figures.counters.FHTTP5URLS = 0;   // a zero slice, black
    figures.counters.FINTERNALURLS = 0;   // red when < 1
    // Both the single-view dashboard report and the full analysis report must lay the blocks out
    // by the same rules.
    for (const TReportMode mode : {rmAnalyseView, rmAnalysis}) {
        SCOPED_TRACE(int(mode));
        ViewReportInputs in = analysisInputs(1);
        in.mode = mode;
        in.figures = figures;
        const auto prepared = build(in);
        struct Seen
        {
            int page;
            const PreparedItem *item;
        };
        // A multimap is used because the same caption or value can print many times. Each entry
        // keeps its page and item, so a caption can be paired with the value printed on its row.
        std::multimap<QString, Seen> texts;
        std::vector<const ChartSpec *> charts;
        for (int p = 0; p < prepared->pageCount(); ++p)
            for (const PreparedItem &item : prepared->page(p).items) {
                if (item.kind == ItemKind::Text)
                    texts.insert({item.text, {p, &item}});
                if (item.kind == ItemKind::Chart)
                    charts.push_back(&prepared->chart(item.resource));
            }
        // The dashboard blocks print no "Name" and "Value" column header row.
        EXPECT_EQ(texts.count(texts::text(TextId::txtName)), 0u);   // no "Name, Value" row
        int redSeen = 0;
        for (const DashboardPanelDef &panel : DashboardPanels()) {
            // the full report has the robots block only for a crawl that applied robots.txt
            if (panel.name == QLatin1String("dbpRobots") && mode == rmAnalysis && !figures.usedRobotsLists) {
                EXPECT_EQ(texts.count(panel.title()), 0u);
                continue;
            }
            std::vector<ChartPoint> slices;
            for (const DashboardRowDef &row : panel.rows) {
                if (row.kind != DashboardRowDef::Row)
                    continue;
                // A slice is collected for every swatched row, including those whose counter is
                // zero, in the panel's row order and in the row's swatch colour. This is the pie
                // that must match one of the charts below.
                if (row.hasSwatch)
                    slices.push_back({row.caption(), double(figures.counter(row.source)), tcolor(row.swatch)});
                const DashboardValue value = EvaluateDashboardRow(row, figures, in.texts.locale);
                // A row whose evaluated text is empty prints no value, so there is nothing to pair
                // it with.
                if (value.text.isEmpty())
                    continue;
                const auto captions = texts.equal_range(row.caption());
                ASSERT_NE(captions.first, captions.second) << row.name.toStdString();
                bool found = false;
                // A value counts as beside its caption when it is on the same page, at the same y
                // and to the right of it. Its font colour must then be red when the row evaluates
                // to red, and black otherwise.
                for (auto c = captions.first; c != captions.second && !found; ++c)
                    for (auto v = texts.lower_bound(value.text); v != texts.upper_bound(value.text); ++v)
                        if (v->second.page == c->second.page && v->second.item->y == c->second.item->y &&
                            v->second.item->x > c->second.item->x) {
                            found = true;
                            const QColor colour = prepared->textStyle(v->second.item->style).font.color;
                            EXPECT_EQ(colour, value.colour == DashboardColour::Red ? QColor(Qt::red) : QColor(Qt::black))
                                << row.name.toStdString();
                            redSeen += colour == QColor(Qt::red);
                        }
                EXPECT_TRUE(found) << row.name.toStdString() << " " << value.text.toStdString();
            }
            // Only panels with a chart and at least one swatched row need a pie.
            if (!panel.hasChart() || slices.empty())
                continue;
            bool pie = false;
            // A chart matches when its first series has the same number of points with equal
            // values and colours in order. Labels are not compared.
            for (const ChartSpec *chart : charts) {
                const auto &points = chart->series.front().points;
                if (points.size() != slices.size())
                    continue;
                bool same = true;
                for (size_t i = 0; i < points.size(); ++i)
                    same = same && points[i].value == slices[i].value && points[i].color == slices[i].color;
                pie = pie || same;
            }
            EXPECT_TRUE(pie) << panel.name.toStdString();
        }
        EXPECT_GE(redSeen, 2);
        // Page breaks: the view report starts the robots, linking, MIME, title, keywords
        // and both H tag blocks on a new page; the full report the robots, status, META,
        // social, description, content and both H tag blocks.
        const QStringList breaks = mode == rmAnalyseView
            ? QStringList{QStringLiteral("txtIncludesExcludesRobotsTxt_2"), QStringLiteral("txtLinking"),
                          QStringLiteral("txtMIMETypes_8"), QStringLiteral("txtTitleTag_5"), QStringLiteral("txtKeywordsTag_4")}
            : QStringList{QStringLiteral("txtHTTPStatuscode_2"), QStringLiteral("txtMETATags_4"),
                          QStringLiteral("txtSocialNetworks"), QStringLiteral("txtDescriptionTag_4"), QStringLiteral("txtContent_9")};
        // For each block that should begin a page, the first printed occurrence of its title is
        // taken as the head. Every body item on that page, whether a data text or a header text,
        // must lie at or below the head's y, so nothing of an earlier block shares the page above
        // it.
        for (const QString &id : breaks) {
            const DashboardPanelDef *panel = nullptr;
            for (const DashboardPanelDef &p : DashboardPanels())
                if (p.titleId == id)
                    panel = &p;
            ASSERT_NE(panel, nullptr) << id.toStdString();
            const auto heads = texts.equal_range(panel->title());
            ASSERT_NE(heads.first, heads.second) << id.toStdString();
            const Seen head = heads.first->second;
            // nothing of the body above it on its page
            for (const PreparedItem &item : prepared->page(head.page).items) {
                if (item.band == BandKind::MasterData || (item.band == BandKind::Header && item.kind == ItemKind::Text)) {
                    EXPECT_GE(item.y, head.item->y) << id.toStdString() << " " << item.text.toStdString();
                }
            }
        }
        // the H tags in two blocks, IMG tags last
        const QString hTags = FindDashboardPanel(QStringLiteral("dbpHTags"))->title();
        EXPECT_EQ(texts.count(hTags), 2u);
        const auto img = texts.find(FindDashboardPanel(QStringLiteral("dbpImages"))->title());
        ASSERT_NE(img, texts.end());
        for (auto h = texts.lower_bound(hTags); h != texts.upper_bound(hTags); ++h)
            EXPECT_LE(h->second.page, img->second.page);
    }
}

// The to-do report must print the list it was built from, even though the input's list is replaced
// between building and preparing.
TEST_F(ViewReportOnFixture, TodoSectionPrintsTheModelItWasBuiltFrom)
{
    ViewReportInputs in = analysisInputs(125);
    ASSERT_FALSE(in.todo.empty());
    Report report;
    BuildViewReport(report, in);
    const std::vector<ToDoGroup> printed = in.todo;
    // The list is rebuilt (another crawl's figures) before the report is prepared.
    in.todo = BuildToDoList(CrawlFigures{});
    const auto prepared = prepare(report);
    const QString text = allText(*prepared);
    int items = 0;
    for (const ToDoGroup &group : printed)
        for (const ToDoItem &item : group.items) {
            EXPECT_TRUE(text.contains(item.Caption)) << item.Caption.toStdString();
            ++items;
        }
    EXPECT_GT(items, 0);
    // Each group's name heads its rows once, in the header cell, with no caption row of
    // its own; rows are centred; a heading is never the last thing on its page.
    std::map<QString, int> headings;
    // Per page, lastRow is the lowest y of any non-empty data text, and it stays at -1 when the
    // page has none. Every header text on the page must sit above lastRow, so a heading always has
    // a data row after it on the same page, and a page holding only headings fails.
    for (int p = 0; p < prepared->pageCount(); ++p) {
        double lastRow = -1;
        for (const PreparedItem &item : prepared->page(p).items)
            if (item.kind == ItemKind::Text && item.band == BandKind::MasterData && !item.text.isEmpty()) {
                lastRow = std::max(lastRow, double(item.y));
                EXPECT_EQ(prepared->textStyle(item.style).vAlign, VAlign::Center) << item.text.toStdString();
            }
        for (const PreparedItem &item : prepared->page(p).items)
            if (item.kind == ItemKind::Text && item.band == BandKind::Header) {
                ++headings[item.text];
                EXPECT_GT(lastRow, item.y) << item.text.toStdString();
            }
    }
    // No heading carries the to-do list's own title. Each group with items has its header printed
    // exactly once across all pages, and empty groups are not checked.
    EXPECT_EQ(headings.count(texts::text(TextId::txtToDoList_2)), 0u);
    for (const ToDoGroup &group : printed) {
        if (!group.items.empty()) {
            EXPECT_EQ(headings[group.Header], 1) << group.Header.toStdString();
        }
    }
}

// View 106 prints the crawled robots.txt text and view 103 the domain row. Both are read from the
// domain table of the crawl.
TEST_F(ViewReportOnFixture, SiteWideSectionsPrintTheCrawlsRowAsPlainText)
{
    EXPECT_TRUE(allText(*build(analysisInputs(106))).contains(QStringLiteral("Disallow: /private")));
    const QString domain = allText(*build(analysisInputs(103)));
    EXPECT_TRUE(domain.contains(QStringLiteral("site.test"))) << domain.toStdString();
    // Crawled text that looks like markup or a token prints as it stands.
    const QString copy = s_dir->filePath(QStringLiteral("markup.db"));
    // QFile::copy does not overwrite an existing file, so any copy left by an earlier run is
    // removed first.
    QFile::remove(copy);
    ASSERT_TRUE(QFile::copy(s_file, copy));
    {
        db::Connection con = db::Connection::open(copy);
        // Only the copy is changed, so the shared database the other tests read keeps its original
        // contents.
        con.executeAutoCommit(QStringLiteral("UPDATE DomainTable SET HUMANSTXT = :T"),
                              {{QStringLiteral("T"), QStringLiteral("<b>[PAGE]</b>")}});
    }
    ViewReportInputs in = analysisInputs(107);
    in.database = copy;
    EXPECT_TRUE(allText(*build(in)).contains(QStringLiteral("<b>[PAGE]</b>")));
    // With no row in the view's query the site-wide sections print nothing.
    in = analysisInputs(103);
    in.queryHasRows = false;
    EXPECT_EQ(allText(*build(in), BandKind::MasterData, true), QString());
}

// The detail view is filled for URL 1 with every detail switch on. Kinds 0 through 33 are then
// reported from snapshots of it, and for each one the section flag must match HasUrlDetailSection.
TEST_F(ViewReportOnFixture, UrlReportOfEveryDetailKind)
{
    QWidget host;
    // The pager is parented to host, so it is deleted together with host at the end of the test.
    auto *pager = new QStackedWidget(&host);
    TURLDetailView view(&host, pager);
    TURLDetailsRequest request;
    request.database = s_file;
    request.id = 1;
    request.switches = TDetailSwitches{true, true, true, true, true};
    const TURLDetails details = ReadURLDetails(request);
    ASSERT_TRUE(details.found);
    view.ShowDetails(details, QStringLiteral("http://site.test/"));
    for (int kind = 0; kind <= 33; ++kind) {
        SCOPED_TRACE(kind);
        ViewReportInputs in;
        in.mode = rmUrl;
        in.id = kind;
        in.title = GetStringFromID(kind, vtmDetailTitle, nullptr);
        in.description = GetStringFromID(kind, vtmDetailDescription, nullptr);
        in.tempRoot = s_dir->path();
        // A fresh snapshot is taken for every kind from the same filled view.
        in.url = SnapshotUrlReport(view);
        bool section = false;
        std::unique_ptr<PreparedReport> prepared;
        ASSERT_NO_THROW(prepared = build(in, &section));
        const bool expected = HasUrlDetailSection(kind);
        EXPECT_EQ(section, expected);
        const QString body = allText(*prepared, BandKind::MasterData, true);
        // Card lists print nothing, their title included, when the list has no row:
        // the fixture's start page has no referring or linked URLs and no tags.
        const bool cards = kind == udReferringURLs || kind == udLinkedURLs || kind == udLINKTags ||
                           kind == udATags || kind == udIMGTags;
        // For non-card kinds the body is empty exactly when there is no section. Card lists are
        // skipped because on this start page their lists are empty, and an empty card list prints
        // nothing.
        if (!cards) {
            EXPECT_EQ(body.isEmpty(), !expected);
        }
    }
    // The link information kind prints the page's captions with their values; the
    // referring URLs kind the rows of its list.
    ViewReportInputs in;
    in.mode = rmUrl;
    in.id = udLinkInfo;
    in.tempRoot = s_dir->path();
    in.url = SnapshotUrlReport(view);
    // The link information kind must print the page URL and its 200 status. No anchor markup may
    // appear in the printed text.
    const QString info = allText(*build(in));
    EXPECT_TRUE(info.contains(QStringLiteral("http://site.test/")));
    EXPECT_TRUE(info.contains(QStringLiteral("200")));
    EXPECT_FALSE(info.contains(QStringLiteral("<a ")));
}

} // namespace

namespace {

// Each case lists the profile's grid switches and the lines expected on the data cells. With the
// grid off, no side or top/bottom lines appear even though both directions are on. With it on,
// vertical lines give the sides and horizontal lines give top or bottom.
TEST_F(ViewReportOnFixture, ProfileGridLinesOfDataCells)
{
    struct Case
    {
        bool grid, vertical, horizontal;
        bool sides, topBottom;
    };
    const Case cases[] = {{false, true, true, false, false},
                          {true, true, false, true, false},
                          {true, false, true, false, true},
                          {true, true, true, true, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.grid << c.vertical << c.horizontal);
        ViewReportInputs in = analysisInputs(0);
        TReportProfile profile;
        profile.FShowTableGrid = c.grid;
        profile.FShowVerticalGridLines = c.vertical;
        profile.FShowHorizontalGridLines = c.horizontal;
        // 0x0000FF is expected to come out as Qt::red, so the profile's colour value holds red in
        // its low byte. 0x00FF00 is green in either byte order.
        profile.FTableOddRowBackgroundColor = 0x0000FF;   // red
        profile.FTableEvenRowBackgroundColor = 0x00FF00;  // green
        in.profile = profile;
        Report report;
        BuildViewReport(report, in);
        std::vector<const MemoObject *> cells;
        for (const auto &band : report.pages()[0]->bands())
            if (band->kind() == BandKind::MasterData && band->dataSet)
                for (const auto &o : band->objects())
                    cells.push_back(static_cast<const MemoObject *>(o.get()));
        // View 0's table has exactly three bound data cells.
        ASSERT_EQ(cells.size(), 3u);
        for (size_t i = 0; i < cells.size(); ++i) {
            const Frame &f = cells[i]->frame;
            EXPECT_EQ(f.left.visible && f.right.visible, c.sides);
            EXPECT_EQ(f.top.visible || f.bottom.visible, c.topBottom);
            // With side lines on, every cell but the last has a left width of 2 and a right width
            // of 1. The last cell has a left width of 1 and a right width of 2.
            if (c.sides) {
                const bool last = i + 1 == cells.size();
                EXPECT_EQ(f.left.width, last ? 1 : 2);
                EXPECT_EQ(f.right.width, last ? 2 : 1);
            }
            // Odd rows in the odd-row colour, even rows highlighted in the even-row one.
            EXPECT_EQ(cells[i]->fill.color, QColor(Qt::red));
            ASSERT_TRUE(cells[i]->highlight.has_value());
            EXPECT_EQ(cells[i]->highlight->fill.color, QColor(Qt::green));
        }
    }
}

} // namespace

namespace {

// The section tables themselves: what every layout prints, checked against the rules
// every section shares.
TEST(ViewReportTables, SectionColumnsChartsAndOptions)
{
    ApplyEnglishTexts();
    // The layouts expected to carry a summary chart; every other layout must have none.
    const std::set<int> chartLayouts = {8,  9,  13, 16, 21, 27, 28, 30, 32, 39, 44, 46, 53, 54,
                                        55, 56, 57, 58, 63, 65, 69, 78, 87, 88, 93};
    for (int layout = 1; layout < kViewReportLayoutCount; ++layout) {
        SCOPED_TRACE(layout);
        const SectionSpec *spec = ViewReportSection(layout);
        ASSERT_NE(spec, nullptr);
        EXPECT_EQ(spec->chart, chartLayouts.count(layout) == 1);
        EXPECT_EQ(spec->chart, !spec->chartPoints.empty());
        for (const ChartPointDef &p : spec->chartPoints) {
            EXPECT_TRUE(CrawlFigures::isCounterName(p.counter)) << p.counter.toStdString();
            EXPECT_FALSE(p.label.text().isEmpty());
        }
        // Sections without a table have no column rules to check.
        if (!spec->table)
            continue;
        ASSERT_FALSE(spec->columns.empty());
        double sum = 0;
        for (const ReportColumnDef &c : spec->columns) {
            sum += c.fraction;
            // A caption without a text id must be a literal, and its text() must then return that
            // literal unchanged.
            EXPECT_TRUE(!c.caption.textId.isEmpty() || c.caption.literal == c.caption.text());
            // A section that prints a column header band must give every column some caption.
            EXPECT_FALSE(c.caption.textId.isEmpty() && c.caption.literal.isEmpty() && spec->columnHeader);
            if (!c.caption.textId.isEmpty()) {
                EXPECT_FALSE(c.caption.text().isEmpty()) << c.caption.textId.toStdString();
            }
            // The formatter is built with the first view of the layout and the column's field, and
            // building it must not throw.
            EXPECT_NO_THROW(ReportFormatter(c.formatter, ViewReportLayoutViews(layout).front(), c.field));
        }
        EXPECT_NEAR(sum, 1.0, 1e-9);
    }
    // Bar counts and orders that differ between look-alike charts.
    EXPECT_EQ(ViewReportSection(13)->chartPoints.size(), 11u);   // ROBOTS
    EXPECT_EQ(ViewReportSection(16)->chartPoints.size(), 9u);    // GOOGLEBOT
    EXPECT_EQ(ViewReportSection(87)->chartPoints.size(), 13u);   // MIME types
    EXPECT_EQ(ViewReportSection(13)->chartPoints[9].colour, 0x60AE27u);   // unavailable after: green
    EXPECT_EQ(ViewReportSection(16)->chartPoints[7].colour, 0x0FC4F1u);   // ... yellow here
    EXPECT_EQ(ViewReportSection(44)->chartPoints[1].label.textId, QStringLiteral("txtWihtoutHTag"));
    // Header bands and the one-column text sections.
    for (int layout : {89, 90, 91, 92})
        EXPECT_EQ(ViewReportSection(layout)->headerHeight, 42);
    EXPECT_FALSE(ViewReportSection(77)->reprintHeader);
    EXPECT_FALSE(ViewReportSection(86)->columnHeader);
    EXPECT_TRUE(ViewReportSection(80)->reprintHeader);
    // The duplicate lists differ in the tag column's alignment and the count's field.
    EXPECT_EQ(ViewReportSection(42)->columns[1].align, Qt::AlignHCenter);
    EXPECT_EQ(ViewReportSection(42)->columns[3].field, QStringLiteral("NUMOCCURRENCES"));
    EXPECT_EQ(ViewReportSection(43)->columns[1].align, Qt::AlignLeft);
    EXPECT_EQ(ViewReportSection(43)->columns[3].field, QStringLiteral("NUMOCCS"));
}

// FURLSWITHOUTTITLETAG is raised to 5, and the figures are taken again so the chart sees it.
// FURLSWITHTITLETAG stays at 3 from SetUp.
TEST_F(ViewReportOnFixture, SummaryChartStandsInTheTitleBandAndEndsAnEmptySection)
{
    crawler.FGlobalAnalysisData.FURLSWITHOUTTITLETAG = 5;
    figures = TakeCrawlFigures(crawler);
    // The chart must stand in the title band both when the query has rows and when it has none.
    for (const bool rows : {true, false}) {
        SCOPED_TRACE(rows);
        ViewReportInputs in = analysisInputs(52);
        // A one-line description keeps the title band's text height fixed, so the chart's top and
        // the band's height can be checked exactly.
        in.description = QStringLiteral("One line.");
        in.queryHasRows = rows;
        Report report;
        BuildViewReport(report, in);
        const ReportPage *page = report.pages()[0].get();
        const Band *title = page->findBand(BandKind::ReportTitle);
        ASSERT_NE(title, nullptr);
        const ChartObject *chart = nullptr;
        for (const auto &o : title->objects())
            if (o->kind() == ObjectKind::Chart)
                chart = static_cast<const ChartObject *>(o.get());
        ASSERT_NE(chart, nullptr);
        // As wide as the tables (the default footer narrows the page's margins later).
        const double w = chart->width;
        // The allowed 8-unit slack covers the later margin change from the default footer. The
        // check is only that the chart is about as wide as the tables.
        EXPECT_NEAR(w, page->bandWidth() - RightMarginCorrector, 8);
        EXPECT_DOUBLE_EQ(chart->top, 61);
        // Worked example: for w = 700 the chart is 0.56 × 700 + 61 = 453 high and the title band
        // 0.56 × 700 + 111 = 503. That leaves 50 units for the band beyond the chart.
        EXPECT_DOUBLE_EQ(chart->height, w * 0.56 + 61);
        EXPECT_DOUBLE_EQ(title->height, w * 0.56 + 111);
        const ChartSeries &bars = chart->chart.series.at(0);
        ASSERT_EQ(bars.points.size(), 4u);
        // The first bar's label carries CRLF line breaks and its value is the title-tag count 3.
        // The second bar is the without-title count 5 just set.
        EXPECT_EQ(bars.points[0].label, QStringLiteral("with \r\n'TITLE' \r\ntag"));
        EXPECT_EQ(bars.points[0].value, 3);
        EXPECT_EQ(bars.points[1].value, 5);
        EXPECT_EQ(bars.points[1].color, QColor(0xC0, 0x39, 0x2B));
        // The table follows below the grown band only when the query has rows.
        EXPECT_EQ(page->findBand(BandKind::Header) != nullptr, rows);
        if (rows) {
            EXPECT_GE(page->findBand(BandKind::Header)->top, title->top + title->height + 1 + 2 * TitleTopCorrection);
        }
        // The start page's text prints only when the table follows the chart.
        EXPECT_EQ(allText(*prepare(report)).contains(QStringLiteral("Welcome to the site test page")), rows);
    }
}

TEST_F(ViewReportOnFixture, SectionColumnsPrintTheirCaptionsAndFormattedValues)
{
    // The keyword-use list prints its keywords without counts.
    const QString copy = s_dir->filePath(QStringLiteral("keywords.db"));
    // Removed first because QFile::copy refuses to overwrite an existing file.
    QFile::remove(copy);
    ASSERT_TRUE(QFile::copy(s_file, copy));
    {
        db::Connection con = db::Connection::open(copy);
        // URL 1 gets a keyword list with two entries, each followed by a count, between separator
        // markers.
        con.executeAutoCommit(QStringLiteral("UPDATE URLTable SET KEYWORDSINTITLETAGLIST = :L, KEYWORDSINTITLETAG = 2 "
                                             "WHERE ID = 1"),
                              {{QStringLiteral("L"), QStringLiteral("welcome#|TCS|#1#|TS|#site#|TCS|#1#|TS|#")}});
    }
    ViewReportInputs in = analysisInputs(66);
    in.database = copy;
    const QString keywords = allText(*build(in));
    // View 66 must print the keywords joined by commas with a trailing space, without their counts
    // or the separator text.
    EXPECT_TRUE(keywords.contains(QStringLiteral("welcome,site "))) << keywords.toStdString();
    EXPECT_FALSE(keywords.contains(QStringLiteral("#|TCS|#")));

    // Per-level H counts: untranslated "<Hn>" captions in one view, "Count" seven times in
    // the chart view.
    const QString levels = allText(*build(analysisInputs(96)));
    for (const char *caption : {"<H>", "<H1>", "<H6>"})
        EXPECT_TRUE(levels.contains(QLatin1String(caption))) << caption;
    const QString counts = allText(*build(analysisInputs(69)));
    EXPECT_EQ(counts.count(QStringLiteral("Count\n")), 7);

    // A one-column section without a column header band.
    Report report;
    BuildViewReport(report, analysisInputs(149));
    EXPECT_EQ(report.pages()[0]->findBand(BandKind::Header), nullptr);
    // Share columns under a taller header.
    Report shares;
    BuildViewReport(shares, analysisInputs(201));
    ASSERT_NE(shares.pages()[0]->findBand(BandKind::Header), nullptr);
    EXPECT_EQ(shares.pages()[0]->findBand(BandKind::Header)->height, 42);
}

TEST_F(ViewReportOnFixture, SitemapSectionPrintsEachSitemapUnderItsAddress)
{
    // Two sitemap addresses are given but only one content entry. Both addresses must still print
    // under their own header band.
    ViewReportInputs in = analysisInputs(47);
    // The domain row in the figures is edited directly, so no database copy is needed for this
    // test.
    in.figures.domain->columns[QStringLiteral("SITEMAPLIST")] =
        QStringLiteral("http://site.test/a.xml#|SMS|#http://site.test/b.xml#|SMS|#");
    in.figures.domain->columns[QStringLiteral("SITEMAPCONTENTLIST")] = QStringLiteral("<urlset>first</urlset>#|SMS|#");
    Report report;
    BuildViewReport(report, in);
    int headers = 0;
    for (const auto &band : report.pages()[0]->bands())
        headers += band->kind() == BandKind::Header;
    EXPECT_EQ(headers, 2);
    const QString text = allText(*prepare(report));
    EXPECT_TRUE(text.contains(QStringLiteral("http://site.test/a.xml")));
    EXPECT_TRUE(text.contains(QStringLiteral("http://site.test/b.xml")));
    EXPECT_TRUE(text.contains(QStringLiteral("<urlset>first</urlset>")));
    // No content list: nothing.
    in.figures.domain->columns[QStringLiteral("SITEMAPCONTENTLIST")] = QString();
    EXPECT_EQ(allText(*build(in), BandKind::MasterData, true), QString());
}

} // namespace

namespace {

// The URL detail page of the designed crawl's start page, as the report reads it.
class UrlReportOnFixture : public ViewReportOnFixture
{
protected:
    void SetUp() override
    {
        ViewReportOnFixture::SetUp();
        // The pager is a child of host. view is declared after host, so it is destroyed before
        // host and the pager.
        pager = new QStackedWidget(&host);
        view = std::make_unique<TURLDetailView>(&host, pager);
        TURLDetailsRequest request;
        request.database = s_file;
        request.id = 1;
        request.switches = TDetailSwitches{true, true, true, true, true};
        const TURLDetails details = ReadURLDetails(request);
        // An ASSERT in SetUp stops the test if URL 1 cannot be read, before any report is built.
        ASSERT_TRUE(details.found);
        view->ShowDetails(details, QStringLiteral("http://site.test/"));
        view->Retranslate();   // the window's language step names the tabs
    }

    // Each call takes a fresh snapshot of the view, so a change made on one set of inputs does not
    // carry into the next.
    ViewReportInputs inputs(int kind) const
    {
        ViewReportInputs in;
        in.mode = rmUrl;
        in.id = kind;
        in.title = GetStringFromID(kind, vtmDetailTitle, nullptr);
        in.description = GetStringFromID(kind, vtmDetailDescription, nullptr);
        in.tempRoot = s_dir->path();
        in.url = SnapshotUrlReport(*view);
        return in;
    }

    QWidget host;
    QStackedWidget *pager = nullptr;
    std::unique_ptr<TURLDetailView> view;
};

// The header band's title: the cell at the band's top across the table.
QString headerTitle(const Band &band)
{
    for (const auto &object : band.objects())
        if (object->top == TitleTopCorrection)
            if (const auto *memo = dynamic_cast<const MemoObject *>(object.get()); memo && memo->width > 400)
                return memo->text;
    return {};
}

// A block's texts: the data band that follows each header band, by the header's title.
std::map<QString, QStringList> blockTexts(const Report &report)
{
    std::map<QString, QStringList> out;
    QString title;
    for (const auto &band : report.pages()[0]->bands()) {
        if (band->kind() == BandKind::Header)
            title = headerTitle(*band);
        else if (band->kind() == BandKind::MasterData && !title.isEmpty())
            for (const auto &object : band->objects())
                if (const auto *memo = dynamic_cast<const MemoObject *>(object.get()))
                    out[title] << memo->text;
    }
    return out;
}

// Every control name that any detail kind's section reads must exist as a child widget of host.
// More than 150 names must be checked in total.
TEST_F(UrlReportOnFixture, EveryControlTheSectionsNameIsOnTheDetailView)
{
    int named = 0;
    for (int kind = 0; kind <= 33; ++kind)
        for (const QString &name : UrlDetailSectionControls(kind)) {
            EXPECT_NE(host.findChild<QWidget *>(name), nullptr) << kind << " " << name.toStdString();
            ++named;
        }
    EXPECT_GT(named, 150);
}

// Rows print in the blocks the section lists them in, whatever block the page puts
// them in, and every value prints with its caption.
TEST_F(UrlReportOnFixture, LabelPanelsPrintTheirOwnRowLists)
{
    // Captions as the window's language step sets them: here each control's own name.
    auto named = [](ViewReportInputs &in, std::initializer_list<const char *> names) {
        for (const char *name : names)
            in.url.controls[QLatin1String(name)] = QLatin1String(name);
    };
    ViewReportInputs in = inputs(udLinkInfo);
    // lblSiteServer gets a value so the server row can be found with its caption directly before
    // it.
    named(in, {"gbURLInfo", "gbURLLinkage", "gbAnalysis", "gbPingAndSitemapInfo", "lblSiteServerText"});
    in.url.controls[QStringLiteral("lblSiteServer")] = QStringLiteral("Apache/2.4");
    Report info;
    ASSERT_TRUE(BuildViewReport(info, in));
    const auto blocks = blockTexts(info);
    // Four blocks in the section's order; the server row in the analysis block.
    QStringList titles;
    for (const auto &band : info.pages()[0]->bands())
        if (band->kind() == BandKind::Header)
            titles << headerTitle(*band);
    // The blocks follow the section's order, whatever panel the detail view places them in.
    EXPECT_EQ(titles, (QStringList{QStringLiteral("gbURLInfo"), QStringLiteral("gbURLLinkage"),
                                   QStringLiteral("gbAnalysis"), QStringLiteral("gbPingAndSitemapInfo")}));
    ASSERT_EQ(blocks.count(QStringLiteral("gbAnalysis")), 1u);
    const QStringList &rows = blocks.at(QStringLiteral("gbAnalysis"));
    const qsizetype server = rows.indexOf(QStringLiteral("lblSiteServerText"));
    ASSERT_GE(server, 0);
    EXPECT_EQ(rows.value(server + 1), QStringLiteral("Apache/2.4"));   // a caption, then its value
    EXPECT_FALSE(blocks.at(QStringLiteral("gbURLInfo")).contains(QStringLiteral("lblSiteServerText")));
    // The URL info block holds exactly 20 texts and does not contain the server row, which belongs
    // to the analysis block.
    EXPECT_EQ(blocks.at(QStringLiteral("gbURLInfo")).size(), 20);

    // The extended META information prints the keywords tag's value beside its caption
    // (the value shows on the keyword page of the view).
    in = inputs(udExtendedMETATagInformation);
    // The keywords tag value is read from a control on another page of the view. It must still
    // print right after its caption in the META analysis block.
    named(in, {"gbMETAAnalysis", "gbOtherMETAags", "lblSiteKeywordsTagText"});
    in.url.controls[QStringLiteral("edKeywordsTag")] = QStringLiteral("alpha, beta");
    Report meta;
    ASSERT_TRUE(BuildViewReport(meta, in));
    const auto metaBlocks = blockTexts(meta);
    ASSERT_EQ(metaBlocks.size(), 2u);
    const QStringList metaRows = metaBlocks.at(QStringLiteral("gbMETAAnalysis"));
    const qsizetype caption = metaRows.indexOf(QStringLiteral("lblSiteKeywordsTagText"));
    ASSERT_GE(caption, 0);
    EXPECT_EQ(metaRows.value(caption + 1), QStringLiteral("alpha, beta"));
}

TEST_F(UrlReportOnFixture, LinkDistributionChartKeepsItsColoursAndZeroSlices)
{
    // The slices take their values from the two count labels' texts: "7" gives 7 and "0" gives 0.
    ViewReportInputs in = inputs(udLinkDistribution);
    in.url.controls[QStringLiteral("lblInternalLinksCount")] = QStringLiteral("7");
    in.url.controls[QStringLiteral("lblExternalLinksCount")] = QStringLiteral("0");
    const auto prepared = build(in);
    std::vector<ChartPoint> points;
    for (int p = 0; p < prepared->pageCount(); ++p)
        for (const PreparedItem &item : prepared->page(p).items)
            if (item.kind == ItemKind::Chart)
                points = prepared->chart(item.resource).series.front().points;
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0].label, texts::text(TextId::txtInternalLinks_2));
    EXPECT_EQ(points[0].value, 7);
    // Internal links are drawn in (192, 57, 43) and external links in (39, 174, 96), and the zero
    // slice keeps its place and colour.
    EXPECT_EQ(points[0].color, QColor(192, 57, 43));
    EXPECT_EQ(points[1].label, texts::text(TextId::txtExternalLinks_2));
    EXPECT_EQ(points[1].value, 0);
    EXPECT_EQ(points[1].color, QColor(39, 174, 96));
    // A chart of zeros still prints, with both slices.
    in.url.controls[QStringLiteral("lblInternalLinksCount")] = QStringLiteral("0");
    EXPECT_EQ(chartCount(*build(in)), 1);
}

TEST_F(UrlReportOnFixture, CardsPrintEachRowAsCaptionedLines)
{
    ViewReportInputs in = inputs(udLinkedURLs);
    // The linked-sites list has eight column captions. With one caption object and one value
    // object per column, each card band holds 16 objects.
    const QStringList captions = in.url.headers.at(QStringLiteral("lvLinkedSites"));
    ASSERT_EQ(captions.size(), 8);
    // Two rows as the list would hold them (the start page links to none here).
    auto lists = std::make_shared<UrlDetailSnapshot>(*in.url.lists);
    lists->lists[QStringLiteral("lvLinkedSites")] = {
        {QStringLiteral("http://site.test/About"), QStringLiteral("200"), QStringLiteral("text/html")},
        {QStringLiteral("http://site.test/contact"), QStringLiteral("200"), QStringLiteral("text/html")}};
    in.url.lists = lists;
    TReportProfile profile;
    profile.FTableOddRowBackgroundColor = 0x0000FF;   // red
    profile.FTableEvenRowBackgroundColor = 0x00FF00;  // green
    in.profile = profile;
    Report report;
    BuildViewReport(report, in);
    // One band pair: the detail view's title over the cards, then a line per column and row.
    const ReportPage *page = report.pages()[0].get();
    const Band *header = page->findBand(BandKind::Header);
    ASSERT_NE(header, nullptr);
    ASSERT_EQ(header->objects().size(), 1u);
    EXPECT_EQ(static_cast<const MemoObject *>(header->objects()[0].get())->text,
              in.url.control(QStringLiteral("lblDetailsViewTitle")));
    const Band *cards = nullptr;
    for (const auto &band : page->bands())
        if (band->kind() == BandKind::MasterData && band->dataSet)
            cards = band.get();
    ASSERT_NE(cards, nullptr);
    // The card band's data source counts the two rows, so the band prints once per card.
    EXPECT_EQ(static_cast<const CountedDataSource *>(cards->dataSet)->count(), 2);
    ASSERT_EQ(cards->objects().size(), 16u);
    const auto *caption = static_cast<const MemoObject *>(cards->objects()[0].get());
    EXPECT_TRUE(caption->font.bold);
    // A whole card takes the odd or the even look: the band prints once per card.
    ASSERT_TRUE(caption->highlight.has_value());
    EXPECT_FALSE(caption->highlight->condition(1));
    EXPECT_TRUE(caption->highlight->condition(2));
    const QString text = allText(*prepare(report));
    for (const QString &c : captions)
        EXPECT_TRUE(text.contains(c)) << c.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("http://site.test/contact")));
}

TEST_F(UrlReportOnFixture, KeywordAndWordListsAreTitledTables)
{
    // The keyword tab lists must be the last five header bands. The first of them must be at index
    // 1, with one block before it. Every list but the first starts a new page.
    Report keywords;
    BuildViewReport(keywords, inputs(udKeywords));
    QStringList titles;
    std::vector<bool> newPage;
    for (const auto &band : keywords.pages()[0]->bands())
        if (band->kind() == BandKind::Header) {
            titles << headerTitle(*band);
            newPage.push_back(band->startNewPage);
        }
    // The five lists under their tabs' captions, all but the first on a new page.
    const TextId tabs[] = {TextId::txtKeywords_3, TextId::txtKeywordsInTITLETag, TextId::txtKeywordsInDESCRIPTIONTag,
                           TextId::txtKeywordsInHTagS, TextId::txtKeywordsInContent};
    // The search starts from the fifth-last title, so only a first list at exactly that position
    // is found.
    const qsizetype first = titles.lastIndexOf(texts::text(tabs[0]), titles.size() - 5);
    ASSERT_GE(first, 0) << titles.join(u'|').toStdString();
    ASSERT_EQ(titles.size(), first + 5) << titles.join(u'|').toStdString();
    EXPECT_EQ(first, 1) << titles.join(u'|').toStdString();
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(titles[first + i], texts::text(tabs[i]));
        EXPECT_EQ(newPage[size_t(first + i)], i > 0) << i;
    }

    // Content statistics has 30 header bands. Index 0 is the general block, indices 1 to 26 are
    // the letters A to Z, and index 29 is the all-words list.
    Report wordReport;
    BuildViewReport(wordReport, inputs(udContentStatistics));
    QStringList words;
    for (const auto &band : wordReport.pages()[0]->bands())
        if (band->kind() == BandKind::Header)
            words << headerTitle(*band);
    ASSERT_EQ(words.size(), 30);   // the general block and 29 word lists
    EXPECT_EQ(words[1], QStringLiteral("Words beginning with the letter A"));
    EXPECT_EQ(words[26], QStringLiteral("Words beginning with the letter Z"));
    EXPECT_EQ(words[29], texts::text(TextId::txtAllWords));
}

TEST_F(UrlReportOnFixture, ListTablesTakeTheirWidthsAndTextsTheirTitles)
{
    // The META tags table header has three cells. The total width is recovered from the first
    // cell's 0.15 share. Worked example: a 90-wide first cell gives w = 600, so the other cells
    // must be 120 and 390.
    Report meta;
    BuildViewReport(meta, inputs(udMETATags));
    const Band *header = meta.pages()[0]->findBand(BandKind::Header);
    ASSERT_NE(header, nullptr);
    ASSERT_EQ(header->objects().size(), 3u);
    const double w = header->objects()[0]->width / 0.15;
    EXPECT_NEAR(header->objects()[1]->width, 0.2 * w, 1e-6);
    EXPECT_NEAR(header->objects()[2]->width, 0.65 * w, 1e-6);

    // The source code kind prints its title text.
    const QString source = allText(*build(inputs(udSourceCode)));
    EXPECT_TRUE(source.contains(texts::text(TextId::txtURLSourceCode)));
}

} // namespace

namespace {

// A 16 × 12 red PNG is put into the domain row as the favicon, together with a file name. The
// report must print that name, both dimensions and the colours caption.
TEST_F(ViewReportOnFixture, IconSectionPrintsTheIconUnderItsFileName)
{
    ViewReportInputs in = analysisInputs(185);
    QImage image(16, 12, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    in.figures.domain->columns[QStringLiteral("FAVICON")] = png;
    in.figures.domain->columns[QStringLiteral("FAVICONFILE")] = QStringLiteral("favicon.png");
    const QString text = allText(*build(in));
    EXPECT_TRUE(text.contains(QStringLiteral("favicon.png\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("16"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("12"))) << text.toStdString();
    EXPECT_TRUE(text.contains(texts::text(TextId::txtColors) + QStringLiteral(":\n"))) << text.toStdString();
    // The icon at its own size in the middle of its framed 150 x 150 box.
    const auto prepared = build(in);
    const PreparedItem *picture = nullptr, *box = nullptr;
    for (const PreparedItem &item : prepared->page(0).items) {
        if (item.kind == ItemKind::Picture)
            picture = &item;
        if (item.kind == ItemKind::Shape && item.w == 150 && item.h == 150)
            box = &item;
    }
    ASSERT_TRUE(picture && box);
    const QRectF drawn = pictureTarget(picture->rect(), QSizeF(16, 12), prepared->shape(picture->style));
    EXPECT_EQ(drawn.size(), QSizeF(16, 12));
    EXPECT_EQ(drawn.center(), box->rect().center());
    // Without a file name every value is a dash.
    in.figures.domain->columns[QStringLiteral("FAVICONFILE")] = QString();
    EXPECT_EQ(allText(*build(in), BandKind::MasterData, true).count(QStringLiteral("-\n")), 4);
}

// The domain block reads URL, protocol, host; the GEO IP block ends with the status;
// the map block prints also without a map.
TEST_F(ViewReportOnFixture, ServerAndLocationRowsInTheReportsOrderAndTheMapBlockAlways)
{
    // Returns whether each caption, followed by a newline, appears after the previous one. last
    // starts at -1 and indexOf returns -1 for a missing caption, so a caption that is absent also
    // fails the check.
    auto order = [](const QString &text, const QStringList &captions) {
        qsizetype last = -1;
        for (const QString &caption : captions) {
            const qsizetype at = text.indexOf(caption + u'\n');
            if (at <= last)
                return false;
            last = at;
        }
        return true;
    };
    const QString domain = allText(*build(analysisInputs(103)));
    EXPECT_TRUE(order(domain, {texts::text(TextId::txtURL_7) + u':', texts::text(TextId::txtProtocol_2) + u':',
                               texts::text(TextId::txtHost) + u':', texts::text(TextId::txtIPV4)}))
        << domain.toStdString();
    ViewReportInputs in = analysisInputs(105);
    // An empty map image: the map block must still print its caption, followed by the no-data
    // text.
    in.mapPicture = QImage();
    const QString location = allText(*build(in));
    EXPECT_TRUE(order(location, {texts::text(TextId::txtIP), texts::text(TextId::txtTimezoneOffset),
                                 texts::text(TextId::txtStatus_2), texts::text(TextId::txtServerGEOIPMap),
                                 texts::text(TextId::txtThereIsNoDataToDisplayInTheReport)}))
        << location.toStdString();
}

} // namespace
