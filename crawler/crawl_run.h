#pragma once
// What exists only while a crawl runs: the settings copy the threads read, the
// throttled window messages, the pool of URL workers and its idle signal.
#include "crawler/crawl_run_settings.h"
#include "crawler/host_health.h"
#include "crawler/host_resolver.h"
#include "crawler/message_throttle.h"
#include "crawler/robots.h"
#include "crawler/url_distributor.h"

#include <QString>
#include <QStringList>

#include <array>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace ovl {

class TDomainCrawler;
class TURLWorker;

class TCrawlRun : public IURLJobPool
{
public:
    TCrawlRun(TDomainCrawler &crawler, TCrawlRunSettings settings);
    ~TCrawlRun() override;

    TDomainCrawler &Crawler;
    const TCrawlRunSettings Settings;
    // The robots patterns, compiled once and read by every worker without a lock.
    TRobotsRules Robots;
    // Scheme and host of the start URL, without and with "www.".
    QString URLName, WWWURLName;

    THostHealth Hosts; // pauses and unreachable hosts, shared by the workers
    // The names of outside hosts, looked up ahead of their requests; null when the
    // requests go through a proxy, which looks the names up itself.
    std::unique_ptr<THostResolver> Resolver;

    TMessageThrottle ProgressMessages; // WM_PROGRESS
    TMessageThrottle AddItemMessages;  // WM_ADDITEM

    std::vector<std::unique_ptr<TURLWorker>> Workers;
    // Turns for the workers' database calls. The engine serialises writes on its own
    // latches, and eight threads contending for them run far slower than two taking
    // turns. A turn is waited for only a while: a worker whose call should ever wait on
    // another worker's transaction cannot hold the others up for good.
    class TDatabaseTurn
    {
    public:
        explicit TDatabaseTurn(TCrawlRun &run);
        ~TDatabaseTurn();
        TDatabaseTurn(const TDatabaseTurn &) = delete;
        TDatabaseTurn &operator=(const TDatabaseTurn &) = delete;

    private:
        TCrawlRun &m_run;
        bool m_held;
        std::chrono::steady_clock::time_point m_since;
    };

    // What the turns cost, for the benchmark: turns taken, and the time spent waiting
    // for them and holding them, summed over the workers.
    std::atomic<qint64> TurnCount{0}, TurnWaitNs{0}, TurnHeldNs{0};

    // What the workers' writes cost, by kind, for the benchmark: statements executed,
    // the rows they wrote and the time they took, summed over the workers.
    enum TWriteKind { wkPlaceholder, wkParent, wkFaulty, wkATag, wkIMGTag, wkHTag, wkMetaTag, wkLinkTag, wkURLRow,
                      wkCommit, wkKindCount };
    struct TWriteCost
    {
        std::atomic<qint64> Statements{0}, Rows{0}, Ns{0};
    };
    std::array<TWriteCost, wkKindCount> WriteCosts;
    static const char *WriteKindName(int kind);

    // A connection held open for the whole crawl (see Start).
    std::shared_ptr<void> DatabaseKeeper;

    // IURLJobPool
    int WorkerCount() const override;
    bool TryHandOver(int index, const TURLJob &job) override;
    void WaitForIdle(std::chrono::milliseconds timeout) override;
    // A worker reports that it is idle again.
    void NotifyIdle();

    // Posts what the throttles still hold.
    void FlushMessages();

    // From any worker: a write to the result database failed (the disk filled up
    // between two checks of the guard, an I/O error). The controller's next resource
    // check reports it, whatever its interval, and the crawl is stopped as by the stop
    // command; the first reason is kept for the user.
    void ReportWriteFailure(const QString &reason);
    bool WriteFailed() const { return m_writeFailed.load(); }
    QString WriteFailureReason() const;

private:
    std::mutex m_turnLock;
    std::condition_variable m_turnCv;
    int m_freeTurns = 2;
    std::atomic<bool> m_writeFailed{false};
    mutable std::mutex m_writeFailureLock;
    QString m_writeFailureReason;
    std::mutex m_idleLock;
    std::condition_variable m_idleCv;
    std::uint64_t m_idleGeneration = 0;
    std::uint64_t m_seenGeneration = 0;
};

// "scheme://host" with the host's first "www." removed, and with "www." put back.
void MakeURLNames(const QString &rootURL, QString &urlName, QString &wwwURLName);

// What a crawl's threads read, copied from the controller (and, for the page limits it
// has no fields for, from the settings object) when the crawl or re-analysis starts,
// so that the settings dialog cannot change it under a running thread.
TCrawlRunSettings CrawlRunSettingsFor(const TDomainCrawler &crawler);

} // namespace ovl
