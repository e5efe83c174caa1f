/*
 * Tests robots.txt handling. This covers reading a text into entries for a given agent, turning
 * raw bytes into text within a size cap, building the robots, sitemap and humans addresses,
 * reading sitemap lines, and deciding with TRobotsRules whether a URL passes. The entries helper
 * reads a text for a fixed start URL and writes each entry as A or D plus its original rule, so
 * every case compares plain strings. Matching with * and $ is tested on its own through
 * RobotsPatternMatches.
 */
#include "crawler/robots.h"

#include <gtest/gtest.h>

using namespace ovl;

namespace {
const QString Start = QStringLiteral("http://example.org/");
const QString Agent = QStringLiteral("Ovelmark test");

QStringList entries(const QString &text, const QString &agent = Agent)
{
    QStringList out;
    for (const TRobotsEntry &e : ReadRobotsTxt(text, Start, agent))
        out << (e.Allow ? QStringLiteral("A ") : QStringLiteral("D ")) + e.OrigEntry;
    return out;
}
} // namespace

TEST(RobotsTxt, TheGroupForThisCrawlElseTheStarGroups)
{
    struct C { const char *what; const char *text; const char *agent; QStringList expected; };
    // The agent's product token is matched against group names without regard to case. Only the
    // group for that token is read when one exists; otherwise every star group is read, and rules
    // are listed in file order. Empty Disallow or Allow values add no entry, so a group holding
    // only them still wins over the star group and allows everything.
    const C cases[] = {
        {"own group over the star group", "User-agent: *\nDisallow: /all/\n\nUser-agent: ovelmark\nDisallow: /own/\n",
         "Ovelmark test", {"D /own/"}},
        {"another crawler's group is not ours",
         "User-agent: OtherBot\nDisallow: /\n\nUser-agent: *\nDisallow: /private/\n", "Ovelmark test",
         {"D /private/"}},
        {"agent names compare without case and end at the version",
         "User-agent: OVELMARK/2.1\nDisallow: /v/\nUser-agent: *\nDisallow: /\n", "Ovelmark test", {"D /v/"}},
        {"a longer name is another crawler", "User-agent: Ovelmarker\nDisallow: /\n", "Ovelmark test", {}},
        {"several agent lines share one group",
         "User-agent: a\nUser-agent: Ovelmark\nUser-agent: b\nDisallow: /shared/\nUser-agent: c\nDisallow: /c/\n",
         "Ovelmark test", {"D /shared/"}},
        {"the star group alone still shares its rules",
         "User-agent: *\nUser-agent: Ovelmark\nDisallow: /both/\n", "Other", {"D /both/"}},
        {"matching groups are combined",
         "User-agent: *\nDisallow: /a/\nUser-agent: x\nDisallow: /x/\nUser-agent: *\nAllow: /a/b\n", "Ovelmark",
         {"D /a/", "A /a/b"}},
        {"an own group without rules allows everything",
         "User-agent: Ovelmark\nDisallow:\n\nUser-agent: *\nDisallow: /\n", "Ovelmark test", {}},
        {"rules before the first group are ignored", "Disallow: /x\nUser-agent: *\nDisallow: /y\n", "Ovelmark test",
         {"D /y"}},
        {"sitemap and crawl-delay lines do not split a group",
         "User-agent: a\nCrawl-delay: 5\nSitemap: http://example.org/s.xml\nUser-agent: ovelmark\nDisallow: /s/\n",
         "Ovelmark test", {"D /s/"}},
        {"an empty user agent reads the star group", "User-agent: ovelmark\nDisallow: /o/\nUser-agent: *\nDisallow: /s/\n",
         "", {"D /s/"}},
        {"comments, keys in any case, blanks around the colon, $ and * kept",
         "# head\nuser-agent : * # all\nDISALLOW :  /docs/*.pdf$  # pdf\nallow:/docs/open.pdf\nDisallow:\nAllow:   \n",
         "Ovelmark test", {"D /docs/*.pdf$", "A /docs/open.pdf"}},
        {"no group at all", "Disallow: /\n", "Ovelmark test", {}},
    };
    for (const C &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(entries(QString::fromUtf8(c.text), QString::fromUtf8(c.agent)), c.expected);
    }
}

