/*
 * Tests the crawler's writes into its result database through TDomainCrawler and TRowStatement,
 * reading every result back with db::Query. Crawl builds a crawler in a temporary directory with a
 * fixed start URL and start time, three threads, optional detail tables, and proxy, API key and
 * database password set to known secrets. It then lets PrepareFirebirdEmbeddedDB create the file,
 * and open() connects again with the crawler's own credentials. The tests call crawler methods
 * such as AddRootURLItem, UpdateStatistics, UpdateSettings and the list writers. They check the
 * schema, the start row and generator, the single statistics row, that no secret reaches the file,
 * that an existing file is refused, and that TRowStatement keeps each row's values apart.
 */
#include "crawler/domain_crawler.h"
#include "crawler/result_schema.h"
#include "crawler/url_rows.h"

#include "isql.h"
#include "support/temp_home.h"

#include "platform/db/database.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace ovl;

namespace {

// Distinct secret strings, so that the settings test can search the raw database file for each of
// them in UTF-8 and UTF-16 form.
const QString ProxySecret = QStringLiteral("Pr0xy-S3cret-pw");
const QString ApiKeySecret = QStringLiteral("ge0ip-API-key-7781");
const QString DbSecret = QStringLiteral("Db-Passw0rd-4411");

struct Crawl
{
    QTemporaryDir dir;
    TDomainCrawler c;

    // The same settings go to Reset and TakeStartSettings. Analyser mode, start URL, start time,
    // file name and pause are set afterwards and before PrepareFirebirdEmbeddedDB, which creates
    // the result file at FResultDataBaseFileName. details switches all five detail tables
    // together.
    explicit Crawl(bool details = false, const QString &name = QStringLiteral("crawl.db"))
    {
        TCrawlSettings s;
        s.FNumberOfThreads = 3;
        s.FUseProxySettings = true;
        s.FProxyServer = QStringLiteral("proxy.local");
        s.FProxyUserName = QStringLiteral("proxyuser");
        s.FProxyUserPassword = ProxySecret;
        s.FProxyServerPort = 3128;
        s.FGeoIpInfoApiKey = ApiKeySecret;
        s.ResultDBPassword = DbSecret;
        s.FCurrentUserAgent = QStringLiteral("Ovelmark test agent");
        s.SaveExtLinkTagInfoInDB = s.SaveExtMETATagInfoInDB = s.SaveExtHTagInfoInDB = details;
        s.SaveExtATagInfoInDB = s.SaveExtImageInfoInDB = details;
        c.Reset(true, s);
        c.TakeStartSettings(s);
        c.FAnalyserMode = amOvelmark;
        c.FAnalyseURL = QStringLiteral("http://example.org/");
        // A fixed start time lets the statistics test compare ANALYSISDATE exactly.
        c.FStartTime = QDateTime(QDate(2018, 3, 27), QTime(14, 5, 33));
        c.FResultDataBaseFileName = dir.filePath(name);
        // A pause of 0 ms keeps the tests from waiting on the database.
        c.FDatabasePauseMs = 0;
        c.PrepareFirebirdEmbeddedDB();
    }

    // Connects with the crawler's own ResultDBUserName and ResultDBPassword, so the test reads the
    // file under the same credentials the crawler used; each call opens a new connection.
    db::Connection open()
    {
        db::ConnectionOptions o;
        o.user = c.ResultDBUserName;
        o.password = c.ResultDBPassword;
        return db::Connection::open(c.FResultDataBaseFileName, o);
    }
};

// Reads COUNT(*) of the named table in a transaction of its own; the table name is appended to the
// SQL text exactly as given.
qint64 count(db::Connection &con, const QString &table)
{
    db::Transaction tr(con);
    db::Query q(con, QStringLiteral("SELECT COUNT(*) AS N FROM ") + table);
    q.execute(tr);
    EXPECT_TRUE(q.next());
    return q.getInt64(QStringLiteral("N"));
}

} // namespace

