/*
 * Holds the state of one running crawl: the copied settings, two throttled message channels to the
 * controller's window, the worker pool and, when no proxy is used, a host resolver. Workers report
 * that they are idle by raising a generation counter that WaitForIdle watches. A failed write
 * keeps its first reason and raises a flag for the controller. TDatabaseTurn is a scoped permit:
 * at most two are held at once, each is waited for at most 100 ms, and every turn adds its count,
 * wait time and hold time to the atomic benchmark counters.
 */
#include "crawler/crawl_run.h"

#include "crawler/domain_crawler.h"
#include "crawler/url_dictionary.h"
#include "crawler/url_worker.h"

namespace ovl {

namespace {
// The window hears of progress at most this often.
constexpr std::chrono::milliseconds kProgressInterval{50};
} // namespace

TCrawlRun::TCrawlRun(TDomainCrawler &crawler, TCrawlRunSettings settings)
    : Crawler(crawler),
      Settings(std::move(settings)),
      ProgressMessages(crawler.FFormHandle, WM_PROGRESS, kProgressInterval),
      AddItemMessages(crawler.FFormHandle, WM_ADDITEM, kProgressInterval)
{
    // The callback gets the jobs whose lookup finished. It changes them under the dictionary's
    // lock, and skips a URL that is no longer in the dictionary.
    if (!Settings.UseProxyServer) {
        // A URL that waited for its host's name goes back to the queue for any worker.
        Resolver = std::make_unique<THostResolver>(Settings.HostNameServers, [this](std::vector<TURLJob> jobs) {
            TResultURLDictionary &dict = Crawler.ResultURLDictionary;
            std::lock_guard guard(dict.Lock());
            for (const TURLJob &job : jobs)
                if (TURLNodeTreeData *r = dict.Find(job.URL)) {
                    r->URLFailureStatus = ufsNotAnalysed;
                    dict.MarkWaiting(r);
                }
        });
    }
}

TCrawlRun::~TCrawlRun()
{
    // Every worker is told to terminate before clear() destroys any of them. The resolver, whose
    // callback writes through this object's Crawler, goes last.
    for (auto &w : Workers)
        w->Terminate();
    Workers.clear();
    Resolver.reset();
}

int TCrawlRun::WorkerCount() const
{
    return int(Workers.size());
}

bool TCrawlRun::TryHandOver(int index, const TURLJob &job)
{
    return Workers[size_t(index)]->TryHandOver(job);
}

void TCrawlRun::WaitForIdle(std::chrono::milliseconds timeout)
{
    std::unique_lock guard(m_idleLock);
    // Comparing generations instead of a flag keeps a notice that came while no one waited.
    // Example: generation 3 and seen 3 means the call waits; a worker raises it to 4, the call
    // returns and seen becomes 4. On timeout, seen takes whatever the generation is.
    m_idleCv.wait_for(guard, timeout, [this] { return m_idleGeneration != m_seenGeneration; });
    m_seenGeneration = m_idleGeneration;
}

void TCrawlRun::NotifyIdle()
{
    {
        std::lock_guard guard(m_idleLock);
        // The generation is raised under the lock, so a waiter between its predicate check and its
        // sleep cannot miss it.
        ++m_idleGeneration;
    }
    m_idleCv.notify_all();
}

void TCrawlRun::FlushMessages()
{
    AddItemMessages.FlushNow();
    ProgressMessages.FlushNow();
}

void TCrawlRun::ReportWriteFailure(const QString &reason)
{
    {
        std::lock_guard guard(m_writeFailureLock);
        // Only the first reason is kept, trimmed. It is stored before the flag is set, so whoever
        // sees the flag finds the reason.
        if (m_writeFailureReason.isEmpty())
            m_writeFailureReason = reason.trimmed();
    }
    m_writeFailed = true;
    Crawler.PostProgress(); // the window looks at once
}

QString TCrawlRun::WriteFailureReason() const
{
    std::lock_guard guard(m_writeFailureLock);
    return m_writeFailureReason;
}

void MakeURLNames(const QString &rootURL, QString &urlName, QString &wwwURLName)
{
    const qsizetype sep = rootURL.indexOf(QLatin1String("://"));
    const QString protocol = sep < 0 ? QStringLiteral("http") : rootURL.left(sep);
    QString host = rootURL.mid(sep < 0 ? 0 : sep + 3);
    for (QChar stop : {QChar('/'), QChar(':'), QChar('?'), QChar('#')}) {
        const qsizetype p = host.indexOf(stop);
        if (p >= 0)
            host.truncate(p);
    }
    const qsizetype www = host.indexOf(QLatin1String("www."), 0, Qt::CaseInsensitive);
    if (www >= 0)
        host.remove(www, 4);
    urlName = protocol + QStringLiteral("://") + host;
    wwwURLName = protocol + QStringLiteral("://www.") + host;
}

const char *TCrawlRun::WriteKindName(int kind)
{
    static const char *const names[wkKindCount] = {"URL placeholder", "parent", "faulty link", "A tag",
                                                   "IMG tag",         "H tag",  "META tag",    "LINK tag",
                                                   "URL row update",  "commit"};
    // The names follow the order of TWriteKind. Any index outside 0 to wkKindCount-1 gives an
    // empty string.
    return kind >= 0 && kind < wkKindCount ? names[kind] : "";
}

TCrawlRun::TDatabaseTurn::TDatabaseTurn(TCrawlRun &run)
    : m_run(run), m_held(false)
{
    // A plain wait on a condition: the standard semaphore's timed wait spins and
    // yields first, which under contention burns the CPU the holders need.
    const auto asked = std::chrono::steady_clock::now();
    {
        std::unique_lock guard(run.m_turnLock);
        // When no turn frees within 100 ms, m_held stays false and the caller goes on without a
        // turn. The wait is counted either way.
        m_held = run.m_turnCv.wait_for(guard, std::chrono::milliseconds(100), [&run] { return run.m_freeTurns > 0; });
        if (m_held)
            --run.m_freeTurns;
    }
    m_since = std::chrono::steady_clock::now();
    run.TurnCount.fetch_add(1, std::memory_order_relaxed);
    run.TurnWaitNs.fetch_add(std::chrono::nanoseconds(m_since - asked).count(), std::memory_order_relaxed);
}

TCrawlRun::TDatabaseTurn::~TDatabaseTurn()
{
    m_run.TurnHeldNs.fetch_add(std::chrono::nanoseconds(std::chrono::steady_clock::now() - m_since).count(),
                               std::memory_order_relaxed);
    // Hold time is added even for a turn that was never granted. Only a granted turn is given
    // back, waking one waiter.
    if (!m_held)
        return;
    {
        std::lock_guard guard(m_run.m_turnLock);
        ++m_run.m_freeTurns;
    }
    m_run.m_turnCv.notify_one();
}

} // namespace ovl
