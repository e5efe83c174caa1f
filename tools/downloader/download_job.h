#pragma once
// Builds the downloader's URL list or runs a download on a thread of its own.
// Progress comes as queued signals, at most one per stage every 50 ms (the first
// and the last of a stage always). cancel() sets an atomic flag and aborts the
// transfer in hand at once. Each job ends with exactly one of listBuilt /
// finished / failed. The destructor cancels and waits.
#include "tools/downloader/download_run.h"

#include <QObject>

#include <atomic>
#include <memory>
#include <thread>

namespace ovl::downloader {

class DownloadJob : public QObject
{
    Q_OBJECT
public:
    explicit DownloadJob(QObject *parent = nullptr);
    ~DownloadJob() override;

    void startBuildList(const QString &database, const db::ConnectionOptions &connection, TDownloadWorkMode mode,
                        bool includeExternal, const std::vector<MimeEntry> &entries);
    void startRun(const DownloadRunInput &input);
    void cancel();
    bool isCancelled() const { return m_cancel; }
    bool isRunning() const { return m_running; }
    void wait();

signals:
    void progress(int stage, qint64 position, qint64 maximum, const QString &text);
    void listBuilt(const std::vector<ovl::downloader::DownloadUrl> &rows);
    void finished(const ovl::downloader::DownloadRunResult &result);
    void failed(const QString &message);

private:
    template <class Work> void start(Work work);
    ProgressFn throttled();

    std::thread m_thread;
    std::unique_ptr<http::HttpClient> m_client;   // lives from startRun until the next start or the end
    std::atomic_bool m_cancel{false};
    std::atomic_bool m_running{false};
};

} // namespace ovl::downloader

Q_DECLARE_METATYPE(ovl::downloader::DownloadRunResult)
