#include "crawler/url_normalise.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace ovl;

namespace {

const QString R = QStringLiteral("http://example.org");

struct Fixture
{
    TURLPreparer p;
    QStringList faulty;  // extracted values recorded as faulty
    QStringList traces;

    explicit Fixture(const QString &current = R + QStringLiteral("/d/p.html"))
    {
        p.FRootURL = R;
        p.FCurrentURL = current;
        p.FParsedURLProtocol = QStringLiteral("http");
        p.FThreadID = 42;
        // Every faulty report must name the current page as its parent; only the extracted value
        // is kept, for counting.
        p.OnFaultyURL = [this](const QString &, const QString &parent, const QString &extracted) {
            EXPECT_EQ(parent, p.FCurrentURL);
            faulty << extracted;
        };
        p.OnTrace = [this](const QString &line) { traces << line; };
    }
    // The label of the last traced step, e.g. "PrepareURL Result  9".
    QString lastLabel() const
    {
        if (traces.isEmpty())
            return QString();
        // Each call traces three lines, so the third line from the end opens the last call; the
        // label is the text before " - [".
        const QString l = traces.at(traces.size() - 3);
        return l.left(l.indexOf(QStringLiteral(" - [")));
    }
};

struct Case
{
    const char *current; // page URL, relative to R ("" = the root itself)
    const char *value;
    const char *expected; // relative to R when it starts with "/", else absolute
    const char *label;    // "" = no trace
    int faulty;
};

// An expected value starting with / is joined to R; anything else, including "", is taken as
// written.
QString expand(const char *s)
{
    const QString v = QString::fromUtf8(s);
    return v.startsWith(u'/') ? R + v : v;
}

} // namespace

TEST(PrepareURL, ResolvesLinkValuesTable)
{
    const Case cases[] = {
        // relative forms
        {"/d/p.html", "a.html", "/d/a.html", "PrepareURL Result  9", 0},
        {"/d/p.html", "/a.html", "/a.html", "PrepareURL Result 11", 0},
        {"/d/p.html", "/", "/", "PrepareURL Result  8", 0},
        {"/d/p.html", "./a.html", "/d/a.html", "PrepareURL Result 13", 0},
        {"/d/p.html", "../a.html", "/a.html", "PrepareURL Result 15", 0},
        {"/d/e/p.html", "../../a.html", "/a.html", "PrepareURL Result 15", 0},
        // more ".." than directories stops at the site root instead of eating the host
        {"/d/p.html", "../../a.html", "/a.html", "PrepareURL Result 15", 0},
        {"", "../a.html", "/a.html", "PrepareURL Result 15", 0},
        // a page whose address ends in "/" resolves against itself
        {"/d/", "a.html", "/d/a.html", "PrepareURL Result  9", 0},
        // dot segments inside a value
        {"/d/p.html", "x/../y/./b.html", "/d/y/b.html", "PrepareURL Result  9", 0},
        {"/d/p.html", "http://example.org/a/../b.html", "/b.html", "PrepareURL Result  4", 0},
        // query and fragment
        {"/d/p.html", "?q=1", "/d/p.html?q=1", "PrepareURL Result  9", 0},
        {"/d/p.html", "b.html?x=1#top", "/d/b.html?x=1#top", "PrepareURL Result  9", 0},
        // repairs recorded as faulty links
        {"/d/p.html", "~/x", "/x", "PrepareURL Result  7", 0},
        {"/d/p.html", "/~/x", "/x", "PrepareURL Result  5", 0},
        {"/d/p.html", "/./x", "/x", "PrepareURL Result  0", 1},
        {"/d/p.html", "www.h2/x", "http://www.h2/x", "PrepareURL Result  2", 0},
        {"/d/p.html", "/www.h2/x", "http://www.h2/x", "PrepareURL Result  2", 1},
        {"/d/p.html", "/ a.html", "/d/a.html", "PrepareURL Result  9", 1},
        {"/d/p.html", "http://example.org//a///b", "/a/b", "PrepareURL Result  4", 1},
        {"/d/p.html", "//cdn/x.js", "http://cdn/x.js", "PrepareURL Exit      ", 0},
        // values that are dropped or passed on
        {"/d/p.html", "#top", "", "PrepareURL Result  1", 0},
        {"/d/p.html", "a<b", "", "PrepareURL Result  1", 0},
        {"/d/p.html", "", "", "", 0},
        {"/d/p.html", "mailto:a@b.c", "mailto:a@b.c", "PrepareURL Result  3", 0},
        {"/d/p.html", "javascript:void(0)", "javascript:void(0)", "PrepareURL Result  3", 0},
        {"/d/p.html", "tel:+4930123", "tel:+4930123", "PrepareURL Exit      ", 0},
        // relative values that merely contain "http" are still relative
        {"/d/p.html", "http-guide.html", "/d/http-guide.html", "PrepareURL Exit      ", 0},
        {"/d/p.html", "go.php?u=http://x.org/", "/d/go.php?u=http://x.org/", "PrepareURL Exit      ", 0},
        {"/d/p.html", "/go?u=http://x.org/", "/go?u=http://x.org/", "PrepareURL Result 12", 0},
        // values a letter class does not start
        {"/d/p.html", "-x.html", "/d/-x.html", "PrepareURL Exit      ", 0},
        {"/d/p.html", "\xC3\xA4rger.html", "/d/\xC3\xA4rger.html", "PrepareURL Exit      ", 0},
        // absolute addresses with unusual authorities are kept as written
        {"/d/p.html", "https://user:pw@EXAMPLE.org:8443/a", "https://user:pw@EXAMPLE.org:8443/a",
         "PrepareURL Result  4", 0},
        {"/d/p.html", "http://[::1]:8080/a/./b", "http://[::1]:8080/a/b", "PrepareURL Result  4", 0},
        {"/d/p.html", "http://b\xC3\xBC" "cher.example/\xC3\xA4", "http://b\xC3\xBC" "cher.example/\xC3\xA4",
         "PrepareURL Result  4", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.current) + " + " + c.value);
        Fixture f(R + QString::fromUtf8(c.current));
        const QString got = f.p.PrepareURL(QString::fromUtf8(c.value), QStringLiteral("<a>"));
        EXPECT_EQ(got.toStdString(), expand(c.expected).toStdString());
        EXPECT_EQ(f.lastLabel().toStdString(), std::string(c.label));
        EXPECT_EQ(f.faulty.size(), c.faulty);
    }
}

