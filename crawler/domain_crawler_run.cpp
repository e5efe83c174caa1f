// The running crawl of the controller: Start, Stop and the start URL's row.
#include "crawler/crawl_run.h"
#include "crawler/domain_crawler.h"
#include "crawler/result_schema.h"
#include "crawler/robots.h"
#include "crawler/url_distributor.h"
#include "crawler/url_rows.h"
#include "crawler/url_worker.h"
#include "platform/db/database.h"
#include "platform/http/http_client.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

namespace ovl {

namespace {

// Lets window messages run for ms milliseconds.
void WaitWithMessages(int ms)
{
    QElapsedTimer t;
    t.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (t.elapsed() < ms)
            QThread::msleep(1);
    } while (t.elapsed() < ms);
}

void post(const TDomainCrawler &c, int msg, LPARAM lParam = 0)
{
    if (c.FFormHandle)
        PostMessage(c.FFormHandle, msg, 0, lParam);
}

TCrawlRunSettings runSettings(const TDomainCrawler &c)
{
    TCrawlRunSettings s = c.FPageSettings; // the limits and lists the controller has no field for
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

// Creates the result database with its schema; a failed step is logged and the
// next one still runs.
void createResultDatabase(TDomainCrawler &c)
{
    QDir().mkpath(QFileInfo(c.FResultDataBaseFileName).absolutePath());
    db::ConnectionOptions options;
    options.forcedWrites = false; // a commit per URL must not wait for the disk
    db::Connection con = db::Connection::create(c.FResultDataBaseFileName, options);
    TSchemaOptions o;
    o.AnalyserMode = c.FAnalyserMode;
    o.SaveExtLinkTagInfoInDB = c.FSaveExtLinkTagInfoInDB;
    o.SaveExtMETATagInfoInDB = c.FSaveExtMETATagInfoInDB;
    o.SaveExtHTagInfoInDB = c.FSaveExtHTagInfoInDB;
    o.SaveExtATagInfoInDB = c.FSaveExtATagInfoInDB;
    o.SaveExtImageInfoInDB = c.FSaveExtImageInfoInDB;
    for (const TSchemaStep &step : ResultSchemaSteps(o)) {
        try {
            con.executeDdl(step.Sql);
        } catch (const db::DbError &e) {
            c.Log(TLogKind::DatabasePrepare, step.Prefix + e.message() + step.Suffix);
        }
    }
    con.close();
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
    client.setMaxBodySize(4 * MaxRobotsTxtChars);
    if (!s.CaFile.isEmpty())
        client.setCaFile(s.CaFile);
    const http::Response r = client.get(RobotsTxtURL(c.FAnalyseURL));
    if (!r.ok() || r.status != 200)
        return;
    for (const TRobotsEntry &e : ReadRobotsTxt(QString::fromUtf8(r.body), c.FAnalyseURL))
        (e.Allow ? c.FRobotsIncludeList : c.FRobotsExcludeList)->Add(e.Pattern);
}

} // namespace

void TDomainCrawler::AddRootURLItem()
{
    TURLNodeTreeData *added = nullptr;
    try {
        auto record = std::make_unique<TURLNodeTreeData>();
        record->URL = FAnalyseURL;
        record->URLStatus = usNotAnalysed;
        record->URLFailureStatus = ufsNotAnalysed;
        record->URLHttpStatus = -1;
        record->URLRetryCount = 0;
        record->DataSetID = 1;
        std::lock_guard guard(ResultURLDictionary.Lock());
        added = ResultURLDictionary.Add(std::move(record));
        ResultURLDictionary.SetLastDataSetID(1);
    } catch (const std::exception &e) {
        Log(TLogKind::DatabaseInsert, logtext::ControllerError(100380) + QString::fromUtf8(e.what()));
    }
    FProgressData.Add(FProgressData.FAdded, 1);
    post(*this, WM_ADDITEM, reinterpret_cast<LPARAM>(added));

    db::Connection con = db::Connection::open(FResultDataBaseFileName);
    db::Transaction tx(con);
    try {
        db::Query q(con, PlaceholderInsertSql(true));
        BindPlaceholderRow(q, 1, FAnalyseURL);
        q.execute(tx);
    } catch (const std::exception &e) {
        Log(TLogKind::DatabaseInsert, QStringLiteral("CoreEngine Error 100140 (AddRootURLItem - Insert URLTable) - "
                                                     "[DOMAINCRAWLER] - ") +
                                          QString::fromUtf8(e.what()));
    }
    try {
        db::Query q(con, QStringLiteral("INSERT INTO Identifier(APPLICATION, APPVERSION, APPVENDOR, APPDEVELOPER) "
                                        "VALUES (:APPLICATION, :APPVERSION, :APPVENDOR, :APPDEVELOPER)"));
        q.setString(QStringLiteral("APPLICATION"), QStringLiteral("Ovelmark"));
        q.setString(QStringLiteral("APPVERSION"), QCoreApplication::applicationVersion());
        q.setString(QStringLiteral("APPVENDOR"), QStringLiteral("Tenvoric"));
        q.setString(QStringLiteral("APPDEVELOPER"), QStringLiteral("Tenvoric"));
        q.execute(tx);
    } catch (const std::exception &e) {
        Log(TLogKind::DatabaseInsert, logtext::ControllerError(100230) + QString::fromUtf8(e.what()) +
                                          QStringLiteral(" | AddDataToTable Identifer"));
    }
    tx.commit();
    con.close();
    PostProgress();
}

void TDomainCrawler::Start()
{
    FInit = true;
    FStatus = 1;
    AnalysisTime.Start();
    FStartTime = QDateTime::currentDateTime();
    MakeResultFileNames();
    if (FLOGMode == 1 && FLogSwitches.Any()) {
        FLOGFile.Configure(FLOGMode, FLogSwitches);
        QDir().mkpath(QFileInfo(FLogFileName).absolutePath());
        FLOGFile.Open(FLogFileName);
    }
    createResultDatabase(*this);
    AddRootURLItem();

    // Everything the threads read is copied here, before any of them starts.
    TCrawlRunSettings settings = runSettings(*this);
    prepareRobotsPatterns(*this, settings);
    auto run = std::make_shared<TCrawlRun>(*this, std::move(settings));
    run->RobotsExcludePatterns = FRobotsExcludeList->Items();
    run->RobotsIncludePatterns = FRobotsIncludeList->Items();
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

void TDomainCrawler::Stop()
{
    if (FStatus == 2)
        return;
    FStatus = 2;
    PostProgress();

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
    // Rows got their IDs from the dictionary; the generator continues after them.
    try {
        int last = 1;
        {
            std::lock_guard guard(ResultURLDictionary.Lock());
            last = ResultURLDictionary.LastDataSetID();
        }
        db::Connection con = db::Connection::open(FResultDataBaseFileName);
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

} // namespace ovl
