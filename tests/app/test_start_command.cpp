// The start command: its checks against a site on 127.0.0.1, then the crawl's start.
#include "app_fixture.h"
#include "app/quit_signals.h"

#include "crawler/domain_crawler.h"
#include "settings/secret_store.h"
#include "support/loopback_server.h"
#include "texts/text_format.h"
#include "texts/texts.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

#include <functional>

#include <gtest/gtest.h>

using namespace ovl;
using namespace ovl::test;

namespace {

QString german(TextId id)
{
    return texts::textIn(::lIdGerman, id);
}

// Builds the exact text of the failed-check message: the German failure text, two "\n\r" pairs,
// the address, then the status. A status of -1 is used here for a check that got no HTTP answer at
// all, such as a refused connection or a timeout.
QString failureMessage(const QString &url, int status)
{
    return german(TextId::txtTheEnteredWebsiteIsNotCorrectOrTheConnec) + QStringLiteral("\n\r\n\r") + url +
           QStringLiteral(" - HTTP Status: ") + QString::number(status);
}

// Types the address and calls the start handler directly. The whole pre-check, any question and
// the start finish before it returns, so the tests can assert right after the call.
void startWith(WindowFixture &f, const QString &address)
{
    f.window->cbURL->setEditText(address);
    f.window->acGetSiteStructureExecute();
}

} // namespace

TEST(AppStartCommand, AnsweringSiteStartsTheCrawl)
{
    // A local HTTP server that answers each route with a scripted response and logs every request
    // it receives.
    LoopbackServer site;
    site.route("/", ScriptedResponse::text("<html><body>hi</body></html>"));
    WindowFixture f;
    TfrmOvelmark &w = *f.window;
    ApplicationSettings->FNumberOfThreads = 4;
    ApplicationSettings->FMaxURLsToAnalyse = 77;
    ApplicationSettings->FCurrentUserAgent = QStringLiteral("CrawlAgent/1");
    const QString url = site.url(QStringLiteral("/"));
    startWith(f, url);

    EXPECT_TRUE(f.dialogs->messages.isEmpty());
    // No choice dialog appeared: the address has a scheme, and the server answered without a
    // redirect.
    EXPECT_TRUE(f.dialogs->choiceTitles.isEmpty()); // a scheme is there, no redirect
    ASSERT_EQ(f.engine->count("Start"), 1);
    EXPECT_EQ(f.engine->startedURL, url);

    // One HEAD request, introduced as the pre-check always is.
    const auto requests = site.requests();
    // Exactly one request reached the server: the pre-check is a single HEAD, and the engine used
    // by the fixture sends nothing of its own.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, QByteArray("HEAD"));
    EXPECT_EQ(requests[0].version, QByteArray("HTTP/1.0"));
    // The pre-check uses this fixed agent string, not the configured crawl agent "CrawlAgent/1".
    // That configured agent reaches only the crawler's field, as the check further down shows.
    EXPECT_EQ(requests[0].header("User-Agent"), QByteArray("Tenvoric SEO Software"));
    EXPECT_EQ(requests[0].header("Connection"), QByteArray("close"));
    EXPECT_EQ(requests[0].header("Accept"), QByteArray("*/*"));
    EXPECT_EQ(requests[0].header("Cache-Control"), QByteArray("no-cache"));

    // The controller got the window, the address and the settings.
    EXPECT_EQ(DomainCrawler->FFormHandle, w.handle());
    EXPECT_EQ(DomainCrawler->FAnalyseURL, url);
    EXPECT_EQ(DomainCrawler->FAnalyserMode, amOvelmark);
    // The settings' limits are copied into the crawler: 77 URLs and 4 threads here.
    EXPECT_EQ(DomainCrawler->FMaxAnalysisItems, 77);
    EXPECT_EQ(DomainCrawler->FMaxThreadPoolCount, 4);
    EXPECT_EQ(DomainCrawler->FUserAgent, QStringLiteral("CrawlAgent/1"));
    EXPECT_FALSE(DomainCrawler->FOnlyDomainAnalysis);

    // The window shows the crawl.
    EXPECT_EQ(ApplicationSettings->FAppMode, amAnalysing);
    // A successful start stores the address as the only history entry.
    EXPECT_EQ(ApplicationSettings->OvelmarkURLHistory, QStringList{url});
    EXPECT_EQ(w.tbpAnalyserPager->currentWidget(), w.pAnalysisProgress);
    EXPECT_TRUE(w.isButtonShown(w.btnStop));
    EXPECT_FALSE(w.isButtonShown(w.btnStart));
    EXPECT_EQ(w.CurrentDOmain, url);
    EXPECT_EQ(w.lvlProgressDomainURL->text(), german(TextId::txtAnalysisOfURL) + QLatin1Char(' ') + url);
    // There is one progress row per thread, so four threads give rows 0 to 3. The last row is
    // labelled "  Thread 4" with column 2 at 0. That column reads 100 once a crawl has ended, as
    // the real-crawl tests check.
    ASSERT_EQ(w.ProgressGrid->rowCount(), 4);
    EXPECT_EQ(w.ProgressGrid->item(3, 0)->text(), QStringLiteral("  Thread 4"));
    EXPECT_EQ(w.ProgressGrid->item(3, 2)->text(), QStringLiteral("0"));
    // While a crawl runs, the start command and the image save command are disabled.
    EXPECT_FALSE(w.action(QStringLiteral("acGetSiteStructure"))->isEnabled());
    EXPECT_FALSE(w.action(QStringLiteral("acSaveImagesToFolder"))->isEnabled());
}

