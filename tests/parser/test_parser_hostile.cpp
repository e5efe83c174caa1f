// Hostile pages: the parser's work and output stay bounded by the length of
// the input. The bounds are stated as element counts and output sizes; a
// scan that copied the rest of the page per element would blow them (and the
// test's time-out) by orders of magnitude.
#include "parser/parser32.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

namespace {

QString repeat(const char *piece, int times)
{
    return QString::fromUtf8(piece).repeated(times);
}

std::int64_t totalOrig(const TParsedElementList &list)
{
    std::int64_t sum = 0;
    for (const auto &e : list)
        sum += e->TagOrig.size();
    return sum;
}

std::int64_t totalContent(const TParsedElementList &list)
{
    std::int64_t sum = 0;
    for (const auto &e : list)
        sum += e->TagContent.size();
    return sum;
}

std::int64_t totalText(const QStringList &list)
{
    std::int64_t sum = 0;
    for (const QString &s : list)
        sum += s.size();
    return sum;
}

} // namespace

TEST(HostileInput, HundredThousandUnclosedAnchorsInOneMegabyte)
{
    const QString page = repeat("<a href=x>", 100000);
    ASSERT_EQ(page.size(), 1000000);
    TParser32 p;
    p.ParseHTML(page);
    ASSERT_EQ(p.ParsedATagList.size(), 100000u);
    // Each anchor ends where the next one opens: the element texts together
    // are the page once, not the page a hundred thousand times.
    EXPECT_EQ(totalOrig(p.ParsedATagList), p.CompleteSize);
    EXPECT_LE(totalContent(p.ParsedATagList), p.CompleteSize);
    EXPECT_EQ(p.ParsedATagList.back()->TagOrig, "<a href=x>");
    EXPECT_EQ(p.ParsedATagList.back()->Attrs.size(), 1);
}

TEST(HostileInput, EverySpanningKindLeftOpen)
{
    // Anchors, headings and titles of every level, none closed, with text
    // between them; and one closing anchor at the very end that every search
    // must find without scanning the page again per anchor.
    const QString page = repeat("<a href=/p>x <h>y <h1>z <h2>a <h3>b <h4>c <h5>d <h6>e <title>t ", 20000)
                         + QStringLiteral("</a>");
    TParser32 p;
    p.ParseHTML(page);
    EXPECT_EQ(p.ParsedATagList.size(), 20000u);
    EXPECT_EQ(p.ParsedHTagList.size(), 7u * 20000u);
    EXPECT_EQ(p.ParsedMajorTagsList.size(), 20000u);
    EXPECT_EQ(p.HTotal, 7 * 20000);
    // Per kind the element texts are disjoint: together at most the page once
    // per kind (nine kinds).
    EXPECT_LE(totalOrig(p.ParsedATagList), p.CompleteSize);
    EXPECT_LE(totalOrig(p.ParsedHTagList), 7 * p.CompleteSize);
    EXPECT_LE(totalOrig(p.ParsedMajorTagsList), p.CompleteSize);
    EXPECT_LE(totalContent(p.ParsedHTagList), 7 * p.CompleteSize);
    EXPECT_TRUE(p.ParsedATagList.back()->TagContent.endsWith(QStringLiteral("<title>t ")));
    EXPECT_EQ(p.WordCount, 9 * 20000);
}

TEST(HostileInput, TenMegabyteTextRun)
{
    const int reps = 10 * 1000 * 1000 / 28;
    const QString page = repeat("lorem ipsum dolor sit amet, ", reps);
    ASSERT_GE(page.size(), 9999950);
    TParser32 p;
    p.ParseHTML(page);
    EXPECT_EQ(p.Content.size(), 1);
    EXPECT_EQ(p.ContentSize, p.CompleteSize);
    EXPECT_EQ(p.CleanedContentSize, p.CompleteSize);
    EXPECT_EQ(p.WordCount, 5 * std::int64_t(reps));
    EXPECT_EQ(p.DifferentWordsList.Count(), 5);
    EXPECT_EQ(p.DifferentWordsList.Strings(0), "amet");
    EXPECT_EQ(p.DifferentWordsList.Counter(0), reps);
}

TEST(HostileInput, ManyDistinctWords)
{
    QString page;
    for (int i = 0; i < 300000; ++i)
        page += QStringLiteral("w%1 ").arg(i);
    TParser32 p;
    p.ParseHTML(page);
    EXPECT_EQ(p.WordCount, 300000);
    ASSERT_EQ(p.DifferentWordsList.Count(), 300000);
    EXPECT_EQ(p.DifferentWordsList.Strings(0), "w0");
    EXPECT_EQ(p.DifferentWordsList.Strings(1), "w1");
    EXPECT_EQ(p.DifferentWordsList.Strings(2), "w10");
    EXPECT_LE(p.CreateDifferentWordsListString().size(), 20 * page.size());
}

