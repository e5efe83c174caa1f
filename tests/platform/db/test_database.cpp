// The Firebird layer against real database files of the embedded engine.
#include "platform/db/database.h"
#include "support/temp_database.h"
#include "support/temp_home.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <atomic>
#include <limits>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <thread>

using namespace ovl::db;
using ovl::test::TempDatabase;

namespace {

// Runs f and returns the DbError it throws; fails the test when it throws none.
template <typename F>
DbError expectDbError(F &&f)
{
    // Only DbError is caught here; any other exception type leaves the lambda and gtest reports it
    // as an uncaught exception in the test.
    try {
        f();
    } catch (const DbError &e) {
        return e;
    }
    ADD_FAILURE() << "no DbError thrown";
    // After the failure is recorded, an empty-message DbError is returned so callers can still
    // call message() and the code getters without a separate branch; their own checks on the text
    // then fail as well.
    return DbError(QString());
}

// Returns column 0 of the first row as a 64-bit integer. Callers therefore use it for COUNT(*) and
// also for single values such as MAX(ID), SUM(A) or a plain column value. The read-only snapshot
// transaction is never committed and ends when t leaves scope.
qint64 countRows(Connection &c, const QString &sqlCount)
{
    Transaction t(c, {Isolation::Snapshot, true, -1});
    Query q(c, sqlCount);
    q.execute(t);
    // EXPECT instead of ASSERT because gtest's ASSERT_* macros compile only in functions returning
    // void; when no row arrives, getInt64 is still called on the empty cursor.
    EXPECT_TRUE(q.next());
    return q.getInt64(0);
}

// Schema shared by the statement and thread tests: the trigger below fills ID from genID whenever
// an insert leaves ID NULL.
const char *const kUrlTable = "CREATE TABLE URLTable (ID BIGINT PRIMARY KEY NOT NULL, STATUS SMALLINT, URL BLOB SUB_TYPE TEXT)";
// The trailing semicolons are kept in these texts; the tests hand them to executeDdl as they
// stand.
const char *const kGenerator = "CREATE GENERATOR genID;";
const char *const kSetGenerator = "SET GENERATOR genID TO 0;";
// Only the semicolon after END ends the statement; the one inside the PSQL body must survive,
// which the stripStatementEnd check below depends on.
const char *const kTrigger =
    "CREATE TRIGGER trigID FOR URLTable ACTIVE BEFORE INSERT POSITION 0 AS BEGIN IF (NEW.ID IS NULL) "
    "THEN NEW.ID = GEN_ID(genID, 1); END;";

} // namespace

// ---------------------------------------------------------------------------------
// SQL text handling (no engine)

TEST(DbSqlText, NamedParametersBecomePositions)
{
    // Each case gives the input SQL, the expected rewritten SQL and the positions list: one entry
    // per '?' in order, the upper-cased name for a named parameter and an empty string for a '?'
    // that was already positional.
    struct Case { const char *in; const char *out; QStringList names; };
    // Traced example: ':v' and ':V' both become V, so names fold to upper case and a repeat gets
    // its own position. Colons inside single quotes, double-quoted identifiers, line and block
    // comments and q'{...}' literals stay as text; ': a' with a space is no parameter; an unclosed
    // quote leaves the rest of the text alone.
    const Case cases[] = {
        {"SELECT * FROM T WHERE A = :a AND B = :B_2", "SELECT * FROM T WHERE A = ? AND B = ?", {"A", "B_2"}},
        {"UPDATE T SET X = :v WHERE Y = :V", "UPDATE T SET X = ? WHERE Y = ?", {"V", "V"}},
        {"INSERT INTO T VALUES (':no', :yes)", "INSERT INTO T VALUES (':no', ?)", {"YES"}},
        {"SELECT 'it''s :no' FROM T WHERE X=:x", "SELECT 'it''s :no' FROM T WHERE X=?", {"X"}},
        {"SELECT \"a:b\" FROM T -- :no\nWHERE A=:a", "SELECT \"a:b\" FROM T -- :no\nWHERE A=?", {"A"}},
        {"SELECT /* :no */ 1 FROM T WHERE A=:a$1", "SELECT /* :no */ 1 FROM T WHERE A=?", {"A$1"}},
        {"SELECT q'{x :no '}' FROM T WHERE A=:a", "SELECT q'{x :no '}' FROM T WHERE A=?", {"A"}},
        {"SELECT ? FROM T WHERE A=:a", "SELECT ? FROM T WHERE A=?", {"", "A"}},
        {"SELECT '12:30' FROM T WHERE A = : a", "SELECT '12:30' FROM T WHERE A = : a", {}},
        {"SELECT 'open :no", "SELECT 'open :no", {}},
        // Procedural bodies keep their own ":variables".
        {"EXECUTE BLOCK (N INT = ?) RETURNS (R INT) AS BEGIN R = :N; SUSPEND; END",
         "EXECUTE BLOCK (N INT = ?) RETURNS (R INT) AS BEGIN R = :N; SUSPEND; END", {""}},
        {" /* x */ create trigger T for X before insert as begin new.a = :b; end",
         " /* x */ create trigger T for X before insert as begin new.a = :b; end", {}},
    };
    // Streaming c.in after each check names the failing case in the test output.
    for (const Case &c : cases) {
        const TranslatedSql t = translateNamedParameters(QString::fromUtf8(c.in));
        EXPECT_EQ(t.sql, QString::fromUtf8(c.out)) << c.in;
        EXPECT_EQ(t.positions, c.names) << c.in;
    }
}

// stripStatementEnd is expected to trim surrounding whitespace and one final semicolon only,
// keeping the semicolons inside a trigger body.
TEST(DbSqlText, StatementEndAndRemoteNames)
{
    EXPECT_EQ(stripStatementEnd(QStringLiteral("  CREATE GENERATOR genID; \n")), QStringLiteral("CREATE GENERATOR genID"));
    EXPECT_EQ(stripStatementEnd(QString::fromUtf8(kTrigger)),
              QStringLiteral("CREATE TRIGGER trigID FOR URLTable ACTIVE BEFORE INSERT POSITION 0 AS BEGIN IF (NEW.ID IS NULL) "
                             "THEN NEW.ID = GEN_ID(genID, 1); END"));

    const std::pair<const char *, bool> names[] = {
        {"/home/u/Documents/results/site_1-2-2024.db", false},
        {"relative/file.fdb", false},
        {"./a:b.fdb", false},
        {"results/a:b.fdb", false},
        {"dbserver:/data/crawl.fdb", true},
        {"127.0.0.1/3051:/data/crawl.fdb", true},
        {"inet://dbserver/data/crawl.fdb", true},
        {"dbserver:crawl", true},
    };
    for (const auto &[name, remote] : names)
        EXPECT_EQ(isRemoteDatabaseName(QString::fromUtf8(name)), remote) << name;
}

