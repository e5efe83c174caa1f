// The scanner's documented cases, one table per concern.
#include "parser/parser32.h"

#include <gtest/gtest.h>

namespace {

// Test literals are UTF-8; fromUtf8 keeps their non-ASCII characters as written.
QString q(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

struct Counters
{
    // Filled by brace order in the cases below: words, chars, different words, content size,
    // cleaned size.
    std::int64_t words, chars, different, content, cleaned;
};

struct TextCase
{
    const char *source;
    std::vector<const char *> content;
    Counters expected;
};

} // namespace

// A new parser reports prNone until its first parse. A null source still ends in prOK with every
// size zero, and the ratio is 0 rather than a division by zero.
TEST(ParseHTML, EmptySourceGivesNothingButOk)
{
    TParser32 p;
    EXPECT_EQ(p.ParserResultStatus, prNone);
    p.ParseHTML(QString());
    EXPECT_EQ(p.ParserResultStatus, prOK);
    EXPECT_EQ(p.CompleteSize, 0);
    EXPECT_EQ(p.ContentSize, 0);
    EXPECT_EQ(p.SourceCodeSize, 0);
    EXPECT_EQ(p.ContentSourceRatio, 0.0);
    EXPECT_EQ(p.WordCount, 0);
    EXPECT_TRUE(p.Content.isEmpty());
    EXPECT_TRUE(p.DifferentWordsList.IsEmpty());
    EXPECT_TRUE(p.ParsedATagList.empty());
    EXPECT_TRUE(p.ParsedMajorTagsList.empty());
}

TEST(ParseHTML, TextRunsWordsAndCharacters)
{
    // ContentSize counts source text before entity conversion and CleanedContentSize counts the
    // kept runs after it. In "caf&eacute; &amp; bar" that is 21 against the 10 of the converted
    // run. The three blank runs give 1 + 1 + 4 = 6 content and 0 cleaned. CharCount leaves out
    // separators: "Hello, hello, HELLO." is 20 long but counts 15.
    const TextCase cases[] = {
        {"<p>Hello world</p>", {"Hello world"}, {2, 10, 2, 11, 11}},
        // "-" is no separator but starts no word, and does not join "Jerry".
        {"Tom - Jerry", {"Tom - Jerry"}, {2, 9, 2, 11, 11}},
        {"Hello, hello, HELLO.", {"Hello, hello, HELLO."}, {3, 15, 1, 20, 20}},
        // é starts no word but its characters count; ü and _ start words.
        {"\xC3\xA9" "clair", {"\xC3\xA9" "clair"}, {0, 6, 0, 6, 6}},
        {"\xC3\xBC" "ber _id", {"\xC3\xBC" "ber _id"}, {2, 7, 2, 8, 8}},
        // Runs that fold to nothing, a blank or a TAB are dropped but counted as content.
        {"<b> </b><i>\t</i><u>\r\n  </u>", {}, {0, 0, 0, 6, 0}},
        // Entities are converted before counting.
        {"caf&eacute; &amp; bar", {"caf\xC3\xA9 & bar"}, {2, 8, 2, 21, 10}},
        // The anchor text is page content; A, H and TITLE inner text is scanned again.
        {"<a href=\"/\">Title page</a>", {"Title page"}, {2, 9, 2, 10, 10}},
        {"<script>var a = '<p>text</p>';</script>x", {"x"}, {1, 1, 1, 1, 1}},
        {"<style>p { color: red }</style>x", {"x"}, {1, 1, 1, 1, 1}},
    };
    for (const TextCase &c : cases) {
        SCOPED_TRACE(c.source);
        TParser32 p;
        p.ParseHTML(q(c.source));
        QStringList content;
        for (const char *line : c.content)
            content << q(line);
        EXPECT_EQ(p.Content, content);
        EXPECT_EQ(p.WordCount, c.expected.words);
        EXPECT_EQ(p.CharCount, c.expected.chars);
        EXPECT_EQ(p.DifferentWordsList.Count(), c.expected.different);
        EXPECT_EQ(p.ContentSize, c.expected.content);
        EXPECT_EQ(p.CleanedContentSize, c.expected.cleaned);
        // This holds in every case: markup size is the complete size minus the content size.
        EXPECT_EQ(p.SourceCodeSize, p.CompleteSize - p.ContentSize);
    }
}

// 18 characters in all, 11 of them content, so 7 of markup. The ratio divides content by the
// complete size (11 / 18 × 100 ≈ 61.1), not by SourceCodeSize.
TEST(ParseHTML, SizesAndRatio)
{
    TParser32 p;
    p.ParseHTML(q("<p>Hello world</p>"));
    EXPECT_EQ(p.CompleteSize, 18);
    EXPECT_EQ(p.SourceCodeSize, 7);
    EXPECT_DOUBLE_EQ(p.ContentSourceRatio, 11.0 / 18.0 * 100.0);
}

// Words compare without case. Hello, hello and HELLO become one entry spelled as first seen, with
// counter 3, and the list is ordered without case, so banana sits between Apple and Hello. IndexOf
// also ignores case, so WORLD finds world at index 3, while WordCount counts every occurrence (7).
TEST(ParseHTML, WordListIsSortedWithoutCaseAndKeepsFirstSpelling)
{
    TParser32 p;
    p.ParseHTML(q("Hello, hello, HELLO. world Apple banana APPLE"));
    ASSERT_EQ(p.DifferentWordsList.Count(), 4);
    EXPECT_EQ(p.DifferentWordsList.ToStringList(), QStringList({"Apple", "banana", "Hello", "world"}));
    EXPECT_EQ(p.DifferentWordsList.Counter(0), 2);
    EXPECT_EQ(p.DifferentWordsList.Counter(2), 3);
    EXPECT_EQ(p.DifferentWordsList.IndexOf(u"WORLD"), 3);
    EXPECT_EQ(p.WordCount, 7);
}

TEST(ParseHTML, WordListEncoding)
{
    TParser32 p;
    p.ParseHTML(q("Hello world hello HELLO"));
    // Each entry is the word, "#|TCS|#", its count and "#|TS|#", in list order. After Reset the
    // list is empty and the string is too.
    EXPECT_EQ(p.CreateDifferentWordsListString(), q("Hello#|TCS|#3#|TS|#world#|TCS|#1#|TS|#"));
    p.Reset();
    EXPECT_EQ(p.CreateDifferentWordsListString(), QString());
}

TEST(ParseHTML, VideoExtensionsAndVideoTags)
{
    struct Case
    {
        const char *source;
        std::int64_t videos;
    };
    const Case cases[] = {
        {"video.mp4 clip.mpeg", 3},          // ".mpeg" also counts as ".mpe"
        {"video.mp4 clip.mpeg <video>", 4},
        {"A.MOV b.WebM c.qt d.txt", 3},      // letter case does not matter
        {"<VIDEO src=x.avi></video>", 2},   // the closing tag is no VIDEO tag
        {"no videos here.", 0},
    };
    // Extension hits anywhere in the source, attribute values included, add to opening VIDEO tags.
    // For example, "<VIDEO src=x.avi></video>" is one tag plus one extension, giving 2.
    for (const Case &c : cases) {
        TParser32 p;
        p.ParseHTML(q(c.source));
        EXPECT_EQ(p.VIDEOCount, c.videos) << c.source;
    }
}

TEST(ParseHTML, MarkupConstructsAndTheirCounters)
{
    struct Case
    {
        const char *source;
        std::int64_t comments, cdata, dtd, php, xml;
        std::vector<const char *> content;
    };
    // An unclosed comment swallows the rest of the text, so nothing after it is content.
    // "<!ELEMENT" counts as a DTD and "<?PHP" matches without case. "<?other" is skipped without
    // touching any counter.
    const Case cases[] = {
        {"<!-- a > b -->after", 1, 0, 0, 0, 0, {"after"}},
        {"<!-- unclosed <p>all of this</p>", 1, 0, 0, 0, 0, {}},
        {"<!---->x", 1, 0, 0, 0, 0, {"x"}},
        {"<![CDATA[ a > b ]]>after", 0, 1, 0, 0, 0, {"after"}},
        {"<!ELEMENT x>after", 0, 0, 1, 0, 0, {"after"}},
        {"<?xml version=\"1.0\"?>after", 0, 0, 0, 0, 1, {"after"}},
        {"<?PHP echo '>'; ?>after", 0, 0, 0, 1, 0, {"after"}},
        {"<?other x>after", 0, 0, 0, 0, 0, {"after"}},
        // A bare "<!>", "<?>" or "<>" ends at its own ">".
        {"<!>after", 0, 0, 1, 0, 0, {"after"}},
        {"<?>after", 0, 0, 0, 0, 0, {"after"}},
        {"<>after<p>", 0, 0, 0, 0, 0, {"after"}},
        // An unknown tag resumes at the next "<" when that comes first.
        {"<b<i>x</i>", 0, 0, 0, 0, 0, {"x"}},
    };
    // Each case uses a new parser, so counters from earlier sources cannot add up.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.source);
        TParser32 p;
        p.ParseHTML(q(c.source));
        EXPECT_EQ(p.CommentCount, c.comments);
        EXPECT_EQ(p.CDATACount, c.cdata);
        EXPECT_EQ(p.DTDCount, c.dtd);
        EXPECT_EQ(p.PHPCount, c.php);
        EXPECT_EQ(p.XMLCount, c.xml);
        QStringList content;
        for (const char *line : c.content)
            content << q(line);
        EXPECT_EQ(p.Content, content);
    }
}

