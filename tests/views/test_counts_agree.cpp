// The analysis tree shows a count beside each view, taken from the crawl's site-wide
// counters, and the view lists its rows from the result file. Both must tell the
// user the same number: checked for every view on a crawl of a site with pages of
// every kind the counted rules tell apart.
#include "../crawler/crawl_fixture.h"
#include "analysis/analysis_catalogue.h"
#include "platform/db/database.h"
#include "support/loopback_server.h"
#include "views/view_texts.h"

#include <gtest/gtest.h>

using namespace ovl;
using namespace std::chrono_literals;
using test::LoopbackServer;
using test::ScriptedResponse;

namespace {

// Wraps a text response with an HTML content type that carries a charset, as a real server would
// send.
ScriptedResponse html(const QByteArray &body)
{
    ScriptedResponse r = ScriptedResponse::text(body);
    r.contentType = "text/html; charset=utf-8";
    return r;
}

} // namespace

TEST(CountsAgree, EveryTreeCountIsItsViewsRowCount)
{
    LoopbackServer server;
    // Eighty characters make the overlong title and H1 on b.html. Three of them make a
    // 240-character description, beyond the 160 maximum set below.
    const QByteArray longText(80, 'w');
    const struct
    {
        const char *path;
        QByteArray head, body;
    } pages[] = {
        {"/", "<title>Home page of the site</title><meta name=\"description\" content=\"short\">",
         "<h1>Welcome here</h1><a href=\"/a.html\">a</a><a href=\"/b.html\">b</a><a href=\"/c.html\">c</a>"
         "<a href=\"/d.html\">d</a><a href=\"/missing.html\">m</a><a href=\"/old\">o</a>"
         "<a href=\"http://localhost:1/gone\">gone</a><img src=\"/i.png\"><img src=\"/j.png\" alt=\"A picture\">"},
        {"/a.html", "<title></title><meta name=\"keywords\" content=\"a, b\">", "<h2>x</h2><h2>x</h2>"},
        {"/b.html", "<title>" + longText + "</title><meta name=\"description\" content=\"" + longText + longText + longText +
                        "\">",
         "<h1>" + longText + "</h1><h3>Third level</h3>"},
        {"/c.html", "", "<p>No title at all</p><h1>Welcome here</h1>"},
        {"/d.html", "<title>Tiny</title><meta name=\"robots\" content=\"noindex\">", "<h4>Four</h4>"},
    };
    for (const auto &p : pages)
        server.route(p.path, html("<!DOCTYPE html><html><head>" + p.head + "</head><body>" + p.body + "</body></html>"));
    // /old answers 301 to a page that is also linked directly.
    server.route("/old", ScriptedResponse::redirect(301, "/a.html"));
    for (const char *img : {"/i.png", "/j.png"})
        server.route(img, ScriptedResponse{200, "image/png", {}, QByteArray(100, 'p')});

    test::Crawl crawl(server.url("/"), 2);
    crawl.crawler.FMinDescriptionLength = 20;
    crawl.crawler.FMaxDescriptionLength = 160;
    crawl.crawler.FMinKeywordsLength = 10;
    crawl.crawler.FMaxKeywordsLength = 50;
    ASSERT_TRUE(crawl.driver.Run(30s));
    const TDomainCrawler &c = crawl.crawler;

    // The thresholds are copied from the crawler, so the SQL rules count with the same limits the
    // crawl counted with.
    AnalysisThresholds limits;
    limits.TitleTagMinLength = c.FMinTitleLength;
    limits.TitleTagMaxLength = c.FMaxTitleLength;
    limits.DescriptionTagMinLength = c.FMinDescriptionLength;
    limits.DescriptionTagMaxLength = c.FMaxDescriptionLength;
    limits.KeywordTagMinLength = c.FMinKeywordsLength;
    limits.KeywordTagMaxLength = c.FMaxKeywordsLength;
    db::Connection con = db::Connection::open(c.FResultDataBaseFileName);
    db::Transaction tx(con, {db::Isolation::Snapshot, true});
    const AnalysisCatalogue &catalogue = analysisCatalogue();
    int compared = 0;
    for (const CatalogueRow &row : catalogue.rows) {
        // Skipped are views the tree shows no count for, catalogue rows without a count, and rows
        // without a FROM text.
        const std::optional<qint64> treeCount = ViewCaptionCount(row.id, &c);
        if (!treeCount || !row.hasCount || row.from.isEmpty())
            continue;
        SCOPED_TRACE(row.constant.toStdString());
        // The catalogue row's FROM clause, with its placeholders and the thresholds expanded.
        db::Query q(con, QStringLiteral("SELECT COUNT(*) FROM ") + expandCatalogueText(row.from, catalogue, limits));
        q.execute(tx);
        ASSERT_TRUE(q.next());
        EXPECT_EQ(*treeCount, q.getInt64(0)) << row.from.toStdString();
        ++compared;
    }
    // More than 50 comparisons are required, so a catalogue change that made most rows skip would
    // fail here.
    EXPECT_GT(compared, 50);
}
