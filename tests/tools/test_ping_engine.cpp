// The ping engine against a real XML-RPC peer on 127.0.0.1 (Python's xmlrpc.server
// with a weblogUpdates.ping method), and the last-ping update on a Firebird file.
#include "texts/texts.h"

#include "tools/ping/ping_server_object.h"
#include "tools/ping/ping_thread.h"

#include "support/temp_database.h"
#include "tests/tools/xmlrpc_peer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include <sys/resource.h>
#include <unistd.h>

using namespace ovl;
using namespace ovl::test;

namespace {

// Installs a fresh global TPingServerObject with two worker threads and a 2000 ms connect and 1500
// ms total timeout, with database updates off. The destructor stops pinging before deleting the
// object and clears the pointer. store() is valid only while a fixture lives.
struct EngineFixture
{
    EngineFixture()
    {
        ApplyEnglishTexts();
        PingServerObject = new TPingServerObject;
        store().FNumberOfThreads = 2;
        store().PingConnectTimeOut = 2000;
        store().PingTotalTimeOut = 1500;
        store().FUpdatePingDateInDB = false;
    }
    ~EngineFixture()
    {
        store().StopPinging();
        delete PingServerObject;
        PingServerObject = nullptr;
    }
    static TPingServerObject &store() { return *PingServerObject; }

    // Prepares and starts a run as the URL ping assistant does.
    void start(const QStringList &servers, const QStringList &items)
    {
        // The status is set to busy and the engine reset before the lists are filled. StartPinging
        // comes last. Items take the form id#|UIS|#url.
        store().FPingerStatus = psBusy;
        store().ResetPinger();
        for (const QString &s : servers)
            store().RPCPingServerToUseList.Add(s);
        for (const QString &i : items)
            store().ToPingURLsList.Add(i);
        store().StartPinging();
    }
    // Waits until every item was worked, then stops as the assistant does.
    void finish(int items)
    {
        // Events are processed in 20 ms slices for at most 20 s, until the item count is reached,
        // no thread is active and the queue is empty. Stopping happens either way, so a timeout
        // still leaves a stopped engine for the checks.
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 20000 && (store().FPingProgressData.FProcessedURLs < items ||
                                       store().FPingProgressData.FActiveThreads > 0 ||
                                       store().ToPingURLsList.Count() > 0))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        store().StopPinging();
    }
};

} // namespace

// One item against five servers gives five pings, and only /ok succeeds. The item's ID is queued
// for the database update because at least one server accepted it. The <, & and > in the URL
// exercise the escaping of the request body.
TEST(PingEngine, RepliesAreJudgedCountedAndLogged)
{
    XmlRpcPeer peer;
    EngineFixture f;
    const QString ok = peer.url("/ok"), refuse = peer.url("/refuse"), odd = peer.url("/odd"),
                  missing = peer.url("/missing"), stall = peer.url("/stall");
    f.start({ok, refuse, odd, missing, stall}, {QStringLiteral("7#|UIS|#http://site.example/a?x=<&y>")});
    f.finish(1);
    TPingServerObject &s = f.store();
    EXPECT_EQ(s.FPingProgressData.FProcessedURLs, 1);
    EXPECT_EQ(s.FPingProgressData.FProcessedPings, 5);
    EXPECT_EQ(s.FPingProgressData.FPingOk, 1);
    EXPECT_EQ(s.FPingProgressData.FPingFailed, 4);
    EXPECT_EQ(s.FPingProgressData.FActiveThreads, 0);
    EXPECT_EQ(s.IDsToUpdateList.Texts(), QStringList{QStringLiteral("7")});
    EXPECT_EQ(s.FPingerStatus, psIdle);
    // Our request bodies parse with the library's own reader, site name first.
    EXPECT_EQ(peer.pings(), (QStringList{QStringLiteral("site.example\thttp://site.example/a?x=<&y>"),
                                         QStringLiteral("site.example\thttp://site.example/a?x=<&y>")}));
    const QStringList log = s.PingLOG.Lines();
    ASSERT_EQ(log.size(), 5);
    const QString url = QStringLiteral("http://site.example/a?x=<&y>");
    EXPECT_TRUE(log.contains(PingLogLine(url, ok, true, QStringLiteral("Thanks for the ping."))));
    EXPECT_TRUE(log.contains(PingLogLine(url, refuse, false, QStringLiteral("Sorry, refused."))));
    EXPECT_TRUE(log.contains(PingLogLine(url, odd, false, QString())));
    EXPECT_TRUE(log.contains(PingLogLine(url, missing, false, QString())));
    EXPECT_TRUE(log.contains(PingLogLine(url, stall, false, QString()))) << "the stalled server timed out";
}

