// The window's side of the crawl engine's outside services: the statistics upload and
// the e-mail notice at the end of a crawl, the service settings, and the geo-IP reply
// shown for the domain worker.
#include "app/crawl_engine.h"
#include "app/crawl_services.h"
#include "app/dialogs.h"
#include "app/frm_ovelmark.h"
#include "crawler/domain_crawler.h"
#include "crawler/service_settings.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <exception>
#include <vector>

namespace ovl {

// Uploads under way; the window looks at them on a timer, so it never waits for one.
struct PendingUploads
{
    std::vector<std::future<TUploadOutcome>> futures;
    QPointer<QTimer> timer;
};

TServiceSettings TfrmOvelmark::ServiceSettingsNow() const
{
    // The addresses are settings (the geo-IP key and the e-mail account are taken
    // where they are used); time-outs keep their built-in values.
    TServiceSettings services;
    if (ApplicationSettings) {
        const TApplicationSettingsObject &a = *ApplicationSettings;
        services.DnsServers = a.DnsServers;
        services.DenicWhoisServer = a.DenicWhoisServer;
        services.InternicWhoisServer = a.InternicWhoisServer;
        services.WhoisPort = a.WhoisPort;
        services.GeoIpServiceURL = a.GeoIpServiceURL;
        services.PinterestCountURL = a.PinterestCountURL;
        services.LinkedInCountURL = a.LinkedInCountURL;
        services.GooglePlusCountURL = a.GooglePlusCountURL;
        services.StatisticsServiceURL = a.StatisticsServiceURL;
        services.EMailSenderAddress = a.EMailSenderAddress;
    }
    if (m_options.adjustServices)
        m_options.adjustServices(services);
    return services;
}

void TfrmOvelmark::TakeServiceSettings()
{
    if (DomainCrawler)
        DomainCrawler->FServiceSettings = ServiceSettingsNow();
}

void TfrmOvelmark::SendStatisticsAfterCrawl()
{
    if (!DomainCrawler || !ApplicationSettings || !ApplicationSettings->FSendStatisticData)
        return;
    TakeServiceSettings();
    std::future<TUploadOutcome> upload;
    try {
        upload = engine().SendAnalysisDataToTenvoric(*DomainCrawler);
    } catch (const std::exception &) {
        return; // an upload that cannot start is as silent as one without a reply
    }
    if (!upload.valid())
        return;
    if (!m_uploads)
        m_uploads = std::make_shared<PendingUploads>();
    m_uploads->futures.push_back(std::move(upload));
    if (!m_uploads->timer) {
        auto *timer = new QTimer(this);
        timer->setInterval(100);
        m_uploads->timer = timer;
        connect(timer, &QTimer::timeout, this, [this] {
            std::vector<TUploadOutcome> done;
            auto &futures = m_uploads->futures;
            for (auto it = futures.begin(); it != futures.end();) {
                if (it->wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
                    ++it;
                    continue;
                }
                try {
                    done.push_back(it->get());
                } catch (const std::exception &) {
                }
                it = futures.erase(it);
            }
            if (futures.empty())
                m_uploads->timer->stop();
            // The box runs its own event loop; the list is settled before it opens.
            for (const TUploadOutcome &outcome : done)
                if (!outcome.Message.isEmpty())
                    dialogs().information(this, outcome.Message);
        });
    }
    m_uploads->timer->start();
}

int TfrmOvelmark::PendingStatisticsUploads() const
{
    return m_uploads ? int(m_uploads->futures.size()) : 0;
}

void TfrmOvelmark::SendEMailNoticeAfterCrawl()
{
    if (!DomainCrawler || !ApplicationSettings || !ApplicationSettings->FSendEMailNotification)
        return;
    TakeServiceSettings();
    QString error;
    bool sent = false;
    try {
        sent = engine().SendEMailNotification(*DomainCrawler, &error);
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    if (!sent)
        dialogs().taskMessage(this, Dialogs::TaskIcon::Error, QApplication::applicationName(),
                              uiText(TextId::txtTheNotificationEmalCouldNotBeSent), error);
}

std::function<void(const QString &)> TfrmOvelmark::GeoIpReplyCallback()
{
    return makeUiThreadTextCallback(this, [this](const QString &reply) { dialogs().information(this, reply); });
}

} // namespace ovl
