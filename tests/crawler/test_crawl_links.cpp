// Link discovery: values cut from link texts, keyed, counted, filtered by robots.txt
// and added once to the dictionary with their rows.
#include "crawler/link_discovery.h"
#include "crawler/url_dictionary.h"
#include "crawler/url_normalise.h"

#include <gtest/gtest.h>

using namespace ovl;

namespace {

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
    QStringList exclude, include;
    QStringList excludedURLs, includedURLs;
    TURLPreparer preparer;
    Store store;
    std::unique_ptr<TLinkDiscovery> links;

    Fixture()
    {
        preparer.FRootURL = root;
        preparer.FCurrentURL = root;
        preparer.FParsedURLProtocol = "http";
        TLinkDiscoveryShared s;
        s.Dictionary = &dict;
        s.Progress = &progress;
        s.RobotsExcludePatterns = &exclude;
        s.RobotsIncludePatterns = &include;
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
    std::size_t waiting() { return dict.TakeWaiting(std::chrono::milliseconds(0)).size(); }
};

} // namespace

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
    f.links->ReleaseNewRecords();
    EXPECT_EQ(f.waiting(), 1u);

    // Another page linking the same URL: only its parent row.
    f.links->BeginPage(5, 0, QString());
    f.links->AddURLItem("<a href=\"/a.html\">A</a>", lsATag);
    EXPECT_EQ(f.store.placeholders.size(), 1u);
    EXPECT_EQ(f.store.parents.back(), std::make_pair(5, 2));
    EXPECT_EQ(f.progress.FAdded.load(), 1);
}

TEST(CrawlLinks, WhatIsTakenFromALinkText)
{
    struct Case { const char *text; TLinkSource kind; QStringList expected; };
    const Case cases[] = {
        {"<a data-href=\"/x\" href=\"/y\">", lsATag, {"http://example.org/x"}},
        {"<a href='/single'>", lsATag, {}},
        {"<a href=\"/m\">write mailto:me</a>", lsATag, {}},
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
    f.exclude = {"http://example.org/private/", "http://example.org/docs/*.pdf"};
    f.links->AddURLItem("<a href=\"/private/a.html\">", lsATag);
    f.links->AddURLItem("<a href=\"/docs/a.pdf\">", lsATag);
    f.links->AddURLItem("<a href=\"/other/a.pdf\">", lsATag);
    EXPECT_FALSE(f.known("http://example.org/private/a.html"));
    EXPECT_FALSE(f.known("http://example.org/docs/a.pdf"));
    EXPECT_TRUE(f.known("http://example.org/other/a.pdf"));
    EXPECT_EQ(f.excludedURLs, QStringList{"http://example.org/private/a.html"});
    EXPECT_EQ(f.links->CurrentInternalLinks, 3) << "filtered links still count";

    Fixture g;
    g.exclude = {"http://example.org/private/"};
    g.include = {"http://example.org/private/a"};
    g.links->AddURLItem("<a href=\"/private/a.html\">", lsATag);
    EXPECT_TRUE(g.known("http://example.org/private/a.html"));
}

TEST(CrawlLinks, BlockedOrExternalPagesAddNothing)
{
    Fixture f;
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
    EXPECT_EQ(EncodeURL("http://example.org/a b"), QString("http://example.org/a%20b"));
    EXPECT_EQ(EncodeURL("http://example.org/ä?q=1&x=%20"), QString("http://example.org/%C3%A4?q=1&x=%20"));
    EXPECT_EQ(EncodeURL("https://h:8080/p;x?a=[1]#f"), QString("https://h:8080/p;x?a=[1]#f"));
}