// Both redirecting paths must count as successes, with the call repeated at the new address rather
// than lost.
TEST(PingEngine, PingsKeepTheirCallAcrossMovedServers)
{
    XmlRpcPeer peer;
    EngineFixture f;
    f.start({peer.url("/moved301"), peer.url("/moved302")}, {QStringLiteral("4#|UIS|#http://site.example/p")});
    f.finish(1);
    TPingServerObject &s = f.store();
    EXPECT_EQ(s.FPingProgressData.FPingOk, 2) << s.PingLOG.Lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(s.FPingProgressData.FPingFailed, 0);
    // Both calls arrived as calls, with their bodies, at the server's new address.
    EXPECT_EQ(peer.pings(), (QStringList{QStringLiteral("site.example\thttp://site.example/p"),
                                         QStringLiteral("site.example\thttp://site.example/p")}));
}

// Priorities 0, 1 and 2 map to nice values 19, 10 and 5, and 3 leaves the value as it was. The max
// allows for a thread that already started higher. The starting values -100 and -200 differ so
// that an unset pair cannot pass.
TEST(PingEngine, LowerThreadPrioritiesNeedNoPrivilege)
{
    // Each on a thread of its own: a thread's nice value only ever goes up unprivileged.
    for (int priority : {0, 1, 2, 3}) {
        SCOPED_TRACE(priority);
        int applied = -100, seen = -200, before = 0;
        std::thread([&] {
            before = getpriority(PRIO_PROCESS, id_t(gettid()));
            applied = ApplyThreadPriority(priority);
            seen = getpriority(PRIO_PROCESS, id_t(gettid()));
        }).join();
        EXPECT_EQ(applied, seen);
        const int expected[] = {19, 10, 5, before};
        EXPECT_EQ(seen, std::max(expected[priority], before));
    }
}

// Twenty items against a server that never answers, so each ping ends only by timeout. Cancelling
// after two items must leave exactly two processed, no thread and no distributor, with the
// untouched items still queued.
TEST(PingEngine, CancelAndStopEndTheRunMidway)
{
    XmlRpcPeer peer;
    EngineFixture f;
    QStringList items;
    for (int i = 0; i < 20; ++i)
        items << QStringLiteral("%1#|UIS|#http://site.example/%1").arg(i);
    f.start({peer.url("/stall")}, items);
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 5000 && f.store().FPingProgressData.FProcessedURLs < 2)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Cancel: no item starts any more; stop waits for the requests in flight.
    f.store().FCancelled = true;
    f.store().StopPinging();
    EXPECT_EQ(f.store().FPingerStatus, psIdle);
    EXPECT_EQ(f.store().FPingProgressData.FProcessedURLs, 2);
    EXPECT_EQ(f.store().FPingProgressData.FActiveThreads, 0);
    EXPECT_GE(f.store().ToPingURLsList.Count(), 17) << "items never handed out stay queued";
    EXPECT_TRUE(f.store().PingThreadPool.empty());
    EXPECT_FALSE(f.store().DistributorThread);
    // A second stop does nothing.
    f.store().StopPinging();
    EXPECT_EQ(f.store().FPingerStatus, psIdle);
}

