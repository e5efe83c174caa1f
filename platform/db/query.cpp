// Prepared statements: named parameters, input messages built from the bound values,
// rows read from the output message, BLOBs read and written in segments.
#include "platform/db/database.h"
#include "platform/db/fb_private.h"

#include <QHash>

#include <cstdint>
#include <cstring>
#include <optional>

using Firebird::FbException;
using Firebird::IBlob;
using Firebird::IMessageMetadata;
using Firebird::IStatus;
using Firebird::ThrowStatusWrapper;

namespace ovl::db {

namespace {

// Values longer than this never travel as a VARCHAR: into a BLOB parameter they are written in
// segments by writeBlob, and into any other parameter buildInput refuses them. It is also the cap
// on the room reserved for growing texts.
constexpr unsigned kMaxVarying = 32765;      // longest VARCHAR message field
// writeBlob cuts a value into pieces of this size: 70000 bytes go in as 32768, 32768 and 4464.
constexpr unsigned kSegment = 32768;         // BLOB segment size for writing
// readBlob grows its buffer by this much before each getSegment call, then trims it to the bytes
// actually received.
constexpr unsigned kReadSegment = 65535;     // largest segment the engine hands out
constexpr unsigned kCharsetNone = 0;
// Character-set ids as the metadata reports them. OCTETS marks raw bytes: such CHAR values keep
// their trailing blanks, and text fields with it are returned as QByteArray rather than QString.
constexpr unsigned kCharsetOctets = 1;
constexpr unsigned kCharsetUtf8 = 4;

// One value waiting for the next execute(). kind says which member holds it: i for Int32 and
// Int64, f for Double, bytes for Text (already UTF-8) and Bytes, date and time for Timestamp, Date
// and Time.
struct Binding
{
    // Unbound is the state after prepare() and clearBindings(). buildInput sends it exactly like
    // Null: the described type with the NULL flag set.
    enum Kind : unsigned char { Unbound, Null, Int32, Int64, Double, Text, Bytes, Timestamp, Date, Time };
    explicit Binding(Kind k = Unbound) : kind(k) {}
    Kind kind;
    qint64 i = 0;
    double f = 0;
    QByteArray bytes;
    QDate date;
    QTime time;
};

// The message description of one input parameter. described holds what the engine reported at
// prepare time; wanted and inTypes hold what buildInput actually sends.
struct ParamType
{
    unsigned type = 0;
    int subType = 0;
    unsigned length = 0;
    int scale = 0;
    unsigned charSet = 0;
};

// One output column. name is upper case so that lookups by toUpper() are case-insensitive. offset
// and nullOffset locate the value and its short NULL flag (nonzero means NULL) inside outBuf.
struct Field
{
    QString name;
    unsigned type = 0;
    int subType = 0;
    unsigned length = 0;
    int scale = 0;
    unsigned charSet = 0;
    unsigned offset = 0;
    unsigned nullOffset = 0;
};

// 8-byte aligned message buffer.
struct Buffer
{
    // Stored as 64-bit words so that data() is 8-byte aligned for the engine's message offsets.
    // resize() rounds up and zeroes: 13 bytes become 2 words, that is 16 bytes.
    std::vector<std::uint64_t> words;
    void resize(unsigned bytes) { words.assign((bytes + 7) / 8, 0); }
    unsigned char *data() { return reinterpret_cast<unsigned char *>(words.data()); }
    const unsigned char *data() const { return reinterpret_cast<const unsigned char *>(words.data()); }
};

// Plain repeated multiplication. An exponent of 0 or less gives 1. variant() divides by it for
// negative scales: scale -2 gives 100.
double powerOfTen(int exponent)
{
    double result = 1;
    for (int i = 0; i < exponent; ++i)
        result *= 10;
    return result;
}

// The engine counts time fractions in tenths of a millisecond, hence msec * 10. For example, 250
// ms is stored as 2500.
ISC_TIMESTAMP encodeTimestamp(const QDate &date, const QTime &time)
{
    ISC_TIMESTAMP ts;
    ts.timestamp_date = detail::util()->encodeDate(date.year(), date.month(), date.day());
    ts.timestamp_time = detail::util()->encodeTime(time.hour(), time.minute(), time.second(), time.msec() * 10);
    return ts;
}

// The inverse of the engine's encodeDate: unpacks year, month and day into a QDate.
QDate decodeDate(ISC_DATE value)
{
    unsigned y = 0, m = 0, d = 0;
    detail::util()->decodeDate(value, &y, &m, &d);
    return QDate(int(y), int(m), int(d));
}

// Divides the fraction by 10 back to milliseconds, so sub-millisecond precision is dropped: 2507
// becomes 250 ms.
QTime decodeTime(ISC_TIME value)
{
    unsigned h = 0, m = 0, s = 0, frac = 0;
    detail::util()->decodeTime(value, &h, &m, &s, &frac);
    return QTime(int(h), int(m), int(s), int(frac / 10));
}

// A short value for a BLOB parameter goes in as a VARCHAR that the engine turns into
// the BLOB itself: this saves creating, filling and closing a BLOB object per value,
// which dominates the cost of writing rows with several short text columns. Text goes
// only into text BLOBs and bytes only into binary ones, so that no conversion between
// character sets and raw bytes is asked of the engine; long values keep the segmented
// path.
bool shortIntoBlob(const Binding &b, const ParamType &desc)
{
    // Only values of at most 32765 bytes qualify. Longer ones must be written as a real BLOB.
    if (unsigned(b.bytes.size()) > kMaxVarying)
        return false;
    // BLOB sub-type 1 is text; every other sub-type counts as binary here.
    const bool textBlob = desc.subType == 1;
    // A Text value qualifies only for a text BLOB and a Bytes value only for a binary one. A
    // mismatch returns false and takes the writeBlob path.
    return b.kind == Binding::Text ? textBlob : !textBlob;
}

} // namespace

// Per-statement state shared by the constructor, the setters, execute(), next() and the getters.
// conn keeps the connection's Impl alive as long as the query lives. status backs every
// ThrowStatusWrapper here and is disposed last, in the destructor.
struct Query::Impl
{
    std::shared_ptr<Connection::Impl> conn;
    IStatus *status = nullptr;
    Firebird::IStatement *stmt = nullptr;
    // Read from the statement flags after prepare. In execute() it selects openCursor over a plain
    // execute.
    bool hasCursor = false;
    QString sql;
    // translated.positions has one entry per "?" in engine order: the upper-case name, or empty
    // for a "?" written as such. positionsOf() searches it to map a name to its slots.
    TranslatedSql translated;
    QStringList names;   // distinct, in order of first use