// FRootURL carries the path /blog/, yet /a.html goes to the host's root, while b.html resolves in
// the current page's directory.
TEST(PrepareURL, RelativeLinksUseTheSiteRootNotTheStartPath)
{
    // The start address has a path: "/x" still means the site's root.
    Fixture f(QStringLiteral("http://example.org/blog/post.html"));
    f.p.FRootURL = QStringLiteral("http://example.org/blog/");
    EXPECT_EQ(f.p.PrepareURL(QStringLiteral("/a.html"), QString()), QStringLiteral("http://example.org/a.html"));
    EXPECT_EQ(f.p.PrepareURL(QStringLiteral("b.html"), QString()),
              QStringLiteral("http://example.org/blog/b.html"));
}

TEST(PrepareURL, ProtocolRelativeTakesThePagesScheme)
{
    // The scheme for a value starting with // comes from FParsedURLProtocol, here https.
    Fixture f(QStringLiteral("https://example.org/d/p.html"));
    f.p.FParsedURLProtocol = QStringLiteral("https");
    EXPECT_EQ(f.p.PrepareURL(QStringLiteral("//cdn.example/x.js"), QString()),
              QStringLiteral("https://cdn.example/x.js"));
}

TEST(PrepareURL, FillsTheCurrentRootAndWritesThreeTraceLines)
{
    Fixture f;
    // FCurrentRootURL starts empty and is filled with the site root by the first PrepareURL call.
    ASSERT_TRUE(f.p.FCurrentRootURL.isEmpty());
    f.p.PrepareURL(QStringLiteral("a.html"), QString());
    EXPECT_EQ(f.p.FCurrentRootURL, R);
    ASSERT_EQ(f.traces.size(), 3);
    // Each trace line carries the label, the thread ID 42 in brackets, and then the original
    // value, the result or the current page.
    EXPECT_EQ(f.traces[0], QStringLiteral("PrepareURL Result  9 - [42] - OrigURL    : a.html"));
    EXPECT_EQ(f.traces[1], QStringLiteral("PrepareURL Result  9 - [42] - ResultURL  : http://example.org/d/a.html"));
    EXPECT_EQ(f.traces[2], QStringLiteral("PrepareURL Result  9 - [42] - CurrentURL : http://example.org/d/p.html"));
}

