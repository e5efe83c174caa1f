// Rows per second for prepared single-row inserts into a table shaped like the crawl's
// URL rows (a dozen columns with texts and BLOBs), committed once per 100 rows and once
// per row, in one run on a fresh file each.
//
//   bench_db_insert [rows per 100-row batch run] [rows for the per-row run] [folder]
#include "platform/db/database.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

using namespace ovl::db;

namespace {

// The insert leaves ID out, so the trigger fills it from genID. With the generator set to 0 on a
// fresh file, rows get IDs 1, 2, 3 in insert order, which run() checks. The trigger must follow
// the table and the generator it names.
const char *const kSchema[] = {
    "CREATE TABLE URLTable (ID BIGINT PRIMARY KEY NOT NULL, RETRYCOUNT INTEGER, HTTPSTATUS INTEGER, "
    "STATUS SMALLINT, URL BLOB SUB_TYPE TEXT, DOMAINURL VARCHAR(4000) CHARACTER SET ASCII, "
    "TITLE BLOB SUB_TYPE TEXT, LASTUPDATED TIMESTAMP, WORDCOUNT INTEGER, CONTSRCRATIO FLOAT, "
    "ANALYSISTIME INTEGER, URLSOURCE BLOB SUB_TYPE TEXT, FAVICON BLOB, URLLEVEL INTEGER)",
    "CREATE GENERATOR genID;",
    "SET GENERATOR genID TO 0;",
    "CREATE TRIGGER trigID FOR URLTable ACTIVE BEFORE INSERT POSITION 0 AS BEGIN IF (NEW.ID IS NULL) "
    "THEN NEW.ID = GEN_ID(genID, 1); END;",
};

// RETURNING ID makes each execute give back the ID the trigger assigned, read in run() with
// getInt64 after the statement.
const char *const kInsert =
    "INSERT INTO URLTable (RETRYCOUNT, HTTPSTATUS, STATUS, URL, DOMAINURL, TITLE, LASTUPDATED, WORDCOUNT, "
    "CONTSRCRATIO, ANALYSISTIME, URLSOURCE, FAVICON, URLLEVEL) VALUES (:RETRYCOUNT, :HTTPSTATUS, :STATUS, :URL, "
    ":DOMAINURL, :TITLE, :LASTUPDATED, :WORDCOUNT, :CONTSRCRATIO, :ANALYSISTIME, :URLSOURCE, :FAVICON, :URLLEVEL) "
    "RETURNING ID";

// Builds a new file at path with the schema, then times `rows` inserts through one prepared
// statement, committing every rowsPerTransaction rows. Returns rows per second, or 0 when the run
// took under a millisecond.
double run(const QString &path, int rows, int rowsPerTransaction, bool forcedWrites, const QString &page,
           const QByteArray &icon)
{
    ConnectionOptions options;
    // main runs every measurement once with this off and once on, each on its own file.
    options.forcedWrites = forcedWrites;
    Connection c = Connection::create(path, options);
    for (const char *ddl : kSchema)
        c.executeDdl(QString::fromUtf8(ddl));
    // Prepared once and reused for every row; only the bound values change between executes.
    Query ins(c, QString::fromUtf8(kInsert));
    const QDateTime now = QDateTime::currentDateTime();

    QElapsedTimer timer;
    timer.start();
    // Transactions cover consecutive slices of rows, and qMin keeps the last slice short. For
    // example, 250 rows at 100 per transaction give commits after 100, 200 and 250 rows. With
    // rowsPerTransaction 1, every row is committed on its own.
    for (int start = 0; start < rows; start += rowsPerTransaction) {
        Transaction t(c);
        for (int i = start; i < qMin(rows, start + rowsPerTransaction); ++i) {
            ins.setInt(QStringLiteral("RETRYCOUNT"), 1);
            ins.setInt(QStringLiteral("HTTPSTATUS"), 200);
            ins.setInt(QStringLiteral("STATUS"), 2);
            // i % 37 spreads the URLs over 37 sections while i keeps each URL distinct.
            ins.setString(QStringLiteral("URL"), QStringLiteral("https://www.example.org/section-%1/page-%2.html").arg(i % 37).arg(i));
            ins.setString(QStringLiteral("DOMAINURL"), QStringLiteral("https://www.example.org/"));
            ins.setString(QStringLiteral("TITLE"), QStringLiteral("Page %1 – Überschrift der Seite").arg(i));
            ins.setDateTime(QStringLiteral("LASTUPDATED"), now);
            ins.setInt(QStringLiteral("WORDCOUNT"), 300 + i % 500);
            ins.setDouble(QStringLiteral("CONTSRCRATIO"), 0.25);
            ins.setInt(QStringLiteral("ANALYSISTIME"), 120);
            ins.setString(QStringLiteral("URLSOURCE"), page);
            ins.setBytes(QStringLiteral("FAVICON"), icon);
            ins.setInt(QStringLiteral("URLLEVEL"), 1 + i % 5);
            ins.execute(t);
            // Row i must get ID i + 1, which holds only on a fresh file whose generator started at
            // 0. A mismatch throws DbError, which main reports before exiting with 1.
            if (ins.getInt64(QStringLiteral("ID")) != i + 1)
                throw DbError(QStringLiteral("unexpected ID"));
        }
        t.commit();
    }
    const qint64 ms = timer.elapsed();
    // For example, 20000 rows in 4000 ms gives 5000 rows per second.
    return ms > 0 ? rows * 1000.0 / double(ms) : 0;
}

// Rows per second of `rows` rows written by `ins`, `step` rows a statement: `bind(k, row)`
// binds the k-th row of a statement.
double timedRows(Connection &c, Query &ins, int rows, int step, const std::function<void(int, int)> &bind)
{
    QElapsedTimer timer;
    timer.start();
    Transaction t(c);
    // One transaction holds all statements, and only whole statements of `step` rows are executed.
    // main's row counts divide evenly by every step it uses: 64000 rows at 64 per statement is
    // 1000 executes.
    for (int i = 0; i + step <= rows; i += step) {
        // Every row of the statement is bound before the single execute sends them together.
        for (int k = 0; k < step; ++k)
            bind(k, i + k);
        ins.execute(t);
    }
    t.commit();
    const qint64 ms = timer.elapsed();
    return ms > 0 ? rows * 1000.0 / double(ms) : 0;
}

// "EXECUTE BLOCK (params) AS BEGIN body END".
QString executeBlock(const QStringList &params, const QStringList &body)
{
    // For example, params {"A INTEGER = ?"} and body {"X;"} give "EXECUTE BLOCK (A INTEGER = ?) AS
    // BEGIN X; END".
    return QStringLiteral("EXECUTE BLOCK (") + params.join(QStringLiteral(", ")) + QStringLiteral(") AS BEGIN ") +
           body.join(QLatin1Char(' ')) + QStringLiteral(" END");
}

// Two-column link rows (parent, URL) as the crawl writes them for every link of a page:
// one statement per row, or `perBlock` rows in one EXECUTE BLOCK. Rows per second.
double linkRows(const QString &path, int rows, int perBlock)
{
    // The lambda builds options with forced writes off in place, so every link and anchor run
    // measures cached writes.
    Connection c = Connection::create(path, [] { ConnectionOptions o; o.forcedWrites = false; return o; }());
    c.executeDdl(QStringLiteral("CREATE TABLE ParentURLTable (PID BIGINT, URLID INTEGER)"));
    QString sql;
    if (perBlock <= 1) {
        sql = QStringLiteral("INSERT INTO ParentURLTable(PID, URLID) VALUES (?, ?)");
    } else {
        QStringList params, body;
        for (int i = 0; i < perBlock; ++i) {
            // Each row i declares two input parameters bound by position, in the order P0, U0, P1,
            // U1 and so on. That is why the k-th row's values go to positions 2k and 2k + 1. For
            // example, 8 rows per block take 16 parameters.
            params << QStringLiteral("P%1 BIGINT = ?, U%1 INTEGER = ?").arg(i);
            body << QStringLiteral("INSERT INTO ParentURLTable(PID, URLID) VALUES (:P%1, :U%1);").arg(i);
        }
        sql = executeBlock(params, body);
    }
    Query ins(c, sql);
    return timedRows(c, ins, rows, std::max(1, perBlock), [&ins](int k, int row) {
        // 1 + row / 30 gives rows 0 to 29 parent 1 and rows 30 to 59 parent 2: thirty links per
        // parent.
        ins.setValue(2 * k, qint64(1 + row / 30));
        ins.setValue(2 * k + 1, qint32(row));
    });
}

// Anchor rows as the crawl writes them for every A element of a page: an ID and nine
// text BLOB columns, six of them empty (''), one statement per row with the empty ones
// as literals, or `perBlock` rows in one EXECUTE BLOCK with every text a parameter.
double anchorRows(const QString &path, int rows, int perBlock)
{
    Connection c = Connection::create(path, [] { ConnectionOptions o; o.forcedWrites = false; return o; }());
    static const char *const texts[] = {"ASOURCE", "ATITLE", "ALANG", "AHREFLANG", "AREL",
                                        "ATARGET", "AHREF",  "ATYPE", "ACONTENT"};
    QStringList columns;
    for (const char *t : texts)
        columns << QString::fromLatin1(t) + QStringLiteral(" BLOB SUB_TYPE TEXT");
    c.executeDdl(QStringLiteral("CREATE TABLE ATagDetailTable (ID BIGINT, %1)").arg(columns.join(QStringLiteral(", "))));
    // The column order must match texts[], since the block form below binds the texts by position.
    const QString names = QStringLiteral("ID, ASOURCE, ATITLE, ALANG, AHREFLANG, AREL, ATARGET, AHREF, ATYPE, ACONTENT");
    QString sql;
    if (perBlock <= 1) {
        // Only ID, ASOURCE, AHREF and ACONTENT are parameters here, at positions 0 to 3. The other
        // six columns take the literal '' in the SQL.
        sql = QStringLiteral("INSERT INTO ATagDetailTable(%1) VALUES (?, ?, '', '', '', '', '', ?, '', ?)").arg(names);
    } else {
        QStringList params, body;
        for (int i = 0; i < perBlock; ++i) {
            // Each row declares 10 parameters: its ID, then nine texts in column order. Row k's
            // parameters therefore start at position 10 * k.
            QStringList values{QStringLiteral(":I%1").arg(i)};
            QString declared = QStringLiteral("I%1 BIGINT = ?").arg(i);
            for (int t = 0; t < 9; ++t) {
                declared += QStringLiteral(", T%1_%2 BLOB SUB_TYPE TEXT = ?").arg(i).arg(t);
                values << QStringLiteral(":T%1_%2").arg(i).arg(t);
            }
            params << declared;
            body << QStringLiteral("INSERT INTO ATagDetailTable(%1) VALUES (%2);").arg(names, values.join(u','));
        }
        sql = executeBlock(params, body);
    }
    Query ins(c, sql);
    const int step = std::max(1, perBlock);
    return timedRows(c, ins, rows, step, [&ins, step](int k, int row) {
        const QString href = QStringLiteral("/section-%1/page-%2.html").arg(row % 37).arg(row);
        const QString source = QStringLiteral("<a href=\"%1\" class=\"reference internal\">Page %2</a>").arg(href).arg(row);
        const QString content = QStringLiteral("Page %1").arg(row);
        if (step == 1) {
            ins.setValue(0, qint64(1 + row / 30));
            ins.setValue(1, source);
            ins.setValue(2, href);
            ins.setValue(3, content);
        } else {
            // First all nine texts of the row are bound empty. Then the columns at offsets 1, 7
            // and 9 are overwritten, which are ASOURCE, AHREF and ACONTENT in texts[] order. For
            // row k = 2, ASOURCE is position 21.
            const int at = 10 * k;
            ins.setValue(at, qint64(1 + row / 30));
            for (int p = 1; p <= 9; ++p)
                ins.setValue(at + p, QString(QLatin1String("")));
            ins.setValue(at + 1, source);
            ins.setValue(at + 7, href);
            ins.setValue(at + 9, content);
        }
    });
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int batchRows = args.size() > 1 ? args[1].toInt() : 20000;
    const int singleRows = args.size() > 2 ? args[2].toInt() : 2000;
    // QTemporaryDir replaces the XXXXXX with a unique name. An optional third argument chooses the
    // parent folder in place of the system temp path.
    QTemporaryDir dir(args.size() > 3 ? args[3] + QStringLiteral("/bench_db_insert-XXXXXX")
                                      : QDir::tempPath() + QStringLiteral("/bench_db_insert-XXXXXX"));
    if (!dir.isValid()) {
        std::fprintf(stderr, "cannot make a temporary folder\n");
        return 1;
    }

    // A page of about 8 KB of mixed text and a 1 KB icon.
    QString page;
    // The paragraph is appended until the text holds at least 8000 UTF-16 units, so the page ends
    // slightly past that length.
    while (page.size() < 8000)
        page += QStringLiteral("<p>Ein Absatz mit Umlauten: äöü ß, und ein <a href=\"/x\">Link</a>.</p>\n");
    QByteArray icon(1024, '\0');
    // The icon is filled with a fixed pattern of bytes (i * 7, truncated to char) rather than
    // being left as zeros.
    for (int i = 0; i < icon.size(); ++i)
        icon[i] = char(i * 7);

    try {
        std::printf("bench_db_insert: prepared single-row inserts, 13 columns (3 text BLOBs, 1 binary BLOB), "
                    "RETURNING ID; folder %s\n", qPrintable(dir.path()));
        // The batched and per-row runs write to separate files named by the setting, so each
        // starts with its generator at 0 and the ID check holds.
        for (const bool forced : {false, true}) {
            std::printf("forced writes %s:\n", forced ? "on" : "off");
            const QString tag = forced ? QStringLiteral("forced") : QStringLiteral("cached");
            const double batched = run(dir.filePath(tag + QStringLiteral("-batched.fdb")), batchRows, 100, forced, page, icon);
            std::printf("  one transaction per 100 rows: %8.0f rows/s (%d rows)\n", batched, batchRows);
            const double single = run(dir.filePath(tag + QStringLiteral("-single.fdb")), singleRows, 1, forced, page, icon);
            std::printf("  one transaction per row:      %8.0f rows/s (%d rows)\n", single, singleRows);
        }
        std::printf("link rows (2 integer columns), one transaction:\n");
        // Every block size here divides 64000, so all 64000 rows are written.
        for (const int perBlock : {1, 8, 32, 64}) {
            const double rate = linkRows(dir.filePath(QStringLiteral("links-%1.fdb").arg(perBlock)), 64000, perBlock);
            std::printf("  %2d rows per statement: %8.0f rows/s\n", perBlock, rate);
        }
        std::printf("anchor rows (ID and 9 text BLOBs, 6 of them empty), one transaction:\n");
        // 32000 divides by 8 and by 16, so no rows are left out of the last statement.
        for (const int perBlock : {1, 8, 16}) {
            const double rate = anchorRows(dir.filePath(QStringLiteral("anchors-%1.fdb").arg(perBlock)), 32000, perBlock);
            std::printf("  %2d rows per statement: %8.0f rows/s\n", perBlock, rate);
        }
    } catch (const DbError &e) {
        std::fprintf(stderr, "database error: %s\n", e.what());
        return 1;
    }
    return 0;
}
