// Crawl benchmark: generates a site of N pages, serves it with nginx on 127.0.0.1
// (its own configuration, started and stopped here), crawls it with the headless
// driver and times wget --spider -r over the same site. Prints pages per second for
// both, their ratio, the per-page time of the last tenth against the first tenth,
// the memory per known URL, and the result file's bytes per URL against the bytes of
// the texts it stores. With --unreachable P, P % of each page's links lead to hosts
// that cannot be reached (not resolvable, refused, silent), and the site is crawled
// with and without them. With --site FOLDER, a folder of real pages is served in
// place of the generated site (--copies N: N copies of it under one index page).
// Every run also prints the CPU time per page fetched, the time from the last
// request to the site (from nginx's access log) to the crawl's end, the workers'
// database turns (how many, the time waited for them and held), and the heap at the
// highest memory sample (in use, and held free by the allocator).
#include "crawler/crawl_driver.h"
#include "crawler/crawl_run.h"
#include "crawler/domain_crawler.h"
#include "crawler/result_schema.h"
#include "platform/db/database.h"
#include "platform/memory/allocator.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <arpa/inet.h>
#include <malloc.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

using namespace ovl;

namespace {

struct Options
{
    int pages = 20000;
    int workers = 8;
    bool details = true;
    QString url;
    bool wget = true;
    int unreachable = 0; // percent of each page's links
    QString keep;        // folder that receives the result database
    QString site;        // a folder of real pages to serve in place of the generated site
    int copies = 1;      // copies of that folder under one index page
};

Options parse(const QStringList &args)
{
    Options o;
    for (int i = 1; i < args.size(); ++i) {
        const QString a = args[i];
        auto next = [&] { return i + 1 < args.size() ? args[++i] : QString(); };
        if (a == "--pages") o.pages = next().toInt();
        else if (a == "--workers") o.workers = next().toInt();
        else if (a == "--details") o.details = next() != "off";
        else if (a == "--url") o.url = next();
        else if (a == "--no-wget") o.wget = false;
        else if (a == "--unreachable") o.unreachable = next().toInt();
        else if (a == "--keep") o.keep = next();
        else if (a == "--site") o.site = next();
        else if (a == "--copies") o.copies = std::max(1, next().toInt());
        else if (a == "--allocator") next(); // read before anything is allocated, in main

        else {
            std::fprintf(stderr, "unknown option %s\n", qPrintable(a));
            std::exit(2);
        }
    }
    return o;
}

int freePort()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    ::bind(s, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(s, reinterpret_cast<sockaddr *>(&addr), &len);
    ::close(s);
    return ntohs(addr.sin_port);
}

long rssKb()
{
    QFile f("/proc/self/status");
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

long peakRssKb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

QString pagePath(int i)
{
    // Sections of 100 pages in groups of 10 sections: /s3/g7/p731.html
    return QStringLiteral("/s%1/g%2/p%3.html").arg(i / 1000).arg((i / 100) % 10).arg(i);
}

// A page of about 6 to 10 KB: head with title, description and keywords, navigation
// to the section pages, a body of text with headings, images and links to other pages.
// Links to hosts that cannot be reached: a name that never resolves, a refused
// port, and a port that accepts connections but never answers.
struct Unreachable
{
    int percent = 0;
    int refusedPort = 0;
    int silentPort = 0;
    int pool = 1; // distinct URLs of each kind
};

QByteArray unreachableLink(int k, const Unreachable &u)
{
    switch (k % 3) {
    case 0: return "http://h" + QByteArray::number(k % 20) + ".bench.invalid/p" + QByteArray::number(k) + ".html";
    case 1: return "http://localhost:" + QByteArray::number(u.refusedPort) + "/p" + QByteArray::number(k) + ".html";
    default: return "http://localhost:" + QByteArray::number(u.silentPort) + "/p" + QByteArray::number(k) + ".html";
    }
}

QByteArray makePage(int i, int n, QRandomGenerator &rng, const Unreachable &u)
{
    QByteArray b;
    b.reserve(10000);
    b += "<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>Page " + QByteArray::number(i) +
         " of the benchmark site</title><meta name=\"description\" content=\"Description of page " +
         QByteArray::number(i) + " with a few words about its subject\"><meta name=\"keywords\" content=\"bench, page, "
         "crawler, site\"><link rel=\"stylesheet\" href=\"/style.css\"><link rel=\"canonical\" href=\"" +
         pagePath(i).toUtf8() + "\"></head><body><nav>";
    for (int s = 0; s < 10; ++s)
        b += "<a href=\"" + pagePath((s * n) / 10).toUtf8() + "\">Section " + QByteArray::number(s) + "</a> ";
    b += "</nav><h1>Page " + QByteArray::number(i) + "</h1>";
    for (int para = 0; para < 8; ++para) {
        b += "<h2>Part " + QByteArray::number(para) + "</h2><p>";
        for (int w = 0; w < 80; ++w)
            b += "word" + QByteArray::number(rng.bounded(500)) + ' ';
        b += "</p>";
        const int target = (i + 1 + int(rng.bounded(n))) % n;
        b += "<p><a href=\"" + pagePath(target).toUtf8() + "\" title=\"Page " + QByteArray::number(target) +
             "\">Read more</a></p>";
        if (para % 3 == 0)
            b += "<img src=\"/img/i" + QByteArray::number(rng.bounded(50)) + ".png\" alt=\"Picture " +
                 QByteArray::number(para) + "\" width=\"200\" height=\"100\">";
    }
    // The next pages, so every page is reachable.
    for (int k = 1; k <= 3; ++k)
        b += "<a href=\"" + pagePath((i + k) % n).toUtf8() + "\">Next " + QByteArray::number(k) + "</a> ";
    if (u.percent > 0) {
        // The page's own links: 10 sections, 8 "read more", 3 next, 1 elsewhere.
        const int own = 22;
        const int extra = (own * u.percent + (100 - u.percent) / 2) / (100 - u.percent);
        for (int k = 0; k < extra; ++k)
            b += "<a href=\"" + unreachableLink(int(rng.bounded(3 * u.pool)), u) + "\">Gone</a> ";
    }
    b += "<footer><a href=\"https://example.org/\">Elsewhere</a></footer></body></html>";
    return b;
}

void generateSite(const QString &root, int n, const Unreachable &u = {})
{
    QRandomGenerator rng(42);
    QDir().mkpath(root + "/img");
    for (int i = 0; i < n; ++i) {
        const QString path = root + pagePath(i);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(makePage(i, n, rng, u));
    }
    QFile index(root + "/index.html");
    index.open(QIODevice::WriteOnly);
    index.write("<!DOCTYPE html><html><head><title>Benchmark site</title></head><body><a href=\"" +
                pagePath(0).toUtf8() + "\">Start</a></body></html>");
    QFile css(root + "/style.css");
    css.open(QIODevice::WriteOnly);
    css.write("body{font-family:sans-serif;background:url(/img/bg.png)}");
    for (int k = 0; k < 50; ++k) {
        QFile img(root + QStringLiteral("/img/i%1.png").arg(k));
        img.open(QIODevice::WriteOnly);
        img.write(QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(2000, 'x'));
    }
    QFile bg(root + "/img/bg.png");
    bg.open(QIODevice::WriteOnly);
    bg.write(QByteArray("\x89PNG\r\n\x1a\n", 8));
}

bool startNginx(const QString &dir, const QString &root, int port, QProcess &nginx)
{
    QDir().mkpath(dir + "/tmp");
    QFile conf(dir + "/nginx.conf");
    conf.open(QIODevice::WriteOnly);
    QByteArray c;
    if (::geteuid() == 0)
        c += "user root;\n";
    c += "worker_processes 4;\ndaemon off;\npid " + dir.toUtf8() + "/nginx.pid;\nerror_log " + dir.toUtf8() +
         "/error.log;\nevents { worker_connections 4096; }\nhttp {\n"
         "  log_format times '$msec $status $request_method $request_uri';\n"
         "  access_log " + dir.toUtf8() + "/access.log times;\n"
         "  include /etc/nginx/mime.types;\n  default_type application/octet-stream;\n"
         "  keepalive_requests 1000000;\n  client_body_temp_path " + dir.toUtf8() + "/tmp/body;\n"
         "  proxy_temp_path " + dir.toUtf8() + "/tmp/proxy;\n  fastcgi_temp_path " + dir.toUtf8() + "/tmp/fcgi;\n"
         "  uwsgi_temp_path " + dir.toUtf8() + "/tmp/uwsgi;\n  scgi_temp_path " + dir.toUtf8() + "/tmp/scgi;\n"
         "  server { listen 127.0.0.1:" + QByteArray::number(port) + "; root " + root.toUtf8() +
         "; index index.html index.en.html; autoindex on; }\n}\n";
    conf.write(c);
    conf.close();
    nginx.setStandardOutputFile(QProcess::nullDevice());
    nginx.setStandardErrorFile(dir + "/nginx.stderr");
    nginx.start("/usr/sbin/nginx", {"-c", dir + "/nginx.conf", "-p", dir});
    if (!nginx.waitForStarted(5000))
        return false;
    for (int i = 0; i < 100; ++i) { // wait until it listens
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(quint16(port));
        const bool up = ::connect(s, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0;
        ::close(s);
        if (up)
            return true;
        QThread::msleep(50);
    }
    return false;
}

// The bytes of the texts a result file stores: every text and BLOB value of every table.
qint64 storedTextBytes(const QString &file)
{
    db::Connection con = db::Connection::open(file);
    db::Transaction tx(con, {db::Isolation::Snapshot, true});
    qint64 total = 0;
    for (const TTableDef &t : ResultTables()) {
        QStringList parts;
        for (const TColumnDef &c : t.Columns) {
            const QString type = QString::fromLatin1(c.Type);
            if (type.startsWith(QLatin1String("BLOB")) || type.startsWith(QLatin1String("VARCHAR")) ||
                type.startsWith(QLatin1String("CHAR")))
                parts << QStringLiteral("COALESCE(SUM(OCTET_LENGTH(%1)), 0)").arg(QString::fromLatin1(c.Name));
        }
        if (parts.isEmpty())
            continue;
        db::Query q(con, QStringLiteral("SELECT %1 FROM %2").arg(parts.join(QLatin1String(" + ")), QString::fromLatin1(t.Name)));
        q.execute(tx);
        if (q.next())
            total += q.getInt64(0);
    }
    return total;
}

struct CrawlFigures
{
    qint64 ms = 0;
    qint64 added = 0;
    qint64 analysed = 0;
};

double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// What nginx's access log says about the requests from offset on: how many, how many
// were GETs (the pages, style sheets and text files the crawler reads), and when the
// last one came (milliseconds since the epoch).
struct AccessLogFigures
{
    qint64 requests = 0;
    qint64 gets = 0;
    qint64 lastMs = 0;
};

AccessLogFigures readAccessLog(const QString &file, qint64 offset)
{
    AccessLogFigures a;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly) || !f.seek(offset))
        return a;
    for (const QByteArray &line : f.readAll().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() < 3)
            continue;
        ++a.requests;
        if (parts[2] == "GET")
            ++a.gets;
        a.lastMs = std::max(a.lastMs, qint64(parts[0].toDouble() * 1000.0 + 0.5));
    }
    return a;
}