TEST(PrepareURLForAnalysis, KeysTable)
{
    struct K { const char *in; bool strip; const char *out; };
    // Keys drop the fragment and decode percent escapes and &amp;, and with FStripOffParams they
    // also drop the query. %2520 ends as a blank, so decoding is applied more than once: %2520
    // becomes %20, then a blank.
    const K cases[] = {
        {"http://example.org/a%20b.html#x", false, "http://example.org/a b.html"},
        {"http://example.org/p?x=1&amp;y=2", false, "http://example.org/p?x=1&y=2"},
        {"http://example.org/p?x=1&amp;y=2", true, "http://example.org/p"},
        {"http://example.org/%2520", false, "http://example.org/ "},
        {"http://example.org/a%2bb", false, "http://example.org/a+b"},
        {"", false, ""},
        // one key per address: case of scheme and host, default ports
        {"HTTP://EXAMPLE.ORG/Path", false, "http://example.org/Path"},
        {"http://example.org:80/a", false, "http://example.org/a"},
        {"https://example.org:443/a", false, "https://example.org/a"},
        {"https://example.org:80/a", false, "https://example.org:80/a"},
        {"http://User:Pw@Example.org:8080/a", false, "http://User:Pw@example.org:8080/a"},
        {"http://[2001:DB8::1]:80/a", false, "http://[2001:db8::1]/a"},
        // a host outside ASCII is keyed by its IDNA name, written out or with escapes
        {"http://B\xC3\x9C" "CHER.example/\xC3\x84", false, "http://xn--bcher-kva.example/\xC3\x84"},
        {"http://m%C3%BCller.de/", false, "http://xn--mller-kva.de/"},
        {"mailto:A@B.C", false, "mailto:A@B.C"},
    };
    // A default port is dropped only when it belongs to the scheme, so https with 443 loses it but
    // https with 80 keeps it. The host is lower-cased, while user info and path keep their case.
    for (const K &k : cases) {
        SCOPED_TRACE(k.in);
        TURLPreparer p;
        p.FStripOffParams = k.strip;
        EXPECT_EQ(p.PrepareURLForAnalysis(QString::fromUtf8(k.in)).toStdString(), std::string(k.out));
    }
}

TEST(ValidURL, OnlyWebAddressesWithAHost)
{
    // ValidURL is given upper-case addresses here. Each rejected address except the data one
    // reports a line through OnValidationFailed, six in all.
    TURLPreparer p;
    QStringList logged;
    p.OnValidationFailed = [&](const QString &l) { logged << l; };
    EXPECT_FALSE(p.ValidURL(QStringLiteral("HTTP://")));
    EXPECT_FALSE(p.ValidURL(QStringLiteral("HTTPS://")));
    EXPECT_FALSE(p.ValidURL(QStringLiteral("+X")));
    EXPECT_FALSE(p.ValidURL(QStringLiteral("FTP://EXAMPLE.ORG/A")));
    EXPECT_FALSE(p.ValidURL(QStringLiteral("MAILTO:A@B.C")));
    EXPECT_FALSE(p.ValidURL(QStringLiteral("/RELATIVE")));
    EXPECT_TRUE(p.ValidURL(QStringLiteral("HTTP://EXAMPLE.ORG/A")));
    EXPECT_TRUE(p.ValidURL(QStringLiteral("HTTPS://[::1]:8443/")));
    EXPECT_EQ(logged.size(), 6);
    EXPECT_EQ(logged[0], QStringLiteral("CoreEngine Error - VALIDURL = FALSE - HTTP://"));
    // an embedded-data URL is invalid without a log line
    EXPECT_FALSE(p.ValidURL(QStringLiteral("DATA:IMAGE/PNG;BASE64,AAAA")));
    EXPECT_EQ(logged.size(), 6);
}

TEST(UrlParts, HostsAndSiteRoots)
{
    using namespace ovl::url;
    // urlHost lower-cases the host and drops user info and port.
    EXPECT_EQ(urlHost(QStringLiteral("http://user:pw@Example.org:81/x")), QStringLiteral("example.org"));
    // a user name that looks like a host does not make the address that host's
    EXPECT_EQ(urlHost(QStringLiteral("http://example.org:x@evil.test/")), QStringLiteral("evil.test"));
    EXPECT_EQ(urlHost(QStringLiteral("http://[::1]:8080/")), QStringLiteral("[::1]"));
    // A query or fragment ends the host even without a path, and an address without a scheme has
    // no host.
    EXPECT_EQ(urlHost(QStringLiteral("https://h?q#f")), QStringLiteral("h"));
    EXPECT_EQ(urlHost(QStringLiteral("no-scheme/x")), QString());
    // The site root keeps scheme, host and port, and drops user info, path and query.
    EXPECT_EQ(siteRootURL(QStringLiteral("https://u:p@h:8443/a/b?c")), QStringLiteral("https://h:8443/"));
    // In /a/b/c/./../../g the . is dropped and each .. removes one segment, c and then b, leaving
    // /a/g.
    EXPECT_EQ(removeDotSegments(QStringLiteral("/a/b/c/./../../g")), QStringLiteral("/a/g"));
    EXPECT_EQ(removeDotSegments(QStringLiteral("mid/content=5/../6")), QStringLiteral("mid/6"));
    // JoinURLPath puts a single / between root and path, whether the root ends with one or the
    // path starts with one.
    EXPECT_EQ(JoinURLPath(QStringLiteral("http://h"), QStringLiteral("/x")), QStringLiteral("http://h/x"));
    EXPECT_EQ(JoinURLPath(QStringLiteral("http://h/"), QStringLiteral("x")), QStringLiteral("http://h/x"));
}

