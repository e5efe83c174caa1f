// Reloading a stored crawl: the check of a picked file and the reload itself, with
// real Firebird files (a good one, another program's, a damaged one, one with a
// trigger of its own, one that carries proxy settings and secrets).
#include "crawler/crawl_reload.h"
#include "crawler/domain_crawler.h"
#include "platform/db/database.h"
#include "result_db_fixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ovl;
using test::MessageLog;

namespace {

const QString Start = QStringLiteral("http://www.example.com/it's/");

TCrawlSettings currentSettings()
{
    TCrawlSettings s;
    s.FUseProxySettings = false;
    s.FProxyServer = QStringLiteral("proxy.current.test");
    s.FProxyServerPort = 8080;
    s.FProxyUserName = QStringLiteral("me");
    s.FProxyUserPassword = QStringLiteral("mine");
    s.FGeoIpInfoApiKey = QStringLiteral("my-key");
    s.FNumberOfThreads = 3;
    s.FCurrentUserAgent = QStringLiteral("CurrentAgent");
    return s;
}

} // namespace

TEST(CrawlReload, AGoodFileLoadsWithItsCountersSettingsAndLists)
{
    QTemporaryDir dir;
    const QString file = test::makeStoredCrawl(dir, Start, 120, 100);
    const TStoredCrawlCheckResult check = CheckStoredCrawl(file);
    ASSERT_TRUE(check.Accepted()) << check.Message.toStdString();
    EXPECT_EQ(check.NotAnalysed, 20);

    MessageLog window;
    TDomainCrawler c;
    c.Reset(false, currentSettings());
    c.FFormHandle = window.handle();
    ReloadDatabase(c, file);
    EXPECT_EQ(window.take(), std::vector<int>{WM_DATABASELOADED});
    EXPECT_EQ(c.FStatus.load(), 0);
    EXPECT_EQ(c.FResultDataBaseFileName, file);

    // Counters: the progress counters from the URL rows, the rest as stored.
    EXPECT_EQ(c.FProgressData.FAdded.load(), 120);
    EXPECT_EQ(c.FProgressData.FAnalysed.load(), 100);
    EXPECT_EQ(c.FNotAnalysedItemsInDB, 20);
    EXPECT_EQ(c.FProgressData.FProcessed.load(), 777);
    EXPECT_EQ(c.FNeededSeconds, 4242);
    EXPECT_EQ(c.FStartTime, QDateTime(QDate(2023, 1, 2), QTime(3, 4, 5)));
    const TGlobalAnalysisCounters g = c.FGlobalAnalysisData.Snapshot();
    EXPECT_EQ(g.FMETATAGS, 5);
    EXPECT_EQ(g.FIMAGELINKSWITHALTTAG, 3); // a renamed column
    EXPECT_DOUBLE_EQ(g.FCONTENTSOURCERATIOAVERAGE, 12.5);
    EXPECT_EQ(g.FANALYSISSTATUS, 2);

    // Settings: the start address with its quote found its rows; flags > 0 are true.
    EXPECT_EQ(c.FAnalyseURL, Start);
    EXPECT_EQ(c.FParsedURLHost, "www.example.com");
    EXPECT_EQ(c.FParsedURLProtocol, "http");
    EXPECT_EQ(c.FAnalyserMode, amOvelmark);
    EXPECT_TRUE(c.FSaveExtImageInfoInDB);
    EXPECT_FALSE(c.FSaveExtATagInfoInDB); // -1
    EXPECT_EQ(c.FMaxAnalysisItems, 5000);
    EXPECT_EQ(c.FMaxRetryCount, 4);
    EXPECT_EQ(c.FUserAgent, "StoredAgent");
    EXPECT_TRUE(c.FUseRobotsExcludeList);
    EXPECT_EQ(c.FMaxThreadPoolCount, 3); // not read from the file
    // The proxy and the secrets stay those of the current settings.
    EXPECT_FALSE(c.FUseProxyServer);
    EXPECT_EQ(c.FProxyServer, "proxy.current.test");
    EXPECT_EQ(c.FProxyServerPort, 8080);
    EXPECT_EQ(c.FProxyUsername, "me");
    EXPECT_EQ(c.FProxyPassword, "mine");
    EXPECT_EQ(c.FGeoIpInfoApiKey, "my-key");

    // Lists: duplicates held once, empty values skipped; the dictionary stays empty.
    EXPECT_EQ(c.FMimeTypeList->Count(), 2);
    EXPECT_EQ(c.FRobotsExcludeList->Items(), QStringList{Start + "private/"});
    EXPECT_EQ(c.RobotsExcludeURLList->Items(), QStringList{Start + "private/a.html"});
    EXPECT_EQ(c.FRobotsIncludeList->Count(), 0);
    EXPECT_EQ(c.ResultURLDictionary.Count(), 0);
}

TEST(CrawlReload, AnotherProgramsFileIsRefused)
{
    QTemporaryDir dir;
    const QString file = test::makeStoredCrawl(dir, Start, 3, 3);
    db::Connection con = db::Connection::open(file);
    con.executeAutoCommit(QStringLiteral("UPDATE Identifier SET APPLICATION = 'Otherprogram'"));
    con.close();
    const TStoredCrawlCheckResult check = CheckStoredCrawl(file);
    EXPECT_EQ(check.Result, TStoredCrawlCheck::NotOurs);
    EXPECT_FALSE(check.Message.isEmpty());

    const QString empty = test::makeResultDatabase(dir, QStringLiteral("empty.db"));
    EXPECT_EQ(CheckStoredCrawl(empty).Result, TStoredCrawlCheck::NotOurs);
}

