#pragma once
// The schema of a crawl's result database, kept as data: every table with its
// columns and types in creation order, the index, generator and trigger, and the
// statements that create them with the log code of each step.
#include "crawler/crawl_types.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace ovl {

struct TColumnDef
{
    const char *Name;
    const char *Type; // Firebird's type as created, e.g. "BLOB SUB_TYPE TEXT"
};

struct TTableDef
{
    const char *Name;
    std::vector<TColumnDef> Columns;

    QStringList ColumnNames() const;
    // "CREATE TABLE Name (COL TYPE, ...)"; identifiers unquoted.
    QString CreateSql() const;
};

// Every table a result database can hold, in creation order (17).
const std::vector<TTableDef> &ResultTables();
const TTableDef *FindResultTable(const QString &name); // case-insensitive

// What decides the optional tag detail tables.
struct TSchemaOptions
{
    TAnalyserMode AnalyserMode = amNone;
    bool SaveExtLinkTagInfoInDB = false;
    bool SaveExtMETATagInfoInDB = false;
    bool SaveExtHTagInfoInDB = false;
    bool SaveExtATagInfoInDB = false;
    bool SaveExtImageInfoInDB = false;
};

struct TSchemaStep
{
    int Step;           // 1..21
    QString Sql;        // one statement, run and committed by itself
    int Code;           // logged when the step fails
    QString Prefix;     // text before the database error's message in the log
    QString Suffix;     // text after the message ("" or " | CreateTable Identifer")
    QString TableName;  // the table the step creates, empty for index/generator/trigger
};

// The steps that run for these options, in order (the detail tables only when the
// analyser mode is amOvelmark and their switch is on).
std::vector<TSchemaStep> ResultSchemaSteps(const TSchemaOptions &options);

// The counter a StatisticsTable column stores: the field of the column's name with an
// F in front, or the field of one of the renamed columns; null for the columns that
// hold no counter (ANALYSEURL, ANALYSISDATE, the progress counts, NEEDEDSECONDS and
// the two robots.txt counts).
const TGlobalAnalysisCounters::FieldInfo *StatisticsColumnField(const QString &column);

// Names of the tables the steps create for these options, in creation order.
QStringList ResultTableNames(const TSchemaOptions &options);

} // namespace ovl
