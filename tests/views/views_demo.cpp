// Shows one analysis view of the designed result database in a window, for screenshots:
//   views_demo <view id> [en|de] [seconds] [large] [filter=TEXT]
#include "analysis/analysis_data_module.h"
#include "analysis/analysis_object.h"
#include "crawler/domain_crawler.h"
#include "tests/analysis/result_fixture.h"
#include "texts/texts.h"
#include "views/view_dispatcher.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <cstdio>

using namespace ovl;

// The arguments are read by position (view id, then language, then seconds), while "large" and
// "filter=TEXT" are matched anywhere in the list.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // toInt gives 0 for a missing or unreadable id, so view 0 is asked for.
    const int id = args.size() > 1 ? args[1].toInt() : 0;
    if (args.size() > 2 && args[2] == QLatin1String("de"))
        ApplyGermanTexts();
    else
        ApplyEnglishTexts();
    // Any value that is not a number gives 0 seconds, so a call such as "views_demo 3 en large"
    // quits almost at once.
    const int seconds = args.size() > 3 ? args[3].toInt() : 5;

    // The directory and its database are removed when main returns. They are declared before the
    // crawler, so they outlive it.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("designed.db"));
    fixture::buildDesignedCrawl(file);

    TDomainCrawler crawler;
    crawler.FResultDataBaseFileName = file;
    crawler.FSaveExtHTagInfoInDB = true;
    crawler.FSaveExtImageInfoInDB = true;
    auto &g = crawler.FGlobalAnalysisData;
    // These are the overall counts the views show; they are set by hand here and are not derived
    // from the database.
    g.FHTTP1URLS = 1; g.FHTTP2URLS = 8; g.FHTTP3URLS = 1; g.FHTTP4URLS = 1; g.FHTTP5URLS = 1; g.FHTTP9URLS = 1;
    // Only the 2xx to 5xx counts change; the others keep the values set above.
    if (args.contains(QLatin1String("large"))) {   // counts of a big crawl, for the chart's axis
        g.FHTTP2URLS = 2968; g.FHTTP3URLS = 412; g.FHTTP4URLS = 57; g.FHTTP5URLS = 3;
    }
    g.FINTERNALURLS = 12; g.FEXTERNALURLS = 1; g.FURLSWITHOUTLINKS = 9; g.FURLSWITHINTERNALLINKS = 2;
    g.FURLSWITHEXTERNALLINKS = 1; g.FURLSWITHINTERNALANDEXTERNALLINKS = 1;
    crawler.FProgressData.FAdded = 14;

    TAnalysisDataModule module;
    // The dispatcher keeps pointers to the module and the crawler. Both are declared earlier, so
    // they are destroyed after it.
    ViewDispatcher dispatcher(&module, &crawler);
    TAnalysisObject catalogue;
    QWidget *area = dispatcher.createViewArea();
    area->setWindowTitle(QStringLiteral("Ovelmark"));
    area->resize(1280, 800);
    area->move(0, 0);
    area->show();
    dispatcher.LoadTree(catalogue);
    // A missing view is only reported; the window still opens and closes when the timer fires.
    if (!dispatcher.ShowSelectedAnalysisView(id))
        std::fprintf(stderr, "no view %d\n", id);
    // "filter=TEXT": the first column of the view's grid filtered for TEXT.
    for (const QString &a : args)
        if (a.startsWith(QLatin1String("filter=")))
            if (TResultGrid *grid = dispatcher.currentGrid())
                grid->setFilter(0, FilterOperation::Contains, a.mid(7));
    // The delay is in milliseconds, so the default of 5 seconds gives 5000.
    QTimer::singleShot(seconds * 1000, &app, &QApplication::quit);
    const int rc = app.exec();
    // The area is shown as a window of its own and is deleted here, before the dispatcher, module
    // and crawler go out of scope.
    delete area;
    return rc;
}