TEST(RobotsTxt, LineEndsAndByteOrderMark)
{
    const QStringList expected{"D /a", "D /b", "D /c", "D /last"};
    // The same four rules in three forms: under a UTF-8 byte order mark with CRLF ends and no
    // final line end, under lone CR ends with a blank line, and under mixed ends with blank lines;
    // all three must give one result.
    for (const char *text : {"\xEF\xBB\xBFUser-agent: *\r\nDisallow: /a\r\nDisallow: /b\r\nDisallow: /c\r\nDisallow: /last",
                             "User-agent: *\rDisallow: /a\rDisallow: /b\r\rDisallow: /c\nDisallow: /last\n",
                             "User-agent: *\n\nDisallow: /a\r\n\r\nDisallow: /b\n\rDisallow: /c\r\nDisallow: /last\r\n"}) {
        SCOPED_TRACE(text);
        // The second argument is false here and true in the next test, where the body exceeds the
        // cap.
        EXPECT_EQ(entries(RobotsTxtText(QByteArray(text), false)), expected);
    }
    // The product token is the text before the first / or blank.
    EXPECT_EQ(RobotsProductToken(QStringLiteral("Mozilla/5.0 (X11)")), QStringLiteral("Mozilla"));
    EXPECT_EQ(RobotsProductToken(QStringLiteral("Tenvoric SEO Software")), QStringLiteral("Tenvoric"));
}

TEST(RobotsTxt, ABodyCutAtTheCapIsReadUpToItsLastWholeLine)
{
    // "Disallow: /private/" cut after "Disallow: /" would shut out the whole site.
    QByteArray body = "User-agent: *\nDisallow: /first/\n";
    // Comment lines of 103 bytes fill the body up to the cap less 8, and truncate cuts the last
    // one in the middle; the added line end then closes that cut comment.
    while (body.size() < MaxRobotsTxtBytes - 8)
        body += "# " + QByteArray(100, 'x') + "\n";
    body.truncate(MaxRobotsTxtBytes - 8);
    // After the line end at cap - 8, the cap falls 7 bytes into the added rule, right after
    // Disallo. The partial line must therefore be dropped, leaving only /first/.
    body += "\nDisallow: /private/\n";
    ASSERT_GT(body.size(), MaxRobotsTxtBytes);
    // Given the full body, RobotsTxtText cuts it to the cap itself and gives the same result as
    // the body already cut to the cap.
    EXPECT_EQ(entries(RobotsTxtText(body, true)), QStringList{"D /first/"});
    EXPECT_EQ(entries(RobotsTxtText(body.left(MaxRobotsTxtBytes), true)), QStringList{"D /first/"});
}

TEST(RobotsTxt, PatternsSitAtTheSiteRootWhateverTheStartPath)
{
    // The rule path is joined to the start URL's scheme, host and port, not to its /blog/ path.
    const auto entries = ReadRobotsTxt(QStringLiteral("User-agent: *\nDisallow: /x/\n"), QStringLiteral("https://example.org:8443/blog/"), Agent);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].Pattern, QStringLiteral("https://example.org:8443/x/"));
    EXPECT_EQ(RobotsTxtURL(QStringLiteral("https://example.org/blog/a.html")),
              QStringLiteral("https://example.org/robots.txt"));
    EXPECT_EQ(SitemapXmlURL(QStringLiteral("http://example.org")), QStringLiteral("http://example.org/sitemap.xml"));
    // Scheme and host are lower-cased and port 80 is dropped for http, so the pattern takes the
    // normalised form of the site.
    EXPECT_EQ(ReadRobotsTxt(QStringLiteral("User-agent: *\nDisallow: /p/\n"), QStringLiteral("HTTP://Example.ORG:80/"), Agent)[0].Pattern,
              QStringLiteral("http://example.org/p/"));
    EXPECT_EQ(HumansTxtURL(QStringLiteral("http://example.org/a/")), QStringLiteral("http://example.org/humans.txt"));
}

