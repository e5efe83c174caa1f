// Link discovery: values cut from link texts, keyed, counted, filtered by robots.txt
// and added once to the dictionary with their rows.
#include "crawler/link_discovery.h"
#include "crawler/robots.h"
#include "crawler/url_dictionary.h"
#include "crawler/url_normalise.h"

#include <gtest/gtest.h>

using namespace ovl;

namespace {

// Collects the placeholder and parent rows the discovery would write, so the tests can count them
// without a database.
struct Store : ILinkStore
{
    std::vector<std::pair<int, QString>> placeholders;
    std::vector<std::pair<int, int>> parents;
    void InsertPlaceholderRow(int id, const QString &url) override { placeholders.push_back({id, url}); }
    void InsertParentRow(int pid, int urlid) override { parents.push_back({pid, urlid}); }
};

struct Fixture
{
    const QString root = "http://example.org/";
    TResultURLDictionary dict;
    TProgressData progress;
    TRobotsRules robots;
    QStringList excludedURLs, includedURLs;
    TURLPreparer preparer;
    Store store;
    std::unique_ptr<TLinkDiscovery> links;

    // Starts page 1 with location 0; the start URL holds ID 1, so the first new link gets ID 2.
    explicit Fixture(const QString &current = QStringLiteral("http://example.org/"))
    {
        preparer.FRootURL = root;
        preparer.FCurrentURL = current;
        preparer.FParsedURLProtocol = "http";
        TLinkDiscoveryShared s;
        s.Dictionary = &dict;
        s.Progress = &progress;
        s.Robots = &robots;
        s.UseRobotsExcludeList = true;
        s.UseRobotsIncludeList = true;
        s.RecordExcludedURL = [this](const QString &u) { excludedURLs << u; };
        s.RecordIncludedURL = [this](const QString &u) { includedURLs << u; };
        links = std::make_unique<TLinkDiscovery>(s, preparer, store, "http://example.org", "http://www.example.org");
        links->BeginPage(1, 0, QString());
    }
    bool known(const QString &url)
    {
        std::lock_guard g(dict.Lock());
        return dict.Find(url) != nullptr;
    }
    // The patterns as the crawl prepares them from the site's robots.txt.
    void readRobots(const QString &text, const QString &agent = QStringLiteral("Ovelmark test"))
    {
        QStringList exclude, include;
        for (const TRobotsEntry &e : ReadRobotsTxt(text, root, agent))
            (e.Allow ? include : exclude) << e.Pattern;
        robots = TRobotsRules(exclude, include);
    }
    // The keys the link text added to the crawl.
    QStringList added() const
    {
        QStringList got;
        for (const auto &p : store.placeholders)
            got << p.second;
        return got;
    }
    // A zero timeout returns what is waiting now without blocking.
    std::size_t waiting() { return dict.TakeWaiting(std::chrono::milliseconds(0)).size(); }
};

} // namespace

// Each sighting counts as an internal link and as processed, but only the first adds a record, a
// placeholder row with ID 2, a parent row and the single LinkList entry.
TEST(CrawlLinks, ALinkMetThreeTimesGivesOneRecordOneRowAndOneParentRow)
{
    Fixture f;
    for (int i = 0; i < 3; ++i)
        f.links->AddURLItem("<a href=\"http://example.org/a.html\">A</a>", lsATag);
    ASSERT_EQ(f.store.placeholders.size(), 1u);
    EXPECT_EQ(f.store.placeholders[0].first, 2) << "the first ID after the start URL's row";
    EXPECT_EQ(f.store.parents.size(), 1u);
    EXPECT_EQ(f.links->CurrentInternalLinks, 3);
    EXPECT_EQ(f.progress.FAdded.load(), 1);
    EXPECT_EQ(f.progress.FProcessed.load(), 3);
    EXPECT_EQ(f.links->LinkList, QStringList{"2#|LS|#"});

    // Not handed out before the page's rows are committed.
    EXPECT_EQ(f.waiting(), 0u);
    // New records become waiting only after the page's rows are released, so a worker never gets
    // an ID whose row is not yet written.
    f.links->ReleaseNewRecords();
    EXPECT_EQ(f.waiting(), 1u);

    // Another page linking the same URL: only its parent row.
    f.links->BeginPage(5, 0, QString());
    // The relative link from page 5 resolves to the same key, so only the parent row (5, 2) is
    // added.
    f.links->AddURLItem("<a href=\"/a.html\">A</a>", lsATag);
    EXPECT_EQ(f.store.placeholders.size(), 1u);
    EXPECT_EQ(f.store.parents.back(), std::make_pair(5, 2));
    EXPECT_EQ(f.progress.FAdded.load(), 1);
}

