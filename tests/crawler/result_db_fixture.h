/*
 * Creates result databases for tests and collects posted window messages. makeResultDatabase
 * creates a new file with the full schema. makeStoredCrawl builds on it: it reopens that file as
 * the same user, writes every row in one transaction, commits, and then sets the ID generator.
 * MessageLog owns a window handle tied to itself and records each WindowMessageEvent it receives;
 * take() delivers the queued ones first and then empties the list.
 */
#pragma once
// A result database with the full schema in a temporary folder, for the tests of
// the domain worker, the reload and the re-analysis.
#include "crawler/crawl_settings.h"
#include "crawler/result_schema.h"
#include "platform/db/database.h"

#include <QTemporaryDir>

namespace ovl::test {

// Every step from ResultSchemaSteps runs in order on a fresh connection, with every optional table
// switched on. The file is closed before its path is returned, so the caller can open it again.
inline QString makeResultDatabase(const QTemporaryDir &dir, const QString &name = QStringLiteral("result.db"))
{
    const QString path = dir.filePath(name);
    // Owned by the user the crawl's connections use, as a crawl's own file is.
    db::ConnectionOptions owner;
    // The owner name comes from a default-constructed TCrawlSettings, so the test follows whatever
    // default user the crawl settings carry.
    owner.user = TCrawlSettings{}.ResultDBUserName;
    db::Connection con = db::Connection::create(path, owner);
    TSchemaOptions o;
    o.AnalyserMode = amOvelmark;
    o.SaveExtLinkTagInfoInDB = o.SaveExtMETATagInfoInDB = o.SaveExtHTagInfoInDB = true;
    o.SaveExtATagInfoInDB = o.SaveExtImageInfoInDB = true;
    for (const TSchemaStep &step : ResultSchemaSteps(o))
        con.executeDdl(step.Sql);
    con.close();
    return path;
}

} // namespace ovl::test

#include "crawler/url_rows.h"
#include "platform/messages/window_messages.h"

#include <QCoreApplication>
#include <QObject>
#include <vector>

