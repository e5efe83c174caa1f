// Reloading a stored crawl: the check of a picked file and the reload itself, with
// real Firebird files (a good one, another program's, a damaged one, one with a
// trigger of its own, one that carries proxy settings and secrets).
#include "crawler/crawl_reload.h"
#include "crawler/domain_crawler.h"
#include "platform/db/database_check.h"
#include "result_db_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <sys/time.h>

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

    // A file whose crawl was killed before its first rows holds no crawl: it is said
    // so, not called another program's.
    const QString empty = test::makeResultDatabase(dir, QStringLiteral("empty.db"));
    EXPECT_EQ(CheckStoredCrawl(empty).Result, TStoredCrawlCheck::Empty);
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
    EXPECT_EQ(damaged.Result, TStoredCrawlCheck::Damaged);
    EXPECT_FALSE(damaged.Message.isEmpty());
    EXPECT_FALSE(damaged.Detail.isEmpty()); // what the engine's check found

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

namespace {

// Clears the "full" bit that URLTable's first pointer page keeps for its first data
// page, as a process killed between writing a data page and its pointer page leaves
// it. The layout is the engine's on-disk structure 12 at the page size of result
// files (16384): the data page numbers from byte 32, one 32-bit number for each of
// the 3264 slots, then one byte of bits per slot.
void spoilPointerPageBits(const QString &file)
{
    qint64 pointerPage = 0;
    {
        db::Connection con = db::Connection::open(file);
        db::Transaction tx(con);
        db::Query q(con, QStringLiteral("SELECT P.RDB$PAGE_NUMBER FROM RDB$PAGES P JOIN RDB$RELATIONS R "
                                        "ON R.RDB$RELATION_ID = P.RDB$RELATION_ID WHERE R.RDB$RELATION_NAME = "
                                        "'URLTABLE' AND P.RDB$PAGE_TYPE = 4 AND P.RDB$PAGE_SEQUENCE = 0"));
        q.execute(tx);
        ASSERT_TRUE(q.next());
        pointerPage = q.getInt64(0);
        tx.commit();
        con.close();
    }
    const qint64 pageSize = 16384;
    const qint64 bitsOffset = 32 + 4 * 3264;
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek(pointerPage * pageSize));
    QByteArray page = f.read(pageSize);
    ASSERT_EQ(page.size(), pageSize);
    ASSERT_EQ(page[0], char(4)); // a pointer page
    page[bitsOffset] = char(page[bitsOffset] ^ 0x01);
    ASSERT_TRUE(f.seek(pointerPage * pageSize));
    ASSERT_EQ(f.write(page), pageSize);
}

} // namespace

// A crawl killed while it wrote leaves pointer page bits that lag behind their data
// pages. The engine's full check counts that as a warning, not as damage: the file
// opens and its crawl reloads.
TEST(CrawlReload, AFileWithAPointerPageWarningOpens)
{
    QTemporaryDir dir;
    const QString file = test::makeStoredCrawl(dir, Start, 600, 500);
    spoilPointerPageBits(file);
    const QStringList warnings = db::checkDatabaseFileWarnings(file);
    ASSERT_EQ(warnings.size(), 1) << warnings.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(warnings[0].contains(QLatin1String("pointer page warnings"))) << warnings[0].toStdString();

    const TStoredCrawlCheckResult check = CheckStoredCrawl(file);
    ASSERT_TRUE(check.Accepted()) << check.Message.toStdString();
    EXPECT_EQ(check.NotAnalysed, 100);
    MessageLog window;
    TDomainCrawler c;
    c.Reset(false, currentSettings());
    c.FFormHandle = window.handle();
    ReloadDatabase(c, file);
    EXPECT_EQ(window.take(), std::vector<int>{WM_DATABASELOADED});
    EXPECT_EQ(c.FProgressData.FAdded.load(), 600);
}