TEST(ParseHTML, Doctype)
{
    TParser32 p;
    // Both TagContent and TagOrig hold only the trimmed text between the keyword and ">", not the
    // whole tag.
    p.ParseHTML(q("<!DOCTYPE html>"));
    EXPECT_EQ(p.DOCTypeCount, 1);
    ASSERT_EQ(p.ParsedMajorTagsList.size(), 1u);
    const TParsedElement &d = *p.ParsedMajorTagsList[0];
    EXPECT_EQ(d.TagType, ttDOCTypeTag);
    EXPECT_EQ(d.TagName, "doctype");
    EXPECT_EQ(d.TagContent, "html");
    EXPECT_EQ(d.TagOrig, "html");

    // Line breaks and the leading blank inside the declaration are trimmed. Reusing the parser
    // also shows that a second ParseHTML replaces the first parse's lists, since the size is 1
    // again.
    p.ParseHTML(q("<!doctype\n HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\"\n>x"));
    ASSERT_EQ(p.ParsedMajorTagsList.size(), 1u);
    EXPECT_EQ(p.ParsedMajorTagsList[0]->TagContent, q("HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\""));
    EXPECT_EQ(p.Content, QStringList({"x"}));

    // An empty doctype ends at its own ">" and keeps the text after it.
    p.ParseHTML(q("<!DOCTYPE>Hello<p>"));
    EXPECT_EQ(p.DOCTypeCount, 1);
    ASSERT_EQ(p.ParsedMajorTagsList.size(), 1u);
    EXPECT_EQ(p.ParsedMajorTagsList[0]->TagContent, QString());
    EXPECT_EQ(p.Content, QStringList({"Hello"}));
}