TEST(HostileInput, RunawayConstructs)
{
    struct Case
    {
        const char *name;
        QString page;
    };
    const int n = 200000;
    const Case cases[] = {
        {"bare ampersands", repeat("&", 5 * n)},
        {"ampersand then far semicolon", repeat("&x", n) + QStringLiteral(";")},
        {"long digit run", QStringLiteral("&#") + repeat("9", 5 * n) + QStringLiteral(";")},
        {"open angles", repeat("<", 5 * n)},
        {"tag words never ending", repeat("<a<b", n)},
        {"unclosed comment", QStringLiteral("<!--") + repeat("x> ", n)},
        {"unclosed script", QStringLiteral("<script>") + repeat("</scrip <a href=x>", n)},
        {"unclosed doctype", QStringLiteral("<!DOCTYPE ") + repeat("html ", n)},
        {"unclosed tags", repeat("<img src=x <meta <link <base ", n)},
        {"endless attributes", QStringLiteral("<img ") + repeat("a=b ", n) + QStringLiteral(">")},
        {"unclosed quotes", repeat("<a href=\"x>", n)},
        {"doctype flood", repeat("<!DOCTYPE>", n)},
        {"video dots", repeat(".mpeg.", n)},
    };
    TParser32 p;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        p.ParseHTML(c.page);
        const std::int64_t size = p.CompleteSize;
        EXPECT_EQ(size, c.page.size());
        EXPECT_LE(p.ContentSize, size);
        EXPECT_LE(p.CleanedContentSize, p.ContentSize);
        EXPECT_EQ(totalText(p.Content), p.CleanedContentSize);
        const std::int64_t elements = std::int64_t(p.ParsedATagList.size() + p.ParsedIMGTagList.size()
                                                   + p.ParsedMETATagList.size() + p.ParsedLinkTagList.size()
                                                   + p.ParsedHTagList.size() + p.ParsedMajorTagsList.size());
        EXPECT_LE(elements, size);
        for (const TParsedElementList *list : {&p.ParsedATagList, &p.ParsedIMGTagList, &p.ParsedMETATagList,
                                               &p.ParsedLinkTagList, &p.ParsedHTagList, &p.ParsedMajorTagsList}) {
            EXPECT_LE(totalOrig(*list), 2 * size);
            std::int64_t attrs = 0;
            for (const auto &e : *list)
                attrs += e->Attrs.size();
            EXPECT_LE(attrs, size);
        }
    }
}

TEST(HostileInput, ConversionsOnLongTexts)
{
    const QString amps = repeat("&", 1000000);
    EXPECT_EQ(TParser32::ConvertEntities(amps), amps);
    const QString digits = QStringLiteral("&#") + repeat("1", 1000000) + QStringLiteral(";");
    EXPECT_EQ(TParser32::ConvertEntities(digits), digits); // too long to be a reference
    const QString refs = repeat("&amp;&#65;&#x1F600;", 100000);
    EXPECT_EQ(TParser32::ConvertEntities(refs).size(), 4 * 100000);
    EXPECT_EQ(TParser32::ConvertWhiteSpace(repeat(" \r\n\t", 1000000)), QStringLiteral(" "));
}

TEST(HostileInput, CssAndXmlScanners)
{
    TParser32 p;
    p.ParseCSS(repeat("url(", 500000));
    EXPECT_EQ(p.CSSUrlList.Count(), 1); // the first value runs to the end
    p.ParseCSS(repeat("a{b:url(x", 1) + repeat(")url(", 200000));
    EXPECT_EQ(p.CSSUrlList.Count(), 2);

    QString css;
    for (int i = 0; i < 200000; ++i)
        css += QStringLiteral("a{b:url(/i/%1.png)}").arg(i);
    p.ParseCSS(css);
    EXPECT_EQ(p.CSSUrlList.Count(), 200000);

    p.ParseXML(repeat("<loc>", 200000));
    EXPECT_EQ(p.XMLUrlList.Count(), 0); // one value to the end, holding "<"
    p.ParseXML(repeat("href=\"", 200000));
    EXPECT_EQ(p.XMLUrlList.Count(), 1);
    p.ParseXML(repeat("<link/>", 200000) + repeat("<LOC", 200000));
    EXPECT_EQ(p.XMLUrlList.Count(), 0);
}

TEST(HostileInput, SamplePageCutAtEveryPosition)
{
    const QString page = QString::fromUtf8(ovl::test::readFile(QStringLiteral(OVL_PARSER_DATA "/sample.html")));
    ASSERT_FALSE(page.isEmpty());
    TParser32 p;
    for (qsizetype len = 0; len <= page.size(); ++len) {
        const QString cut = page.left(len);
        SCOPED_TRACE(len);
        p.ParseHTML(cut);
        ASSERT_EQ(p.CompleteSize, len);
        ASSERT_LE(p.ContentSize, len);
        ASSERT_LE(p.CleanedContentSize, p.ContentSize);
        ASSERT_EQ(totalText(p.Content), p.CleanedContentSize);
        ASSERT_LE(p.WordCount, p.CharCount);
        ASSERT_EQ(p.WordCount, [&] {
            std::int64_t sum = 0;
            for (qsizetype i = 0; i < p.DifferentWordsList.Count(); ++i)
                sum += p.DifferentWordsList.Counter(i);
            return sum;
        }());
        // Every element's text is a piece of the page, and a kind's elements
        // do not overlap.
        for (const TParsedElementList *list : {&p.ParsedATagList, &p.ParsedIMGTagList, &p.ParsedMETATagList,
                                               &p.ParsedLinkTagList, &p.ParsedHTagList}) {
            for (const auto &e : *list)
                ASSERT_TRUE(cut.contains(e->TagOrig)) << e->TagOrig.toStdString();
            ASSERT_LE(totalOrig(*list), 2 * len);
        }
        ASSERT_LE(p.ParsedATagList.size(), 3u);
        ASSERT_LE(p.ParsedHTagList.size(), 2u);
    }
}