// Runs the same checks as for the isql-built file, here on the file the crawler created and wrote
// its start row into, so both ways of making the schema must agree with the table definitions.
TEST(ResultDatabase, CreatedFileHasTheSchemaFirebirdAccepts)
{
    for (bool details : {false, true}) {
        SCOPED_TRACE(details ? "details on" : "details off");
        Crawl crawl(details);
        crawl.c.AddRootURLItem();
        const QString path = crawl.c.FResultDataBaseFileName;

        QStringList expected;
        TSchemaOptions o;
        o.AnalyserMode = amOvelmark;
        o.SaveExtLinkTagInfoInDB = o.SaveExtMETATagInfoInDB = o.SaveExtHTagInfoInDB = details;
        o.SaveExtATagInfoInDB = o.SaveExtImageInfoInDB = details;
        for (const QString &n : ResultTableNames(o))
            expected << n.toUpper();
        EXPECT_EQ(expected.size(), details ? 17 : 12);
        expected.sort();
        EXPECT_EQ(test::listTables(path), expected);

        const QMap<QString, QStringList> columns = test::describeColumns(path);
        for (const QString &name : ResultTableNames(o)) {
            QStringList want;
            for (const TColumnDef &c : FindResultTable(name)->Columns)
                want << QString::fromLatin1(c.Name) + u' ' + QString::fromLatin1(c.Type).remove(QStringLiteral("PRIMARY KEY "));
            EXPECT_EQ(columns.value(name.toUpper()), want) << name.toStdString();
        }
        const test::ToolResult v = test::runGfixValidate(path);
        EXPECT_EQ(v.exitCode, 0) << v.output.toStdString();
        EXPECT_TRUE(v.output.trimmed().isEmpty()) << v.output.toStdString();
    }
}

TEST(ResultDatabase, StartRowIsOneAndTheGeneratorCountsOn)
{
    Crawl crawl;
    crawl.c.AddRootURLItem();
    // AddRootURLItem registers the start URL exactly once in ResultURLDictionary, gives it data
    // set ID 1 and counts it as added.
    ASSERT_EQ(crawl.c.ResultURLDictionary.count(crawl.c.FAnalyseURL), 1u);
    EXPECT_EQ(crawl.c.ResultURLDictionary.at(crawl.c.FAnalyseURL)->DataSetID, 1);
    EXPECT_EQ(crawl.c.FProgressData.FAdded, 1);

    db::Connection con = crawl.open();
    db::Transaction tr(con);
    db::Query start(con, QStringLiteral("SELECT ID, URL, RETRYCOUNT, HTTPSTATUS, TITLE, ENCODING, LASTUPDATED, ACOUNT "
                                        "FROM URLTable"));
    start.execute(tr);
    ASSERT_TRUE(start.next());
    EXPECT_EQ(start.getInt64(QStringLiteral("ID")), 1);
    EXPECT_EQ(start.getString(QStringLiteral("URL")), crawl.c.FAnalyseURL);
    EXPECT_EQ(start.getInt(QStringLiteral("RETRYCOUNT")), 1);
    EXPECT_EQ(start.getInt(QStringLiteral("HTTPSTATUS")), -1);
    EXPECT_EQ(start.getInt(QStringLiteral("ACOUNT")), -1);
    EXPECT_FALSE(start.isNull(QStringLiteral("TITLE")));     // '' rather than NULL
    EXPECT_TRUE(start.isNull(QStringLiteral("ENCODING")));   // stays empty until the first update
    // LASTUPDATED holds a fixed early date on the start row, not NULL.
    EXPECT_EQ(start.getDateTime(QStringLiteral("LASTUPDATED")).date(), QDate(1899, 12, 30));
    EXPECT_FALSE(start.next());
    start.close();

    db::Query ins(con, QStringLiteral("INSERT INTO URLTable (URL) VALUES (:URL) RETURNING ID"));
    // The generator went on from the start row, so the next two inserts get 2 and 3.
    for (qint64 want : {2, 3}) {
        ins.setString(QStringLiteral("URL"), QStringLiteral("http://example.org/%1").arg(want));
        ins.execute(tr);
        ASSERT_TRUE(ins.next());
        EXPECT_EQ(ins.getInt64(QStringLiteral("ID")), want);
    }
    // A row inserted with its own ID keeps it and does not move the generator.
    db::Query explicitId(con, QStringLiteral("INSERT INTO URLTable (ID, URL) VALUES (100, 'http://example.org/x')"));
    explicitId.execute(tr);
    ins.setString(QStringLiteral("URL"), QStringLiteral("http://example.org/4"));
    ins.execute(tr);
    ASSERT_TRUE(ins.next());
    EXPECT_EQ(ins.getInt64(QStringLiteral("ID")), 4);
    tr.commit();

    db::Transaction tr2(con);
    // The Identifier table holds one row naming the application and its vendor, read in a fresh
    // transaction after the commit.
    db::Query ident(con, QStringLiteral("SELECT APPLICATION, APPVENDOR FROM Identifier"));
    ident.execute(tr2);
    ASSERT_TRUE(ident.next());
    EXPECT_EQ(ident.getString(QStringLiteral("APPLICATION")), QStringLiteral("Ovelmark"));
    EXPECT_EQ(ident.getString(QStringLiteral("APPVENDOR")), QStringLiteral("Tenvoric"));
}