TEST(UrlParts, Rfc3986ReferenceResolutionExamples)
{
    // The normal examples of RFC 3986 section 5.4.1.
    const QString base = QStringLiteral("http://a/b/c/d;p?q");
    const char *pairs[][2] = {
        {"g", "http://a/b/c/g"},       {"./g", "http://a/b/c/g"},   {"g/", "http://a/b/c/g/"},
        {"/g", "http://a/g"},          {"//g", "http://g"},         {"?y", "http://a/b/c/d;p?y"},
        {"g?y", "http://a/b/c/g?y"},   {"#s", "http://a/b/c/d;p?q#s"}, {"g#s", "http://a/b/c/g#s"},
        {";x", "http://a/b/c/;x"},     {"", "http://a/b/c/d;p?q"},  {".", "http://a/b/c/"},
        {"./", "http://a/b/c/"},       {"..", "http://a/b/"},       {"../g", "http://a/b/g"},
        {"../..", "http://a/"},        {"../../g", "http://a/g"},   {"../../../g", "http://a/g"},
        {"/./g", "http://a/g"},        {"/../g", "http://a/g"},     {"g.", "http://a/b/c/g."},
        {"./../g", "http://a/b/g"},    {"g/./h", "http://a/b/c/g/h"}, {"g/../h", "http://a/b/c/h"},
    };
    for (const auto &pr : pairs) {
        SCOPED_TRACE(pr[0]);
        EXPECT_EQ(url::resolveReference(base, QString::fromLatin1(pr[0])).toStdString(), std::string(pr[1]));
    }
}

TEST(UrlParts, CharacterReferencesOfALinkValue)
{
    // Numeric references decode in decimal or in hex with x or X, with or without a closing ;.
    // Named references decode only with exact case and a ;, and unknown names stay as written.
    // Numbers that name no usable character, such as 0, a surrogate or one past the code range,
    // become a replacement character, and incomplete forms like &#; stay as they are.
    const struct
    {
        const char *in, *out;
    } cases[] = {
        {"/p?a=1&#038;b=2", "/p?a=1&b=2"},
        {"/p?a=1&#x26;b=2&#X26;c", "/p?a=1&b=2&c"},
        {"/p?a=1&amp;b=2&AMP;c", "/p?a=1&b=2&AMP;c"}, // names are case-sensitive
        {"/q?x=&#39;y&apos;&quot;", "/q?x='y'\""},
        {"/caf&eacute;", "/caf\xC3\xA9"},
        {"/t?a=1&copy=2&unknown;", "/t?a=1&copy=2&unknown;"},
        {"/n?a=&#38b", "/n?a=&b"},                       // a number needs no ";"
        {"/e&#128;&#0;&#xD800;&#99999999;", "/e\xE2\x82\xAC\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"/s&#x1F600;", "/s\xF0\x9F\x98\x80"},
        {"/a&#;&#x;&", "/a&#;&#x;&"},
        {"plain", "plain"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(url::decodeCharacterReferences(QString::fromUtf8(c.in)).toStdString(), std::string(c.out)) << c.in;
    // asciiHost leaves ASCII hosts and bracketed IPv6 literals unchanged and turns other hosts
    // into their IDNA form.
    EXPECT_EQ(url::asciiHost(QStringLiteral("example.org")), QStringLiteral("example.org"));
    EXPECT_EQ(url::asciiHost(QString::fromUtf8("m\xC3\xBCller.de")), QStringLiteral("xn--mller-kva.de"));
    EXPECT_EQ(url::asciiHost(QStringLiteral("[::1]")), QStringLiteral("[::1]"));
}
