#pragma once
// A fresh Firebird database file in a temporary folder for the life of the object.
#include "platform/db/database.h"

#include <QString>
#include <QTemporaryDir>

namespace ovl::test {

class TempDatabase
{
public:
    // Creates "<temp folder>/test.fdb" (page size 16384, UTF8) with the embedded engine;
    // fails the test when it cannot.
    TempDatabase();
    // Folder and file are removed; connections opened on it must be closed first.
    ~TempDatabase();
    TempDatabase(const TempDatabase &) = delete;
    TempDatabase &operator=(const TempDatabase &) = delete;

    QString path() const { return m_path; }
    QString folder() const { return m_dir.path(); }
    // A new connection to the file.
    ovl::db::Connection connect(const ovl::db::ConnectionOptions &options = {}) const;

private:
    QTemporaryDir m_dir;
    QString m_path;
};

} // namespace ovl::test