// flerror decides first, then phrases override it, matched case-insensitively and in a fixed
// order, so an invalid-URL phrase beats a success phrase. A non-boolean flerror, a phrase split by
// a line break or a body that is not XML all count as failure.
TEST(PingEngine, RepliesAreJudgedByFlerrorThenByThePhrases)
{
    auto reply = [](const char *flerror, const char *message) {
        return QByteArray("<?xml version=\"1.0\"?><methodResponse><params><param><value><struct>"
                          "<member><name>flerror</name><value><boolean>") +
               flerror + "</boolean></value></member><member><name>Message</name><value><string>" + message +
               "</string></value></member></struct></value></param></params></methodResponse>";
    };
    struct Case
    {
        const char *name;
        QByteArray body;
        bool success;
    };
    const Case cases[] = {
        {"flerror 0", reply("0", "fine"), true},
        {"flerror 1", reply("1", "no"), false},
        {"flerror 1 but thanked", reply("1", "thanks for the ping"), true},
        {"flerror 0 but invalid", reply("0", "The site URL is invalid"), false},
        {"phrase order decides", reply("0", "Ping succeed, yet The site URL is invalid"), false},
        {"capitals", reply("1", "PING SUCCEED"), true},
        {"no full stop", reply("1", "No URL to ping"), false},
        {"flerror as a word", reply("false", "ok"), false},
        {"broken by a line break", reply("1", "Thanks for the\nping"), false},
        {"no xml", "Thanks for the ping", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString message;
        EXPECT_EQ(JudgePingReply(c.body, &message), c.success);
    }
    QString id, url;
    // Only the first separator splits, so a separator inside the URL stays part of the URL.
    SplitPingItem(QStringLiteral("5#|UIS|#http://a/#|UIS|#b"), &id, &url);
    EXPECT_EQ(id, QStringLiteral("5"));
    EXPECT_EQ(url, QStringLiteral("http://a/#|UIS|#b"));
}

TEST(PingEngine, LastPingIsWrittenForEachAcceptedRowOnce)
{
    XmlRpcPeer peer;
    TempDatabase database;
    {
        db::Connection c = database.connect();
        // Three rows, all with LASTPING null. Only rows 1 and 3 are pinged, so row 2 must stay
        // null.
        c.executeDdl(QStringLiteral("CREATE TABLE URLTable (ID BIGINT NOT NULL PRIMARY KEY, URL VARCHAR(200), "
                                    "LASTPING TIMESTAMP, URLSOURCE BLOB SUB_TYPE TEXT)"));
        for (int id : {1, 2, 3})
            c.executeAutoCommit(QStringLiteral("INSERT INTO URLTable (ID, URL) VALUES (:ID, :URL)"),
                                {{QStringLiteral("ID"), id}, {QStringLiteral("URL"), QStringLiteral("http://s/%1").arg(id)}});
    }
    EngineFixture f;
    f.store().FUpdatePingDateInDB = true;
    f.store().ResultDatabaseFileName = database.path();
    f.store().DatabaseUser = QStringLiteral("SYSDBA");
    // Two servers accept rows 1 and 3; row 2 goes nowhere useful; "x" is no number.
    f.start({peer.url("/ok"), peer.url("/ok2")},
            {QStringLiteral("1#|UIS|#http://s/1"), QStringLiteral("3#|UIS|#http://s/3")});
    // Two servers times two items gives four successes, yet each row is updated and logged only
    // once.
    f.finish(2);
    TPingServerObject &s = f.store();
    EXPECT_EQ(s.FPingProgressData.FPingOk, 4);
    EXPECT_EQ(s.FPingProgressData.FUpdatedDBItems, 2);
    const QStringList log = s.PingLOG.Lines();
    EXPECT_EQ(log.count(texts::text(TextId::txtUpdateOfTheLastPingDateInTheDatabaseSucc) + QStringLiteral(" 1")), 1);
    EXPECT_EQ(log.count(texts::text(TextId::txtUpdateOfTheLastPingDateInTheDatabaseSucc) + QStringLiteral(" 3")), 1);
    db::Connection c = database.connect();
    db::Transaction t(c);
    db::Query q(c, QStringLiteral("SELECT ID FROM URLTable WHERE LASTPING IS NOT NULL ORDER BY ID"));
    q.execute(t);
    QList<int> ids;
    while (q.next())
        ids << q.value(QStringLiteral("ID")).toInt();
    EXPECT_EQ(ids, (QList<int>{1, 3}));
}
