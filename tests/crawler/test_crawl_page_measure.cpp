// Measuring one page: the analysis passes over a real parse, the detail rows and the
// site-wide counters a page adds.
#include "crawler/crawl_run_settings.h"
#include "crawler/page_measure.h"
#include "parser/parser32.h"

#include <gtest/gtest.h>

using namespace ovl;

namespace {

// Records each link AnalysePage hands over, with its source kind. Terminated turns true once the
// reported progress reaches stopAfterProgress, which lets a test stop the analysis between passes.
struct Host : IPageAnalysisHost
{
    std::vector<std::pair<QString, TLinkSource>> links;
    int stopAfterProgress = 1000;
    int progress = 0;
    void AddURLItem(const QString &text, TLinkSource kind) override { links.push_back({text, kind}); }
    bool Terminated() const override { return progress >= stopAfterProgress; }
    void SetProgress(int p) override { progress = p; }
};

// The parser is kept beside the measures because AddPageCounters reads both after AnalysePage.
struct Measured
{
    TParser32 parser;
    Host host;
    TPageMeasures m;
    bool completed = false;
};

// Runs AnalysePage on a fixed URL at the given level and records its return value in completed.
std::unique_ptr<Measured> measure(const QString &source, const QString &mime = "text/html",
                                  TCrawlRunSettings s = {}, int level = 0)
{
    auto r = std::make_unique<Measured>();
    TPageInput in{"http://example.org/p.html", mime, source, level};
    r->completed = AnalysePage(in, s, r->parser, r->host, r->m);
    return r;
}

// Adds one page to a fresh TGlobalAnalysisCounters, so each field shows only what this page
// contributes.
TGlobalAnalysisCounters pageCounters(const Measured &r, TCrawlRunSettings s = {}, TPageCounterInput in = {})
{
    TGlobalAnalysisCounters g;
    AddPageCounters(g, r.m, r.parser, in, s);
    return g;
}

} // namespace

// Several title tags, and several keywords tags, are joined with LF CR, so TitleLength 4 counts
// "A", the two separator characters and "B". KeywordsOccCount counts the two tags, and
// KeywordsCount the three items. The "Description" meta is not taken. The refresh content is also
// passed to the host as an lsRefreshTag link. Each canonical entry ends with LF CR. MetaRows holds
// all four meta tags.
TEST(CrawlPageMeasure, TitlesKeywordsAndDescriptionsJoinAndMeasure)
{
    auto r = measure("<html><head><title>A</title><title>B</title>"
                     "<meta name=\"keywords\" content=\"a, b\"><meta name=\"keywords\" content=\"c\">"
                     "<meta name=\"Description\" content=\"not taken\">"
                     "<meta http-equiv=\"refresh\" content=\"5; URL=/next\">"
                     "<link rel=\"canonical\" href=\"http://host/a\"></head><body>a b</body></html>");
    ASSERT_TRUE(r->completed);
    EXPECT_TRUE(r->m.Completed);
    EXPECT_EQ(r->m.TagTitle, QString("A\n\rB"));
    EXPECT_EQ(r->m.TitleLength, 4);
    EXPECT_EQ(r->m.TagKeywords, QString("a, b\n\rc"));
    EXPECT_EQ(r->parser.KeywordsOccCount, 2);
    EXPECT_EQ(r->m.KeywordsCount, 3);
    EXPECT_TRUE(r->m.TagDescription.isEmpty());
    EXPECT_EQ(r->m.DescriptionLength, 0);
    EXPECT_EQ(r->m.RefreshTag, QString("5; URL=/next"));
    EXPECT_EQ(r->m.CanonicalList, QStringList{"http://host/a\n\r"});
    bool refreshLink = false;
    for (const auto &[text, kind] : r->host.links)
        refreshLink |= kind == lsRefreshTag && text == "5; URL=/next";
    EXPECT_TRUE(refreshLink);
    EXPECT_EQ(r->m.MetaRows.size(), 4u);
    EXPECT_EQ(r->m.KeywordsInTitleTag, 0) << "keywords are found with their letter case";
}

