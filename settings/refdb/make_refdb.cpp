// Build step: creates the reference databases ReportDB.db and MIMETypeDB.db from the
// data files in resources/refdb.  Usage: ovl_make_refdb <data folder> <output folder>
#include "platform/db/database.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <cstdio>

using namespace ovl::db;

namespace {

// Rows of a tab-separated data file; lines starting with "#" are comments.
QList<QStringList> readRows(const QString &path, int columns)
{
    QFile f(path);
    // A data file that cannot be opened stops the whole build with a DbError.
    if (!f.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("cannot read ") + path);
    QList<QStringList> rows;
    // lineNo counts every physical line, comments and blanks included, so the error message points
    // at the real line of the file.
    int lineNo = 0;
    while (!f.atEnd()) {
        ++lineNo;
        QString line = QString::fromUtf8(f.readLine());
        // Both CR and LF are stripped, so files with Windows line ends read the same as Unix ones.
        while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // Splitting keeps empty cells: "a\t\tb" has three columns, and a trailing tab adds one
        // more, which then fails the count check.
        QStringList cells = line.split(QLatin1Char('\t'));
        if (cells.size() != columns)
            throw DbError(QStringLiteral("%1:%2: %3 columns expected, %4 found")
                              .arg(path).arg(lineNo).arg(columns).arg(cells.size()));
        rows << cells;
    }
    return rows;
}

void fill(Connection &c, const QString &table, const QStringList &columns, const QList<QStringList> &rows,
          int integerColumn = -1)
{
    // Each column gets a named placeholder of its own name: columns {"A", "B"} for table T give
    // "INSERT INTO T (A, B) VALUES (:A, :B)".
    QStringList params;
    for (const QString &col : columns)
        params << QLatin1Char(':') + col;
    // All rows go into one transaction with one prepared query; a DbError from any row propagates
    // before the commit is reached.
    Transaction t(c);
    Query q(c, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, columns.join(", "), params.join(", ")));
    for (const QStringList &row : rows) {
        for (int i = 0; i < columns.size(); ++i) {
            // Only the column at integerColumn is bound as a number, and toInt gives 0 for text
            // that is not a number; the default -1 binds every cell as text.
            if (i == integerColumn)
                q.setInt(columns[i], row[i].toInt());
            else
                q.setString(columns[i], row[i]);
        }
        q.execute(t);
    }
    t.commit();
}

void addVersion(Connection &c)
{
    c.executeDdl(QStringLiteral("CREATE TABLE VersionTable (MAJORVERSION INTEGER, MINORVERSION INTEGER)"));
    // This row (1, 0) is what GetDatabaseVersion later reports as "1.0".
    c.executeAutoCommit(QStringLiteral("INSERT INTO VersionTable (MAJORVERSION, MINORVERSION) VALUES (1, 0)"));
}

const char *const kMimeDdl =
    "CREATE TABLE %1 (MIMETYPE VARCHAR(128) NOT NULL, EXTENSION VARCHAR(256), "
    "BESCHREIBUNG VARCHAR(256), EXPLANATION VARCHAR(256))";
// This order is the column order of mime_types.tsv, not of the table definition: EXPLANATION is
// third in the file but last in the table.
const QStringList kMimeColumns = {"MIMETYPE", "EXTENSION", "EXPLANATION", "BESCHREIBUNG"};

