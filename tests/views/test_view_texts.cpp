// View captions, titles and descriptions, and the display and colour rules of the grids.
#include "crawler/domain_crawler.h"
#include "texts/texts.h"
#include "views/grid_display.h"
#include "views/view_definitions.h"
#include "views/view_texts.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace ovl;

namespace {

// Fixture for the text tests: each test starts in English and is put back afterwards, so no
// language or locale leaks into the next test whatever the run order.
class ViewTexts : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ApplyEnglishTexts();   // numbers follow the interface language
    }
    // Restores the C default locale and the German texts, the state the other tests in this file
    // start from or set up themselves.
    void TearDown() override
    {
        QLocale::setDefault(QLocale::c());
        ApplyGermanTexts();
    }
};

} // namespace

TEST_F(ViewTexts, CaptionsTitlesAndDescriptionsInBothLanguages)
{
    // The counters feed the bracketed counts: FHTTP4URLS 1234567 shows as "1,234,567" in id 7's
    // caption and FAdded 1000 as "1,000" in id 0's caption, both with English digit grouping.
    TDomainCrawler crawler;
    crawler.FGlobalAnalysisData.FHTTP4URLS = 1234567;
    crawler.FProgressData.FAdded = 1000;

    EXPECT_EQ(GetStringFromID(0, 0, &crawler), "URL list [1,000]");
    EXPECT_EQ(GetStringFromID(7, 0, &crawler), "HTTP Status code 400-499 [1,234,567]");
    // Mode 4 gives the same text without the bracketed count, mode 3 the long description, and
    // modes 1 and 2 give id 5's two other texts.
    EXPECT_EQ(GetStringFromID(7, 4, &crawler), "HTTP Status code 400-499");
    EXPECT_EQ(GetStringFromID(3, 0, &crawler), "HTTP Status code");   // a summary: no count
    EXPECT_EQ(GetStringFromID(0, 3, &crawler),
              "The complete list of all URL's (internal and external) found during the analysis.");
    EXPECT_EQ(GetStringFromID(5, 1, &crawler), "H tag's");
    EXPECT_EQ(GetStringFromID(5, 2, &crawler), "H tag's of the selected URL");
    // After the switch the same counter is grouped with a dot, "1.000", so number formatting
    // follows the text language and not the C locale set in TearDown.
    ApplyGermanTexts();
    EXPECT_EQ(GetStringFromID(0, 0, &crawler), "URL Liste [1.000]");
    EXPECT_EQ(GetStringFromID(0, 3, &crawler),
              "Die komplette Liste aller URL's (intern und extern), die während der Analyse gefunden wurden.");
    // An id without texts and without a controller falls back to the not-translated text, which
    // carries the id.
    EXPECT_EQ(GetStringFromID(999, 0, nullptr), "Not translated yet - 999");
}

TEST_F(ViewTexts, EveryIdAndModeFollowsItsTable)
{
    // Before any crawl every counted caption shows 0; without a controller too.
    EXPECT_EQ(GetStringFromID(194, 0, nullptr), "Redirected URL's [0]");
    EXPECT_EQ(GetStringFromID(179, 0, nullptr), "'ALLOW' statements [0]");
    // Ids without texts are empty in every mode; unknown ids and a missing title give
    // the not-translated text; an unknown mode gives nothing.
    struct Case { int id, mode; const char *expected; };
    // Id 5000 shows both sides of the fallback: mode 0 has a caption while mode 4 gives the
    // not-translated text; id 33 is empty in mode 0 yet has a mode 1 text.
    const Case cases[] = {
        {33, 0, ""}, {46, 4, ""}, {145, 3, ""},
        {220, 0, "Not translated yet - 220"}, {5000, 4, "Not translated yet - 5000"},
        {34, 1, "Not translated yet - 34"}, {0, 6, ""}, {0, -1, ""}, {0, 5, ""},
        {5000, 0, "HTTP Status Codes"}, {33, 1, "Extended link list (source code)"},
    };
    // The id and mode are streamed into the failure message so a failing row names its case.
    for (const Case &c : cases)
        EXPECT_EQ(GetStringFromID(c.id, c.mode, nullptr), QString::fromUtf8(c.expected)) << c.id << "/" << c.mode;

    // Every view with a node caption has a title and a description in both languages.
    int counted = 0;
    for (int id = 0; id <= 219; ++id) {
        if (GetStringFromID(id, 0, nullptr).isEmpty())
            continue;
        // Comparing with QString() also fails for an empty text, because QString equality treats
        // null and empty alike.
        EXPECT_NE(GetStringFromID(id, 4, nullptr), QString()) << id;
        EXPECT_NE(GetStringFromID(id, 3, nullptr), QString()) << id;
        // ViewCaptionCount is read as a truth value; the loop fixes at 144 the number of captioned
        // ids for which it is non-zero.
        if (ViewCaptionCount(id, nullptr))
            ++counted;
    }
    EXPECT_EQ(counted, 144);
    // Robots list counts follow the controller's lists.
    TDomainCrawler crawler;
    // Runs only when the crawler has created the list; one added URL raises id 182's count from 0
    // to 1.
    if (crawler.RobotsExcludeURLList) {
        crawler.RobotsExcludeURLList->Add(QStringLiteral("http://a.test/x"));
        EXPECT_EQ(GetStringFromID(182, 0, &crawler), "'disallowed' URL's [1]");
    }
}

