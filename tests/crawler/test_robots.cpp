#include "crawler/robots.h"

#include <gtest/gtest.h>

using namespace ovl;

namespace {
const QString Start = QStringLiteral("http://example.org/");

QStringList patterns(const std::vector<TRobotsEntry> &entries, bool allow)
{
    QStringList out;
    for (const TRobotsEntry &e : entries)
        if (e.Allow == allow)
            out << e.Pattern;
    return out;
}
} // namespace

TEST(RobotsTxt, ReadsEntriesOfEveryGroup)
{
    const QString text = QStringLiteral(
        "# comment line\r\n"
        "User-agent: *\r\n"
        "Disallow: /private/   # why\r\n"
        "Allow: /private/open.html\r\n"
        "\r\n"
        "User-agent: OtherBot\r\n"
        "Disallow: /other/\r\n"
        "Crawl-delay: 10\r\n"
        "Sitemap: http://example.org/s.xml\r\n"
        "disallow: /docs/*.pdf$\r\n"
        "Disallow:\r\n"
        "Allow:   \r\n"
        "Disallow: /private/\r\n"
        "Disallow: /last");
    const auto entries = ReadRobotsTxt(text, Start);
    EXPECT_EQ(patterns(entries, false),
              (QStringList{"http://example.org/private/", "http://example.org/other/",
                           "http://example.org/docs/*.pdf", "http://example.org/private/",
                           "http://example.org/last"}));
    EXPECT_EQ(patterns(entries, true), QStringList{"http://example.org/private/open.html"});
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries[0].OrigEntry, QStringLiteral("/private/"));
}

TEST(RobotsTxt, PatternsSitAtTheSiteRootWhateverTheStartPath)
{
    const auto entries = ReadRobotsTxt(QStringLiteral("Disallow: /x/\n"), QStringLiteral("https://example.org:8443/blog/"));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].Pattern, QStringLiteral("https://example.org:8443/x/"));
    EXPECT_EQ(RobotsTxtURL(QStringLiteral("https://example.org/blog/a.html")),
              QStringLiteral("https://example.org/robots.txt"));
    EXPECT_EQ(SitemapXmlURL(QStringLiteral("http://example.org")), QStringLiteral("http://example.org/sitemap.xml"));
    EXPECT_EQ(ReadRobotsTxt(QStringLiteral("Disallow: /p/\n"), QStringLiteral("HTTP://Example.ORG:80/"))[0].Pattern,
              QStringLiteral("http://example.org/p/"));
    EXPECT_EQ(HumansTxtURL(QStringLiteral("http://example.org/a/")), QStringLiteral("http://example.org/humans.txt"));
}

TEST(RobotsTxt, EmptyAndHugeFiles)
{
    EXPECT_TRUE(ReadRobotsTxt(QString(), Start).empty());
    EXPECT_TRUE(ReadRobotsTxt(QStringLiteral("User-agent: *\nDisallow:\n"), Start).empty());

    QString huge = QStringLiteral("Disallow: /first\n");
    const QString filler = QStringLiteral("# ") + QString(100, u'x') + u'\n';
    while (huge.size() < MaxRobotsTxtChars + 1000)
        huge += filler;
    huge += QStringLiteral("Disallow: /beyond-the-limit\n");
    const auto entries = ReadRobotsTxt(huge, Start);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].OrigEntry, QStringLiteral("/first"));
}

TEST(RobotsTxt, SitemapLines)
{
    const QString text = QStringLiteral(
        "Sitemap: http://example.org/a.xml\r\n"
        "SITEMAP:http://example.org/no-blank.xml\n"
        "sitemap: http://example.org/a.xml\n"
        "Sitemap: http://example.org/last.xml");
    EXPECT_EQ(RobotsSitemapURLs(text),
              (QStringList{"http://example.org/a.xml", "http://example.org/a.xml"}));
}

TEST(RobotsFilter, PrefixAndWildcardPatterns)
{
    const QString R = QStringLiteral("http://example.org");
    struct C { const char *url; bool passes; bool recordEx; bool recordIn; };
    const QStringList ex{R + "/private/", R + "/docs/*.pdf"};
    const QStringList in{R + "/private/a"};
    const C cases[] = {
        {"/private/b.html", false, true, false},
        {"/private/a.html", true, true, true},
        {"/docs/a.pdf", false, false, false},
        {"/docs/sub/a.pdf?x=1", false, false, false},
        {"/other/a.pdf", true, false, false},
        {"/Private/b.html", true, false, false}, // letter case counts
        {"/public.html", true, false, false},
    };
    for (const C &c : cases) {
        SCOPED_TRACE(c.url);
        const TRobotsDecision d = RobotsFilter(R + QString::fromLatin1(c.url), ex, in, true, true);
        EXPECT_EQ(d.Passes(), c.passes);
        EXPECT_EQ(d.RecordExcluded, c.recordEx);
        EXPECT_EQ(d.RecordIncluded, c.recordIn);
    }
    // switched off, nothing is excluded
    EXPECT_TRUE(RobotsFilter(R + "/private/b.html", ex, in, false, true).Passes());
    // with only excludes obeyed, an allow entry does not let the URL through
    EXPECT_FALSE(RobotsFilter(R + "/private/a.html", ex, in, true, false).Passes());
}

TEST(RobotsFilter, WildcardPieces)
{
    EXPECT_TRUE(RobotsPatternMatches(QStringLiteral("http://h/*"), QStringLiteral("http://h/anything")));
    EXPECT_TRUE(RobotsPatternMatches(QStringLiteral("http://h/a*b*"), QStringLiteral("http://h/a/x/b")));
    EXPECT_FALSE(RobotsPatternMatches(QStringLiteral("http://h/a**b"), QStringLiteral("http://h/a/b")));
    EXPECT_FALSE(RobotsPatternMatches(QStringLiteral("http://h/*.pdf"), QStringLiteral("http://other/x.pdf")));
    EXPECT_FALSE(RobotsPatternMatches(QString(), QStringLiteral("http://h/")));
}
