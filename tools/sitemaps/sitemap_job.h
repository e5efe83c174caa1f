#pragma once
// Builds the URL list or runs a sitemap creation as a tool job (tools/common/tool_job.h):
// each job ends with exactly one of listBuilt / finished / failed.
#include "tools/common/tool_job.h"
#include "tools/sitemaps/sitemap_run.h"

#include <memory>

namespace ovl::sitemaps {

class SitemapJob : public tools::ToolJob
{
    Q_OBJECT
public:
    explicit SitemapJob(QObject *parent = nullptr);
    ~SitemapJob() override;

    void startBuildList(const QString &database, const db::ConnectionOptions &connection,
                        TSitemapCreationAssistantWorkMode mode, const QStringList &mimeTypes);
    void startRun(const SitemapRunInput &input);

signals:
    void progress(int stage, int position, int maximum);
    void listBuilt(const std::vector<ovl::sitemaps::SitemapUrl> &rows);
    void finished(const ovl::sitemaps::SitemapRunResult &result);

private:
    ProgressFn throttled();
};

} // namespace ovl::sitemaps

Q_DECLARE_METATYPE(ovl::sitemaps::SitemapRunResult)