TEST(AppStartCommand, FailedChecksShowTheStatusAndStartNothing)
{
    LoopbackServer site;
    site.route("/missing", ScriptedResponse::text("gone", 404));
    site.route("/error", ScriptedResponse::text("oops", 500));
    int refusedPort = 0;
    {
        LoopbackServer gone;
        refusedPort = gone.port();
    }
    struct Case
    {
        QString url;
        int status;
    };
    const Case cases[] = {
        {site.url(QStringLiteral("/missing")), 404},
        {site.url(QStringLiteral("/error")), 500},
        {QStringLiteral("http://127.0.0.1:%1/").arg(refusedPort), -1},
    };
    WindowFixture f;
    // One fixture serves every case, so each failed check must leave the window able to start
    // again. The messages are cleared so that each case sees only its own.
    for (const Case &c : cases) {
        f.dialogs->messages.clear();
        startWith(f, c.url);
        ASSERT_EQ(f.dialogs->messages.size(), 1) << c.url.toStdString();
        EXPECT_EQ(f.dialogs->messages[0], failureMessage(c.url, c.status));
        // Failure and FailureHTTPStatus hold the outcome of the latest check: 404, 500 and then
        // -1.
        EXPECT_EQ(f.window->Failure, true);
        EXPECT_EQ(f.window->FailureHTTPStatus, c.status);
    }
    EXPECT_EQ(f.engine->count("Start"), 0);
    // Failed checks add nothing to the history, and the window stays idle on its welcome page.
    EXPECT_TRUE(ApplicationSettings->OvelmarkURLHistory.isEmpty());
    EXPECT_EQ(ApplicationSettings->FAppMode, amIdle);
    EXPECT_EQ(f.window->tbpAnalyserPager->currentWidget(), f.window->pWelcome);
}

TEST(AppStartCommand, EmptyAddressAsksForOne)
{
    WindowFixture f;
    // An empty address is refused with a message before any request is made.
    startWith(f, QString());
    EXPECT_EQ(f.dialogs->messages, QStringList{german(TextId::txtYouHaveToEnterAnURLToAnalyseBeforeYouCan)});
    EXPECT_EQ(f.engine->count("Start"), 0);
}

