#pragma once
// Builds the downloader's URL list or runs a download as a tool job
// (tools/common/tool_job.h): each job ends with exactly one of listBuilt / finished /
// failed. cancel() also aborts the transfer in hand at once.
#include "tools/common/tool_job.h"
#include "tools/downloader/download_run.h"

#include <memory>

namespace ovl::downloader {

class DownloadJob : public tools::ToolJob
{
    Q_OBJECT
public:
    explicit DownloadJob(QObject *parent = nullptr);
    ~DownloadJob() override;

    void startBuildList(const QString &database, const db::ConnectionOptions &connection, TDownloadWorkMode mode,
                        bool includeExternal, const std::vector<MimeEntry> &entries);
    void startRun(const DownloadRunInput &input);
    void cancel() override;

signals:
    void progress(int stage, qint64 position, qint64 maximum, const QString &text);
    void listBuilt(const std::vector<ovl::downloader::DownloadUrl> &rows);
    void finished(const ovl::downloader::DownloadRunResult &result);

private:
    ProgressFn throttled();

    std::unique_ptr<http::HttpClient> m_client;   // lives from startRun until the next start or the end
};

} // namespace ovl::downloader

Q_DECLARE_METATYPE(ovl::downloader::DownloadRunResult)
