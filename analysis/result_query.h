#pragma once
#include <QObject>
#include <QString>
#include <QVariant>
#include <memory>

namespace ovl::db {
class Connection;
class Query;
class Transaction;
} // namespace ovl::db

namespace ovl {

// A query of the data module: its users set SQL, open it, read its rows through a
// ResultSetModel (or next()/value()) and close it. Every run has a read-only
// transaction of its own that fails at once on a locked record; closing the query
// ends both. Not copyable; lives as long as its connection object.
class TResultQuery : public QObject
{
    Q_OBJECT
public:
    explicit TResultQuery(db::Connection &connection, QObject *parent = nullptr);
    ~TResultQuery() override;

    QString SQL;   // the statement Open() runs; a closing ";" is allowed

    // Prepares SQL in a fresh read-only snapshot; an open cursor is closed first.
    // DbError on failure (the query is then closed). The statement runs when its first
    // row is asked for (next()), so a model that reads its rows by windows of its own
    // never pays for the whole cursor.
    void Open();
    void Close();
    bool Active() const;

    // The cursor of the open statement: next() moves to the following row.
    bool next();
    int fieldCount() const;
    QString fieldName(int index) const;
    QVariant value(int index) const;
    QVariant value(const QString &fieldName) const;

    // Runs a statement that gives one value (a count statement) in a transaction of
    // its own and returns that value; the open cursor is not touched. Empty sql: -1.
    qint64 ExecuteScalar(const QString &sql);

    // The connection, and the snapshot of the open query (nullptr when closed): a model
    // that reads the rows by windows runs its own statements in that one snapshot.
    db::Connection &connection() const { return m_connection; }
    db::Transaction *transaction() const;

signals:
    void opened();
    // Before the snapshot ends: statements of others in it must be closed now.
    void aboutToClose();
    void closed();

private:
    db::Connection &m_connection;
    struct Run;
    std::unique_ptr<Run> m_run;
};

} // namespace ovl