TEST(CrawlReload, ADamagedOrMissingFileIsRefusedWithoutHarm)
{
    QTemporaryDir dir;
    const QString file = test::makeStoredCrawl(dir, Start, 50, 50);
    {
        // Overwrite pages in the middle of the file.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek(f.size() / 2);
        f.write(QByteArray(64 * 1024, '\x5a'));
    }
    const TStoredCrawlCheckResult damaged = CheckStoredCrawl(file);
    EXPECT_FALSE(damaged.Accepted());
    EXPECT_FALSE(damaged.Message.isEmpty());

    const QString text = dir.filePath(QStringLiteral("notes.db"));
    QFile t(text);
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    t.write("just some text, no database\n");
    t.close();
    EXPECT_FALSE(CheckStoredCrawl(text).Accepted());
    EXPECT_EQ(CheckStoredCrawl(dir.filePath(QStringLiteral("absent.db"))).Result, TStoredCrawlCheck::CannotOpen);
}

TEST(CrawlReload, AFileWithATriggerOfItsOwnIsRefusedAndTheReloadRunsNoTrigger)
{
    QTemporaryDir dir;
    const QString file = test::makeStoredCrawl(dir, Start, 5, 5);
    {
        db::Connection con = db::Connection::open(file);
        con.executeDdl(QStringLiteral("CREATE TABLE Sink (X INTEGER)"));
        con.executeDdl(QStringLiteral("CREATE TRIGGER OnConnect ACTIVE ON CONNECT AS BEGIN "
                                      "INSERT INTO Sink VALUES (1); END"));
        con.close();
    }
    const TStoredCrawlCheckResult check = CheckStoredCrawl(file);
    EXPECT_EQ(check.Result, TStoredCrawlCheck::ForeignCode);
    EXPECT_TRUE(check.Message.contains(QLatin1String("ONCONNECT")));

    // Even when asked directly, the reload neither runs the trigger nor writes.
    MessageLog window;
    TDomainCrawler c;
    c.Reset(false, currentSettings());
    c.FFormHandle = window.handle();
    ReloadDatabase(c, file);
    EXPECT_EQ(window.take(), std::vector<int>{WM_DATABASELOADED});
    db::ConnectionOptions noTriggers;
    noTriggers.noDatabaseTriggers = true;
    db::Connection con = db::Connection::open(file, noTriggers);
    db::Transaction tx(con);
    db::Query q(con, QStringLiteral("SELECT COUNT(*) FROM Sink"));
    q.execute(tx);
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.getInt64(0), 0);
}

TEST(CrawlReload, NoCrawlInTheFileOnlyPostsNotLoaded)
{
    QTemporaryDir dir;
    const QString file = test::makeResultDatabase(dir);
    MessageLog window;
    TDomainCrawler c;
    c.Reset(false, currentSettings());
    c.FFormHandle = window.handle();
    ReloadDatabase(c, file);
    EXPECT_EQ(window.take(), std::vector<int>{WM_DATABASENOTLOADED});
    EXPECT_EQ(c.FStatus.load(), 0);
    EXPECT_TRUE(c.FResultDataBaseFileName.isEmpty());

    ReloadDatabase(c, dir.filePath(QStringLiteral("absent.db")));
    EXPECT_EQ(window.take(), std::vector<int>{WM_DATABASENOTLOADED});
}

TEST(CrawlReload, AFileLeftByAKilledCrawlIsRepaired)
{
    QTemporaryDir dir;
    const QString file = test::makeStoredCrawl(dir, Start, 120, 100);
    {
        // What a kill leaves: link and detail rows of URL rows never committed, and the
        // generator where the file was made.
        db::ConnectionOptions owner;
        owner.user = TCrawlSettings{}.ResultDBUserName;
        db::Connection con = db::Connection::open(file, owner);
        for (const char *sql : {"INSERT INTO ParentURLTable (PID, URLID) VALUES (1, 2)",
                                "INSERT INTO ParentURLTable (PID, URLID) VALUES (1, 500)",
                                "INSERT INTO ParentURLTable (PID, URLID) VALUES (501, 3)",
                                "INSERT INTO HTagDetailTable (ID, HTAGURL, HTYPE) VALUES (2, 'kept', 'H1')",
                                "INSERT INTO HTagDetailTable (ID, HTAGURL, HTYPE) VALUES (502, 'orphan', 'H1')"})
            con.executeAutoCommit(QString::fromLatin1(sql));
        con.executeDdl(QStringLiteral("SET GENERATOR genID TO 1"));
        con.close();
    }
    MessageLog window;
    TDomainCrawler c;
    c.Reset(false, currentSettings());
    c.FFormHandle = window.handle();
    ReloadDatabase(c, file);
    EXPECT_EQ(window.take(), std::vector<int>{WM_DATABASELOADED});

    db::Connection con = db::Connection::open(file);
    db::Transaction tx(con);
    auto values = [&](const char *sql) {
        QStringList out;
        db::Query q(con, QString::fromLatin1(sql));
        q.execute(tx);
        while (q.next())
            out << q.getString(0);
        return out;
    };
    EXPECT_EQ(values("SELECT PID || '>' || URLID FROM ParentURLTable"), QStringList{"1>2"});
    EXPECT_EQ(values("SELECT HTAGURL FROM HTagDetailTable"), QStringList{"kept"});
    EXPECT_EQ(values("SELECT GEN_ID(genID, 0) FROM RDB$DATABASE"), QStringList{"120"});
    // A new row gets an ID of its own.
    EXPECT_EQ(values("SELECT GEN_ID(genID, 1) FROM RDB$DATABASE"), QStringList{"121"});
}
