// bench_report [urls] [file]: builds (or reuses) a result database of `urls` URLs, then
// prepares the generic URL list table report over all of them (default page header and
// footer, "Page x of N", three columns, even rows filled) as a view report does, and
// prints the pages, the seconds of each pass and the peak memory. Goal for 100,000
// URLs: under 30 s and under 300 MB.
#include "bench/bench_memory.h"
#include "reports/engine/layout.h"
#include "tests/analysis/result_fixture.h"
#include "tests/reports/sample_report.h"
#include "texts/texts.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

using namespace ovl;
using namespace ovl::report;

using ovl::bench::memoryMB;

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ApplyEnglishTexts();
    const int urls = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir dir;
    const QString file = argc > 2 ? QString::fromLocal8Bit(argv[2]) : dir.filePath(QStringLiteral("large.db"));
    if (!QFileInfo::exists(file)) {
        QElapsedTimer build;
        build.start();
        fixture::buildLargeCrawl(file, urls);
        std::printf("built a crawl of %d URLs in %.1f s\n", urls, double(build.elapsed()) / 1000);
    }
    const auto [rssBefore, hwmBefore] = memoryMB();
    std::printf("before: %.1f MB resident (peak %.1f MB)\n", rssBefore, hwmBefore);

    ReportTextContext context;
    context.mode = rmAnalyseView;
    context.viewTitle = QStringLiteral("URL list");
    context.analyseUrl = QStringLiteral("https://www.example.org/");
    Report report;
    test::buildUrlListReport(report, file, context, dir.filePath(QStringLiteral("Temp")));

    QElapsedTimer t;
    t.start();
    double firstPass = 0;
    int firstPages = 0;
    const auto prepared = prepare(report, [&](int pageNo, bool finalPass) {
        if (!finalPass) {
            firstPass = double(t.elapsed()) / 1000;
            firstPages = pageNo;
        }
    });
    const double seconds = double(t.elapsed()) / 1000;
    const auto [rss, hwm] = memoryMB();
    std::printf("prepared %d pages of %d URLs in %.1f s (first pass %.1f s, %d pages); prepared pages about %.1f MB\n",
                prepared->pageCount(), urls, seconds, firstPass, firstPages,
                double(prepared->approximateBytes()) / 1048576.0);
    std::printf("memory: %.1f MB resident, peak %.1f MB\n", rss, hwm);
    return seconds < 30 && hwm < 300 ? 0 : 2;
}
