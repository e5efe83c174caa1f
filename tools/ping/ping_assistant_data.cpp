/*
 * Reads, inside one read-only snapshot transaction per call, the URL rows and ping queue items a
 * ping run needs from a result database. Each reading reports position and maximum through a
 * progress callback and stops early when the cancel flag is set. Queue items are strings of row
 * id, separator and URL built by PingQueueItem. The summary block of a finished run is built from
 * the engine's progress counters, can be put at the top of the engine's log under the log's own
 * lock, and the log can be written to a file. PingReadJob runs one of the three readings on its
 * thread, throttles progress through a gate and hands the result over by signal.
 */
#include "texts/texts.h"

#include "platform/io/atomic_file.h"

#include "tools/ping/ping_assistant_data.h"
#include "tools/common/eligible_urls.h"

#include "tools/ping/ping_server_object.h"
#include "tools/ping/ping_thread.h"

#include <QMetaObject>
#include <QSaveFile>

#include <memory>
#include <stdexcept>

namespace ovl {
namespace {

// The shared tail of every reading: the table and the eligibility condition, so each count and
// each row query filter the same rows; callers append further AND terms or an ORDER BY.
const QString kEligible = QStringLiteral(" FROM URLTABLE WHERE ") + tools::AnalysedReachableCondition();

// Copies the caller's options and forces read-only on the copy, whatever the caller passed in.
db::Connection openReading(const QString &database, const db::ConnectionOptions &options)
{
    db::ConnectionOptions o = options;
    o.readOnly = true;
    return db::Connection::open(database, o);
}

// Snapshot isolation lets the COUNT(*) and the row query of one transaction see the same rows, so
// the total given to progress matches the rows read unless the reading is cancelled.
const db::TransactionOptions kReading{db::Isolation::Snapshot, true, 0};

// Returns the first column of the first row, or 0 when the query yields no row; the count query is
// closed before the row query of the same transaction runs.
int countRows(db::Connection &c, db::Transaction &t, const QString &sql)
{
    db::Query count(c, sql);
    count.execute(t);
    const int n = count.next() ? int(count.getInt64(0)) : 0;
    count.close();
    return n;
}

} // namespace

// For id 42 the item is "42", then the separator, then the URL.
QString PingQueueItem(qint64 id, const QString &url)
{
    return QString::number(id) + QLatin1String(kPingItemSeparator) + url;
}

std::vector<PingUrlRow> ReadPingURLList(const QString &database, const db::ConnectionOptions &options,
                                        const std::atomic_bool &cancel, const PingReadProgress &progress)
{
    std::vector<PingUrlRow> rows;
    db::Connection c = openReading(database, options);
    db::Transaction t(c, kReading);
    // Only rows with LOCATION 0 go into the list, on top of the shared condition; the count uses
    // the same WHERE, so its total bounds the rows.
    const QString where = kEligible + QStringLiteral(" AND LOCATION = 0");
    const int total = countRows(c, t, QStringLiteral("SELECT COUNT(*)") + where);
    progress(0, total);
    db::Query q(c, QStringLiteral("SELECT ID, URL, MIMETYPE, HTTPSTATUS") + where + QStringLiteral(" ORDER BY HTTPSTATUS"));
    q.execute(t);
    // Reserving the counted total avoids regrowth; a cancelled reading returns fewer rows than
    // reserved.
    rows.reserve(size_t(total));
    // Cancel is checked before each fetch, so a cancel returns the rows read so far and progress
    // stops at that count, below total.
    while (!cancel && q.next()) {
        PingUrlRow r;
        r.id = q.getInt64(0);
        r.url = q.getString(1);
        r.mimeType = q.getString(2);
        r.httpStatus = int(q.getInt64(3));
        rows.push_back(std::move(r));
        progress(int(rows.size()), total);
    }
    q.close();
    c.close();
    return rows;
}

QStringList ReadAllPingItems(const QString &database, const db::ConnectionOptions &options,
                             const std::atomic_bool &cancel, const PingReadProgress &progress)
{
    QStringList items;
    db::Connection c = openReading(database, options);
    db::Transaction t(c, kReading);
    // Unlike the URL list there is no LOCATION term: the count and the queue cover every eligible
    // row.
    const int total = countRows(c, t, QStringLiteral("SELECT COUNT(*)") + kEligible);
    progress(0, total);
    db::Query q(c, QStringLiteral("SELECT ID, URL") + kEligible + QStringLiteral(" ORDER BY HTTPSTATUS"));
    q.execute(t);
    while (!cancel && q.next()) {
        items << PingQueueItem(q.getInt64(0), q.getString(1));
        progress(int(items.size()), total);
    }
    q.close();
    c.close();
    return items;
}

QStringList ReadPingItemsByMimeType(const QString &database, const db::ConnectionOptions &options,
                                    const std::vector<MimeChoice> &types, const std::atomic_bool &cancel,
                                    const PingReadProgress &progress)
{
    QStringList items;
    // The maximum is the number of types, ticked or not; for three types of which one is ticked,
    // progress still goes 0, 1, 2, 3.
    const int total = int(types.size());
    progress(0, total);
    bool anyTicked = false;
    for (const MimeChoice &m : types)
        anyTicked = anyTicked || m.ticked;
    // With nothing ticked the database is never opened; progress is set to its end so the caller
    // sees a finished reading with an empty list.
    if (!anyTicked) {
        progress(total, total);
        return items;
    }
    db::Connection c = openReading(database, options);
    db::Transaction t(c, kReading);
    // The type goes in as a parameter: a type of any spelling is matched as text.
    db::Query q(c, QStringLiteral("SELECT ID, URL") + kEligible + QStringLiteral(" AND MIMETYPE CONTAINING :MIMETYPE"));
    // One query is re-run for each ticked type with a new parameter and closed before the next
    // execute; a row whose type contains two ticked types is added once for each.
    for (int n = 0; n < total; ++n) {
        const MimeChoice &m = types[size_t(n)];
        if (m.ticked && !cancel) {
            q.setString(QStringLiteral("MIMETYPE"), m.mimeType);
            q.execute(t);
            while (!cancel && q.next())
                items << PingQueueItem(q.getInt64(0), q.getString(1));
            q.close();
        }
        // Progress advances for every type, including unticked ones and those skipped after a
        // cancel, so it always ends at total.
        progress(n + 1, total);
    }
    c.close();
    return items;
}

QStringList PingSummaryLines(const TPingServerObject &engine, bool cancelled)
{
    using texts::text;
    const TPingProgressData &p = engine.FPingProgressData;
    // Each counter line is two spaces, the label, then the number, so twelve successful pings give
    // two spaces, the label and 12.
    auto counter = [](TextId id, int value) { return QStringLiteral("  ") + text(id) + QString::number(value); };
    QStringList lines;
    lines << text(cancelled ? TextId::txtThePingProcessHasBeenCancelledByUser
                            : TextId::txtThePingProcessHasBeenFinishedSuccessfull)
          << QString() << counter(TextId::txtPingsSucceeded, p.FPingOk)
          << counter(TextId::txtPingsFailed, p.FPingFailed) << counter(TextId::txtURLSPinged, p.FProcessedURLs)
          << counter(TextId::txtPingsProcessed, p.FProcessedPings);
    // The updated-rows counter appears only when the run writes ping dates to the database, giving
    // ten lines without it and eleven with it; the hint is second to last in both.
    if (engine.FUpdatePingDateInDB)
        lines << counter(TextId::txtUpdatedDatasets, p.FUpdatedDBItems);
    lines << QString() << text(TextId::txtViewTheLOGForMoreDetailedInformationOnTh) << QString();
    return lines;
}

void InsertPingSummaryIntoLog(TPingServerObject &engine, bool cancelled)
{
    QStringList block = PingSummaryLines(engine, cancelled);
    block.removeAt(block.size() - 2);   // the hint to the log stays in the window
    TPlainStringList &log = engine.PingLOG;
    // The log's monitor is held for the whole copy, clear and refill, so a line added by another
    // thread cannot land between the summary and the old lines, nor be lost by the Clear.
    const std::lock_guard<std::mutex> lock(log.Monitor());
    // The old lines are copied out before Clear so they can be added again after the summary.
    const QStringList old = log.Lines();
    log.Clear();
    for (const QString &line : block)
        log.Add(line);
    for (const QString &line : old)
        log.Add(line);
}

void SavePingLog(const TPingServerObject &engine, const QString &fileName)
{
    QByteArray bytes;
    {
        // The lines are gathered under the monitor in this inner block; the lock is released
        // before the file is opened, so writing the file does not hold up threads adding to the
        // log.
        const std::lock_guard<std::mutex> lock(engine.PingLOG.Monitor());
        for (const QString &line : engine.PingLOG.Lines())
            bytes += line.toUtf8() + "\r\n";
    }
    AtomicFile f(fileName);
    if (!f.open() || f.write(bytes) != bytes.size() || !f.commit())
        throw std::runtime_error(f.errorText().toStdString());
}

// ---- PingReadJob -------------------------------------------------------------------

PingReadJob::PingReadJob(QObject *parent) : ToolJob(parent)
{
    // Registering the vector type lets urlListRead carry it across threads in queued signal
    // connections.
    qRegisterMetaType<std::vector<ovl::PingUrlRow>>();
}

PingReadJob::~PingReadJob()
{
    // Cancel comes before wait, so a running reading sees the flag at its next row and ends; the
    // destructor then blocks until the thread that captured this has finished.
    cancel();
    wait();
}

PingReadProgress PingReadJob::throttled()
{
    // A fresh gate per reading, shared by the copies of the returned callback, so one reading's
    // throttle state never carries over into the next.
    auto gate = std::make_shared<tools::ProgressGate>();
    return [this, gate](int position, int maximum) {
        // Only the calls the gate passes are forwarded; the signal is emitted through post rather
        // than directly on the reading thread.
        if (gate->pass(0, position, maximum))
            post([this, position, maximum] { emit progress(position, maximum); });
    };
}

void PingReadJob::startURLList(const QString &database, const db::ConnectionOptions &options)
{
    // Database name and options are captured by value because the lambda runs later on the job's
    // thread, when the caller's arguments may be gone.
    start([this, database, options] {
        auto rows = ReadPingURLList(database, options, m_cancel, throttled());
        // The rows are moved into the delivered call, so the vector is not copied on its way to
        // urlListRead.
        deliver([this, rows = std::move(rows)] { emit urlListRead(rows); });
    });
}

void PingReadJob::startAllURLs(const QString &database, const db::ConnectionOptions &options)
{
    start([this, database, options] {
        QStringList items = ReadAllPingItems(database, options, m_cancel, throttled());
        deliver([this, items] { emit queueRead(items); });
    });
}

void PingReadJob::startMimeTypes(const QString &database, const db::ConnectionOptions &options,
                                 const std::vector<MimeChoice> &types)
{
    // The type list is copied into the lambda so the caller may change its own list while the
    // reading runs.
    start([this, database, options, types] {
        QStringList items = ReadPingItemsByMimeType(database, options, types, m_cancel, throttled());
        deliver([this, items] { emit queueRead(items); });
    });
}

} // namespace ovl
