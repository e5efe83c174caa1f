// Throughput of TParser32::ParseHTML on a corpus of real HTML pages, beside
// gumbo (when it was found at configure time) parsing the same pages in the
// same run. Prints MB/s of UTF-8 input and the ratio, and a digest of
// everything the parser reported for the corpus, so that two builds can be
// shown to give the same results on the same pages.
//   bench_parser [--reports FILE] [file or folder ...]
// --reports writes the reports themselves, for a diff between two builds.
#include "parser/parser32.h"
#include "parser_report.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <chrono>
#include <functional>
#include <cstdio>
#include <ctime>
#include <vector>

#ifdef OVL_HAVE_GUMBO
#include <gumbo.h>
#endif

namespace {

using Clock = std::chrono::steady_clock;

// Seconds of CPU this thread has used: a pass timed with it is not charged
// for the time other processes of a busy machine held the core.
double threadSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

std::vector<QByteArray> loadPages(const QStringList &args)
{
    std::vector<QByteArray> pages;
    auto addFile = [&](const QString &path) {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            pages.push_back(f.readAll());
    };
    for (const QString &arg : args) {
        if (QFileInfo(arg).isDir()) {
            // Sorted, so that the digest does not depend on the order of the directory.
            QStringList files;
            QDirIterator it(arg, {QStringLiteral("*.html"), QStringLiteral("*.htm")}, QDir::Files,
                            QDirIterator::Subdirectories);
            while (it.hasNext())
                files.append(it.next());
            files.sort();
            for (const QString &f : files)
                addFile(f);
        } else {
            addFile(arg);
        }
    }
    return pages;
}

// Runs body over the corpus until at least minSeconds have passed (and at
// least twice); returns seconds per pass over the corpus.
template <typename Body>
double timePasses(Body body, double minSeconds = 2.0)
{
    body(); // warm-up
    int passes = 0;
    const auto start = Clock::now();
    double elapsed = 0;
    do {
        body();
        ++passes;
        elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    } while (elapsed < minSeconds || passes < 2);
    return elapsed / passes;
}

// Runs the bodies in turn, one pass each per round, for at least minSeconds
// (and at least seven rounds) after a warm-up round; returns the median
// CPU seconds of a pass of each body.
std::vector<double> medianPasses(const std::vector<std::function<void()>> &bodies, double minSeconds = 4.0)
{
    for (const auto &body : bodies)
        body();
    std::vector<std::vector<double>> times(bodies.size());
    const auto start = Clock::now();
    int rounds = 0;
    do {
        for (size_t b = 0; b < bodies.size(); ++b) {
            const double t0 = threadSeconds();
            bodies[b]();
            times[b].push_back(threadSeconds() - t0);
        }
        ++rounds;
    } while (rounds < 7 || std::chrono::duration<double>(Clock::now() - start).count() < minSeconds);
    std::vector<double> medians;
    for (std::vector<double> &t : times) {
        std::sort(t.begin(), t.end());
        medians.push_back(t[t.size() / 2]);
    }
    return medians;
}

} // namespace

