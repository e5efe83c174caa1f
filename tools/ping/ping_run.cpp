// A ping run: starting the pool and the distributor, stopping them, and writing the
// date of the last successful ping into the crawl's URL table.
#include "texts/texts.h"

#include "tools/ping/ping_server_object.h"

#include "platform/db/database.h"
#include "settings/app_settings.h"
#include "settings/global_routines.h"
#include "tools/ping/ping_thread.h"

#include <QDateTime>
#include <QFileInfo>
#include <QtDebug>

#include <algorithm>

namespace ovl {

void TPingServerObject::NotifyPingThreadIdle()
{
    {
        // Taken so that a notification between the distributor's test and its wait
        // is not lost.
        const std::lock_guard lock(m_idleLock);
    }
    m_idleSignal.notify_all();
}

void TPingServerObject::ResetPinger()
{
    IDsToUpdateList.Clear();
    PingLOG.Clear();
    ToPingURLsList.Clear();
    RPCPingServerToUseList.Clear();
    FPingProgressData.Reset();
}

void TPingServerObject::StartPinging()
{
    FCancelled = false;
    const int generation = m_runGeneration;
    PostMessage(FFormHandle, WM_STARTPINGING);
    // A hand-edited settings file may hold any number: a run needs one thread at
    // least, and more than the dialog offers only loads the servers.
    const int threads = std::clamp(FNumberOfThreads, 1, 50);
    const int priority = std::clamp(FThreadPriority, 0, 6);
    PingThreadPool.clear();
    PingThreadPool.resize(size_t(threads));
    for (int i = 0; i < threads; ++i) {
        PingThreadPool[size_t(i)] = std::make_unique<TPingThread>(FFormHandle, priority);
        WaitWithMessages(100);
        // A stop during the wait ended this run: nothing more may be started for it.
        if (m_runGeneration != generation)
            return;
    }
    PostMessage(FFormHandle, WM_PINGPROGRESS);
    DistributorThread = std::make_unique<TPingDistributorThread>(FFormHandle);
}

void TPingServerObject::StopPinging()
{
    qDebug("StopPinging Routine - Start");
    if (FPingerStatus == psIdle)
        return;
    ++m_runGeneration;
    FPingerStatus = psCancelling;
    qDebug("StopPinging Routine - Before Distributor");
    if (DistributorThread) {
        DistributorThread->Terminate();
        DistributorThread->WaitFor();
        DistributorThread.reset();
    }
    qDebug("StopPinging Routine - After Distributor");
    PostMessage(FFormHandle, WM_PINGPROGRESS);
    for (auto it = PingThreadPool.rbegin(); it != PingThreadPool.rend(); ++it)
        if (*it)
            (*it)->Terminate();
    qDebug("StopPinging Routine - After Terminate");
    PostMessage(FFormHandle, WM_PINGPROGRESS);
    for (auto it = PingThreadPool.rbegin(); it != PingThreadPool.rend(); ++it)
        if (*it)
            (*it)->WaitFor();
    qDebug("StopPinging Routine - After WaitFor");
    PostMessage(FFormHandle, WM_PINGPROGRESS);
    for (auto it = PingThreadPool.rbegin(); it != PingThreadPool.rend(); ++it)
        it->reset();
    qDebug("StopPinging Routine - After FreeAndNil");
    PingThreadPool.clear();
    FPingProgressData.FActiveThreads = 0;
    PostMessage(FFormHandle, WM_PINGPROGRESS);
    if (FUpdatePingDateInDB && !FCancelled) {
        PingLOG.Add(QString());
        PingLOG.Add(QString());
        try {
            UpdatePingDateInDatabase();
        } catch (const std::exception &e) {
            // The run still ends; the log says why no row was updated.
            PingLOG.Add(QString::fromUtf8(e.what()));
        }
    }
    PostMessage(FFormHandle, WM_STOPPINGING);
    FPingerStatus = psIdle;
    qDebug("StopPinging Routine - Exit");
}

void TPingServerObject::UpdatePingDateInDatabase()
{
    const QString file = ResultDatabaseFileName;
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return;
    PostMessage(FFormHandle, WM_STARTUPDATEDB);

    db::ConnectionOptions options;
    options.user = !DatabaseUser.isEmpty()
                       ? DatabaseUser
                       : (ApplicationSettings && !ApplicationSettings->ResultDBUserName.isEmpty()
                              ? ApplicationSettings->ResultDBUserName
                              : QStringLiteral("Tenvoric"));
    options.password = !DatabaseUser.isEmpty() ? DatabasePassword
                                               : (ApplicationSettings ? ApplicationSettings->ResultDBPassword : QString());
    options.noDatabaseTriggers = true;
    db::Connection connection;
    try {
        connection = db::Connection::open(file, options);
    } catch (const db::DbError &e) {
        throw std::runtime_error(e.message().toStdString());
    }
    const int count = IDsToUpdateList.Count();
    for (int i = 0; i < count; ++i) {
        bool number = false;
        // Row ids are BIGINT: the whole range is accepted.
        const qint64 id = IDsToUpdateList.Strings(i).toLongLong(&number);
        if (number) {
            try {
                // Each statement takes effect on its own, with the time of its own.
                db::Transaction transaction(connection);
                db::Query query(connection, QStringLiteral("UPDATE URLTable SET LASTPING = :LASTPING WHERE ID = :ID"));
                query.setDateTime(QStringLiteral("LASTPING"), QDateTime::currentDateTime());
                query.setInt64(QStringLiteral("ID"), id);
                query.execute(transaction);
                transaction.commit();
                PingLOG.Add(texts::text(TextId::txtUpdateOfTheLastPingDateInTheDatabaseSucc) + QLatin1Char(' ') +
                            QString::number(id));
            } catch (const std::exception &) {
                PingLOG.Add(texts::text(TextId::txtUpdateOfTheLastPingDateInTheDatabaseFail) + QLatin1Char(' ') +
                            QString::number(id));
            }
        }
        ++FPingProgressData.FUpdatedDBItems;
        PostMessage(FFormHandle, WM_UPDATEDBPROGRESS);
    }
    connection.close();
    PostMessage(FFormHandle, WM_STOPUPDATEDB);
}

} // namespace ovl
