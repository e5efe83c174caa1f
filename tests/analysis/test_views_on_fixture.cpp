// Every analysis view run on a designed result database.
#include "analysis/analysis_data_module.h"
#include "analysis/analysis_object.h"
#include "analysis/analysis_view_ids.h"
#include "tests/analysis/result_fixture.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <algorithm>
#include <climits>
#include <memory>

using namespace ovl;

namespace {

struct Collect : AnalysisTreeBuilder
{
    std::vector<std::unique_ptr<TAnalysisDataObject>> views;
    void clearTree() override { views.clear(); }
    void addNode(int, const QString &, const QString &, std::unique_ptr<TAnalysisDataObject> d) override
    {
        views.push_back(std::move(d));
    }
    void finishTree() override {}
    TAnalysisDataObject &view(int id)
    {
        for (auto &v : views)
            if (v->ID == id)
                return *v;
        throw std::out_of_range("no such view");
    }
};

class ViewsOnFixture : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        ASSERT_TRUE(s_dir->isValid());
        s_file = s_dir->filePath(QStringLiteral("designed.db"));
        fixture::buildDesignedCrawl(s_file);
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }

    void SetUp() override
    {
        module = std::make_unique<TAnalysisDataModule>();
        module->ShowMessage = [this](const QString &m) { messages << m; };
        ASSERT_EQ(module->PrepareDBConnections(s_file), 0) << messages.join('\n').toStdString();
        TAnalysisObject catalogue;
        catalogue.LoadAnalysisFunctions(&tree);
    }

    // Runs the statement on the module's query and returns every row's value of field.
    QStringList run(const QString &sql, const QString &field, int *rows = nullptr)
    {
        module->ResultDBQuery.SQL = sql;
        module->ResultDBQuery.Open();
        module->ResultDBQueryDataSource.fetchAll();
        const ResultSetModel &m = module->ResultDBQueryDataSource;
        QStringList values;
        for (int r = 0; r < m.rowCount(); ++r)
            values << m.value(r, field).toString();
        if (rows)
            *rows = m.rowCount();
        module->ResultDBQuery.Close();
        return values;
    }

    static QTemporaryDir *s_dir;
    static QString s_file;
    std::unique_ptr<TAnalysisDataModule> module;
    QStringList messages;
    Collect tree;
};

QTemporaryDir *ViewsOnFixture::s_dir = nullptr;
QString ViewsOnFixture::s_file;

} // namespace

// Every statement, count statement and re-sort by each column prepares and runs, and
// every count equals the rows of its view.
TEST_F(ViewsOnFixture, EveryViewRunsCountsAndResortsByEachColumn)
{
    ASSERT_EQ(tree.views.size(), 186u);
    int ran = 0, resorted = 0;
    for (auto &v : tree.views) {
        const QString sql = v->GetCurrentSQLExec();
        if (sql.isEmpty()) {
            EXPECT_EQ(v->ID, avToDoList);
            continue;
        }
        SCOPED_TRACE(QStringLiteral("view %1: %2").arg(v->ID).arg(sql).toStdString());
        qint64 count = -1;
        if (!v->SQLCountString.isEmpty()) {
            ASSERT_NO_THROW(count = module->ResultDBQuery.ExecuteScalar(v->SQLCountString));
        }
        int rows = -1;
        ASSERT_NO_THROW(run(sql, QStringLiteral("ID"), &rows));
        ++ran;
        if (count >= 0) {
            EXPECT_EQ(count, rows);
        }

        const QStringList fields = [&] {
            module->ResultDBQuery.SQL = sql;
            module->ResultDBQuery.Open();
            QStringList f = module->ResultDBQueryDataSource.fieldNames();
            module->ResultDBQuery.Close();
            return f;
        }();
        if (!v->DefaultBaseSQL.endsWith(QLatin1String(" ORDER BY")))
            continue;
        for (int c = 0; c < fields.size(); ++c) {
            TAnalysisDataObject copy = *v;
            copy.CreateNewSQLExec(100 + c, fields[c]);   // a new column, then the same one again
            for (int click = 0; click < 2; ++click) {
                SCOPED_TRACE(copy.GetCurrentSQLExec().toStdString());
                int resortedRows = -1;
                ASSERT_NO_THROW(run(copy.GetCurrentSQLExec(), fields[c], &resortedRows));
                EXPECT_EQ(resortedRows, rows);
                copy.CreateNewSQLExec(100 + c, fields[c]);
                ++resorted;
            }
        }
    }
    EXPECT_EQ(ran, 185);
    EXPECT_GT(resorted, 1000);
}

