/*
 * Runs the downloader's list building and its download run as background tool jobs, each handing
 * its result back through deliver() as exactly one signal. Progress reports pass through a shared
 * gate before they are posted. Each run gets its own HTTP client, which cancel() can abort
 * mid-transfer.
 */
#include "tools/downloader/download_job.h"

namespace ovl::downloader {

DownloadJob::DownloadJob(QObject *parent) : ToolJob(parent)
{
    // Registered so the row list and the run result can travel through queued signals.
    qRegisterMetaType<std::vector<ovl::downloader::DownloadUrl>>();
    qRegisterMetaType<ovl::downloader::DownloadRunResult>();
}

DownloadJob::~DownloadJob()
{
    // Cancelling first lets wait() return once the job notices, instead of blocking until a whole
    // run ends.
    cancel();
    wait();
}

void DownloadJob::cancel()
{
    ToolJob::cancel();
    if (m_client)
        m_client->abort();   // safe from any thread while the client lives
}

ProgressFn DownloadJob::throttled()
{
    auto gate = std::make_shared<tools::ProgressGate>();
    return [this, gate](Stage stage, qint64 position, qint64 maximum, const QString &text) {
        const int s = int(stage);
        if (gate->pass(s, position, maximum, stage == Stage::FileName))
            post([this, s, position, maximum, text] { emit progress(s, position, maximum, text); });
    };
}

void DownloadJob::startBuildList(const QString &database, const db::ConnectionOptions &connection,
                                 TDownloadWorkMode mode, bool includeExternal, const std::vector<MimeEntry> &entries)
{
    start([this, database, connection, mode, includeExternal, entries] {
        auto rows = BuildDownloadURLList(database, connection, mode, includeExternal, entries, m_cancel, throttled());
        deliver([this, rows = std::move(rows)] { emit listBuilt(rows); });
    });
}

void DownloadJob::startRun(const DownloadRunInput &input)
{
    // The previous job must be over before m_client is replaced, because that job may still be
    // using the old client.
    wait();
    m_client = std::make_unique<http::HttpClient>();
    start([this, input] {
        DownloadRunResult result = RunDownload(input, *m_client, m_cancel, throttled());
        deliver([this, result] { emit finished(result); });
    });
}

} // namespace ovl::downloader