// One crawl of startURL with the benchmark's settings; prints its figures.
CrawlFigures crawlOnce(const Options &o, const QString &startURL, const QString &resultsFolder, const char *label,
                       const QString &accessLog)
{
    TDomainCrawler crawler;
    TCrawlSettings s;
    s.FNumberOfThreads = o.workers;
    s.FHTTPConnectionRedirections = 5;
    s.FHTTPConnectionReadTimeOut = 10000;
    s.FHTTPConnectionTimeOut = 5000;
    s.FHTTPConnectionRetries = 5;
    s.FHTTPConnectionRetryMaxSleepTime = 5000;
    s.FHTTPConnectionRetryMaxSleepTimeIncrementor = 5;
    s.FThreadCreationDelay = 0;
    s.FDetectImagesAndFilesInXML = true;
    s.FCurrentUserAgent = "Ovelmark benchmark";
    s.FUseDisallows = s.FUseAllows = true;
    s.FMaxURLLevel = 100;
    s.FHTMLTagAnalysis = s.FCSSTagAnalysis = o.details;
    s.SaveExtImageInfoInDB = s.SaveExtATagInfoInDB = s.SaveExtLinkTagInfoInDB = o.details;
    s.SaveExtMETATagInfoInDB = s.SaveExtHTagInfoInDB = o.details;
    s.ResultDBFolder = resultsFolder;
    QDir().mkpath(s.ResultDBFolder);
    s.TitleTagMinLength = 10;
    s.TitleTagMaxLength = 60;
    crawler.Reset(true, s);
    crawler.TakeStartSettings(s);
    crawler.FAnalyserMode = amOvelmark;
    crawler.FAnalyseURL = startURL;
    crawler.FDatabasePauseMs = 0;
    crawler.FDomainAnalysisInCrawl = false; // the URL crawl alone is measured
    if (o.details) {
        crawler.FPageSettings.HTMLTagList = {"<A ", "<IMG ", "<P>", "<H1", "<H2", "<TABLE", "<DIV", "<SPAN",
                                             "<SCRIPT", "<LINK"};
        crawler.FPageSettings.CSSTagList = {"color", "background", "font-family", "margin", "padding"};
    }

    const long baseKb = rssKb();
    const qint64 logOffset = QFileInfo(accessLog).size();
    const double cpuBefore = cpuSeconds();
    TCrawlDriver driver(crawler);
    QElapsedTimer total;
    total.start();
    // Times at which the first and the last tenth of the analysed pages were done.
    const qint64 n = o.url.isEmpty() && o.site.isEmpty() ? o.pages : 0;
    qint64 t10 = -1, t90 = -1;
    long rssAtTenth = 0;
    qint64 knownAtTenth = 0;
    // Known URLs and memory every 100 ms: on a real site the known URLs grow while the
    // crawl runs, so where its half lies is known only at the end.
    std::vector<std::pair<qint64, long>> memorySamples;
    int ticks = 0;
    qint64 turns = 0, turnWaitNs = 0, turnHeldNs = 0;
    struct WriteFigures
    {
        qint64 statements = 0, rows = 0, ns = 0;
    };
    std::array<WriteFigures, TCrawlRun::wkKindCount> writes{};
    // The heap at the highest memory sample: what is in use, and what the allocator
    // holds free.
    long sampledPeakKb = 0;
    struct mallinfo2 heapAtPeak{};
    QTimer sampler;
    sampler.setInterval(5);
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        const qint64 done = crawler.FProgressData.FAnalysed.load();
        const qint64 known = n > 0 ? n : crawler.FProgressData.FAdded.load();
        if (t10 < 0 && done >= known / 10) {
            t10 = total.elapsed();
            rssAtTenth = rssKb();
            knownAtTenth = crawler.FProgressData.FAdded.load();
        }
        if (crawler.FRun) {
            for (int k = 0; k < TCrawlRun::wkKindCount; ++k) {
                const TCrawlRun::TWriteCost &c = crawler.FRun->WriteCosts[size_t(k)];
                writes[size_t(k)] = {c.Statements.load(), c.Rows.load(), c.Ns.load()};
            }
            turns = crawler.FRun->TurnCount.load();
            turnWaitNs = crawler.FRun->TurnWaitNs.load();
            turnHeldNs = crawler.FRun->TurnHeldNs.load();
        }
        if (++ticks % 20 == 0) {
            const long rss = rssKb();
            memorySamples.emplace_back(crawler.FProgressData.FAdded.load(), rss);
            if (rss > sampledPeakKb) {
                sampledPeakKb = rss;
                heapAtPeak = mallinfo2();
            }
        }
        if (t90 < 0 && done >= known - known / 10 && known > 0)
            t90 = total.elapsed();
    });
    sampler.start();
    const bool ended = driver.Run(std::chrono::hours(2));
    sampler.stop();
    const qint64 endMs = QDateTime::currentMSecsSinceEpoch();
    const double cpu = cpuSeconds() - cpuBefore;
    CrawlFigures f;
    f.ms = total.elapsed();
    f.analysed = crawler.FProgressData.FAnalysed.load();
    f.added = crawler.FProgressData.FAdded.load();
    const long peakKb = peakRssKb();

    std::printf("\n%s: crawl of %s with %d workers, detail switches %s%s\n", label, qPrintable(startURL), o.workers,
                o.details ? "on" : "off", ended ? "" : " (stopped by the time limit)");
    std::printf("  URLs known %lld, analysed %lld, in %.2f s\n", f.added, f.analysed, f.ms / 1000.0);
    const double pps = f.analysed * 1000.0 / std::max<qint64>(f.ms, 1);
    std::printf("  crawler: %.0f URLs per second\n", pps);
    const AccessLogFigures a = readAccessLog(accessLog, logOffset);
    if (a.requests > 0) {
        std::printf("  site: %lld requests, %lld GETs; from the last request to the crawl's end %.2f s\n", a.requests,
                    a.gets, (endMs - a.lastMs) / 1000.0);
        std::printf("  CPU: %.1f s, %.2f ms per page fetched (GET), %.0f %% of a core\n", cpu,
                    cpu * 1000.0 / double(std::max<qint64>(1, a.gets)), cpu * 100000.0 / double(std::max<qint64>(1, f.ms)));
    }
    if (t10 > 0 && t90 > 0) {
        const double first = double(t10) / double(std::max<qint64>(1, f.added / 10));
        const double last = double(f.ms - t90) / double(std::max<qint64>(1, f.added / 10));
        std::printf("  per-URL time: first tenth %.3f ms, last tenth %.3f ms, ratio %.2f\n", first, last,
                    last / first);
    }
    if (turns > 0)
        std::printf("  database turns: %lld, waited for %.1f s, held %.1f s in all (%.2f ms per turn)\n", turns,
                    turnWaitNs / 1e9, turnHeldNs / 1e9, turnHeldNs / 1e6 / double(turns));
    {
        qint64 allNs = 0, allStatements = 0;
        for (const WriteFigures &w : writes) {
            allNs += w.ns;
            allStatements += w.statements;
        }
        if (allStatements > 0) {
            const double pages = double(std::max<qint64>(1, f.analysed));
            std::printf("  database writes: %lld statements (%.1f per URL), %.1f s in all (%.2f ms per URL)\n",
                        allStatements, allStatements / pages, allNs / 1e9, allNs / 1e6 / pages);
            for (int k = 0; k < TCrawlRun::wkKindCount; ++k) {
                const WriteFigures &w = writes[size_t(k)];
                if (w.statements == 0)
                    continue;
                std::printf("    %-16s %8lld statements, %8lld rows, %7.2f s, %6.1f us per row, %4.1f %%\n",
                            TCrawlRun::WriteKindName(k), w.statements, w.rows, w.ns / 1e9,
                            w.ns / 1e3 / double(std::max<qint64>(1, w.rows)), w.ns * 100.0 / double(std::max<qint64>(1, allNs)));
            }
        }
    }
    std::printf("  memory: base %ld KB, peak %ld KB, %.0f bytes per known URL beyond the base\n", baseKb, peakKb,
                (peakKb - baseKb) * 1024.0 / std::max<qint64>(1, f.added));
    if (sampledPeakKb > 0)
        std::printf("  heap at the highest sample (%ld KB): %zu KB in use, %zu KB free in the allocator's arenas, "
                    "%zu KB mapped apart\n",
                    sampledPeakKb, heapAtPeak.uordblks / 1024, heapAtPeak.fordblks / 1024, heapAtPeak.hblkhd / 1024);
    if (rssAtTenth > 0 && f.added > knownAtTenth)
        // The engine's page cache and the workers' buffers are full after the first
        // tenth; what grows after that grows with the URLs.
        std::printf("  memory growth after the first tenth: %.0f bytes per further known URL\n",
                    (peakKb - rssAtTenth) * 1024.0 / double(f.added - knownAtTenth));
    // With big pages the workers' buffers take a while to reach their size; from the
    // moment half of the URLs were known, what still grows is what grows with the URLs.
    const auto half = std::find_if(memorySamples.begin(), memorySamples.end(),
                                   [&](const auto &m) { return m.first >= f.added / 2; });
    if (half != memorySamples.end() && f.added > half->first) {
        long maxAfter = half->second;
        for (auto it = half; it != memorySamples.end(); ++it)
            maxAfter = std::max(maxAfter, it->second);
        std::printf("  memory growth from half the URLs known: %.0f bytes per further known URL (%+ld KB)\n",
                    (maxAfter - half->second) * 1024.0 / double(f.added - half->first), maxAfter - half->second);
    }

    const QString file = crawler.FResultDataBaseFileName;
    const qint64 fileBytes = QFileInfo(file).size();
    const qint64 textBytes = storedTextBytes(file);
    std::printf("  result file: %.1f MB, %.0f bytes per URL; texts stored %.0f bytes per URL; ratio %.2f\n",
                fileBytes / 1e6, double(fileBytes) / double(std::max<qint64>(1, f.added)),
                double(textBytes) / double(std::max<qint64>(1, f.added)),
                double(fileBytes) / double(std::max<qint64>(1, textBytes)));
    if (!o.keep.isEmpty()) {
        QDir().mkpath(o.keep);
        const QString target = QDir(o.keep).filePath(QFileInfo(file).fileName());
        QFile::remove(target);
        if (QFile::copy(file, target))
            std::printf("  kept as %s\n", qPrintable(target));
        else
            std::fprintf(stderr, "  could not copy the result database to %s\n", qPrintable(target));
    }
    return f;
}