    // The input description the engine gave at prepare time. It is the source of every metadata
    // builder in buildInput and is never changed.
    IMessageMetadata *inDescribed = nullptr;
    std::vector<ParamType> described;
    // inMeta, inTypes, the offsets and inBuf form a cached input layout. buildInput reuses them
    // while the bound types still fit.
    IMessageMetadata *inMeta = nullptr;   // built for the bound value types
    std::vector<ParamType> inTypes;
    std::vector<unsigned> inOffsets, inNullOffsets;
    std::vector<Binding> bindings;
    Buffer inBuf;

    IMessageMetadata *outMeta = nullptr;
    std::vector<Field> fields;
    QHash<QString, int> fieldByName;
    Buffer outBuf;

    // Non-null only from an execute() of a cursor statement until the rows run out, close() is
    // called, or the next execute().
    Firebird::IResultSet *cursor = nullptr;
    // Shared with the Transaction that ran the last execute(). Its tra pointer becomes null once
    // that transaction ends, which readBlob checks before opening a BLOB.
    std::shared_ptr<detail::TraHandle> tra;
    // True while outBuf holds a row. field() refuses all access to values without one.
    bool haveRow = false;
    // Set when execute() already filled outBuf for a statement without a cursor. The next call to
    // next() consumes it and returns true without fetching.
    bool singletonPending = false;
    bool executed = false;
    // Fetched lazily by rowsAffected() and cached; execute() resets it.
    mutable std::optional<qint64> affected;
    // One slot per output field, holding the current row's BLOB contents once read. It is cleared
    // on execute() and on each fetch, because BLOB ids change with the row.
    mutable std::vector<std::optional<QByteArray>> blobCache;

    ~Impl();
    // Errors go through the connection so that its error hook sees them with origin Query before
    // they are thrown.
    [[noreturn]] void fail(const DbError &error) const { conn->fail(error, ErrorOrigin::Query); }
    [[noreturn]] void fail(const FbException &e) const { fail(detail::toError(e.getStatus())); }
    [[noreturn]] void fail(const QString &message) const { fail(DbError(message)); }

    void prepare(Firebird::ITransaction *transaction);
    std::vector<int> positionsOf(const QString &name) const;
    void bind(const QString &name, Binding value);
    void bind(int position, Binding value);
    void buildInput(Firebird::ITransaction *transaction);
    ISC_QUAD writeBlob(Firebird::ITransaction *transaction, const QByteArray &bytes);
    void closeCursor();

