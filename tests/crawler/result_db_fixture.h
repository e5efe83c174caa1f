#pragma once
// A result database with the full schema in a temporary folder, for the tests of
// the domain worker, the reload and the re-analysis.
#include "crawler/result_schema.h"
#include "platform/db/database.h"

#include <QTemporaryDir>

namespace ovl::test {

inline QString makeResultDatabase(const QTemporaryDir &dir, const QString &name = QStringLiteral("result.db"))
{
    const QString path = dir.filePath(name);
    db::Connection con = db::Connection::create(path);
    TSchemaOptions o;
    o.AnalyserMode = amOvelmark;
    for (const TSchemaStep &step : ResultSchemaSteps(o))
        con.executeDdl(step.Sql);
    con.close();
    return path;
}

} // namespace ovl::test
