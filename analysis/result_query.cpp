/*
 * Runs one statement of the data module in a Run, which pairs a read-only snapshot transaction
 * (lock timeout zero) with a query on the same connection; m_run owns both and Close ends them
 * together. Open closes any earlier run and prepares the statement, executing it at once only when
 * it yields no fields, while a row statement waits for the first next(). Close emits aboutToClose
 * while the snapshot still exists, so listeners can close their own statements in it, then
 * commits, drops the run and emits closed. ExecuteScalar uses a separate Run on the stack and
 * leaves m_run untouched.
 */
#include "analysis/result_query.h"

#include "platform/db/database.h"

namespace ovl {

namespace {

db::TransactionOptions readOnlyNoWait()
{
    db::TransactionOptions o;
    o.isolation = db::Isolation::Snapshot;
    o.readOnly = true;
    o.lockTimeout = 0;   // a locked record fails at once
    return o;
}

} // namespace

struct TResultQuery::Run
{
    db::Transaction transaction;
    db::Query query;
    bool executed = false;
    Run(db::Connection &c, const QString &sql)
        : transaction(c, readOnlyNoWait()), query(c, db::stripStatementEnd(sql))
    {
    }
};

TResultQuery::TResultQuery(db::Connection &connection, QObject *parent)
    : QObject(parent), m_connection(connection)
{
}

TResultQuery::~TResultQuery() = default;

void TResultQuery::Open()
{
    Close();
    auto run = std::make_unique<Run>(m_connection, SQL);
    if (run->query.fieldCount() == 0) {
        // Not a row statement: run it now, so that a refusal shows at once.
        run->query.execute(run->transaction);
        run->executed = true;
    }
    // m_run is set only after preparing (and, for a non-row statement, executing) succeeded; if
    // either throws, the local unique_ptr frees the run and the query stays closed, because Close
    // already ran.
    m_run = std::move(run);
    emit opened();
}

void TResultQuery::Close()
{
    if (!m_run)
        return;
    emit aboutToClose();
    // Moved out after aboutToClose, so listeners could still reach transaction() during that
    // signal, but Active() is already false while the commit runs.
    std::unique_ptr<Run> run = std::move(m_run);
    try {
        if (run->executed)
            run->query.close();
        run->transaction.commit();
    } catch (const db::DbError &) {
        // A read-only transaction holds nothing to keep; it ends with the run.
    }
    run.reset();
    emit closed();
}

bool TResultQuery::Active() const
{
    return m_run != nullptr;
}

bool TResultQuery::next()
{
    if (!m_run)
        return false;
    if (!m_run->executed) {
        m_run->query.execute(m_run->transaction);
        m_run->executed = true;
    }
    return m_run->query.next();
}

db::Transaction *TResultQuery::transaction() const
{
    return m_run ? &m_run->transaction : nullptr;
}

int TResultQuery::fieldCount() const
{
    return m_run ? m_run->query.fieldCount() : 0;
}

QString TResultQuery::fieldName(int index) const
{
    return m_run ? m_run->query.fieldName(index) : QString();
}

QVariant TResultQuery::value(int index) const
{
    return m_run ? m_run->query.value(index) : QVariant();
}

QVariant TResultQuery::value(const QString &fieldName) const
{
    return m_run ? m_run->query.value(fieldName) : QVariant();
}

qint64 TResultQuery::ExecuteScalar(const QString &sql)
{
    if (db::stripStatementEnd(sql).isEmpty())
        return -1;
    Run run(m_connection, sql);
    run.query.execute(run.transaction);
    qint64 result = -1;
    // A statement that gives no row returns -1, the same as empty sql.
    if (run.query.next())
        result = run.query.getInt64(0);
    run.query.close();
    run.transaction.commit();
    return result;
}

} // namespace ovl