// ---------------------------------------------------------------------------------
// The engine's own configuration

TEST(DbEngine, RunsFromPrivateConfiguration)
{
    // The second call checks the function can run twice; the checks below look at the state the
    // calls leave.
    initEmbeddedEngine();
    initEmbeddedEngine();   // a second call changes nothing
    const QString root = embeddedEngineRoot();
    ASSERT_FALSE(root.isEmpty());
    // The FIREBIRD variable must hold the private root in the file system's encoding, as
    // QFile::encodeName produces it, so the engine takes its configuration from this root.
    EXPECT_EQ(qgetenv("FIREBIRD"), QFile::encodeName(root));
    QFile conf(root + QStringLiteral("/firebird.conf"));
    ASSERT_TRUE(conf.open(QIODevice::ReadOnly));
    const QByteArray text = conf.readAll();
    // Each setting is matched with a newline on both sides, so it has to be a whole line of its
    // own, not a longer or commented variant; a setting on the file's very first line would not
    // match.
    EXPECT_TRUE(text.contains("\nProviders = Engine12\n"));
    EXPECT_TRUE(text.contains("\nExternalFileAccess = None\n"));
    EXPECT_TRUE(text.contains("\nUdfAccess = None\n"));
    EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("/plugins/libEngine12.so")));

    // FIREBIRD_LOCK names the lock folder; a zero result of mode & 077 means no permission bits at
    // all for group or others.
    struct stat st{};
    const QByteArray lock = qgetenv("FIREBIRD_LOCK");
    ASSERT_EQ(::stat(lock.constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u) << "lock folder open to others";
    // The folder holding the engine root must belong to the running user and also be closed to
    // group and others.
    ASSERT_EQ(::stat(QFile::encodeName(QFileInfo(root).absolutePath()).constData(), &st), 0);
    EXPECT_EQ(st.st_uid, ::getuid());
    EXPECT_EQ(st.st_mode & 077, 0u);
}

TEST(DbEngine, ExternalFilesAndUdfsAreRefused)
{
    TempDatabase db;
    Connection c = db.connect();
    const QString outside = db.folder() + QStringLiteral("/outside.txt");
    // The file sits in the test database's own folder, so only the external-file setting can stop
    // the read.
    ovl::test::writeFile(outside, "0123456789\n");
    // The statement is built by the test; file names from outside never go into SQL.
    const DbError ext = expectDbError([&] {
        c.executeDdl(QStringLiteral("CREATE TABLE EXT EXTERNAL FILE '%1' (A CHAR(10))").arg(outside));
        countRows(c, QStringLiteral("SELECT COUNT(*) FROM EXT"));
    });
    EXPECT_TRUE(ext.message().contains(QLatin1String("not allowed"), Qt::CaseInsensitive)) << ext.what();

    // Same pattern for a UDF: either the declaration or the call may fail; only a nonzero engine
    // code is required, not a particular text.
    const DbError udf = expectDbError([&] {
        c.executeDdl(QStringLiteral("DECLARE EXTERNAL FUNCTION ABS_UDF DOUBLE PRECISION RETURNS DOUBLE PRECISION BY VALUE "
                                    "ENTRY_POINT 'IB_UDF_abs' MODULE_NAME 'ib_udf'"));
        countRows(c, QStringLiteral("SELECT ABS_UDF(-1) FROM RDB$DATABASE"));
    });
    EXPECT_NE(udf.gdsCode(), 0);
}

// ---------------------------------------------------------------------------------
// Column types

