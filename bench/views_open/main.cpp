// bench_views_open [urls] [file]: builds (or reuses) a result database of `urls` URLs,
// then opens its URL list in the result grid on screen (offscreen by default) and
// prints the time from the click to the grid's first paint, the rows read by then and
// the memory in use; then pages through the grid, jumps to its end, and filters it,
// and prints what each step cost. Goal: a jump to the end and a filter each under
// 500 ms on 100,000 URLs.
#include "bench/bench_memory.h"
#include "analysis/analysis_data_module.h"
#include "analysis/analysis_object.h"
#include "analysis/analysis_view_ids.h"
#include "crawler/domain_crawler.h"
#include "tests/analysis/result_fixture.h"
#include "texts/texts.h"
#include "views/result_grid.h"
#include "views/view_dispatcher.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

using namespace ovl;

namespace {

double ms(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

using ovl::bench::memoryMB;

// Notes the first paint of a widget.
class PaintWatch : public QObject
{
public:
    bool painted = false;
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            painted = true;
        return QObject::eventFilter(o, e);
    }
};

} // namespace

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
        std::printf("built a crawl of %d URLs in %.1f s (%lld MB)\n", urls, ms(build) / 1000,
                    static_cast<long long>(QFileInfo(file).size() >> 20));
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
    app.processEvents();
    const auto [rssBefore, hwmBefore] = memoryMB();
    std::printf("before opening: %.1f MB resident (peak %.1f MB)\n", rssBefore, hwmBefore);

    for (int round = 0; round < 3; ++round) {
        QTableView *table = views.AV2DBGrid->table();
        PaintWatch watch;
        table->viewport()->installEventFilter(&watch);
        views.CurrentAnalysisView = -1;
        QElapsedTimer t;
        t.start();
        if (!views.ShowSelectedAnalysisView(avURLList))
            return 1;
        while (!watch.painted && t.elapsed() < 60000)
            app.processEvents(QEventLoop::AllEvents, 5);
        const double paintMs = ms(t);
        table->viewport()->removeEventFilter(&watch);
        const ResultGridModel *m = views.AV2DBGrid->model();
        const auto [rss, hwm] = memoryMB();
        std::printf("round %d: %s first paint %.1f ms after the click; %d rows; %.1f MB resident "
                    "(+%.1f), peak %.1f MB\n",
                    round + 1, qPrintable(views.lblAnalysisViewTitle->text()), paintMs, m->rowCount(), rss,
                    rss - rssBefore, hwm);

        // Scrolling: ten pages down, then one jump to the end (a fresh view), then a filter.
        QElapsedTimer s;
        s.start();
        QScrollBar *bar = table->verticalScrollBar();
        for (int i = 0; i < 10; ++i) {
            bar->setValue(bar->value() + bar->pageStep());
            table->viewport()->repaint();
        }
        const double pagesMs = ms(s);
        s.restart();
        table->scrollToBottom();
        table->viewport()->repaint();
        const double endMs = ms(s);
        const QString last = m->index(m->rowCount() - 1, 0).data().toString();
        s.restart();
        views.AV2DBGrid->setFilter(0, FilterOperation::Contains, QStringLiteral("a99998."));
        table->viewport()->repaint();
        const double filterMs = ms(s);
        const int found = m->rowCount();
        s.restart();
        views.AV2DBGrid->setFilter(0, FilterOperation::StartsWith, QStringLiteral("https://www.example.test/5"));
        table->scrollToBottom();
        table->viewport()->repaint();
        const double filterEndMs = ms(s);
        const int found2 = m->rowCount();
        views.AV2DBGrid->setFilter(0, FilterOperation::Contains, QString());
        const auto [rss2, hwm2] = memoryMB();
        std::printf("         ten pages down in %.1f ms; jump to the end in %.1f ms (%s); filter \"contains\" in "
                    "%.1f ms (%d rows); filter \"starts with\" and jump to its end in %.1f ms (%d rows); "
                    "%.1f MB resident, peak %.1f MB\n",
                    pagesMs, endMs, qPrintable(last.right(20)), filterMs, found, filterEndMs, found2, rss2, hwm2);
    }
    return 0;
}
