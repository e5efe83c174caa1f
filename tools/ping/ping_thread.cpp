// The ping threads and the distributor of a ping run.
#include "texts/texts.h"

#include "tools/ping/ping_thread.h"

#include "platform/http/http_client.h"
#include "settings/global_routines.h"
#include "tools/ping/ping_server_object.h"

#include <QXmlStreamReader>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include <sys/resource.h>
#include <unistd.h>

namespace ovl {
namespace {

using namespace std::chrono_literals;

// The largest reply kept; a ping reply is a few hundred bytes.
constexpr qint64 kMaxReplySize = 1024 * 1024;

// A known reply wording in lower case, and whether finding it in a reply's message means the
// server accepted the ping.
struct Phrase
{
    const char *text;
    bool success;
};
// Searched in this order; the first found decides, whatever flerror said.
const Phrase kPhrases[] = {
    {"thanks for the ping", true}, {"the site url is invalid", false}, {"ping succeed", true},
    {"thanks for your ping", true}, {"no url to ping.", false},       {"thanks for the your", true},
};

// Only the ASCII letters change case, as the servers' replies are compared.
QString asciiLower(const QString &s)
{
    // Only A–Z move by 32 to a–z. Every other character, non-ASCII letters included, stays as it
    // is, so the result doesn't depend on the locale.
    QString out = s;
    for (QChar &c : out)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    return out;
}

} // namespace

void SplitPingItem(const QString &item, QString *rowId, QString *url)
{
    const QString sep = QString::fromLatin1(kPingItemSeparator);
    const int at = item.indexOf(sep);
    if (at < 0) {
        rowId->clear();
        *url = item;
        return;
    }
    *rowId = item.left(at);
    *url = item.mid(at + sep.size());
}

QByteArray BuildPingRequest(const QString &siteName, const QString &url)
{
    // Both values go into CDATA sections as they are, unescaped. The text has no line breaks, and
    // toUtf8 matches the declared encoding.
    const QString doc = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>"
                                       "<methodCall><methodName>weblogUpdates.ping</methodName><params>"
                                       "<param><value><string><![CDATA[") +
                        siteName +
                        QStringLiteral("]]></string></value></param>"
                                       "<param><value><string><![CDATA[") +
                        url + QStringLiteral("]]></string></value></param></params></methodCall>");
    return doc.toUtf8();
}

bool JudgePingReply(const QByteArray &body, QString *message)
{
    message->clear();
    // Line breaks go without a trace, so text on both sides of one is joined.
    QString text = QString::fromUtf8(body);
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));

    // Each character run that reads "message" or "flerror" (in any ASCII case) marks the next
    // non-empty run as that member's value.
    bool expectMessage = false, expectFlerror = false;
    QString flerror;
    QXmlStreamReader xml(text);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.hasError())
            break;   // what was found before the fault still counts
        if (!xml.isCharacters())
            continue;
        // simplified() trims and collapses whitespace, so a run of only blanks becomes empty and
        // is skipped, and "Thanks   for the ping" still matches a phrase with single spaces.
        const QString part = xml.text().toString().simplified();
        if (part.isEmpty())
            continue;
        const QString lower = asciiLower(part);
        if (lower == QLatin1String("message")) {
            expectMessage = true;
        } else if (lower == QLatin1String("flerror")) {
            expectFlerror = true;
        } else if (expectFlerror) {
            flerror = part;
            expectFlerror = false;
        } else if (expectMessage) {
            *message = part;
            expectMessage = false;
        }
    }
    // The verdict starts true only for an flerror of exactly "0", and the first phrase found in
    // the message then overrides it. Examples: flerror "1" with "Thanks for the ping." gives true;
    // flerror "0" with "No URL to ping." gives false; flerror "0" with an unmatched message stays
    // true.
    bool verdict = false;
    if (flerror == QLatin1String("0"))
        verdict = true;
    if (!message->isEmpty()) {
        const QString lower = asciiLower(*message);
        for (const Phrase &p : kPhrases) {
            if (lower.contains(QLatin1String(p.text))) {
                verdict = p.success;
                break;
            }
        }
    }
    return verdict;
}

QString PingLogLine(const QString &url, const QString &server, bool succeeded, const QString &message)
{
    using texts::text;
    // The pieces are joined with no spaces added here.
    return text(TextId::txtPingOfTheURL) + url + text(TextId::txtToPingserver) + server +
           text(succeeded ? TextId::txtSucceeded : TextId::txtFailed) + text(TextId::txtWithTheMessage) + message;
}