// For an anchor, TagOrig holds the whole element through its closing tag and TagContent the markup
// inside, while TagName stays empty. The nested image is found too, so one piece of source appears
// in two lists, and neither goes to the major tags list.
TEST(ParseHTML, AnchorHoldingAnImage)
{
    TParser32 p;
    p.ParseHTML(q("<a href=\"/x\"><img src=\"a.png\"></a>"));
    ASSERT_EQ(p.ParsedATagList.size(), 1u);
    const TParsedElement &a = *p.ParsedATagList[0];
    EXPECT_EQ(a.TagType, ttATag);
    EXPECT_EQ(a.TagOrig, q("<a href=\"/x\"><img src=\"a.png\"></a>"));
    EXPECT_EQ(a.TagContent, q("<img src=\"a.png\">"));
    EXPECT_EQ(a.TagName, QString());
    ASSERT_EQ(a.Attrs.size(), 1);
    EXPECT_EQ(a.Attrs[0].Key, "href");
    EXPECT_EQ(a.Attrs[0].Value, "/x");
    ASSERT_EQ(p.ParsedIMGTagList.size(), 1u);
    EXPECT_EQ(p.IMGCount, 1);
    EXPECT_EQ(p.ParsedIMGTagList[0]->TagOrig, q("<img src=\"a.png\">"));
    EXPECT_EQ(p.ParsedIMGTagList[0]->Attrs[0].Value, "a.png");
    EXPECT_TRUE(p.ParsedMajorTagsList.empty());
}

