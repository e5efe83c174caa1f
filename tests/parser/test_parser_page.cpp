// A realistic page with golden counters and element lists.
#include "parser/parser32.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

namespace {

QString q(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

QString samplePage()
{
    return QString::fromUtf8(ovl::test::readFile(QStringLiteral(OVL_PARSER_DATA "/sample.html")));
}

// One row per expected element, in list order. attrs holds key/value pairs in the order the
// element's Attrs should list them.
struct Expected
{
    TTagType type;
    bool inHead, inBody;
    const char *name, *orig, *content;
    std::vector<std::pair<const char *, const char *>> attrs;
};

// The sizes are asserted before the loop, so indexing never runs past either vector. SCOPED_TRACE
// labels each failure with the element's original text.
void expectElements(const TParsedElementList &list, const std::vector<Expected> &expected)
{
    ASSERT_EQ(list.size(), expected.size());
    for (size_t i = 0; i < list.size(); ++i) {
        const TParsedElement &e = *list[i];
        const Expected &x = expected[i];
        SCOPED_TRACE(x.orig);
        EXPECT_EQ(e.TagType, x.type);
        EXPECT_EQ(e.TagInHead, x.inHead);
        EXPECT_EQ(e.TagInBody, x.inBody);
        EXPECT_EQ(e.TagName, q(x.name));
        EXPECT_EQ(e.TagOrig, q(x.orig));
        EXPECT_EQ(e.TagContent, q(x.content));
        // The attribute count is asserted before the inner loop for the same bounds reason. A
        // failed ASSERT returns from this helper only, so the elements after it are left
        // unchecked.
        ASSERT_EQ(size_t(e.Attrs.size()), x.attrs.size());
        for (size_t k = 0; k < x.attrs.size(); ++k) {
            EXPECT_EQ(e.Attrs[qsizetype(k)].Key, q(x.attrs[k].first));
            EXPECT_EQ(e.Attrs[qsizetype(k)].Value, q(x.attrs[k].second));
        }
    }
}

// The last characters of the sample page. Elements that are never closed run to the end of the
// page, so their expected texts end with this tail.
const char *const kPageTail = "<![CDATA[ x > y ]]>\n<video src=\"/media/film.mp4\"></video>\n</BODY>\n</HTML>\n";

} // namespace

// These are golden values for sample.html. SourceCodeSize 597 is CompleteSize 797 minus
// ContentSize 200. The ratio is content over complete in percent: 200 / 797 * 100, about 25.09.
TEST(SamplePage, Counters)
{
    const QString page = samplePage();
    ASSERT_EQ(page.size(), 797);
    TParser32 p;
    p.ParseHTML(page);
    EXPECT_EQ(p.ParserResultStatus, prOK);
    EXPECT_EQ(p.SourceCode, page);
    EXPECT_EQ(p.CompleteSize, 797);
    EXPECT_EQ(p.ContentSize, 200);
    EXPECT_EQ(p.CleanedContentSize, 141);
    EXPECT_EQ(p.SourceCodeSize, 597);
    EXPECT_DOUBLE_EQ(p.ContentSourceRatio, 200.0 / 797.0 * 100.0);
    EXPECT_EQ(p.CommentCount, 1);
    EXPECT_EQ(p.CDATACount, 1);
    EXPECT_EQ(p.DTDCount, 0);
    EXPECT_EQ(p.PHPCount, 0);
    EXPECT_EQ(p.XMLCount, 0);
    EXPECT_EQ(p.IMGCount, 1);
    EXPECT_EQ(p.VIDEOCount, 2); // ".mp4" and the VIDEO tag
    EXPECT_EQ(p.DOCTypeCount, 1);
    EXPECT_EQ(p.MetaCount, 2);
    EXPECT_EQ(p.HTotal, 2);
    EXPECT_EQ(p.HCount, 0);
    EXPECT_EQ(p.H1Count, 1);
    EXPECT_EQ(p.H2Count, 1);
    EXPECT_EQ(p.H3Count + p.H4Count + p.H5Count + p.H6Count, 0);
    EXPECT_EQ(p.ScriptCount, 1);
    EXPECT_EQ(p.StyleCount, 0);
    EXPECT_EQ(p.TitleCount, 1);
    EXPECT_EQ(p.BaseCount, 0);
    // 19 is the sum of the counters in the word string checked below. Seventeen distinct words are
    // listed, and only Café and Sonne appear twice.
    EXPECT_EQ(p.WordCount, 19);
    EXPECT_EQ(p.CharCount, 125);
    EXPECT_TRUE(p.IsHeaderSection);
    EXPECT_TRUE(p.IsBodySection);
}

TEST(SamplePage, ContentAndWords)
{
    TParser32 p;
    p.ParseHTML(samplePage());
    // The script's "</a>" and the comment's ">" leave no trace in the text.
    EXPECT_EQ(p.Content, QStringList({q("Café Sonne – Startseite"), q("Willkommen im Café Sonne"),
                                      q("Frischer Kaffee, Kuchen & mehr."), q("Täglich geöffnet."),
                                      q("Speisekarte"), q("Öffnungszeiten"), q("Mo–Fr 8–18 Uhr"),
                                      q("Kontakt")}));
    // Each distinct word is followed by #|TCS|#, its count and #|TS|#. Punctuation is dropped, so
    // "Kaffee," counts as Kaffee and "mehr." as mehr, while a lone "–" or "&" is no word at all.
    // Öffnungszeiten comes last in this order.
    EXPECT_EQ(p.CreateDifferentWordsListString(),
              q("8–18#|TCS|#1#|TS|#Café#|TCS|#2#|TS|#Frischer#|TCS|#1#|TS|#geöffnet#|TCS|#1#|TS|#"
                "im#|TCS|#1#|TS|#Kaffee#|TCS|#1#|TS|#Kontakt#|TCS|#1#|TS|#Kuchen#|TCS|#1#|TS|#"
                "mehr#|TCS|#1#|TS|#Mo–Fr#|TCS|#1#|TS|#Sonne#|TCS|#2#|TS|#Speisekarte#|TCS|#1#|TS|#"
                "Startseite#|TCS|#1#|TS|#Täglich#|TCS|#1#|TS|#Uhr#|TCS|#1#|TS|#"
                "Willkommen#|TCS|#1#|TS|#Öffnungszeiten#|TCS|#1#|TS|#"));
}

// The third anchor and the h2 are never closed, so each one's TagOrig runs to the end of the page.
// In TagContent the newlines become single spaces. Attribute keys come out lowercased (HREF
// becomes href) and their values have entities decoded, while TagOrig and TagContent keep entities
// as written, such as Caf&eacute;.
TEST(SamplePage, Elements)
{
    TParser32 p;
    p.ParseHTML(samplePage());
    // Held as std::string so it can be joined to literals. Each ("..." + tail).c_str() temporary
    // lives until the enclosing expectElements call returns, which is as long as the pointer is
    // read.
    const std::string tail = kPageTail;

    expectElements(p.ParsedATagList,
                   {
                       {ttATag, true, true, "",
                        "<A HREF=\"/speisekarte.html\" title=\"Speisekarte &amp; Preise\">Speisekarte</A>",
                        "Speisekarte",
                        {{"href", "/speisekarte.html"}, {"title", "Speisekarte & Preise"}}},
                       {ttATag, true, true, "",
                        "<a href='/galerie/'><img src=\"/img/logo.png\" alt=\"Logo &quot;Sonne&quot;\" "
                        "width=120></a>",
                        "<img src=\"/img/logo.png\" alt=\"Logo &quot;Sonne&quot;\" width=120>",
                        {{"href", "/galerie/"}}},
                       // Left open: runs to the end of the page.
                       {ttATag, true, true, "", ("<a href=/kontakt>Kontakt\n" + tail).c_str(),
                        "Kontakt <![CDATA[ x > y ]]> <video src=\"/media/film.mp4\"></video> </BODY> </HTML>",
                        {{"href", "/kontakt"}}},
                   });
    expectElements(p.ParsedIMGTagList,
                   {{ttImgTag, true, true, "",
                     "<img src=\"/img/logo.png\" alt=\"Logo &quot;Sonne&quot;\" width=120>", "",
                     {{"src", "/img/logo.png"}, {"alt", "Logo \"Sonne\""}, {"width", "120"}}}});
    expectElements(p.ParsedMETATagList,
                   {
                       {ttMETATag, true, false, "", "<meta charset=utf-8>", "", {{"charset", "utf-8"}}},
                       {ttMETATag, true, false, "",
                        "<META NAME=\"description\" CONTENT='Caf&eacute; &amp; Bar in Berlin'>", "",
                        {{"name", "description"}, {"content", "Café & Bar in Berlin"}}},
                   });
    expectElements(p.ParsedLinkTagList,
                   {{ttLinkTag, true, false, "", "<link rel=\"stylesheet\" href=\"/css/site.css\">", "",
                     {{"rel", "stylesheet"}, {"href", "/css/site.css"}}}});
    expectElements(p.ParsedHTagList,
                   {
                       {ttH1Tag, true, true, "H1", "<h1 id=\"top\">Willkommen im Caf&eacute; Sonne</h1>",
                        "Willkommen im Caf&eacute; Sonne", {{"id", "top"}}},
                       {ttH2Tag, true, true, "H2",
                        ("<h2>Öffnungszeiten\n<p>Mo&ndash;Fr 8&ndash;18 Uhr\n<a href=/kontakt>Kontakt\n" + tail)
                            .c_str(),
                        "Öffnungszeiten <p>Mo&ndash;Fr 8&ndash;18 Uhr <a href=/kontakt>Kontakt <![CDATA[ x > y ]]> "
                        "<video src=\"/media/film.mp4\"></video> </BODY> </HTML>",
                        {}},
                   });
    // The doctype's TagOrig is just "html", and it counts as neither in the head nor in the body.
    expectElements(p.ParsedMajorTagsList,
                   {
                       {ttDOCTypeTag, false, false, "doctype", "html", "html", {}},
                       {ttTitleTag, true, false, "title", "<title>Caf&eacute; Sonne &ndash; Startseite</title>",
                        "Caf&eacute; Sonne &ndash; Startseite", {}},
                   });
}

// The second parse must drop the first page's anchors, meta count and words. Parsing the sample
// again must reproduce the values of a fresh run, such as content size 200 and three anchors.
TEST(SamplePage, ParserIsReusedAcrossPages)
{
    TParser32 p;
    p.ParseHTML(samplePage());
    p.ParseHTML(q("<p>Other</p>"));
    EXPECT_EQ(p.Content, QStringList({"Other"}));
    EXPECT_EQ(p.WordCount, 1);
    EXPECT_EQ(p.DifferentWordsList.Count(), 1);
    EXPECT_TRUE(p.ParsedATagList.empty());
    EXPECT_EQ(p.MetaCount, 0);
    p.ParseHTML(samplePage());
    EXPECT_EQ(p.ContentSize, 200);
    EXPECT_EQ(p.ParsedATagList.size(), 3u);
}
