// Connections and transactions over the client library's object interface.
#include "platform/db/database.h"
#include "platform/db/fb_private.h"

#include <QFile>
#include <QFileInfo>

using Firebird::FbException;
using Firebird::IStatus;
using Firebird::IXpbBuilder;
using Firebird::ThrowStatusWrapper;

namespace ovl::db {

// The message is kept as a QString and is also passed to runtime_error, so what() returns it as
// well.
DbError::DbError(const QString &message, int sqlCode, qint64 gdsCode)
    : std::runtime_error(message.toStdString()), m_message(message), m_sqlCode(sqlCode), m_gdsCode(gdsCode)
{
}

namespace detail {

Firebird::IMaster *master()
{
    // A function-local static is initialized once, and that initialization is thread-safe in C++11
    // and later.
    static Firebird::IMaster *const m = Firebird::fb_get_master_interface();
    return m;
}

Firebird::IUtil *util()
{
    static Firebird::IUtil *const u = master()->getUtilInterface();
    return u;
}

// Formats the status into a fixed buffer. The error code is taken only when the vector starts with
// isc_arg_gds, and the SQL code is derived from the whole vector.
DbError toError(const IStatus *status)
{
    char buffer[4096];
    const unsigned length = util()->formatStatus(buffer, sizeof buffer, const_cast<IStatus *>(status));
    // qMin keeps the length inside the buffer, leaving room for its terminating byte.
    QString message = QString::fromUtf8(buffer, qMin<unsigned>(length, sizeof buffer - 1)).trimmed();
    const intptr_t *vector = const_cast<IStatus *>(status)->getErrors();
    const qint64 gds = (vector && vector[0] == isc_arg_gds) ? static_cast<qint64>(vector[1]) : 0;
    const int sqlCode = vector ? static_cast<int>(isc_sqlcode(vector)) : 0;
    // Falls back to a generic text carrying the code, so the message is never empty.
    if (message.isEmpty())
        message = QStringLiteral("Database error %1").arg(gds);
    return DbError(message, sqlCode, gds);
}

} // namespace detail

// ---------------------------------------------------------------------------------
// Connection

Connection::Impl::Impl() : status(detail::master()->getStatus()) {}

Connection::Impl::~Impl()
{
    // detach uses this status, so it must run before the status is disposed.
    detach();
    status->dispose();
}

void Connection::Impl::addTransaction(const std::shared_ptr<detail::TraHandle> &handle)
{
    // Drops transactions that are destroyed or already finished, so the list grows only with
    // transactions that are still live.
    std::erase_if(transactions, [](const std::weak_ptr<detail::TraHandle> &w) {
        const auto h = w.lock();
        return !h || !h->tra;
    });
    transactions.push_back(handle);
}

void Connection::Impl::detach()
{
    if (!att)
        return;
    ThrowStatusWrapper st(status);
    // Each transaction still open is rolled back before the attachment is detached. A failure is
    // reported and the interface released, then the loop continues with the next transaction.
    for (const auto &weak : transactions) {
        const auto handle = weak.lock();
        if (!handle || !handle->tra)
            continue;
        try {
            handle->tra->rollback(&st);   // releases the interface on success
        } catch (const FbException &e) {
            report(detail::toError(e.getStatus()), ErrorOrigin::Transaction);
            handle->tra->release();
        }
        // The handle is shared with the Transaction, so clearing it here makes that transaction
        // inactive too.
        handle->tra = nullptr;
    }
    transactions.clear();
    try {
        att->detach(&st);   // releases the interface on success
    } catch (const FbException &e) {
        report(detail::toError(e.getStatus()), ErrorOrigin::Connection);
        // After a failed detach the interface is released anyway, and att is cleared in every
        // case.
        att->release();
    }
    att = nullptr;
}

void Connection::Impl::report(const DbError &error, ErrorOrigin origin) const
{
    if (hook) {
        try {
            hook(error, origin);
        } catch (...) {
            // A failing logger must not hide the error itself.
        }
    }
}

// Always throws, so callers treat it as ending their path.
void Connection::Impl::fail(const DbError &error, ErrorOrigin origin) const
{
    report(error, origin);
    throw error;
}

Firebird::IAttachment *Connection::Impl::attachment(ErrorOrigin origin) const
{
    if (!att)
        fail(DbError(QStringLiteral("The database connection is not open.")), origin);
    return att;
}

Connection::Connection() = default;
Connection::Connection(std::shared_ptr<Impl> impl) : d(std::move(impl)) {}
Connection::~Connection()
{
    // Detaching rolls back every transaction still registered with this connection.
    close();
}
Connection::Connection(Connection &&other) noexcept = default;
Connection &Connection::operator=(Connection &&other) noexcept
{
    if (this != &other) {
        // Detaches the current attachment before taking the other's.
        close();
        d = std::move(other.d);
    }
    return *this;
}

namespace {

Connection::Impl *attachOrCreate(Connection::Impl *impl, const QString &database,
                                 const ConnectionOptions &options, bool create)
{
    initEmbeddedEngine();
    const bool remote = isRemoteDatabaseName(database);
    // Local names are made absolute; names with a host part are passed through unchanged.
    const QString name = remote ? database : QFileInfo(database).absoluteFilePath();
    impl->database = name;
    impl->readOnly = options.readOnly;

    ThrowStatusWrapper st(impl->status);
    IXpbBuilder *dpb = nullptr;
    try {
        dpb = detail::util()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
        // An empty user or password is left out of the parameter block.
        if (!options.user.isEmpty())
            dpb->insertString(&st, isc_dpb_user_name, options.user.toUtf8().constData());
        if (!options.password.isEmpty())
            dpb->insertString(&st, isc_dpb_password, options.password.toUtf8().constData());
        dpb->insertString(&st, isc_dpb_lc_ctype, "UTF8");
        // Local names stay with the in-process engine; a host part goes to a server.
        dpb->insertString(&st, isc_dpb_config, remote ? "Providers=Remote" : "Providers=Engine12");
        if (options.noDatabaseTriggers)
            dpb->insertInt(&st, isc_dpb_no_db_triggers, 1);
        if (create) {
            dpb->insertInt(&st, isc_dpb_page_size, options.pageSize);
            dpb->insertString(&st, isc_dpb_set_db_charset, "UTF8");
            dpb->insertInt(&st, isc_dpb_sql_dialect, 3);
            dpb->insertInt(&st, isc_dpb_force_write, options.forcedWrites ? 1 : 0);
            if (options.fillPagesFully)
                dpb->insertInt(&st, isc_dpb_no_reserve, 1);
        }
        // On create, force_write was already set above, so this case covers only opening a file
        // with forced writes off.
        if (!create && !options.forcedWrites) // switch an existing file (as its owner)
            dpb->insertInt(&st, isc_dpb_force_write, 0);
        // Local paths use the file-system encoding, and remote names use UTF-8.
        const QByteArray path = remote ? name.toUtf8() : QFile::encodeName(name);
        Firebird::IProvider *provider = detail::master()->getDispatcher();
        try {
            impl->att = create
                ? provider->createDatabase(&st, path.constData(), dpb->getBufferLength(&st), dpb->getBuffer(&st))
                : provider->attachDatabase(&st, path.constData(), dpb->getBufferLength(&st), dpb->getBuffer(&st));
        } catch (...) {
            // The provider is released on both the failing and the succeeding path.
            provider->release();
            throw;
        }
        provider->release();
        dpb->dispose();
    } catch (const FbException &e) {
        if (dpb)
            dpb->dispose();
        // fail throws, so on error att stays null and the return below is never reached.
        impl->fail(detail::toError(e.getStatus()), ErrorOrigin::Connection);
    }
    return impl;
}

} // namespace

Connection Connection::open(const QString &database, const ConnectionOptions &options)
{
    auto impl = std::make_shared<Impl>();
    // A failed attach throws here, so no Connection is returned for it.
    attachOrCreate(impl.get(), database, options, false);
    return Connection(std::move(impl));
}

Connection Connection::create(const QString &database, const ConnectionOptions &options)
{
    auto impl = std::make_shared<Impl>();
    attachOrCreate(impl.get(), database, options, true);
    return Connection(std::move(impl));
}

bool Connection::isOpen() const { return d && d->att; }
QString Connection::database() const { return d ? d->database : QString(); }
bool Connection::isReadOnly() const { return d && d->readOnly; }

void Connection::close()
{
    if (d)
        d->detach();
}

void Connection::setErrorHook(ErrorHook hook)
{
    // Creates an Impl without an attachment, so a hook can be set before any open state exists.
    if (!d)
        d = std::make_shared<Impl>();
    d->hook = std::move(hook);
}

void Connection::executeDdl(const QString &sql)
{
    // If the statement fails, leaving scope destroys the transaction, which rolls it back; the
    // commit runs only after success.
    Transaction transaction(*this);
    Firebird::IAttachment *att = d->attachment(ErrorOrigin::Query);
    const QByteArray text = stripStatementEnd(sql).toUtf8();
    ThrowStatusWrapper st(transaction.impl()->status);
    try {
        // Uses SQL dialect 3, with no input or output messages.
        att->execute(&st, transaction.impl()->handle->tra, text.size(), text.constData(), 3,
                        nullptr, nullptr, nullptr, nullptr);
    } catch (const FbException &e) {
        d->fail(detail::toError(e.getStatus()), ErrorOrigin::Query);
    }
    transaction.commit();
}

qint64 Connection::executeAutoCommit(const QString &sql,
                                     const std::vector<std::pair<QString, QVariant>> &params)
{
    Query query(*this, sql);
    for (const auto &[name, value] : params)
        query.setValue(name, value);
    Transaction transaction(*this);
    query.execute(transaction);
    // The row count is read before the query is closed and the transaction committed.
    const qint64 rows = query.rowsAffected();
    query.close();
    transaction.commit();
    return rows;
}

// Example: " select 1 ; " becomes "select 1". At most one trailing ';' is removed.
QString stripStatementEnd(const QString &sql)
{
    QString text = sql.trimmed();
    if (text.endsWith(QLatin1Char(';')))
        text.chop(1);
    return text.trimmed();
}

// ---------------------------------------------------------------------------------
// Transaction

Transaction::Impl::~Impl()
{
    // An uncommitted transaction is rolled back when destroyed, and a failure is only reported,
    // never thrown.
    if (handle && handle->tra) {
        ThrowStatusWrapper st(status);
        try {
            handle->tra->rollback(&st);   // releases the interface on success
        } catch (const FbException &e) {
            conn->report(detail::toError(e.getStatus()), ErrorOrigin::Transaction);
            handle->tra->release();
        }
        handle->tra = nullptr;
    }
    if (status)
        status->dispose();
}

Transaction::Transaction(Connection &connection, const TransactionOptions &options)
    : d(std::make_unique<Impl>())
{
    d->conn = connection.impl();
    // The Transaction throws here directly, without reporting through the hook.
    if (!d->conn)
        throw DbError(QStringLiteral("The database connection is not open."));
    d->status = detail::master()->getStatus();
    d->handle = std::make_shared<detail::TraHandle>();
    // A read-only connection forces every transaction on it to be read-only.
    d->readOnly = options.readOnly || d->conn->readOnly;
    Firebird::IAttachment *att = d->conn->attachment(ErrorOrigin::Transaction);

    ThrowStatusWrapper st(d->status);
    IXpbBuilder *tpb = nullptr;
    try {
        tpb = detail::util()->getXpbBuilder(&st, IXpbBuilder::TPB, nullptr, 0);
        // Snapshot maps to concurrency; any other isolation maps to read committed with record
        // versions.
        if (options.isolation == Isolation::Snapshot) {
            tpb->insertTag(&st, isc_tpb_concurrency);
        } else {
            tpb->insertTag(&st, isc_tpb_read_committed);
            tpb->insertTag(&st, isc_tpb_rec_version);
        }
        tpb->insertTag(&st, d->readOnly ? isc_tpb_read : isc_tpb_write);
        // A timeout of 0 means do not wait, a negative value means wait without a limit, and a
        // positive value sets the limit.
        if (options.lockTimeout == 0) {
            tpb->insertTag(&st, isc_tpb_nowait);
        } else {
            tpb->insertTag(&st, isc_tpb_wait);
            if (options.lockTimeout > 0)
                tpb->insertInt(&st, isc_tpb_lock_timeout, options.lockTimeout);
        }
        d->handle->tra = att->startTransaction(&st, tpb->getBufferLength(&st), tpb->getBuffer(&st));
        // Registered on the connection so that detach can roll it back through the shared handle.
        d->conn->addTransaction(d->handle);
        tpb->dispose();
    } catch (const FbException &e) {
        if (tpb)
            tpb->dispose();
        // On failure tra stays null, so the object is never active.
        d->conn->fail(detail::toError(e.getStatus()), ErrorOrigin::Transaction);
    }
}

Transaction::~Transaction() = default;
Transaction::Transaction(Transaction &&other) noexcept = default;
Transaction &Transaction::operator=(Transaction &&other) noexcept = default;

bool Transaction::isActive() const { return d && d->handle && d->handle->tra; }
bool Transaction::isReadOnly() const { return d && d->readOnly; }

void Transaction::commit()
{
    // Unlike rollback, commit on an inactive transaction is an error.
    if (!isActive())
        throw DbError(QStringLiteral("The transaction is not active."));
    ThrowStatusWrapper st(d->status);
    try {
        d->handle->tra->commit(&st);   // releases the interface on success
        // Cleared only on success. After a failed commit the transaction stays active, and its
        // destructor rolls it back.
        d->handle->tra = nullptr;
    } catch (const FbException &e) {
        d->conn->fail(detail::toError(e.getStatus()), ErrorOrigin::Transaction);
    }
}

void Transaction::rollback()
{
    // Rolling back an inactive transaction does nothing.
    if (!isActive())
        return;
    ThrowStatusWrapper st(d->status);
    try {
        d->handle->tra->rollback(&st);
        d->handle->tra = nullptr;
    } catch (const FbException &e) {
        // On failure the interface is released and the transaction marked inactive before the
        // error is thrown.
        d->handle->tra->release();
        d->handle->tra = nullptr;
        d->conn->fail(detail::toError(e.getStatus()), ErrorOrigin::Transaction);
    }
}

} // namespace ovl::db
