// The running crawl of the controller: Start, Stop and the start URL's row.
#include "crawler/crawl_run.h"
#include "crawler/domain_crawler.h"
#include "crawler/domain_worker.h"
#include "crawler/link_discovery.h"
#include "crawler/result_schema.h"
#include "crawler/robots.h"
#include "crawler/url_normalise.h"
#include "crawler/url_distributor.h"
#include "crawler/url_rows.h"
#include "crawler/url_worker.h"
#include "settings/app_settings.h"
#include "settings/global_routines.h"
#include "platform/db/database.h"
#include "platform/http/http_client.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

namespace ovl {

namespace {

void post(const TDomainCrawler &c, int msg, LPARAM lParam = 0)
{
    if (c.FFormHandle)
        PostMessage(c.FFormHandle, msg, 0, lParam);
}

// The limits and reference lists of the page measurement that the controller has no
// field for: from the settings object when the program has one.
TCrawlRunSettings pageSettings(const TDomainCrawler &c)
{
    TCrawlRunSettings s = c.FPageSettings;
    if (!ApplicationSettings)
        return s;
    const TApplicationSettingsObject &a = *ApplicationSettings;
    s.KeywordsMinCount = a.KeywordsMinCount;
    s.KeywordsMaxCount = a.KeywordsMaxCount;
    const int mins[7] = {a.HeaderTagMinLength, a.H1TagMinLength, a.H2TagMinLength, a.H3TagMinLength,
                         a.H4TagMinLength, a.H5TagMinLength, a.H6TagMinLength};
    const int maxs[7] = {a.HeaderTagMaxLength, a.H1TagMaxLength, a.H2TagMaxLength, a.H3TagMaxLength,
                         a.H4TagMaxLength, a.H5TagMaxLength, a.H6TagMaxLength};
    for (int l = 0; l < 7; ++l) {
        s.HeadingMinLength[l] = mins[l];
        s.HeadingMaxLength[l] = maxs[l];
    }
    s.ImageAltTagMinLength = a.ImageAltTagMinLength;
    s.ImageAltTagMaxLength = a.ImageAltTagMaxLength;
    s.ImageTitleTagMinLength = a.ImageTitleTagMinLength;
    s.ImageTitleTagMaxLength = a.ImageTitleTagMaxLength;
    s.HTMLTagList = a.FHTMLTagList;
    s.CSSTagList = a.FCSSTagList;
    return s;
}


// The robots.txt patterns of the site, when nothing has prepared them yet.
void prepareRobotsPatterns(TDomainCrawler &c, const TCrawlRunSettings &s)
{
    if (c.FRobotsExcludeList->Count() > 0 || c.FRobotsIncludeList->Count() > 0)
        return;
    if (!(c.FUseRobotsExcludeList || c.FUseRobotsIncludeList))
        return;
    http::HttpClient client;
    client.setUserAgent(s.UserAgent);
    client.setConnectTimeoutMs(s.ConnectionTimeOut);
    client.setReadTimeoutMs(s.ReadTimeOut);
    // A larger file is read up to the cap and what was read is obeyed.
    client.setMaxBodySize(MaxRobotsTxtBytes);
    client.setKeepBodyPrefix(true);
    if (!s.CaFile.isEmpty())
        client.setCaFile(s.CaFile);
    const http::Response r = client.get(RobotsTxtURL(c.FAnalyseURL));
    const bool cut = r.error == http::ErrorKind::TooLarge;
    if (!(r.ok() || cut) || r.status != 200)
        return;
    for (const TRobotsEntry &e : ReadRobotsTxt(RobotsTxtText(r.body, cut), c.FAnalyseURL, s.UserAgent))
        (e.Allow ? c.FRobotsIncludeList : c.FRobotsExcludeList)->Add(e.Pattern);
}

} // namespace

TCrawlRunSettings CrawlRunSettingsFor(const TDomainCrawler &c)
{
    TCrawlRunSettings s = pageSettings(c);
    s.UserAgent = c.FUserAgent;
    s.ReadTimeOut = c.FReadTimeOut;
    s.ConnectionTimeOut = c.FConnectionTimeOut;
    s.MaxHTTPRedirect = c.FMaxHTTPRedirect;
    s.MaxRetryCount = c.FMaxRetryCount;
    s.MaxSleepTime = c.FMaxSleepTime;
    s.SleepTimeIncrementor = c.FSleepTimeIncrementor;
    s.CreationDelay = c.FCreationDelay;
    s.UseProxyServer = c.FUseProxyServer;
    s.ProxyServer = c.FProxyServer;
    s.ProxyUsername = c.FProxyUsername;
    s.ProxyPassword = c.FProxyPassword;
    s.ProxyServerPort = c.FProxyServerPort;
    s.HostNameServers = c.FServiceSettings.HostNameServers;
    s.AnalyseOnlySingleURL = c.FAnalyseOnlySingleURL;
    s.MaxAnalysisItems = c.FMaxAnalysisItems;
    s.MaxURLLevel = c.FMaxURLLevel;
    s.StripOffParams = c.FStripOffParams;
    s.DetectXMLFiles = c.FDetectXMLFiles;
    s.HTMLTagAnalysis = c.FHTMLTagAnalysis;
    s.CSSTagAnalysis = c.FCSSTagAnalysis;
    s.UseRobotsExcludeList = c.FUseRobotsExcludeList;
    s.UseRobotsIncludeList = c.FUseRobotsIncludeList;
    s.OvelmarkMode = c.FAnalyserMode == amOvelmark;
    s.SaveExtImageInfoInDB = c.FSaveExtImageInfoInDB;
    s.SaveExtATagInfoInDB = c.FSaveExtATagInfoInDB;
    s.SaveExtLinkTagInfoInDB = c.FSaveExtLinkTagInfoInDB;
    s.SaveExtMETATagInfoInDB = c.FSaveExtMETATagInfoInDB;
    s.SaveExtHTagInfoInDB = c.FSaveExtHTagInfoInDB;
    s.SocialMediaAnalysis = c.FSocialMediaAnalysis;
    s.TitleTagMinLength = c.FMinTitleLength;
    s.TitleTagMaxLength = c.FMaxTitleLength;
    s.DescriptionTagMinLength = c.FMinDescriptionLength;
    s.DescriptionTagMaxLength = c.FMaxDescriptionLength;
    s.KeywordTagMinLength = c.FMinKeywordsLength;
    s.KeywordTagMaxLength = c.FMaxKeywordsLength;
    return s;
}

void TDomainCrawler::Start()
{
    FInit = true;
    FStatus = 1;
    AnalysisTime.Start();
    FStartTime = QDateTime::currentDateTime();
    // The start address in the form links to it are keyed in, so that the home page
    // has one row however the address was typed ("HTTP://Host" is "http://host/"), and
    // in ASCII, as the file's address columns hold it ("/straße/" is "/stra%C3%9Fe/").
    FAnalyseURL = EncodeURL(url::canonicalAuthority(FAnalyseURL));
    std::shared_ptr<db::Connection> keeper;
    try {
        MakeResultFileNames();
        if (FLOGMode == 1 && FLogSwitches.Any()) {
            FLOGFile.Configure(FLOGMode, FLogSwitches);
            QDir().mkpath(QFileInfo(FLogFileName).absolutePath());
            FLOGFile.Open(FLogFileName);
        }
        PrepareFirebirdEmbeddedDB();
        // A commit per job must not wait for the disk: a crawl's file that a crash leaves
        // behind is incomplete anyway. This connection stays open until Stop has written
        // everything, so the engine keeps the file open between the writers' connections.
        db::ConnectionOptions options;
        options.user = FConnectionDefinition.UserName;
        options.password = FConnectionDefinition.Password;
        options.forcedWrites = false;
        keeper = std::make_shared<db::Connection>(db::Connection::open(FResultDataBaseFileName, options));
        AddRootURLItem();
        UpdateSettings();
    } catch (...) {
        // Nothing runs yet: the controller is idle again, and the caller says why.
        AnalysisTime.Stop();
        FInit = false;
        FStatus = 0;
        if (FLOGFile.IsOpen())
            FLOGFile.Close();
        throw;
    }
    if (FDomainAnalysisInCrawl) {
        RunDomainWorker(*this, FServiceSettings);
        // A stop while the domain worker ran only ended the worker (window messages run
        // during the wait): the crawl ends here, once the worker has returned, and no
        // URL worker is started.
        if (FStatus != 1) {
            FInit = false;
            FStatus = 1;
            Stop();
            return;
        }
    }

    // Everything the threads read is copied here, before any of them starts.
    TCrawlRunSettings settings = CrawlRunSettingsFor(*this);
    prepareRobotsPatterns(*this, settings);
    auto run = std::make_shared<TCrawlRun>(*this, std::move(settings));
    run->DatabaseKeeper = keeper;
    run->Robots = TRobotsRules(FRobotsExcludeList->Items(), FRobotsIncludeList->Items());
    MakeURLNames(FAnalyseURL, run->URLName, run->WWWURLName);
    FRun = run;

    URLWorkerThreadPool.clear();
    for (int i = 0; i < FMaxThreadPoolCount; ++i) {
        run->Workers.push_back(std::make_unique<TURLWorker>(i, *run));
        URLWorkerThreadPool.push_back(run->Workers.back().get());
    }

    TURLDistributor::Context ctx;
    ctx.Dictionary = &ResultURLDictionary;
    ctx.Pool = run.get();
    ctx.Status = &FStatus;
    ctx.Paused = &FPaused;
    ctx.ParsedURLHost = FParsedURLHost;
    ctx.FormHandle = FFormHandle;
    FURLDistributorThread = new TURLDistributor(ctx);

    FUpdateViews = true;
    post(*this, WM_ANALYSISSTART);
    WaitWithMessages(100);
    PostProgress();
    FInit = false;
}

TResourceShortage TDomainCrawler::CheckResourcesWhileRunning()
{
    static constexpr qint64 kIntervalMs = 500;
    if (FStatus != 1 || FInit || FResultDataBaseFileName.isEmpty())
        return TResourceShortage::None;
    if (FRun && FRun->WriteFailed()) {
        // A refused write is a shortage of the disk (or worse): nothing more can be
        // stored, so the check does not wait for its interval.
        FResourceShortage = TResourceShortage::Disk;
        Log(TLogKind::Connection, QStringLiteral("CoreEngine - the crawl is stopped: a result could not be stored: ") +
                                      FRun->WriteFailureReason());
        return FResourceShortage;
    }
    if (m_resourceCheck.isValid() && m_resourceCheck.elapsed() < kIntervalMs)
        return TResourceShortage::None;
    m_resourceCheck.start();
    const TResourceShortage shortage = CheckResources(QFileInfo(FResultDataBaseFileName).absolutePath(), FResourceLimits);
    if (shortage != TResourceShortage::None) {
        FResourceShortage = shortage;
        Log(TLogKind::Connection, QStringLiteral("CoreEngine - the crawl is stopped: ") +
                                      ResourceShortageText(shortage, lIdEnglish));
    }
    return shortage;
}

void TDomainCrawler::Stop()
{
    if (FStatus == 2)
        return;
    FStatus = 2;
    PostProgress();
    if (FInit && FDomainWorkerThread) {
        // Start is waiting for the domain worker further down the stack: end the
        // worker's work; Start ends the crawl when the worker has returned, so that no
        // new crawl can begin while this one still fetches.
        FDomainWorkerThread->Terminate();
        return;
    }

    if (FURLDistributorThread) {
        FURLDistributorThread->Terminate();
        FURLDistributorThread->WaitFor();
        delete FURLDistributorThread;
        FURLDistributorThread = nullptr;
    }
    PostProgress();

    // Every worker is asked first, so that all running transfers are aborted at once.
    if (FRun)
        for (auto it = FRun->Workers.rbegin(); it != FRun->Workers.rend(); ++it)
            (*it)->Terminate();
    PostProgress();
    FUpdateViews = false;
    if (FRun) {
        for (auto it = FRun->Workers.rbegin(); it != FRun->Workers.rend(); ++it) {
            (*it)->WaitFor();
            FProgressData.DecrementActiveThreads();
            QCoreApplication::processEvents();
        }
        FRun->Workers.clear();
    }
    URLWorkerThreadPool.clear();
    {
        std::lock_guard guard(FProgressData.Lock);
        FProgressData.FActiveThreads = 0;
    }

    {
        std::lock_guard guard(FGlobalAnalysisData.Lock);
        FGlobalAnalysisData.FANALYSISSTATUS = FCancelled ? 1 : 2;
    }
    UpdateStatistics();
    WriteRobotsListsToDB();
    WriteMimeTypeListsToDB();
    // Rows got their IDs from the dictionary; the generator continues after them.
    try {
        int last = 1;
        {
            std::lock_guard guard(ResultURLDictionary.Lock());
            last = ResultURLDictionary.LastDataSetID();
        }
        db::ConnectionOptions options;
        options.user = FConnectionDefinition.UserName;
        options.password = FConnectionDefinition.Password;
        db::Connection con = db::Connection::open(FResultDataBaseFileName, options);
        con.executeDdl(QStringLiteral("SET GENERATOR genID TO %1").arg(last));
        con.close();
    } catch (const std::exception &e) {
        Log(TLogKind::DatabaseUpdate, logtext::ControllerError(100210) + QString::fromUtf8(e.what()));
    }
    PostProgress();

    FStopTime = QDateTime::currentDateTime();
    FNeededSeconds += AnalysisTime.ElapsedMilliseconds() / 1000;
    AnalysisTime.Stop();
    if (FRun)
        FRun->FlushMessages();
    FRun.reset();
    FStatus = 0;
    FNotAnalysedItemsInDB = FProgressData.FAdded.load() - FProgressData.FAnalysed.load();
    post(*this, WM_ANALYSISSTOP);
    WaitWithMessages(20);
    if (FLOGFile.IsOpen())
        FLOGFile.Close();
}

void TDomainCrawler::StartDomainAnalysis()
{
    FOnlyDomainAnalysis = true;
    FInDomainAnalysis = true;
    FStatus = 1;
    FStartTime = QDateTime::currentDateTime();
    try {
        MakeResultFileNames();
        if (FLOGMode == 1) {
            QDir().mkpath(QFileInfo(FLogFileName).absolutePath());
            OpenLog(true);
        }
        PrepareFirebirdEmbeddedDB();
    } catch (...) {
        // Nothing was analysed: the controller is idle again and the caller learns why.
        FInDomainAnalysis = false;
        FStatus = 0;
        CloseLog();
        throw;
    }
    post(*this, WM_DOMAINANALYSISSTART);
    AddRootURLItem();
    UpdateSettings();
    // A stop that came during the steps above (window messages ran) skips the worker.
    if (FStatus == 1) {
        RunDomainWorker(*this, FServiceSettings);
        PostProgress();
        WaitWithMessages(100);
    }
    // Whether or not a stop came during the wait, the end results are written once, here.
    FInDomainAnalysis = false;
    FStatus = 1;
    StopDomainAnalysis();
    WaitWithMessages(100);
    post(*this, WM_DOMAINANALYSISSTOP);
}

void TDomainCrawler::StopDomainAnalysis()
{
    if (FStatus == 2)
        return;
    FStatus = 2;
    if (FInDomainAnalysis) {
        // StartDomainAnalysis is waiting for the domain worker further down the stack:
        // end the worker's work there; the end results are written when it returns.
        if (FDomainWorkerThread)
            FDomainWorkerThread->Terminate();
        return;
    }
    {
        std::lock_guard guard(FProgressData.Lock);
        FProgressData.FActiveThreads = 0;
    }
    FStopTime = QDateTime::currentDateTime();
    UpdateStatistics();
    WriteRobotsListsToDB();
    WriteMimeTypeListsToDB();
    FStatus = 0;
    PostProgress();
    WaitWithMessages(20);
    if (FLOGMode == 1 && FLOGFile.IsOpen())
        FLOGFile.Close();
}

} // namespace ovl