TEST(CrawlPageMeasure, WhichPagesAreParsedAndHow)
{
    // PHP without XML: fetched, not parsed, but complete with page counters.
    auto php = measure("<html><title>x</title></html>", "application/x-httpd-php");
    EXPECT_TRUE(php->m.Completed);
    EXPECT_TRUE(php->m.PageCountersDue);
    // TitleLength -1 means no title was measured, because the page was not parsed as HTML.
    EXPECT_EQ(php->m.TitleLength, -1);

    // A sitemap: its locations become XML links; no title.
    auto xml = measure("<?xml version=\"1.0\"?><urlset><url><loc>http://example.org/a</loc></url>"
                       "<url><loc>http://example.org/b</loc></url></urlset>",
                       "text/xml");
    EXPECT_TRUE(xml->m.Completed);
    EXPECT_EQ(xml->m.TitleLength, -1);
    int xmlLinks = 0;
    for (const auto &l : xml->host.links)
        xmlLinks += l.second == lsXMLUrl;
    EXPECT_EQ(xmlLinks, 2);

    // An HTML page is read as XML when it starts with an XML declaration and holds no
    // DOCTYPE, in any letter case; other types that are neither HTML nor XML only by a
    // declaration somewhere in them.
    const struct
    {
        const char *source, *mime;
        bool asXml;
    } paths[] = {
        {"<?XML version=\"1.0\"?><urlset><url><loc>http://example.org/x</loc></url></urlset>", "text/html", true},
        {"<?xMl version=\"1.0\"?><!DocType html><title>Title of the page</title>", "text/html", false},
        {" <?xml version=\"1.0\"?><urlset><url><loc>http://example.org/x</loc></url></urlset>", "text/html", false},
        {"<p>x</p><?XmL version=\"1.0\"?><urlset><url><loc>http://example.org/x</loc></url></urlset>",
         "application/x-httpd-php", true},
    };
    // Exactly when a row is read as XML, its one location becomes an lsXMLUrl link and TitleLength
    // stays -1. A leading space, or a DOCTYPE in the page, keeps an HTML page on the HTML route.
    // The PHP page is read as XML because of a declaration that follows other markup.
    for (const auto &c : paths) {
        auto r = measure(QString::fromUtf8(c.source), c.mime);
        int xmlUrls = 0;
        for (const auto &l : r->host.links)
            xmlUrls += l.second == lsXMLUrl;
        EXPECT_EQ(xmlUrls, c.asXml ? 1 : 0) << c.source;
        EXPECT_EQ(r->m.TitleLength == -1, c.asXml) << c.source;
    }

    // A style sheet: url() targets, and no page counters.
    auto css = measure("body{background:url(img/bg.png)}", "text/css");
    EXPECT_TRUE(css->m.Completed);
    EXPECT_FALSE(css->m.PageCountersDue);
    ASSERT_EQ(css->host.links.size(), 1u);
    EXPECT_EQ(css->host.links[0].second, lsCSSUrl);

    // Too deep, plain text, SVG: not analysed at all.
    TCrawlRunSettings shallow;
    shallow.MaxURLLevel = 1;
    // Level 2 is beyond MaxURLLevel 1, so the page is skipped.
    EXPECT_FALSE(measure("<a href=\"x\">x</a>", "text/html", shallow, 2)->m.Completed);
    EXPECT_FALSE(measure("hello", "text/plain")->m.Completed);
    EXPECT_FALSE(measure("<svg/>", "image/svg+xml")->m.Completed);
}

