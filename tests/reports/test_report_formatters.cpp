// The cell and chart-label formatters every report builder shares.
#include "reports/builders/report_formatters.h"
#include "texts/texts.h"

#include <gtest/gtest.h>

using namespace ovl;
using namespace ovl::report;

namespace {

// Each stored entry is a keyword, a count marker with its count, then an entry separator. The
// expected text keeps only the keywords, joins them with commas and ends with one blank. An empty
// input stays empty.
TEST(ReportFormatters, KeywordListDropsCountsAndJoinsWithCommas)
{
    const struct
    {
        const char *stored, *printed;
    } cases[] = {
        {"", ""},
        {"seo#|TCS|#3#|TS|#", "seo "},
        {"seo#|TCS|#3#|TS|#web#|TCS|#1#|TS|#crawl#|TCS|#12#|TS|#", "seo,web,crawl "},
        // A keyword ending in a hash sign is still followed by a comma.
        {"c##|TCS|#2#|TS|#go#|TCS|#1#|TS|#", "c#,go "},
        // A truncated list keeps its last entry as stored.
        {"seo#|TCS|#3#|TS|#web#|TCS|#1", "seo,web#|TCS|#1"},
    };
    // The stored text is streamed into the failure message, so a failing run names the case that
    // broke.
    for (const auto &c : cases)
        EXPECT_EQ(KeywordListText(QString::fromUtf8(c.stored)), QString::fromUtf8(c.printed)) << c.stored;
    // Looking up "keywords" must give the same conversion as KeywordListText, so one entry yields
    // the keyword and the trailing blank.
    EXPECT_EQ(ReportFormatter(QStringLiteral("keywords"))(QStringLiteral("a#|TCS|#1#|TS|#")), QStringLiteral("a "));
}

// A blank breaks the label with CRLF after the blank, and a hyphen breaks after itself. Each
// apostrophe toggles a quoted stretch in which blanks do not break, so after the lone apostrophe
// in "URL's" the rest stays on one line. Trailing blanks shrink to one blank with no break.
TEST(ReportFormatters, ChartLabelsWrapAtBlanksOutsideQuotes)
{
    const struct
    {
        const char *label, *wrapped;
    } cases[] = {
        {"HTTP status code 1XX", "HTTP \r\nstatus \r\ncode \r\n1XX"},
        {"HTTP Statuscode 1XX", "HTTP \r\nStatuscode \r\n1XX"},
        {"Internal URL's", "Internal \r\nURL's"},
        {"URL's without links", "URL's without links"},
        {"with 'TITLE' tag", "with \r\n'TITLE' \r\ntag"},
        {"without 'ALT' attribute", "without \r\n'ALT' \r\nattribute"},
        {"URL's without 'IMG' tag's", "URL's without 'IMG' tag's"},
        {"unavailable after", "unavailable \r\nafter"},
        {"noindex", "noindex"},
        {"HTML", "HTML"},
        {"Revisit-after", "Revisit-\r\nafter"},
        {"ends with blanks   ", "ends \r\nwith \r\nblanks "},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(WrapChartLabel(QString::fromUtf8(c.label)), QString::fromUtf8(c.wrapped)) << c.label;
}

// An empty callable comes back for "-" and for an empty name, and an unknown name throws
// invalid_argument rather than returning nothing.
TEST(ReportFormatters, NamedFormatters)
{
    // English texts are set first because the URLLENGTH grid conversion appends a translated unit.
    ApplyEnglishTexts();
    EXPECT_FALSE(ReportFormatter(QStringLiteral("-")));
    EXPECT_FALSE(ReportFormatter(QString()));
    // The "list" conversion only drops the separators: no commas and no trailing blank, unlike
    // "keywords".
    EXPECT_EQ(ReportFormatter(QStringLiteral("list"))(QStringLiteral("a#|TS|#b#|TS|#")), QStringLiteral("ab"));
    // The URL length view's grid shows the length with its unit.
    EXPECT_EQ(ReportFormatter(QStringLiteral("grid"), 29, QStringLiteral("URLLENGTH"))(QStringLiteral("42")),
              QStringLiteral("42 characters"));
    // The same grid conversion leaves values of any other column untouched.
    EXPECT_EQ(ReportFormatter(QStringLiteral("grid"), 29, QStringLiteral("URL"))(QStringLiteral("http://a/")),
              QStringLiteral("http://a/"));
    EXPECT_THROW(ReportFormatter(QStringLiteral("nonsense")), std::invalid_argument);
}

} // namespace