void makeReportDb(const QString &data, const QString &file)
{
    ConnectionOptions o;
    o.user = QStringLiteral("TENVORIC");
    Connection c = Connection::create(file, o);
    addVersion(c);

    c.executeDdl(QStringLiteral(
        "CREATE TABLE HTMLTagTable (HTMLTAG VARCHAR(64) NOT NULL, HTML20 VARCHAR(4), HTML32 VARCHAR(4), "
        "HTML40 VARCHAR(4), HTML401 VARCHAR(4), HTML5 VARCHAR(4), HTML51 VARCHAR(4), XHTML10 VARCHAR(4), "
        "XHTML11 VARCHAR(4), XHTML20 VARCHAR(4))"));
    fill(c, "HTMLTagTable",
         {"HTMLTAG", "HTML20", "HTML32", "HTML40", "HTML401", "HTML5", "HTML51", "XHTML10", "XHTML11", "XHTML20"},
         readRows(data + "/html_tags.tsv", 10));

    c.executeDdl(QStringLiteral("CREATE TABLE CSSTagTable (CSSTAG VARCHAR(64) NOT NULL, CSS VARCHAR(4), "
                                "CSS20 VARCHAR(4), CSS21 VARCHAR(4), CSS30 VARCHAR(4))"));
    fill(c, "CSSTagTable", {"CSSTAG", "CSS", "CSS20", "CSS21", "CSS30"}, readRows(data + "/css_properties.tsv", 5));

    c.executeDdl(QStringLiteral("CREATE TABLE HTTPSTATUSCODETABLE (HTTPSTATUSCODE INTEGER NOT NULL, "
                                "NACHRICHT VARCHAR(128), MESSAGE VARCHAR(128), BESCHREIBUNG VARCHAR(512), "
                                "EXPLANATION VARCHAR(512))"));
    // As with the MIME list, the data file's order (English message before German) differs from
    // the table's; column 0, the status code, is bound as an integer.
    fill(c, "HTTPSTATUSCODETABLE", {"HTTPSTATUSCODE", "MESSAGE", "NACHRICHT", "EXPLANATION", "BESCHREIBUNG"},
         readRows(data + "/http_status_codes.tsv", 5), 0);

    c.executeDdl(QString::fromLatin1(kMimeDdl).arg("MIMETYPETABLE"));
    fill(c, "MIMETYPETABLE", kMimeColumns, readRows(data + "/mime_types.tsv", 4));
    c.close();
}

void makeMimeDb(const QString &data, const QString &file)
{
    ConnectionOptions o;
    o.user = QStringLiteral("TENVORIC");
    Connection c = Connection::create(file, o);
    addVersion(c);
    // Same definition and data as MIMETYPETABLE in the report database, under a differently cased
    // table name.
    c.executeDdl(QString::fromLatin1(kMimeDdl).arg("MIMETypeTable"));
    fill(c, "MIMETypeTable", kMimeColumns, readRows(data + "/mime_types.tsv", 4));
    c.close();
}

// Builds under a temporary name and renames, so an interrupted build leaves no
// half-made database behind.
void build(void (*maker)(const QString &, const QString &), const QString &data, const QString &target)
{
    const QString tmp = target + QStringLiteral(".building");
    // A leftover from an earlier interrupted run is removed first so the database is created
    // fresh.
    QFile::remove(tmp);
    maker(data, tmp);
    // QFile::rename refuses to overwrite an existing file, so the old target goes first; if the
    // rename still fails, the target is gone and the new database stays under the temporary name.
    QFile::remove(target);
    if (!QFile::rename(tmp, target))
        throw DbError(QStringLiteral("cannot rename ") + tmp);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Exit codes: 2 for wrong usage, 1 for a DbError during the build, 0 on success.
    if (argc != 3) {
        std::fprintf(stderr, "usage: ovl_make_refdb <data folder> <output folder>\n");
        return 2;
    }
    const QString data = QString::fromLocal8Bit(argv[1]);
    const QString out = QString::fromLocal8Bit(argv[2]);
    try {
        QDir().mkpath(out);
        build(makeReportDb, data, out + QStringLiteral("/ReportDB.db"));
        // The MIME data file is read a second time here; both databases take their MIME rows from
        // the same file.
        build(makeMimeDb, data, out + QStringLiteral("/MIMETypeDB.db"));
    } catch (const DbError &e) {
        std::fprintf(stderr, "ovl_make_refdb: %s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
