#pragma once
// Builds the URL list or runs a sitemap creation on a thread of its own. Progress
// comes as queued signals at most every 50 ms (and always at the end of a stage);
// cancel() is an atomic flag read between rows. Each job ends with exactly one of
// listBuilt / finished / failed. The destructor cancels and waits.
#include "tools/sitemaps/sitemap_run.h"

#include <QElapsedTimer>
#include <QObject>

#include <atomic>
#include <mutex>
#include <thread>

namespace ovl::sitemaps {

class SitemapJob : public QObject
{
    Q_OBJECT
public:
    explicit SitemapJob(QObject *parent = nullptr);
    ~SitemapJob() override;

    void startBuildList(const QString &database, const db::ConnectionOptions &connection,
                        TSitemapCreationAssistantWorkMode mode, const QStringList &mimeTypes);
    void startRun(const SitemapRunInput &input);
    void cancel() { m_cancel = true; }
    bool isCancelled() const { return m_cancel; }
    bool isRunning() const { return m_running; }
    // Waits for the thread (signals already queued still arrive).
    void wait();

signals:
    void progress(int stage, int position, int maximum);
    void listBuilt(const std::vector<ovl::sitemaps::SitemapUrl> &rows);
    void finished(const ovl::sitemaps::SitemapRunResult &result);
    void failed(const QString &message);

private:
    template <class Work> void start(Work work);
    ProgressFn throttled();

    std::thread m_thread;
    std::atomic_bool m_cancel{false};
    std::atomic_bool m_running{false};
};

} // namespace ovl::sitemaps

Q_DECLARE_METATYPE(ovl::sitemaps::SitemapRunResult)