TEST(DbTypes, EveryResultColumnTypeRoundTrips)
{
    TempDatabase db;
    Connection c = db.connect();
    // Thirteen columns, one per type checked below; the order matters, because fieldName(12) must
    // be BB and fieldIndex("vu") must be 7.
    c.executeDdl(QStringLiteral(
        "CREATE TABLE ALLTYPES (S SMALLINT, I INTEGER, B BIGINT, F FLOAT, D DOUBLE PRECISION, "
        "VA VARCHAR(4000) CHARACTER SET ASCII, VN VARCHAR(100) CHARACTER SET NONE, "
        "VU VARCHAR(10) CHARACTER SET UTF8, CH CHAR(10), TS TIMESTAMP, DT DATE, "
        "TB BLOB SUB_TYPE TEXT, BB BLOB);"));

    // A 1 MB text with characters of 1 to 4 bytes in UTF-8, and every byte value.
    QString bigText;
    // The loop appends whole patterns until at least 1 MiB of UTF-8 is reached, so the text may
    // pass 1 MiB by less than one pattern; the pattern's UTF-8 size is recomputed each round.
    const QString pattern = QString::fromUtf8("Grüße, Ελλάδα – 日本語 😀 line\r\n");
    for (qsizetype bytes = 0; bytes < 1024 * 1024; bytes += pattern.toUtf8().size())
        bigText += pattern;
    // 300 rounds of 0..255 give 76,800 bytes with every byte value, NUL included, appearing 300
    // times.
    QByteArray binary;
    for (int round = 0; round < 300; ++round)
        for (int v = 0; v < 256; ++v)
            binary.append(char(v));
    // The timestamp carries milliseconds, so the round trip also checks sub-second precision.
    const QDateTime stamp(QDate(2024, 2, 29), QTime(23, 59, 58, 123));
    const QDate day(1899, 12, 30);
    // Exactly fills VA's declared 4000 characters.
    const QString longAscii = QString(4000, QLatin1Char('x'));

    Query ins(c, QStringLiteral("INSERT INTO ALLTYPES VALUES (:S, :I, :B, :F, :D, :VA, :VN, :VU, :CH, :TS, :DT, :TB, :BB)"));
    // One name per placeholder; all thirteen here are distinct.
    EXPECT_EQ(ins.parameterNames().size(), 13);
    {
        Transaction t(c);
        // The lower-case 's' binds :S, so binding names are matched without regard to case; -32768
        // and the qint32 minimum sit at the bottom of each column's range.
        ins.setInt(QStringLiteral("s"), -32768);
        ins.setInt(QStringLiteral("I"), std::numeric_limits<qint32>::min());
        ins.setInt64(QStringLiteral("B"), std::numeric_limits<qint64>::max());
        // 0.15625 is 5/32, exactly representable in single precision, so the exact EXPECT_EQ after
        // reading the FLOAT column back holds; 1/3 goes to the DOUBLE column, where nothing
        // narrows it.
        ins.setDouble(QStringLiteral("F"), 0.15625);
        ins.setDouble(QStringLiteral("D"), 1.0 / 3.0);
        ins.setString(QStringLiteral("VA"), longAscii);
        ins.setString(QStringLiteral("VN"), QStringLiteral("plain"));
        ins.setString(QStringLiteral("VU"), QString::fromUtf8("ÄÖÜ日本😀éèê"));
        ins.setString(QStringLiteral("CH"), QStringLiteral("abc"));
        ins.setDateTime(QStringLiteral("TS"), stamp);
        ins.setDate(QStringLiteral("DT"), day);
        ins.setString(QStringLiteral("TB"), bigText);
        ins.setBytes(QStringLiteral("BB"), binary);
        ins.execute(t);
        // One row per execute of a plain INSERT.
        EXPECT_EQ(ins.rowsAffected(), 1);

        // The other ends of the ranges, an empty text BLOB, then a row of NULLs.
        ins.setValue(QStringLiteral("S"), 32767);
        ins.setValue(QStringLiteral("I"), std::numeric_limits<qint32>::max());
        ins.setValue(QStringLiteral("B"), std::numeric_limits<qint64>::min());
        ins.setValue(QStringLiteral("F"), -2.5);
        ins.setValue(QStringLiteral("D"), -1e300);
        ins.setValue(QStringLiteral("VA"), QString());
        ins.setValue(QStringLiteral("TB"), QString());
        ins.setValue(QStringLiteral("BB"), QByteArray());
        ins.setValue(QStringLiteral("TS"), QDateTime(QDate(1, 1, 1), QTime(0, 0)));
        ins.setValue(QStringLiteral("DT"), QDate(9999, 12, 31));
        ins.execute(t);

        // clearBindings sets every parameter to NULL, so this third execute inserts the all-NULL
        // row.
        ins.clearBindings();
        ins.execute(t);
        t.commit();
    }

    // ORDER BY S NULLS LAST gives the rows as -32768, 32767, then the NULL row, the order the
    // three blocks below read them in.
    Transaction t(c, {Isolation::Snapshot, true, -1});
    Query q(c, QStringLiteral("SELECT * FROM ALLTYPES ORDER BY S NULLS LAST"));
    q.execute(t);
    ASSERT_EQ(q.fieldCount(), 13);
    EXPECT_EQ(q.fieldName(12), QStringLiteral("BB"));
    // Lookup by name ignores case and an unknown name yields -1 instead of throwing, unlike the
    // getters, which throw for a missing column.
    EXPECT_EQ(q.fieldIndex(QStringLiteral("vu")), 7);
    EXPECT_EQ(q.fieldIndex(QStringLiteral("nope")), -1);

    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.getInt(QStringLiteral("s")), -32768);
    EXPECT_EQ(q.getInt(QStringLiteral("I")), std::numeric_limits<qint32>::min());
    EXPECT_EQ(q.getInt64(QStringLiteral("B")), std::numeric_limits<qint64>::max());
    EXPECT_EQ(q.getDouble(QStringLiteral("F")), 0.15625);
    EXPECT_EQ(q.getDouble(QStringLiteral("D")), 1.0 / 3.0);
    EXPECT_EQ(q.getString(QStringLiteral("VA")), longAscii);
    EXPECT_EQ(q.getString(QStringLiteral("VN")), QStringLiteral("plain"));
    EXPECT_EQ(q.getString(QStringLiteral("VU")), QString::fromUtf8("ÄÖÜ日本😀éèê"));
    EXPECT_EQ(q.getString(QStringLiteral("CH")), QStringLiteral("abc"));
    EXPECT_EQ(q.getDateTime(QStringLiteral("TS")), stamp);
    EXPECT_EQ(q.getDate(QStringLiteral("DT")), day);
    const QString readText = q.getString(QStringLiteral("TB"));
    EXPECT_EQ(readText.size(), bigText.size());
    // EXPECT_TRUE on == rather than EXPECT_EQ, so a failure does not print a megabyte of text; the
    // size check above gives the readable part.
    EXPECT_TRUE(readText == bigText);
    const QByteArray readBinary = q.getBytes(QStringLiteral("BB"));
    EXPECT_EQ(readBinary.size(), binary.size());
    EXPECT_TRUE(readBinary == binary);
    // The BLOB subtype decides the variant: a plain BLOB comes back as QByteArray, a text BLOB as
    // QString.
    EXPECT_EQ(q.value(QStringLiteral("BB")).typeId(), QMetaType::QByteArray);
    EXPECT_EQ(q.value(QStringLiteral("TB")).typeId(), QMetaType::QString);
    EXPECT_FALSE(q.isNull(QStringLiteral("TB")));

    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.getInt(QStringLiteral("S")), 32767);
    EXPECT_EQ(q.getInt(QStringLiteral("I")), std::numeric_limits<qint32>::max());
    EXPECT_EQ(q.getInt64(QStringLiteral("B")), std::numeric_limits<qint64>::min());
    EXPECT_EQ(q.getDouble(QStringLiteral("F")), -2.5);
    EXPECT_EQ(q.getDouble(QStringLiteral("D")), -1e300);
    EXPECT_EQ(q.getDateTime(QStringLiteral("TS")), QDateTime(QDate(1, 1, 1), QTime(0, 0)));
    EXPECT_EQ(q.getDate(QStringLiteral("DT")), QDate(9999, 12, 31));
    // Empty texts and BLOBs are empty, not NULL.
    for (const char *name : {"VA", "TB", "BB"}) {
        EXPECT_FALSE(q.isNull(QString::fromLatin1(name))) << name;
        // getBytes is used on the VARCHAR and text BLOB columns as well, giving their raw bytes.
        EXPECT_TRUE(q.getBytes(QString::fromLatin1(name)).isEmpty()) << name;
    }

    ASSERT_TRUE(q.next());
    // In the row written after clearBindings every column is NULL and value() returns an invalid
    // QVariant.
    for (int i = 0; i < q.fieldCount(); ++i) {
        EXPECT_TRUE(q.isNull(i)) << q.fieldName(i).toStdString();
        EXPECT_FALSE(q.value(i).isValid());
    }
    // Typed getters on NULL return defaults instead of throwing: 0, a null QString and an invalid
    // QDateTime.
    EXPECT_EQ(q.getInt64(QStringLiteral("B")), 0);
    EXPECT_EQ(q.getString(QStringLiteral("TB")), QString());
    EXPECT_FALSE(q.getDateTime(QStringLiteral("TS")).isValid());
    // next() past the end keeps returning false on repeated calls.
    EXPECT_FALSE(q.next());
    EXPECT_FALSE(q.next());
}

