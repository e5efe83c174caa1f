/*
 * Runs report preparation on a std::thread and brings its outcome back to the job's own thread
 * through queued calls. start loads the fonts, then the worker calls prepare with a throttled
 * progress callback and the shared cancel flag. Each outcome is posted as one queued call that
 * clears the running flag, joins the worker and emits the matching signal. A QPointer guards these
 * calls, so nothing is emitted once the job is destroyed.
 */
#include "reports/engine/prepare_job.h"

#include "platform/db/database.h"
#include "reports/engine/report_fonts.h"

#include <QElapsedTimer>
#include <QMetaObject>
#include <QPointer>

namespace ovl::report {

PrepareJob::PrepareJob(std::shared_ptr<const Report> report, QObject *parent)
    : QObject(parent), m_report(std::move(report))
{
    // Queued signals copy their arguments, so the shared pointer type must be registered to cross
    // threads.
    qRegisterMetaType<std::shared_ptr<ovl::report::PreparedReport>>();
}

PrepareJob::~PrepareJob()
{
    m_cancel = true;
    wait();
}

void PrepareJob::wait()
{
    if (m_thread.joinable())
        m_thread.join();
}

void PrepareJob::start()
{
    // A second start is ignored until the posted result has joined the previous worker.
    if (m_running || m_thread.joinable())
        return;
    m_running = true;
    m_cancel = false;
    loadReportFonts();   // here, on the window's thread; preparation reports a failure
    QPointer<PrepareJob> self(this);
    m_thread = std::thread([this, self, report = m_report] {
        QElapsedTimer throttle;
        throttle.start();
        auto onProgress = [&](int page, bool finalPass) {
            // Calls that come within 50 ms of the last one sent are dropped, and so are calls in
            // the first 50 ms.
            if (throttle.elapsed() < 50)
                return;
            throttle.restart();
            QMetaObject::invokeMethod(this, [self, page, finalPass] {
                if (self)
                    emit self->progress(page, finalPass);
            }, Qt::QueuedConnection);
        };
        auto post = [this, self](auto signal) {
            QMetaObject::invokeMethod(this, [self, signal] {
                if (!self)
                    return;
                self->m_running = false;
                // The join waits only for the worker's last steps, because posting is the final
                // thing it does; after the join, handlers may call start again.
                if (self->m_thread.joinable())
                    self->m_thread.join();
                signal(self.data());
            }, Qt::QueuedConnection);
        };
        try {
            std::shared_ptr<PreparedReport> prepared = prepare(*report, onProgress, &m_cancel);
            post([prepared](PrepareJob *job) { emit job->finished(prepared); });
        } catch (const PrepareCancelled &) {
            post([](PrepareJob *job) { emit job->cancelled(); });
        } catch (const db::DbError &error) {
            const QString message = error.message();
            post([message](PrepareJob *job) { emit job->failed(message); });
        } catch (const std::exception &error) {
            const QString message = QString::fromUtf8(error.what());
            post([message](PrepareJob *job) { emit job->failed(message); });
        } catch (...) {
            post([](PrepareJob *job) { emit job->failed(QStringLiteral("unknown error")); });
        }
    });
}

} // namespace ovl::report
