/*
 * Runs a tool's work on its own std::thread and brings its outcomes back to the object's thread as
 * queued calls. start joins any previous thread first. deliver and the exception path both clear
 * the running flag on the object's thread before the result or failed runs, while post only
 * forwards progress. ProgressGate throttles those reports with one timer per stage.
 */
#include "tools/common/tool_job.h"

#include <QMetaObject>

#include <exception>

namespace ovl::tools {

bool ProgressGate::pass(int stage, qint64 position, qint64 maximum, bool always)
{
    // Stages above 7 share a timer by modulo: stage 9 uses timer 1, like stage 1.
    QElapsedTimer &timer = m_timers[size_t(stage) % m_timers.size()];
    // The first call of a stage also passes, since its timer is not yet valid; each pass restarts
    // the timer.
    const bool edge = always || position == 0 || (maximum > 0 && position >= maximum);
    if (!edge && timer.isValid() && timer.elapsed() < 50)
        return false;
    timer.start();
    return true;
}

ToolJob::ToolJob(QObject *parent) : QObject(parent) {}

ToolJob::~ToolJob()
{
    // Setting the flag before the join lets work that polls it stop, so the destructor does not
    // wait for the whole job.
    m_cancel = true;
    wait();
}

void ToolJob::wait()
{
    if (m_thread.joinable())
        m_thread.join();
}

void ToolJob::start(std::function<void()> work)
{
    wait();
    m_cancel = false;
    m_running = true;
    m_thread = std::thread([this, work = std::move(work)] {
        try {
            work();
        } catch (const std::exception &e) {
            const QString message = QString::fromUtf8(e.what());
            QMetaObject::invokeMethod(
                this,
                [this, message] {
                    m_running = false;
                    emit failed(message);
                },
                Qt::QueuedConnection);
        }
    });
}

void ToolJob::deliver(std::function<void()> result)
{
    QMetaObject::invokeMethod(
        this,
        [this, result = std::move(result)] {
            m_running = false;
            result();
        },
        Qt::QueuedConnection);
}

void ToolJob::post(std::function<void()> report)
{
    QMetaObject::invokeMethod(this, std::move(report), Qt::QueuedConnection);
}

} // namespace ovl::tools