// Short values reach BLOB columns as VARCHARs the engine converts, long ones as BLOBs
// written in segments; one prepared statement switches between the two as the values
// change, and every value comes back as it went in.
TEST(DbTypes, ShortAndLongValuesIntoBlobColumnsRoundTrip)
{
    TempDatabase db;
    Connection c = db.connect();
    c.executeDdl(QStringLiteral("CREATE TABLE BL (ID INTEGER, TB BLOB SUB_TYPE TEXT, BB BLOB)"));

    const QString unicode = QString::fromUtf8("Grüße – 日本語 😀 ");
    // Appends whole pieces until the UTF-8 size reaches the target, so the result may pass it by
    // part of a piece; with the one-byte "x" piece it is exact, e.g. 32766 bytes.
    auto repeated = [](const QString &piece, qsizetype bytes) {
        QString s;
        while (s.toUtf8().size() < bytes)
            s += piece;
        return s;
    };
    // i*7 % 256 repeats every 256 bytes and, since 7 and 256 share no factor, covers every byte
    // value once per 256.
    auto bytesOf = [](qsizetype n) {
        QByteArray b;
        for (qsizetype i = 0; i < n; ++i)
            b.append(char(i * 7 % 256));
        return b;
    };
    struct Case { QString text; QByteArray bytes; };
    // Each case's vector index becomes its row ID, so every row read back is matched to the case
    // that wrote it.
    const std::vector<Case> cases = {
        {QStringLiteral("short"), bytesOf(10)},
        {repeated(unicode, 200 * 1024), bytesOf(100 * 1024)},   // long: segmented
        {unicode, QByteArray("\0\x01\xff", 3)},                     // short again after long
        {repeated(unicode, 32000), bytesOf(32765)},                 // just under the limit
        {repeated(QStringLiteral("x"), 32766), bytesOf(32766)},     // just over it
        {QString(), QByteArray()},                                   // empty, not NULL
        {repeated(unicode, 5000), bytesOf(70000)},                  // short text, long bytes
    };
    Query ins(c, QStringLiteral("INSERT INTO BL (ID, TB, BB) VALUES (:ID, :TB, :BB)"));
    {
        Transaction t(c);
        // Only ID, TB and BB are rebound per row; all rows go into one transaction committed after
        // the cross-typed row.
        for (size_t i = 0; i < cases.size(); ++i) {
            ins.setInt(QStringLiteral("ID"), int(i));
            ins.setString(QStringLiteral("TB"), cases[i].text);
            ins.setBytes(QStringLiteral("BB"), cases[i].bytes);
            ins.execute(t);
        }
        // Text given as bytes and bytes given as text still reach the columns.
        ins.setInt(QStringLiteral("ID"), 100);
        ins.setBytes(QStringLiteral("TB"), QByteArray("raw text"));
        ins.setString(QStringLiteral("BB"), QStringLiteral("abc"));
        ins.execute(t);
        t.commit();
    }

    // A read-only ReadCommitted transaction is enough for reading the rows back.
    Transaction t(c, {Isolation::ReadCommitted, true, -1});
    Query sel(c, QStringLiteral("SELECT ID, TB, BB FROM BL ORDER BY ID"));
    sel.execute(t);
    size_t seen = 0;
    while (sel.next()) {
        const int id = sel.getInt(QStringLiteral("ID"));
        // Row 100 is the cross-typed one; it is checked separately and not counted in seen.
        if (id == 100) {
            EXPECT_EQ(sel.getString(QStringLiteral("TB")), QStringLiteral("raw text"));
            EXPECT_EQ(sel.getBytes(QStringLiteral("BB")), QByteArray("abc"));
            continue;
        }
        // Guards the index into cases before it is used below.
        ASSERT_LT(size_t(id), cases.size());
        EXPECT_FALSE(sel.isNull(QStringLiteral("TB"))) << id;
        EXPECT_EQ(sel.getString(QStringLiteral("TB")), cases[size_t(id)].text) << id;
        EXPECT_EQ(sel.getBytes(QStringLiteral("BB")), cases[size_t(id)].bytes) << id;
        ++seen;
    }
    // The count must equal the number of cases, so no case row went missing.
    EXPECT_EQ(seen, cases.size());
}

TEST(DbTypes, ValuesThatDoNotFitAreErrors)
{
    TempDatabase db;
    Connection c = db.connect();
    // Each column has its own limit: ASCII only, the SMALLINT range, and five characters.
    c.executeDdl(QStringLiteral("CREATE TABLE T (A VARCHAR(10) CHARACTER SET ASCII, N SMALLINT, V VARCHAR(5))"));
    struct Case { const char *column; QVariant value; };
    // 40000 is above SMALLINT's 32767 and "too long" has 8 characters for a VARCHAR(5).
    const Case cases[] = {
        {"A", QString::fromUtf8("Grüße")},         // not ASCII
        {"N", 40000},                              // beyond SMALLINT
        {"V", QStringLiteral("too long")},         // beyond the length
        {"V", QString(40000, QLatin1Char('x'))},   // beyond any VARCHAR message
    };
    for (const Case &cs : cases) {
        const DbError e = expectDbError([&] {
            // The column name comes from the fixed case table; the value always goes through the
            // single parameter :X.
            c.executeAutoCommit(QStringLiteral("INSERT INTO T (%1) VALUES (:X)").arg(QLatin1String(cs.column)),
                                {{QStringLiteral("X"), cs.value}});
        });
        EXPECT_FALSE(e.message().isEmpty()) << cs.column;
    }
    // No failed auto-commit insert may leave a row behind, so the table stays empty.
    EXPECT_EQ(countRows(c, QStringLiteral("SELECT COUNT(*) FROM T")), 0);
}

