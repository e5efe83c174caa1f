/*
 * Checks the view tree that TAnalysisObject builds from the analysis catalogue, using
 * RecordingTree in place of the real tree. RecordingTree keeps each node with its owned data
 * object, so the tests can inspect each view's SQL, sort state and thresholds. buildTree supplies
 * thresholds through ThresholdsSource, while the last test sets the global ApplicationSettings
 * pointer for the load and clears it afterwards. Further tests cover sort clicks, the alphabetical
 * wrapping of text BLOB sorts, catalogue parse errors, and agreement between the text BLOB column
 * list and the schema.
 */
#include "analysis/analysis_catalogue.h"
#include "analysis/analysis_object.h"
#include "analysis/analysis_view_ids.h"
#include "crawler/result_schema.h"
#include "settings/app_settings.h"
#include "settings/secret_store.h"
#include "tests/support/temp_home.h"

#include <QRegularExpression>
#include <gtest/gtest.h>
#include <map>
#include <set>

using namespace ovl;

namespace {

// Collects the nodes the catalogue builds, as the analysis tree would hold them.
struct RecordingTree : AnalysisTreeBuilder
{
    // Owns the data object that addNode receives, so the views stay alive as long as the recorder
    // does.
    struct Node
    {
        int parentId;
        QString titleTextId;
        std::unique_ptr<TAnalysisDataObject> data;
    };
    std::vector<Node> nodes;
    int clears = 0;
    bool finished = false;

    // Resets nodes and finished, so a rebuild starts from an empty record while clears counts how
    // often that happened.
    void clearTree() override
    {
        ++clears;
        nodes.clear();
        finished = false;
    }
    // Nodes are kept in call order, which the parent-before-child check depends on.
    void addNode(int parentId, const QString &titleTextId, const QString &,
                 std::unique_ptr<TAnalysisDataObject> data) override
    {
        nodes.push_back({parentId, titleTextId, std::move(data)});
    }
    void finishTree() override { finished = true; }

    // Searches linearly by data ID. An unknown id throws out_of_range, which fails the test with
    // an exception instead of returning a bad reference.
    TAnalysisDataObject &view(int id)
    {
        for (auto &n : nodes)
            if (n.data->ID == id)
                return *n.data;
        throw std::out_of_range("no view");
    }
};

// t is copied into the lambda, so the source stays valid for as long as obj uses it. The tree is
// returned by value, with its unique_ptr nodes moved.
RecordingTree buildTree(const AnalysisThresholds &t = {})
{
    TAnalysisObject obj;
    obj.ThresholdsSource = [t] { return t; };
    RecordingTree tree;
    EXPECT_EQ(obj.LoadAnalysisFunctions(&tree), -1);
    return tree;
}

} // namespace

TEST(AnalysisCatalogue, TreeHas186UniqueViewsInDepthFirstOrder)
{
    RecordingTree tree = buildTree();
    ASSERT_EQ(tree.nodes.size(), 186u);
    EXPECT_TRUE(tree.finished);
    EXPECT_EQ(tree.nodes.front().data->ID, avDashboard);

    std::set<int> seen;
    std::map<int, int> layouts;
    for (const auto &n : tree.nodes) {
        ASSERT_TRUE(n.data);
        EXPECT_TRUE(seen.insert(n.data->ID).second) << "duplicate id " << n.data->ID;
        EXPECT_GE(n.data->ID, 0);
        EXPECT_LE(n.data->ID, avMaxViewID);
        // A parent always comes before its children.
        if (n.parentId >= 0) {
            EXPECT_TRUE(seen.count(n.parentId)) << "parent " << n.parentId << " of " << n.data->ID;
        }
        EXPECT_FALSE(n.titleTextId.isEmpty());
        ++layouts[n.data->ViewLayout];
    }
    // The counts add up to 186, so every node has one of these layouts.
    const std::map<int, int> expected{{0, 1}, {1, 25}, {2, 1}, {3, 151}, {4, 1}, {5, 3}, {6, 1}, {7, 1}, {9, 2}};
    EXPECT_EQ(layouts, expected);
    for (int id : {33, 48, 102, 104, 109, 159, 190})
        EXPECT_FALSE(seen.count(id)) << id;
}