TEST(CrawlLinks, WhatIsTakenFromALinkText)
{
    struct Case { const char *text; TLinkSource kind; QStringList expected; };
    // data-href wins over href, and single-quoted values give nothing. A mailto:, javascript: or
    // data: value is dropped in any case and after leading space, but not when the word appears
    // only elsewhere in the tag or in the query. A refresh value is read after "URL=", and an XML
    // URL is taken whole.
    const Case cases[] = {
        {"<a data-href=\"/x\" href=\"/y\">", lsATag, {"http://example.org/x"}},
        {"<a href='/single'>", lsATag, {}},
        // the link's own address decides, not the rest of its tag
        {"<a href=\"/m\" title=\"write mailto:me or javascript: or data:\">", lsATag, {"http://example.org/m"}},
        {"<a href=\" mailto:me@example.org\">", lsATag, {}},
        {"<img src=\"data:image/png;base64,AAAA\" data-src=\"/lazy.png\">", lsImgTag, {"http://example.org/lazy.png"}},
        {"<a href=\"JavaScript:go()\" data-href=\"/real\">", lsATag, {"http://example.org/real"}},
        {"<a href=\"/p?next=mailto:x\">", lsATag, {"http://example.org/p?next=mailto:x"}},
        {"5; URL=/next.html", lsRefreshTag, {"http://example.org/next.html"}},
        {"<img src=\"/i.png\" alt=\"\">", lsImgTag, {"http://example.org/i.png"}},
        {"http://other.org/page", lsXMLUrl, {"http://other.org/page"}},
        {"<a href=\"javascript:void(0)\">", lsATag, {}},
    };
    for (const Case &c : cases) {
        Fixture f;
        f.links->AddURLItem(c.text, c.kind);
        QStringList got;
        for (const auto &p : f.store.placeholders)
            got << p.second;
        EXPECT_EQ(got, c.expected) << c.text;
    }
}

TEST(CrawlLinks, RobotsPatternsDropAndRecordURLs)
{
    Fixture f;
    // The plain pattern excludes by prefix and the second uses * for any run of characters.
    // Excluded URLs are reported in order and still count as internal links.
    f.robots = TRobotsRules({"http://example.org/private/", "http://example.org/docs/*.pdf"}, {});
    f.links->AddURLItem("<a href=\"/private/a.html\">", lsATag);
    f.links->AddURLItem("<a href=\"/docs/a.pdf\">", lsATag);
    f.links->AddURLItem("<a href=\"/other/a.pdf\">", lsATag);
    EXPECT_FALSE(f.known("http://example.org/private/a.html"));
    EXPECT_FALSE(f.known("http://example.org/docs/a.pdf"));
    EXPECT_TRUE(f.known("http://example.org/other/a.pdf"));
    EXPECT_EQ(f.excludedURLs, (QStringList{"http://example.org/private/a.html", "http://example.org/docs/a.pdf"}));
    EXPECT_EQ(f.links->CurrentInternalLinks, 3) << "filtered links still count";

    Fixture g;
    // The include pattern is longer than the exclude one and so lets /private/a.html through.
    g.robots = TRobotsRules({"http://example.org/private/"}, {"http://example.org/private/a"});
    g.links->AddURLItem("<a href=\"/private/a.html\">", lsATag);
    EXPECT_TRUE(g.known("http://example.org/private/a.html"));
}

TEST(CrawlLinks, BlockedOrExternalPagesAddNothing)
{
    Fixture f;
    // A blocked page still counts the link as processed but stores nothing; a page at location 1
    // counts no links at all.
    f.links->AddBlocker = true;
    f.links->AddURLItem("<a href=\"/a\">", lsATag);
    EXPECT_EQ(f.progress.FProcessed.load(), 1);
    EXPECT_TRUE(f.store.placeholders.empty());

    Fixture g;
    g.links->BeginPage(3, 1, QString());
    g.links->AddURLItem("<a href=\"/a\">", lsATag);
    EXPECT_TRUE(g.store.placeholders.empty());
    EXPECT_EQ(g.links->CurrentExternalLinks + g.links->CurrentInternalLinks, 0);
}

TEST(CrawlLinks, EncodesWhatMayNotStandInAURL)
{
    // Space and non-ASCII letters are percent-encoded, the latter as UTF-8 (ä becomes %C3%A4).
    // Existing escapes, brackets, semicolons, the port and the fragment pass unchanged.
    EXPECT_EQ(EncodeURL("http://example.org/a b"), QString("http://example.org/a%20b"));
    EXPECT_EQ(EncodeURL("http://example.org/ä?q=1&x=%20"), QString("http://example.org/%C3%A4?q=1&x=%20"));
    EXPECT_EQ(EncodeURL("https://h:8080/p;x?a=[1]#f"), QString("https://h:8080/p;x?a=[1]#f"));
}