TEST(CrawlPageMeasure, TagUseAndCheckPoints)
{
    TCrawlRunSettings s;
    s.HTMLTagList = {"<A ", "<TABLE"};
    s.CSSTagList = {"color"};
    auto r = measure("<p style=\"color:red\"><a href=\"/1\">1</a><a href=\"/2\">2</a></p>", "text/html", s);
    // Each entry reads count#|DTCS|#name#|DTS|#. "<TABLE" has no entry because its count is zero.
    EXPECT_EQ(r->m.HTMLTagList, QStringList{"2#|DTCS|#<A >#|DTS|#"});
    EXPECT_EQ(r->m.CSSTagList, QStringList{"1#|DTCS|#color#|DTS|#"});
    EXPECT_EQ(r->m.ARows.size(), 2u);
    // Either list alone is counted; a list whose switch is off is not.
    TCrawlRunSettings cssOnly = s;
    cssOnly.HTMLTagList.clear();
    EXPECT_EQ(measure("<p style=\"COLOR:red\">x</p>", "text/html", cssOnly)->m.CSSTagList,
              QStringList{"1#|DTCS|#color#|DTS|#"});
    // CSSTagAnalysis false stops CSS counting even though CSSTagList still holds "color".
    cssOnly.CSSTagAnalysis = false;
    EXPECT_TRUE(measure("<p style=\"color:red\">x</p>", "text/html", cssOnly)->m.CSSTagList.isEmpty());
    TCrawlRunSettings htmlOnly = s;
    htmlOnly.CSSTagAnalysis = false;
    EXPECT_EQ(measure("<A href=\"/1\">1</A>", "text/html", htmlOnly)->m.HTMLTagList,
              QStringList{"1#|DTCS|#<A >#|DTS|#"});

    // Every opening of a tag counts, with or without attributes, in any letter case;
    // a longer name sharing the start ("<PRE", "<TBODY", "<BR") does not.
    TCrawlRunSettings all;
    all.HTMLTagList = {"<P ", "<TD ", "<TITLE ", "<B ", "<BODY "};
    auto page = measure("<html><head><title>t</title></head><BODY class=\"x\"><p>one</p><P>two<br/></P>"
                        "<p\nclass=\"c\">three</p><pre>x</pre><table><tbody><tr><td>1</td><td a=\"1\">2</td>"
                        "</tr></tbody></table><b>b</b><p/></body></html>",
                        "text/html", all);
    // "<p" followed by a newline or "/" counts, while "<pre", "<tbody" and "<br/" do not. Entries
    // are not in list order: the single-count tags come first by name, then TD with 2 and P with
    // 4.
    EXPECT_EQ(page->m.HTMLTagList,
              QStringList({"1#|DTCS|#<B >#|DTS|#", "1#|DTCS|#<BODY >#|DTS|#", "1#|DTCS|#<TITLE >#|DTS|#",
                           "2#|DTCS|#<TD >#|DTS|#", "4#|DTCS|#<P >#|DTS|#"}));

    // Counted as in the upper-cased page, also where a character outside ASCII
    // upper-cases into ASCII ("ß" into "SS", dotless "ı" into "I", "ﬁ" into "FI") and
    // where one folds into ASCII without upper-casing into it (the Kelvin sign).
    const struct
    {
        const char *source;
        int div, strasse, kerning, fixed;
    } letters[] = {
        {"<div>x</div><DIV class=\"strasse\">", 2, 1, 0, 0},
        {"<dıv>x</dıv><p style=\"font:straße\">", 1, 1, 0, 0},
        {"<p style=\"\u212Aerning:1;kerning:2\">", 0, 0, 1, 0},
        {"<p class=\"ﬁxed\">\u00A0<div\u00A0id=\"a\">", 1, 0, 0, 1},
        {"<p>\U0001F600 ΐ</p><div>STRASSE</div>", 1, 1, 0, 0},
    };
    TCrawlRunSettings caseRules;
    caseRules.HTMLTagList = {"<DIV "};
    caseRules.CSSTagList = {"strasse", "kerning", "fixed"};
    // Each row gives the expected count for every name. A zero count must leave no entry at all.
    for (const auto &c : letters) {
        auto r = measure(QString::fromUtf8(c.source), "text/html", caseRules);
        QStringList html, css;
        if (c.div)
            html << QStringLiteral("%1#|DTCS|#<DIV >#|DTS|#").arg(c.div);
        for (const auto &[n, name] : {std::pair{c.strasse, "strasse"}, {c.kerning, "kerning"}, {c.fixed, "fixed"}})
            if (n)
                css << QStringLiteral("%1#|DTCS|#%2#|DTS|#").arg(n).arg(QLatin1String(name));
        EXPECT_EQ(r->m.HTMLTagList, html) << c.source;
        EXPECT_EQ(r->m.CSSTagList, css) << c.source;
    }

    auto stopped = std::make_unique<Measured>();
    stopped->host.stopAfterProgress = 25; // asked to end after the A pass
    TPageInput in{"http://example.org/", "text/html", "<a href=\"/1\">1</a><img src=\"a.png\">", 0};
    // A stop signalled through Terminated makes AnalysePage return false and leaves Completed
    // false.
    EXPECT_FALSE(AnalysePage(in, TCrawlRunSettings{}, stopped->parser, stopped->host, stopped->m));
    EXPECT_FALSE(stopped->m.Completed);
}

