#include "settings/global_routines.h"
#include "texts/texts.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace ovl;

namespace {
// The unit words, version and caption texts of these routines come from the one
// text table, which installs its look-up when a language is first loaded.
class TextTable : public ::testing::Environment
{
    void SetUp() override { ApplyGermanTexts(); }
};
const auto *const kTextTable = ::testing::AddGlobalTestEnvironment(new TextTable);
} // namespace

TEST(GlobalRoutines, PathsAndUrlJoining)
{
    struct Case { const char *a, *b, *expected; };
    const Case paths[] = {
        {"/data", "/sub/file.txt", "/data/sub/file.txt"},
        {"/data/", "sub/file.txt", "/data/sub/file.txt"},
        {"/data", "\\sub", "/data/sub"},
        {"", "/x", "x"},
        {"/data", "", "/data/"},
        {"/data", "sub/", "/data/sub/"},
    };
    for (const Case &c : paths)
        EXPECT_EQ(JoinPath(c.a, c.b), c.expected) << c.a << " + " << c.b;
    EXPECT_EQ(AddTrailingBackslash(""), "");
    EXPECT_EQ(AddTrailingBackslash("/a/"), "/a/");

    const Case urls[] = {
        {"https://example.org", "/robots.txt", "https://example.org/robots.txt"},
        {"https://example.org/", "sitemap.xml", "https://example.org/sitemap.xml"},
        {"https://example.org/dir/", "/a/b", "https://example.org/dir/a/b"},
        {"", "/x", "x"},
    };
    for (const Case &c : urls)
        EXPECT_EQ(JoinURLPath(c.a, c.b), c.expected) << c.a << " + " << c.b;
}

TEST(GlobalRoutines, TakingUrlsApart)
{
    struct Case { const char *url, *scheme, *host, *file; };
    const Case cases[] = {
        {"https://example.org/dir/page.html?x=1", "https", "example.org", "page.html?x=1"},
        {"http://example.org", "http", "example.org", ""},
        {"http://example.org/dir/", "http", "example.org", ""},
        {"example.org/path", "http", "example.org", "path"},
        {"example.org", "http", "example.org", ""},
        {"https://example.org:8443/a", "https", "example.org", "a"},
        {"https://user:secret@example.org/a", "https", "user", "a"},
        {"https://example.org#top", "https", "example.org", "#top"},
        {"https://example.org?q=1", "https", "example.org", "?q=1"},
        {"https://[::1]:8080/x", "https", "[", "x"},
        {"ftp://x", "ftp", "x", ""},
        {"https://example.org/a?next=/b/c.html", "https", "example.org", "c.html"},
        {"HTTPS://EXAMPLE.org/Page", "HTTPS", "EXAMPLE.org", "Page"},
        {"", "http", "", ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ExtractURLScheme(c.url), c.scheme) << c.url;
        EXPECT_EQ(ExtractURLHost(c.url), c.host) << c.url;
        EXPECT_EQ(ExtractURLFileName(c.url), c.file) << c.url;
    }
    EXPECT_EQ(StripURLQuery("a?b?c"), "a");
    EXPECT_EQ(StripURLQuery("abc"), "abc");
    EXPECT_EQ(CutAtSemicolon("text/html;charset=utf-8"), "text/html");
    EXPECT_EQ(CutAtSemicolon("text/html; charset=UTF-8"), "text/html");
    EXPECT_EQ(CutAtSemicolon("text/html"), "text/html");
}