// Link values as a browser resolves them for http and https, followed through the
// crawl's link path (cut from the tag, prepared, encoded, keyed) to the stored key.
TEST(CrawlLinks, AddressesAreKeyedAsBrowsersReadThem)
{
    struct C { const char *value; const char *key; };
    const C cases[] = {
        // an empty path is "/"
        {"http://example.org", "http://example.org/"},
        {"http://example.org?x=1", "http://example.org/?x=1"},
        {"https://other.org#f", "https://other.org/"},
        // host and scheme case, ports
        {"HTTP://Example.ORG:80", "http://example.org/"},
        {"HTTP://OTHER.org/Path/To", "http://other.org/Path/To"},
        {"https://other.org:443/a", "https://other.org/a"},
        {"http://other.org:0080/a", "http://other.org/a"},
        {"http://other.org:/a", "http://other.org/a"},
        {"http://other.org:8080/a", "http://other.org:8080/a"},
        {"https://other.org:80/a", "https://other.org:80/a"},
        // dot segments, also escaped ones, and climbing past the root
        {"/a/./b/../c.html", "http://example.org/a/c.html"},
        {"sub/%2e%2E/x.html", "http://example.org/d/x.html"},
        {"sub/.%2e/y.html", "http://example.org/d/y.html"},
        {"../../../x.html", "http://example.org/x.html"},
        {".", "http://example.org/d/"},
        {"..", "http://example.org/"},
        // backslashes are slashes in a web address, but not in its query
        {"c\\d.html", "http://example.org/d/c/d.html"},
        {"\\\\other.org\\x", "http://other.org/x"},
        {"/a\\b?q=\\", "http://example.org/a/b?q=%5C"},
        {"http:\\\\other.org\\y", "http://other.org/y"},
        // white space and control characters
        {" https://other.org/x ", "https://other.org/x"},
        {"/a.html\n", "http://example.org/a.html"},
        {"/a\tb\r\n.html", "http://example.org/ab.html"},
        {"\x01/c.html\x1f", "http://example.org/c.html"},
        {"\n\t//other.org/p", "http://other.org/p"},
        // a scheme without slashes: relative under the page's scheme, else a host
        {"http:x.html", "http://example.org/d/x.html"},
        {"https:other.org/z", "https://other.org/z"},
        // query and fragment
        {"/p?b=2&amp;a=1#frag", "http://example.org/p?b=2&a=1"},
        {"?q=1", "http://example.org/d/p.html?q=1"},
        {"q.html#x", "http://example.org/d/q.html"},
        // characters outside ASCII are sent as UTF-8
        {"http://example.org/\xC3\xA4", "http://example.org/%C3%A4"},
    };
    for (const C &c : cases) {
        SCOPED_TRACE(c.value);
        // Relative values resolve against /d/ of this page: "sub/%2e%2E/x.html" gives
        // /d/sub/../x.html and then /d/x.html. A default port is dropped only for its own scheme,
        // so https on :80 keeps it, and the fragment is always cut.
        Fixture f(QStringLiteral("http://example.org/d/p.html"));
        f.links->AddURLItem("<a href=\"" + QString::fromUtf8(c.value) + "\">", lsATag);
        EXPECT_EQ(f.added(), QStringList{QString::fromUtf8(c.key)});
    }
    // A value that is only a fragment points at the current page and adds no key.
    Fixture f(QStringLiteral("http://example.org/d/p.html"));
    f.links->AddURLItem("<a href=\"#top\">", lsATag);
    EXPECT_TRUE(f.added().isEmpty()) << "an anchor on the page itself";
}

TEST(CrawlLinks, InternalMeansTheStartHostAndPort)
{
    struct C { const char *href; bool internal; };
    const C cases[] = {
        {"/x", true},
        {"http://EXAMPLE.org/x", true},
        {"http://example.org:80/x", true},
        {"http://www.example.org/x", true},
        {"http://example.org.evil.org/", false},
        {"http://example.orgx/", false},
        {"http://example.org:9999/", false},
        {"https://example.org/", false},
        {"http://example.org@evil.org/", false},
        {"http://other.org/http://example.org/", false},
    };
    for (const C &c : cases) {
        SCOPED_TRACE(c.href);
        Fixture f;
        f.links->AddURLItem("<a href=\"" + QString::fromLatin1(c.href) + "\">", lsATag);
        EXPECT_EQ(f.links->CurrentInternalLinks, c.internal ? 1 : 0);
        EXPECT_EQ(f.links->CurrentExternalLinks, c.internal ? 0 : 1);
    }
    // A start address on another port: only that port is the site.
    Fixture g;
    // Once the start address carries port 8080, only links on that port are internal and the
    // default-port link counts as external.
    g.preparer.FRootURL = "http://example.org:8080/";
    g.links->BeginPage(1, 0, QString());
    g.links->AddURLItem("<a href=\"http://example.org:8080/a\">", lsATag);
    g.links->AddURLItem("<a href=\"http://example.org/b\">", lsATag);
    EXPECT_EQ(g.links->CurrentInternalLinks, 1);
    EXPECT_EQ(g.links->CurrentExternalLinks, 1);
}

