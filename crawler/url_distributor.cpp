/*
 * Hands queued URL records to a pool of workers on a thread of its own. The constructor starts the
 * thread, which queues every usNotAnalysed record and then loops: it takes a batch from the
 * dictionary, marks each record usPending under the dictionary lock, builds a job from the
 * record's fields, and polls the pool's workers until one accepts it. After each batch it counts a
 * pass and, while the controller's status is 1, posts the pass message. Terminate sets the stop
 * flag and wakes the dictionary, and WaitFor joins the thread.
 */
#include "crawler/url_distributor.h"

#include "crawler/url_dictionary.h"

namespace ovl {

namespace {

// The host part of a URL: after "://", up to the first "/", ":", "?" or "#".
QString hostOf(const QString &url)
{
    QString s = url;
    const qsizetype scheme = s.indexOf(QLatin1String("://"));
    if (scheme >= 0)
        s.remove(0, scheme + 3);
    for (QChar stop : {QChar('/'), QChar(':'), QChar('?'), QChar('#')}) {
        const qsizetype p = s.indexOf(stop);
        if (p >= 0)
            s.truncate(p);
    }
    return s;
}

} // namespace

int URLLocation(const QString &url, const QString &parsedURLHost)
{
    const QString host = hostOf(url);
    if (host.compare(parsedURLHost, Qt::CaseInsensitive) == 0)
        return 0;
    if (host.compare(QLatin1String("www.") + parsedURLHost, Qt::CaseInsensitive) == 0)
        return 0;
    return 1;
}

TURLDistributor::TURLDistributor(Context context)
    : m_ctx(std::move(context)),
      m_passMessage(m_ctx.FormHandle, WM_CHECKIFTHREADINGISDONE, m_ctx.PassInterval)
{
    m_thread = std::thread([this] { Execute(); });
}

TURLDistributor::~TURLDistributor()
{
    // Without Terminate first, the join would never return, since the loop ends only on the stop
    // flag.
    Terminate();
    WaitFor();
}

void TURLDistributor::Terminate()
{
    m_terminated.store(true);
    // Ends a wait in TakeWaiting at once rather than after PassInterval.
    if (m_ctx.Dictionary)
        m_ctx.Dictionary->Wake();
}

void TURLDistributor::WaitFor()
{
    if (m_thread.joinable())
        m_thread.join();
}

void TURLDistributor::Execute()
{
    TResultURLDictionary &dict = *m_ctx.Dictionary;
    dict.QueueAllWaiting();
    while (!m_terminated.load()) {
        const auto batch = dict.TakeWaiting(m_ctx.PassInterval);
        for (TURLNodeTreeData *record : batch) {
            // Pause is polled every 25 ms and still gives way to termination.
            while (m_ctx.Paused && m_ctx.Paused->load() && !m_terminated.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(25));
            if (m_terminated.load())
                break;

            TURLJob job;
            {
                std::lock_guard guard(dict.Lock());
                // Checked under the lock, so each record is handed out at most once per pass even
                // when the batch lists it twice.
                if (record->URLStatus != usNotAnalysed)
                    continue; // queued twice, or taken meanwhile: once per pass
                record->URLStatus = usPending;
                job.URL = record->URL;
                job.RetryCount = record->URLRetryCount;
                job.ID = record->DataSetID;
            }
            job.Location = URLLocation(job.URL, m_ctx.ParsedURLHost);

            bool handedOver = false;
            while (!handedOver && !m_terminated.load()) {
                // Without a pool n is 0, and the loop only sleeps until termination.
                const int n = m_ctx.Pool ? m_ctx.Pool->WorkerCount() : 0;
                for (int i = 0; i < n && !handedOver; ++i)
                    handedOver = m_ctx.Pool->TryHandOver(i, job);
                if (!handedOver) {
                    if (m_ctx.Pool)
                        m_ctx.Pool->WaitForIdle(std::chrono::milliseconds(20));
                    else
                        std::this_thread::sleep_for(std::chrono::milliseconds(20));
                }
            }
            // Asked to end while looking for a worker: the record stays pending.
        }
        if (m_terminated.load())
            break;
        // A pass is also counted when TakeWaiting timed out with an empty batch, so the window
        // keeps hearing from an idle distributor.
        m_passes.fetch_add(1);
        if (m_ctx.Status && m_ctx.Status->load() == 1) {
            m_passMessage.Post();
            m_passMessage.Flush();
        }
    }
}

} // namespace ovl