// ---------------------------------------------------------------------------------
// Statements, parameters, transactions

TEST(DbStatements, GeneratorTriggerDdlAndReturningId)
{
    TempDatabase db;
    Connection c = db.connect();
    // ASSERT_NO_THROW stops the test at the first DDL that fails and prints its text.
    for (const char *ddl : {kUrlTable, "CREATE UNIQUE INDEX IDX_ID ON URLTable(ID);", kGenerator, kSetGenerator, kTrigger})
        ASSERT_NO_THROW(c.executeDdl(QString::fromUtf8(ddl))) << ddl;

    // RETURNING ID gives the insert one result row holding the generated key.
    Query ins(c, QStringLiteral("INSERT INTO URLTable (STATUS, URL) VALUES (:STATUS, :URL) RETURNING ID"));
    Query insWithId(c, QStringLiteral("INSERT INTO URLTable (ID, STATUS, URL) VALUES (:ID, 0, :URL)"));
    Transaction t(c);
    ins.setInt(QStringLiteral("STATUS"), 0);
    ins.setString(QStringLiteral("URL"), QStringLiteral("https://example.org/"));
    ins.execute(t);
    EXPECT_EQ(ins.getInt64(QStringLiteral("ID")), 1);   // ready without next()
    // After the direct read, next() still yields that row once and then false, so callers may use
    // either style.
    EXPECT_TRUE(ins.next());
    EXPECT_EQ(ins.getInt64(QStringLiteral("id")), 1);
    EXPECT_FALSE(ins.next());

    ins.setString(QStringLiteral("URL"), QStringLiteral("https://example.org/a"));
    ins.execute(t);
    ASSERT_TRUE(ins.next());
    // genID was set to 0 and every trigger firing adds 1, so the first two generated IDs are 1 and
    // 2.
    EXPECT_EQ(ins.getInt64(QStringLiteral("ID")), 2);

    // An explicit ID is kept and does not move the generator.
    insWithId.setInt64(QStringLiteral("ID"), 100);
    insWithId.setString(QStringLiteral("URL"), QStringLiteral("https://example.org/b"));
    insWithId.execute(t);
    // Still gets 3: the trigger calls GEN_ID only when NEW.ID is NULL, so the explicit 100 did not
    // advance genID.
    ins.execute(t);
    EXPECT_EQ(ins.getInt64(QStringLiteral("ID")), 3);
    t.commit();

    // countRows returns the first column, so this reads MAX(ID) and shows the explicit 100 was
    // committed.
    EXPECT_EQ(countRows(c, QStringLiteral("SELECT MAX(ID) FROM URLTable")), 100);
    // The same DDL on a file that has it already is an error with the engine's text.
    const DbError e = expectDbError([&] { c.executeDdl(QString::fromUtf8(kGenerator)); });
    // Matched case-insensitively, since the engine may report the unquoted name in another case.
    EXPECT_TRUE(e.message().contains(QLatin1String("GENID"), Qt::CaseInsensitive)) << e.what();
}

TEST(DbStatements, NamedParametersTwiceAndColonsInLiterals)
{
    TempDatabase db;
    Connection c = db.connect();
    c.executeDdl(QStringLiteral("CREATE TABLE T (A INTEGER, B INTEGER, S VARCHAR(50))"));
    c.executeAutoCommit(QStringLiteral("INSERT INTO T VALUES (:V, :v, ':NOTAPARAM -- :x /* :y */')"),
                        {{QStringLiteral("V"), 7}});
    // The trailing "-- :Z" is a comment, so no binding for Z is required.
    c.executeAutoCommit(QStringLiteral("INSERT INTO T VALUES (:A, :B, :S) -- :Z"),
                        {{QStringLiteral("A"), 7}, {QStringLiteral("B"), 8}, {QStringLiteral("S"), QStringLiteral("12:30")}});

    Transaction t(c);
    Query q(c, QStringLiteral("SELECT A, B, S FROM T WHERE A = :N AND (B = :N OR S = '12:30') ORDER BY B"));
    // :N appears twice but is listed once among the names.
    EXPECT_EQ(q.parameterNames(), QStringList{QStringLiteral("N")});
    // A leading colon and lower case are accepted when binding.
    q.setInt(QStringLiteral(":n"), 7);
    q.execute(t);
    // With N = 7, row (7,7) matches through B = :N and row (7,8) through S = '12:30'; ORDER BY B
    // returns 7 first.
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.getInt(QStringLiteral("B")), 7);
    EXPECT_EQ(q.getString(QStringLiteral("S")), QStringLiteral(":NOTAPARAM -- :x /* :y */"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.getString(QStringLiteral("S")), QStringLiteral("12:30"));
    EXPECT_FALSE(q.next());

    // Bindings stay for the next execute(); a different value changes the result.
    q.execute(t);
    EXPECT_TRUE(q.next());
    q.setInt(QStringLiteral("N"), 8);
    // No row has A = 8, so the same statement now returns nothing.
    q.execute(t);
    EXPECT_FALSE(q.next());

    // Binding an unknown name throws, and the message contains that name.
    EXPECT_NE(expectDbError([&] { q.setInt(QStringLiteral("NOPE"), 1); }).message().indexOf(QLatin1String("NOPE")), -1);
    // Binding by index counts positions, not names: :N fills positions 0 and 1, so index 2 is out
    // of range.
    EXPECT_NO_THROW(q.setValue(0, 7));
    EXPECT_NO_THROW(q.setValue(1, 7));   // the second place of :N
    EXPECT_THROW(q.setValue(2, 7), DbError);
    EXPECT_THROW(q.getString(QStringLiteral("MISSING")), DbError);

    // An EXECUTE BLOCK with its own variables, its input given by position.
    Query block(c, QStringLiteral("EXECUTE BLOCK (N INTEGER = ?) RETURNS (R INTEGER) AS DECLARE X INTEGER; "
                                  "BEGIN SELECT COUNT(*) FROM T WHERE A = :N INTO :X; R = X * 10; SUSPEND; END"));
    block.setValue(0, 7);
    block.execute(t);
    ASSERT_TRUE(block.next());
    EXPECT_EQ(block.getInt(QStringLiteral("R")), 20);
}

