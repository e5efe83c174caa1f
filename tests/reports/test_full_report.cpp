// The full report on the designed result database and the real reference database:
// selection by profile, contents page numbers against the pages the sections start on,
// row limits, the appendix against the reference tables, the dashboard section against
// the dashboard's rows, cover and introduction pages, and texts printed as written.
#include "reports/builders/full_report.h"

#include "crawler/domain_crawler.h"
#include "platform/db/database.h"
#include "reports/builders/report_tables.h"
#include "reports/engine/layout.h"
#include "tests/analysis/result_fixture.h"
#include "texts/texts.h"
#include "views/view_texts.h"

#include <QFile>
#include <QTemporaryDir>
#include <array>
#include <gtest/gtest.h>

using namespace ovl;
using namespace ovl::report;

namespace {

// The build's reference database; each test process reads a copy of its own, since the
// embedded engine of one process holds a file it opens against every other process.
const QString kBuiltReferenceDb = QStringLiteral(OVL_TEST_REFDB);

// Each test in this suite gets a fresh crawler, fresh inputs and a fresh report. All of them share
// one designed result database and one copy of the reference database, both kept in a temporary
// directory for the whole suite.
class FullReportOnFixture : public ::testing::Test
{
protected:
    // The designed crawl is built only once per suite, because building it is expensive. The
    // reference copy is then given owner read and write rights, so the engine can open it whatever
    // mode the build's file carries.
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        s_file = s_dir->filePath(QStringLiteral("designed.db"));
        fixture::buildDesignedCrawl(s_file);
        s_reference = s_dir->filePath(QStringLiteral("ReportDB.db"));
        QFile::copy(kBuiltReferenceDb, s_reference);
        QFile::setPermissions(s_reference, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    // Deleting the QTemporaryDir removes the directory, and with it both database files.
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }
    // The order of steps matters here. The counters are set before TakeCrawlFigures copies them.
    // The domain row then replaces the figures' domain, and the to-do list is built last from the
    // finished figures.
    void SetUp() override
    {
        ApplyEnglishTexts();
        crawler.FResultDataBaseFileName = s_file;
        crawler.FAnalyseURL = QStringLiteral("http://site.test/");
        auto &g = crawler.FGlobalAnalysisData;
        g.FHTTP2URLS = 8;
        g.FINTERNALURLS = 12;
        crawler.FProgressData.FAdded = 14;
        in.shared.figures = TakeCrawlFigures(crawler);
        db::Connection con = db::Connection::open(s_file);
        in.shared.figures.domain = ReadReportDomainRow(con, QStringLiteral("http://site.test/"));
        // This comes after the domain row is read, so the to-do list sees the designed domain as
        // well as the counters.
        in.shared.todo = BuildToDoList(in.shared.figures);
        in.shared.tempRoot = s_dir->path();
        in.shared.database = s_file;
        in.shared.texts.analyseUrl = crawler.FAnalyseURL;
        in.referenceDatabase = s_reference;
        // The sections come from the catalogue's nodes for this crawler. Their titles and order
        // are what the progress and contents checks compare against.
        in.views = FullReportCatalogueNodes(&crawler);
    }

    // A profile that prints only the given pages (every view and appendix page has an item).
    static TReportProfile only(std::initializer_list<int> ids, int limit = kPageLimitAll)
    {
        // The profile uses a fixed timestamp. Cover, introduction, header and footer are all off,
        // so the prepared pages hold only the contents page and the selected sections.
        TReportProfile p(QDateTime(QDate(2026, 1, 1), QTime(12, 0)));
        p.FUseCoverForAnalyseReport = false;
        p.FUseIntroForAnalyseReport = false;
        p.FUseHeaderInReport = false;
        p.FUseFooterInReport = false;
        // Every view id and every appendix id gets an unselected item carrying the limit. An id
        // without any item counts as selected (id 8 in the selection test), so leaving ids out
        // would print them.
        for (int id = 0; id < kViewReportViewCount; ++id)
            p.FAnalyseReportPages[id] = TReportPageItem{false, id, limit};
        for (int id = kFirstAppendixPage; id <= kLastAppendixPage; ++id)
            p.FAnalyseReportAppendixPages[id] = TReportPageItem{false, id, limit};
        // Ids at or above kFirstAppendixPage go into the appendix map; all others go into the view
        // map.
        for (int id : ids)
            (id >= kFirstAppendixPage ? p.FAnalyseReportAppendixPages : p.FAnalyseReportPages)[id].ViewItemSelected = true;
        return p;
    }