TEST(GlobalRoutines, SafeFileNamesStayInTheirFolder)
{
    struct Case { const char *in, *out; };
    const Case cases[] = {
        {"a b<c>*e\\f?", "a_bcef-"},
        {"http://host/dir/pic 1.png", "http://host/dir/pic_1.png"},
        {"\"q\"|x", "qx"},
        {"../../etc/passwd", "_/_/etc/passwd"},
        {"http://host/./../x", "http://host/_/_/x"},
        {"..", "_"},
        {"a..b/...", "a..b/..."},
        {"bad\x01name\n", "badname"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MakeSafeFileName(QString::fromLatin1(c.in)), c.out) << c.in;
}

TEST(GlobalRoutines, TextsBetweenMarkersAndCounts)
{
    EXPECT_EQ(ExtractBetween("<loc>A</loc><loc>B</loc>", "<LOC>", "</LOC>"), "A");
    EXPECT_EQ(ExtractBetween("<loc>A", "<loc>", "</loc>"), "");
    EXPECT_EQ(ExtractBetween("xx", "<loc>", "</loc>"), "");
    EXPECT_EQ(ExtractBetween("", "a", "b"), "");
    EXPECT_EQ(ExtractBetween("abc", "", "c"), "");
    EXPECT_EQ(ExtractBetween("[a][b]", "]", "["), "");   // end marker searched after the start marker

    EXPECT_EQ(CountChar("a/b/c", '/'), 2);
    EXPECT_EQ(CountChar("", '/'), 0);
    EXPECT_EQ(CountSubstring("<A ", "<A <B <A "), 2);
    EXPECT_EQ(CountSubstring("aa", "aaa"), 1);
    EXPECT_EQ(CountSubstring("", "abc"), 0);
    EXPECT_EQ(CountSubstring("x", ""), 0);
    EXPECT_EQ(CountSubstring("a", "A"), 0);
    EXPECT_EQ(CountSubstring(QByteArray(".PNG"), QByteArray("A.PNG B.PNG")), 2);
}

TEST(GlobalRoutines, SplittingIntoLists)
{
    QStringList l{"old"};
    SplitToList(l, "a*b*", "*");
    EXPECT_EQ(l, QStringList({"a", "b"}));
    SplitToList(l, "*a", "*");
    EXPECT_EQ(l, QStringList({"", "a"}));
    SplitToList(l, "a**b\nc", "*");
    EXPECT_EQ(l, QStringList({"a", "", "b", "c"}));
    SplitToList(l, "", "*");
    EXPECT_TRUE(l.isEmpty());

    QStringList m{"keep"};
    SplitStringToList(m, "a#b##c#", "#");
    EXPECT_EQ(m, QStringList({"keep", "a", "b", "", "c"}));
    SplitStringToList(m, "", "#");
    EXPECT_EQ(m.size(), 5);
    QStringList n;
    SplitStringToList(n, "x#|SMS|#y", "#|SMS|#");
    EXPECT_EQ(n, QStringList({"x", "y"}));

    struct Case { const char *text; int count; };
    const Case counts[] = {
        {"", -1}, {"seo", 1}, {"seo, crawler", 2}, {" , ", 0}, {"seo, crawler,, site", 3},
        {"'a, b', c", 2}, {"\"x,y\"", 1}, {"a\r\nb", 2},
    };
    for (const Case &c : counts)
        EXPECT_EQ(CountListItems(c.text), c.count) << c.text;
    EXPECT_EQ(SplitListItems("seo , crawler"), QStringList({"seo ", "crawler"}));
    EXPECT_EQ(SplitListItems("SUCCESS| Ovelmark|1.2.3.4||x", '|'),
              QStringList({"SUCCESS", "Ovelmark", "1.2.3.4", "x"}));
}

TEST(GlobalRoutines, FindKeywordsInText)
{
    TKeywordCounts found{{"stale", 9}};
    QString text = "unchanged";
    EXPECT_EQ(FindKeywordsInText("", "a seo tool", found, text), -1);
    EXPECT_EQ(found.size(), 1);
    EXPECT_EQ(text, "unchanged");

    EXPECT_EQ(FindKeywordsInText("seo, crawler, seo", "a seo tool", found, text), 2);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].first, "seo");
    EXPECT_EQ(found[0].second, 2);
    EXPECT_EQ(text, "seo#|TCS|#2#|TS|#");

    // The search is case-sensitive; the list look-up is not.
    EXPECT_EQ(FindKeywordsInText("Tool, tool, TOOL", "a seo tool and Tool", found, text), 2);
    EXPECT_EQ(text, "Tool#|TCS|#2#|TS|#");
}