TEST(AppStartCommand, UnworkableCrawlSettingsAreRefusedByName)
{
    // Values the settings dialog keeps as typed but a crawl cannot work with: the
    // start names the setting and starts nothing.
    struct Case
    {
        // A pointer to an int member of the settings object, so that one loop can set and restore
        // any of the fields tested.
        int TApplicationSettingsObject::*field;
        int value;
        TextId caption;
        QString range;
    };
    // Each case pairs a value with the German text of its allowed range. That text uses '.' as the
    // thousands separator, for example 1.000 and 3.600.000.
    const Case cases[] = {
        {&TApplicationSettingsObject::FNumberOfThreads, 0, TextId::txtNumberOfThreads, QStringLiteral("1 bis 1.000")},
        {&TApplicationSettingsObject::FNumberOfThreads, 5000, TextId::txtNumberOfThreads, QStringLiteral("1 bis 1.000")},
        {&TApplicationSettingsObject::FHTTPConnectionReadTimeOut, 0, TextId::txtReadTimeout,
         QStringLiteral("1 bis 3.600.000")},
        {&TApplicationSettingsObject::FHTTPConnectionRetries, -1, TextId::txtMaximumConnectionRetries,
         QStringLiteral("0 bis 100.000")},
    };
    LoopbackServer site;
    site.route("/", ScriptedResponse::text("<html><body>x</body></html>", 200));
    WindowFixture f;
    for (const Case &c : cases) {
        // The original value is saved and restored after each case, so each start meets exactly
        // one bad value.
        const int kept = ApplicationSettings->*c.field;
        ApplicationSettings->*c.field = c.value;
        f.dialogs->messages.clear();
        startWith(f, site.url(QStringLiteral("/")));
        ASSERT_EQ(f.dialogs->messages.size(), 1);
        const QString &m = f.dialogs->messages[0];
        EXPECT_TRUE(m.contains(QLatin1Char('"') + german(c.caption) + QLatin1Char('"'))) << m.toStdString();
        // The bad value appears formatted for the German locale: 5000 as "5.000", while 0 and -1
        // stay as they are.
        EXPECT_TRUE(m.contains(QLocale(QLocale::German).toString(c.value))) << m.toStdString();
        EXPECT_TRUE(m.contains(c.range)) << m.toStdString();
        ApplicationSettings->*c.field = kept;
    }
    EXPECT_EQ(f.engine->count("Start"), 0);
    EXPECT_EQ(ApplicationSettings->FAppMode, amIdle);
    // The settings are checked before the pre-check: no request reached the server in any case.
    EXPECT_EQ(site.requestCount(), 0);
}

TEST(AppStartCommand, MissingSchemeIsAskedFor)
{
    LoopbackServer site;
    site.route("/", ScriptedResponse::text("ok"));
    const QString bare = QStringLiteral("127.0.0.1:%1/").arg(site.port());
    WindowFixture f;

    // Cancel: nothing is sent, nothing starts.
    f.dialogs->choiceAnswers = {-1};
    startWith(f, bare);
    ASSERT_EQ(f.dialogs->choiceTitles.size(), 1);
    EXPECT_EQ(f.dialogs->choiceTitles[0], german(TextId::txtSelectProtocol));
    EXPECT_EQ(f.dialogs->choiceTexts[0], german(TextId::txtTheGivenURLHasNoProtocolPleaseSelectAPro));
    EXPECT_EQ(f.dialogs->choiceOptions[0], (QStringList{"http://", "https://"}));
    EXPECT_EQ(f.dialogs->preselections[0], 0);
    EXPECT_EQ(site.requestCount(), 0);
    EXPECT_TRUE(f.dialogs->messages.isEmpty());

    // http:// chosen: put in front of the address.
    f.dialogs->choiceAnswers = {0};
    startWith(f, bare);
    EXPECT_EQ(f.engine->startedURL, QStringLiteral("http://") + bare);
    EXPECT_EQ(f.window->cbURL->currentText(), QStringLiteral("http://") + bare);
}

TEST(AppStartCommand, SchemeInCapitalsOrInTheQueryNeedsNoQuestion)
{
    LoopbackServer site;
    site.route("/", ScriptedResponse::text("ok"));
    WindowFixture f;
    startWith(f, QStringLiteral("HTTP://127.0.0.1:%1/").arg(site.port()));
    EXPECT_TRUE(f.dialogs->choiceTitles.isEmpty());
    EXPECT_EQ(f.engine->count("Start"), 1);
    // Stopping the crawl enables the start command again for the next call.
    f.window->acStopProcessingExecute();

    // "http://" in the query counts as a scheme: the text is sent as it is, and fails.
    const QString odd = QStringLiteral("127.0.0.1:%1/?next=http://x").arg(site.port());
    f.dialogs->messages.clear();
    startWith(f, odd);
    EXPECT_TRUE(f.dialogs->choiceTitles.isEmpty());
    ASSERT_EQ(f.dialogs->messages.size(), 1);
    EXPECT_EQ(f.dialogs->messages[0], failureMessage(odd, -1));
    // The count is still one: only the earlier start happened.
    EXPECT_EQ(f.engine->count("Start"), 1);
}

