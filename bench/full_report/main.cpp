// bench_full_report [urls] [file]: builds (or reuses) a result database of `urls` URLs
// (default 20,000), then builds the full report without a profile (every view section
// and every appendix page, all rows) and prepares it in its two passes, as the report
// command does. Prints the pages, the seconds of building and preparing and the peak
// memory. Goal for 20,000 URLs: under 2 minutes and under 500 MB.
#include "bench/bench_memory.h"
#include "crawler/domain_crawler.h"
#include "platform/db/database.h"
#include "reports/builders/full_report.h"
#include "reports/engine/layout.h"
#include "tests/analysis/result_fixture.h"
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
    const int urls = argc > 1 ? std::atoi(argv[1]) : 20000;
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

    TDomainCrawler crawler;
    crawler.FResultDataBaseFileName = file;
    FullReportInputs in;
    in.shared.mode = rmAnalysis;
    in.shared.database = file;
    in.shared.tempRoot = dir.path();
    in.shared.figures = TakeCrawlFigures(crawler);
    in.shared.todo = BuildToDoList(in.shared.figures);
    in.referenceDatabase = QStringLiteral(OVL_BENCH_REFDB);
    in.views = FullReportCatalogueNodes(&crawler);

    QElapsedTimer t;
    t.start();
    Report report;
    BuildFullReport(report, in);
    const double built = double(t.elapsed()) / 1000;
    double firstPass = 0;
    int firstPages = 0;
    const auto prepared = prepare(report, [&](int pageNo, bool finalPass) {
        if (!finalPass) {
            firstPass = double(t.elapsed()) / 1000 - built;
            firstPages = pageNo;
        }
    });
    const double seconds = double(t.elapsed()) / 1000;
    const auto [rss, hwm] = memoryMB();
    std::printf("full report of %zu views and 16 appendix pages over %d URLs: %d pages in %.1f s "
                "(built in %.2f s, first pass %.1f s, %d pages); prepared pages about %.1f MB\n",
                in.views.size(), urls, prepared->pageCount(), seconds, built, firstPass, firstPages,
                double(prepared->approximateBytes()) / 1048576.0);
    std::printf("memory: %.1f MB resident, peak %.1f MB\n", rss, hwm);
    return seconds < 120 && hwm < 500 ? 0 : 2;
}
