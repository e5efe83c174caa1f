#pragma once
// Report preparation as a job: the window builds the Report (reading its widgets and
// models once, into the report's sources and callbacks), hands it over and stays
// responsive while the job prepares it on a thread of its own. Progress comes at most
// every 50 ms; the job ends with exactly one of finished, failed or cancelled. The
// report must not be changed or freed until then (the job keeps shared ownership).
#include "reports/engine/layout.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <memory>
#include <thread>

namespace ovl::report {

class PrepareJob : public QObject
{
    Q_OBJECT
public:
    explicit PrepareJob(std::shared_ptr<const Report> report, QObject *parent = nullptr);
    ~PrepareJob() override;   // cancels and waits

    void start();
    void cancel() { m_cancel = true; }
    bool isRunning() const { return m_running; }
    // Waits for the worker thread to end (the result signal is still queued).
    void wait();

signals:
    void progress(int page, bool finalPass);
    void finished(std::shared_ptr<ovl::report::PreparedReport> report);
    void failed(const QString &message);
    void cancelled();

private:
    std::shared_ptr<const Report> m_report;
    std::atomic_bool m_cancel{false};
    std::atomic_bool m_running{false};
    std::thread m_thread;
};

} // namespace ovl::report