namespace ovl::test {

// A stored crawl of `urls` URL rows ("<start>p<i>"), the first `analysed` of them
// with STATUS 2, with its domain, settings, statistics, robots, MIME and
// Identifier rows.
inline QString makeStoredCrawl(const QTemporaryDir &dir, const QString &start, int urls, int analysed,
                               const QString &name = QStringLiteral("stored.db"))
{
    // The file gets the full schema first. It is then reopened as the same owner, because creating
    // a file and opening one are separate calls.
    const QString path = makeResultDatabase(dir, name);
    db::ConnectionOptions owner;
    owner.user = TCrawlSettings{}.ResultDBUserName;
    db::Connection con = db::Connection::open(path, owner);
    db::Transaction tx(con);
    // Each call prepares, binds and runs a statement inside the one transaction, so nothing is
    // visible until the commit below.
    auto run = [&](const QString &sql, const std::vector<std::pair<QString, QVariant>> &values = {}) {
        db::Query q(con, sql);
        for (const auto &[k, v] : values)
            q.setValue(k, v);
        q.execute(tx);
    };
    run(QStringLiteral("INSERT INTO DomainTable (DOMAINURL, HTTPSTATUS) VALUES (:U, 200)"), {{"U", start}});
    run(QStringLiteral("INSERT INTO Identifier (APPLICATION, APPVERSION, APPVENDOR, APPDEVELOPER) "
                       "VALUES ('Ovelmark', '1', 'Tenvoric', 'Tenvoric')"));
    run(QStringLiteral("INSERT INTO SettingsTable (ANALYSEURL, ANALYSERMODE, EXTIMGINFINDB, EXTATAGINFINDB, "
                       "STRIPOFFURLPARAMS, MAXURLSTOANALYSE, USEPROXYSERVER, PROXYSERVER, PROXYUSERNAME, "
                       "PROXYPASSWORD, PROXYSERVERPORT, HTTPCONRETRIES, USERAGENT, USEROBOTSEXCLUDELIST, "
                       "GEOIPINFOANALYSISDEPTH, GEOIPINFOAPIKEY, MAXTHREADCOUNT) VALUES (:U, 2, 1, -1, 0, 5000, 1, "
                       "'evil.proxy.test', 'mallory', 'hunter2', 3128, 4, 'StoredAgent', 1, 1, 'stolen-key', 99)"),
        {{"U", start}});
    run(QStringLiteral("INSERT INTO StatisticsTable (ANALYSEURL, ANALYSISDATE, ADDEDCOUNT, ANALYSEDCOUNT, "
                       "PROCESSEDCOUNT, NEEDEDSECONDS, METATAGS, IMGWITHALTTAG, CONTENTSOURCERATIOAVERAGE, "
                       "ANALYSISSTATUS) VALUES (:U, :D, 1, 1, 777, 4242, 5, 3, 12.5, 2)"),
        {{"U", start}, {"D", QDateTime(QDate(2023, 1, 2), QTime(3, 4, 5))}});
    // Four MIME rows, including one that differs from another only in letter case.
    for (const char *m : {"text/html", "TEXT/HTML", "image/png", ""})
        run(QStringLiteral("INSERT INTO MimeTypeTable (MIMETYPE) VALUES (:M)"), {{"M", QString::fromLatin1(m)}});
    run(QStringLiteral("INSERT INTO RobotsExcludeListTable (ORIGROBOTSENTRY, PREPAREDEXCLUDELISTITEM) "
                       "VALUES ('/private/', :P)"), {{"P", start + "private/"}});
    // The same robots entry is inserted a second time, so the table holds a duplicate pair.
    run(QStringLiteral("INSERT INTO RobotsExcludeListTable (ORIGROBOTSENTRY, PREPAREDEXCLUDELISTITEM) "
                       "VALUES ('/private/', :P)"), {{"P", start + "private/"}});
    run(QStringLiteral("INSERT INTO RobotsExcludedUrlsTable (EXCLUDEDURL) VALUES (:P)"),
        {{"P", start + "private/a.html"}});
    {
        db::Query q(con, PlaceholderInsertSql());
        for (int i = 1; i <= urls; ++i) {
            // Row 1 is the start address itself and row i is start plus "p<i>". For a start ending
            // in "/", row 3 is ".../p3".
            BindPlaceholderRow(q, i, i == 1 ? start : start + QStringLiteral("p%1").arg(i));
            q.execute(tx);
        }
    }
    // With urls = 5 and analysed = 3, IDs 1 to 3 get STATUS 2 and HTTP status 200, and IDs 4 and 5
    // get STATUS 0.
    run(QStringLiteral("UPDATE URLTable SET STATUS = 2, HTTPSTATUS = 200 WHERE ID <= :N"), {{"N", analysed}});
    run(QStringLiteral("UPDATE URLTable SET STATUS = 0 WHERE ID > :N"), {{"N", analysed}});
    tx.commit();
    // The generator is set to the last ID used, after the commit, so the next ID taken from it
    // continues at urls + 1.
    con.executeDdl(QStringLiteral("SET GENERATOR genID TO %1").arg(urls));
    con.close();
    return path;
}

// Collects the window messages posted to it.
class MessageLog : public QObject
{
public:
    std::vector<int> messages;
    HWND handle() const { return m_handle.handle(); }
    // sendPostedEvents(this) first delivers messages still queued for this object, so anything
    // posted before the call is included. exchange then leaves the list empty for the next take().
    std::vector<int> take()
    {
        QCoreApplication::sendPostedEvents(this);
        return std::exchange(messages, {});
    }

protected:
    bool event(QEvent *e) override
    {
        if (e->type() == WindowMessageEvent::eventType()) {
            // Only events of the window-message type are recorded; every other event goes to the
            // normal QObject handling.
            messages.push_back(static_cast<WindowMessageEvent *>(e)->message);
            return true;
        }
        return QObject::event(e);
    }

private:
    // Constructed with this object, so it is tied to this log. It is declared after messages, and
    // members are initialised in declaration order.
    WindowHandle m_handle{this};
};

} // namespace ovl::test