int main(int argc, char **argv)
{
    QStringList args;
    QString reportsFile;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == QLatin1String("--reports") && i + 1 < argc)
            reportsFile = QString::fromLocal8Bit(argv[++i]);
        else
            args.append(arg);
    }
    const std::vector<QByteArray> pages = loadPages(args);
    if (pages.empty()) {
        std::fprintf(stderr, "bench_parser: no pages found\n");
        return 1;
    }
    double bytes = 0;
    for (const QByteArray &p : pages)
        bytes += double(p.size());
    const double mb = bytes / 1e6;
    std::printf("corpus: %zu pages, %.2f MB of UTF-8\n", pages.size(), mb);

    std::vector<QString> texts;
    texts.reserve(pages.size());
    for (const QByteArray &p : pages)
        texts.push_back(QString::fromUtf8(p));

    TParser32 parser;
    {
        QByteArray reports;
        for (const QString &t : texts)
            reports += ovl::test::fullParserReport(parser, t);
        std::printf("digest of the parser's reports on the corpus: %s\n",
                    ovl::test::reportDigest(reports).constData());
        if (!reportsFile.isEmpty()) {
            QFile out(reportsFile);
            if (!out.open(QIODevice::WriteOnly) || out.write(reports) != reports.size()) {
                std::fprintf(stderr, "bench_parser: cannot write %s\n", qPrintable(reportsFile));
                return 1;
            }
        }
    }
    std::int64_t words = 0;
    std::int64_t sink = 0;
    auto parseOnly = [&] {
        words = 0;
        for (const QString &t : texts) {
            parser.ParseHTML(t);
            words += parser.WordCount;
            sink += parser.CreateDifferentWordsListString().size();
        }
    };
    auto withDecode = [&] {
        for (const QByteArray &p : pages) {
            parser.ParseHTML(QString::fromUtf8(p));
            sink += parser.CreateDifferentWordsListString().size();
        }
    };
    std::vector<std::function<void()>> bodies = {parseOnly, withDecode};
#ifdef OVL_HAVE_GUMBO
    bodies.push_back([&] {
        for (const QByteArray &p : pages) {
            GumboOutput *out = gumbo_parse_with_options(&kGumboDefaultOptions, p.constData(), size_t(p.size()));
            sink += out->root != nullptr;
            gumbo_destroy_output(&kGumboDefaultOptions, out);
        }
    });
#endif
    // The parsers take turns pass by pass, so that a change of the machine's
    // load strikes all of them alike; the median pass of each is compared.
    const std::vector<double> seconds = medianPasses(bodies);
    const double parseSeconds = seconds[0];
    const double decodeSeconds = seconds[1];
    std::printf("ParseHTML (word list and its encoding included): %8.1f MB/s; with UTF-8 decoding: %8.1f MB/s"
                " (%lld words per pass)\n",
                mb / parseSeconds, mb / decodeSeconds, static_cast<long long>(words));
#ifdef OVL_HAVE_GUMBO
    const double gumbo = seconds[2];
    std::printf("gumbo:                                            %8.1f MB/s\n", mb / gumbo);
    std::printf("ratio ParseHTML / gumbo: %.2fx (parse only), %.2fx (with UTF-8 decoding)\n", gumbo / parseSeconds,
                gumbo / decodeSeconds);
#else
    std::printf("gumbo: not found at configure time (install libgumbo-dev and configure again)\n");
#endif

    // Hostile inputs at the download cap: each parser path must stay linear, so the
    // rate here should be of the same order as on the real pages above.
    struct Hostile { const char *name; QString text; bool xml; };
    auto repeated = [](const char *unit, const char *tail) {
        QString s;
        const QString u = QString::fromLatin1(unit);
        while (s.size() < 2 * 1024 * 1024)
            s += u;
        return s + QString::fromLatin1(tail);
    };
    const Hostile hostile[] = {
        {"XML: \"<link \" x 2 MiB, then \"/>\"", repeated("<link ", "/>"), true},
        {"XML: \"<loc \" x 2 MiB, then \"/>\"", repeated("<loc ", "/>"), true},
        {"XML: \"<loc>\" x 2 MiB", repeated("<loc>", ""), true},
        {"HTML: \"<a \" x 2 MiB, then \"/>\"", repeated("<a ", "/>"), false},
        {"HTML: \"<h1>\" x 2 MiB", repeated("<h1>", ""), false},
    };
    for (const Hostile &h : hostile) {
        const double seconds = timePasses([&] {
            if (h.xml)
                parser.ParseXML(h.text);
            else
                parser.ParseHTML(h.text);
            sink += parser.XMLUrlList.Count();
        });
        std::printf("%-40s %8.1f MB/s\n", h.name, double(h.text.size()) / 1e6 / seconds);
    }
    return sink == -1 ? 2 : 0;
}