// A port on 127.0.0.1 that nobody listens on, and one that accepts connections into
// its queue but never answers.
int refusedPort()
{
    return freePort();
}

int silentListener(int &port)
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
    ::listen(s, 1024);
    socklen_t len = sizeof addr;
    ::getsockname(s, reinterpret_cast<sockaddr *>(&addr), &len);
    port = ntohs(addr.sin_port);
    return s;
}

} // namespace

int main(int argc, char **argv)
{
    // As the program does at its start (--allocator default leaves the C library's
    // settings, to compare).
    bool defaultAllocator = false;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--allocator") == 0 && std::strcmp(argv[i + 1], "default") == 0)
            defaultAllocator = true;
    if (!defaultAllocator)
        TuneAllocator();
    QCoreApplication app(argc, argv);
    const Options o = parse(app.arguments());
    db::initEmbeddedEngine();

    QTemporaryDir dir;
    QProcess nginx;
    QString startURL = o.url;
    const QString accessLog = dir.path() + "/access.log";
    if (startURL.isEmpty()) {
        QString root = dir.path() + "/site";
        if (!o.site.isEmpty()) {
            const QString folder = QFileInfo(o.site).absoluteFilePath();
            if (!QFileInfo(folder).isDir()) {
                std::fprintf(stderr, "no such folder: %s\n", qPrintable(o.site));
                return 2;
            }
            if (o.copies <= 1) {
                root = folder;
            } else {
                // N copies as links to the one folder, under an index page that leads to each.
                QDir().mkpath(root);
                QByteArray index = "<!DOCTYPE html><html><head><title>Copies</title></head><body>";
                for (int c = 1; c <= o.copies; ++c) {
                    const QString name = QStringLiteral("copy%1").arg(c);
                    QFile::link(folder, root + "/" + name);
                    index += "<a href=\"" + name.toUtf8() + "/\">" + name.toUtf8() + "</a> ";
                }
                QFile f(root + "/index.html");
                f.open(QIODevice::WriteOnly);
                f.write(index + "</body></html>");
            }
            std::printf("serving %s%s\n", qPrintable(folder),
                        o.copies > 1 ? qPrintable(QStringLiteral(" in %1 copies").arg(o.copies)) : "");
        } else {
            std::printf("generating %d pages ...\n", o.pages);
            generateSite(root, o.pages);
        }
        const int port = freePort();
        if (!startNginx(dir.path(), root, port, nginx)) {
            std::fprintf(stderr, "nginx did not start (is the nginx-light package installed?)\n");
            return 1;
        }
        startURL = QStringLiteral("http://127.0.0.1:%1/").arg(port);
    }

    const CrawlFigures plain = crawlOnce(o, startURL, dir.path() + "/results", "site", accessLog);
    const double pps = plain.analysed * 1000.0 / std::max<qint64>(plain.ms, 1);

    if (o.wget && o.url.isEmpty()) {
        QTemporaryDir wgetDir;
        QProcess wget;
        wget.setWorkingDirectory(wgetDir.path());
        const qint64 logOffset = QFileInfo(accessLog).size();
        QElapsedTimer wt;
        wt.start();
        wget.start("wget", {"--spider", "-r", "-l", "inf", "-q", "-e", "robots=off", "--no-parent",
                            "--domains=127.0.0.1", startURL});
        wget.waitForFinished(-1);
        const qint64 wgetMs = wt.elapsed();
        const AccessLogFigures a = readAccessLog(accessLog, logOffset);
        std::printf("  wget --spider -r: %.2f s, %lld requests", wgetMs / 1000.0, a.requests);
        if (o.site.isEmpty()) {
            // wget fetches pages and images; count what it requested from the site's files.
            const double wgetPps = (o.pages + 52) * 1000.0 / std::max<qint64>(wgetMs, 1);
            std::printf(", %.0f URLs per second\n", wgetPps);
            std::printf("  ratio crawler / wget (URLs per second): %.2f\n", pps / wgetPps);
        } else {
            std::printf("\n");
        }
        std::printf("  time crawler / wget: %.2f\n", double(plain.ms) / double(std::max<qint64>(1, wgetMs)));
    }

    if (o.unreachable > 0 && o.url.isEmpty() && o.site.isEmpty()) {
        // The same site again, a share of every page's links now leading nowhere.
        Unreachable u;
        u.percent = std::clamp(o.unreachable, 1, 90);
        u.refusedPort = refusedPort();
        const int silent = silentListener(u.silentPort);
        u.pool = std::max(1, o.pages / 10);
        generateSite(dir.path() + "/site", o.pages, u);
        const CrawlFigures with = crawlOnce(o, startURL, dir.path() + "/results-unreachable", "site with unreachable links",
                                             accessLog);
        ::close(silent);
        std::printf("\n%d %% of the links unreachable: %.2f s against %.2f s without, ratio %.2f\n", u.percent,
                    with.ms / 1000.0, plain.ms / 1000.0, double(with.ms) / double(std::max<qint64>(1, plain.ms)));
    }
    if (nginx.state() != QProcess::NotRunning) {
        nginx.terminate();
        nginx.waitForFinished(5000);
    }
    return 0;
}