TEST(CrawlPageMeasure, ImagesCountByAltAndTitle)
{
    TCrawlRunSettings s;
    auto r = measure("<img src=\"a.png\" alt=\"\"><img src=\"b.png\"><img src=\"c.png\" ALT=\"x\" TITLE=\"x\">"
                     "<img src=\"d.png\" alt=\"a long enough alt\">",
                     "text/html", s);
    // Attribute names match in any letter case, and an empty alt counts as missing. So a and b
    // lack alt (2), and a, b and d lack title (3). c is the one with alt and title identical and
    // the alt too short, and c and d are the two with alt.
    EXPECT_EQ(r->m.ImgWithoutAlt, 2);
    EXPECT_EQ(r->m.ImgWithoutTitle, 3);
    EXPECT_EQ(r->m.ImgWithoutAltAndTitle, 1) << "only the image without either attribute";
    EXPECT_EQ(r->m.ImgWithAltAndTitle, 1);
    EXPECT_EQ(r->m.ImgIdenticalAltAndTitle, 1);
    EXPECT_EQ(r->m.ImgWithAlt, 2);
    EXPECT_EQ(r->m.ImgTooShortAlt, 1);
    ASSERT_EQ(r->m.IMGRows.size(), 4u);
    EXPECT_EQ(r->m.IMGRows[2].Alt, QString("x"));

    // With SaveExtImageInfoInDB off, the image measures and rows are skipped, yet FURLSWITHIMAGES
    // still counts the page.
    s.SaveExtImageInfoInDB = false;
    auto off = measure("<img src=\"b.png\">", "text/html", s);
    EXPECT_EQ(off->m.ImgWithoutAlt, 0);
    EXPECT_TRUE(off->m.IMGRows.empty());
    auto g = pageCounters(*off, s);
    EXPECT_EQ(g.FURLSWITHIMAGES, 1);
    EXPECT_EQ(g.FIMAGELINKSWITHOUTALTTAG, 0);
}

