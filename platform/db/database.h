#pragma once
// Firebird access: connections, transactions and prepared queries with named
// parameters. A thin layer over the Firebird 3 client library; its headers stay in
// the .cpp files.
//
// Threads: every object belongs to the thread that uses it; each thread opens its own
// Connection. Several connections (in one or several threads) may use one file.
// Closing a Connection rolls back its open transactions; Transactions and Queries
// left over from it then fail with DbError.
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace ovl::db {

// An error of the database engine or of this layer. message() is the engine's own
// text (all lines of its status); sqlCode() the SQL code (negative, 0 when none) and
// gdsCode() the engine's first error number (0 for errors of this layer).
class DbError : public std::runtime_error
{
public:
    DbError(const QString &message, int sqlCode = 0, qint64 gdsCode = 0);

    QString message() const { return m_message; }
    int sqlCode() const { return m_sqlCode; }
    qint64 gdsCode() const { return m_gdsCode; }

private:
    QString m_message;
    int m_sqlCode;
    qint64 m_gdsCode;
};

// Points the client library at the project's own engine configuration (a folder with
// our firebird.conf, the engine plug-ins and messages, and a per-user lock folder),
// so that nothing depends on the machine's /etc or on a running server. Called by
// every open/create; idempotent and thread-safe. Call it at program start, before
// threads exist, because it sets environment variables. Throws DbError when the
// configuration folder cannot be made.
void initEmbeddedEngine();
// The folder given to the engine as its root (valid after initEmbeddedEngine()).
QString embeddedEngineRoot();

// A database name with a host part ("host:/path", "host/port:path", "inet://...")
// goes to a Firebird server; any other name is a local file for the embedded engine.
bool isRemoteDatabaseName(const QString &database);

struct ConnectionOptions
{
    QString user = QStringLiteral("SYSDBA");   // the embedded engine checks no password
    QString password;
    // Start no database triggers (ON CONNECT and the like): for files the user opens.
    bool noDatabaseTriggers = false;
    // Every transaction of this connection is read-only, whatever it asks for.
    bool readOnly = false;
    int pageSize = 16384;                       // create only
    // Create only: fill data pages to the brim instead of keeping room on each page for
    // the older versions of its rows; for files whose rows are seldom changed.
    bool fillPagesFully = false;
    // With forced writes off the engine leaves writes to the system's cache, tens of
    // times faster; for files that are rebuilt rather than repaired. On create it sets
    // the mode; on attach, false switches an existing file off (as its owner) and true
    // leaves the file's mode as it is.
    bool forcedWrites = true;
};

// Checks a local database file with the engine's full validation, reading only (no
// repair), and throws DbError with the engine's report when the file is damaged or is
// no database. The in-process engine trusts the pages it reads: some damage inside a
// file that opens cleanly makes it fault and end the program, so a file of unknown
// state (one the user picks) is checked before it is opened. The file must not be in
// use; the check reads the whole file.
void checkDatabaseFile(const QString &path, const ConnectionOptions &options = {});

enum class ErrorOrigin { Connection, Transaction, Query };
// Called with every error raised by a connection or by the transactions and queries
// made on it, before the error is thrown to the caller (for logging; it cannot stop it).
using ErrorHook = std::function<void(const DbError &error, ErrorOrigin origin)>;

class Transaction;
class Query;

class Connection
{
public:
    Connection();   // not open
    ~Connection();  // detaches; open transactions are rolled back by the engine
    Connection(Connection &&other) noexcept;
    Connection &operator=(Connection &&other) noexcept;
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // Attaches to an existing database.
    static Connection open(const QString &database, const ConnectionOptions &options = {});
    // Creates a new database (page size from options, character set UTF8) and stays
    // attached. Fails when the file exists.
    static Connection create(const QString &database, const ConnectionOptions &options = {});

    bool isOpen() const;
    QString database() const;
    bool isReadOnly() const;
    void close();   // detaches; errors while detaching are reported and the object is closed anyway

    // One DDL statement sent whole (CREATE TRIGGER bodies with ";" included) in a
    // transaction of its own, committed. A trailing ";" and white space are dropped.
    void executeDdl(const QString &sql);
    // One statement with named parameters in a transaction of its own, committed
    // (rolled back on error). Returns the number of rows changed.
    qint64 executeAutoCommit(const QString &sql,
                             const std::vector<std::pair<QString, QVariant>> &params = {});

    void setErrorHook(ErrorHook hook);

    // For Transaction and Query of this layer.
    struct Impl;
    std::shared_ptr<Impl> impl() const { return d; }

private:
    explicit Connection(std::shared_ptr<Impl> impl);
    std::shared_ptr<Impl> d;
};

enum class Isolation { Snapshot, ReadCommitted };

struct TransactionOptions
{
    Isolation isolation = Isolation::Snapshot;
    bool readOnly = false;
    // Seconds to wait for a lock held by another transaction; -1 waits without end,
    // 0 fails at once.
    int lockTimeout = -1;
};

// Started by its constructor. Rolled back by the destructor unless committed.
class Transaction
{
public:
    explicit Transaction(Connection &connection, const TransactionOptions &options = {});
    ~Transaction();
    Transaction(Transaction &&other) noexcept;
    Transaction &operator=(Transaction &&other) noexcept;
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    bool isActive() const;
    bool isReadOnly() const;
    void commit();
    void rollback();

    struct Impl;
    Impl *impl() const { return d.get(); }

private:
    std::unique_ptr<Impl> d;
};

// A prepared statement. Parameters are written ":NAME" (letters, digits, "_" and "$";
// case-insensitive; one name may stand at several places) or "?" (bound by position).
// Text in quotes and comments is left alone, and so is the whole statement when it
// carries a procedural body with ":variables" of its own (EXECUTE BLOCK, CREATE ...,
// ALTER ..., RECREATE ...): such statements take "?" only. Bound values stay bound for the next
// execute() until clearBindings(); an unbound parameter is NULL.
//
// A SELECT opens a cursor: call next() for each row. A statement that gives one row
// without a cursor (INSERT ... RETURNING, EXECUTE PROCEDURE) has its row ready after
// execute(), and the first next() also returns true for it.
class Query
{
public:
    Query(Connection &connection, const QString &sql);
    ~Query();
    Query(Query &&other) noexcept;
    Query &operator=(Query &&other) noexcept;
    Query(const Query &) = delete;
    Query &operator=(const Query &) = delete;

    QString sql() const;        // as given
    QString engineSql() const;  // with the parameters as "?"
    QStringList parameterNames() const;   // upper case, once each, in order of first use

    void setNull(const QString &name);
    void setInt(const QString &name, qint32 value);
    void setInt64(const QString &name, qint64 value);
    void setDouble(const QString &name, double value);
    void setString(const QString &name, const QString &value);    // also into text BLOBs
    void setBytes(const QString &name, const QByteArray &value);  // binary: BLOB or OCTETS
    void setDateTime(const QString &name, const QDateTime &value); // wall-clock time as given
    void setDate(const QString &name, const QDate &value);
    void setTime(const QString &name, const QTime &value);
    // By the QVariant's type: null/invalid, bool and integers, double/float, QString,
    // QByteArray, QDateTime, QDate, QTime.
    void setValue(const QString &name, const QVariant &value);
    // By position (0-based) among the statement's parameters.
    void setValue(int position, const QVariant &value);
    void clearBindings();

    void execute(Transaction &transaction);
    bool next();
    void close();   // ends an open cursor
    qint64 rowsAffected() const;   // of the last execute() of an INSERT/UPDATE/DELETE

    int fieldCount() const;
    QString fieldName(int index) const;
    int fieldIndex(const QString &name) const;   // case-insensitive; -1 when missing
    // The type value() gives for the field when it is not NULL (Int, LongLong, Double,
    // QString, QByteArray, QDateTime, QDate, QTime, Bool); UnknownType out of range.
    QMetaType::Type fieldType(int index) const;

    // Getters of the current row, by name (case-insensitive) or index. A missing field
    // or no current row throws DbError. A NULL gives 0, an empty string or an invalid
    // date. Values convert where that is plain (a number from text, text from a number).
    bool isNull(const QString &name) const;
    qint32 getInt(const QString &name) const;
    qint64 getInt64(const QString &name) const;
    double getDouble(const QString &name) const;
    QString getString(const QString &name) const;       // text BLOBs read whole
    QByteArray getBytes(const QString &name) const;     // raw bytes of BLOBs and strings
    QDateTime getDateTime(const QString &name) const;
    QDate getDate(const QString &name) const;
    QTime getTime(const QString &name) const;
    QVariant value(const QString &name) const;

    bool isNull(int index) const;
    QString getString(int index) const;
    qint64 getInt64(int index) const;
    QVariant value(int index) const;

    struct Impl;

private:
    std::unique_ptr<Impl> d;
};

// SQL with ":NAME" parameters rewritten with "?" for the engine, and the name of each
// "?" in order (upper case; empty for a "?" that was written as such).
struct TranslatedSql
{
    QString sql;
    QStringList positions;
};
TranslatedSql translateNamedParameters(const QString &sql);

// The statement with a trailing ";" and surrounding white space removed.
QString stripStatementEnd(const QString &sql);

} // namespace ovl::db
