// bench_export [urls] [file]: builds (or reuses) a result database of `urls` URLs, opens
// its URL list in the result grid, then exports every row to CSV, XLS and PDF and
// prints, for each, the time, rows per second and the memory added, once for a tenth
// of the rows (a filter) and once for all of them, so that memory growing with the
// rows shows. Goal: CSV at 100,000 rows in under 5 s, memory flat in the rows.
#include "bench/bench_memory.h"
#include "analysis/analysis_data_module.h"
#include "analysis/analysis_object.h"
#include "analysis/analysis_view_ids.h"
#include "crawler/domain_crawler.h"
#include "tests/analysis/result_fixture.h"
#include "texts/texts.h"
#include "views/result_grid.h"
#include "views/table_export.h"
#include "views/view_dispatcher.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

using namespace ovl;

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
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
    TDomainCrawler crawler;
    crawler.FResultDataBaseFileName = file;
    TAnalysisDataModule module;
    ViewDispatcher views(&module, &crawler);
    std::unique_ptr<QWidget> area(views.createViewArea());
    area->resize(1280, 800);
    area->show();
    TAnalysisObject catalogue;
    views.LoadTree(catalogue);
    if (!views.ShowSelectedAnalysisView(avURLList)) {
        std::printf("the URL list did not open\n");
        return 1;
    }
    TResultGrid *grid = views.AV1DBGrid->model()->rowCount() > 0 ? views.AV1DBGrid : views.AV2DBGrid;
    app.processEvents();
    TableExportOptions options;
    options.title = QStringLiteral("URL list");
    options.page.fitToPage = fitAlways;

    for (bool filtered : {true, false}) {
        // A tenth of the rows: the URLs whose folder number ends in 7.
        grid->setFilter(0, FilterOperation::Contains, filtered ? QStringLiteral("7/Page") : QString());
        const TableExportSource source =
            TableExportSource::fromGrid(*grid, file, module.connectionOptions());
        std::printf("%s: %lld rows\n", filtered ? "filtered" : "all", static_cast<long long>(source.rowCount));
        for (auto [format, name] : {std::pair{TableExportFormat::Csv, "csv"}, std::pair{TableExportFormat::Xls, "xls"},
                                    std::pair{TableExportFormat::Pdf, "pdf"}}) {
            const auto [rssBefore, hwmBefore] = bench::memoryMB();
            QElapsedTimer t;
            t.start();
            const QString out = dir.filePath(QStringLiteral("export.") + QLatin1String(name));
            ExportTable(format, out, source, options);
            const double s = double(t.nsecsElapsed()) / 1e9;
            const auto [rss, hwm] = bench::memoryMB();
            std::printf("  %-4s %7.2f s  %9.0f rows/s  %6lld KB file  resident %+.1f MB (peak %.1f MB, was %.1f)\n",
                        name, s, double(source.rowCount) / s, static_cast<long long>(QFileInfo(out).size() >> 10),
                        rss - rssBefore, hwm, hwmBefore);
        }
    }
    return 0;
}
