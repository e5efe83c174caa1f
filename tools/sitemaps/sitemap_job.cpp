#include "tools/sitemaps/sitemap_job.h"

#include <QMetaObject>
#include <exception>
#include <memory>

namespace ovl::sitemaps {

SitemapJob::SitemapJob(QObject *parent) : QObject(parent)
{
    qRegisterMetaType<std::vector<ovl::sitemaps::SitemapUrl>>();
    qRegisterMetaType<ovl::sitemaps::SitemapRunResult>();
}

SitemapJob::~SitemapJob()
{
    m_cancel = true;
    wait();
}

void SitemapJob::wait()
{
    if (m_thread.joinable())
        m_thread.join();
}

ProgressFn SitemapJob::throttled()
{
    auto timer = std::make_shared<QElapsedTimer>();
    auto last = std::make_shared<int>(-1);
    return [this, timer, last](Stage stage, int position, int maximum) {
        const int s = int(stage);
        // The first and last report of a stage always go out; between them one per 50 ms.
        if (s == *last && position != 0 && position < maximum && timer->isValid() && timer->elapsed() < 50)
            return;
        *last = s;
        timer->start();
        QMetaObject::invokeMethod(this, [this, s, position, maximum] { emit progress(s, position, maximum); },
                                  Qt::QueuedConnection);
    };
}

template <class Work> void SitemapJob::start(Work work)
{
    wait();
    m_cancel = false;
    m_running = true;
    m_thread = std::thread([this, work = std::move(work)] {
        try {
            work();
        } catch (const std::exception &e) {
            const QString message = QString::fromUtf8(e.what());
            QMetaObject::invokeMethod(this, [this, message] {
                m_running = false;
                emit failed(message);
            }, Qt::QueuedConnection);
        }
    });
}

void SitemapJob::startBuildList(const QString &database, const db::ConnectionOptions &connection,
                                TSitemapCreationAssistantWorkMode mode, const QStringList &mimeTypes)
{
    start([this, database, connection, mode, mimeTypes] {
        auto rows = BuildURLList(database, connection, mode, mimeTypes, m_cancel, throttled());
        QMetaObject::invokeMethod(this, [this, rows = std::move(rows)] {
            m_running = false;
            emit listBuilt(rows);
        }, Qt::QueuedConnection);
    });
}

void SitemapJob::startRun(const SitemapRunInput &input)
{
    start([this, input] {
        SitemapRunResult result = RunSitemapCreation(input, m_cancel, throttled());
        QMetaObject::invokeMethod(this, [this, result] {
            m_running = false;
            emit finished(result);
        }, Qt::QueuedConnection);
    });
}

} // namespace ovl::sitemaps
