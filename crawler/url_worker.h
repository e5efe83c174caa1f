#pragma once
// One URL worker: a thread with its own HTTP client, parser and database connection
// that fetches, measures and stores the URLs the distributor hands it, one at a time.
#include "crawler/url_distributor.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace ovl {

class TCrawlRun;

class TURLWorker
{
public:
    // Starts the thread at once; `threadCounter` is the worker's index in the pool.
    TURLWorker(int threadCounter, TCrawlRun &run);
    // Asks the thread to end and waits for it.
    ~TURLWorker();
    TURLWorker(const TURLWorker &) = delete;
    TURLWorker &operator=(const TURLWorker &) = delete;

    // Asks the thread to end: a running transfer is aborted, a waiting worker wakes.
    void Terminate();
    void WaitFor();
    bool Finished() const { return m_finished.load(); }

    // The distributor's hand-over: false when the worker is busy or cannot work.
    bool TryHandOver(const TURLJob &job);

    // For the progress display.
    QString CurrentURL() const;
    std::atomic<int> FCurrentProgress{0};
    std::atomic<int> FWorkStatus{0}; // 0 idle, 1 a job was handed over

    struct Impl;

private:
    void Execute();

    const int m_threadCounter;
    std::atomic<qint64> m_systemThreadId{0}; // set when the thread starts
    TCrawlRun &m_run;
    std::atomic<bool> m_terminated{false};
    std::atomic<bool> m_finished{false};
    std::atomic<bool> m_usable{true}; // false once start-up failed
    mutable std::mutex m_jobLock;
    std::condition_variable m_jobCv;
    TURLJob m_job;
    bool m_hasJob = false;
    QString m_displayURL;
    std::unique_ptr<Impl> d;
    std::thread m_thread;
};

} // namespace ovl
