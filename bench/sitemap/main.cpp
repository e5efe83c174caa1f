// bench_sitemap [urls]: builds a result database of `urls` pages (100,000 by default)
// and times the URL list of its HTML pages and one XML sitemap run over all its URLs (split at the
// protocol's 50,000 URLs, lastmod looked up per URL, sitemap dates recorded).
// Prints seconds and peak memory; the goal for the write is under 3 s.
#include "bench/bench_memory.h"
#include "tests/analysis/result_fixture.h"
#include "texts/texts.h"
#include "tools/sitemaps/sitemap_run.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

using namespace ovl::sitemaps;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int urls = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    ApplyEnglishTexts();
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("crawl.fdb"));
    ovl::fixture::buildLargeCrawl(db, urls);

    SitemapRunInput in;
    in.database = db;
    in.connection.user = QStringLiteral("Tenvoric");
    in.sitemapFolder = dir.filePath(QStringLiteral("Sitemaps"));
    in.logFolder = dir.filePath(QStringLiteral("LOGs"));
    in.startURL = QStringLiteral("http://bench.test/");
    in.host = QStringLiteral("bench.test");
    std::atomic_bool cancel{false};

    QElapsedTimer t;
    t.start();
    in.urls = BuildURLList(db, in.connection, smwmXML, {QStringLiteral("html")}, cancel);
    const double list = double(t.nsecsElapsed()) / 1e9;
    const size_t listed = in.urls.size();
    // The sitemap itself gets every URL of the crawl, so that it holds `urls` entries.
    {
        in.urls.clear();
        ovl::db::Connection c = ovl::db::Connection::open(db, in.connection);
        ovl::db::Transaction tr(c);
        ovl::db::Query q(c, QStringLiteral("SELECT ID, URL FROM URLTable"));
        q.execute(tr);
        while (q.next()) {
            SitemapUrl u;
            u.id = qint32(q.getInt64(0));
            u.url = q.getString(1);
            in.urls.push_back(u);
        }
    }
    t.restart();
    double write = 0;
    const SitemapRunResult r = RunSitemapCreation(in, cancel, [&](Stage s, int, int) {
        if (s == Stage::UpdatingDatabase && write == 0)
            write = double(t.nsecsElapsed()) / 1e9;
    });
    const double all = double(t.nsecsElapsed()) / 1e9;
    const auto [rss, peak] = ovl::bench::memoryMB();
    std::printf("urls listed %zu in %.2f s\n", listed, list);
    std::printf("xml sitemap: %d urls, %lld files, %.2f s (goal < 3 s)\n", r.urlsAdded,
                static_cast<long long>(r.files.size()), write);
    std::printf("with the sitemap dates recorded: %.2f s\n", all);
    std::printf("memory: %.1f MB resident, %.1f MB peak\n", rss, peak);
    return 0;
}