// The title goes to the major tags list and its words to the word list. Heading names come out in
// upper case (h2 gives "H2") and "</H1>" closes "<h1>". HTotal counts all three headings, while
// HCount counts only the plain "<H>".
TEST(ParseHTML, TitleAndHeadings)
{
    TParser32 p;
    p.ParseHTML(q("<title>My Page</title><h2 class=\"t\">Intro</h2><H>Plain</H><h1>One</H1>"));
    EXPECT_EQ(p.TitleCount, 1);
    ASSERT_EQ(p.ParsedMajorTagsList.size(), 1u);
    EXPECT_EQ(p.ParsedMajorTagsList[0]->TagName, "title");
    EXPECT_EQ(p.ParsedMajorTagsList[0]->TagContent, "My Page");
    EXPECT_TRUE(p.DifferentWordsList.Contains(u"My"));
    EXPECT_TRUE(p.DifferentWordsList.Contains(u"Page"));

    EXPECT_EQ(p.HTotal, 3);
    EXPECT_EQ(p.HCount, 1);
    EXPECT_EQ(p.H1Count, 1);
    EXPECT_EQ(p.H2Count, 1);
    ASSERT_EQ(p.ParsedHTagList.size(), 3u);
    const TParsedElement &h2 = *p.ParsedHTagList[0];
    EXPECT_EQ(h2.TagType, ttH2Tag);
    EXPECT_EQ(h2.TagName, "H2");
    EXPECT_EQ(h2.TagContent, "Intro");
    ASSERT_EQ(h2.Attrs.size(), 1);
    EXPECT_EQ(h2.Attrs[0].Key, "class");
    EXPECT_EQ(h2.Attrs[0].Value, "t");
    EXPECT_EQ(p.ParsedHTagList[1]->TagType, ttHTag);
    EXPECT_EQ(p.ParsedHTagList[1]->TagName, "H");
    EXPECT_EQ(p.ParsedHTagList[1]->TagContent, "Plain");
    EXPECT_EQ(p.ParsedHTagList[2]->TagName, "H1");
    EXPECT_EQ(p.ParsedHTagList[2]->TagContent, "One");
    EXPECT_EQ(p.ParsedHTagList[2]->TagOrig, "<h1>One</H1>");
}

TEST(ParseHTML, SingleTagsMetaLinkBase)
{
    // Attribute values have their entities converted while TagOrig keeps the source as written.
    // The trailing "/" adds no attribute, so the meta has exactly two. Unquoted and single-quoted
    // values are read as well, and BASE is listed among the major tags.
    TParser32 p;
    p.ParseHTML(q("<meta name=\"description\" content=\"A &amp; B\" />"
                  "<link rel=stylesheet href='/s.css'><base href=\"/root/\">"));
    EXPECT_EQ(p.MetaCount, 1);
    EXPECT_EQ(p.BaseCount, 1);
    ASSERT_EQ(p.ParsedMETATagList.size(), 1u);
    const TParsedElement &m = *p.ParsedMETATagList[0];
    EXPECT_EQ(m.TagType, ttMETATag);
    EXPECT_EQ(m.TagOrig, q("<meta name=\"description\" content=\"A &amp; B\" />"));
    ASSERT_EQ(m.Attrs.size(), 2);
    EXPECT_EQ(m.Attrs[1].Key, "content");
    EXPECT_EQ(m.Attrs[1].Value, "A & B");
    ASSERT_EQ(p.ParsedLinkTagList.size(), 1u);
    ASSERT_EQ(p.ParsedLinkTagList[0]->Attrs.size(), 2);
    EXPECT_EQ(p.ParsedLinkTagList[0]->Attrs[0].Value, "stylesheet");
    EXPECT_EQ(p.ParsedLinkTagList[0]->Attrs[1].Value, "/s.css");
    ASSERT_EQ(p.ParsedMajorTagsList.size(), 1u);
    EXPECT_EQ(p.ParsedMajorTagsList[0]->TagName, "base");
    EXPECT_EQ(p.ParsedMajorTagsList[0]->Attrs[0].Value, "/root/");

    // A tag cut off by the end of the text loses no character of its last value.
    p.ParseHTML(q("<meta name=abc"));
    ASSERT_EQ(p.ParsedMETATagList.size(), 1u);
    ASSERT_EQ(p.ParsedMETATagList[0]->Attrs.size(), 1);
    EXPECT_EQ(p.ParsedMETATagList[0]->Attrs[0].Value, "abc");
}