TEST(ResultDatabase, StatisticsRoundTripKeepsOneRow)
{
    Crawl crawl;
    TDomainCrawler &c = crawl.c;
    // Every counter gets a value of its own.
    qint64 n = 1;
    // TGlobalAnalysisCounters::Fields pairs each counter with its type and a member pointer of
    // that type. Int64 counters get 1000000000000 + n, so the first gets 1000000000001, every one
    // differs from the others, and each exceeds 32 bits. Doubles get 1234.5 and Int32 counters get
    // 2.
    for (const auto &f : TGlobalAnalysisCounters::Fields()) {
        switch (f.type) {
        case TGlobalAnalysisCounters::FieldType::Int64: c.FGlobalAnalysisData.*(f.i64) = 1000000000000LL + n; break;
        case TGlobalAnalysisCounters::FieldType::Double: c.FGlobalAnalysisData.*(f.dbl) = 1234.5; break;
        case TGlobalAnalysisCounters::FieldType::Int32: c.FGlobalAnalysisData.*(f.i32) = 2; break;
        }
        ++n;
    }
    c.FProgressData.FAdded = 11;
    c.FProgressData.FProcessed = 22;
    c.FProgressData.FAnalysed = 33;
    c.FNeededSeconds = 59;
    c.FRobotsExcludeList->Add(QStringLiteral("http://example.org/a/"));
    c.FRobotsExcludeList->Add(QStringLiteral("http://example.org/b/"));
    c.FRobotsIncludeList->Add(QStringLiteral("http://example.org/a/x"));

    // Two calls in a row: a row count of 1 below shows that the second call replaced the first row
    // instead of adding another.
    c.UpdateStatistics();
    c.FGlobalAnalysisData.FMETATAGS += 1; // the second stop writes the newer value
    c.UpdateStatistics();

    db::Connection con = crawl.open();
    EXPECT_EQ(count(con, QStringLiteral("StatisticsTable")), 1);
    db::Transaction tr(con);
    db::Query q(con, QStringLiteral("SELECT * FROM StatisticsTable"));
    q.execute(tr);
    ASSERT_TRUE(q.next());
    // The snapshot is taken after the increment, so the comparison holds only if the second call's
    // values were stored.
    const TGlobalAnalysisCounters want = c.FGlobalAnalysisData.Snapshot();
    int checked = 0;
    // StatisticsColumnField maps a column to its counter. Columns without one, such as ANALYSEURL,
    // are skipped here and checked one by one after the loop.
    for (const QString &col : FindResultTable(QStringLiteral("StatisticsTable"))->ColumnNames()) {
        const auto *f = StatisticsColumnField(col);
        if (!f)
            continue;
        ++checked;
        switch (f->type) {
        case TGlobalAnalysisCounters::FieldType::Int64:
            EXPECT_EQ(q.getInt64(col), want.*(f->i64)) << col.toStdString();
            break;
        case TGlobalAnalysisCounters::FieldType::Double:
            // Doubles are compared as floats within a few units in the last place, which allows
            // for rounding in the stored column.
            EXPECT_FLOAT_EQ(float(q.getDouble(col)), float(want.*(f->dbl))) << col.toStdString();
            break;
        case TGlobalAnalysisCounters::FieldType::Int32:
            EXPECT_EQ(q.getInt(col), want.*(f->i32)) << col.toStdString();
            break;
        }
    }
    // 188 columns have a counter behind them; a column that loses its mapping lowers this count.
    EXPECT_EQ(checked, 188);
    EXPECT_EQ(q.getString(QStringLiteral("ANALYSEURL")), c.FAnalyseURL);
    EXPECT_EQ(q.getDateTime(QStringLiteral("ANALYSISDATE")), c.FStartTime);
    EXPECT_EQ(q.getInt64(QStringLiteral("ADDEDCOUNT")), 11);
    EXPECT_EQ(q.getInt64(QStringLiteral("PROCESSEDCOUNT")), 22);
    EXPECT_EQ(q.getInt64(QStringLiteral("ANALYSEDCOUNT")), 33);
    EXPECT_EQ(q.getInt64(QStringLiteral("NEEDEDSECONDS")), 59);
    // Two exclude entries and one include entry were added above, so the counts are 2 and 1.
    EXPECT_EQ(q.getInt64(QStringLiteral("DISALLOWSTATEMENTSINROBOTSTXT")), 2);
    EXPECT_EQ(q.getInt64(QStringLiteral("ALLOWSTATEMENTSINROBOTSTXT")), 1);
}

