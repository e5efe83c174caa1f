#include "tools/downloader/download_job.h"

#include <QElapsedTimer>
#include <QMetaObject>

#include <array>
#include <exception>

namespace ovl::downloader {

DownloadJob::DownloadJob(QObject *parent) : QObject(parent)
{
    qRegisterMetaType<std::vector<ovl::downloader::DownloadUrl>>();
    qRegisterMetaType<ovl::downloader::DownloadRunResult>();
}

DownloadJob::~DownloadJob()
{
    cancel();
    wait();
}

void DownloadJob::cancel()
{
    m_cancel = true;
    if (m_client)
        m_client->abort();   // safe from any thread while the client lives
}

void DownloadJob::wait()
{
    if (m_thread.joinable())
        m_thread.join();
}

ProgressFn DownloadJob::throttled()
{
    struct State
    {
        std::array<QElapsedTimer, 5> timers;
    };
    auto state = std::make_shared<State>();
    return [this, state](Stage stage, qint64 position, qint64 maximum, const QString &text) {
        QElapsedTimer &timer = state->timers[size_t(stage)];
        const bool edge = position == 0 || (maximum > 0 && position >= maximum) || stage == Stage::FileName;
        if (!edge && timer.isValid() && timer.elapsed() < 50)
            return;
        timer.start();
        const int s = int(stage);
        QMetaObject::invokeMethod(this, [this, s, position, maximum, text] { emit progress(s, position, maximum, text); },
                                  Qt::QueuedConnection);
    };
}

template <class Work> void DownloadJob::start(Work work)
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

void DownloadJob::startBuildList(const QString &database, const db::ConnectionOptions &connection,
                                 TDownloadWorkMode mode, bool includeExternal, const std::vector<MimeEntry> &entries)
{
    start([this, database, connection, mode, includeExternal, entries] {
        auto rows = BuildDownloadURLList(database, connection, mode, includeExternal, entries, m_cancel, throttled());
        QMetaObject::invokeMethod(this, [this, rows = std::move(rows)] {
            m_running = false;
            emit listBuilt(rows);
        }, Qt::QueuedConnection);
    });
}

void DownloadJob::startRun(const DownloadRunInput &input)
{
    wait();
    m_client = std::make_unique<http::HttpClient>();
    start([this, input] {
        DownloadRunResult result = RunDownload(input, *m_client, m_cancel, throttled());
        QMetaObject::invokeMethod(this, [this, result] {
            m_running = false;
            emit finished(result);
        }, Qt::QueuedConnection);
    });
}

} // namespace ovl::downloader
