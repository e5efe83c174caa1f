// The window's side of the crawl engine's outside services: the order and switches
// of the end-of-crawl upload and e-mail notice, the upload's message shown when it
// completes, the e-mail's failure box, a real notice to a loopback SMTP server, and
// the geo-IP reply shown on the window's thread for a worker thread.
#include "app_fixture.h"

#include "app/crawl_engine.h"
#include "crawler/domain_crawler.h"
#include "crawler/service_settings.h"
#include "settings/secret_store.h"
#include "support/loopback_server.h"
#include "../crawler/smtp_standin.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStackedWidget>
#include <QTableWidget>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace ovl;
using namespace ovl::test;

namespace {

// A running crawl of the fake engine that the stop command ends.
struct StoppableCrawl : WindowFixture
{
    // Puts the shared crawler into the state of an analysis under way, so that the stop command
    // has a crawl to end: analysing mode, a nonzero status, the window's handle, a URL, two worker
    // threads and a result database name.
    StoppableCrawl()
    {
        ApplicationSettings->FAppMode = amAnalysing;
        // Reset comes first, so the fields set after it are the ones the stop command reads.
        DomainCrawler->Reset(true, TCrawlSettings{});
        DomainCrawler->FFormHandle = window->handle();
        DomainCrawler->FAnalyseURL = QStringLiteral("http://127.0.0.1:1/");
        DomainCrawler->FMaxThreadPoolCount = 2;
        DomainCrawler->FResultDataBaseFileName = QStringLiteral("/tmp/none.fdb");
        DomainCrawler->FStatus = 1;
        // Two progress rows, one for each of the two worker threads, with the progress page on
        // screen, so that a test can see the window leave it for the structure page.
        window->ProgressGrid->setRowCount(2);
        window->tbpAnalyserPager->setCurrentWidget(window->pAnalysisProgress);
    }
};

// Pumps the event loop in slices of up to 20 ms until done holds or ms pass. It asks done once
// more at the end, so a condition that turned true right at the deadline still counts.
bool waitFor(const std::function<bool()> &done, int ms = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

} // namespace

TEST(AppCrawlServices, UploadAndEMailOnlyWhenSwitchedOnAndInTheirPlace)
{
    // One switch pair and the engine calls it must produce, in order.
    struct Case
    {
        bool upload, email;
        std::vector<std::string> calls;
    };
    // Stop always comes first. With both switches on, the upload comes before the e-mail: {true,
    // true} expects Stop, SendStatistics, SendEMail.
    const std::vector<Case> cases{{false, false, {"Stop"}},
                                  {true, false, {"Stop", "SendStatistics"}},
                                  {false, true, {"Stop", "SendEMail"}},
                                  {true, true, {"Stop", "SendStatistics", "SendEMail"}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "upload " << c.upload << ", e-mail " << c.email);
        // A new fixture for each case keeps one case's calls and notices out of the next. The
        // settings are set after it is built, so the constructor does not undo them.
        StoppableCrawl f;
        TfrmOvelmark &w = *f.window;
        ApplicationSettings->FSendStatisticData = c.upload;
        ApplicationSettings->FSendEMailNotification = c.email;
        // Notices switched on, so that exactly one notice is made and the e-mail's place relative
        // to it can be checked.
        ApplicationSettings->FUseNotifications = true;
        ApplicationSettings->FntOnAnalysisFinished = true;
        ApplicationSettings->FnmInfoPanel = true;
        // What the window shows at each call: the upload comes before the dashboard,
        // the e-mail after it and before the user is notified.
        std::vector<std::string> seen;
        // Records the window's state at each service call. Stop is skipped because it runs before
        // both services.
        f.engine->onCall = [&](const std::string &what) {
            if (what == "Stop")
                return;
            const bool dashboard = w.tbpAnalyserPager->currentWidget() == w.pWebSiteStructure;
            // The suffix " after notice" is added only if a notice was already recorded when the
            // service ran.
            seen.push_back(what + (dashboard ? " after dashboard" : " before dashboard") +
                           (f.notifications->calls.isEmpty() ? "" : " after notice"));
        };
        w.acStopProcessingExecute();
        EXPECT_EQ(f.engine->calls, c.calls);
        // No checked string carries " after notice", so the e-mail must come before the notice.
        // "SendEMail after dashboard after notice" would fail here.
        for (const std::string &s : seen) {
            if (s.rfind("SendStatistics", 0) == 0) {
                EXPECT_EQ(s, "SendStatistics before dashboard");
            } else {
                EXPECT_EQ(s, "SendEMail after dashboard");
            }
        }
        // A run that succeeds is silent: one notice, no message and no task box, in every case.
        EXPECT_EQ(f.notifications->calls.size(), 1);
        EXPECT_TRUE(f.dialogs->messages.isEmpty());
        EXPECT_TRUE(f.dialogs->tasks.empty());
    }
}

// The engine keeps the upload's promise open, so the stop command must finish without it. The test
// then completes the promise by hand and checks the message that follows.
TEST(AppCrawlServices, UploadMessageShownWhenTheUploadCompletesWithoutHoldingTheWindow)
{
    StoppableCrawl f;
    TfrmOvelmark &w = *f.window;
    ApplicationSettings->FSendStatisticData = true;
    f.engine->holdUpload = true;
    w.acStopProcessingExecute();
    // The end of the crawl went on while the upload is under way.
    EXPECT_EQ(ApplicationSettings->FAppMode, amIdle);
    EXPECT_EQ(w.tbpAnalyserPager->currentWidget(), w.pWebSiteStructure);
    EXPECT_EQ(w.PendingStatisticsUploads(), 1);
    EXPECT_TRUE(f.dialogs->messages.isEmpty());
    // Asserted, because the promise is dereferenced below.
    ASSERT_TRUE(f.engine->heldUpload);

    // A refused upload: attempted, status 500, with the message text the window is expected to
    // show unchanged.
    TUploadOutcome refused;
    refused.Attempted = true;
    refused.Status = 500;
    refused.Message = QStringLiteral("The statistical data could not be send to the Tenvoric server.\n\r\n\r"
                                     "HTTP/1.1 500 Internal Server Error");
    f.engine->heldUpload->set_value(refused);
    // Completing the promise alone does not show the box. The window handles the outcome only
    // while events are pumped, and the pending count then falls to 0.
    ASSERT_TRUE(waitFor([&] { return w.PendingStatisticsUploads() == 0; }));
    EXPECT_EQ(f.dialogs->messages, QStringList{refused.Message});

    // An upload that went through, or failed without a reply, shows nothing.
    StoppableCrawl g;
    ApplicationSettings->FSendStatisticData = true;
    // Without holdUpload, the engine answers at once with this outcome, status 200.
    g.engine->uploadOutcome.Attempted = true;
    g.engine->uploadOutcome.Status = 200;
    g.window->acStopProcessingExecute();
    ASSERT_TRUE(waitFor([&] { return g.window->PendingStatisticsUploads() == 0; }));
    EXPECT_TRUE(g.dialogs->messages.isEmpty());
}

// The engine reports that the e-mail was not sent, along with an error text. One error box must
// appear, it must not ask anything, and the crawl's end still notifies the user.
TEST(AppCrawlServices, FailedEMailNoticeShowsTheErrorAndTheEndGoesOn)
{
    StoppableCrawl f;
    TfrmOvelmark &w = *f.window;
    ApplicationSettings->FSendEMailNotification = true;
    ApplicationSettings->FUseNotifications = true;
    ApplicationSettings->FntOnAnalysisFinished = true;
    ApplicationSettings->FnmInfoPanel = true;
    f.engine->emailSent = false;
    f.engine->emailError = QStringLiteral("connection refused");
    w.acStopProcessingExecute();
    ASSERT_EQ(f.dialogs->tasks.size(), 1u);
    EXPECT_EQ(f.dialogs->tasks[0].icon, Dialogs::TaskIcon::Error);
    EXPECT_EQ(f.dialogs->tasks[0].instruction, uiText(TextId::txtTheNotificationEmalCouldNotBeSent));
    EXPECT_FALSE(f.dialogs->tasks[0].asked);
    EXPECT_EQ(f.notifications->calls.size(), 1) << "the user is still told that the crawl ended";
}

namespace {

// A window with the crawl library's own engine, its services pointed at loopback.
struct RealEngineWindow
{
    // No fake engine is given, so the window runs the crawl library's engine. adjust points that
    // engine's services at loopback. Online is always reported, and secrets stay in memory.
    explicit RealEngineWindow(std::function<void(TServiceSettings &)> adjust)
    {
        MainWindowOptions o;
        o.dialogs = dialogs;
        o.secrets = std::make_shared<MemorySecretStore>();
        o.isOnline = [] { return true; };
        o.screenSize = QSize(1000, 800);
        o.adjustServices = std::move(adjust);
        window = std::make_unique<TfrmOvelmark>(o);
        window->LoadStoredState();
        // Set after LoadStoredState, so the notice and the upload report this URL, four threads
        // and 12 added URLs.
        DomainCrawler->FAnalyseURL = QStringLiteral("http://127.0.0.1:1/");
        DomainCrawler->FMaxThreadPoolCount = 4;
        DomainCrawler->FProgressData.FAdded = 12;
    }
    // The window goes before the home and the dialog fake it uses.
    ~RealEngineWindow() { window.reset(); }

