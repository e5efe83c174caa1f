#pragma once
// Shared inside platform/db only: the client library's interfaces behind the public
// classes.
#include "platform/db/database.h"

#include <firebird/Interface.h>

#include <memory>
#include <vector>

namespace ovl::db {

namespace detail {

Firebird::IMaster *master();
Firebird::IUtil *util();
// The engine's status as an error: all its lines, the SQL code and the first GDS code.
DbError toError(const Firebird::IStatus *status);

// A transaction handle that queries may still hold after the Transaction has ended:
// then tra is null and a late BLOB read fails cleanly.
struct TraHandle
{
    Firebird::ITransaction *tra = nullptr;
};

} // namespace detail

struct Connection::Impl
{
    Firebird::IAttachment *att = nullptr;
    Firebird::IStatus *status = nullptr;
    QString database;
    bool readOnly = false;
    ErrorHook hook;
    // Transactions started here: rolled back before detaching, so that nothing made on
    // this connection reaches the engine after it has gone.
    std::vector<std::weak_ptr<detail::TraHandle>> transactions;

    Impl();
    ~Impl();
    void detach();
    void addTransaction(const std::shared_ptr<detail::TraHandle> &handle);
    [[noreturn]] void fail(const DbError &error, ErrorOrigin origin) const;
    void report(const DbError &error, ErrorOrigin origin) const;
    Firebird::IAttachment *attachment(ErrorOrigin origin) const;   // throws when closed
};

struct Transaction::Impl
{
    std::shared_ptr<Connection::Impl> conn;
    std::shared_ptr<detail::TraHandle> handle;
    Firebird::IStatus *status = nullptr;
    bool readOnly = false;

    ~Impl();
};

} // namespace ovl::db
