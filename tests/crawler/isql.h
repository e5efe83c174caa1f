#pragma once
// Firebird's own command-line tools run on a test database file: the check that a
// file we made is one Firebird itself accepts.
#include <QMap>
#include <QString>
#include <QStringList>

namespace ovl::test {

struct ToolResult
{
    int exitCode = -1;
    QString output; // stdout and stderr together
};

// Runs an isql-fb script (input on stdin) against the embedded engine.
ToolResult runIsql(const QString &script, const QString &database = QString());
// gfix -v -full on the file.
ToolResult runGfixValidate(const QString &database);

// The columns of every user table (upper-case name) in order, one "NAME TYPE" line
// each, as Firebird reports them from its system tables
// (e.g. "DOMAINURL VARCHAR(4000) CHARACTER SET ASCII").
QMap<QString, QStringList> describeColumns(const QString &database);
// The user tables of the file, upper-case, sorted.
QStringList listTables(const QString &database);

} // namespace ovl::test