TEST(DbStatements, ReadOnlyTransactionRefusesUpdate)
{
    TempDatabase db;
    Connection c = db.connect();
    c.executeDdl(QStringLiteral("CREATE TABLE T (A INTEGER)"));
    c.executeAutoCommit(QStringLiteral("INSERT INTO T VALUES (1)"));

    {
        Transaction ro(c, {Isolation::Snapshot, true, -1});
        EXPECT_TRUE(ro.isReadOnly());
        Query upd(c, QStringLiteral("UPDATE T SET A = 2"));
        const DbError e = expectDbError([&] { upd.execute(ro); });
        EXPECT_TRUE(e.message().contains(QLatin1String("read-only"), Qt::CaseInsensitive)) << e.what();
        // Engine errors carry a negative SQL code.
        EXPECT_LT(e.sqlCode(), 0);
    }
    // A connection opened read-only makes every transaction read-only.
    {
        ConnectionOptions options;
        options.readOnly = true;
        Connection roc = db.connect(options);
        EXPECT_THROW(roc.executeAutoCommit(QStringLiteral("UPDATE T SET A = 3")), DbError);
        // Here countRows reads A itself, not a count: 1 shows the update through the read-only
        // connection did not happen.
        EXPECT_EQ(countRows(roc, QStringLiteral("SELECT A FROM T")), 1);
    }
    EXPECT_EQ(countRows(c, QStringLiteral("SELECT A FROM T")), 1);
}

TEST(DbStatements, TransactionsCommitAndRollBack)
{
    TempDatabase db;
    Connection c = db.connect();
    c.executeDdl(QStringLiteral("CREATE TABLE T (A INTEGER)"));
    Query ins(c, QStringLiteral("INSERT INTO T VALUES (:A)"));
    {
        Transaction t(c);
        ins.setInt(QStringLiteral("A"), 1);
        ins.execute(t);
    }   // not committed: rolled back
    {
        Transaction t(c, {Isolation::ReadCommitted, false, 5});
        ins.setInt(QStringLiteral("A"), 2);
        ins.execute(t);
        // After rollback both executing on and committing the same Transaction throw, so an ended
        // transaction cannot be used again.
        t.rollback();
        EXPECT_FALSE(t.isActive());
        EXPECT_THROW(ins.execute(t), DbError);
        EXPECT_THROW(t.commit(), DbError);
    }
    {
        Transaction t(c);
        ins.setInt(QStringLiteral("A"), 3);
        ins.execute(t);
        t.commit();
    }
    // Only the third insert survives, so the sum is 3 rather than 6.
    EXPECT_EQ(countRows(c, QStringLiteral("SELECT SUM(A) FROM T")), 3);

    // A BLOB of a row whose transaction has ended cannot be read, cleanly.
    c.executeDdl(QStringLiteral("CREATE TABLE B (X BLOB SUB_TYPE TEXT)"));
    c.executeAutoCommit(QStringLiteral("INSERT INTO B VALUES ('text')"));
    Query sel(c, QStringLiteral("SELECT X FROM B"));
    {
        Transaction t(c);
        sel.execute(t);
        ASSERT_TRUE(sel.next());
        EXPECT_EQ(sel.getString(QStringLiteral("X")), QStringLiteral("text"));
        t.commit();
    }
    // The cursor belongs to a committed transaction, so fetching from it must end in a DbError.
    EXPECT_THROW(sel.next(), DbError);
}

TEST(DbStatements, ErrorsCarryEngineTextAndCodesAndReachTheHook)
{
    TempDatabase db;
    Connection c = db.connect();
    std::vector<std::pair<QString, ErrorOrigin>> seen;
    // The hook records each error's message and origin in order, giving the checks below something
    // to compare.
    c.setErrorHook([&](const DbError &e, ErrorOrigin origin) { seen.emplace_back(e.message(), origin); });

    // Preparing happens in the Query constructor, so constructing alone throws for bad SQL.
    const DbError syntax = expectDbError([&] { Query q(c, QStringLiteral("SELEKT 1 FROM RDB$DATABASE")); });
    EXPECT_TRUE(syntax.message().contains(QLatin1String("Token unknown"))) << syntax.what();
    EXPECT_EQ(syntax.sqlCode(), -104);
    EXPECT_EQ(syntax.gdsCode(), 335544569);   // dynamic SQL error
    const DbError table = expectDbError([&] { Query q(c, QStringLiteral("SELECT * FROM NOSUCHTABLE")); });
    EXPECT_TRUE(table.message().contains(QLatin1String("NOSUCHTABLE"))) << table.what();
    EXPECT_EQ(table.sqlCode(), -204);
    // Each failed prepare reaches the hook once, and only those two errors so far.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].first, syntax.message());
    EXPECT_EQ(seen[1].second, ErrorOrigin::Query);

    c.close();
    EXPECT_FALSE(c.isOpen());
    // On a closed connection the DDL throws, and the hook reports it with origin Transaction, not
    // Query.
    EXPECT_THROW(c.executeDdl(QStringLiteral("CREATE TABLE T (A INTEGER)")), DbError);
    EXPECT_EQ(seen.back().second, ErrorOrigin::Transaction);
}

TEST(DbStatements, ObjectsOutlivingTheirConnectionFailCleanly)
{
    TempDatabase db;
    // std::optional lets the Query and Transaction outlive the Connection's scope and be destroyed
    // at a chosen point.
    std::optional<Query> query;
    std::optional<Transaction> transaction;
    {
        Connection c = db.connect();
        c.executeDdl(QStringLiteral("CREATE TABLE T (A INTEGER)"));
        query.emplace(c, QStringLiteral("SELECT A FROM T"));
        transaction.emplace(c);
        query->execute(*transaction);
    }   // detached here, with a statement, a cursor and a transaction still open
    // Every use of the statement, cursor and transaction after their connection is gone throws
    // DbError.
    EXPECT_THROW(query->next(), DbError);
    EXPECT_THROW(query->execute(*transaction), DbError);
    EXPECT_THROW(transaction->commit(), DbError);
    // Destroying them in the detached state must not throw either.
    query.reset();
    transaction.reset();

    // A moved-from connection is closed; the moved-to one works.
    Connection a = db.connect();
    Connection b = std::move(a);
    EXPECT_FALSE(a.isOpen());
    EXPECT_TRUE(b.isOpen());
    // A Transaction on the moved-from connection throws at construction.
    EXPECT_THROW(Transaction t(a), DbError);
    // Table T was committed earlier in the file and is still empty.
    EXPECT_EQ(countRows(b, QStringLiteral("SELECT COUNT(*) FROM T")), 0);
}

