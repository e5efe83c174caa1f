/*
 * Runs Firebird's isql-fb and gfix as child processes and turns isql output into table and column
 * listings. Every run goes through one helper: it starts the tool, writes the script to stdin,
 * closes stdin so the tool sees the end of input, and collects stdout and stderr merged, along
 * with the exit code. The two catalogue queries put '@' in front of each wanted row, so the parser
 * can pick data rows out of the tool's other output.
 */
#include "isql.h"

#include "platform/db/database.h"

#include <QProcess>
#include <QStringList>

namespace ovl::test {

namespace {
// The result stays at exit code -1 when the tool cannot start within ten seconds; its output then
// names the program.
ToolResult run(const QString &program, const QStringList &args, const QString &input)
{
    // The tools run with the engine configuration and lock folder our own
    // connections use, so both sides see the same file state.
    db::initEmbeddedEngine();
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    ToolResult r;
    if (!p.waitForStarted(10000)) {
        r.output = QStringLiteral("cannot start ") + program;
        return r;
    }
    p.write(input.toUtf8());
    p.closeWriteChannel();
    p.waitForFinished(120000);
    // A tool that crashes or is killed reports -1. The wait is capped at two minutes.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.output = QString::fromUtf8(p.readAll());
    return r;
}
} // namespace

ToolResult runIsql(const QString &script, const QString &database)
{
    // The database path is appended only when one is given.
    QStringList args{QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("-ch"), QStringLiteral("UTF8"),
                     QStringLiteral("-user"), QStringLiteral("SYSDBA")};
    if (!database.isEmpty())
        args << database;
    return run(QStringLiteral("isql-fb"), args, script);
}

ToolResult runGfixValidate(const QString &database)
{
    return run(QStringLiteral("gfix"),
               {QStringLiteral("-v"), QStringLiteral("-full"), QStringLiteral("-user"), QStringLiteral("SYSDBA"),
                database},
               QString());
}

QMap<QString, QStringList> describeColumns(const QString &database)
{
    // Each data row reads "@TABLE|COLUMN TYPE", plus " NOT NULL" where flagged. System columns are
    // excluded and columns are ordered by position; type codes not named fall back to "TYPE"
    // followed by the number.
    const QString sql = QStringLiteral(
        "SET HEADING OFF;\n"
        "SELECT '@' || TRIM(rf.RDB$RELATION_NAME) || '|' || TRIM(rf.RDB$FIELD_NAME) || ' ' ||\n"
        " CASE f.RDB$FIELD_TYPE\n"
        "  WHEN 7 THEN 'SMALLINT' WHEN 8 THEN 'INTEGER' WHEN 16 THEN 'BIGINT'\n"
        "  WHEN 10 THEN 'FLOAT' WHEN 27 THEN 'DOUBLE PRECISION' WHEN 35 THEN 'TIMESTAMP'\n"
        "  WHEN 37 THEN 'VARCHAR(' || f.RDB$CHARACTER_LENGTH || ') CHARACTER SET ' || TRIM(cs.RDB$CHARACTER_SET_NAME)\n"
        "  WHEN 261 THEN CASE f.RDB$FIELD_SUB_TYPE WHEN 1 THEN 'BLOB SUB_TYPE TEXT' ELSE 'BLOB' END\n"
        "  ELSE 'TYPE' || f.RDB$FIELD_TYPE END ||\n"
        " CASE WHEN rf.RDB$NULL_FLAG = 1 THEN ' NOT NULL' ELSE '' END\n"
        "FROM RDB$RELATION_FIELDS rf JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE\n"
        "LEFT JOIN RDB$CHARACTER_SETS cs ON cs.RDB$CHARACTER_SET_ID = f.RDB$CHARACTER_SET_ID\n"
        "WHERE COALESCE(rf.RDB$SYSTEM_FLAG, 0) = 0\n"
        "ORDER BY rf.RDB$RELATION_NAME, rf.RDB$FIELD_POSITION;\n");
    QMap<QString, QStringList> out;
    for (const QString &line : runIsql(sql, database).output.split(u'\n')) {
        const QString t = line.trimmed();
        if (!t.startsWith(u'@'))
            continue;
        // For "@URLTABLE|ID BIGINT NOT NULL" the bar is at 9, so the key is mid(1, 8) = "URLTABLE"
        // and the value is "ID BIGINT NOT NULL".
        const qsizetype bar = t.indexOf(u'|');
        out[t.mid(1, bar - 1)] << t.mid(bar + 1);
    }
    return out;
}

QStringList listTables(const QString &database)
{
    const QString sql = QStringLiteral(
        "SET HEADING OFF;\n"
        "SELECT '@' || TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS\n"
        "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY RDB$RELATION_NAME;\n");
    QStringList out;
    for (const QString &line : runIsql(sql, database).output.split(u'\n')) {
        const QString t = line.trimmed();
        if (t.startsWith(u'@'))
            out << t.mid(1);
    }
    return out;
}

} // namespace ovl::test
