#pragma once
// What the main window asks of the crawl engine beyond reading the controller's
// fields: the calls that run, stop and report a crawl. Kept behind one interface so
// that every call into the engine is in one place and a test can stand in for it.
#include "crawler/crawl_reload.h"
#include "crawler/stats_upload.h"

#include <QString>

#include <memory>
#include <vector>

namespace ovl {

class TDomainCrawler;
class IReanalysisProgress;

// What one URL worker shows in the progress grid: a copy the worker published, never
// a string the worker may be replacing.
struct WorkerProgressCopy
{
    QString CurrentURL;
    int CurrentProgress = 0;
};

class CrawlEngine
{
public:
    virtual ~CrawlEngine() = default;

    // Runs the crawl of crawler.FAnalyseURL; returns when the workers run.
    virtual void Start(TDomainCrawler &crawler) = 0;
    // Ends the running crawl; WM_ANALYSISSTOP is handled before it returns.
    virtual void Stop(TDomainCrawler &crawler) = 0;

    // One entry per URL worker of the running crawl (empty when none runs).
    virtual std::vector<WorkerProgressCopy> WorkerProgress(const TDomainCrawler &crawler) const = 0;
    // The domain worker's progress in percent; false when no domain worker exists.
    virtual bool DomainWorkerProgress(const TDomainCrawler &crawler, int &progress) const = 0;

    // End-of-crawl services with the settings of ApplicationSettings; each does
    // nothing unless the settings switch it on.
    // The upload: its figures are taken at the call, the request runs on a thread of
    // its own; the outcome's message (if any) is for the user.
    virtual std::future<TUploadOutcome> SendAnalysisDataToTenvoric(TDomainCrawler &crawler) = 0;
    // The e-mail notice: false, with the reason in *error, when it could not be sent.
    virtual bool SendEMailNotification(TDomainCrawler &crawler, QString *error) = 0;

    // Stored crawls; by default the crawler library's own routines.
    // The read-only check of a picked file (this program's result database?).
    virtual TStoredCrawlCheckResult CheckStoredCrawl(const QString &file);
    // Loads the file into the controller; posts WM_DATABASELOADED or WM_DATABASENOTLOADED.
    virtual void ReloadDatabase(TDomainCrawler &crawler, const QString &file);
    // Queues the stored crawl's unfinished URLs and starts the workers on its file.
    virtual void ReanalyseFailedURLs(TDomainCrawler &crawler, IReanalysisProgress *progress);
};

// The engine of the crawler library.
std::unique_ptr<CrawlEngine> makeDomainCrawlerEngine();

} // namespace ovl