TEST(DbStatements, UserFilesOpenWithoutDatabaseTriggers)
{
    TempDatabase db;
    {
        Connection c = db.connect();
        c.executeDdl(QStringLiteral("CREATE EXCEPTION NO_ENTRY 'no entry'"));
        // The ON CONNECT trigger raises NO_ENTRY, so every ordinary connection to this file fails
        // from now on.
        c.executeDdl(QStringLiteral("CREATE TRIGGER ON_CONNECT ACTIVE ON CONNECT POSITION 0 AS BEGIN EXCEPTION NO_ENTRY; END;"));
    }
    // The error is thrown inside connect itself; the Connection is never kept.
    const DbError e = expectDbError([&] { db.connect(); });
    EXPECT_TRUE(e.message().contains(QLatin1String("no entry"))) << e.what();

    ConnectionOptions options;
    // With database triggers skipped, the ON CONNECT trigger does not fire and the connection
    // opens.
    options.noDatabaseTriggers = true;
    Connection c = db.connect(options);
    EXPECT_EQ(countRows(c, QStringLiteral("SELECT COUNT(*) FROM RDB$DATABASE")), 1);
}

// ---------------------------------------------------------------------------------
// Files

TEST(DbFiles, DamagedAndForeignFilesGiveErrors)
{
    QTemporaryDir dir;
    QByteArray random(256 * 1024, '\0');
    // Fixed seed 42, so the random bytes, and the spoiled files made from them, are the same on
    // every run.
    QRandomGenerator gen(42);
    for (auto &b : random)
        b = char(gen.bounded(256));

    // A real database with some data, to truncate and to spoil.
    QByteArray real;
    {
        TempDatabase db;
        {
            Connection c = db.connect();
            c.executeDdl(QStringLiteral("CREATE TABLE T (A INTEGER, S VARCHAR(1000))"));
            Query ins(c, QStringLiteral("INSERT INTO T VALUES (:A, :S)"));
            Transaction t(c);
            // 2000 rows of 500 characters make the file big enough for the size assertion below.
            for (int i = 0; i < 2000; ++i) {
                ins.setInt(QStringLiteral("A"), i);
                ins.setString(QStringLiteral("S"), QString(500, QLatin1Char('a' + i % 26)));
                ins.execute(t);
            }
            t.commit();
        }
        // Read while the TempDatabase still exists and after the connection's scope has closed.
        real = ovl::test::readFile(db.path());
    }
    // More than 40 pages of 16384 bytes, the page size another test checks on created files.
    ASSERT_GT(real.size(), 40 * 16384);
    QByteArray spoiled = real;
    // Everything from the fourth page on is replaced, so the first three pages stay intact while
    // the rest is random.
    for (qsizetype i = 3 * 16384; i < spoiled.size(); ++i)
        spoiled[i] = random[i % random.size()];

    struct Case { const char *name; QByteArray bytes; };
    const Case cases[] = {
        {"random.db", random},
        {"text.db", "This is a text file, not a database.\n"},
        {"empty.db", QByteArray()},
        {"header-only.db", real.left(16384)},
        {"truncated.db", real.left(real.size() / 2)},
        {"spoiled.db", spoiled},
    };
    for (const Case &cs : cases) {
        const QString path = dir.filePath(QString::fromLatin1(cs.name));
        ovl::test::writeFile(path, cs.bytes);
        // The lambda opens, prepares and reads every S, so damage counts whether it shows at open,
        // prepare or fetch.
        const DbError e = expectDbError([&] {
            Connection c = Connection::open(path);
            Transaction t(c);
            Query q(c, QStringLiteral("SELECT A, S FROM T"));
            q.execute(t);
            while (q.next())
                q.getString(QStringLiteral("S"));
        });
        EXPECT_FALSE(e.message().isEmpty()) << cs.name;
    }
    // The full check finds every one of them, and the file it leaves alone passes.
    for (const Case &cs : cases) {
        // checkDatabaseFile must throw with a message for each of the same files.
        const DbError e = expectDbError([&] { checkDatabaseFile(dir.filePath(QString::fromLatin1(cs.name))); });
        EXPECT_FALSE(e.message().isEmpty()) << cs.name;
    }
    // The record slots of one data page (page type 5) spoiled: the file opens, the
    // check refuses it.
    std::vector<qsizetype> dataPages;
    // Steps through page starts 16384 bytes apart; byte 0 of each page is taken as its type.
    for (qsizetype at = 0; at + 16384 <= real.size(); at += 16384)
        if (real[at] == 5)
            dataPages.push_back(at);
    ASSERT_GT(dataPages.size(), 4u);
    QByteArray nicked = real;
    // The middle entry of the list of data pages is the one spoiled.
    const qsizetype page = dataPages[dataPages.size() / 2];
    // Bytes 24 to 63 of that page get the first 40 random bytes.
    for (int i = 24; i < 64; ++i)
        nicked[page + i] = char(random[i]);
    const QString nickedPath = dir.filePath(QStringLiteral("nicked.db"));
    ovl::test::writeFile(nickedPath, nicked);
    EXPECT_THROW(checkDatabaseFile(nickedPath), DbError);
    const QString realPath = dir.filePath(QStringLiteral("real.db"));
    ovl::test::writeFile(realPath, real);
    // The intact copy passes, so the check does not refuse every file in this folder.
    EXPECT_NO_THROW(checkDatabaseFile(realPath));

    const DbError missing = expectDbError([&] { Connection::open(dir.filePath(QStringLiteral("missing.db"))); });
    EXPECT_TRUE(missing.message().contains(QLatin1String("No such file"))) << missing.what();
    const QString existing = dir.filePath(QStringLiteral("text.db"));
    // create on an existing file throws and leaves its bytes as they were.
    EXPECT_THROW(Connection::create(existing), DbError);
    EXPECT_EQ(ovl::test::readFile(existing), QByteArray("This is a text file, not a database.\n"));
}

