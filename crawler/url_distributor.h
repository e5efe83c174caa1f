#pragma once
// The distributor: one thread per crawl that hands every URL waiting in the URL
// dictionary to an idle URL worker, pass after pass, and tells the window at the end
// of each pass so that the window can decide whether the crawl is over.
#include "crawler/message_throttle.h"
#include "platform/messages/window_messages.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <thread>

namespace ovl {

class TResultURLDictionary;

// One job: what the distributor gives a worker.
struct TURLJob
{
    QString URL;
    int RetryCount = 0;
    QString RootURL;
    int ID = -1;
    int Location = 0; // 0 on the crawled host, 1 elsewhere
};

// What the distributor needs of the pool of workers.
class IURLJobPool
{
public:
    virtual ~IURLJobPool() = default;
    virtual int WorkerCount() const = 0;
    // Gives the job to worker `index` when it is idle; false when it is busy.
    virtual bool TryHandOver(int index, const TURLJob &job) = 0;
    // Waits until some worker may have become idle, at most `timeout`.
    virtual void WaitForIdle(std::chrono::milliseconds timeout) = 0;
};

// 0 on the crawled host (the start host, or "www." + the start host), 1 elsewhere.
int URLLocation(const QString &url, const QString &parsedURLHost);

class TURLDistributor
{
public:
    struct Context
    {
        TResultURLDictionary *Dictionary = nullptr;
        IURLJobPool *Pool = nullptr;
        const std::atomic<int> *Status = nullptr;  // the controller's FStatus
        const std::atomic<bool> *Paused = nullptr; // the controller's FPaused
        QString ParsedURLHost;
        HWND FormHandle = 0;
        // Longest wait for new work between passes, and the shortest gap between two
        // pass messages: the window's end rule runs at most this often.
        std::chrono::milliseconds PassInterval{2};
    };

    // Starts the thread at once.
    explicit TURLDistributor(Context context);
    // Asks the thread to end and waits for it.
    ~TURLDistributor();
    TURLDistributor(const TURLDistributor &) = delete;
    TURLDistributor &operator=(const TURLDistributor &) = delete;

    void Terminate();
    void WaitFor();

    std::int64_t PassCount() const { return m_passes.load(); }

private:
    void Execute();

    Context m_ctx;
    std::atomic<bool> m_terminated{false};
    std::atomic<std::int64_t> m_passes{0};
    TMessageThrottle m_passMessage;
    std::thread m_thread;
};

} // namespace ovl