TEST(ParseHTML, StyleCount)
{
    TParser32 p;
    // STYLE elements, plus style=" in A, IMG, LINK, META, BASE, H and TITLE
    // element texts (an A's text holds its image, so that image counts twice).
    p.ParseHTML(q("<style>p{}</style><p style=\"x\">a</p><img style=\"b\">"
                  "<a href=x style=\"c\"><img style=\"d\"></a><h1 STYLE=\"e\">h</h1><img style='f'>"));
    // The p's style="x" adds nothing because P is not among those kinds, and style='f' is
    // single-quoted, so it does not match style=".
    EXPECT_EQ(p.StyleCount, 1 + 1 + 2 + 1);
}

TEST(ParseHTML, HeadAndBodyFlags)
{
    TParser32 p;
    // <head> and <body> set flags that later elements copy. Anchor 0 comes before both, so it has
    // neither. The title sits inside head only, and anchors 1 and 2 come after both tags.
    p.ParseHTML(q("<a href=0>0</a><head><title>t</title></head><body><a href=1>1</a></body><a href=2>2</a>"));
    ASSERT_EQ(p.ParsedATagList.size(), 3u);
    EXPECT_FALSE(p.ParsedATagList[0]->TagInHead);
    EXPECT_FALSE(p.ParsedATagList[0]->TagInBody);
    EXPECT_TRUE(p.ParsedMajorTagsList[0]->TagInHead);
    EXPECT_FALSE(p.ParsedMajorTagsList[0]->TagInBody);
    // Closing tags clear nothing.
    EXPECT_TRUE(p.ParsedATagList[1]->TagInHead);
    EXPECT_TRUE(p.ParsedATagList[1]->TagInBody);
    EXPECT_TRUE(p.ParsedATagList[2]->TagInBody);
    EXPECT_TRUE(p.IsHeaderSection);
    EXPECT_TRUE(p.IsBodySection);
    // <header> is no head tag.
    p.ParseHTML(q("<header>x</header>"));
    EXPECT_FALSE(p.IsHeaderSection);
}

TEST(ParseHTML, UnclosedElements)
{
    TParser32 p;
    // An anchor left open ends where the next anchor opens.
    p.ParseHTML(q("<a href=1>one <a href=2>two</a> rest"));
    ASSERT_EQ(p.ParsedATagList.size(), 2u);
    EXPECT_EQ(p.ParsedATagList[0]->TagOrig, q("<a href=1>one "));
    EXPECT_EQ(p.ParsedATagList[0]->TagContent, q("one "));
    EXPECT_EQ(p.ParsedATagList[1]->TagOrig, q("<a href=2>two</a>"));
    EXPECT_EQ(p.ParsedATagList[1]->TagContent, q("two"));

    // Cut off by the end of the text: runs to the end and keeps all its text.
    p.ParseHTML(q("<h3>Intro</div>"));
    ASSERT_EQ(p.ParsedHTagList.size(), 1u);
    EXPECT_EQ(p.ParsedHTagList[0]->TagOrig, q("<h3>Intro</div>"));
    EXPECT_EQ(p.ParsedHTagList[0]->TagContent, q("Intro</div>"));

    // An opening tag without ">": content and attributes from the whole text.
    p.ParseHTML(q("<a href=\"/x\" title=t"));
    ASSERT_EQ(p.ParsedATagList.size(), 1u);
    EXPECT_EQ(p.ParsedATagList[0]->TagContent, q(" href=\"/x\" title=t"));
    ASSERT_EQ(p.ParsedATagList[0]->Attrs.size(), 2);
    EXPECT_EQ(p.ParsedATagList[0]->Attrs[1].Value, "t");

    // Other kinds do not end an element: an H1 holding an H2 keeps it.
    p.ParseHTML(q("<h1>A<h2>B</h2>C</h1>"));
    ASSERT_EQ(p.ParsedHTagList.size(), 2u);
    EXPECT_EQ(p.ParsedHTagList[0]->TagContent, q("A<h2>B</h2>C"));
    EXPECT_EQ(p.ParsedHTagList[1]->TagContent, q("B"));

    // A commented-out anchor does not end the anchor around it.
    p.ParseHTML(q("<a href=1>x<!-- <a href=2> -->y</a>"));
    ASSERT_EQ(p.ParsedATagList.size(), 1u);
    EXPECT_EQ(p.ParsedATagList[0]->TagContent, q("x<!-- <a href=2> -->y"));
}

