#include "app/update_check_job.h"

#include <QMetaObject>
#include <QPointer>

namespace ovl {

UpdateCheckJob::UpdateCheckJob(const UpdateCheckRequest &request,
                               std::function<void(const UpdateCheckReply &)> done, QObject *parent)
    : QObject(parent)
{
    m_thread = std::thread([this, request, done = std::move(done)] {
        const UpdateCheckReply reply = FetchUpdateCheck(request, &m_cancel);
        // The answer goes back through the event loop; a job destroyed meanwhile
        // (the window closed) drops it.
        QMetaObject::invokeMethod(
            this, [done, reply] { done(reply); }, Qt::QueuedConnection);
    });
}

UpdateCheckJob::~UpdateCheckJob()
{
    m_cancel.cancel();
    if (m_thread.joinable())
        m_thread.join();
}

} // namespace ovl