TEST(GlobalRoutines, DurationsInBothLanguages)
{
    struct Case { int d, h, m, s; const char *en, *de; };
    const Case parts[] = {
        {1, 0, 5, 1, "1 day 5 minutes 1 second", "1 Tag 5 Minuten 1 Sekunde"},
        {2, 1, 0, 0, "2 days 1 hour", "2 Tage 1 Stunde"},
        {0, 0, 0, 1, "1 second", "1 Sekunde"},
        {0, 0, 0, 0, "", ""},
        {0, -3, 2, 0, "2 minutes", "2 Minuten"},
    };
    for (const Case &c : parts) {
        EXPECT_EQ(FormatDurationParts(c.d, c.h, c.m, c.s, lIdEnglish), c.en);
        EXPECT_EQ(FormatDurationParts(c.d, c.h, c.m, c.s, lIdGerman), c.de);
    }
    struct SecCase { qint64 s; const char *en; };
    const SecCase secs[] = {
        {3661, "1 hour 1 minute 1 second"}, {0, ""}, {86400, "1 day"}, {59, "59 seconds"},
        {61, "1 minute 1 second"}, {3725, "1 hour 2 minutes 5 seconds"}, {90061, "1 day 1 hour 1 minute 1 second"},
        {8 * 86400 + 7200, "8 days 2 hours"},
    };
    for (const SecCase &c : secs)
        EXPECT_EQ(SecondsToDurationText(c.s, lIdEnglish), c.en) << c.s;
    EXPECT_EQ(SecondsToDurationText(90061, lIdGerman), "1 Tag 1 Stunde 1 Minute 1 Sekunde");
    // Without a settings object the interface language is German.
    EXPECT_EQ(SecondsToDurationText(120), "2 Minuten");

    EXPECT_EQ(DateSpanToText(45400, 45000, lIdEnglish), "1 year 1 month 5 days");
    EXPECT_EQ(DateSpanToText(45000, 45400, lIdGerman), "1 Jahr 1 Monat 5 Tage");
    EXPECT_EQ(DateSpanToText(45000, 45365, lIdEnglish), "11 months 31 days");
    EXPECT_EQ(DateSpanToText(45000.2, 45000.9, lIdEnglish), "");
    EXPECT_EQ(DateSpanToText(45000, 45002, lIdEnglish), "2 days");

    struct MsCase { int ms; const char *en, *de; };
    const MsCase ms[] = {
        {999, "0 Second(s)", "0 Sekunde(n)"},
        {1500, "1 Second(s)", "1 Sekunde(n)"},
        {60000, "1 Minute(s) 0 Second(s)", "1 Minute(n) 0 Sekunde(n)"},
        {3600000, "1 Hour(s) 0 Minute(s) 0 Second(s)", "1 Stunde(n) 0 Minute(n) 0 Sekunde(n)"},
        {3723000, "1 Hour(s) 2 Minute(s) 3 Second(s)", "1 Stunde(n) 2 Minute(n) 3 Sekunde(n)"},
    };
    for (const MsCase &c : ms) {
        EXPECT_EQ(MillisecondsToText(c.ms, lIdEnglish), c.en);
        EXPECT_EQ(MillisecondsToText(c.ms, lIdGerman), c.de);
    }

    EXPECT_EQ(TimeToSeconds(45000 + (3600 * 2 + 60 * 3 + 4) / 86400.0), 7384);
    EXPECT_EQ(TimeToSeconds(SecondsToTime(65535)), 65535);
    EXPECT_DOUBLE_EQ(SecondsToTime(43200), 0.5);
}

