// bench_analysis_open [urls] [file]: builds (or reuses) a result database of `urls`
// URLs and times what a click on the URL list does: build the catalogue, open the
// connection, count the view and show its first rows; then the same with the view
// sorted on URL (alphabetical text sort) and the whole view read.
#include "analysis/analysis_data_module.h"
#include "analysis/analysis_object.h"
#include "analysis/analysis_view_ids.h"
#include "tests/analysis/result_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

using namespace ovl;

namespace {

struct Views : AnalysisTreeBuilder
{
    std::vector<std::unique_ptr<TAnalysisDataObject>> all;
    void clearTree() override { all.clear(); }
    void addNode(int, const QString &, const QString &, std::unique_ptr<TAnalysisDataObject> d) override
    {
        all.push_back(std::move(d));
    }
    void finishTree() override {}
    TAnalysisDataObject &view(int id)
    {
        for (auto &v : all)
            if (v->ID == id)
                return *v;
        std::abort();
    }
};

double ms(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

// Count and open: the figure a user waits for when the view appears.
void openView(TAnalysisDataModule &module, TAnalysisDataObject &view, const char *label)
{
    QElapsedTimer t;
    t.start();
    const qint64 count = module.ResultDBQuery.ExecuteScalar(view.SQLCountString);
    const double countMs = ms(t);
    module.ResultDBQuery.SQL = view.GetCurrentSQLExec();
    module.ResultDBQuery.Open();   // the model reads its first batch
    const double openMs = ms(t);
    const int firstRows = module.ResultDBQueryDataSource.rowCount();
    module.ResultDBQueryDataSource.fetchAll();
    const double allMs = ms(t);
    std::printf("%-28s count %lld in %.1f ms; count + open with %d rows shown: %.1f ms; all %d rows read: %.1f ms\n",
                label, static_cast<long long>(count), countMs, firstRows, openMs,
                module.ResultDBQueryDataSource.rowCount(), allMs);
    module.ResultDBQuery.Close();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int urls = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir dir;
    const QString file = argc > 2 ? QString::fromLocal8Bit(argv[2]) : dir.filePath(QStringLiteral("large.db"));

    if (!QFileInfo::exists(file)) {
        QElapsedTimer build;
        build.start();
        fixture::buildLargeCrawl(file, urls);
        std::printf("built a crawl of %d URLs in %.1f s (%lld MB)\n", urls, ms(build) / 1000,
                    static_cast<long long>(QFileInfo(file).size() >> 20));
    }

    for (int round = 0; round < 3; ++round) {
        QElapsedTimer t;
        t.start();
        TAnalysisObject catalogue;
        Views views;
        catalogue.LoadAnalysisFunctions(&views);
        const double catalogueMs = ms(t);
        TAnalysisDataModule module;
        if (module.PrepareDBConnections(file) != 0)
            return 1;
        std::printf("round %d: catalogue built in %.1f ms, connection opened in %.1f ms\n", round + 1, catalogueMs,
                    ms(t) - catalogueMs);
        TAnalysisDataObject &list = views.view(avURLList);
        openView(module, list, "URL list (by HTTPSTATUS)");
        list.CreateNewSQLExec(0, QStringLiteral("URL"));
        openView(module, list, "URL list (by URL)");
        std::printf("round %d total: %.1f ms\n", round + 1, ms(t));
    }
    return 0;
}
