#pragma once
// The GUI-free content downloader: which of a crawl's MIME types a work mode
// offers, their extensions and descriptions from the MIME type reference
// database, the URL list read from the result database, the file naming, and the
// download run with its log. The wizard fills a DownloadRunInput once and runs it
// as a DownloadJob off its thread.
//
// Everything fetched is outside input. A stored file's name comes from the URL
// (never from Content-Disposition or Content-Type), every part of its path is
// checked to stay below the output folder, the body goes to a temporary file that
// is renamed only when complete, and an existing file is replaced only when the
// user asked for it.
#include "crawler/resource_guard.h"
#include "platform/db/database.h"
#include "platform/http/http_client.h"
#include "texts/language_id.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <vector>

namespace ovl::downloader {

enum TDownloadWorkMode { dwmNone = 0, dwmImages = 1, dwmContent = 2, dwmSourceCode = 3, dwmFiles = 4 };

// Whether a work mode offers a crawl's MIME type: ASCII capitals lowered, then any of
// the mode's patterns found anywhere in it.
bool MimeTypeFitsWorkMode(TDownloadWorkMode mode, const QString &mimeType);
// The crawl's types that the mode offers, in the crawl's order; empty texts never.
QStringList OfferedMimeTypes(TDownloadWorkMode mode, const QStringList &crawlTypes);

// A MIME type's row of the reference database: its file name patterns ("*.jpeg,*.jpg")
// and its description in one language; both empty when the type has no row.
struct MimeTypeReference
{
    QString extensions;
    QString description;
};
// One entry per type, in order. A missing database file gives empty entries; a file
// that cannot be read throws db::DbError.
std::vector<MimeTypeReference> LookUpMimeTypes(const QString &referenceDatabase,
                                               const db::ConnectionOptions &connection,
                                               const QStringList &types, TLanguageID language);

// The extension, dot included, that the first pattern names; ".txt" when none.
QString FileExtensionFromPatterns(const QString &patterns);

// Mirrors the URL's path as folders under outputFolder, creates the missing ones and
// returns the path of the URL's file, or the folder path with a trailing "/" when
// the URL names no file. Empty, ".", ".." segments and segments with a backslash or a
// drive colon are skipped, so the result never leaves outputFolder. A segment with a
// control character or one of " < > | throws std::runtime_error.
QString CreateFolderStructure(const QString &outputFolder, const QString &url);

// One offered MIME type as the wizard's list holds it.
struct MimeEntry
{
    QString mimeType;
    QString extensions;   // the reference patterns, empty when unknown
    bool checked = true;
};

// One row of the URL list; group is the index of the MIME entry that listed it.
struct DownloadUrl
{
    QString url;
    QString mimeType;
    int httpStatus = 0;
    int group = 0;
    bool checked = true;
};

// Stages of the progress reports.
enum class Stage {
    ListEntries,   // MIME type entries done, of all entries
    ListRows,      // rows read of the current entry
    Rows,          // URL rows done, of all rows
    File,          // bytes of the current file; maximum 0 when unknown
    FileName,      // a new file begins; the URL comes in the text
};
using ProgressFn = std::function<void(Stage stage, qint64 position, qint64 maximum, const QString &text)>;

// The rows of the result database under every checked entry, entry by entry: status
// below 400 and known, the type CONTAINING the entry's text, and only the crawled
// site's own URLs unless external URLs are included (never in the content and
// source code modes). A cancel ends the reading and returns nothing.
std::vector<DownloadUrl> BuildDownloadURLList(const QString &database, const db::ConnectionOptions &connection,
                                              TDownloadWorkMode mode, bool includeExternal,
                                              const std::vector<MimeEntry> &entries,
                                              const std::atomic_bool &cancel, const ProgressFn &progress = {});

struct DownloadOptions
{
    QString destination;             // the chosen folder
    bool projectFolder = true;       // a folder of its own for this run
    bool folderPerMimeType = true;
    bool websiteStructure = true;    // the URL's path as folders
    bool overwrite = false;          // replace files of the same name
    bool includeExternal = true;     // other hosts' URLs in the list (images and files modes)
};

struct DownloadRunInput
{
    TDownloadWorkMode mode = dwmFiles;
    DownloadOptions options;
    std::vector<MimeEntry> mimeTypes;
    std::vector<DownloadUrl> urls;
    QString logFolder;
    QString startURL;                // the crawl's start URL
    QString host;                    // its host
    QDateTime startTime;             // stamps the names; invalid: now
    QString userAgent;
    bool useProxy = false;
    http::Proxy proxy;
    int connectTimeoutMs = 60000;
    int readTimeoutMs = 60000;
    int totalTimeoutMs = 3600000;    // one file at most an hour
    qint64 maxFileSize = qint64(2) * 1024 * 1024 * 1024;
    // The run stops before the destination's file system has less free space than
    // this: the crawl's own margin.
    qint64 minFreeDiskBytes = TResourceLimits{}.MinFreeDiskBytes;
    QString caFile;                  // empty: the system's authorities
};

struct DownloadRunResult
{
    QString outputFolder;            // with a trailing "/"
    QString logFileName;
    QString logText;                 // the log's lines joined by "\n"
    int successful = 0;
    QStringList notDownloaded;       // sorted, each once (case-insensitive)
    QStringList files;               // every file stored, in order
    QStringList reasons;             // "URL: why", one per failed transfer, in order
    bool cancelled = false;
    QString stopReason;              // why the run stopped early (disk space); empty otherwise
};

// The message of a run stopped for want of disk space, in the interface language.
QString DiskShortageText(TLanguageID language);

// The mode word of the log's and the project folder's names, in the current language.
QString ModeWord(TDownloadWorkMode mode);

// Where a row's file goes before the clash with an existing file is settled: the
// type folder, the name from the URL (with its path as folders when asked), an
// extension from the row's MIME entry when the name has none, ".txt" in the content
// mode. Creates the folders of the website structure. Throws std::runtime_error
// when no safe name can be made.
QString PlanTarget(const DownloadRunInput &input, const QString &outputFolder, const DownloadUrl &row);

// The path for target that no file or folder holds: target itself, else name-0.ext,
// name-1.ext and so on. With replace, an existing regular file counts as free.
// Names longer than 255 bytes are shortened before their extension.
QString FreeTarget(const QString &target, bool replace);

// The whole run: each checked row fetched with the client and stored, the log
// written. A cancel stops the transfer in hand at once (it is listed as not
// downloaded, its partial file removed) and leaves the rows after it untouched;
// the log is still written. Throws std::runtime_error when the log cannot be made.
DownloadRunResult RunDownload(const DownloadRunInput &input, http::HttpClient &client,
                              const std::atomic_bool &cancel, const ProgressFn &progress = {});

} // namespace ovl::downloader