TEST(ParseHTML, LineBreaksSeparateWords)
{
    TParser32 p;
    // "\r\n" inside a run becomes one blank, so Hello and world stay two words. Line breaks at the
    // start or end of a run are dropped, while leading blanks fold to one. That gives 4 words:
    // Hello, world, indented, lead.
    p.ParseHTML(q("<p>Hello\r\nworld</p><p>\n   indented\n</p><p>  lead</p>"));
    EXPECT_EQ(p.Content, QStringList({"Hello world", "indented", " lead"}));
    EXPECT_EQ(p.WordCount, 4);

    // Attributes on lines of their own stay apart inside an anchor too.
    p.ParseHTML(q("<a\nhref=/x\nclass=y\n>\n Home\n</a>"));
    ASSERT_EQ(p.ParsedATagList.size(), 1u);
    const TParsedElement &a = *p.ParsedATagList[0];
    ASSERT_EQ(a.Attrs.size(), 2);
    EXPECT_EQ(a.Attrs[0].Value, "/x");
    EXPECT_EQ(a.Attrs[1].Value, "y");
    EXPECT_EQ(a.TagContent, " Home ");
}

TEST(ParseTagElementAttributes, NamesValuesAndQuotes)
{
    struct Case
    {
        const char *text;
        std::vector<std::pair<const char *, const char *>> attrs;
    };
    // Keys are lowercased while values keep their case, and a key without a value gets an empty
    // one. Blanks around "=" are allowed, a quote of the other kind stays inside a value, and
    // entities are converted. An unclosed quote runs to the end, and white space alone gives no
    // attribute.
    const Case cases[] = {
        {" HREF=\"/a\" data-x=1 hidden", {{"href", "/a"}, {"data-x", "1"}, {"hidden", ""}}},
        {"a = 'x y' b=\"it's\" c= z", {{"a", "x y"}, {"b", "it's"}, {"c", "z"}}},
        {"alt=\"&lt;b&gt; &amp; &quot;q&quot;\"", {{"alt", "<b> & \"q\""}}},
        {"title=\"unclosed", {{"title", "unclosed"}}},
        {"x=", {{"x", ""}}},
        {"\t\r\n", {}},
    };
    TParser32 p;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // The list starts with a stale entry, so a correct size shows that the call replaces the
        // list rather than appending to it.
        QList<TAttributeItem> attrs{{QStringLiteral("stale"), QString()}};
        p.ParseTagElementAttributes(q(c.text), attrs);
        ASSERT_EQ(size_t(attrs.size()), c.attrs.size());
        for (size_t i = 0; i < c.attrs.size(); ++i) {
            EXPECT_EQ(attrs[qsizetype(i)].Key, q(c.attrs[i].first));
            EXPECT_EQ(attrs[qsizetype(i)].Value, q(c.attrs[i].second));
        }
    }
}

TEST(PeekStrAndReadStr, StopAtTheirCharacters)
{
    // PeekStr reads from the given index until a blank, "/", ">" or the end, so "</p>" read from
    // index 1 gives an empty name.
    EXPECT_EQ(TParser32::PeekStr(u"<div class=x>", 1), "div");
    EXPECT_EQ(TParser32::PeekStr(u"<br/>", 1), "br");
    EXPECT_EQ(TParser32::PeekStr(u"</p>", 1), "");
    EXPECT_EQ(TParser32::PeekStr(u"<abc", 1), "abc");
    EXPECT_EQ(TParser32::PeekStr(u"<", 1), "");

    // ReadStr skips leading stop characters and reads a quoted value whole, blanks included,
    // without the quotes. pos ends after the closing quote (7), then after "c" at the end (9), and
    // a further read returns an empty string.
    TCharSet stops;
    stops.set(' ');
    qsizetype pos = 0;
    EXPECT_EQ(TParser32::ReadStr(u"  'a b' c", pos, stops), "a b");
    EXPECT_EQ(pos, 7);
    EXPECT_EQ(TParser32::ReadStr(u"  'a b' c", pos, stops), "c");
    EXPECT_EQ(pos, 9);
    EXPECT_EQ(TParser32::ReadStr(u"  'a b' c", pos, stops), "");
}