// robots.txt files and the URLs they let through, after the rules of the Robots
// Exclusion Protocol and its examples, read as the crawl reads them and applied by
// the crawl's own filter.
TEST(CrawlLinks, RobotsTxtDecidesAsSiteOwnersMeanIt)
{
    struct C { const char *what; const char *robots; std::vector<std::pair<const char *, bool>> crawled; };
    // Each path gets a fresh Fixture. Under "the longest match decides",
    // /example/page/disallowed.gif matches a 14-character Allow and a 29-character Disallow, so
    // the Disallow wins; /example is shorter than every rule and stays crawlable. Under the tie
    // case, /page.html matches Disallow /page and Allow /page at equal length, so Allow wins.
    const C cases[] = {
        {"a group for another crawler does not apply to this one",
         "User-agent: SomeBot\nDisallow: /\n\nUser-agent: *\nDisallow: /private/\n",
         {{"/", true}, {"/a.html", true}, {"/private/x.html", false}}},
        {"the group naming this crawl replaces the star group",
         "User-agent: *\nDisallow: /\n\nUser-agent: ovelmark\nDisallow: /own/\n",
         {{"/a.html", true}, {"/own/x", false}}},
        {"the longest match decides",
         "User-agent: *\nAllow: /example/page/\nDisallow: /example/page/disallowed.gif\nDisallow: /example/\n",
         {{"/example/page/", true}, {"/example/page/disallowed.gif", false}, {"/example/other", false},
          {"/example", true}}},
        {"Allow: / cancels no longer Disallow", "User-agent: *\nAllow: /\nDisallow: /private/\n",
         {{"/a", true}, {"/private/a", false}}},
        {"an Allow wins a tie", "User-agent: *\nDisallow: /page\nAllow: /page\nDisallow: /pag*\n",
         {{"/page.html", true}, {"/pages", true}, {"/pagx", false}}},
        {"* matches any run of characters", "User-agent: *\nDisallow: /fish*.php\nDisallow: /*/tmp/\n",
         {{"/fish.php", false}, {"/fishheads/catfish.php?parameters", false}, {"/Fish.PHP", true},
          {"/a/b/tmp/x", false}, {"/tmp/x", true}}},
        {"$ ends the address", "User-agent: *\nDisallow: /*.pdf$\nDisallow: /$\n",
         {{"/a.pdf", false}, {"/docs/b.pdf", false}, {"/a.pdf?dl=1", true}, {"/a.PDF", true}, {"/", false},
          {"/index.html", true}}},
        {"paths outside ASCII compare percent-encoded as UTF-8",
         "User-agent: *\nDisallow: /foo/bar/\xE3\x83\x84\nDisallow: /%C3%A4rger\nDisallow: /a/%62%61%7A\n",
         {{"/foo/bar/\xE3\x83\x84", false}, {"/foo/bar/%E3%83%84", false}, {"/\xC3\xA4rger/x", false},
          {"/%c3%a4rger", false}, {"/a/baz", false}, {"/foo/bar/", true}}},
        {"comments, CR LF and a byte-order mark",
         "\xEF\xBB\xBFUser-agent: * # everyone\r\nDisallow: /x # not /y\r\n",
         {{"/x/1", false}, {"/y", true}}},
        {"an empty Disallow restricts nothing", "User-agent: *\nDisallow:\n", {{"/a", true}}},
    };
    for (const C &c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto &[path, crawled] : c.crawled) {
            SCOPED_TRACE(path);
            Fixture f;
            f.readRobots(RobotsTxtText(QByteArray(c.robots), false));
            f.links->AddURLItem("<a href=\"" + QString::fromUtf8(path) + "\">", lsATag);
            // A crawled path gives one stored key and no exclusion record; a blocked one gives the
            // reverse.
            EXPECT_EQ(f.added().size(), crawled ? 1 : 0);
            EXPECT_EQ(f.excludedURLs.size(), crawled ? 0 : 1);
        }
    }
}