TEST(CrawlPageMeasure, HeadingsDuplicatesAndLengths)
{
    TCrawlRunSettings s;
    // Minimum length 5 for h1 makes both three-letter h1 headings too short: 2 headings on 1 URL.
    s.HeadingMinLength[1] = 5;
    auto r = measure("<h1>abc</h1><h1>xyz</h1><h2>Home</h2><h2>home</h2><h3>Home page</h3>", "text/html", s);
    auto g = pageCounters(*r, s);
    EXPECT_EQ(g.FTOSHORTH1TAGS, 2);
    EXPECT_EQ(g.FURLSWITHTOSHORTH1TAG, 1);
    // "Home" and "home" make the h2 duplicate, so the comparison ignores letter case. "abc" and
    // "xyz" differ, so there is no h1 duplicate. There is no h4, so FURLSWITHOUTH4TAG is 1.
    EXPECT_EQ(g.FURLSWITHDUPLICATEH2TAG, 1);
    EXPECT_EQ(g.FURLSWITHDUPLICATEH1TAG, 0);
    EXPECT_EQ(g.FURLSWITHDUPLICATEHTAGS, 1);
    EXPECT_EQ(g.FURLSWITHH1TAG, 1);
    EXPECT_EQ(g.FH2TAGS, 2);
    EXPECT_EQ(g.FURLSWITHOUTH4TAG, 1);
    EXPECT_EQ(r->m.HRows.size(), 5u);

    // With SaveExtHTagInfoInDB off, the h1 is still counted as present, but length, duplicates and
    // HTagList are skipped, even for two identical headings.
    s.SaveExtHTagInfoInDB = false;
    auto off = measure("<h1>abc</h1><h1>abc</h1>", "text/html", s);
    auto g2 = pageCounters(*off, s);
    EXPECT_EQ(g2.FURLSWITHH1TAG, 1);
    EXPECT_EQ(g2.FTOSHORTH1TAGS, 0);
    EXPECT_EQ(g2.FURLSWITHDUPLICATEH1TAG, 0);
    EXPECT_TRUE(off->m.HTagList.isEmpty());
}

TEST(CrawlPageMeasure, RobotsFamilies)
{
    // Per robots content: whether a robots tag is counted, then the index, follow, noindex and
    // nofollow counts.
    struct Case { const char *tag; qint64 with, index, follow, noindex, nofollow; };
    // "INDEX,FOLLOW" counts as a robots tag but adds to no family, while the lower-case form adds
    // to both. With "noindex, index" only noindex counts. No case has a googlebot meta, so
    // FURLSWITHOUTGOOGLEBOTSTAG is 1 each time.
    const Case cases[] = {
        {"noindex, nofollow", 1, 0, 0, 1, 1},
        {"INDEX,FOLLOW", 1, 0, 0, 0, 0},
        {"index, follow", 1, 1, 1, 0, 0},
        {"noindex, index", 1, 0, 0, 1, 0},
    };
    for (const Case &c : cases) {
        auto r = measure(QString("<meta name=\"robots\" content=\"%1\">").arg(c.tag));
        auto g = pageCounters(*r);
        EXPECT_EQ(g.FURLSWITHROBOTSTAG, c.with) << c.tag;
        EXPECT_EQ(g.FURLSWITHROBOTSTAGINDEX, c.index) << c.tag;
        EXPECT_EQ(g.FURLSWITHROBOTSTAGFOLLOW, c.follow) << c.tag;
        EXPECT_EQ(g.FURLSWITHROBOTSTAGNOINDEX, c.noindex) << c.tag;
        EXPECT_EQ(g.FURLSWITHROBOTSTAGNOFOLLOW, c.nofollow) << c.tag;
        EXPECT_EQ(g.FURLSWITHOUTGOOGLEBOTSTAG, 1);
    }
}

TEST(CrawlPageMeasure, LinksCookiesAndFeedsInPageCounters)
{
    auto r = measure("<p>text</p>");
    TPageCounterInput in;
    in.URL = "http://example.org/?x=rss";
    in.RawHeader = "Content-Type: text/html\r\nSet-Cookie: a=1";
    in.InternalLinks = 3;
    in.ExternalLinks = 1;
    in.Redirected = true;
    // The page has no feed link, so FNEWSFEEDURLS comes from the "rss" in the URL. The Set-Cookie
    // line counts the cookie, Redirected counts the redirect, and with no title or canonical tag
    // on the page, both of those "without" counters are 1.
    auto g = pageCounters(*r, {}, in);
    EXPECT_EQ(g.FURLSWITHLINKS, 1);
    EXPECT_EQ(g.FURLSWITHINTERNALANDEXTERNALLINKS, 1);
    EXPECT_EQ(g.FINTERNALLINKS, 3);
    EXPECT_EQ(g.FEXTERNALLINKS, 1);
    EXPECT_EQ(g.FNEWSFEEDURLS, 1);
    EXPECT_EQ(g.FURLSUSINGCOOKIES, 1);
    EXPECT_EQ(g.FREDIRECTEDURLS, 1);
    EXPECT_EQ(g.FURLSWITHCONTENT, 1);
    EXPECT_EQ(g.FURLSWITHOUTTITLETAG, 1);
    EXPECT_EQ(g.FNOCANONICALURLS, 1);
}