// A crawl killed after its tables but before its first rows: the file is refused
// with the reason that it holds no crawl, whether or not the Identifier row came.
TEST(CrawlReload, AFileKilledBeforeItsFirstRowsSaysItHoldsNoCrawl)
{
    QTemporaryDir dir;
    const QString noRows = test::makeResultDatabase(dir, QStringLiteral("norows.db"));
    const QString noDomain = test::makeResultDatabase(dir, QStringLiteral("nodomain.db"));
    {
        db::Connection con = db::Connection::open(noDomain);
        con.executeAutoCommit(QStringLiteral("INSERT INTO Identifier (APPLICATION, APPVERSION, APPVENDOR, "
                                             "APPDEVELOPER) VALUES ('Ovelmark', '1', 'Tenvoric', 'Tenvoric')"));
        con.close();
    }
    for (const QString &file : {noRows, noDomain}) {
        SCOPED_TRACE(file.toStdString());
        const TStoredCrawlCheckResult check = CheckStoredCrawl(file);
        EXPECT_EQ(check.Result, TStoredCrawlCheck::Empty);
        EXPECT_TRUE(check.Message.contains(QLatin1String("holds no crawl")));
    }
}

// The system's temporary folder as the viewing copies see it, pointed at a folder of
// the test's own for as long as it lives.
struct TempFolderForCopies
{
    QTemporaryDir dir;
    QByteArray old = qgetenv("TMPDIR");
    TempFolderForCopies() { qputenv("TMPDIR", dir.path().toUtf8()); }
    ~TempFolderForCopies()
    {
        if (old.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", old);
    }
    QString path() const { return dir.path(); }
};

// Viewing copies that a crashed run left behind are removed at the next start; a copy
// that a living process holds, and an older copy with a file still open, stay.
TEST(CrawlReload, StaleViewingCopiesAreRemovedLiveOnesStay)
{
    QTemporaryDir dir;
    const TempFolderForCopies tmp;
    const QString file = test::makeStoredCrawl(dir, Start, 3, 3);
    auto live = TStoredCrawlCopy::Make(file, nullptr);
    ASSERT_TRUE(live);
    ASSERT_TRUE(live->FileName().startsWith(tmp.path()));

    auto folder = [&](const char *name, bool withLock) {
        const QString path = QDir(tmp.path()).filePath(QLatin1String(name));
        QDir().mkpath(path);
        QFile::copy(file, path + QStringLiteral("/crawl.db"));
        if (withLock)
            QFile(path + QStringLiteral("/in-use.lock")).open(QIODevice::WriteOnly);
        return path;
    };
    // Copies without a lock file count as left behind only once they are old: a copy
    // being made has none for a moment.
    auto age = [](const QString &path) {
        const struct timeval anHourAgo[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
        ::utimes(QFile::encodeName(path).constData(), anHourAgo);
        return path;
    };
    const QString crashed = folder("ovelmark-view-crashed", true);
    const QString legacy = age(folder("ovelmark-view-legacy", false));
    const QString legacyOpen = age(folder("ovelmark-view-inuse", false));
    const QString beingMade = folder("ovelmark-view-new", false);
    const QString other = age(folder("someone-else", false));
    QFile held(legacyOpen + QStringLiteral("/crawl.db"));
    ASSERT_TRUE(held.open(QIODevice::ReadOnly));

    EXPECT_EQ(RemoveStaleStoredCrawlCopies(), 2);
    EXPECT_FALSE(QFileInfo::exists(crashed));
    EXPECT_FALSE(QFileInfo::exists(legacy));
    EXPECT_TRUE(QFileInfo::exists(legacyOpen));
    EXPECT_TRUE(QFileInfo::exists(beingMade));
    EXPECT_TRUE(QFileInfo::exists(other));
    EXPECT_TRUE(QFileInfo::exists(live->FileName()));
    held.close();
    live.reset();
    EXPECT_EQ(RemoveStaleStoredCrawlCopies(), 1);
    EXPECT_FALSE(QFileInfo::exists(legacyOpen));
}

// Another start cleaning up while this one makes its copies never takes a copy being
// made for a left-behind one.
TEST(CrawlReload, CopiesMadeWhileAnotherStartCleansUpStay)
{
    QTemporaryDir dir;
    const TempFolderForCopies tmp;
    const QString file = test::makeStoredCrawl(dir, Start, 3, 3);
    std::atomic<bool> making{true};
    std::thread cleaner([&] {
        while (making)
            RemoveStaleStoredCrawlCopies();
    });
    for (int i = 0; i < 100; ++i) {
        QString error;
        auto copy = TStoredCrawlCopy::Make(file, &error);
        if (!copy) {
            ADD_FAILURE() << i << ": " << error.toStdString();
            break;
        }
        EXPECT_TRUE(QFileInfo::exists(copy->FileName())) << i;
    }
    making = false;
    cleaner.join();
}
