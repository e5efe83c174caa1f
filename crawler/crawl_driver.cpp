/*
 * Runs a crawl without a main window. Run points the crawler's form handle at this object, starts
 * the crawl and pumps the event loop until a stop message arrives or the crawl's status drops to
 * 0. The crawl's window messages arrive through event, which counts them, checks resources and
 * applies the end-of-crawl rule. Both Cancel and the end rule end the crawl through the crawler's
 * Stop; they differ only in the FCancelled flag they leave behind.
 */
#include "crawler/crawl_driver.h"

#include "crawler/domain_crawler.h"
#include "crawler/end_rule.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace ovl {

TCrawlDriver::TCrawlDriver(TDomainCrawler &crawler) : m_crawler(crawler) {}

bool TCrawlDriver::Run(std::chrono::milliseconds timeout)
{
    m_stopped = false;
    m_crawler.FFormHandle = Handle();
    m_crawler.Start();
    QElapsedTimer t;
    t.start();
    // The loop ends either when WM_ANALYSISSTOP has set m_stopped in event, or when the crawler's
    // status is 0.
    while (!m_stopped && m_crawler.FStatus.load() != 0) {
        if (t.elapsed() > timeout.count()) {
            Cancel();
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Resting 1 ms between rounds keeps an idle wait from spinning a core at full load.
        QThread::msleep(1);
    }
    // One last round delivers the messages posted while the crawl was stopping, so the counters
    // include them.
    QCoreApplication::processEvents();
    return true;
}

void TCrawlDriver::Cancel()
{
    // Acts only while the status is 1, so a call after the crawl has left that state does nothing.
    if (m_crawler.FStatus.load() != 1)
        return;
    m_crawler.FPaused = false;
    m_crawler.FCancelled = true;
    m_crawler.Stop();
}

bool TCrawlDriver::event(QEvent *e)
{
    // Any event that is not a window message goes to QObject's own handling.
    if (e->type() != WindowMessageEvent::eventType())
        return QObject::event(e);
    const auto *m = static_cast<WindowMessageEvent *>(e);
    if (OnMessage)
        OnMessage(m->message);
    switch (m->message) {
    case WM_ADDITEM:
        ++m_addItems;
        AddItemSeen(m_crawler.FStatus.load(), m_crawler.ThreadingDoneCounter);
        break;
    case WM_PROGRESS:
        ++m_progress;
        // A resource shortage reported during progress ends the crawl the same way the user's stop
        // does.
        if (m_crawler.CheckResourcesWhileRunning() != TResourceShortage::None)
            Cancel();
        break;
    case WM_CHECKIFTHREADINGISDONE: {
        ++m_passes;
        if (OnPass)
            OnPass();
        if (m_crawler.CheckResourcesWhileRunning() != TResourceShortage::None) {
            Cancel();
            break;
        }
        TEndRuleInput in;
        in.Status = m_crawler.FStatus.load();
        in.MaxAnalysisItems = m_crawler.FMaxAnalysisItems;
        in.Added = m_crawler.FProgressData.FAdded.load();
        in.Analysed = m_crawler.FProgressData.FAnalysed.load();
        in.ActiveThreads = m_crawler.FProgressData.FActiveThreads.load();
        if (CheckIfThreadingIsDone(in, m_crawler.ThreadingDoneCounter)) {
            // FCancelled false marks this as a regular end of the crawl, as opposed to the
            // cancelled end that Cancel sets.
            m_crawler.FCancelled = false;
            m_crawler.Stop();
        }
        break;
    }
    case WM_ANALYSISSTOP:
        m_stopped = true;
        break;
    default:
        break;
    }
    // Every window message counts as handled, including those the switch does not name.
    return true;
}

} // namespace ovl