TEST(CrawlPageMeasure, FinalCountersByStatusAndType)
{
    struct Case { int status, location; const char *mime; qint64 TGlobalAnalysisCounters::*family; };
    using C = TGlobalAnalysisCounters;
    // The file family follows the MIME type whatever the status, so a 404 HTML page still counts
    // as HTML. SVG counts as XML here and as an image below.
    const Case cases[] = {
        {404, 0, "text/html", &C::FHTMLFILES},
        {200, 0, "text/xml", &C::FXMLFILES},
        {200, 0, "application/javascript", &C::FJSFILES},
        {200, 0, "image/svg+xml", &C::FXMLFILES},
        {200, 0, "application/zip", &C::FOTHERFILES},
        {200, 0, "text/css", &C::FCSSFILES},
    };
    for (const Case &c : cases) {
        C g;
        AddFinalCounters(g, c.status, c.location, c.mime, "", 0);
        EXPECT_EQ(g.*c.family, 1) << c.mime;
        EXPECT_EQ(g.FINTERNALURLS, 1);
    }
    C g;
    // " gzip " with spaces around it still counts as compressed, and a last value of 43000.5
    // counts a last-updated tag.
    AddFinalCounters(g, 404, 0, "text/html", " gzip ", 43000.5);
    EXPECT_EQ(g.FHTTP4URLS, 1);
    EXPECT_EQ(g.FCOMPRESSEDURLS, 1);
    EXPECT_EQ(g.FURLSWITHLASTUPDATEDTAG, 1);
    C ext;
    // Location 1 counts the URL as external and leaves the HTML, internal and compressed counts at
    // 0, even with gzip.
    AddFinalCounters(ext, 200, 1, "text/html", "gzip", 1);
    EXPECT_EQ(ext.FEXTERNALURLS, 1);
    EXPECT_EQ(ext.FHTTP2URLS, 1);
    EXPECT_EQ(ext.FHTMLFILES + ext.FINTERNALURLS + ext.FCOMPRESSEDURLS, 0);
    C svg;
    AddFinalCounters(svg, 200, 0, "image/svg+xml", "", 0);
    EXPECT_EQ(svg.FIMAGEURLS, 1);
}

TEST(CrawlPageMeasure, TextHelpers)
{
    // An empty string gives -1. Empty items between commas are skipped, so " , " gives 0 and "seo,
    // crawler,, site" gives 3. A comma inside double quotes does not split.
    EXPECT_EQ(pagetext::CountListItems(""), -1);
    EXPECT_EQ(pagetext::CountListItems("seo"), 1);
    EXPECT_EQ(pagetext::CountListItems("seo, crawler"), 2);
    EXPECT_EQ(pagetext::CountListItems(" , "), 0);
    EXPECT_EQ(pagetext::CountListItems("seo, crawler,, site"), 3);
    EXPECT_EQ(pagetext::CountListItems("\"a,b\", c"), 2);
    QString found;
    // "seo" appears twice in the keyword list and once in the text, so the count is 2 and found
    // records "seo" with 2. An empty keyword list gives -1.
    EXPECT_EQ(pagetext::FindKeywordsInText("seo, crawler, seo", "a seo tool", found), 2);
    EXPECT_EQ(found, QString("seo#|TCS|#2#|TS|#"));
    EXPECT_EQ(pagetext::FindKeywordsInText("", "x", found), -1);
    EXPECT_EQ(pagetext::CountSubstring("<A ", "<A <B <A "), 2);
    // Matches do not overlap: after "aa" is found in "aaa", only one "a" is left.
    EXPECT_EQ(pagetext::CountSubstring("aa", "aaa"), 1);
}
