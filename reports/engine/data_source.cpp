/*
 * Reads report records from one SELECT. open() makes a private connection forced read-only and
 * starts a read-only snapshot transaction, and execute() then binds the parameters, runs the
 * statement and fetches the first row. The cursor only moves forward, so first() reruns the
 * statement once next() has moved it. value() caches each field's column index for the current
 * execution. close() releases the query, transaction and connection together by resetting the Open
 * state.
 */
#include "reports/engine/data_source.h"

#include <QHash>

namespace ovl::report {

// Members are destroyed in reverse order, so the query goes before the transaction and the
// transaction before the connection.
struct SqlDataSource::Open
{
    db::Connection connection;
    std::unique_ptr<db::Transaction> transaction;
    std::unique_ptr<db::Query> query;
    bool moved = false;   // the cursor left record 0: first() runs the statement again
    // Mutable because value() is const yet fills this cache.
    mutable QHash<QString, int> columns;
};

SqlDataSource::SqlDataSource(QString name, QString database, QString sql, Params params, db::ConnectionOptions options)
    : DataSource(std::move(name)), m_database(std::move(database)), m_sql(std::move(sql)),
      m_params(std::move(params)), m_options(std::move(options))
{
}

SqlDataSource::~SqlDataSource() = default;

void SqlDataSource::open()
{
    // Reopening first drops any earlier connection, so a second open() starts clean.
    close();
    auto open = std::make_unique<Open>();
    db::ConnectionOptions options = m_options;
    options.readOnly = true;
    open->connection = db::Connection::open(m_database, options);
    // One snapshot for the whole report: both passes see the same rows.
    db::TransactionOptions t;
    t.isolation = db::Isolation::Snapshot;
    t.readOnly = true;
    open->transaction = std::make_unique<db::Transaction>(open->connection, t);
    m_open = std::move(open);
    execute();
}

void SqlDataSource::execute()
{
    m_open->query = std::make_unique<db::Query>(m_open->connection, m_sql);
    for (const auto &[name, value] : m_params)
        m_open->query->setValue(name, value);
    m_open->query->execute(*m_open->transaction);
    m_open->moved = false;
    m_open->columns.clear();
    m_recordNo = 0;
    // An empty result is at eof right after execution.
    m_eof = !m_open->query->next();
}

void SqlDataSource::close()
{
    m_open.reset();
    m_eof = true;
    m_recordNo = 0;
}

void SqlDataSource::first()
{
    if (!m_open)
        open();
    else if (m_open->moved)
        execute();
}

void SqlDataSource::next()
{
    // At eof, including at the record limit, next() neither advances recordNo nor marks the cursor
    // as moved.
    if (!m_open || eof())
        return;
    m_open->moved = true;
    ++m_recordNo;
    m_eof = !m_open->query->next();
}

QString SqlDataSource::value(const QString &field) const
{
    if (!m_open || eof())
        return {};
    auto it = m_open->columns.constFind(field);
    if (it == m_open->columns.constEnd())
        it = m_open->columns.insert(field, m_open->query->fieldIndex(field));
    if (*it < 0 || m_open->query->isNull(*it))
        return {};
    return m_open->query->getString(*it);
}

} // namespace ovl::report
