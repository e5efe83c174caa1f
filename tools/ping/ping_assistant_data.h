#pragma once
// The GUI-free work of the URL ping assistant: reading the URL list and the ping
// queues from a crawl's result database, and the summary block of a finished run.
// The readings run on a PingReadJob's thread; they only read the database.
#include "platform/db/database.h"
#include "tools/common/tool_job.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace ovl {

class TPingServerObject;

// One row of the assistant's URL list.
struct PingUrlRow
{
    qint64 id = 0;
    QString url;
    QString mimeType;
    int httpStatus = 0;
};

// position, maximum; called on the reading thread.
using PingReadProgress = std::function<void(int, int)>;

// A ping queue item: the row id, the separator and the URL.
QString PingQueueItem(qint64 id, const QString &url);

// The crawled site's own URLs with an answer below 400, by HTTP status. The count
// comes first, so the progress has its bound before the first row.
std::vector<PingUrlRow> ReadPingURLList(const QString &database, const db::ConnectionOptions &options,
                                        const std::atomic_bool &cancel, const PingReadProgress &progress);

// Every URL with an answer below 400, internal or external, as queue items.
QStringList ReadAllPingItems(const QString &database, const db::ConnectionOptions &options,
                             const std::atomic_bool &cancel, const PingReadProgress &progress);

// The URLs whose MIME type contains one of the ticked types (case ignored), one
// reading per ticked type; progress counts every type of the list, ticked or not.
struct MimeChoice
{
    QString mimeType;
    bool ticked = false;
};
QStringList ReadPingItemsByMimeType(const QString &database, const db::ConnectionOptions &options,
                                    const std::vector<MimeChoice> &types, const std::atomic_bool &cancel,
                                    const PingReadProgress &progress);

// The summary block of a run in the current interface language: the result line, an
// empty line, the four or five counter lines, an empty line, the hint to the log and
// an empty line. The log takes every line but the hint, and a second empty line in
// its place.
QStringList PingSummaryLines(const TPingServerObject &engine, bool cancelled);
// Puts the summary block at the top of the engine's ping log.
void InsertPingSummaryIntoLog(TPingServerObject &engine, bool cancelled);

// Writes the ping log with CR LF after every line; throws std::runtime_error with
// the file's error when it cannot be written.
void SavePingLog(const TPingServerObject &engine, const QString &fileName);

// Runs one reading at a time as a tool job (tools/common/tool_job.h): each reading
// ends with exactly one of urlListRead / queueRead / failed.
class PingReadJob : public tools::ToolJob
{
    Q_OBJECT
public:
    explicit PingReadJob(QObject *parent = nullptr);
    ~PingReadJob() override;

    void startURLList(const QString &database, const db::ConnectionOptions &options);
    void startAllURLs(const QString &database, const db::ConnectionOptions &options);
    void startMimeTypes(const QString &database, const db::ConnectionOptions &options,
                        const std::vector<MimeChoice> &types);

signals:
    void progress(int position, int maximum);
    void urlListRead(const std::vector<ovl::PingUrlRow> &rows);
    void queueRead(const QStringList &items);

private:
    PingReadProgress throttled();
};

} // namespace ovl