TEST(AnalysisCatalogue, EveryMacroAndThresholdIsResolved)
{
    const AnalysisCatalogue &cat = analysisCatalogue();
    RecordingTree tree = buildTree();
    // Matches any of [ ] { }, which would be an unexpanded macro like [M] or threshold like
    // {Name}.
    const QRegularExpression leftover(QStringLiteral("[\\[\\]{}]"));
    int thresholdViews = 0;
    for (size_t i = 0; i < tree.nodes.size(); ++i) {
        const TAnalysisDataObject &d = *tree.nodes[i].data;
        for (const QString &s : {d.DefaultBaseSQL, d.DefaultSQLExec, d.CurrentSQLExec, d.SQLCountString})
            EXPECT_FALSE(leftover.match(s).hasMatch()) << d.ID << ": " << s.toStdString();
        // This pairs node i with catalogue row i, so it requires the tree to be built in catalogue
        // row order.
        if (cat.rows[i].from.contains(QLatin1Char('{')))
            ++thresholdViews;
    }
    EXPECT_EQ(thresholdViews, 26);
    // Every threshold name the catalogue uses is one the settings hold.
    const QRegularExpression placeholder(QStringLiteral("\\{(\\w+)\\}"));
    // Each {Name} in a row's FROM text must be a name AnalysisThresholds::value knows.
    for (const auto &row : cat.rows)
        for (auto it = placeholder.globalMatch(row.from); it.hasNext();)
            EXPECT_TRUE(AnalysisThresholds{}.value(it.next().captured(1)).has_value()) << row.id;
}

TEST(AnalysisCatalogue, StatementsAreBuiltAsTheRowsGiveThem)
{
    RecordingTree tree = buildTree();
    const TAnalysisDataObject &urls = tree.view(avURLList);
    EXPECT_EQ(urls.ViewLayout, 3);
    // The base statement ends at ORDER BY; the default adds column and direction, and
    // GetCurrentSQLExec adds the closing semicolon.
    EXPECT_EQ(urls.DefaultBaseSQL, "SELECT ID,URL,HTTPSTATUS,MIMETYPE FROM URLTABLE WHERE STATUS > 1 ORDER BY");
    EXPECT_EQ(urls.DefaultSQLExec, "SELECT ID,URL,HTTPSTATUS,MIMETYPE FROM URLTABLE WHERE STATUS > 1 ORDER BY HTTPSTATUS ASC");
    EXPECT_EQ(urls.DefaultSortColumn, 1);
    EXPECT_EQ(urls.SQLCountString, "SELECT COUNT(*) FROM URLTABLE WHERE STATUS > 1;");
    EXPECT_EQ(urls.GetCurrentSQLExec(), urls.DefaultSQLExec + ";");

    const TAnalysisDataObject &faulty = tree.view(avURLsWithFaultyLinks);
    EXPECT_EQ(faulty.DefaultSQLExec,
              "SELECT ID,URL,FAULTYLINKS,HTTPSTATUS,MIMETYPE FROM URLTable WHERE LOCATION = 0 AND STATUS > 1 "
              "AND FAULTYLINKS > 0 ORDER BY FAULTYLINKS DESC");
    EXPECT_EQ(faulty.DefaultSortDir, sdDescending);
    EXPECT_EQ(faulty.CurrentSortDirName, "DESC");

    const TAnalysisDataObject &dup = tree.view(avDuplicateH1Tags);
    EXPECT_EQ(dup.DefaultSQLExec,
              "SELECT MIN(ID) AS ID,MIN(CAST(SUBSTRING(HTAGURL FROM 1 FOR 2000) AS VARCHAR(2000))) AS HTAGURL,"
              "CAST(SUBSTRING(HCONTENT FROM 1 FOR 1000) AS VARCHAR(1000)) AS HCONTENT,MAX(HSIZE) AS HSIZE,COUNT(*) AS "
              "NumOccs,MIN(HTTPSTATUS) AS HTTPSTATUS,MIN(CAST(SUBSTRING(MIMETYPE FROM 1 FOR 100) AS VARCHAR(100))) AS "
              "MIMETYPE FROM HTagDetailTable WHERE HTYPE = 'H1' GROUP BY CAST(SUBSTRING(HCONTENT FROM 1 FOR 1000) AS "
              "VARCHAR(1000)) HAVING ( COUNT(*) > 1 ) "
              "ORDER BY NumOccs DESC");
    EXPECT_TRUE(dup.SQLCountString.isEmpty());

    // A domain page: no sort, a count of the domain row.
    const TAnalysisDataObject &robots = tree.view(avRobotsTxt);
    EXPECT_EQ(robots.DefaultBaseSQL, "SELECT ROBOTSTXT FROM DomainTable");
    EXPECT_EQ(robots.DefaultSQLExec, robots.DefaultBaseSQL);
    EXPECT_EQ(robots.DefaultSortColumn, -1);
    EXPECT_TRUE(robots.DefaultSortDirName.isEmpty());
    EXPECT_EQ(robots.SQLCountString, "SELECT COUNT(*) FROM DomainTable;");

    // Views without a count statement.
    for (int id : {avURLLength, avURLLevel, avURLSize, avURLsWithROBOTSTag, avURLsWithGOOGLEBOTTag, avDuplicateHTags})
        EXPECT_TRUE(tree.view(id).SQLCountString.isEmpty()) << id;
}