// One designed case per view family: the rows the view must give, in order where the
// view's sort decides it.
TEST_F(ViewsOnFixture, DesignedRowsPerViewFamily)
{
    struct Case
    {
        int view;
        const char *field;
        QStringList expected;
        bool ordered;
    };
    const Case cases[] = {
        // HTTP status ranges count analysed URLs, internal or external.
        {avHTTPStatusCode100To199, "ID", {"6"}, false},
        {avHTTPStatusCode200To299, "ID", {"1", "2", "3", "8", "9", "10", "11", "13"}, false},
        {avHTTPStatusCode300To399, "ID", {"4"}, false},
        {avHTTPStatusCode400To499, "ID", {"5"}, false},
        {avHTTPStatusCode500To599, "ID", {"7"}, false},
        {avHTTPStatusCode900To999, "ID", {"14"}, false},
        {avURLList, "ID", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "13", "14"}, false},
        // Linking: internal and external, pages without links, newsfeeds, faulty links.
        {avExternalURLs, "ID", {"9"}, false},
        {avInternalURLs, "ID", {"1", "2", "3", "4", "5", "6", "7", "8", "10", "11", "13", "14"}, false},
        {avURLsWithoutLinks, "ID", {"3", "4", "6", "8", "13"}, false},
        {avNewsfeedURLs, "ID", {"8"}, false},
        {avURLsWithFaultyLinks, "ID", {"2"}, false},
        {avFaultyLinksFaultyURLs, "EXTRACTEDURL", {"http://", "javascript:"}, false},
        {avURLsUsingCookies, "ID", {"1"}, false},
        {avURLsWithoutCanonicalURL, "ID", {"2", "3", "4", "6", "8", "13"}, false},
        // META tags.
        {avURLsWithROBOTSTagIndex, "ID", {"1"}, false},
        {avURLsWithROBOTSTagNoindex, "ID", {}, false},
        {avURLsWithGOOGLEBOTTagNoindex, "ID", {"2"}, false},
        // Title: empty titles of delivered text documents.
        {avURLsWithoutTITLETag, "ID", {"4", "6", "8", "13"}, false},
        // Too short means present but short: a page without a title or an image without
        // ALT text has views of its own, and the tree counts them there.
        {avURLsWithTooShortTITLETag, "ID", {"2", "3", "1"}, false},
        // Content: the last-modified view drops 1899 and empty dates, newest first.
        {avURLsWithProvidedLastModified, "ID", {"1", "2"}, true},
        {avURLsWithContent, "ID", {"1", "2"}, false},
        // Headings: a text used more than once anywhere on the site is one row, in its
        // own letter case, with the number of its uses.
        {avDuplicateH1Tags, "HCONTENT", {"Welcome"}, true},
        {avDuplicateH1Tags, "NUMOCCS", {"3"}, true},
        {avH1Tag, "HCONTENT", {"Welcome", "Welcome", "WELCOME", "Welcome"}, false},
        {avTooShortH2Tag, "HCONTENT", {"Hi"}, true},
        {avTooLongHTag, "HSIZE", {"70"}, true},
        {avURLsWithoutH1Tag, "ID", {"3", "4", "6", "8", "13"}, false},
        // Images: ALT and TITLE.
        {avIMGTagsWithoutALTAndTITLEAttribute, "IMGSRC", {"<img src=\"a.png\">"}, true},
        {avIMGTagsWithIdenticalALTAndTITLE, "IMGALT", {"Logo"}, true},
        {avIMGTagsWithoutALTAttribute, "IMGSOURCE", {"<img src=\"a.png\">", "<img src=\"b.png\" alt=\"\">"}, false},
        {avIMGTagsWithTooShortALTAttribute, "IMGALT", {"Logo"}, false},
        {avIMGTagsWithALTAttribute, "IMGALT", {"Logo", "A long enough alternative text"}, false},
        // Social network.
        {avPinterest, "ID", {"1"}, true},
        // MIME types: the PNG view also lists the URL not analysed yet.
        {avMIMETypePNGPortableNetworkGraphics, "ID", {"10", "12"}, false},
        {avImages, "ID", {"10"}, false},
        {avMIMETypeCSSCascadingStyleSheet, "ID", {"11"}, false},
        // Domain pages and robots lists.
        {avRobotsTxt, "ROBOTSTXT", {"User-agent: *\nDisallow: /private\nDisallow: /Admin\nAllow: /public\n"}, true},
        {avRobotsTxtDISALLOWStatements, "ORIGROBOTSENTRY", {"Disallow: /Admin", "Disallow: /private"}, true},
        {avURLsAllowedByRobotsTxt, "INCLUDEDURL", {"http://site.test/public/y"}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("view %1 field %2").arg(c.view).arg(QLatin1String(c.field)).toStdString());
        QStringList got = run(tree.view(c.view).GetCurrentSQLExec(), QLatin1String(c.field));
        QStringList expected = c.expected;
        if (!c.ordered) {
            std::sort(got.begin(), got.end());
            std::sort(expected.begin(), expected.end());
        }
        EXPECT_EQ(got, expected);
    }
}