TEST(GlobalRoutines, NumbersAndByteSizes)
{
    struct Case { const char *in, *out; };
    const Case cases[] = {
        {"1234567", "1.234.567"}, {"123", "123"}, {"1234", "1.234"}, {"100", "100"},
        {"1000000", "1.000.000"}, {"", ""}, {"12", "12"}, {"-1234", "-1.234"}, {"-123", "-.123"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(InsertThousandSeparators(c.in, '.'), c.out) << c.in;

    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    struct Size { qint64 bytes; const char *text; };
    const Size sizes[] = {
        {0, "0 Bytes"}, {1023, "1,023 Bytes"}, {1024, "1 KiloByte"}, {921599, "900 KiloByte"},
        {921600, "0.88 MegaByte"}, {10485760, "10.00 MegaByte"}, {943718400, "0.88 GigaByte"},
        {966367641600LL, "0.88 TeraByte"}, {1099511627776LL * 2000, "2,000.00 TeraByte"},
    };
    for (const Size &s : sizes)
        EXPECT_EQ(FormatByteSize(s.bytes), s.text) << s.bytes;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(FormatByteSize(1023), "1.023 Bytes");
    EXPECT_EQ(FormatByteSize(921600), "0,88 MegaByte");
    QLocale::setDefault(QLocale::c());

    EXPECT_TRUE(IntToBool(1));
    EXPECT_FALSE(IntToBool(0));
    EXPECT_FALSE(IntToBool(-1));
    EXPECT_EQ(BoolToInt(true), 1);
    EXPECT_EQ(BoolToInt(false), 0);
}

TEST(GlobalRoutines, ColoursAndVersions)
{
    const TColor orange = HTMLColorToColor("#FF8000");
    EXPECT_EQ(orange & 0xFF, 255);
    EXPECT_EQ((orange >> 8) & 0xFF, 128);
    EXPECT_EQ((orange >> 16) & 0xFF, 0);
    EXPECT_EQ(HTMLColorToColor("FF8000"), orange);
    EXPECT_EQ(HTMLColorToColor("ff8000"), orange);
    EXPECT_EQ(HTMLColorToColor("zz"), 0);
    EXPECT_EQ(HTMLColorToColor("#FF80001"), 0);
    EXPECT_EQ(HTMLColorToColor("#GG8000"), 0);
    EXPECT_EQ(ColorToHTMLColor(orange), "#FF8000");
    EXPECT_EQ(ColorToHTMLColor(255), "#FF0000");
    EXPECT_EQ(ColorToHTMLColor(16711680), "#0000FF");

    struct Case { const char *installed, *offered; bool newer; };
    const Case cases[] = {
        {"1.2.3.4", "1.2.3.5", true}, {"1.2.3.4", "1.2.3.4", false}, {"2.0.0.0", "1.9.9.9", false},
        {"", "1.0.0.0", false},       {"1.0.0.0", "", false},        {"1.2.3.4", "1.3.0.0", true},
        {"1.2.3.4", "1.2.3.4.9", false}, {"1.9.0.0", "1.10.0.0", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsNewerVersion(c.installed, c.offered), c.newer) << c.installed << " / " << c.offered;
    EXPECT_THROW(IsNewerVersion("1.2.3", "1.2.3.4"), std::invalid_argument);
    EXPECT_THROW(IsNewerVersion("1.2.3.4", "1.x.3.4"), std::invalid_argument);
}

TEST(GlobalRoutines, DayCountsSurviveTheRoundTrip)
{
    const QDateTime dt(QDate(2023, 7, 15), QTime(12, 0));
    EXPECT_DOUBLE_EQ(DateTimeToTDateTime(dt), 45122.5);
    EXPECT_EQ(TDateTimeToDateTime(45122.5), dt);
    EXPECT_EQ(TDateTimeToDateTime(0).date(), QDate(1899, 12, 30));
    EXPECT_NEAR(NowAsTDateTime(), DateTimeToTDateTime(QDateTime::currentDateTime()), 0.001);
}