TEST(ResultDatabase, FailedStatisticsInsertKeepsTheOldRowAndIsLogged)
{
    Crawl crawl;
    // Log mode, the database log switches and the log file name are all set before OpenLog opens
    // the log.
    crawl.c.FLOGMode = 1;
    crawl.c.FLogSwitches.FUseLOGDatabase = true;
    crawl.c.FLogSwitches.FUseLOGDatabaseInsert = true;
    crawl.c.FLogFileName = crawl.dir.filePath(QStringLiteral("crawl.log"));
    crawl.c.OpenLog(false);
    crawl.c.FGlobalAnalysisData.FHTMLFILES = 5;
    crawl.c.UpdateStatistics();
    // A start address longer than its column makes the insert fail.
    crawl.c.FAnalyseURL = QStringLiteral("http://example.org/") + QString(5000, u'a');
    crawl.c.FGlobalAnalysisData.FHTMLFILES = 6;
    // This call fails on the oversized start address. UpdateStatistics reports the failure in the
    // log rather than throwing, since the test goes on to read the log.
    crawl.c.UpdateStatistics();
    crawl.c.CloseLog();
    const QString log = QString::fromUtf8(test::readFile(crawl.c.FLogFileName));
    // Exactly one error line with code 100250 from the crawler is expected, for the one failed
    // insert.
    EXPECT_EQ(log.count(QStringLiteral(" - CoreEngine Error 100250 - [DOMAINCRAWLER] - ")), 1) << log.toStdString();

    db::Connection con = crawl.open();
    db::Transaction tr(con);
    db::Query q(con, QStringLiteral("SELECT HTMLFILES FROM StatisticsTable"));
    q.execute(tr);
    ASSERT_TRUE(q.next());
    // Still 5 and a single row: the failed write left the first row in place.
    EXPECT_EQ(q.getInt64(QStringLiteral("HTMLFILES")), 5);
    EXPECT_FALSE(q.next());
}

