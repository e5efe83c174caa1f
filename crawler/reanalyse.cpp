/*
 * Rebuilds a crawler's in-memory state from its result database, then restarts the URL workers and
 * the distributor on that same database. ReanalyseFailedURLs drives the sequence. It drops a
 * viewing copy and repairs the stored file. It calls rebuild only while FReanalysed is unset;
 * otherwise it requeues the waiting dictionary entries. rebuild opens its own connection without
 * triggers and resets the statuses when no statistics row exists. It reads the counts first, so
 * the progress display knows its maxima, then loads URL rows, robots lists and MIME types,
 * checking for a cancel before each row. Only after Done does the thread set-up begin.
 */
#include "crawler/reanalyse.h"
#include "crawler/crawl_reload.h"

#include "crawler/crawl_run.h"
#include "crawler/domain_crawler.h"
#include "crawler/url_distributor.h"
#include "crawler/url_worker.h"
#include "platform/db/database.h"
#include "texts/text_format.h"
#include "texts/text_ids.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <stdexcept>

namespace ovl {

namespace {

// Waits at least ms milliseconds while the event loop keeps running. Each turn processes pending
// events for up to 5 ms and sleeps 1 ms only when time is left. A ms of 0 or less still processes
// events once, because the do-while tests after its body.
void waitWithMessages(int ms)
{
    QElapsedTimer t;
    t.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (t.elapsed() < ms)
            QThread::msleep(1);
    } while (t.elapsed() < ms);
}

// Posts msg with zero parameters to the crawler's form window. Without a window handle nothing is
// sent, and the outcome reaches no window.
void post(const TDomainCrawler &c, int msg)
{
    if (c.FFormHandle)
        PostMessage(c.FFormHandle, msg, 0, 0);
}

// Runs the query in its own transaction and returns the first column of the first row, narrowed to
// 32 bits. A query that yields no row throws, and rebuild's catch turns that into Rebuild::Failed.
qint32 singleCount(db::Connection &con, const QString &sql)
{
    db::Transaction tx(con);
    db::Query q(con, sql);
    q.execute(tx);
    if (!q.next())
        throw std::runtime_error("no count");
    return qint32(q.getInt64(0));
}


// Done lets ReanalyseFailedURLs start the threads. Cancelled and Failed both clear FInit and
// FStatus, but each posts a different window message.
enum class Rebuild { Done, Cancelled, Failed };

// Any std::exception from opening, counting or querying becomes Failed. The dictionary and the
// five lists are replaced before the connection opens, so after Failed or Cancelled they hold only
// the rows loaded up to the stop.
Rebuild rebuild(TDomainCrawler &c, IReanalysisProgress *progress)
{
    // 3. fresh dictionary and lists
    c.ResultURLDictionary = TResultURLDictionary();
    // The four robots lists compare with case, and only the MIME list ignores case.
    c.FRobotsExcludeList = std::make_unique<TSortedStringList>(Qt::CaseSensitive);
    c.FRobotsIncludeList = std::make_unique<TSortedStringList>(Qt::CaseSensitive);
    c.FMimeTypeList = std::make_unique<TSortedStringList>(Qt::CaseInsensitive);
    c.RobotsExcludeURLList = std::make_unique<TSortedStringList>(Qt::CaseSensitive);
    c.RobotsIncludeURLList = std::make_unique<TSortedStringList>(Qt::CaseSensitive);

    // Checked before every row of every table, so a cancel stops loading at the next row. The
    // check after con.close() then turns it into Cancelled. A null progress never cancels.
    auto cancelled = [&] { return progress && progress->Cancelled(); };
    try {
        // 4. a connection of its own
        db::ConnectionOptions options;
        options.noDatabaseTriggers = true; // the file's own trigger code is never started
        db::Connection con = db::Connection::open(c.FResultDataBaseFileName, options);

        // A crawl that ended without its stop (killed) stored no counters: every URL is
        // analysed again, so that the counters cover the whole crawl. The rows that
        // analysis writes anew go first, or they would be there twice.
        if (singleCount(con, QStringLiteral("SELECT COUNT(*) FROM StatisticsTable")) == 0) {
            // All deletes and the status reset share one transaction, committed only after the
            // last statement. A throw leaves the commit unreached and ends in Rebuild::Failed.
            db::Transaction tx(con);
            for (const char *table : {"ParentURLTable", "FaultyURLTable", "ATagDetailTable", "IMGTagDetailTable",
                                      "HTagDetailTable", "MetaTagDetailTable", "LinkTagDetailTable"}) {
                // The detail tables exist only when their crawl stored details.
                db::Query exists(con, QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = :N"));
                // Unquoted table names are kept upper-cased in the system table, so
                // ATagDetailTable is looked up as ATAGDETAILTABLE.
                exists.setString(QStringLiteral("N"), QString::fromLatin1(table).toUpper());
                exists.execute(tx);
                if (!exists.next() || exists.getInt64(0) == 0)
                    continue;
                db::Query q(con, QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
                q.execute(tx);
            }
            // With STATUS 0 on every row, the count A below becomes 0, and every URL is loaded as
            // not analysed.
            db::Query q(con, QStringLiteral("UPDATE URLTable SET STATUS = 0"));
            q.execute(tx);
            tx.commit();
        }

        // 5. the counts
        const qint32 U = singleCount(con, QStringLiteral("SELECT COUNT(*) FROM URLTable"));
        // Only STATUS 2 rows count as analysed; U minus A becomes FNotAnalysedItemsInDB. COALESCE
        // makes lastID 0 for an empty URLTable.
        const qint32 A = singleCount(con, QStringLiteral("SELECT COUNT(*) FROM URLTable WHERE STATUS = 2"));
        const qint32 I = singleCount(con, QStringLiteral("SELECT COUNT(*) FROM RobotsIncludeListTable"));
        const qint32 E = singleCount(con, QStringLiteral("SELECT COUNT(*) FROM RobotsExcludeListTable"));
        const qint32 IU = singleCount(con, QStringLiteral("SELECT COUNT(*) FROM RobotsIncludedUrlsTable"));
        const qint32 EU = singleCount(con, QStringLiteral("SELECT COUNT(*) FROM RobotsExcludedUrlsTable"));
        const qint32 lastID = singleCount(con, QStringLiteral("SELECT COALESCE(MAX(ID), 0) FROM URLTable"));

        // 6. the display
        if (progress) {
            // The overall maximum covers the rows of the five counted tables but not
            // MimeTypeTable. With U 100, I 3, E 5, IU 0 and EU 2 it is 110, and the first
            // per-table bar runs to 100.
            progress->Show(U + I + E + IU + EU, U);
            progress->ProcessMessages();
        }

        // 7. the URL rows
        if (progress) {
            progress->SetStep(txtPreparingURLS(), U);
            progress->ProcessMessages();
        }
        {
            db::Transaction tx(con);
            db::Query q(con, QStringLiteral("SELECT URL,STATUS,FAILURESTATUS,HTTPSTATUS,MIMETYPE,RETRYCOUNT,ID "
                                            "FROM URLTable"));
            q.execute(tx);
            int position = 0;
            // When two rows share a URL, the first one read stays in the dictionary and the later
            // record is dropped.
            while (!cancelled() && q.next()) {
                const QString url = q.getString(0);
                const int status = q.getInt(QStringLiteral("STATUS"));
                auto record = std::make_unique<TURLNodeTreeData>();
                record->URL = url;
                // Only a stored STATUS 2 becomes usAnalysed; every other status, failures
                // included, is loaded as not analysed.
                record->URLStatus = status == 2 ? usAnalysed : usNotAnalysed;
                record->URLFailureStatus = TURLFailureStatus(q.getInt(QStringLiteral("FAILURESTATUS")));
                record->URLHttpStatus = q.getInt(QStringLiteral("HTTPSTATUS"));
                record->DataSetID = q.getInt(QStringLiteral("ID"));
                record->URLRetryCount = 1;
                {
                    // Find and Add happen under one hold of the dictionary's lock.
                    std::lock_guard guard(c.ResultURLDictionary.Lock());
                    if (!c.ResultURLDictionary.Find(url))
                        c.ResultURLDictionary.Add(std::move(record), false);
                }
                ++position;
                if (progress) {
                    progress->Advance(texts::formatText(TextId::txtLoadingURLDatasetDOfD, {position, U}));
                    progress->ProcessMessages();
                }
                // A URL row's MIME type also feeds FMimeTypeList, on top of the MimeTypeTable rows
                // read in step 9. Empty types are left out.
                const QString mime = q.getString(QStringLiteral("MIMETYPE"));
                if (!mime.isEmpty())
                    c.FMimeTypeList->Add(mime);
            }
        }

        // 8. the robots tables
        struct Table
        {
            // Each entry bundles the step-text getter, the row-text id, the query, the target
            // list, and the count from step 5 that serves as the bar maximum.
            const QString &(*step)();
            TextId row;
            const char *sql;
            TSortedStringList *list;
            int count;
        };
        const Table tables[] = {
            {txtPreparingRobotsTxtALLOWStatements, TextId::txtLoadingRobotsTxtIncludeStatementDOfD,
             "SELECT PREPAREDINCLUDELISTITEM FROM RobotsIncludeListTable", c.FRobotsIncludeList.get(), I},
            {txtPreparingRobotsTxtDISALLOWStatements, TextId::txtLoadingRobotsTxtExcludeStatementDOfD,
             "SELECT PREPAREDEXCLUDELISTITEM FROM RobotsExcludeListTable", c.FRobotsExcludeList.get(), E},
            {txtPreparingRobotsTxtIncludedURLS, TextId::txtLoadingRobotsTxtIncludedURLDOfD,
             "SELECT INCLUDEDURL FROM RobotsIncludedUrlsTable", c.RobotsIncludeURLList.get(), IU},
            {txtPreparingRobotsTxtExcludedURLS, TextId::txtLoadingRobotsTxtExcludedURLDOfD,
             "SELECT EXCLUDEDURL FROM RobotsExcludedUrlsTable", c.RobotsExcludeURLList.get(), EU},
        };
        // The four tables load in turn, each in its own transaction. After a cancel, every later
        // table still sets its step and runs its query, but its loop reads no row.
        for (const Table &t : tables) {
            if (progress) {
                progress->SetStep(t.step(), t.count);
                progress->ProcessMessages();
            }
            db::Transaction tx(con);
            db::Query q(con, QString::fromLatin1(t.sql));
            q.execute(tx);
            int position = 0;
            while (!cancelled() && q.next()) {
                const QString v = q.getString(0);
                if (!v.isEmpty())
                    t.list->Add(v);
                ++position;
                if (progress) {
                    progress->Advance(texts::formatText(t.row, {position, t.count}));
                    progress->ProcessMessages();
                }
            }
        }

        // 9. MIME types
        {
            db::Transaction tx(con);
            db::Query q(con, QStringLiteral("SELECT MIMETYPE FROM MimeTypeTable"));
            q.execute(tx);
            while (!cancelled() && q.next()) {
                const QString v = q.getString(0);
                if (!v.isEmpty())
                    c.FMimeTypeList->Add(v);
            }
        }
        // 10.
        con.close();

        // 11.
        if (cancelled())
            return Rebuild::Cancelled;
        // 12.
        c.FProgressData.FAdded = U;
        // Progress continues from the stored counts instead of 0. For example, U 100 and A 60
        // leave 40 URLs counted as not analysed.
        c.FProgressData.FAnalysed = A;
        c.FNotAnalysedItemsInDB = qint64(U) - A;
        {
            // New URLs found during the run get rows after the stored ones.
            std::lock_guard guard(c.ResultURLDictionary.Lock());
            c.ResultURLDictionary.SetLastDataSetID(lastID);
        }
        c.ResultURLDictionary.QueueAllWaiting();
        return Rebuild::Done;
    } catch (const std::exception &) {
        return Rebuild::Failed;
    }
}

} // namespace

void ReanalyseFailedURLs(TDomainCrawler &c, IReanalysisProgress *progress)
{
    // 1.
    c.FInit = true;
    c.FStatus = 1;
    // The re-analysis writes into the crawl's own file: the copy the crawl was looked
    // at through goes, and the file gets the repair the copy had on loading.
    if (c.FViewingCopy) {
        c.FViewingCopy.reset();
        try {
            // A failed repair is only logged, and the re-analysis goes on with the file as it is.
            RepairStoredCrawl(c.FResultDataBaseFileName);
        } catch (const std::exception &e) {
            c.Log(TLogKind::DatabaseUpdate, QStringLiteral("CoreEngine Error - the stored crawl could not be repaired: ") +
                                                QString::fromUtf8(e.what()));
        }
    }
    // 2. - 12.
    if (!c.FReanalysed) {
        // The rebuild runs only while FReanalysed is unset, and it is set below when the threads
        // start. A later call after a stop therefore skips the database reading and works on the
        // dictionary kept in memory.
        const Rebuild r = rebuild(c, progress);
        // The display closes on every outcome, before any message is posted.
        if (progress)
            progress->Close();
        if (r != Rebuild::Done) {
            c.FInit = false;
            c.FStatus = 0;
            post(c, r == Rebuild::Cancelled ? WM_DATABASELOADINGCANCELLED : WM_DATABASENOTLOADED);
            return;
        }
        waitWithMessages(250);
    } else {
        // Entries still waiting from the stopped run are handed out again.
        c.ResultURLDictionary.QueueAllWaiting();
    }

    // 13.
    c.FReanalysis = true;
    // AnalysisTime restarts here. UpdateStatistics later adds its elapsed whole seconds to
    // FNeededSeconds.
    c.FCancelled = false;
    c.AnalysisTime.Start();
    // 14. the crawl's connection definition for the stored file
    c.FConnectionDefinition.Registered = true;
    c.FConnectionDefinition.Database = c.FResultDataBaseFileName;
    c.FConnectionDefinition.UserName = c.ResultDBUserName;
    c.FConnectionDefinition.Password = c.ResultDBPassword;
    c.FConnectionDefinition.PoolMaximumItems = c.FMaxThreadPoolCount + 2;
    std::shared_ptr<db::Connection> keeper;
    // A failed open is not fatal: keeper stays empty and the run starts without it.
    try {
        // Keeps the file open between the writers' connections, as a crawl start does.
        db::ConnectionOptions options;
        options.user = c.FConnectionDefinition.UserName;
        options.password = c.FConnectionDefinition.Password;
        options.noDatabaseTriggers = true;
        keeper = std::make_shared<db::Connection>(db::Connection::open(c.FResultDataBaseFileName, options));
    } catch (const std::exception &) {
        keeper.reset(); // the workers report their own connection failures
    }
    waitWithMessages(250);

    // 15. - 17. the threads, as a crawl start makes them
    post(c, WM_ANALYSISSTART);
    TCrawlRunSettings settings = CrawlRunSettingsFor(c);
    auto run = std::make_shared<TCrawlRun>(c, std::move(settings));
    run->DatabaseKeeper = keeper;
    // The rules come from the lists the rebuild just loaded, or, when the rebuild was skipped,
    // from those kept since the stopped run.
    run->Robots = TRobotsRules(c.FRobotsExcludeList->Items(), c.FRobotsIncludeList->Items());
    MakeURLNames(c.FAnalyseURL, run->URLName, run->WWWURLName);
    c.FRun = run;
    c.URLWorkerThreadPool.clear();
    c.FUpdateViews = true;
    c.FReanalysed = true;
    // run->Workers owns each worker. URLWorkerThreadPool holds only raw pointers to them, which
    // stay valid while the run lives.
    for (int i = 0; i < c.FMaxThreadPoolCount; ++i) {
        run->Workers.push_back(std::make_unique<TURLWorker>(i, *run));
        c.URLWorkerThreadPool.push_back(run->Workers.back().get());
    }
    // The distributor gets pointers into the crawler for the dictionary, status and pause flag, so
    // it reads their live values while it runs.
    TURLDistributor::Context ctx;
    ctx.Dictionary = &c.ResultURLDictionary;
    ctx.Pool = run.get();
    ctx.Status = &c.FStatus;
    ctx.Paused = &c.FPaused;
    ctx.ParsedURLHost = c.FParsedURLHost;
    ctx.FormHandle = c.FFormHandle;
    c.FURLDistributorThread = new TURLDistributor(ctx);
    // 18.
    c.PostProgress();
    // FInit is cleared only after the progress post, at the end of the path that starts the
    // threads.
    c.FInit = false;
}

} // namespace ovl