    // This builds into the member report and pushes each progress title into the vector when one
    // is given. The callback ignores titles when progress is null. The laid-out result is
    // returned.
    std::unique_ptr<PreparedReport> build(std::vector<QString> *progress = nullptr)
    {
        BuildFullReport(report, in, [progress](const QString &title) {
            if (progress)
                progress->push_back(title);
        });
        return prepare(report);
    }

    // Data rows of the tables after the contents page: the items of the first column.
    static int firstColumnRows(const PreparedReport &prepared, int fromPage)
    {
        // This takes two passes over the same pages. The first finds the leftmost x of any
        // master-data text. The second counts the master-data texts within half a unit of that x.
        // For example, with cells at x 10, 200 and 400, only the x 10 cell of each row counts,
        // giving one count per row.
        double minX = 1e9;
        for (int p = fromPage; p < prepared.pageCount(); ++p)
            for (const PreparedItem &item : prepared.page(p).items)
                if (item.kind == ItemKind::Text && item.band == BandKind::MasterData)
                    minX = std::min(minX, double(item.x));
        int rows = 0;
        for (int p = fromPage; p < prepared.pageCount(); ++p)
            for (const PreparedItem &item : prepared.page(p).items)
                rows += item.kind == ItemKind::Text && item.band == BandKind::MasterData && qAbs(item.x - minX) < 0.5;
        return rows;
    }

    // Only text items are returned, in the page's item order. Pictures and shapes are skipped.
    static QStringList texts(const PreparedReport &prepared, int page)
    {
        QStringList out;
        for (const PreparedItem &item : prepared.page(page).items)
            if (item.kind == ItemKind::Text)
                out << item.text;
        return out;
    }

