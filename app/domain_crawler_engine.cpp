#include "app/crawl_engine.h"

#include "crawler/crawl_run.h"
#include "crawler/domain_crawler.h"
#include "crawler/reanalyse.h"
#include "crawler/url_worker.h"

namespace ovl {
namespace {

// Wires the window to the crawler library's controller.
class DomainCrawlerEngine : public CrawlEngine
{
public:
    void Start(TDomainCrawler &crawler) override { crawler.Start(); }
    void Stop(TDomainCrawler &crawler) override { crawler.Stop(); }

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

    // HOOK(crawler): the domain worker (robots.txt, DNS, WHOIS, geo-IP, icons) and
    // its FProgress; until it exists there is nothing to show in row 0.
    bool DomainWorkerProgress(const TDomainCrawler &, int &) const override { return false; }

    // HOOK(crawler): the statistics upload and the e-mail notice of the crawl engine
    // (both do nothing unless the settings switch them on).
    void SendAnalysisDataToTenvoric(TDomainCrawler &) override {}
    void SendEMailNotification(TDomainCrawler &) override {}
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
