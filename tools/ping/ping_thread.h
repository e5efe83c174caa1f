#pragma once
// The workers of a ping run: ping threads, each announcing its item's URL to every
// chosen server by XML-RPC weblogUpdates.ping, and the distributor that hands the
// queued items to idle ping threads.
#include "platform/messages/window_messages.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <mutex>
#include <thread>

namespace ovl {

namespace http {
class HttpClient;
}

// The separator of a ping queue item "ID#|UIS|#URL".
inline constexpr char kPingItemSeparator[] = "#|UIS|#";

// Splits a queue item at its first separator; an item without one is all URL.
void SplitPingItem(const QString &item, QString *rowId, QString *url);

// The request document for one ping: one line, UTF-8, site name and URL in CDATA.
QByteArray BuildPingRequest(const QString &siteName, const QString &url);

// Judges a server's reply body: true for an accepted ping. message receives the
// reply's message member (empty when it gave none).
bool JudgePingReply(const QByteArray &body, QString *message);

// The log line of one ping, in the current interface language.
QString PingLogLine(const QString &url, const QString &server, bool succeeded, const QString &message);

// The nice value of the calling thread for a priority of the seven-step scale (0 idle
// .. 3 normal .. 6 time-critical); the lower steps need no privilege, the higher ones
// are tried and stay normal when the system refuses them. Returns the nice value in
// force afterwards.
int ApplyThreadPriority(int threadPriority);

class TPingThread
{
public:
    // Starts at once; the thread waits, idle, for an item.
    TPingThread(HWND formHandle, int threadPriority);
    ~TPingThread();   // terminates and waits
    TPingThread(const TPingThread &) = delete;
    TPingThread &operator=(const TPingThread &) = delete;

    void Terminate() { m_terminated = true; }
    void WaitFor();

    // The hand-over with the distributor: it writes WorkStatus 1 before the item; the
    // thread empties the item before it writes WorkStatus 0.
    std::atomic<int> FWorkStatus{0};
    void SetCurrentURL(const QString &item);
    QString CurrentURL() const;

private:
    void Execute();
    void pingItem(const QString &item, http::HttpClient &client);

    HWND FFormHandle;
    int FThreadPriority = 3;
    std::atomic<bool> m_terminated{false};
    mutable std::mutex m_itemLock;
    QString m_currentURL;
    std::thread m_thread;
};

class TPingDistributorThread
{
public:
    explicit TPingDistributorThread(HWND formHandle);
    ~TPingDistributorThread();
    TPingDistributorThread(const TPingDistributorThread &) = delete;
    TPingDistributorThread &operator=(const TPingDistributorThread &) = delete;

    void Terminate() { m_terminated = true; }
    void WaitFor();

private:
    void Execute();

    HWND FFormHandle;
    std::atomic<bool> m_terminated{false};
    std::thread m_thread;
};

} // namespace ovl
