/*
 * Builds the plain structures that the crawl engine's outside services take from the settings
 * object, and wraps a display function so that a worker thread can run it on the window's thread.
 * The two copy functions read the fields at the moment of the call, so later changes to the
 * settings do not reach a structure already built. The callback keeps only a guarded pointer and
 * the target thread. Each call either runs at once on that thread or blocks the calling worker
 * until the queued run has finished.
 */
#include "app/crawl_services.h"

#include "settings/app_settings.h"
#include "settings/global_routines.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThread>

namespace ovl {

TStatisticsSwitches StatisticsSwitchesFrom(const TApplicationSettingsObject &s)
{
    TStatisticsSwitches w;
    w.FSendStatisticData = s.FSendStatisticData;
    w.FSendAnalysedItems = s.FSendAnalysedItems;
    w.FSendItemsInDB = s.FSendItemsInDB;
    w.FSendHTTPStatusData = s.FSendHTTPStatusData;
    w.FSendInternalLinks = s.FSendInternalLinks;
    w.FSendExternalLinks = s.FSendExternalLinks;
    w.FSendHTagData = s.FSendHTagData;
    w.FSendProcessedItems = s.FSendProcessedItems;
    w.FSendImageItems = s.FSendImageItems;
    w.FSendRobotsData = s.FSendRobotsData;
    w.FSendMETATagStatistics = s.FSendMETATagStatistics;
    w.FSendTitleTagStatistics = s.FSendTitleTagStatistics;
    w.FSendDescriptionTagStatistics = s.FSendDescriptionTagStatistics;
    w.FSendKeywordStatistics = s.FSendKeywordStatistics;
    w.FSendContentStatistics = s.FSendContentStatistics;
    // True only for the asmOvelmark mode of the settings object; any other mode gives false.
    w.OvelmarkMode = s.FAppSettingsMode == asmOvelmark;
    // The title and version come from the running application, not from the settings object.
    w.ApplicationTitle = QCoreApplication::applicationName();
    w.VersionText = ProgramVersionText();
    return w;
}

TEMailSettings EMailSettingsFrom(const TApplicationSettingsObject &s)
{
    TEMailSettings m;
    m.FSendEMailNotification = s.FSendEMailNotification;
    m.FEMailSMTPServer = s.FEMailSMTPServer;
    m.FEMailPort = s.FEMailPort;
    m.FEMailUserName = s.FEMailUserName;
    m.FEMailPasswort = s.FEMailPasswort;
    m.FEMailEncryption = s.FEMailEncryption;
    m.FRecipientEMail1 = s.FRecipientEMail1;
    m.FRecipientEMail2 = s.FRecipientEMail2;
    m.FRecipientEMail3 = s.FRecipientEMail3;
    m.FRecipientEMail4 = s.FRecipientEMail4;
    return m;
}

// ui must not be null, because its thread is read here at creation; the QPointer guards only the
// later calls.
TShowTextCallback makeUiThreadTextCallback(QObject *ui, std::function<void(const QString &)> show)
{
    // The pointer is only looked at on ui's thread, where ui may be destroyed.
    QPointer<QObject> target(ui);
    QThread *uiThread = ui->thread();
    return [target, uiThread, show = std::move(show)](const QString &text) {
        // run holds show and text by reference, which holds up because both paths below return
        // only after run has finished: directly, or through the blocking queued call.
        auto run = [target, &show, &text] {
            if (target && show)
                show(text);
        };
        // The comparison is with the thread ui had when the callback was made.
        if (QThread::currentThread() == uiThread) {
            run();
            return;
        }
        // The application object lives as long as the event loop that runs the call;
        // a blocking call made from the ui thread itself would deadlock, hence the
        // test above.
        QMetaObject::invokeMethod(QCoreApplication::instance(), run, Qt::BlockingQueuedConnection);
    };
}

} // namespace ovl