// ---- TPingThread ----------------------------------------------------------------------

int ApplyThreadPriority(int threadPriority)
{
    // Maps steps 0..6 to nice values, where 19 is the lowest priority. Step 3 and steps out of
    // range leave the thread as it is. Example: step 1 with a current nice of 12 gives max(10, 12)
    // = 12, so the thread keeps 12.
    static constexpr int kNice[] = {19, 10, 5, 0, -5, -10, -15};
    // On Linux, PRIO_PROCESS with a thread id reads and sets that one thread's nice value.
    const pid_t self = pid_t(gettid());
    // getpriority can return -1 as a real value, so errno is cleared first; a nonzero errno
    // afterwards is what marks a failure.
    errno = 0;
    const int current = getpriority(PRIO_PROCESS, id_t(self));
    if (threadPriority < 0 || threadPriority > 6 || threadPriority == 3 || errno != 0)
        return current;
    // Never below what the process already has: lowering the value needs privilege.
    const int wanted = threadPriority < 3 ? std::max(kNice[threadPriority], current) : kNice[threadPriority];
    // Steps 4 to 6 ask for negative nice values. Without privilege this fails, and the value
    // already in force is returned.
    if (setpriority(PRIO_PROCESS, id_t(self), wanted) != 0)
        return current;
    return wanted;
}

TPingThread::TPingThread(HWND formHandle, int threadPriority)
    : FFormHandle(formHandle), FThreadPriority(threadPriority)
{
    // The thread starts only after every member is initialised, since Execute reads them at once.
    m_thread = std::thread([this] { Execute(); });
}

TPingThread::~TPingThread()
{
    // The loop sees the flag within one 25 ms pause. While an item is being pinged, it is checked
    // before each server, so the join waits at most for the post in flight.
    Terminate();
    WaitFor();
}

void TPingThread::WaitFor()
{
    if (m_thread.joinable())
        m_thread.join();
}

void TPingThread::SetCurrentURL(const QString &item)
{
    // The distributor writes the item from its own thread, so every read and write goes through
    // m_itemLock.
    const std::lock_guard<std::mutex> lock(m_itemLock);
    m_currentURL = item;
}

QString TPingThread::CurrentURL() const
{
    const std::lock_guard<std::mutex> lock(m_itemLock);
    return m_currentURL;
}

void TPingThread::Execute()
{
    ApplyThreadPriority(FThreadPriority);
    TPingServerObject &store = *PingServerObject;
    // One client per ping thread, set up once and reused for every item and server.
    http::HttpClient client;
    client.setUserAgent(QStringLiteral("Tenvoric URL Pinger"));
    client.setHttpVersion(http::HttpVersion::Http10);
    client.setFollowRedirects(true);
    client.setMaxRedirects(10);
    // An XML-RPC call behind a moved address must arrive as a call, not as a GET.
    client.setKeepMethodOnRedirect(true);
    client.setConnectTimeoutMs(store.PingConnectTimeOut);
    client.setTotalTimeoutMs(store.PingTotalTimeOut);
    client.setMaxBodySize(kMaxReplySize);
    client.clearProxy();
    if (!store.PingCAFile.isEmpty())
        client.setCaFile(store.PingCAFile);
    client.setExtraHeaders({{"Accept", "*/*"}, {"Cache-Control", "no-cache"}, {"Connection", "Keep-Alive"}});

    while (!m_terminated) {
        std::this_thread::sleep_for(25ms);
        const QString item = CurrentURL();
        if (item.isEmpty() || store.FCancelled)
            continue;   // a cancelled run never starts an item it was given
        FWorkStatus = 1;
        {
            const std::lock_guard<std::mutex> lock(store.FPingProgressData.Monitor());
            // FProcessedURLs counts items started; FActiveThreads counts threads that are inside
            // pingItem right now.
            ++store.FPingProgressData.FActiveThreads;
            ++store.FPingProgressData.FProcessedURLs;
        }
        pingItem(item, client);
        {
            const std::lock_guard<std::mutex> lock(store.FPingProgressData.Monitor());
            --store.FPingProgressData.FActiveThreads;
        }
        // The item is emptied before the status falls to 0. In the other order, the distributor
        // could hand over a new item that this clear would then erase. The notify wakes a
        // distributor waiting for an idle thread.
        SetCurrentURL(QString());
        FWorkStatus = 0;
        store.NotifyPingThreadIdle();
    }
}

