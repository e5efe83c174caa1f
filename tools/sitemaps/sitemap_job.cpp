/*
 * Runs the URL-list query and the sitemap creation on the job's worker, then hands back their
 * results as one listBuilt or finished signal. Progress passes through a gate before it becomes a
 * progress signal.
 */
#include "tools/sitemaps/sitemap_job.h"

namespace ovl::sitemaps {

SitemapJob::SitemapJob(QObject *parent) : ToolJob(parent)
{
    // Both types are registered so the vector and the result can travel through queued signal
    // connections between threads.
    qRegisterMetaType<std::vector<ovl::sitemaps::SitemapUrl>>();
    qRegisterMetaType<ovl::sitemaps::SitemapRunResult>();
}

SitemapJob::~SitemapJob()
{
    // A running job is asked to stop and then awaited, so no worker still uses this object once it
    // is destroyed.
    cancel();
    wait();
}

ProgressFn SitemapJob::throttled()
{
    // Each call makes a fresh gate that every copy of the returned function shares. Only the
    // reports the gate passes are posted as progress signals.
    auto gate = std::make_shared<tools::ProgressGate>();
    return [this, gate](Stage stage, int position, int maximum) {
        const int s = int(stage);
        if (gate->pass(s, position, maximum))
            post([this, s, position, maximum] { emit progress(s, position, maximum); });
    };
}

void SitemapJob::startBuildList(const QString &database, const db::ConnectionOptions &connection,
                                TSitemapCreationAssistantWorkMode mode, const QStringList &mimeTypes)
{
    // The lambda holds its own copies of the arguments, so they outlive the caller's references.
    start([this, database, connection, mode, mimeTypes] {
        auto rows = BuildURLList(database, connection, mode, mimeTypes, m_cancel, throttled());
        deliver([this, rows = std::move(rows)] { emit listBuilt(rows); });
    });
}

void SitemapJob::startRun(const SitemapRunInput &input)
{
    start([this, input] {
        SitemapRunResult result = RunSitemapCreation(input, m_cancel, throttled());
        deliver([this, result] { emit finished(result); });
    });
}

} // namespace ovl::sitemaps