    static QTemporaryDir *s_dir;
    static QString s_file;
    static QString s_reference;
    TDomainCrawler crawler;
    FullReportInputs in;
    Report report;
};
QTemporaryDir *FullReportOnFixture::s_dir = nullptr;
QString FullReportOnFixture::s_file;
QString FullReportOnFixture::s_reference;

// The page item alone decides the outcome. Item 3 is unselected. Items 4 and 7 keep their limits
// of 10 and 0. Both kPageLimitAll and kPageLimitNone come out as -1. Id 8, which has no item, is
// selected and whole.
TEST(FullReportSelection, PageItemsDecideSelectionAndLimits)
{
    TReportProfile p(QDateTime(QDate(2026, 1, 1), QTime(12, 0)));
    p.FAnalyseReportPages[3] = TReportPageItem{false, 3, 10};
    p.FAnalyseReportPages[4] = TReportPageItem{true, 4, 10};
    p.FAnalyseReportPages[5] = TReportPageItem{true, 5, kPageLimitAll};
    p.FAnalyseReportPages[6] = TReportPageItem{true, 6, kPageLimitNone};
    p.FAnalyseReportPages[7] = TReportPageItem{true, 7, 0};
    struct Case
    {
        int id;
        bool selected;
        int limit;
    } cases[] = {{3, false, 10}, {4, true, 10}, {5, true, -1}, {6, true, -1}, {7, true, 0}, {8, true, -1}};
    for (const Case &c : cases) {
        EXPECT_EQ(FullReportPageSelected(&p, p.FAnalyseReportPages, c.id), c.selected) << c.id;
        EXPECT_EQ(FullReportRowLimit(&p, p.FAnalyseReportPages, c.id), c.limit) << c.id;
        // Without a profile everything prints, whole.
        EXPECT_TRUE(FullReportPageSelected(nullptr, p.FAnalyseReportPages, c.id));
        EXPECT_EQ(FullReportRowLimit(nullptr, p.FAnalyseReportPages, c.id), -1);
    }
}

TEST_F(FullReportOnFixture, WithoutProfileEverySectionPrintsAndTheContentsNumbersAreItsPages)
{
    std::vector<QString> progress;
    const auto prepared = build(&progress);
    // One progress step per view and appendix page, in print order.
    ASSERT_EQ(progress.size(), in.views.size() + 16);
    EXPECT_EQ(progress.front(), in.views.front().title);
    EXPECT_EQ(progress.back(), GetStringFromID(5015, vtmTreeCaption, nullptr));

    // Every contents row: its title links to the anchor, its number is the anchor's page.
    int rows = 0;
    for (int p = 0; p < prepared->pageCount(); ++p) {
        const auto &items = prepared->page(p).items;
        // A contents row is recognised by an item whose hyperlink is an anchor. Other links and
        // plain items are skipped.
        for (size_t i = 0; i < items.size(); ++i) {
            const Hyperlink *link = prepared->link(items[i]);
            if (!link || link->kind != Hyperlink::Kind::Anchor)
                continue;
            ++rows;
            const auto anchor = prepared->anchors().find(link->value);
            ASSERT_NE(anchor, prepared->anchors().end()) << link->value.toStdString();
            // The number is the next text item of the row.
            ASSERT_LT(i + 1, items.size());
            // Anchor pages are zero-based but printed numbers are one-based. An anchor on page
            // index 3 must therefore print "4".
            EXPECT_EQ(items[i + 1].text, QString::number(anchor->second.page + 1)) << link->value.toStdString();
            // The anchor stands on the page whose title band shows the section's title.
            EXPECT_TRUE(texts(*prepared, anchor->second.page).join(u'\n').contains(items[i].text.section(QLatin1String("  ."), 0, 0)))
                << link->value.toStdString();
        }
    }
    EXPECT_EQ(rows, int(in.views.size()) + 16);
    // The first section begins on the page after the contents.
    EXPECT_GT(prepared->anchors().at(ContentsAnchor(in.views.front().view.viewId)).page, 0);
}

// With nothing selected, the contents page is the only page, and no anchors are made.
TEST_F(FullReportOnFixture, EmptySelectionGivesTheContentsPageOnly)
{
    in.shared.profile = only({});
    const auto prepared = build();
    EXPECT_EQ(prepared->pageCount(), 1);
    EXPECT_TRUE(prepared->anchors().empty());
    EXPECT_TRUE(texts(*prepared, 0).contains(QStringLiteral("Table of Content")));

    // The profile manager keeps no item for the two appendix group pages: they print.
    in.shared.profile->FAnalyseReportAppendixPages.erase(5000);
    in.shared.profile->FAnalyseReportAppendixPages.erase(5007);
    const auto groups = build();
    EXPECT_EQ(groups->anchors().size(), 2u);
    EXPECT_TRUE(groups->anchors().contains(ContentsAnchor(5000)));
    EXPECT_TRUE(groups->anchors().contains(ContentsAnchor(5007)));
}

TEST_F(FullReportOnFixture, RowLimitsCutTheViewsRows)
{
    db::Connection con = db::Connection::open(s_file);
    // The URL list: one row per analysed page.
    const auto list = std::find_if(in.views.begin(), in.views.end(), [](const FullReportNode &n) { return n.view.viewId == 0; });
    ASSERT_NE(list, in.views.end());
    // The view's statement has its last character dropped before it runs here, the same way the
    // sections test runs view queries.
    QString sql = list->view.sql;
    sql.chop(1);
    db::Transaction tr(con);
    db::Query q(con, sql);
    q.execute(tr);
    int all = 0;
    while (q.next())
        ++all;
    // The data must have more than 10 rows; otherwise the limit-10 case could not show any
    // cutting.
    ASSERT_GT(all, 10);
    // The cases map limit to rows: 10 gives 10, kPageLimitAll and kPageLimitNone both give every
    // row, and 0 gives none.
    const std::pair<int, int> cases[] = {{10, 10}, {kPageLimitAll, all}, {kPageLimitNone, all}, {0, 0}};
    for (const auto &[limit, rows] : cases) {
        in.shared.profile = only({0}, limit);
        // Counting starts at page 1 so that the contents page's texts are never counted.
        EXPECT_EQ(firstColumnRows(*build(), 1), rows) << limit;
    }
}

TEST_F(FullReportOnFixture, AppendixTablesAreTheReferenceTablesInTheInterfaceLanguage)
{
    db::Connection con = db::Connection::open(s_reference);
    auto column = [&](const QString &sql) {
        db::Transaction tr(con);
        db::Query q(con, sql);
        q.execute(tr);
        QStringList out;
        while (q.next())
            out << q.value(0).toString();
        return out;
    };
    struct Case
    {
        int page;
        QString sql;   // the first column, as the page lists it
        bool german;
    } cases[] = {
        {5002, "SELECT HTTPSTATUSCODE FROM HTTPSTATUSCODETABLE WHERE HTTPSTATUSCODE BETWEEN 200 AND 299 ORDER BY 1", false},
        {5004, "SELECT NACHRICHT FROM HTTPSTATUSCODETABLE WHERE HTTPSTATUSCODE BETWEEN 400 AND 499 ORDER BY HTTPSTATUSCODE", true},
        {5013, "SELECT MIMETYPE FROM MIMETYPETABLE WHERE MIMETYPE NOT CONTAINING 'application' AND MIMETYPE NOT CONTAINING "
               "'audio' AND MIMETYPE NOT CONTAINING 'image' AND MIMETYPE NOT CONTAINING 'text' AND MIMETYPE NOT "
               "CONTAINING 'video' ORDER BY 1", false},
        {5015, "SELECT CSSTAG FROM CSSTAGTABLE ORDER BY 1", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.page);
        in.german = c.german;
        if (c.german)
            ApplyGermanTexts();
        in.shared.profile = only({c.page});
        const auto prepared = build();
        const QStringList expected = column(c.sql);
        ASSERT_FALSE(expected.isEmpty());
        // The page's data cells of the compared column, in print order.
        QStringList printed;
        // In the German case the compared column is the second one, the message. In the others it
        // is the first.
        const int columnIndex = c.german ? 1 : 0;
        for (int p = 1; p < prepared->pageCount(); ++p) {
            // The items are keyed by y and then by x. The ordered maps therefore give rows from
            // top to bottom and cells from left to right.
            std::map<double, std::map<double, QString>> rows;   // y -> x -> text
            for (const PreparedItem &item : prepared->page(p).items)
                if (item.kind == ItemKind::Text && item.band == BandKind::MasterData)
                    rows[item.y][item.x] = item.text;
            for (const auto &[y, cells] : rows)
                printed << std::next(cells.begin(), std::min<qsizetype>(columnIndex, qsizetype(cells.size()) - 1))->second;
        }
        EXPECT_EQ(printed, expected);
        const QString caption = c.german ? QStringLiteral("Nachricht") : QStringLiteral("HTTP Status");
        // Only the status-code cases, 5002 and 5004, check the header caption. Pages 5013 and 5015
        // skip this check.
        if (c.page < 5008) {
            EXPECT_TRUE(texts(*prepared, 1).contains(caption));
        }
        ApplyEnglishTexts();
    }
}

// With a profile, the appendix tables take their own frame widths: outer lines 2, inner
// 1, header tops 2, and the "XHTML 1.0" caption opens its group with a wide left line
// while its data cells keep the middle column's.
TEST_F(FullReportOnFixture, AppendixTablesFrameWidths)
{
    for (int page : {5002, 5014}) {
        SCOPED_TRACE(page);
        Report built;
        in.shared.profile = only({page});
        in.shared.profile->FShowTableGrid = in.shared.profile->FShowVerticalGridLines =
            in.shared.profile->FShowHorizontalGridLines = true;
        // The built report is not prepared here. The frame widths are read straight from the
        // objects on its bands.
        BuildFullReport(built, in, {});
        const Band *header = nullptr, *data = nullptr;
        // The loop keeps the last master-data band that has a data set, along with that band's
        // header band.
        for (const auto &p : built.pages())
            for (const auto &band : p->bands())
                if (band->dataSet && band->kind() == BandKind::MasterData) {
                    data = band.get();
                    header = band->header;
                }
        ASSERT_NE(header, nullptr);
        ASSERT_NE(data, nullptr);
        auto widths = [](const Band *band) {
            std::vector<std::array<double, 4>> out;   // left, right, top, bottom
            for (const auto &object : band->objects())
                if (const auto *m = dynamic_cast<const MemoObject *>(object.get()))
                    out.push_back({m->frame.left.width, m->frame.right.width, m->frame.top.width, m->frame.bottom.width});
            return out;
        };
        const auto head = widths(header), body = widths(data);
        // Page 5002 has three columns and page 5014 has ten, and the header and data rows have the
        // same count.
        ASSERT_EQ(head.size(), page == 5002 ? 3u : 10u);
        ASSERT_EQ(body.size(), head.size());
        for (size_t i = 0; i < head.size(); ++i) {
            SCOPED_TRACE(i);
            // Only the first cell gets a wide left line and only the last cell a wide right line.
            // For three cells the left widths are 2,1,1 and the right widths are 1,1,2.
            const double left = i == 0 ? 2 : 1, right = i + 1 == head.size() ? 2 : 1;
            const bool xhtml10 = page == 5014 && i == 7;
            // Header cells have a top line of 2 and a bottom line of 1, while data cells have 1 on
            // both.
            EXPECT_EQ(head[i], (std::array<double, 4>{xhtml10 ? 2 : left, right, 2, 1}));
            EXPECT_EQ(body[i], (std::array<double, 4>{left, right, 1, 1}));
        }
    }
}

TEST_F(FullReportOnFixture, DashboardSectionPrintsTheDashboardsRows)
{
    in.shared.profile = only({1});
    const auto prepared = build();
    QString all;
    for (int p = 1; p < prepared->pageCount(); ++p)
        all += texts(*prepared, p).join(u'\n') + u'\n';
    int rows = 0;
    // The robots panel is expected to be absent only because this crawl used no robots lists, and
    // this assert holds the test to that premise.
    ASSERT_FALSE(in.shared.figures.usedRobotsLists);
    for (const DashboardPanelDef &panel : DashboardPanels()) {
        // the robots block only for a crawl that applied robots.txt
        if (panel.name == QLatin1String("dbpRobots")) {
            // Adding the newline means the title must end a line. Text that merely starts with the
            // title does not count as a match.
            EXPECT_FALSE(all.contains(panel.title() + u'\n'));
            continue;
        }
        for (const DashboardRowDef &row : panel.rows)
            if (row.kind == DashboardRowDef::Row) {
                ++rows;
                const QString value = EvaluateDashboardRow(row, in.shared.figures, QLocale()).text;
                // Each dashboard row must appear as its caption line directly followed by its
                // value line.
                EXPECT_TRUE(all.contains(row.caption() + u'\n' + value)) << row.caption().toStdString() << " = "
                                                                        << value.toStdString();
            }
    }
    // This guards against an empty panel set passing the loop without checking anything.
    EXPECT_GT(rows, 50);
}

TEST_F(FullReportOnFixture, CoverAndIntroductionFromTheProfileWithTextsAsWritten)
{
    TReportProfile p = only({});
    p.FCoverPage = 1;
    p.FUseCoverForAnalyseReport = true;
    p.FUseIntroForAnalyseReport = true;
    p.FIntroPage = 2;
    p.FLogoFileName = QLatin1String(kBuiltInLogoName);
    p.FCustomerCompany = QStringLiteral("Kunde <b>GmbH</b>");
    p.FCustomerEMail = QStringLiteral("info@kunde.test");
    p.FCreatorCompany = QStringLiteral("Ersteller AG");
    p.FCustomerPhone = QString();
    // The empty middle line survives as a blank line in the cover text. The "[PAGE]" token is
    // printed as written and not replaced.
    p.FCoverSheetDisclaimer = {QStringLiteral("No warranty."), QString(), QStringLiteral("[PAGE] stays.")};
    p.FIntroPageHeadLine = {QStringLiteral("Hello")};
    in.shared.profile = p;
    // The "[TOTALPAGES]" token in the address stays literal on the cover.
    in.shared.texts.analyseUrl = QStringLiteral("http://site.test/[TOTALPAGES]");
    const auto prepared = build();
    // The three pages are in this order: cover at index 0, introduction at index 1, contents at
    // index 2.
    ASSERT_EQ(prepared->pageCount(), 3);   // cover, introduction, contents
    const QString cover = texts(*prepared, 0).join(u'|');
    EXPECT_TRUE(cover.contains(QStringLiteral("Analysis Report\nhttp://site.test/[TOTALPAGES]")));
    EXPECT_TRUE(cover.contains(QStringLiteral("Kunde <b>GmbH</b>\nEMail: info@kunde.test")));
    EXPECT_TRUE(cover.contains(QStringLiteral("No warranty.\n\n[PAGE] stays.")));
    int pictures = 0, shapes = 0;
    for (const PreparedItem &item : prepared->page(0).items) {
        pictures += item.kind == ItemKind::Picture;
        shapes += item.kind == ItemKind::Shape;
    }
    // The cover carries exactly one picture, the built-in logo, and three shapes.
    EXPECT_EQ(pictures, 1);
    EXPECT_EQ(shapes, 3);
    // The introduction: customer, an empty line after the customer's e-mail, creator.
    const QString intro = texts(*prepared, 1).join(u'|');
    EXPECT_TRUE(intro.contains(QStringLiteral("Kunde <b>GmbH</b>\nEMail: info@kunde.test\n\nErsteller AG")));
    EXPECT_TRUE(intro.contains(QStringLiteral("Hello")));

    // A cover design the profile does not know, and a logo file that cannot be read.
    p.FCoverPage = 3;
    p.FUseIntroForAnalyseReport = false;
    in.shared.profile = p;
    EXPECT_EQ(build()->pageCount(), 1);
    QTemporaryDir dir;
    const QString broken = dir.filePath(QStringLiteral("logo.png"));
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
    f.close();
    p.FCoverPage = 0;
    p.FLogoFileName = broken;
    in.shared.profile = p;
    // When cover design 0 is combined with a logo file that cannot be read as an image, the build
    // is expected to throw.
    EXPECT_THROW(BuildFullReport(report, in), std::exception);
}

} // namespace