void TPingThread::pingItem(const QString &item, http::HttpClient &client)
{
    TPingServerObject &store = *PingServerObject;
    QString rowId, url;
    SplitPingItem(item, &rowId, &url);
    // The same body goes to each server in list order, with the URL's host as the site name.
    const QByteArray body = BuildPingRequest(ExtractURLHost(url), url);
    const int servers = store.RPCPingServerToUseList.Count();
    for (int i = 0; i < servers; ++i) {
        // Cancelling or stopping is checked between servers; a request already sent runs to its
        // end.
        if (m_terminated || store.FCancelled)
            return;
        const QString server = store.RPCPingServerToUseList.Strings(i);
        PostMessage(FFormHandle, WM_PINGPROGRESS);
        bool success = false;
        QString message;
        try {
            const http::Response r = client.post(server, body, "text/xml");
            // Only a reply with status below 400 is judged. A transport failure, an error status
            // and an exception all count as a failed ping with an empty message.
            if (r.ok() && r.status >= 0 && r.status < 400)
                success = JudgePingReply(r.body, &message);
        } catch (const std::exception &) {
            success = false;
        }
        PostMessage(FFormHandle, WM_PINGPROGRESS);
        if (success) {
            // The row is added once for each server that accepts, so a URL accepted by three
            // servers shows up three times.
            if (!rowId.isEmpty()) {
                const std::lock_guard<std::mutex> lock(store.IDsToUpdateList.Monitor());
                store.IDsToUpdateList.Add(rowId);
            }
            {
                const std::lock_guard<std::mutex> lock(store.FPingProgressData.Monitor());
                ++store.FPingProgressData.FPingOk;
                // Each server counts once in FProcessedPings, and in exactly one of FPingOk or
                // FPingFailed.
                ++store.FPingProgressData.FProcessedPings;
            }
        } else {
            const std::lock_guard<std::mutex> lock(store.FPingProgressData.Monitor());
            ++store.FPingProgressData.FPingFailed;
            ++store.FPingProgressData.FProcessedPings;
        }
        // The log lock is held to the end of this loop pass, and each server adds one line.
        const std::lock_guard<std::mutex> lock(store.PingLOG.Monitor());
        store.PingLOG.Add(PingLogLine(url, server, success, message));
    }
}

// ---- TPingDistributorThread -----------------------------------------------------------

TPingDistributorThread::TPingDistributorThread(HWND formHandle) : FFormHandle(formHandle)
{
    m_thread = std::thread([this] { Execute(); });
}

TPingDistributorThread::~TPingDistributorThread()
{
    Terminate();
    WaitFor();
}

void TPingDistributorThread::WaitFor()
{
    if (m_thread.joinable())
        m_thread.join();
}

void TPingDistributorThread::Execute()
{
    TPingServerObject &store = *PingServerObject;
    // A run ends on terminate or on the store's cancel flag, and both are read afresh at each
    // test.
    auto stopped = [&] { return m_terminated || store.FCancelled; };
    while (!m_terminated) {
        if (stopped())
            break;
        // The queue is consumed from the front. When it is empty, WM_NOURLSLEFT is posted about
        // every 50 ms, and once more when the loop is left.
        while (store.ToPingURLsList.Count() > 0 && !stopped()) {
            TPingThread *chosen = nullptr;
            // Used as the wait predicate: it returns true when it has stored an idle thread in
            // chosen, or when the run has stopped, so a cancel also ends the wait.
            auto findIdle = [&] {
                for (const auto &t : store.PingThreadPool) {
                    if (t && t->FWorkStatus == 0) {
                        chosen = t.get();
                        return true;
                    }
                }
                return stopped();
            };
            // Sleeps until a ping thread reports itself idle, instead of spinning.
            while (!chosen && !stopped())
                store.WaitForPingThreadIdle(findIdle);
            // Stopped with no thread found: the loop test then fails and the item stays queued.
            if (!chosen)
                continue;
            // The status goes to 1 before the item is handed over, so the next pass can't pick the
            // same thread before it has seen its item.
            chosen->FWorkStatus = 1;
            chosen->SetCurrentURL(store.ToPingURLsList.Strings(0));
            store.ToPingURLsList.Delete(0);
        }
        std::this_thread::sleep_for(25ms);
        PostMessage(FFormHandle, WM_NOURLSLEFT);
        std::this_thread::sleep_for(25ms);
    }
    PostMessage(FFormHandle, WM_NOURLSLEFT);
}

} // namespace ovl