TEST(AnalysisCatalogue, DashboardAndToDoListAreSpecial)
{
    RecordingTree tree = buildTree();
    const TAnalysisDataObject &dash = tree.view(avDashboard);
    EXPECT_EQ(dash.ViewLayout, 2);
    EXPECT_EQ(dash.DefaultBaseSQL, "SELECT * FROM DOMAINTABLE");
    EXPECT_EQ(dash.DefaultSQLExec, "SELECT * FROM DOMAINTABLE");
    EXPECT_EQ(dash.DefaultSortColumn, -1);
    EXPECT_TRUE(dash.DefaultSortColName.isEmpty());
    EXPECT_EQ(dash.DefaultSortDir, sdAscending);
    EXPECT_EQ(dash.DefaultSortDirName, "ASC");
    EXPECT_TRUE(dash.SQLCountString.isEmpty());

    const TAnalysisDataObject &todo = tree.view(avToDoList);
    EXPECT_EQ(todo.ViewLayout, 4);
    EXPECT_TRUE(todo.DefaultBaseSQL.isEmpty());
    EXPECT_TRUE(todo.CurrentSQLExec.isEmpty());
    EXPECT_TRUE(todo.SQLCountString.isEmpty());
    EXPECT_EQ(todo.DefaultSortColumn, -1);
    EXPECT_EQ(todo.CurrentSortColumn, -1);
    EXPECT_TRUE(todo.GetCurrentSQLExec().isEmpty());
}

TEST(AnalysisCatalogue, ThresholdsComeFromTheSettingsWhenTheTreeIsBuilt)
{
    RecordingTree defaults = buildTree();
    // The default title minimum of 50 appears as a quoted literal, '50'.
    EXPECT_EQ(defaults.view(avURLsWithTooShortTITLETag).DefaultSQLExec,
              "SELECT ID,URL,TITLE,TITLELENGTH,HTTPSTATUS,MIMETYPE FROM URLTable WHERE TITLELENGTH > 0 AND "
              "TITLELENGTH < '50' AND LOCATION = 0 AND STATUS > 1 ORDER BY TITLELENGTH ASC");

    AnalysisThresholds t;
    t.TitleTagMinLength = 40;
    t.HeaderTagMaxLength = 77;
    t.ImageAltTagMinLength = 3;
    RecordingTree tree = buildTree(t);
    const TAnalysisDataObject &shortTitle = tree.view(avURLsWithTooShortTITLETag);
    // The new minimum of 40 reaches the base, the current and the count statements alike.
    EXPECT_TRUE(shortTitle.DefaultBaseSQL.contains("TITLELENGTH < '40'"));
    EXPECT_TRUE(shortTitle.CurrentSQLExec.contains("TITLELENGTH < '40'"));
    EXPECT_EQ(shortTitle.SQLCountString,
              "SELECT COUNT(*) FROM URLTable WHERE TITLELENGTH > 0 AND TITLELENGTH < '40' AND LOCATION = 0 AND STATUS > 1;");
    EXPECT_TRUE(tree.view(avTooLongHTag).SQLCountString.contains("HSIZE > '77'"));
    EXPECT_TRUE(tree.view(avIMGTagsWithTooShortALTAttribute).DefaultSQLExec.contains("IMGALTSIZE < '3'"));
    // Only the changed threshold moves.
    EXPECT_TRUE(tree.view(avURLsWithTooLongTITLETag).DefaultSQLExec.contains("TITLELENGTH > '60'"));
}