// No fixture here, so the test sets the C locale and English itself and returns to German at the
// end.
TEST(GridDisplay, SeparatorsUnitsAndKeywordLists)
{
    QLocale::setDefault(QLocale::c());
    ApplyEnglishTexts();
    struct Case { int view, column; QString value, expected; };
    const QString list = QStringLiteral("a#|TCS|#2#|TS|#b#|TCS|#1#|TS|#");
    // View 0 turns each TCS marker into " | " and drops each TS marker, giving "a | 2b | 1"; views
    // 66 and 199 keep only the text before each entry's count, joined by commas with a trailing
    // space. LS markers simply vanish. View 29 adds " characters" in column 1 only.
    const Case cases[] = {
        {0, 0, list, QStringLiteral("a | 2b | 1")},
        {66, 1, list, QStringLiteral("a,b ")},
        {199, 1, QStringLiteral("alpha#|TCS|#3#|TS|#beta#|TCS|#1#|TS|#"), QStringLiteral("alpha,beta ")},
        {0, 0, QStringLiteral("x#|LS|#y#|LS|#"), QStringLiteral("xy")},
        {194, 1, QStringLiteral("http://a/#|TCS|#GET#|TCS|#1#|TS|#"), QStringLiteral("http://a/ | GET | 1")},
        {29, 1, QStringLiteral("17"), QStringLiteral("17 characters")},
        {29, 2, QStringLiteral("17"), QStringLiteral("17")},
        {51, 1, QStringLiteral("500"), QStringLiteral("500 characters")},
        {97, 1, QStringLiteral("25"), QStringLiteral("25.00% Content / 75.00% Sourcecode")},
        {97, 1, QStringLiteral("100"), QStringLiteral("100.00% Content / 0.00% Sourcecode")},
        {97, 1, QStringLiteral("n/a"), QStringLiteral("n/a")},
        {31, 1, QStringLiteral("big"), QStringLiteral("big")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GridDisplayText(c.view, c.column, c.value), c.expected) << c.view << " " << c.value.toStdString();
    // Only the tail is compared: 123456 grouped as "123,456" with the byte unit.
    const QString size = GridDisplayText(31, 1, QStringLiteral("123456"));
    EXPECT_TRUE(size.endsWith(QStringLiteral(" (123,456 Byte(s))"))) << size.toStdString();
    // A count without its entry end does not loop for ever.
    EXPECT_EQ(GridDisplayText(66, 1, QStringLiteral("a#|TCS|#2")), QStringLiteral("a | 2"));
    ApplyGermanTexts();
}

TEST(GridDisplay, RowColourFollowsItsStatus)
{
    // Each status class gets its own BGR value so each case shows which class was picked; 4xx uses
    // 0xFF to make the byte order visible.
    StatusColours c;
    c.c1xx = 0x000001; c.c2xx = 0x000002; c.c3xx = 0x000003; c.c4xx = 0x0000FF; c.c5xx = 0x000005; c.c9xx = 0x000009;
    struct Case { QString cell, status; bool highlighted; QColor expected; };
    // Status 150 falls in 1xx and 904 in 9xx; 0 and 600 match no class and give an invalid QColor,
    // while a non-number status gives black. A "-1" cell turns white, or the selection colour when
    // highlighted; for other cells highlighting keeps the status colour, as "200" shows.
    const Case cases[] = {
        {"a", "404", false, colourFromBGR(0x0000FF)},
        {"a", "150", false, colourFromBGR(1)},
        {"a", "200", true, colourFromBGR(2)},
        {"a", "301", false, colourFromBGR(3)},
        {"a", "599", false, colourFromBGR(5)},
        {"a", "904", false, colourFromBGR(9)},
        {"a", "0", false, QColor()},
        {"a", "600", false, QColor()},
        {"a", "x", false, QColor(Qt::black)},
        {"-1", "200", false, QColor(Qt::white)},
        {"-1", "200", true, colourFromBGR(kGridSelectionColour)},
    };
    for (const Case &k : cases)
        EXPECT_EQ(CellFontColour(k.cell, true, k.status, k.highlighted, c), k.expected) << k.status.toStdString();
    // Without a status column a cell keeps its colour, "-1" included.
    EXPECT_EQ(CellFontColour(QStringLiteral("-1"), false, QString(), false, c), QColor());
    // colourFromBGR reads the low byte as blue: 0x2B39C0 gives red 0xC0, green 0x39, blue 0x2B.
    EXPECT_EQ(colourFromBGR(0x002B39C0), QColor(0xC0, 0x39, 0x2B));
    // Markup is escaped and wrapped in a pre-wrap paragraph, so the tooltip shows the text
    // literally.
    EXPECT_EQ(PlainTextToolTip(QStringLiteral("<b>x</b>")), "<p style='white-space:pre-wrap'>&lt;b&gt;x&lt;/b&gt;</p>");
}

TEST(ViewDefinitions, ChartsFollowTheCounters)
{
    ApplyEnglishTexts();
    TDomainCrawler crawler;
    crawler.FGlobalAnalysisData.FHTTP2URLS = 12;
    crawler.FGlobalAnalysisData.FHTTP4URLS = 3;
    // Only the 2xx and 4xx counters are set: six points with rangeTo 5 as the last index; point 1
    // carries 12 and point 3 carries 3 in the 4XX colour.
    const SummaryChartData status = BuildSummaryChart(3, &crawler);
    EXPECT_EQ(status.title, "HTTP status code distribution");
    ASSERT_EQ(status.points.size(), 6u);
    EXPECT_EQ(status.rangeTo, 5);
    EXPECT_EQ(status.points[1].label, "HTTP status code 2XX");
    EXPECT_EQ(status.points[1].value, 12.0);
    EXPECT_EQ(status.points[3].value, 3.0);
    EXPECT_EQ(status.points[3].colour, 0x2B39C0u);

    // Thirteen points, the first for linked HTML files and the last for other files.
    const SummaryChartData mime = BuildSummaryChart(108, &crawler);
    ASSERT_EQ(mime.points.size(), 13u);
    EXPECT_EQ(mime.points[0].label, "HTML Linked File(s)");
    EXPECT_EQ(mime.points[12].label, "other files");
    ApplyGermanTexts();
    EXPECT_EQ(BuildSummaryChart(108, &crawler).points[0].label, "HTML Verlinkte Datei(en)");
    // Level summaries keep their fixed title in both languages.
    EXPECT_EQ(BuildSummaryChart(72, &crawler).title, "H1 Tag");
    EXPECT_EQ(BuildSummaryChart(72, &crawler).points[0].label, "mit H1 Tag");
    // Point counts differ per summary id; id 0 has no chart, so its points are empty.
    EXPECT_EQ(BuildSummaryChart(12, &crawler).points.size(), 11u);
    EXPECT_EQ(BuildSummaryChart(19, &crawler).points.size(), 9u);
    EXPECT_TRUE(BuildSummaryChart(0, &crawler).points.empty());

    // View 2's definition: five columns, column 3 bound to HTTPSTATUS at 130 pixels; caption()
    // already gives the German text set above.
    const ViewDefinition *v2 = viewDefinition(2);
    ASSERT_NE(v2, nullptr);
    ASSERT_EQ(v2->columns.size(), 5u);
    EXPECT_EQ(v2->columns[3].field, "HTTPSTATUS");
    EXPECT_EQ(v2->columns[3].width, 130);
    EXPECT_EQ(v2->columns[1].alignment, Qt::AlignHCenter);
    EXPECT_EQ(v2->columns[1].caption(), "interne Links");
}