TEST(ResultDatabase, SettingsSnapshotKeepsNoSecret)
{
    Crawl crawl;
    TDomainCrawler &c = crawl.c;
    c.AddRootURLItem();
    c.UpdateSettings();
    // text/HTML and text/html differ only in case and count as one type, so three adds give two
    // rows in MimeTypeTable.
    c.FMimeTypeList->Add(QStringLiteral("text/HTML"));
    c.FMimeTypeList->Add(QStringLiteral("text/html"));
    c.FMimeTypeList->Add(QStringLiteral("image/png"));
    // The same excluded URL added twice is stored once.
    c.RobotsExcludeURLList->Add(QStringLiteral("http://example.org/private/a.html"));
    c.RobotsExcludeURLList->Add(QStringLiteral("http://example.org/private/a.html"));
    c.UpdateStatistics();
    c.WriteRobotsListsToDB();
    c.WriteMimeTypeListsToDB();

    {
        db::Connection con = crawl.open();
        EXPECT_EQ(count(con, QStringLiteral("SettingsTable")), 1);
        EXPECT_EQ(count(con, QStringLiteral("MimeTypeTable")), 2);
        EXPECT_EQ(count(con, QStringLiteral("RobotsExcludedURLsTable")), 1);
        EXPECT_EQ(count(con, QStringLiteral("RobotsIncludedURLsTable")), 0);
        db::Transaction tr(con);
        db::Query q(con, QStringLiteral("SELECT * FROM SettingsTable"));
        q.execute(tr);
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.getString(QStringLiteral("PROXYSERVER")), QStringLiteral("proxy.local"));
        EXPECT_EQ(q.getString(QStringLiteral("PROXYUSERNAME")), QStringLiteral("proxyuser"));
        EXPECT_EQ(q.getInt(QStringLiteral("PROXYSERVERPORT")), 3128);
        EXPECT_EQ(q.getInt(QStringLiteral("USEPROXYSERVER")), 1);
        // 2 is amOvelmark as stored in the column.
        EXPECT_EQ(q.getInt(QStringLiteral("ANALYSERMODE")), 2);
        EXPECT_EQ(q.getInt(QStringLiteral("MAXTHREADCOUNT")), 3);
        EXPECT_EQ(q.getString(QStringLiteral("USERAGENT")), QStringLiteral("Ovelmark test agent"));
        // The proxy password column holds an empty text, not NULL, and the API key is emptied too,
        // while proxy server, user and port are kept.
        EXPECT_FALSE(q.isNull(QStringLiteral("PROXYPASSWORD")));
        EXPECT_TRUE(q.getString(QStringLiteral("PROXYPASSWORD")).isEmpty());
        EXPECT_TRUE(q.getString(QStringLiteral("GEOIPINFOAPIKEY")).isEmpty());
    }
    // Reads the whole database file once the connection above is closed, and searches its bytes
    // for each secret.
    const QByteArray bytes = test::readFile(c.FResultDataBaseFileName);
    ASSERT_GT(bytes.size(), 0);
    for (const QString &secret : {ProxySecret, ApiKeySecret, DbSecret}) {
        EXPECT_FALSE(bytes.contains(secret.toUtf8())) << secret.toStdString();
        // The UTF-16 form uses the host's byte order with two bytes per QChar; e.g. the
        // 15-character proxy secret gives 30 bytes.
        const QByteArray utf16(reinterpret_cast<const char *>(secret.utf16()), secret.size() * 2);
        EXPECT_FALSE(bytes.contains(utf16)) << secret.toStdString();
    }
}

TEST(ResultDatabase, AnExistingFileIsNeverOverwritten)
{
    QTemporaryDir dir;
    // A file that exists cannot be created: the error reaches the caller.
    TDomainCrawler c;
    // Default settings are enough here; only the file name matters.
    c.Reset(true, TCrawlSettings{});
    c.FDatabasePauseMs = 0;
    c.FResultDataBaseFileName = dir.filePath(QStringLiteral("exists.db"));
    test::writeFile(c.FResultDataBaseFileName, "not a database");
    // PrepareFirebirdEmbeddedDB throws db::DbError instead of replacing the file, and leaves the
    // connection definition unregistered.
    EXPECT_THROW(c.PrepareFirebirdEmbeddedDB(), db::DbError);
    EXPECT_FALSE(c.FConnectionDefinition.Registered);
}