TEST(AnalysisCatalogue, SortFlipsOnlyTheClosingDirectionWord)
{
    RecordingTree tree = buildTree();
    TAnalysisDataObject &d = tree.view(avURLsWithDESCRIPTIONTag); // sorted on HTTPSTATUS ASC, column 3
    const QString base = d.DefaultBaseSQL;

    // Click on the present sort column: descending, then ascending again.
    d.CreateNewSQLExec(3, "HTTPSTATUS");
    EXPECT_EQ(d.CurrentSQLExec, base + " HTTPSTATUS DESC");
    EXPECT_EQ(d.CurrentSortDir, sdDescending);
    d.CreateNewSQLExec(3, "HTTPSTATUS");
    EXPECT_EQ(d.CurrentSQLExec, base + " HTTPSTATUS ASC");
    EXPECT_EQ(d.CurrentSortDirName, "ASC");

    // A column whose name begins with DESC keeps its name when the direction flips.
    d.CreateNewSQLExec(2, "DESCRIPTIONLENGTH");
    EXPECT_EQ(d.CurrentSQLExec, base + " DESCRIPTIONLENGTH ASC");
    d.CreateNewSQLExec(2, "DESCRIPTIONLENGTH");
    EXPECT_EQ(d.CurrentSQLExec, base + " DESCRIPTIONLENGTH DESC");
    EXPECT_TRUE(d.CurrentSQLExec.contains("WHERE DESCRIPTION <> ''"));

    // Another column after sorting descending keeps the direction.
    d.CreateNewSQLExec(1, "DESCRIPTION");
    EXPECT_EQ(d.CurrentSQLExec, base + " DESCRIPTION DESC");
    EXPECT_EQ(d.CurrentSortColumn, 1);
    // The defaults never move.
    EXPECT_EQ(d.DefaultSQLExec, base + " HTTPSTATUS ASC");
}

TEST(AnalysisCatalogue, SortClicksThatCannotBeSpliced)
{
    RecordingTree tree = buildTree();
    TAnalysisDataObject &d = tree.view(avURLList);
    const QString before = d.CurrentSQLExec;
    // Empty, multi-statement, comma-list, numeric, quoted and comment-bearing names are each
    // refused, leaving the statement and sort column unchanged.
    for (const char *bad : {"", "URL; DROP TABLE URLTable", "URL DESC, ID", "1", "\"URL\"", "URL--"})
        d.CreateNewSQLExec(0, QString::fromLatin1(bad));
    EXPECT_EQ(d.CurrentSQLExec, before);
    EXPECT_EQ(d.CurrentSortColumn, 1);

    // A view without sort has no ORDER BY to take a field.
    TAnalysisDataObject &allow = tree.view(avRobotsTxtALLOWDISALLOW);
    allow.CreateNewSQLExec(0, "DOMAINURL");
    EXPECT_EQ(allow.CurrentSQLExec, "SELECT * FROM DomainTable");
}

TEST(AnalysisCatalogue, TextBlobSortsAreMadeAlphabetical)
{
    RecordingTree tree = buildTree();
    // The MIME type view sorts on a text BLOB by default.
    const QString mime = tree.view(avMIMETypeDocumentType).GetCurrentSQLExec();
    // The statement runs as a derived table named OVL_SORTED, and the BLOB is cast to VARCHAR(250)
    // in UTF8 with UNICODE collation for the ORDER BY.
    EXPECT_EQ(mime,
              "SELECT * FROM (SELECT ID,URL,HTTPSTATUS,MIMETYPE FROM URLTable WHERE MIMETYPE <> '' AND STATUS > 1) "
              "OVL_SORTED ORDER BY CAST(SUBSTRING(OVL_SORTED.MIMETYPE FROM 1 FOR 250) AS VARCHAR(250) CHARACTER SET "
              "UTF8) COLLATE UNICODE ASC;");
    // The stored statement keeps its own form; only what runs is wrapped.
    EXPECT_TRUE(tree.view(avMIMETypeDocumentType).CurrentSQLExec.endsWith("ORDER BY MIMETYPE ASC"));

    // Integer sorts run as they stand.
    EXPECT_EQ(alphabeticalSortSQL("SELECT ID FROM URLTable ORDER BY HTTPSTATUS ASC"),
              "SELECT ID FROM URLTable ORDER BY HTTPSTATUS ASC");
    EXPECT_EQ(alphabeticalSortSQL("SELECT * FROM DomainTable"), "SELECT * FROM DomainTable");
    // The select-list alias of a view is the derived table's column.
    const QString img = alphabeticalSortSQL(tree.view(avIMGTagsWithoutALTAndTITLEAttribute).DefaultBaseSQL + " IMGSRC desc");
    EXPECT_TRUE(img.startsWith("SELECT * FROM (SELECT ID,IMGTAGURL,IMGSOURCE AS IMGSRC,"));
    EXPECT_TRUE(img.endsWith("OVL_SORTED.IMGSRC FROM 1 FOR 250) AS VARCHAR(250) CHARACTER SET UTF8) COLLATE UNICODE DESC"));
    EXPECT_TRUE(isTextBlobColumn("url"));
    EXPECT_FALSE(isTextBlobColumn("HTTPSTATUS"));
    EXPECT_FALSE(isTextBlobColumn("NumOccs"));
}

