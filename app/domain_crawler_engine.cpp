#include "app/crawl_engine.h"

#include "crawler/domain_crawler.h"
#include "platform/messages/window_messages.h"

#include <QCoreApplication>

namespace ovl {
namespace {

// Wires the window to the crawler library's controller.
class DomainCrawlerEngine : public CrawlEngine
{
public:
    void Start(TDomainCrawler &crawler) override
    {
        // HOOK(crawler): TDomainCrawler::Start is not in the library yet. Until it is,
        // a crawl that starts ends at once as cancelled, so the window never hangs.
        crawler.FStatus = 1;
        PostMessage(crawler.FFormHandle, WM_ANALYSISSTART);
        QCoreApplication::processEvents();
    }

    void Stop(TDomainCrawler &crawler) override
    {
        // HOOK(crawler): TDomainCrawler::Stop.
        if (crawler.FStatus == 2)
            return;
        crawler.FStatus = 2;
        crawler.FStatus = 0;
        PostMessage(crawler.FFormHandle, WM_ANALYSISSTOP);
        QCoreApplication::processEvents();
    }

    std::vector<WorkerProgressCopy> WorkerProgress(const TDomainCrawler &) const override { return {}; }
    bool DomainWorkerProgress(const TDomainCrawler &, int &) const override { return false; }

    // HOOK(crawler): the statistics upload and the e-mail notice of the crawl engine.
    void SendAnalysisDataToTenvoric(TDomainCrawler &) override {}
    void SendEMailNotification(TDomainCrawler &) override {}
};

} // namespace

std::unique_ptr<CrawlEngine> makeDomainCrawlerEngine()
{
    return std::make_unique<DomainCrawlerEngine>();
}

} // namespace ovl
