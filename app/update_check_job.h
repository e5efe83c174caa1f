#pragma once
// The update check's request, sent off the window's thread. The window begins and
// finishes the check on its own thread (they read and write the settings object);
// only the request runs here, on data it owns. Destroying the job cancels the
// request and waits for its thread, which the cancel ends at once.
#include "settings/app_settings.h"

#include <QObject>
#include <functional>
#include <thread>

namespace ovl {

class UpdateCheckJob : public QObject
{
    Q_OBJECT
public:
    // done runs on the thread that made the job, through its event loop.
    UpdateCheckJob(const UpdateCheckRequest &request, std::function<void(const UpdateCheckReply &)> done,
                   QObject *parent = nullptr);
    ~UpdateCheckJob() override;

private:
    UpdateCheckCancel m_cancel;
    std::thread m_thread;
};

} // namespace ovl