// An empty text and a group whose only rule is an empty Disallow both give no entries. The huge
// text passes MaxRobotsTxtChars by about 1000 characters, so its last rule lies beyond the limit
// and is not read.
TEST(RobotsTxt, EmptyAndHugeFiles)
{
    EXPECT_TRUE(ReadRobotsTxt(QString(), Start, Agent).empty());
    EXPECT_TRUE(ReadRobotsTxt(QStringLiteral("User-agent: *\nDisallow:\n"), Start, Agent).empty());

    QString huge = QStringLiteral("User-agent: *\nDisallow: /first\n");
    const QString filler = QStringLiteral("# ") + QString(100, u'x') + u'\n';
    while (huge.size() < MaxRobotsTxtChars + 1000)
        huge += filler;
    huge += QStringLiteral("Disallow: /beyond-the-limit\n");
    EXPECT_EQ(entries(huge), QStringList{"D /first"});
}

TEST(RobotsTxt, SitemapLines)
{
    // Only the first and third lines are taken: the line with no blank after the colon and the
    // last line without a line end give nothing, and the repeated address is not merged.
    const QString text = QStringLiteral(
        "Sitemap: http://example.org/a.xml\r\n"
        "SITEMAP:http://example.org/no-blank.xml\n"
        "sitemap: http://example.org/a.xml\n"
        "Sitemap: http://example.org/last.xml");
    EXPECT_EQ(RobotsSitemapURLs(text),
              (QStringList{"http://example.org/a.xml", "http://example.org/a.xml"}));
}

TEST(RobotsFilter, SwitchesAndTheListsOfURLs)
{
    const QString R = QStringLiteral("http://example.org");
    // Exclude patterns come first, include patterns second. In Decide the first switch turns
    // exclusion on and the second lets include entries override it, while the Record flags say
    // whether the URL goes into the excluded or the included list.
    const TRobotsRules rules({R + "/private/", R + "/docs/*.pdf"}, {R + "/private/a"});
    struct C { const char *url; bool passes; bool recordEx; bool recordIn; };
    const C cases[] = {
        {"/private/b.html", false, true, false},
        {"/private/a.html", true, false, true},   // the longer ALLOW decides
        {"/docs/sub/a.pdf?x=1", false, true, false}, // wildcard exclusions are listed too
        {"/other/a.pdf", true, false, false},
    };
    for (const C &c : cases) {
        SCOPED_TRACE(c.url);
        const TRobotsDecision d = rules.Decide(R + QString::fromLatin1(c.url), true, true);
        EXPECT_EQ(d.Passes(), c.passes);
        EXPECT_EQ(d.RecordExcluded, c.recordEx);
        EXPECT_EQ(d.RecordIncluded, c.recordIn);
    }
    // switched off, nothing is excluded
    EXPECT_TRUE(rules.Decide(R + "/private/b.html", false, true).Passes());
    // with only excludes obeyed, an allow entry does not let the URL through
    EXPECT_FALSE(rules.Decide(R + "/private/a.html", true, false).Passes());
    // Rules built with no lists pass every URL.
    EXPECT_TRUE(TRobotsRules().Decide(R + "/private/b.html", true, true).Passes());
}

TEST(RobotsFilter, WildcardRunsAreFoundInOrder)
{
    struct C { const char *pattern; const char *url; bool matches; };
    // * matches any run of characters, $ ties the pattern to the end of the URL, and the texts
    // between stars must be found in order. For *aab against aaab, a match starting at the first a
    // fails, so the search tries again one place on. An empty pattern matches nothing.
    const C cases[] = {
        {"http://h/*", "http://h/anything", true},
        {"http://h/a*b*", "http://h/a/x/b", true},
        {"http://h/a**b", "http://h/a/b", true},
        {"http://h/*b*a", "http://h/a/b", false},
        {"http://h/*aab", "http://h/aaab", true},       // a run that overlaps itself
        {"http://h/*abab$", "http://h/ababab", true},
        {"http://h/*ab*ab$", "http://h/ab", false},     // the end run may not reuse what was matched
        {"http://h/*.pdf", "http://other/x.pdf", false},
        {"", "http://h/", false},
    };
    for (const C &c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " " + c.url);
        EXPECT_EQ(RobotsPatternMatches(QString::fromLatin1(c.pattern), QString::fromLatin1(c.url)), c.matches);
    }
}