    int indexOf(const QString &name) const;
    const Field &field(int index) const;
    bool nullAt(int index) const;
    const unsigned char *valueAt(int index) const { return outBuf.data() + fields[size_t(index)].offset; }
    QByteArray rawBytes(int index) const;
    QByteArray readBlob(const ISC_QUAD &id) const;
    QVariant variant(int index) const;
};

// The cursor closes before the statement is freed, and status is disposed last because every
// earlier step reports through it.
Query::Impl::~Impl()
{
    ThrowStatusWrapper st(status);
    closeCursor();
    // A null att means the connection has detached, so only the local interface is released.
    if (stmt && !conn->att) {
        stmt->release();   // the engine freed it with the connection
    } else if (stmt) {
        try {
            // If free() fails, the interface is still released in the catch, so it does not leak.
            stmt->free(&st);   // releases the interface on success
        } catch (const FbException &) {
            stmt->release();
        }
    }
    if (inMeta)
        inMeta->release();
    if (inDescribed)
        inDescribed->release();
    if (outMeta)
        outMeta->release();
    status->dispose();
}

// Returns at once when no cursor is open, so it is safe to call repeatedly; execute(), next() and
// close() all rely on this.
void Query::Impl::closeCursor()
{
    if (!cursor)
        return;
    if (!conn->att) {
        cursor->release();   // ended with the connection
        cursor = nullptr;
        return;
    }
    // On success close() also releases the interface; the catch releases it when the engine
    // refuses.
    ThrowStatusWrapper st(status);
    try {
        cursor->close(&st);   // releases the interface on success
    } catch (const FbException &) {
        // The transaction already ended, which closed the cursor.
        cursor->release();
    }
    cursor = nullptr;
}

// Prepares the translated text with SQL dialect 3 and prefetches metadata. It then caches the
// input types, the output fields and a buffer sized to the engine's output message.
void Query::Impl::prepare(Firebird::ITransaction *transaction)
{
    ThrowStatusWrapper st(status);
    const QByteArray text = translated.sql.toUtf8();
    stmt = conn->att->prepare(&st, transaction, text.size(), text.constData(), 3,
                              Firebird::IStatement::PREPARE_PREFETCH_METADATA);
    hasCursor = (stmt->getFlags(&st) & Firebird::IStatement::FLAG_HAS_CURSOR) != 0;

    inDescribed = stmt->getInputMetadata(&st);
    const unsigned inCount = inDescribed->getCount(&st);
    // Guards against the translator and the engine disagreeing about the number of "?". Without
    // this check, values would silently land in the wrong slots.
    if (inCount != unsigned(translated.positions.size()))
        fail(QStringLiteral("The statement has %1 parameters, but %2 were found in its text.")
                 .arg(inCount).arg(translated.positions.size()));
    described.resize(inCount);
    for (unsigned i = 0; i < inCount; ++i) {
        ParamType &p = described[i];
        p.type = inDescribed->getType(&st, i);
        p.subType = inDescribed->getSubType(&st, i);
        p.length = inDescribed->getLength(&st, i);
        p.scale = inDescribed->getScale(&st, i);
        p.charSet = inDescribed->getCharSet(&st, i);
    }
    // Every parameter starts Unbound and is therefore sent as NULL until it is set.
    bindings.assign(inCount, Binding());

    outMeta = stmt->getOutputMetadata(&st);
    const unsigned outCount = outMeta->getCount(&st);
    fields.resize(outCount);
    for (unsigned i = 0; i < outCount; ++i) {
        Field &f = fields[i];
        // The alias is preferred; when it is empty, the field name is used.
        f.name = QString::fromUtf8(outMeta->getAlias(&st, i)).toUpper();
        if (f.name.isEmpty())
            f.name = QString::fromUtf8(outMeta->getField(&st, i)).toUpper();
        f.type = outMeta->getType(&st, i);
        f.subType = outMeta->getSubType(&st, i);
        f.length = outMeta->getLength(&st, i);
        f.scale = outMeta->getScale(&st, i);
        f.charSet = outMeta->getCharSet(&st, i);
        f.offset = outMeta->getOffset(&st, i);
        f.nullOffset = outMeta->getNullOffset(&st, i);
        // With duplicate names the first column wins. In SELECT a.ID, b.ID, "ID" maps to index 0,
        // and the second column is reachable only by index.
        if (!fieldByName.contains(f.name))
            fieldByName.insert(f.name, int(i));
    }
    // A statement with no output (a plain INSERT) gets an empty buffer.
    outBuf.resize(outCount ? outMeta->getMessageLength(&st) : 0);
    blobCache.resize(outCount);
}

// Strips a leading ":" so that ":id", "ID" and "id" all find the same slots. A name used twice, as
// in "a = :X OR b = :X", yields {0, 1}.
std::vector<int> Query::Impl::positionsOf(const QString &name) const
{
    QString key = name.toUpper();
    if (key.startsWith(QLatin1Char(':')))
        key.remove(0, 1);
    std::vector<int> result;
    for (int i = 0; i < translated.positions.size(); ++i)
        if (translated.positions[i] == key)
            result.push_back(i);
    return result;
}

void Query::Impl::bind(const QString &name, Binding value)
{
    const std::vector<int> positions = positionsOf(name);
    if (positions.empty())
        fail(QStringLiteral("The statement has no parameter :%1.").arg(name));
    // Copies the value into all positions but the last, which receives it by move, saving one copy
    // of a possibly large byte array.
    for (size_t i = 0; i + 1 < positions.size(); ++i)
        bindings[size_t(positions[i])] = value;
    bindings[size_t(positions.back())] = std::move(value);
}

// Positions count every "?" in engine order, named or not, starting at 0.
void Query::Impl::bind(int position, Binding value)
{
    if (position < 0 || size_t(position) >= bindings.size())
        fail(QStringLiteral("The statement has no parameter at position %1.").arg(position));
    bindings[size_t(position)] = std::move(value);
}

// Creates a BLOB inside the given transaction and returns its id for the input message. An empty
// value writes no segment and still yields a valid, empty BLOB.
ISC_QUAD Query::Impl::writeBlob(Firebird::ITransaction *transaction, const QByteArray &bytes)
{
    ThrowStatusWrapper st(status);
    ISC_QUAD id{};
    IBlob *blob = conn->att->createBlob(&st, transaction, &id, 0, nullptr);
    try {
        for (qsizetype pos = 0; pos < bytes.size(); pos += kSegment) {
            const unsigned length = unsigned(qMin<qsizetype>(kSegment, bytes.size() - pos));
            blob->putSegment(&st, length, bytes.constData() + pos);
        }
        blob->close(&st);   // releases the interface on success
    } catch (...) {
        // Cancelling discards the half-written BLOB. If even that fails, the interface is released
        // so the original error can still propagate.
        try {
            blob->cancel(&st);
        } catch (const FbException &) {
            blob->release();
        }
        throw;
    }
    return id;
}

// Works in three passes. It picks a message type per value, rebuilds the layout only when those
// types no longer fit, then writes the values and NULL flags into inBuf. With no parameters it
// does nothing, and execute() passes no input message.
void Query::Impl::buildInput(Firebird::ITransaction *transaction)
{
    const size_t count = bindings.size();
    if (count == 0)
        return;
    ThrowStatusWrapper st(status);

    // The message types follow the bound values; the engine converts them to the
    // column types. NULLs keep the described type.
    std::vector<ParamType> wanted(count);
    for (size_t i = 0; i < count; ++i) {
        const Binding &b = bindings[i];
        const ParamType &desc = described[i];
        ParamType &w = wanted[i];
        switch (b.kind) {
        case Binding::Unbound:
        case Binding::Null:
            // A NULL keeps the described type, so the engine sees exactly the type it asked for.
            w = desc;
            break;
        case Binding::Int32:
            w.type = SQL_LONG;
            w.length = 4;
            break;
        case Binding::Int64:
            w.type = SQL_INT64;
            w.length = 8;
            break;
        case Binding::Double:
            w.type = SQL_DOUBLE;
            w.length = 8;
            break;
        case Binding::Text:
        case Binding::Bytes:
            // The value goes into the BLOB through writeBlob, and the message slot holds only the
            // 8-byte BLOB id.
            if (desc.type == SQL_BLOB && !shortIntoBlob(b, desc)) {
                w = desc;
                w.length = sizeof(ISC_QUAD);
            } else {
                // The VARCHAR path also serves non-BLOB columns, where nothing longer than 32765
                // bytes can be sent. The error names the parameter counting from 1.
                if (unsigned(b.bytes.size()) > kMaxVarying)
                    fail(QStringLiteral("A value of %1 bytes is too long for parameter %2 (at most %3).")
                             .arg(b.bytes.size()).arg(i + 1).arg(kMaxVarying));
                w.type = SQL_VARYING;
                // The character set tells the engine whether to treat the bytes as UTF-8 text or
                // as raw octets.
                w.charSet = b.kind == Binding::Text ? kCharsetUtf8 : kCharsetOctets;
                // A message field needs a length of at least 1, so an empty string still occupies
                // a 1-byte slot.
                w.length = qMax(1u, unsigned(b.bytes.size()));
            }
            break;
        case Binding::Timestamp:
            w.type = SQL_TIMESTAMP;
            w.length = sizeof(ISC_TIMESTAMP);
            break;
        case Binding::Date:
            w.type = SQL_TYPE_DATE;
            w.length = sizeof(ISC_DATE);
            break;
        case Binding::Time:
            w.type = SQL_TYPE_TIME;
            w.length = sizeof(ISC_TIME);
            break;
        }
    }

    // Rebuild the message layout only when a type changed or a text grew.
    bool same = inMeta && inTypes.size() == count;
    for (size_t i = 0; same && i < count; ++i) {
        const ParamType &a = wanted[i], &c = inTypes[i];
        same = a.type == c.type && a.subType == c.subType && a.scale == c.scale && a.charSet == c.charSet
            && (a.type == SQL_VARYING ? a.length <= c.length : a.length == c.length);
    }
    if (!same) {
        for (size_t i = 0; i < count; ++i) {
            // Leave room for longer texts, so that a run of inserts keeps its layout.
            if (wanted[i].type == SQL_VARYING && wanted[i].length < kMaxVarying) {
                unsigned room = 64;
                while (room < wanted[i].length)
                    room *= 2;
                wanted[i].length = qMin(room, kMaxVarying);
            }
        }
        // The builder starts from the engine's description, so the parameter count and order stay
        // the engine's own.
        Firebird::IMetadataBuilder *builder = inDescribed->getBuilder(&st);
        try {
            for (unsigned i = 0; i < count; ++i) {
                const ParamType &w = wanted[i];
                builder->setType(&st, i, w.type);
                builder->setSubType(&st, i, w.subType);
                builder->setLength(&st, i, w.length);
                builder->setScale(&st, i, w.scale);
                builder->setCharSet(&st, i, w.charSet);
            }
            IMessageMetadata *built = builder->getMetadata(&st);
            builder->release();
            if (inMeta)
                inMeta->release();
            inMeta = built;
        } catch (...) {
            builder->release();
            throw;
        }
        // inTypes keeps the padded lengths, so later comparisons measure against the reserved room
        // rather than the first value.
        inTypes = wanted;
        // resize() zeroes the whole buffer, so bytes past a VARCHAR's length are zero.
        inBuf.resize(inMeta->getMessageLength(&st));
        inOffsets.resize(count);
        inNullOffsets.resize(count);
        for (unsigned i = 0; i < count; ++i) {
            inOffsets[i] = inMeta->getOffset(&st, i);
            inNullOffsets[i] = inMeta->getNullOffset(&st, i);
        }
    }

    unsigned char *buf = inBuf.data();
    for (unsigned i = 0; i < count; ++i) {
        const Binding &b = bindings[i];
        const ParamType &t = inTypes[i];
        auto *nullFlag = reinterpret_cast<short *>(buf + inNullOffsets[i]);
        unsigned char *value = buf + inOffsets[i];
        // -1 marks NULL; the value bytes are left untouched because the engine ignores them.
        if (b.kind == Binding::Unbound || b.kind == Binding::Null) {
            *nullFlag = -1;
            continue;
        }
        *nullFlag = 0;
        switch (b.kind) {
        case Binding::Int32: {
            const qint32 v = qint32(b.i);
            std::memcpy(value, &v, sizeof v);
            break;
        }
        case Binding::Int64:
            std::memcpy(value, &b.i, sizeof b.i);
            break;
        case Binding::Double:
            std::memcpy(value, &b.f, sizeof b.f);
            break;
        case Binding::Text:
        case Binding::Bytes:
            // Each execute() with such a value writes a new BLOB in the current transaction.
            if (t.type == SQL_BLOB) {
                const ISC_QUAD id = writeBlob(transaction, b.bytes);
                std::memcpy(value, &id, sizeof id);
            } else {
                // The VARCHAR layout is a 2-byte length followed by the bytes. The length fits
                // because values over 32765 bytes were refused above.
                const unsigned short length = static_cast<unsigned short>(b.bytes.size());
                std::memcpy(value, &length, sizeof length);
                std::memcpy(value + sizeof length, b.bytes.constData(), length);
            }
            break;
        case Binding::Timestamp: {
            const ISC_TIMESTAMP ts = encodeTimestamp(b.date, b.time);
            std::memcpy(value, &ts, sizeof ts);
            break;
        }
        case Binding::Date: {
            const ISC_DATE d = detail::util()->encodeDate(b.date.year(), b.date.month(), b.date.day());
            std::memcpy(value, &d, sizeof d);
            break;
        }
        case Binding::Time: {
            const ISC_TIME tm = detail::util()->encodeTime(b.time.hour(), b.time.minute(), b.time.second(),
                                                           b.time.msec() * 10);
            std::memcpy(value, &tm, sizeof tm);
            break;
        }
        // Unbound and Null never reach this switch; they were handled by the continue above.
        default:
            break;
        }
    }
}

int Query::Impl::indexOf(const QString &name) const
{
    return fieldByName.value(name.toUpper(), -1);
}

// Checks the index first and then that a row is current. Both failures throw through fail(), so
// callers get a valid field or an exception.
const Field &Query::Impl::field(int index) const
{
    if (index < 0 || size_t(index) >= fields.size())
        fail(QStringLiteral("The result has no field %1.").arg(index));
    if (!haveRow)
        fail(QStringLiteral("The query has no current row."));
    return fields[size_t(index)];
}

bool Query::Impl::nullAt(int index) const
{
    const Field &f = field(index);
    return *reinterpret_cast<const short *>(outBuf.data() + f.nullOffset) != 0;
}

// BLOB ids are only usable inside the transaction that produced the row. Once it ends, this throws
// instead of calling the engine.
QByteArray Query::Impl::readBlob(const ISC_QUAD &id) const
{
    if (!tra || !tra->tra)
        fail(QStringLiteral("The transaction of this row has ended; its BLOB can no longer be read."));
    ThrowStatusWrapper st(status);
    QByteArray out;
    IBlob *blob = nullptr;
    try {
        blob = conn->attachment(ErrorOrigin::Query)->openBlob(&st, tra->tra, const_cast<ISC_QUAD *>(&id), 0, nullptr);
        const unsigned char items[] = {isc_info_blob_total_length};
        unsigned char info[32] = {};
        // The reply is an item byte, a 2-byte length, then the total as a little-endian integer.
        // When it arrives, the exact size is reserved up front.
        blob->getInfo(&st, sizeof items, items, sizeof info, info);
        if (info[0] == isc_info_blob_total_length) {
            const short len = short(isc_vax_integer(reinterpret_cast<const char *>(info + 1), 2));
            const qint64 total = isc_vax_integer(reinterpret_cast<const char *>(info + 3), len);
            if (total > 0)
                out.reserve(qsizetype(total));
        }
        qsizetype size = 0;
        // Each round grows the buffer by a full segment and adds the bytes actually delivered. The
        // loop stops only at RESULT_NO_DATA, since a partial segment returns a different code.
        for (;;) {
            out.resize(size + kReadSegment);
            unsigned got = 0;
            const int result = blob->getSegment(&st, kReadSegment, out.data() + size, &got);
            size += got;
            if (result == IStatus::RESULT_NO_DATA)
                break;
        }
        out.resize(size);
        blob->close(&st);   // releases the interface on success
    } catch (const FbException &e) {
        if (blob)
            blob->release();
        // The interface is released before the engine error becomes a DbError, which the hook
        // sees.
        fail(e);
    }
    return out;
}

// Returns the bytes as stored: VARCHAR by its length prefix, CHAR without padding, BLOB read whole
// and cached. Other types return their text form as UTF-8, so INTEGER 42 gives "42".
QByteArray Query::Impl::rawBytes(int index) const
{
    const Field &f = field(index);
    if (nullAt(index))
        return {};
    const unsigned char *v = valueAt(index);
    switch (f.type) {
    case SQL_VARYING: {
        unsigned short length = 0;
        std::memcpy(&length, v, sizeof length);
        return QByteArray(reinterpret_cast<const char *>(v + sizeof length), length);
    }
    case SQL_TEXT: {
        qsizetype length = f.length;
        // CHAR values come padded with blanks to the field's byte length.
        if (f.charSet != kCharsetOctets)
            while (length > 0 && v[length - 1] == ' ')
                --length;
        return QByteArray(reinterpret_cast<const char *>(v), length);
    }
    case SQL_BLOB: {
        // The first read of a BLOB field per row goes to the engine; later getters on the same row
        // reuse the copy.
        std::optional<QByteArray> &cached = blobCache[size_t(index)];
        if (!cached) {
            ISC_QUAD id;
            std::memcpy(&id, v, sizeof id);
            cached = readBlob(id);
        }
        return *cached;
    }
    default:
        return variant(index).toString().toUtf8();
    }
}

QVariant Query::Impl::variant(int index) const
{
    const Field &f = field(index);
    if (nullAt(index))
        return {};
    const unsigned char *v = valueAt(index);
    // A negative scale turns the integer into a double: NUMERIC(9,2) stored as 12345 becomes
    // 123.45. Other scales return the raw integer unscaled.
    auto scaled = [&](qint64 raw) -> QVariant {
        if (f.scale < 0)
            return double(raw) / powerOfTen(-f.scale);
        return raw;
    };
    switch (f.type) {
    case SQL_SHORT: {
        qint16 x;
        std::memcpy(&x, v, sizeof x);
        // Without a negative scale, SMALLINT and INTEGER give int, matching the Int reported by
        // fieldType().
        return f.scale < 0 ? scaled(x) : QVariant(int(x));
    }
    case SQL_LONG: {
        qint32 x;
        std::memcpy(&x, v, sizeof x);
        return f.scale < 0 ? scaled(x) : QVariant(int(x));
    }
    case SQL_INT64: {
        qint64 x;
        std::memcpy(&x, v, sizeof x);
        return scaled(x);
    }
    case SQL_FLOAT: {
        float x;
        std::memcpy(&x, v, sizeof x);
        return double(x);
    }
    case SQL_DOUBLE:
    case SQL_D_FLOAT: {
        double x;
        std::memcpy(&x, v, sizeof x);
        return x;
    }
    case SQL_TIMESTAMP: {
        ISC_TIMESTAMP ts;
        std::memcpy(&ts, v, sizeof ts);
        return QDateTime(decodeDate(ts.timestamp_date), decodeTime(ts.timestamp_time));
    }
    case SQL_TYPE_DATE: {
        ISC_DATE d;
        std::memcpy(&d, v, sizeof d);
        return decodeDate(d);
    }
    case SQL_TYPE_TIME: {
        ISC_TIME t;
        std::memcpy(&t, v, sizeof t);
        return decodeTime(t);
    }
    case SQL_BOOLEAN:
        // The engine stores BOOLEAN as a single byte.
        return *v != 0;
    case SQL_VARYING:
    case SQL_TEXT:
        if (f.charSet == kCharsetOctets)
            return rawBytes(index);
        return QString::fromUtf8(rawBytes(index));
    case SQL_BLOB:
        // Text BLOBs (sub-type 1) decode as UTF-8; all other sub-types come back as raw bytes.
        if (f.subType == 1)
            return QString::fromUtf8(rawBytes(index));
        return rawBytes(index);
    default:
        fail(QStringLiteral("Field %1 has a type this program cannot read (%2).").arg(f.name).arg(f.type));
    }
}

// ---------------------------------------------------------------------------------

Query::Query(Connection &connection, const QString &sql) : d(std::make_unique<Impl>())
{
    // A Connection that was never opened has no Impl. A closed one has an Impl but no attachment,
    // and the attachment() call below throws for it.
    d->conn = connection.impl();
    if (!d->conn)
        throw DbError(QStringLiteral("The database connection is not open."));
    d->status = detail::master()->getStatus();
    d->sql = sql;
    d->translated = translateNamedParameters(sql);
    for (const QString &name : std::as_const(d->translated.positions))
        if (!name.isEmpty() && !d->names.contains(name))
            d->names.append(name);
    d->conn->attachment(ErrorOrigin::Query);

    // Preparing needs a transaction, so a read-only, read-committed one is opened just for that
    // and committed. The prepared statement then outlives it.
    Transaction transaction(connection, {Isolation::ReadCommitted, true, -1});
    try {
        // If prepare fails, fail() throws and the local Transaction's destructor rolls it back.
        d->prepare(transaction.impl()->handle->tra);
    } catch (const FbException &e) {
        d->fail(e);
    }
    transaction.commit();
}

Query::~Query() = default;
Query::Query(Query &&other) noexcept = default;
Query &Query::operator=(Query &&other) noexcept = default;

QString Query::sql() const { return d->sql; }
QString Query::engineSql() const { return d->translated.sql; }
QStringList Query::parameterNames() const { return d->names; }

void Query::setNull(const QString &name) { d->bind(name, Binding(Binding::Null)); }

void Query::setInt(const QString &name, qint32 value)
{
    Binding b(Binding::Int32);
    b.i = value;
    d->bind(name, std::move(b));
}

void Query::setInt64(const QString &name, qint64 value)
{
    Binding b(Binding::Int64);
    b.i = value;
    d->bind(name, std::move(b));
}

void Query::setDouble(const QString &name, double value)
{
    Binding b(Binding::Double);
    b.f = value;
    d->bind(name, std::move(b));
}

void Query::setString(const QString &name, const QString &value)
{
    Binding b(Binding::Text);
    b.bytes = value.toUtf8();
    d->bind(name, std::move(b));
}

void Query::setBytes(const QString &name, const QByteArray &value)
{
    Binding b(Binding::Bytes);
    b.bytes = value;
    d->bind(name, std::move(b));
}

// An invalid QDateTime binds NULL instead of raising an error; setDate and setTime behave the same
// way.
void Query::setDateTime(const QString &name, const QDateTime &value)
{
    if (!value.isValid())
        return setNull(name);
    Binding b(Binding::Timestamp);
    b.date = value.date();
    b.time = value.time();
    d->bind(name, std::move(b));
}

void Query::setDate(const QString &name, const QDate &value)
{
    if (!value.isValid())
        return setNull(name);
    Binding b(Binding::Date);
    b.date = value;
    d->bind(name, std::move(b));
}

void Query::setTime(const QString &name, const QTime &value)
{
    if (!value.isValid())
        return setNull(name);
    Binding b(Binding::Time);
    b.time = value;
    d->bind(name, std::move(b));
}

namespace {

// Maps a QVariant to a Binding. Bool and small integers become Int32 (true gives 1). UInt and the
// wider integers become Int64, because UInt can exceed qint32.
Binding fromVariant(const QVariant &value)
{
    Binding b;
    // An invalid variant, or one holding a null value, binds NULL.
    if (value.isNull() || !value.isValid()) {
        b.kind = Binding::Null;
        return b;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        b.kind = Binding::Int32;
        b.i = value.toInt();
        break;
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        b.kind = Binding::Int64;
        b.i = value.toLongLong();
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        b.kind = Binding::Double;
        b.f = value.toDouble();
        break;
    case QMetaType::QByteArray:
        b.kind = Binding::Bytes;
        b.bytes = value.toByteArray();
        break;
    case QMetaType::QDateTime:
        b.kind = Binding::Timestamp;
        b.date = value.toDateTime().date();
        b.time = value.toDateTime().time();
        break;
    case QMetaType::QDate:
        b.kind = Binding::Date;
        b.date = value.toDate();
        break;
    case QMetaType::QTime:
        b.kind = Binding::Time;
        b.time = value.toTime();
        break;
    default:
        // Any other type is sent as its toString() text, and the engine converts it to the
        // column's type.
        b.kind = Binding::Text;
        b.bytes = value.toString().toUtf8();
        break;
    }
    return b;
}

} // namespace

void Query::setValue(const QString &name, const QVariant &value) { d->bind(name, fromVariant(value)); }
void Query::setValue(int position, const QVariant &value) { d->bind(position, fromVariant(value)); }

// All parameters return to NULL. The cached input layout is kept, so the next execute() may still
// reuse it.
void Query::clearBindings()
{
    for (Binding &b : d->bindings)
        b = Binding();
}

// The previous run's state is cleared before anything can fail. A failed execute() therefore
// leaves no current row and rowsAffected() returns 0.
void Query::execute(Transaction &transaction)
{
    d->closeCursor();
    d->haveRow = false;
    d->singletonPending = false;
    d->executed = false;
    d->affected.reset();
    for (auto &cached : d->blobCache)
        cached.reset();
    if (!transaction.isActive())
        d->fail(QStringLiteral("The transaction is not active."));
    // Comparing the Impl pointers is enough, because the Transaction holds the same shared_ptr as
    // the Connection it was made on.
    if (transaction.impl()->conn != d->conn)
        d->fail(QStringLiteral("The transaction belongs to another connection."));
    d->conn->attachment(ErrorOrigin::Query);
    // The handle is kept so that BLOB fields of the rows read later can still reach this
    // transaction.
    d->tra = transaction.impl()->handle;
    Firebird::ITransaction *tra = d->tra->tra;

    ThrowStatusWrapper st(d->status);
    try {
        d->buildInput(tra);
        IMessageMetadata *inMeta = d->bindings.empty() ? nullptr : d->inMeta;
        void *inBuf = d->bindings.empty() ? nullptr : d->inBuf.data();
        // There are three paths. A SELECT opens a cursor; a statement with output but no cursor
        // fills outBuf at once; anything else runs with no output message.
        if (d->hasCursor) {
            d->cursor = d->stmt->openCursor(&st, tra, inMeta, inBuf, d->outMeta, 0);
        } else if (!d->fields.empty()) {
            d->stmt->execute(&st, tra, inMeta, inBuf, d->outMeta, d->outBuf.data());
            d->haveRow = true;
            d->singletonPending = true;
        } else {
            d->stmt->execute(&st, tra, inMeta, inBuf, nullptr, nullptr);
        }
        // Set only after the engine accepted the statement, which rowsAffected() depends on.
        d->executed = true;
    } catch (const FbException &e) {
        d->fail(e);
    }
}

bool Query::next()
{
    // For a statement without a cursor, execute() already produced the row. The first call returns
    // it without touching the engine or the BLOB cache.
    if (d->singletonPending) {
        d->singletonPending = false;
        return true;
    }
    for (auto &cached : d->blobCache)
        cached.reset();
    // There is no cursor for statements without rows, after the last row, or after close(). Each
    // of these simply returns false.
    if (!d->cursor) {
        d->haveRow = false;
        return false;
    }
    if (!d->conn->att) {
        d->haveRow = false;
        d->closeCursor();
        d->fail(QStringLiteral("The database connection is not open."));
    }
    ThrowStatusWrapper st(d->status);
    try {
        // fetchNext overwrites outBuf in place. Anything other than RESULT_OK means the rows are
        // exhausted, and the cursor is closed so later calls return false at once.
        const int result = d->cursor->fetchNext(&st, d->outBuf.data());
        if (result == IStatus::RESULT_OK) {
            d->haveRow = true;
            return true;
        }
    } catch (const FbException &e) {
        d->haveRow = false;
        d->closeCursor();
        d->fail(e);
    }
    d->haveRow = false;
    d->closeCursor();
    return false;
}

void Query::close()
{
    d->closeCursor();
    d->haveRow = false;
    d->singletonPending = false;
}

// The count is asked of the engine once per execute() and cached. If the engine refuses to report
// it, 0 is returned instead of an error.
qint64 Query::rowsAffected() const
{
    if (!d->executed)
        return 0;
    if (!d->affected) {
        ThrowStatusWrapper st(d->status);
        try {
            d->affected = qint64(d->stmt->getAffectedRecords(&st));
        } catch (const FbException &) {
            d->affected = 0;
        }
    }
    return *d->affected;
}

int Query::fieldCount() const { return int(d->fields.size()); }

QString Query::fieldName(int index) const
{
    if (index < 0 || size_t(index) >= d->fields.size())
        return {};
    return d->fields[size_t(index)].name;
}

int Query::fieldIndex(const QString &name) const { return d->indexOf(name); }

// Mirrors the cases of variant(), so the type reported here is the one value() returns for a
// non-NULL field.
QMetaType::Type Query::fieldType(int index) const
{
    if (index < 0 || size_t(index) >= d->fields.size())
        return QMetaType::UnknownType;
    const Field &f = d->fields[size_t(index)];
    switch (f.type) {
    case SQL_SHORT:
    case SQL_LONG:
        return f.scale < 0 ? QMetaType::Double : QMetaType::Int;
    case SQL_INT64:
        return f.scale < 0 ? QMetaType::Double : QMetaType::LongLong;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return QMetaType::Double;
    case SQL_TIMESTAMP:
        return QMetaType::QDateTime;
    case SQL_TYPE_DATE:
        return QMetaType::QDate;
    case SQL_TYPE_TIME:
        return QMetaType::QTime;
    case SQL_BOOLEAN:
        return QMetaType::Bool;
    case SQL_VARYING:
    case SQL_TEXT:
        return f.charSet == kCharsetOctets ? QMetaType::QByteArray : QMetaType::QString;
    case SQL_BLOB:
        return f.subType == 1 ? QMetaType::QString : QMetaType::QByteArray;
    default:
        return QMetaType::UnknownType;
    }
}

bool Query::isNull(int index) const { return d->nullAt(index); }
QVariant Query::value(int index) const { return d->variant(index); }

QString Query::getString(int index) const
{
    const auto &f = d->field(index);
    // Text types bypass variant(), which keeps OCTETS text decoded as UTF-8 here instead of
    // returned as raw bytes.
    if (f.type == SQL_TEXT || f.type == SQL_VARYING || f.type == SQL_BLOB)
        return QString::fromUtf8(d->rawBytes(index));
    return d->variant(index).toString();
}

// Scaled numbers are rounded, so 123.45 gives 123. Text is trimmed and parsed, so unparsable text
// gives 0; other values use QVariant's own conversion.
qint64 Query::getInt64(int index) const
{
    const QVariant v = d->variant(index);
    if (v.typeId() == QMetaType::Double)
        return qRound64(v.toDouble());
    if (v.typeId() == QMetaType::QString)
        return v.toString().trimmed().toLongLong();
    return v.toLongLong();
}

namespace {

// Looks up a field by name and throws through fail() when it is missing, so the name-based getters
// never pass -1 on.
int requireField(const Query::Impl &d, const QString &name)
{
    const int index = d.indexOf(name);
    if (index < 0)
        d.fail(QStringLiteral("The result has no field %1.").arg(name));
    return index;
}

} // namespace

bool Query::isNull(const QString &name) const { return isNull(requireField(*d, name)); }
// The 64-bit value is narrowed to 32 bits by a plain cast.
qint32 Query::getInt(const QString &name) const { return qint32(getInt64(requireField(*d, name))); }
qint64 Query::getInt64(const QString &name) const { return getInt64(requireField(*d, name)); }

double Query::getDouble(const QString &name) const
{
    const QVariant v = d->variant(requireField(*d, name));
    if (v.typeId() == QMetaType::QString)
        return v.toString().trimmed().toDouble();
    return v.toDouble();
}

QString Query::getString(const QString &name) const { return getString(requireField(*d, name)); }

QByteArray Query::getBytes(const QString &name) const { return d->rawBytes(requireField(*d, name)); }

QDateTime Query::getDateTime(const QString &name) const
{
    const QVariant v = d->variant(requireField(*d, name));
    switch (v.typeId()) {
    case QMetaType::QDateTime:
        return v.toDateTime();
    case QMetaType::QDate:
        // A DATE field becomes midnight of that day; text must be ISO 8601, and any other type
        // gives an invalid QDateTime.
        return QDateTime(v.toDate(), QTime(0, 0));
    case QMetaType::QString:
        return QDateTime::fromString(v.toString(), Qt::ISODateWithMs);
    default:
        return {};
    }
}

QDate Query::getDate(const QString &name) const
{
    const QVariant v = d->variant(requireField(*d, name));
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    if (v.typeId() == QMetaType::QString)
        return QDate::fromString(v.toString(), Qt::ISODate);
    return v.toDate();
}

QTime Query::getTime(const QString &name) const
{
    const QVariant v = d->variant(requireField(*d, name));
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().time();
    return v.toTime();
}

QVariant Query::value(const QString &name) const { return d->variant(requireField(*d, name)); }

} // namespace ovl::db