TEST(AppStartCommand, RedirectOffersBothAddresses)
{
    LoopbackServer site;
    site.route("/old", ScriptedResponse::redirect(301, "/new"));
    site.route("/new", ScriptedResponse::text("ok"));
    const QString oldUrl = site.url(QStringLiteral("/old"));
    const QString newUrl = site.url(QStringLiteral("/new"));

    struct Case
    {
        // answer is the choice index (0 keeps the typed address, 1 takes the target, -1 cancels).
        // starts says whether a crawl must begin, and expected is the address it must begin with.
        int answer;
        bool starts;
        QString expected;
    };
    // A fresh fixture per case keeps the start count and history of one case from carrying into
    // the next.
    for (const Case &c : {Case{1, true, newUrl}, Case{0, true, oldUrl}, Case{-1, false, QString()}}) {
        WindowFixture f;
        f.dialogs->choiceAnswers = {c.answer};
        startWith(f, oldUrl);
        ASSERT_EQ(f.dialogs->choiceTitles.size(), 1);
        EXPECT_EQ(f.dialogs->choiceTitles[0], german(TextId::txtTheSelectedURLIsRedirected));
        EXPECT_EQ(f.dialogs->choiceTexts[0],
                  texts::formatText(TextId::txtTheSelectedURLSIsRedirectedToTheURLSWich, {oldUrl, newUrl}));
        EXPECT_EQ(f.dialogs->choiceOptions[0], (QStringList{oldUrl, newUrl}));
        // The pre-check sets Redirected and RedirectedURL whatever the user then picks, cancel
        // included.
        EXPECT_TRUE(f.window->Redirected);
        EXPECT_EQ(f.window->RedirectedURL, newUrl);
        EXPECT_EQ(f.engine->count("Start"), c.starts ? 1 : 0) << c.answer;
        if (c.starts) {
            EXPECT_EQ(f.engine->startedURL, c.expected);
            EXPECT_EQ(f.window->cbURL->currentText(), c.expected);
            // The history holds the chosen address, so picking the target stores the new URL and
            // not the typed one.
            EXPECT_EQ(ApplicationSettings->OvelmarkURLHistory, QStringList{c.expected});
        }
    }
}

TEST(AppStartCommand, FifteenRedirectsAreFollowedSixteenFail)
{
    LoopbackServer site;
    // Routes /r0 to /r19 each redirect to the next. /r15 is then routed again as a page, so the
    // chain from /r0 is 15 redirects (r0 to r1, up to r14 to r15) followed by an answer.
    for (int i = 0; i < 20; ++i)
        site.route(QByteArray("/r") + QByteArray::number(i),
                   ScriptedResponse::redirect(302, QByteArray("/r") + QByteArray::number(i + 1)));
    site.route("/r15", ScriptedResponse::text("end of fifteen"));
    site.route("/s16", ScriptedResponse::text("end of sixteen"));
    WindowFixture f;

    // /r0 .. /r15: fifteen redirects, then an answer.
    f.dialogs->choiceAnswers = {-1};
    startWith(f, site.url(QStringLiteral("/r0")));
    EXPECT_TRUE(f.dialogs->messages.isEmpty());
    // RedirectedURL is the final address of the chain, not its first hop.
    EXPECT_EQ(f.window->RedirectedURL, site.url(QStringLiteral("/r15")));

    // Sixteen redirects: the check fails with the last status received.
    for (int i = 0; i < 16; ++i)
        site.route(QByteArray("/t") + QByteArray::number(i),
                   ScriptedResponse::redirect(302, i == 15 ? QByteArray("/s16")
                                                           : QByteArray("/t") + QByteArray::number(i + 1)));
    // The request log is cleared so the counts below cover only this start.
    site.clearLog();
    startWith(f, site.url(QStringLiteral("/t0")));
    ASSERT_EQ(f.dialogs->messages.size(), 1);
    // The message names the typed address and the last status received, 302, not the last hop.
    EXPECT_EQ(f.dialogs->messages[0], failureMessage(site.url(QStringLiteral("/t0")), 302));
    EXPECT_EQ(site.requestsFor("/s16").size(), 0u);
    // Sixteen requests were made (/t0 to /t15), and /s16 was never asked for: the check stops
    // after the sixteenth redirect answer.
    EXPECT_EQ(site.requestCount(), 16);
    EXPECT_EQ(f.engine->count("Start"), 0);
}

