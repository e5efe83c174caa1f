#include "app/crawl_engine.h"

#include "app/crawl_services.h"
#include "crawler/domain_worker.h"
#include "settings/app_settings.h"
#include "settings/global_routines.h"

#include "crawler/crawl_run.h"
#include "crawler/domain_crawler.h"
#include "crawler/reanalyse.h"
#include "crawler/url_worker.h"

#include <QLocale>

namespace ovl {
namespace {

// Wires the window to the crawler library's controller.
class DomainCrawlerEngine : public CrawlEngine
{
public:
    void Start(TDomainCrawler &crawler) override { crawler.Start(); }
    void Stop(TDomainCrawler &crawler) override
    {
        if (crawler.FOnlyDomainAnalysis)
            crawler.StopDomainAnalysis();
        else
            crawler.Stop();
    }

    std::vector<WorkerProgressCopy> WorkerProgress(const TDomainCrawler &crawler) const override
    {
        std::vector<WorkerProgressCopy> out;
        // FRun is set and cleared on this (the window's) thread by Start and Stop; the
        // workers publish their current URL as a copy taken under their own lock.
        if (const std::shared_ptr<TCrawlRun> run = crawler.FRun) {
            out.reserve(run->Workers.size());
            for (const auto &worker : run->Workers)
                out.push_back({worker->CurrentURL(), worker->FCurrentProgress.load()});
        }
        return out;
    }

    // The domain worker runs inside Start, which lets window messages run while it
    // waits; FDomainWorkerThread is set and cleared there, on this thread.
    bool DomainWorkerProgress(const TDomainCrawler &crawler, int &progress) const override
    {
        if (!crawler.FDomainWorkerThread)
            return false;
        progress = crawler.FDomainWorkerThread->FProgress.load();
        return true;
    }

    std::future<TUploadOutcome> SendAnalysisDataToTenvoric(TDomainCrawler &crawler) override
    {
        TStatisticsSwitches switches;
        if (ApplicationSettings)
            switches = StatisticsSwitchesFrom(*ApplicationSettings);
        return ovl::SendAnalysisDataToTenvoric(crawler, switches, crawler.FServiceSettings);
    }

    bool SendEMailNotification(TDomainCrawler &crawler, QString *error) override
    {
        if (!ApplicationSettings)
            return true;
        const QString sep = QLocale().groupSeparator();
        const TEMailNoticeFigures figures = NoticeFigures(crawler, SecondsToDurationText(crawler.FNeededSeconds),
                                                          sep.isEmpty() ? QChar(',') : sep.at(0));
        return ovl::SendEMailNotification(EMailSettingsFrom(*ApplicationSettings), figures, crawler.FServiceSettings,
                                          error);
    }
};

} // namespace

TStoredCrawlCheckResult CrawlEngine::CheckStoredCrawl(const QString &file)
{
    return ovl::CheckStoredCrawl(file);
}

void CrawlEngine::ReloadDatabase(TDomainCrawler &crawler, const QString &file)
{
    ovl::ReloadDatabase(crawler, file);
}

void CrawlEngine::ReanalyseFailedURLs(TDomainCrawler &crawler, IReanalysisProgress *progress)
{
    ovl::ReanalyseFailedURLs(crawler, progress);
}

std::unique_ptr<CrawlEngine> makeDomainCrawlerEngine()
{
    return std::make_unique<DomainCrawlerEngine>();
}

} // namespace ovl
