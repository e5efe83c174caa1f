#pragma once
#include <QObject>
#include <QString>
#include <QVariant>
#include <memory>

namespace ovl::db {
class Connection;
class Query;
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

    // Prepares and runs SQL; an open cursor is closed first. DbError on failure
    // (the query is then closed).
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

signals:
    void opened();
    void closed();

private:
    db::Connection &m_connection;
    struct Run;
    std::unique_ptr<Run> m_run;
};

} // namespace ovl