TEST(AppStartCommand, SilentServerFailsWithinItsTimeOutWhileTheWindowAnswers)
{
    LoopbackServer site;
    ScriptedResponse silent = ScriptedResponse::text("late");
    // The server holds its answer for 8 s, far longer than the 700 ms timeouts set below.
    silent.delay = std::chrono::milliseconds(8000);
    site.route("/", silent);
    WindowFixture f;
    ApplicationSettings->FHTTPConnectionReadTimeOut = 700;
    ApplicationSettings->FHTTPConnectionTimeOut = 700;

    // A 50 ms timer counts ticks while the start runs. At least 5 ticks means the event loop kept
    // running during the check.
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(50);
    QElapsedTimer clock;
    clock.start();
    startWith(f, site.url(QStringLiteral("/")));
    const qint64 took = clock.elapsed();

    // The check ended well before the server's 8 s delay, so the timeout ended it.
    EXPECT_LT(took, 5000);
    EXPECT_GE(ticks, 5) << "the window's events did not run during the check";
    ASSERT_EQ(f.dialogs->messages.size(), 1);
    EXPECT_EQ(f.dialogs->messages[0], failureMessage(site.url(QStringLiteral("/")), -1));
    EXPECT_EQ(f.engine->count("Start"), 0);
}

TEST(AppStartCommand, EnterInTheAddressBoxStarts)
{
    LoopbackServer site;
    site.route("/", ScriptedResponse::text("ok"));
    WindowFixture f;
    TfrmOvelmark &w = *f.window;
    w.show();
    w.cbURL->setEditText(site.url(QStringLiteral("/")));
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    // Enter is sent to the combo box's line edit, where the key presses of a shown window arrive.
    QCoreApplication::sendEvent(w.cbURL->lineEdit(), &press);
    EXPECT_EQ(f.engine->count("Start"), 1);

    // While the crawl runs the command is off, so Enter does nothing.
    QKeyEvent again(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::sendEvent(w.cbURL->lineEdit(), &again);
    EXPECT_EQ(f.engine->count("Start"), 1);
}

TEST(AppStartCommand, StartingAgainMovesTheAddressUpAndClosesTheOpenCrawl)
{
    LoopbackServer site;
    site.route("/a", ScriptedResponse::text("a"));
    site.route("/b", ScriptedResponse::text("b"));
    WindowFixture f;
    const QString a = site.url(QStringLiteral("/a")), b = site.url(QStringLiteral("/b"));
    // The addresses are started as a, b, then a again. The repeat moves a to the top instead of
    // adding it twice, which leaves the history as {a, b}.
    for (const QString &url : {a, b, a}) {
        startWith(f, url);
        f.window->acStopProcessingExecute();
        ASSERT_EQ(DomainCrawler->FStatus, 0);
        // A counter is set on the stopped crawl so that the next start can be seen to reset it.
        DomainCrawler->FProgressData.FAdded = 9; // counters of the finished crawl
    }
    EXPECT_EQ(ApplicationSettings->OvelmarkURLHistory, (QStringList{a, b}));
    EXPECT_EQ(f.engine->count("Start"), 3);
    // Each start began with fresh counters.
    EXPECT_EQ(DomainCrawler->FProgressData.FAdded.load(), 9);
    startWith(f, b);
    EXPECT_EQ(DomainCrawler->FProgressData.FAdded.load(), 0);
}

TEST(AppStartCommand, RealCrawlOfALoopbackSiteRunsToItsEnd)
{
    LoopbackServer site;
    auto html = [](const QByteArray &body) {
        ScriptedResponse r;
        r.body = body;
        return r; // text/html
    };
    // Three pages link to one another, including back links. The crawl must find exactly three
    // URLs and not revisit the known ones.
    site.route("/", html("<html><head><title>Home page of the site</title></head><body>"
                                          "<a href=\"/a.html\">a</a> <a href=\"/b.html\">b</a></body></html>"));
    site.route("/a.html", html("<html><head><title>A</title></head><body>"
                                                "<a href=\"/b.html\">b</a> <a href=\"/\">home</a></body></html>"));
    site.route("/b.html", html("<html><head><title>B</title></head><body>"
                                                "<a href=\"/a.html\">a</a></body></html>"));
    TempHome home;
    MainWindowOptions o;
    auto dialogs = std::make_shared<FakeDialogs>();
    o.dialogs = dialogs;
    o.secrets = std::make_shared<MemorySecretStore>();
    o.isOnline = [] { return true; };
    TfrmOvelmark w(o); // the crawler library's own engine
    w.LoadStoredState();
    ApplicationSettings->FNumberOfThreads = 2;
    // No delay between creating the two workers, which keeps the test short.
    ApplicationSettings->FThreadCreationDelay = 0;
    w.show();
    QCoreApplication::processEvents();

    // Typed into the address box, then Enter.
    w.cbURL->setEditText(site.url(QStringLiteral("/")));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::sendEvent(w.cbURL->lineEdit(), &enter);
    EXPECT_TRUE(dialogs->messages.isEmpty()) << dialogs->messages.join('|').toStdString();

    QElapsedTimer t;
    t.start();
    // The crawl runs on worker threads and reports through events. The loop pumps events until the
    // status returns to 0, giving up after two minutes.
    while (DomainCrawler->FStatus != 0 && t.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(DomainCrawler->FStatus, 0) << "the crawl did not end";
    // One more pass delivers the events queued as the crawl ended, before the window state is
    // checked.
    QCoreApplication::processEvents();

    EXPECT_FALSE(DomainCrawler->FCancelled);
    // Three added and three analysed: each page was counted once, despite the links pointing back.
    EXPECT_EQ(DomainCrawler->FProgressData.FAdded.load(), 3);
    EXPECT_EQ(DomainCrawler->FProgressData.FAnalysed.load(), 3);
    EXPECT_TRUE(QFile::exists(DomainCrawler->FResultDataBaseFileName));
    EXPECT_EQ(ApplicationSettings->FAppMode, amIdle);
    EXPECT_EQ(w.tbpAnalyserPager->currentWidget(), w.pWebSiteStructure);
    EXPECT_EQ(w.AnalysisPager->currentWidget(), w.pDashboard);
    EXPECT_TRUE(w.isButtonShown(w.btnStart));
    EXPECT_TRUE(w.isButtonShown(w.btnCloseDB));
    // Every thread's progress row ends at 100.
    for (int r = 0; r < w.ProgressGrid->rowCount(); ++r)
        EXPECT_EQ(w.ProgressGrid->item(r, 2)->text(), QStringLiteral("100"));
    EXPECT_TRUE(w.close());
}

// A home page linking twenty pages that each answer after 3 s: a crawl that is still
// running when the test ends it.
static void serveSlowSite(LoopbackServer &site)
{
    // The home page links twenty pages, and each of them answers only after 3 s. With two workers,
    // the crawl is still busy with them when the test acts.
    ScriptedResponse home;
    QByteArray body = "<html><body>";
    for (int i = 0; i < 20; ++i)
        body += "<a href=\"/p" + QByteArray::number(i) + ".html\">p</a> ";
    home.body = body + "</body></html>";
    site.route("/", home);
    ScriptedResponse slow;
    slow.body = "<html><body>slow</body></html>";
    slow.delay = std::chrono::milliseconds(3000);
    for (int i = 0; i < 20; ++i)
        site.route("/p" + QByteArray::number(i) + ".html", slow);
}

// Starts a two-worker crawl of the slow site and returns its address once five URLs
// are known, the crawl still running. `shown` runs as soon as the window is up.
static QString startSlowCrawl(TfrmOvelmark &w, LoopbackServer &site, const std::function<void()> &shown = {})
{
    // The stored state is loaded first, so the thread settings set next are not overwritten by the
    // loaded values.
    w.LoadStoredState();
    ApplicationSettings->FNumberOfThreads = 2;
    ApplicationSettings->FThreadCreationDelay = 0;
    w.show();
    if (shown)
        shown();
    const QString url = site.url(QStringLiteral("/"));
    w.cbURL->setEditText(url);
    w.acGetSiteStructureExecute();
    QElapsedTimer t;
    t.start();
    // The wait ends at five added URLs (the home page plus its first links) while the slow pages
    // are still pending. It gives up after 20 s, and the caller then checks the status.
    while (DomainCrawler->FProgressData.FAdded.load() < 5 && t.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return url;
}

TEST(AppShutdownRealCrawl, ClosingMidCrawlStopsHandlesTheEndAndSaves)
{
    LoopbackServer site;
    serveSlowSite(site);

    TempHome tempHome;
    MainWindowOptions o;
    auto dialogs = std::make_shared<FakeDialogs>();
    dialogs->confirmAnswers = {Dialogs::Answer::Yes};
    o.dialogs = dialogs;
    o.secrets = std::make_shared<MemorySecretStore>();
    o.isOnline = [] { return true; };
    TfrmOvelmark w(o);
    const QString url = startSlowCrawl(w, site);
    // A status of 1 means the crawl is still running when the close is requested.
    ASSERT_EQ(DomainCrawler->FStatus, 1);
    const QString config = tempHome.documents() + QStringLiteral("/Tenvoric/Ovelmark/config.adf");

    // The Yes answer queued above accepts the crawl question, and the close goes through.
    EXPECT_TRUE(w.close());
    EXPECT_EQ(dialogs->confirmations.size(), 1);
    // The end-of-crawl handling ran before the shut-down went on.
    EXPECT_EQ(w.ProgressGrid->item(0, 2)->text(), QStringLiteral("100"));
    EXPECT_EQ(w.tbpAnalyserPager->currentWidget(), w.pWebSiteStructure);
    EXPECT_EQ(DomainCrawler, nullptr);
    EXPECT_TRUE(QString::fromUtf8(readFile(config)).contains(url));
}

// SIGTERM at logout: nobody answers the crawl's question, so the quit stops the crawl,
// keeps what it stored and saves the settings without asking.
TEST(AppShutdownRealCrawl, AQuitSignalMidCrawlStopsItWithoutAQuestion)
{
    LoopbackServer site;
    serveSlowSite(site);

    TempHome tempHome;
    MainWindowOptions o;
    auto dialogs = std::make_shared<FakeDialogs>();
    o.dialogs = dialogs;
    o.secrets = std::make_shared<MemorySecretStore>();
    o.isOnline = [] { return true; };
    TfrmOvelmark w(o);
    // The quit handler closes without questions. startupDone is passed in to run as soon as the
    // window is shown, before the crawl begins.
    QuitSignals quit(&w, [&w] { return w.CloseWithoutQuestions(); });
    const QString url = startSlowCrawl(w, site, [&quit] { quit.startupDone(); });
    ASSERT_EQ(DomainCrawler->FStatus, 1);
    const QString config = tempHome.documents() + QStringLiteral("/Tenvoric/Ovelmark/config.adf");

    // The request stands in for the quit signal. Stopping the crawl finishes through events, so
    // the loop pumps them until the window hides, for at most 60 s.
    quit.request();
    QElapsedTimer t;
    t.start();
    while (w.isVisible() && t.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(w.isVisible());
    // The request was carried out and is no longer pending.
    EXPECT_FALSE(quit.pending());
    EXPECT_TRUE(dialogs->confirmations.isEmpty()) << dialogs->confirmations.join('|').toStdString();
    EXPECT_EQ(w.ProgressGrid->item(0, 2)->text(), QStringLiteral("100"));   // the end of the crawl was handled
    EXPECT_EQ(DomainCrawler, nullptr);
    EXPECT_TRUE(QString::fromUtf8(readFile(config)).contains(url));
}