    TempHome home;
    std::shared_ptr<FakeDialogs> dialogs = std::make_shared<FakeDialogs>();
    std::unique_ptr<TfrmOvelmark> window;
};

// An account on the loopback server with a second recipient. The password is the string the
// refused test searches for among the SMTP commands.
void setMailAccount(int port, int encryption)
{
    ApplicationSettings->FSendEMailNotification = true;
    ApplicationSettings->FEMailSMTPServer = QStringLiteral("127.0.0.1");
    ApplicationSettings->FEMailPort = port;
    ApplicationSettings->FEMailUserName = QStringLiteral("user@example.com");
    ApplicationSettings->FEMailPasswort = QStringLiteral("s3cret");
    ApplicationSettings->FEMailEncryption = encryption;
    ApplicationSettings->FRecipientEMail2 = QStringLiteral("second@example.com");
}

} // namespace

TEST(AppCrawlServices, RealNoticeReachesTheSmtpServerWithTheSettingsAccount)
{
    SmtpStandIn smtp(SmtpStandIn::Mode::StartTls);
    const QString ca = smtp.caFile();
    RealEngineWindow f([&](TServiceSettings &s) {
        s.CaFile = ca;
        s.EMailSenderAddress = QStringLiteral("crawler@example.com");
        s.EMailTimeOut = 10000;
    });
    setMailAccount(smtp.port(), 1);
    f.window->SendEMailNoticeAfterCrawl();
    EXPECT_TRUE(f.dialogs->tasks.empty());
    ASSERT_EQ(smtp.messages().size(), 1u);
    const QByteArray msg = smtp.messages()[0];
    // The second recipient appears in the To header both quoted and in angle brackets.
    EXPECT_TRUE(msg.contains("To: \"second@example.com\" <second@example.com>"));
    EXPECT_TRUE(msg.contains("http://127.0.0.1:1/"));
    // Set only when an AUTH command is seen, so that a session with no login fails instead of
    // passing an empty loop.
    bool auth = false;
    for (const auto &c : smtp.commands()) {
        if (c.line.startsWith("AUTH")) {
            auth = true;
            EXPECT_TRUE(c.tls) << "the login went out before TLS";
        }
    }
    EXPECT_TRUE(auth);
}

TEST(AppCrawlServices, RealNoticeRefusedByTheServerShowsTheFailure)
{
    // TLS chosen, but the server offers none: nothing is sent, the box tells why.
    SmtpStandIn smtp(SmtpStandIn::Mode::Plain);
    RealEngineWindow f([](TServiceSettings &s) { s.EMailTimeOut = 10000; });
    setMailAccount(smtp.port(), 1);
    f.window->SendEMailNoticeAfterCrawl();
    EXPECT_TRUE(smtp.messages().empty());
    ASSERT_EQ(f.dialogs->tasks.size(), 1u);
    EXPECT_EQ(f.dialogs->tasks[0].icon, Dialogs::TaskIcon::Error);
    EXPECT_EQ(f.dialogs->tasks[0].instruction, uiText(TextId::txtTheNotificationEmalCouldNotBeSent));
    // Checked on every command line: the password never reaches a server that could not start TLS.
    for (const auto &c : smtp.commands())
        EXPECT_FALSE(c.line.contains("s3cret"));
}

TEST(AppCrawlServices, RealUploadRefusedByTheServiceShowsTheStatusLineWhenItCompletes)
{
    // An HTTPS loopback service whose result path always answers status 500 with the body "no".
    LoopbackServer service(LoopbackServer::Scheme::Https);
    service.route("/de/adddbresult", ScriptedResponse::text("no", 500));
    const QString origin = service.origin();
    const QString ca = service.caFile();
    RealEngineWindow f([&](TServiceSettings &s) {
        s.StatisticsServiceURL = origin + QLatin1Char('/');
        s.CaFile = ca;
    });
    ApplicationSettings->FSendStatisticData = true;
    ApplicationSettings->FSendAnalysedItems = true;
    DomainCrawler->FProgressData.FAnalysed = 7;
    f.window->SendStatisticsAfterCrawl();
    // A TLS handshake and a request take longer than a notice, so the wait here is 20 s.
    ASSERT_TRUE(waitFor([&] { return f.window->PendingStatisticsUploads() == 0; }, 20000));
    const auto requests = service.requestsFor("/de/adddbresult");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].query.startsWith("url=http%3A%2F%2F127.0.0.1%3A1%2F&ai=7&")) << requests[0].query.constData();
    ASSERT_EQ(f.dialogs->messages.size(), 1);
    EXPECT_TRUE(f.dialogs->messages[0].endsWith(QStringLiteral("\n\r\n\rHTTP/1.1 500 Internal Server Error")))
        << f.dialogs->messages[0].toStdString();

    // Switched off: nothing reaches the service.
    ApplicationSettings->FSendStatisticData = false;
    // With the switch off, no upload starts. The service's request count stays at the one from
    // above.
    f.window->SendStatisticsAfterCrawl();
    EXPECT_EQ(f.window->PendingStatisticsUploads(), 0);
    EXPECT_EQ(service.requestsFor("/de/adddbresult").size(), 1u);
}

// The callback is called from a worker thread. It must block until the window's thread has shown
// the box, and this thread has to pump events meanwhile or the box is never shown.
TEST(AppCrawlServices, GeoIpReplyFromAWorkerThreadIsShownOnTheWindowsThread)
{
    WindowFixture f;
    const auto show = f.window->GeoIpReplyCallback();
    std::atomic<bool> returned{false};
    // Starts at -1, so a worker that never got past the call cannot match the expected 1.
    qsizetype shownAtReturn = -1;
    std::thread worker([&] {
        show(QStringLiteral("<Response><countryCode>DE</countryCode></Response>"));
        // The call returns only once the window's thread has shown the box.
        shownAtReturn = f.dialogs->messages.size();
        returned = true;
    });
    // The worker is joined only after the wait; joining first would block the events it waits on.
    const bool done = waitFor([&] { return returned.load(); });
    worker.join();
    ASSERT_TRUE(done);
    EXPECT_EQ(shownAtReturn, 1);
    EXPECT_EQ(f.dialogs->messages, QStringList{QStringLiteral("<Response><countryCode>DE</countryCode></Response>")});
    // On the window's own thread it shows at once.
    show(QStringLiteral("second"));
    EXPECT_EQ(f.dialogs->messages.size(), 2);
}
