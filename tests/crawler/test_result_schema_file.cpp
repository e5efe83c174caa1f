/*
 * Builds a result database with Firebird's own isql straight from ResultSchemaSteps, without the
 * crawler's writer, and checks the file against the table definitions. options sets Ovelmark mode
 * and turns all five detail switches on or off together. createWithIsql puts a CREATE DATABASE and
 * every step, each followed by a commit, into one script for test::runIsql. The first test
 * compares table names, column order and types for both switch settings and runs gfix validation.
 * The second checks how the URLTable ID generator numbers rows.
 */
#include "crawler/result_schema.h"

#include "isql.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace ovl;

namespace {

TSchemaOptions options(bool details)
{
    TSchemaOptions o;
    o.AnalyserMode = amOvelmark;
    o.SaveExtLinkTagInfoInDB = o.SaveExtMETATagInfoInDB = o.SaveExtHTagInfoInDB = details;
    o.SaveExtATagInfoInDB = o.SaveExtImageInfoInDB = details;
    return o;
}

// The file made by Firebird's own isql from the schema steps, each statement as given.
QString createWithIsql(const QString &path, const TSchemaOptions &o)
{
    QString script = QStringLiteral("CREATE DATABASE '%1' PAGE_SIZE 16384 DEFAULT CHARACTER SET UTF8;\n").arg(path);
    // The terminator becomes ^ so that a step whose SQL holds semicolons is sent as one statement;
    // it is set back to ; after the steps.
    script += QStringLiteral("SET TERM ^ ;\n");
    for (const TSchemaStep &s : ResultSchemaSteps(o))
        script += s.Sql + QStringLiteral("^\nCOMMIT^\n");
    script += QStringLiteral("SET TERM ; ^\n");
    const test::ToolResult r = test::runIsql(script);
    EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
    return path;
}

QString expectedType(const TColumnDef &c)
{
    // Column definitions carry their key clause inside the type text, while the column listing
    // reports the type without it, so the clause is removed before comparing.
    return QString::fromLatin1(c.Type).remove(QStringLiteral("PRIMARY KEY "));
}

} // namespace

TEST(ResultSchemaFile, FirebirdSeesEveryTableAndColumnInOrder)
{
    QTemporaryDir dir;
    for (bool details : {false, true}) {
        SCOPED_TRACE(details ? "detail tables on" : "detail tables off");
        const QString path = dir.filePath(details ? QStringLiteral("on.db") : QStringLiteral("off.db"));
        createWithIsql(path, options(details));

        QStringList expected;
        for (const QString &n : ResultTableNames(options(details)))
            expected << n.toUpper();
        // Firebird stores unquoted names in upper case, so the names are upper-cased and sorted to
        // match what test::listTables returns.
        expected.sort();
        EXPECT_EQ(test::listTables(path), expected);
        // The five detail switches add five tables: 12 with them off, 17 with them on.
        EXPECT_EQ(expected.size(), details ? 17 : 12);

        const QMap<QString, QStringList> columns = test::describeColumns(path);
        for (const QString &name : ResultTableNames(options(details))) {
            const TTableDef *t = FindResultTable(name);
            QStringList want;
            for (const TColumnDef &c : t->Columns)
                want << QString::fromLatin1(c.Name) + u' ' + expectedType(c);
            EXPECT_EQ(columns.value(name.toUpper()), want) << name.toStdString();
        }
        // Validation counts as passed only when gfix exits with 0 and prints nothing at all.
        const test::ToolResult v = test::runGfixValidate(path);
        EXPECT_EQ(v.exitCode, 0) << v.output.toStdString();
        EXPECT_TRUE(v.output.trimmed().isEmpty()) << v.output.toStdString();
    }
}

TEST(ResultSchemaFile, GeneratorNumbersURLRowsFromOne)
{
    QTemporaryDir dir;
    const QString path = createWithIsql(dir.filePath(QStringLiteral("ids.db")), options(false));
    // Each RETURNING value is prefixed with @ so that its line can be picked out of isql's output
    // below; the row given ID 100 returns nothing.
    const test::ToolResult r = test::runIsql(QStringLiteral(
        "SET HEADING OFF;\n"
        "INSERT INTO URLTable (URL) VALUES ('http://h/a') RETURNING '@' || ID;\n"
        "INSERT INTO URLTable (URL) VALUES ('http://h/b') RETURNING '@' || ID;\n"
        "INSERT INTO URLTable (ID, URL) VALUES (100, 'http://h/x');\n"
        "INSERT INTO URLTable (URL) VALUES ('http://h/c') RETURNING '@' || ID;\n"
        "COMMIT;\n"), path);
    ASSERT_EQ(r.exitCode, 0) << r.output.toStdString();
    QStringList ids;
    for (const QString &l : r.output.split(u'\n'))
        if (l.trimmed().startsWith(u'@'))
            ids << l.trimmed().mid(1);
    // An explicit ID does not move the generator.
    EXPECT_EQ(ids, (QStringList{"1", "2", "3"}));
}
