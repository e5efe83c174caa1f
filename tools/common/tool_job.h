#pragma once
// The one job template of the webmaster tools: work that runs on a thread of its own
// over a snapshot of its input, reports progress through queued calls at most every
// 50 ms per stage, stops at an atomic cancel flag, and ends with exactly one result
// on the window's thread: the tool's own result signal, or failed with the message
// of the exception that ended the work. The owner's destructor cancels and waits.
#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <array>
#include <atomic>
#include <functional>
#include <thread>

namespace ovl::tools {

// Lets the first and the last report of a stage through, and between them one per
// 50 ms of each stage.
class ProgressGate
{
public:
    bool pass(int stage, qint64 position, qint64 maximum, bool always = false);

private:
    std::array<QElapsedTimer, 8> m_timers;
};

class ToolJob : public QObject
{
    Q_OBJECT
public:
    explicit ToolJob(QObject *parent = nullptr);
    ~ToolJob() override;

    virtual void cancel() { m_cancel = true; }
    bool isCancelled() const { return m_cancel; }
    bool isRunning() const { return m_running; }
    // Waits for the thread (results already queued still arrive).
    void wait();

signals:
    void failed(const QString &message);

protected:
    // Runs work on the job's thread after the previous work has ended; an exception
    // from it ends the job with failed.
    void start(std::function<void()> work);
    // From the work: hands the result over on the window's thread, where the job no
    // longer counts as running.
    void deliver(std::function<void()> result);
    // From the work: a progress report for the window's thread.
    void post(std::function<void()> report);

    std::atomic_bool m_cancel{false};

private:
    std::thread m_thread;
    std::atomic_bool m_running{false};
};

} // namespace ovl::tools