TEST(AnalysisCatalogue, MalformedCatalogueTextIsRejected)
{
    // A view line needs 13 tab-separated fields with a numeric id. The first line has 5 fields,
    // the second has an unknown kind, and the third has id "x".
    EXPECT_THROW(AnalysisCatalogue::parse("view\t1\tavX\t-\t3"), CatalogueError);
    EXPECT_THROW(AnalysisCatalogue::parse("bogus\tline"), CatalogueError);
    EXPECT_THROW(AnalysisCatalogue::parse("view\tx\tavX\t-\t3\tt\tT\t*\tT\t-\t-\t-1\t-"), CatalogueError);
    const AnalysisCatalogue cat =
        AnalysisCatalogue::parse("# c\nmacro\tM\tA = 1\nview\t7\tavX\t-\t3\tt\tT\t*\tT WHERE [M] AND B < '{TitleTagMaxLength}'\tB\tDESC\t2\tyes\n");
    ASSERT_EQ(cat.rows.size(), 1u);
    // [M] expands to the macro text "A = 1", and {TitleTagMaxLength} expands to its default of 60.
    // Unknown names and an unclosed bracket throw.
    EXPECT_EQ(expandCatalogueText(cat.rows[0].from, cat, {}), "T WHERE A = 1 AND B < '60'");
    EXPECT_THROW(expandCatalogueText("[NOPE]", cat, {}), CatalogueError);
    EXPECT_THROW(expandCatalogueText("{NoSuchSetting}", cat, {}), CatalogueError);
    EXPECT_THROW(expandCatalogueText("x [M", cat, {}), CatalogueError);
}

// The list of text BLOB columns that get an alphabetical sort follows the schema.
TEST(AnalysisCatalogue, TextBlobColumnsMatchTheResultSchema)
{
    // A name that is a text BLOB in one table and another type elsewhere is only checked as a
    // BLOB.
    std::set<QString> blobs, others;
    for (const TTableDef &t : ResultTables())
        for (const TColumnDef &c : t.Columns)
            (QLatin1String(c.Type) == QLatin1String("BLOB SUB_TYPE TEXT") ? blobs : others).insert(QLatin1String(c.Name));
    for (const QString &b : blobs)
        EXPECT_TRUE(isTextBlobColumn(b)) << b.toStdString();
    for (const QString &o : others)
        if (!blobs.count(o)) {
            EXPECT_FALSE(isTextBlobColumn(o)) << o.toStdString();
        }
    EXPECT_GT(blobs.size(), 90u);
}

// With the settings object loaded, the tree takes the stored thresholds: a stored
// title minimum of 40 reaches the too-short TITLE view and its count.
TEST(AnalysisCatalogue, StoredThresholdsOfTheSettingsObjectAreUsed)
{
    // TempHome keeps the written settings away from the real home. The writer lives in its own
    // scope, so its settings are saved before the second object loads them.
    test::TempHome home;
    {
        TApplicationSettingsObject writer(asmOvelmark, std::make_shared<MemorySecretStore>());
        writer.TitleTagMinLength = 40;
        writer.H3TagMaxLength = 99;
        writer.SaveSettings();
    }
    TApplicationSettingsObject settings(asmOvelmark, std::make_shared<MemorySecretStore>());
    settings.LoadSettings();
    // The pointer is set only around LoadAnalysisFunctions and cleared at once, so no later test
    // sees this local object. The stored H3 value of 99 reaches only the H3 view, while H2 keeps
    // its default of 60.
    ApplicationSettings = &settings;
    TAnalysisObject obj;
    RecordingTree tree;
    obj.LoadAnalysisFunctions(&tree);
    ApplicationSettings = nullptr;
    EXPECT_TRUE(tree.view(avURLsWithTooShortTITLETag).SQLCountString.contains("TITLELENGTH < '40'"));
    EXPECT_TRUE(tree.view(avURLsWithTooShortTITLETag).CurrentSQLExec.contains("TITLELENGTH < '40'"));
    EXPECT_TRUE(tree.view(avTooLongH3Tag).DefaultSQLExec.contains("HSIZE > '99'"));
    EXPECT_TRUE(tree.view(avTooLongH2Tag).DefaultSQLExec.contains("HSIZE > '60'"));
}