TEST(DbFiles, CreatedFileHasPageSizeAndCharacterSet)
{
    TempDatabase db;
    Connection c = db.connect();
    Transaction t(c);
    Query q(c, QStringLiteral("SELECT MON$PAGE_SIZE AS PS, TRIM(RDB$CHARACTER_SET_NAME) AS CS "
                              "FROM MON$DATABASE CROSS JOIN RDB$DATABASE"));
    q.execute(t);
    ASSERT_TRUE(q.next());
    // A created file has 16384-byte pages and UTF8 as its default character set.
    EXPECT_EQ(q.getInt(QStringLiteral("PS")), 16384);
    EXPECT_EQ(q.getString(QStringLiteral("CS")), QStringLiteral("UTF8"));
    t.commit();

    // The result-database credentials are passed through; the embedded engine takes
    // the user name as given and checks no password.
    ConnectionOptions options;
    options.user = QStringLiteral("Tenvoric");
    options.password = QStringLiteral("not checked");
    // Opens a second connection to the same file with the user name and password from options.
    Connection other = db.connect(options);
    Transaction t2(other);
    Query who(other, QStringLiteral("SELECT CURRENT_USER AS U FROM RDB$DATABASE"));
    who.execute(t2);
    ASSERT_TRUE(who.next());
    // The name comes back upper-cased, as CURRENT_USER gives an unquoted user name.
    EXPECT_EQ(who.getString(QStringLiteral("U")), QStringLiteral("TENVORIC"));
}

TEST(DbFiles, HostNameGoesToAServer)
{
    // Port 1 on loopback: nothing listens, so the remote provider reports the network.
    const DbError e = expectDbError([] { Connection::open(QStringLiteral("127.0.0.1/1:/nonexistent/crawl.fdb")); });
    // Only "network request" is required, case-insensitively, so the check does not depend on the
    // full wording.
    EXPECT_TRUE(e.message().contains(QLatin1String("network request"), Qt::CaseInsensitive)) << e.what();
}

// ---------------------------------------------------------------------------------
// Threads

TEST(DbThreads, EightConnectionsInsertIntoOneFile)
{
    TempDatabase db;
    {
        Connection c = db.connect();
        for (const char *ddl : {kUrlTable, kGenerator, kSetGenerator, kTrigger})
            c.executeDdl(QString::fromUtf8(ddl));
        // WORKER records which thread wrote each row, for the per-thread check at the end.
        c.executeDdl(QStringLiteral("ALTER TABLE URLTable ADD WORKER INTEGER"));
    }
    constexpr int kThreads = 8;
    constexpr int kRows = 1000;
    // Each thread writes only its own ids[w], so the outer vector, sized before any thread starts,
    // needs no lock; only the failure count is shared and atomic.
    std::atomic<int> failures{0};
    std::vector<std::vector<qint64>> ids(kThreads);
    std::vector<std::thread> threads;
    for (int w = 0; w < kThreads; ++w) {
        // w is captured by value so each thread keeps its own index; the rest is by reference,
        // valid because every thread is joined before these locals end.
        threads.emplace_back([&, w] {
            try {
                // Each thread opens its own Connection and Query; none are shared across threads.
                Connection c = db.connect();
                Query ins(c, QStringLiteral("INSERT INTO URLTable (STATUS, URL, WORKER) VALUES (0, :URL, :W) RETURNING ID"));
                ins.setInt(QStringLiteral("W"), w);
                for (int start = 0; start < kRows; start += 100) {
                    // 100 rows per committed transaction, 10 transactions per worker.
                    Transaction t(c, {Isolation::ReadCommitted, false, -1});
                    for (int i = start; i < start + 100; ++i) {
                        ins.setString(QStringLiteral("URL"), QStringLiteral("https://example.org/%1/%2").arg(w).arg(i));
                        ins.execute(t);
                        ids[size_t(w)].push_back(ins.getInt64(QStringLiteral("ID")));
                    }
                    t.commit();
                }
            } catch (const DbError &e) {
                ++failures;
                ADD_FAILURE() << "worker " << w << ": " << e.what();
            }
        });
    }
    for (auto &th : threads)
        th.join();
    ASSERT_EQ(failures.load(), 0);

    std::set<qint64> all;
    for (const auto &list : ids)
        all.insert(list.begin(), list.end());
    // 8 × 1000 = 8000 IDs, all distinct across the threads.
    EXPECT_EQ(all.size(), size_t(kThreads * kRows));
    // The range is exactly 1 to 8000, since genID starts at 0 and no insert gives an ID, so the
    // generator left no gaps.
    EXPECT_EQ(*all.begin(), 1);
    EXPECT_EQ(*all.rbegin(), kThreads * kRows);

    Connection c = db.connect();
    Transaction t(c);
    // Per worker, both the row count and the distinct-ID count must be 1000.
    Query q(c, QStringLiteral("SELECT WORKER, COUNT(*) AS N, COUNT(DISTINCT ID) AS D FROM URLTable GROUP BY WORKER ORDER BY WORKER"));
    q.execute(t);
    for (int w = 0; w < kThreads; ++w) {
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.getInt(QStringLiteral("WORKER")), w);
        EXPECT_EQ(q.getInt(QStringLiteral("N")), kRows);
        EXPECT_EQ(q.getInt(QStringLiteral("D")), kRows);
    }
    EXPECT_FALSE(q.next());
}

TEST(DbConnection, ForcedWritesAndPageFillFollowTheCreateOptions)
{
    QTemporaryDir dir;
    for (const bool forced : {true, false}) {
        ConnectionOptions options;
        options.forcedWrites = forced;
        // The two files differ in both options: forced writes with space reserved, or no forced
        // writes with pages filled fully.
        options.fillPagesFully = !forced;
        const QString path = dir.filePath(forced ? QStringLiteral("forced.fdb") : QStringLiteral("cached.fdb"));
        Connection::create(path, options);
        // Opened with default options, so the values read back come from how the file was created.
        Connection c = Connection::open(path);
        Transaction t(c);
        Query q(c, QStringLiteral("SELECT MON$FORCED_WRITES AS FW, MON$RESERVE_SPACE AS RS FROM MON$DATABASE"));
        q.execute(t);
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.getInt(QStringLiteral("FW")), forced ? 1 : 0);
        EXPECT_EQ(q.getInt(QStringLiteral("RS")), forced ? 1 : 0); // room kept unless filled fully
    }
}
