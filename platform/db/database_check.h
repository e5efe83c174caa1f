#pragma once
// The engine's full validation of a database file, with what it only warns about.
#include "platform/db/database.h"

#include <QStringList>

namespace ovl::db {

// As checkDatabaseFile, and returns the report's warnings. A warning (pointer page bits
// that lag behind their data page, as a process ended without its close leaves them)
// is no damage: the engine reads such a file safely. Throws DbError with the report
// when it names any fault but warnings.
QStringList checkDatabaseFileWarnings(const QString &path, const ConnectionOptions &options = {});

} // namespace ovl::db