// Firebird orders a text BLOB by storage, not by text: every sort the user sees on a
// text column must come out alphabetical.
TEST_F(ViewsOnFixture, TextColumnSortsAreAlphabetical)
{
    auto alphabetical = [](QStringList l) {
        std::stable_sort(l.begin(), l.end(),
                         [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        return l;
    };

    // The storage order of the fixture is not alphabetical, so a plain ORDER BY shows it
    // (the plain cursor; the grid's model sorts text alphabetically by itself).
    QStringList raw;
    module->ResultDBQuery.SQL = QStringLiteral("SELECT ID,URL FROM URLTABLE WHERE STATUS > 1 ORDER BY URL ASC");
    module->ResultDBQuery.Open();
    while (module->ResultDBQuery.next())
        raw << module->ResultDBQuery.value(QStringLiteral("URL")).toString();
    module->ResultDBQuery.Close();
    ASSERT_NE(raw, alphabetical(raw));
    EXPECT_EQ(run(QStringLiteral("SELECT ID,URL FROM URLTABLE WHERE STATUS > 1 ORDER BY URL ASC"),
                  QStringLiteral("URL")),
              alphabetical(raw));

    TAnalysisDataObject &list = tree.view(avURLList);
    list.CreateNewSQLExec(0, QStringLiteral("URL"));
    const QStringList up = run(list.GetCurrentSQLExec(), QStringLiteral("URL"));
    EXPECT_EQ(up.size(), 13);
    EXPECT_EQ(up, alphabetical(up));
    EXPECT_EQ(up.first(), "http://other.test/");
    EXPECT_EQ(up.indexOf("http://site.test/About") + 1, up.indexOf("http://site.test/broken"));
    list.CreateNewSQLExec(0, QStringLiteral("URL"));
    QStringList down = run(list.GetCurrentSQLExec(), QStringLiteral("URL"));
    std::reverse(down.begin(), down.end());
    EXPECT_EQ(down, up);

    // The MIME type view sorts on MIMETYPE by default.
    const QStringList mimes = run(tree.view(avMIMETypeDocumentType).GetCurrentSQLExec(), QStringLiteral("MIMETYPE"));
    EXPECT_EQ(mimes, alphabetical(mimes));
    EXPECT_EQ(mimes.first(), "application/rss+xml");
    EXPECT_EQ(mimes.last(), "text/html");

    // A grouped view re-sorted on its heading text.
    TAnalysisDataObject &h1 = tree.view(avH1Tag);
    h1.CreateNewSQLExec(1, QStringLiteral("HCONTENT"));
    const QStringList headings = run(h1.GetCurrentSQLExec(), QStringLiteral("HCONTENT"));
    EXPECT_EQ(headings, alphabetical(headings));
}

TEST_F(ViewsOnFixture, RowsAreCountedFirstAndReadInWindowsThatNeverOverlap)
{
    ResultSetModel &m = module->ResultDBQueryDataSource;
    m.setBatchSize(3);
    m.setWindowLimit(2);
    module->ResultDBQuery.SQL = tree.view(avURLList).GetCurrentSQLExec();
    module->ResultDBQuery.Open();
    EXPECT_EQ(m.rowCount(), 13);   // counted with the first window, in one statement
    EXPECT_EQ(m.totalRowCount(), 13);
    EXPECT_EQ(m.windowReads(), 1);
    EXPECT_EQ(m.columnCount(), 4);
    EXPECT_EQ(m.headerData(1, Qt::Horizontal).toString(), "URL");
    EXPECT_EQ(m.value(12, "httpstatus").toInt(), 904);   // the last window alone
    EXPECT_EQ(m.windowReads(), 2);
    // Backwards through windows dropped and read again: every row once, in the sort
    // order (status), ties in one order.
    QList<int> ids;
    int lastStatus = INT_MAX;
    for (int r = 12; r >= 0; --r) {
        ids << m.value(r, "ID").toInt();
        EXPECT_LE(m.value(r, "HTTPSTATUS").toInt(), lastStatus);
        lastStatus = m.value(r, "HTTPSTATUS").toInt();
    }
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, QList<int>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14}));
    EXPECT_EQ(m.value(0, "HTTPSTATUS").toInt(), 199);
    EXPECT_FALSE(m.value(13, "ID").isValid());

    // A filter runs in the statement: counted again, over every row.
    ASSERT_TRUE(m.setFilters({{QStringLiteral("URL"), FilterOperation::Contains, QStringLiteral("SITE.TEST/IMG")}}));
    EXPECT_EQ(m.rowCount(), 1);
    EXPECT_EQ(m.totalRowCount(), 13);
    EXPECT_TRUE(m.isFiltered());
    // The filter text is a value, never SQL.
    ASSERT_TRUE(m.setFilters({{QStringLiteral("URL"), FilterOperation::Equal, QStringLiteral("x' OR 1=1 --")}}));
    EXPECT_EQ(m.rowCount(), 0);
    EXPECT_TRUE(m.countStatement().contains(QLatin1String(":OVL_F0")));
    // A filter on a field the statement lacks takes no part.
    ASSERT_TRUE(m.setFilters({{QStringLiteral("NOSUCHFIELD"), FilterOperation::Equal, QStringLiteral("1")}}));
    EXPECT_EQ(m.rowCount(), 13);
    EXPECT_FALSE(m.isFiltered());
    ASSERT_TRUE(m.setFilters({}));
    module->ResultDBQuery.Close();
    EXPECT_EQ(m.rowCount(), 0);
    EXPECT_EQ(m.columnCount(), 0);
}