TEST(ConvertEntities, References)
{
    // A reference is replaced only when a known name or a number ends in ";". "&lt" and "&gt" stay
    // as they are, and names match by case. "&#;" is left alone only when it is the whole text;
    // inside longer text, as in "x&#;", it becomes U+FFFD.
    const std::pair<const char *, const char *> cases[] = {
        {"&amp;", "&"},
        {"&lt;p&gt;", "<p>"},
        {"&Auml;", "\xC3\x84"},
        {"&auml;", "\xC3\xA4"},
        {"&AUML;", "&AUML;"},
        {"&#65;", "A"},
        {"&#x41;", "A"},
        {"&#X41;", "A"},
        {"&#8364;", "\xE2\x82\xAC"},
        {"&euro;&thetasym;", "\xE2\x82\xAC\xCF\x91"},
        {"&lt", "&lt"},
        {"AT&T", "AT&T"},
        {"a & b; c", "a & b; c"},
        {"&gt", "&gt"},
        {"&#;", "&#;"}, // three characters: returned as they stand
        // A character that is no digit starts a new number.
        {"&#12a65;", "A"},
        // References after a stray "&" are still converted.
        {"AT&T &amp; Co;", "AT&T & Co;"},
        // Beyond the BMP: a surrogate pair.
        {"&#128512;&#x1F600;", "\xF0\x9F\x98\x80\xF0\x9F\x98\x80"},
        // NUL, no digits, lone surrogates, beyond U+10FFFF and overflowing runs: U+FFFD.
        {"x&#0;", "x\xEF\xBF\xBD"},
        {"x&#x;", "x\xEF\xBF\xBD"},
        {"x&#;", "x\xEF\xBF\xBD"},
        {"&#55296;", "\xEF\xBF\xBD"},
        {"&#xDFFF;", "\xEF\xBF\xBD"},
        {"&#1114112;", "\xEF\xBF\xBD"},
        {"&#x110000;", "\xEF\xBF\xBD"},
        {"&#99999999999999999999999999;", "\xEF\xBF\xBD"},
        {"&#xFFFFFFFFFFFFFFFFFFFF0041;", "\xEF\xBF\xBD"},
        {"&#x10FFFF;", "\xF4\x8F\xBF\xBF"},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(TParser32::ConvertEntities(q(in)), q(out)) << in;
    // The helpers take bare digit strings, hex in either case; an empty string gives U+FFFD like
    // any other invalid number.
    EXPECT_EQ(TParser32::DecToChar(u"65"), U'A');
    EXPECT_EQ(TParser32::HexToChar(u"aF"), char32_t(0xAF));
    EXPECT_EQ(TParser32::DecToChar(u""), char32_t(0xFFFD));
}

TEST(ConvertWhiteSpace, Runs)
{
    // A run of blanks and tabs collapses to its first character, so "a\t  b" keeps the tab and "a
    // \t b" a blank. Line breaks inside text become one blank, but at either end they are dropped
    // while a blank next to them stays.
    const std::pair<const char *, const char *> cases[] = {
        {"a  \t b", "a b"},
        {"a\tb", "a\tb"},
        {"a\t  b", "a\tb"},
        {"Hello\r\nworld", "Hello world"},
        {"\n\nHello\n", "Hello"},
        {" \nHello \n", " Hello "},
        {"", ""},
        {"\r\n", ""},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(TParser32::ConvertWhiteSpace(q(in)), q(out)) << in;
}

TEST(StrLeft, Counts)
{
    // A count past the length gives the whole text; zero or a negative count gives an empty one.
    EXPECT_EQ(TParser32::StrLeft("Hello", 3), "Hel");
    EXPECT_EQ(TParser32::StrLeft("Hello", 9), "Hello");
    EXPECT_EQ(TParser32::StrLeft("Hello", 0), "");
    EXPECT_EQ(TParser32::StrLeft("Hello", -2), "");
}

TEST(ParseCSS, UrlValues)
{
    // Quotes are stripped, while blanks in an unquoted url( x ) are kept, and "URL(" matches
    // without case. Case-only duplicates collapse into the first spelling, so IMG/A.PNG adds
    // nothing. A value holding "<" is dropped, other functions are ignored, url() gives an empty
    // entry, and the sorted list puts it first.
    TParser32 p;
    p.ParseCSS(q("body{background:url(\"img/a.png\")} a{b:url('x')} c{d:URL(x)} e{f:url( x )}"
                 " g{h:url(\"<b>\")} i{j:url(IMG/A.PNG)} k{l:url()} m{n:rgb(1,2,3)} o{p:url(\"mixed')}"));
    EXPECT_EQ(p.SourceCode.left(4), "body");
    EXPECT_EQ(p.CSSUrlList.ToStringList(), QStringList({"", " x ", "img/a.png", "mixed", "x"}));
    EXPECT_EQ(p.ParserResultStatus, prOK);

    // An unclosed url( runs to the end of the text, and a lone quote gives an empty value.
    p.ParseCSS(q("a{b:url(unclosed"));
    EXPECT_EQ(p.CSSUrlList.ToStringList(), QStringList({"unclosed"}));
    p.ParseCSS(q("url(\")"));
    EXPECT_EQ(p.CSSUrlList.ToStringList(), QStringList({""}));
}

TEST(ParseXML, LocLinkHrefAndSrc)
{
    // LOC matches without case, and "/a.HTML" duplicates "/a.html" apart from case, so it is
    // dropped. A value holding markup is not taken.
    TParser32 p;
    p.ParseXML(q("<urlset><url><loc>/a.html</loc></url><url><LOC>/b.html</LOC></url>"
                 "<url><loc>/a.HTML</loc></url><url><loc><bad/></loc></url></urlset>"));
    EXPECT_EQ(p.XMLUrlList.ToStringList(), QStringList({"/a.html", "/b.html"}));

    // A link's text and a src attribute are taken; the url attribute and the prefixed image:loc
    // are not.
    p.ParseXML(q("<rss><channel><link>/feed</link><image:loc>/no</image:loc>"
                 "<enclosure url=\"x\" src=\"/media/v.mp4\"/></channel></rss>"));
    EXPECT_EQ(p.XMLUrlList.ToStringList(), QStringList({"/feed", "/media/v.mp4"}));

    // Feeds: a self-closing link holds no value and hides nothing after it;
    // absolute href values are taken too.
    p.ParseXML(q("<feed><link href=\"http://a.example/\" rel=\"self\"/><entry>"
                 "<link rel=\"alternate\" href=\"http://a.example/post\"/></entry></feed>"));
    EXPECT_EQ(p.XMLUrlList.ToStringList(), QStringList({"http://a.example/", "http://a.example/post"}));

    // A missing closing tag lets the value run to the end of the text.
    p.ParseXML(q("<loc>/open"));
    EXPECT_EQ(p.XMLUrlList.ToStringList(), QStringList({"/open"}));
}

TEST(Reset, ClearsEverything)
{
    // Counters set by hand outside a parse are cleared as well. The status becomes prOK, not the
    // prNone of a new parser.
    TParser32 p;
    p.ParseHTML(q("<!DOCTYPE html><head><title>T</title><meta name=a></head><body><h1>x</h1>"
                  "<a href=y>z</a><img src=i><link href=l>video.mp4 words</body>"));
    p.DescriptionOccCount = 3;
    p.ValidURLs = 2;
    p.Reset();
    EXPECT_EQ(p.ParserResultStatus, prOK);
    EXPECT_FALSE(p.IsHeaderSection);
    EXPECT_FALSE(p.IsBodySection);
    for (std::int64_t v : {p.CompleteSize, p.ContentSize, p.CleanedContentSize, p.VIDEOCount, p.DOCTypeCount,
                           p.MetaCount, p.HTotal, p.H1Count, p.TitleCount, p.WordCount, p.CharCount,
                           p.DescriptionOccCount, p.ValidURLs, p.IMGCount})
        EXPECT_EQ(v, 0);
    EXPECT_TRUE(p.Content.isEmpty());
    EXPECT_TRUE(p.DifferentWordsList.IsEmpty());
    for (const TParsedElementList *l : {&p.ParsedLinkTagList, &p.ParsedATagList, &p.ParsedMETATagList,
                                        &p.ParsedHTagList, &p.ParsedIMGTagList, &p.ParsedMajorTagsList})
        EXPECT_TRUE(l->empty());
    // The source stays until the next parse.
    EXPECT_TRUE(p.SourceCode.startsWith("<!DOCTYPE"));
}
