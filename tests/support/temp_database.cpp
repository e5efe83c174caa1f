/*
 * Creates the database file once in the constructor, closing that connection at once; connect()
 * opens a new connection each call, and a creation error fails the test instead of throwing.
 */
#include "support/temp_database.h"

#include <gtest/gtest.h>

namespace ovl::test {

TempDatabase::TempDatabase()
{
    EXPECT_TRUE(m_dir.isValid());
    m_path = m_dir.filePath(QStringLiteral("test.fdb"));
    try {
        ovl::db::Connection::create(m_path).close();
    } catch (const ovl::db::DbError &e) {
        ADD_FAILURE() << "cannot create the test database " << m_path.toStdString() << ": " << e.what();
    }
}

TempDatabase::~TempDatabase() = default;

ovl::db::Connection TempDatabase::connect(const ovl::db::ConnectionOptions &options) const
{
    return ovl::db::Connection::open(m_path, options);
}

} // namespace ovl::test