// Rows written through the statements kept per pattern of empty texts: each row stores
// its own values, also when a kept statement is used again after others.
TEST(RowStatement, EachRowStoresItsOwnValuesThroughTheKeptStatements)
{
    QTemporaryDir dir;
    db::Connection con = db::Connection::create(dir.filePath(QStringLiteral("rows.fdb")));
    con.executeDdl(QStringLiteral("CREATE TABLE T (ID INTEGER, A VARCHAR(100), B VARCHAR(100))"));
    {
        db::Transaction tx(con);
        // Rows 1 and 3 have no empty text while rows 2 and 4 leave A empty, so row 4 reuses the
        // statement kept for row 2 after row 3's statement was used.
        TRowStatement insert(con, QStringLiteral("T"), {QStringLiteral("ID"), QStringLiteral("A"), QStringLiteral("B")});
        insert.Execute(tx, {1, QStringLiteral("a1"), QStringLiteral("b1")});
        insert.Execute(tx, {2, QString(), QStringLiteral("b2")});
        insert.Execute(tx, {3, QStringLiteral("a3"), QStringLiteral("b3")});
        insert.Execute(tx, {4, QString(), QStringLiteral("b4")});
        // The key column ID comes last in each value list. Row 3 is updated with an empty B,
        // between two updates with no empty text.
        TRowStatement update(con, QStringLiteral("T"), {QStringLiteral("A"), QStringLiteral("B")}, QStringLiteral("ID"));
        update.Execute(tx, {QStringLiteral("x1"), QStringLiteral("y1"), 1});
        update.Execute(tx, {QStringLiteral("x3"), QString(), 3});
        update.Execute(tx, {QStringLiteral("x4"), QStringLiteral("y4"), 4});
        tx.commit();
    }
    db::Transaction tr(con);
    db::Query q(con, QStringLiteral("SELECT ID, A, B FROM T ORDER BY ID"));
    q.execute(tr);
    QStringList rows;
    while (q.next())
        rows << QStringLiteral("%1 %2 %3").arg(q.getInt64(0)).arg(q.getString(1), q.getString(2));
    // Row 2 keeps A empty from its insert, row 3 shows B emptied by its update, and the other
    // updates replace both texts.
    EXPECT_EQ(rows, QStringList({"1 x1 y1", "2  b2", "3 x3 ", "4 x4 y4"}));
}

// More patterns of empty texts than statements are kept: a pattern whose statement made
// room for another is prepared again, and every row still stores its own values.
TEST(RowStatement, PatternsBeyondTheKeptStatementsStoreTheirRowsToo)
{
    QTemporaryDir dir;
    db::Connection con = db::Connection::create(dir.filePath(QStringLiteral("many.fdb")));
    con.executeDdl(QStringLiteral(
        "CREATE TABLE T (ID INTEGER, A VARCHAR(20), B VARCHAR(20), C VARCHAR(20), D VARCHAR(20), E VARCHAR(20))"));
    const QStringList columns = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"),
                                 QStringLiteral("E")};
    // Rows 1..64 walk all 32 patterns twice, the second time backwards, so that most
    // statements are met again after others took their place.
    auto patternOf = [](int id) { return id <= 32 ? id - 1 : 64 - id; };
    // Bit c of the pattern makes column c an empty text; otherwise the text is r<id>c<column>. For
    // example, row 6 has pattern 5 (bits 0 and 2), which empties A and C and gives B the text
    // r6c1.
    auto value = [](int id, int column, int pattern) {
        return (pattern >> column) & 1 ? QString() : QStringLiteral("r%1c%2").arg(id).arg(column);
    };
    QStringList expected;
    {
        db::Transaction tx(con);
        TRowStatement insert(con, QStringLiteral("T"), QStringList{QStringLiteral("ID")} + columns);
        TRowStatement update(con, QStringLiteral("T"), columns, QStringLiteral("ID"));
        update.LeaveEmptyTexts({QStringLiteral("E")}); // one column is always assigned
        // All 64 rows start with five empty texts, so every non-empty text read back comes from
        // the update.
        for (int id = 1; id <= 64; ++id) {
            std::vector<QVariant> row{id};
            for (int c = 0; c < 5; ++c)
                row.push_back(QString());
            insert.Execute(tx, row);
        }
        for (int id = 1; id <= 64; ++id) {
            std::vector<QVariant> values;
            QStringList shown{QString::number(id)};
            for (int c = 0; c < 5; ++c) {
                values.push_back(value(id, c, patternOf(id)));
                shown << values.back().toString();
            }
            // The ID goes after the five texts as the key value of the update.
            values.push_back(id);
            update.Execute(tx, values);
            // The expected row is kept in the same |-joined form that the read-back loop builds.
            expected << shown.join(QLatin1Char('|'));
        }
        tx.commit();
    }
    db::Transaction tr(con);
    db::Query q(con, QStringLiteral("SELECT ID, A, B, C, D, E FROM T ORDER BY ID"));
    q.execute(tr);
    QStringList rows;
    while (q.next()) {
        QStringList shown{QString::number(q.getInt64(0))};
        for (int c = 1; c <= 5; ++c)
            shown << q.getString(c);
        rows << shown.join(QLatin1Char('|'));
    }
    EXPECT_EQ(rows, expected);
}
