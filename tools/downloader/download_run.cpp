/*
 * Turns a crawl's result database into downloaded files. MIME types are matched to a work mode,
 * and the URL rows of the checked types are read entry by entry. RunDownload then fetches each
 * checked row into a path planned by PlanTarget and settled by FreeTarget. PartFile writes each
 * body into a temporary file in the target's folder and renames it into place only after the body
 * is complete. The run opens its log before anything else and configures the shared client once.
 * It checks free disk space before each file and every 4 MiB, and records any per-row exception as
 * that row's failure before going on.
 */
#include "tools/downloader/download_run.h"
#include "tools/common/eligible_urls.h"

#include "crawler/page_decode.h"
#include "parser/parser32.h"
#include "settings/global_routines.h"
#include "texts/texts.h"
#include "tools/sitemaps/sitemap_run.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QStorageInfo>
#include <QTemporaryFile>

#include <stdexcept>

namespace ovl::downloader {

namespace {

using texts::text;

// Limit for one path component, counted in UTF-8 bytes; fitName, safeComponent and the log and
// project names all measure against it.
constexpr int kMaxNameBytes = 255;
// A page of the content mode is held whole while it is parsed.
constexpr qint64 kMaxPageSize = qint64(64) * 1024 * 1024;

// Every failure inside a row is a std::runtime_error, so RunDownload's per-row catch turns its
// message into the row's reason.
[[noreturn]] void fail(const QString &message)
{
    throw std::runtime_error(message.toStdString());
}

// Only A to Z are lowered; other letters keep their case, so "Image/PNG" becomes "image/png".
QString lowerAscii(const QString &s)
{
    QString out = s;
    for (QChar &ch : out)
        if (ch >= QLatin1Char('A') && ch <= QLatin1Char('Z'))
            ch = QChar(ch.unicode() + 32);
    return out;
}

// C0 control characters and DEL.
bool hasControl(const QString &s)
{
    for (QChar ch : s)
        if (ch.unicode() < 0x20 || ch.unicode() == 0x7F)
            return true;
    return false;
}

// A name shortened, before its extension, to what a file system takes in one path
// component; a cut never splits a character.
QString fitName(const QString &stem, const QString &extension)
{
    // An extension over 127 bytes (255 / 2) is dropped, so an empty stem plus the extension always
    // fits and the loop ends. For example, a 300-byte ASCII stem with ".jpg" is cut to 251 bytes,
    // which gives 255.
    QString s = stem;
    QString e = extension;
    if (e.toUtf8().size() > kMaxNameBytes / 2)
        e.clear();
    while (!s.isEmpty() && (s + e).toUtf8().size() > kMaxNameBytes) {
        s.chop(1);
        // If the cut removed the low half of a surrogate pair, the high half that is left is cut
        // as well.
        if (!s.isEmpty() && s.back().isHighSurrogate())
            s.chop(1);
    }
    return s + e;
}

QString fitName(const QString &name)
{
    // Names that already fit pass unchanged.
    if (name.toUtf8().size() <= kMaxNameBytes)
        return name;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // With no dot, or only a leading dot, the whole name is shortened as a stem.
    return dot > 0 ? fitName(name.left(dot), name.mid(dot)) : fitName(name, QString());
}

// A single path component that cannot step out of its folder.
bool safeComponent(const QString &name)
{
    // Rejects every component that could name the folder itself, its parent or a deeper path, as
    // well as control characters and over-long names.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
           && !name.contains(QLatin1Char('/')) && !hasControl(name) && name.toUtf8().size() <= kMaxNameBytes;
}

QString folderOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // Empty when the path has no slash.
    return slash < 0 ? QString() : path.left(slash);
}

QString nameOf(const QString &path)
{
    // With no slash, lastIndexOf gives -1, so the whole path is the name.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// Whether path lies below folder once "." and ".." are resolved.
bool isBelow(const QString &path, const QString &folder)
{
    // The appended "/" keeps a sibling such as "/out2" from counting as below "/out"; the folder
    // itself does not count as below.
    const QString base = QDir::cleanPath(QDir(folder).absolutePath()) + QLatin1Char('/');
    return QDir::cleanPath(QDir(path).absolutePath()).startsWith(base);
}

QString typeFolderName(const QString &mimeType)
{
    QString name = mimeType;
    // "image/png" becomes "image_png".
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    return fitName(name);
}

void tick(const ProgressFn &progress, Stage stage, qint64 position, qint64 maximum, const QString &text = {})
{
    // A null ProgressFn is allowed; reports are then dropped.
    if (progress)
        progress(stage, position, maximum, text);
}

// The file of one transfer: a temporary name in the target's folder, moved to its
// free name only when complete; destroyed before that, it takes what it wrote with it.
class PartFile
{
public:
    // The temporary file sits in the target's own folder, so the final rename stays on one file
    // system. Its name begins with a dot. A folder that is missing or cannot be written makes the
    // row fail here.
    explicit PartFile(const QString &folder) : m_file(folder + QStringLiteral("/.download-XXXXXX.part"))
    {
        if (!m_file.open())
            fail(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(folder), m_file.errorString()));
    }
    // A short write counts as a failure.
    bool write(const char *data, qint64 size) { return m_file.write(data, size) == size; }
    qint64 size() const { return m_file.size(); }
    // Returns the path the file went to.
    QString commit(const QString &target, bool replace)
    {
        // Flushing before close makes a late write error fail the row instead of leaving a
        // truncated file.
        if (!m_file.flush())
            fail(m_file.errorString());
        m_file.close();
        // The free name is chosen only now, after the body is complete, so files that appeared
        // during the transfer are taken into account.
        QString path = FreeTarget(target, replace);
        // QFile::rename does not overwrite, so with replace the existing regular file is removed
        // first.
        if (replace && path == target && QFileInfo(target).isFile())
            QFile::remove(target);
        if (!QFile::rename(m_file.fileName(), path)) {
            // Someone took the name in the meantime: the next free one, never over it.
            path = FreeTarget(target, false);
            if (!QFile::rename(m_file.fileName(), path))
                fail(QStringLiteral("%1: cannot be written").arg(QDir::toNativeSeparators(path)));
        }
        // Auto-removal stays on until the rename has worked, so a throw or an early destruction
        // deletes the partial file; after the rename, the file must survive the destructor.
        m_file.setAutoRemove(false);
        return path;
    }

private:
    QTemporaryFile m_file;
};

} // namespace

bool MimeTypeFitsWorkMode(TDownloadWorkMode mode, const QString &mimeType)
{
    static const char *const kImages[] = {"image", "audio", "video"};
    static const char *const kContent[] = {"text/html"};
    static const char *const kSource[] = {
        "application/javascript", "application/json", "application/xhtml+xml", "application/xml",
        "application/x-csh", "application/x-httpd-php", "application/x-sh", "application/x-www-form-urlencoded",
        "text/css", "text/html", "text/javascript", "text/xml"};
    // An empty type fits no mode, not even dwmFiles.
    if (mimeType.isEmpty())
        return false;
    const QString lower = lowerAscii(mimeType);
    // The patterns are matched as substrings, not prefixes: "application/x-sh" also matches
    // "application/x-shockwave-flash".
    auto any = [&lower](const auto &patterns) {
        for (const char *p : patterns)
            if (lower.contains(QLatin1String(p)))
                return true;
        return false;
    };
    switch (mode) {
    case dwmImages: return any(kImages);
    case dwmContent: return any(kContent);
    case dwmSourceCode: return any(kSource);
    // The files mode accepts every non-empty type.
    case dwmFiles: return true;
    default: return false;
    }
}

QStringList OfferedMimeTypes(TDownloadWorkMode mode, const QStringList &crawlTypes)
{
    QStringList out;
    for (const QString &t : crawlTypes)
        if (MimeTypeFitsWorkMode(mode, t))
            out << t;
    return out;
}

std::vector<MimeTypeReference> LookUpMimeTypes(const QString &referenceDatabase,
                                               const db::ConnectionOptions &connection,
                                               const QStringList &types, TLanguageID language)
{
    // Pre-sized so each index matches its type even when the database is missing or a type has no
    // row.
    std::vector<MimeTypeReference> out(size_t(types.size()));
    if (!QFileInfo::exists(referenceDatabase))
        return out;
    db::ConnectionOptions options = connection;
    options.readOnly = true;
    options.noDatabaseTriggers = true;
    db::Connection c = db::Connection::open(referenceDatabase, options);
    // One snapshot transaction and one prepared query serve all the lookups; the query is closed
    // after each type so the next execute starts fresh.
    db::Transaction t(c, {db::Isolation::Snapshot, true});
    db::Query q(c, QStringLiteral("SELECT * FROM MIMETypeTable WHERE MIMETYPE = :MIMETYPE"));
    for (int i = 0; i < types.size(); ++i) {
        // A row is found only when its MIMETYPE equals the ASCII-lowered type.
        q.setString(QStringLiteral("MIMETYPE"), lowerAscii(types[i]));
        q.execute(t);
        if (q.next()) {
            out[size_t(i)].extensions = q.getString(QStringLiteral("EXTENSION"));
            // Only German and English get a description; for any other language it stays empty.
            if (language == lIdGerman)
                out[size_t(i)].description = q.getString(QStringLiteral("BESCHREIBUNG"));
            else if (language == lIdEnglish)
                out[size_t(i)].description = q.getString(QStringLiteral("EXPLANATION"));
        }
        q.close();
    }
    t.commit();
    c.close();
    return out;
}

QString FileExtensionFromPatterns(const QString &patterns)
{
    // For example, "*.jpeg,*.jpg" loses its "*." marks to give "jpeg,jpg", and the first piece
    // gives ".jpeg". A pattern "*.*" leaves "*", which is rejected, so the result is ".txt".
    if (patterns.isEmpty())
        return QStringLiteral(".txt");
    QString rest = patterns;
    rest.remove(QStringLiteral("*."));
    QStringList pieces;
    SplitToList(pieces, rest, QStringLiteral(","));
    if (!pieces.isEmpty() && !pieces.first().isEmpty() && pieces.first() != QLatin1String("*"))
        return QLatin1Char('.') + pieces.first();
    return QStringLiteral(".txt");
}

QString CreateFolderStructure(const QString &outputFolder, const QString &url)
{
    // Empty input gives an empty path, not the output folder.
    if (outputFolder.isEmpty() || url.isEmpty())
        return QString();
    QString rest = url;
    const qsizetype scheme = rest.indexOf(QLatin1String("://"));
    if (scheme >= 0)
        rest = rest.mid(scheme + 3);
    rest = rest.mid(ExtractURLHost(url).size());
    if (rest.startsWith(QLatin1Char(':'))) {
        const qsizetype slash = rest.indexOf(QLatin1Char('/'));
        rest = slash < 0 ? QString() : rest.mid(slash);
    }
    if (rest.startsWith(QLatin1Char('/')))
        rest.remove(0, 1);
    QStringList segments;
    SplitToList(segments, rest, QStringLiteral("/"));

    // Skipping dot segments, backslashes and drive prefixes such as "C:" means no segment can
    // climb out of outputFolder or name another drive.
    auto skipped = [](const QString &s) {
        return s.isEmpty() || s == QLatin1String(".") || s == QLatin1String("..") || s.contains(QLatin1Char('\\'))
               || (s.size() > 1 && s[1] == QLatin1Char(':'));
    };
    // A rejected character throws, which fails only the current row in RunDownload.
    auto check = [](const QString &s) {
        for (QChar ch : s)
            if (ch.unicode() < 0x20 || ch.unicode() == 0x7F || ch == QLatin1Char('"') || ch == QLatin1Char('<')
                || ch == QLatin1Char('>') || ch == QLatin1Char('|'))
                fail(QStringLiteral("Illegal characters in path: %1").arg(s));
    };
    QString folder = outputFolder;
    // Every segment but the last becomes a folder, shortened to 255 bytes and created if missing.
    // A folder that cannot be created makes the later PartFile open fail.
    for (int i = 0; i + 1 < segments.size(); ++i) {
        if (skipped(segments[i]))
            continue;
        check(segments[i]);
        folder = JoinPath(folder, fitName(segments[i]));
        if (!QFileInfo::exists(folder))
            QDir().mkdir(folder);
    }
    // A URL ending in "/" leaves an empty last segment. The folder path is then returned with a
    // trailing "/", which PlanTarget names "index".
    const QString file = segments.isEmpty() ? QString() : segments.last();
    if (!file.isEmpty() && !skipped(file)) {
        check(file);
        return JoinPath(folder, fitName(file));
    }
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

QString ModeWord(TDownloadWorkMode mode)
{
    // The words come from the loaded text table; an unknown mode gives an empty word.
    switch (mode) {
    case dwmImages: return text(TextId::txtImages_2);
    case dwmContent: return text(TextId::txtContent_4);
    case dwmSourceCode: return text(TextId::txtSourceCode_2);
    case dwmFiles: return text(TextId::txtFiles);
    default: return QString();
    }
}

std::vector<DownloadUrl> BuildDownloadURLList(const QString &database, const db::ConnectionOptions &connection,
                                              TDownloadWorkMode mode, bool includeExternal,
                                              const std::vector<MimeEntry> &entries,
                                              const std::atomic_bool &cancel, const ProgressFn &progress)
{
    std::vector<DownloadUrl> rows;
    // The total counts unchecked entries too, since every entry advances ListEntries.
    const qint64 total = qint64(entries.size());
    tick(progress, Stage::ListEntries, 0, total);
    const bool anyChecked = std::any_of(entries.begin(), entries.end(), [](const MimeEntry &e) { return e.checked; });
    // With no checked entry, progress completes and no database is opened.
    if (!anyChecked) {
        tick(progress, Stage::ListEntries, total, total);
        return rows;
    }
    // Pages and source files are the site's own; media and files may come from other hosts.
    const bool ownOnly = mode == dwmContent || mode == dwmSourceCode || !includeExternal;
    // The count and the select share this condition, so each entry's maximum matches its rows. The
    // type is matched as a part of the stored type, so one URL can be listed under several entries
    // whose text it contains.
    const QString where = QStringLiteral(" FROM URLTABLE WHERE ") + tools::AnalysedReachableCondition()
                          + (ownOnly ? QStringLiteral(" AND LOCATION = 0") : QString())
                          + QStringLiteral(" AND MIMETYPE CONTAINING :MIMETYPE");
    db::ConnectionOptions options = connection;
    options.readOnly = true;
    db::Connection c = db::Connection::open(database, options);
    // One snapshot keeps the counts and the rows consistent across all entries.
    db::Transaction t(c, {db::Isolation::Snapshot, true});
    db::Query count(c, QStringLiteral("SELECT COUNT(*)") + where);
    db::Query select(c, QStringLiteral("SELECT URL, MIMETYPE, HTTPSTATUS") + where);
    for (size_t i = 0; i < entries.size() && !cancel; ++i) {
        if (entries[i].checked) {
            count.setString(QStringLiteral("MIMETYPE"), entries[i].mimeType);
            select.setString(QStringLiteral("MIMETYPE"), entries[i].mimeType);
            count.execute(t);
            // The count only sets the progress maximum; the rows actually read are what the list
            // holds.
            const qint64 max = count.next() ? count.getInt64(0) : 0;
            count.close();
            tick(progress, Stage::ListRows, 0, max);
            select.execute(t);
            qint64 position = 0;
            while (!cancel && select.next()) {
                DownloadUrl r;
                r.url = select.getString(0);
                r.mimeType = select.getString(1);
                r.httpStatus = int(select.getInt64(2));
                // group is the index into entries. PlanTarget looks the same index up in the run's
                // mimeTypes to find an extension, so both vectors must keep the same order.
                r.group = int(i);
                rows.push_back(std::move(r));
                tick(progress, Stage::ListRows, ++position, max);
            }
            select.close();
        }
        tick(progress, Stage::ListEntries, qint64(i) + 1, total);
    }
    t.commit();
    c.close();
    // A cancelled read returns an empty list, never a partial one.
    if (cancel)
        rows.clear();
    return rows;
}

QString PlanTarget(const DownloadRunInput &in, const QString &outputFolder, const DownloadUrl &row)
{
    // All naming below works on MakeSafeFileName's result rather than on the raw URL.
    const QString safeUrl = MakeSafeFileName(row.url);
    QString typeFolder = outputFolder;
    if (in.options.folderPerMimeType) {
        // The folder is named after the row's own stored type, not after the entry text it
        // matched.
        const QString name = typeFolderName(row.mimeType);
        if (!safeComponent(name))
            fail(QStringLiteral("No folder can be named after the MIME type \"%1\"").arg(row.mimeType));
        typeFolder = JoinPath(outputFolder, name);
        // A URL listed under a type that its own type only contains has no folder yet.
        if (!QFileInfo::exists(typeFolder))
            QDir().mkdir(typeFolder);
    }
    QString target = in.options.websiteStructure ? CreateFolderStructure(typeFolder, safeUrl)
                                                 : JoinPath(typeFolder, fitName(ExtractURLFileName(safeUrl)));
    QString name = nameOf(target);
    // An extension is added only when the name has no dot and the row has a type. For example,
    // "…/docs/" becomes "…/docs/index" and then "index.html" if the entry's patterns are "*.html".
    if (!name.contains(QLatin1Char('.')) && !row.mimeType.isEmpty()) {
        if (name.isEmpty())
            target = JoinPath(target, QStringLiteral("index"));
        // A group outside the entries gives no patterns, and so ".txt".
        const QString patterns = row.group >= 0 && row.group < int(in.mimeTypes.size())
                                     ? in.mimeTypes[size_t(row.group)].extensions
                                     : QString();
        target += FileExtensionFromPatterns(patterns);
    }
    // The content mode stores extracted text, so the part after the last dot is replaced:
    // "page.html" becomes "page.txt", and "page" becomes "page.txt".
    if (in.mode == dwmContent) {
        name = nameOf(target);
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        target = folderOf(target) + QLatin1Char('/') + (dot < 0 ? name : name.left(dot)) + QStringLiteral(".txt");
    }
    // Fitted again, because the added "index", extension or ".txt" may have pushed the name past
    // 255 bytes.
    name = fitName(nameOf(target));
    target = folderOf(target) + QLatin1Char('/') + name;
    // This final check covers every branch above; a row that fails it is recorded as failed and
    // gets no file.
    if (!safeComponent(name) || !isBelow(target, outputFolder))
        fail(QStringLiteral("No safe file name for %1").arg(row.url));
    return target;
}

QString FreeTarget(const QString &target, bool replace)
{
    const QFileInfo info(target);
    // A dangling symlink counts as taken: exists() follows links, so isSymLink() is checked as
    // well.
    if (!info.exists() && !info.isSymLink())
        return target;
    // Only a real regular file may be replaced; a link or a folder at the target always leads to a
    // numbered name.
    if (replace && info.isFile() && !info.isSymLink())
        return target;
    const QString folder = folderOf(target);
    const QString name = nameOf(target);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot < 0 ? name : name.left(dot);
    const QString extension = dot < 0 ? QString() : name.mid(dot);
    // Numbering starts at 0: if "a.jpg" is taken, "a-0.jpg" is tried, then "a-1.jpg", and so on.
    for (qint64 n = 0;; ++n) {
        const QString candidate = folder + QLatin1Char('/')
                                  + fitName(stem + QLatin1Char('-') + QString::number(n), extension);
        const QFileInfo c(candidate);
        if (!c.exists() && !c.isSymLink())
            return candidate;
    }
}

QString DiskShortageText(TLanguageID language)
{
    // Any language other than German gets the English text.
    return language == lIdGerman
               ? QStringLiteral("Der Download wurde angehalten, weil im Zielordner kaum noch Speicherplatz frei ist. "
                                "Die bis dahin heruntergeladenen Dateien bleiben erhalten.")
               : QStringLiteral("The download was stopped because the destination folder is running out of disk "
                                "space. The files downloaded so far have been kept.");
}

DownloadRunResult RunDownload(const DownloadRunInput &in, http::HttpClient &client, const std::atomic_bool &cancel,
                              const ProgressFn &progress)
{
    DownloadRunResult result;
    // The same moment stamps both the log name and the project folder name.
    const QDateTime when = in.startTime.isValid() ? in.startTime : QDateTime::currentDateTime();
    const QString stamp = sitemaps::SitemapStamp(when);
    const QString modeWord = ModeWord(in.mode);

    // The log exists from the start, so that a run that cannot write it fetches nothing.
    const QString logName = fitName(modeWord + QStringLiteral("_Download_") + sitemaps::SitemapHostPart(in.host)
                                        + QLatin1Char('_') + stamp,
                                    QStringLiteral(".log"));
    if (!safeComponent(logName))
        fail(QStringLiteral("No log file can be named for the host \"%1\"").arg(in.host));
    result.logFileName = JoinPath(in.logFolder, logName);
    // Opening the log is the first thing that can fail; it throws before the client is configured
    // or anything is fetched.
    QDir().mkpath(in.logFolder);
    QFile log(result.logFileName);
    // The log begins with the three-byte UTF-8 byte order mark.
    if (!log.open(QIODevice::WriteOnly | QIODevice::Truncate) || log.write("\xEF\xBB\xBF") != 3 || !log.flush())
        fail(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(result.logFileName), log.errorString()));

    QString output = in.options.destination;
    if (in.options.projectFolder) {
        QString host = in.host;
        host.replace(QLatin1Char('.'), QLatin1Char('_'));
        const QString project = fitName(modeWord + QLatin1Char('_') + host + QLatin1Char('_') + stamp);
        if (!safeComponent(project))
            fail(QStringLiteral("No project folder can be named for the host \"%1\"").arg(in.host));
        output = JoinPath(output, project) + QLatin1Char('/');
    }
    // output may already end in "/" after the project folder is added; the reported folder always
    // does.
    result.outputFolder = output.endsWith(QLatin1Char('/')) ? output : output + QLatin1Char('/');
    QDir().mkpath(output);
    // Only checked entries with a safe name get a folder here; any other type folder is made by
    // PlanTarget when a row needs it.
    if (in.options.folderPerMimeType)
        for (const MimeEntry &e : in.mimeTypes) {
            const QString name = typeFolderName(e.mimeType);
            if (e.checked && safeComponent(name))
                QDir().mkdir(JoinPath(output, name));
        }

    // The client is set once for the whole run: up to 50 redirects, HTTP/1.0 with "Connection:
    // close", and no caching.
    client.setFollowRedirects(true);
    client.setMaxRedirects(50);
    client.setConnectTimeoutMs(in.connectTimeoutMs);
    client.setReadTimeoutMs(in.readTimeoutMs);
    client.setTotalTimeoutMs(in.totalTimeoutMs);
    client.setHttpVersion(http::HttpVersion::Http10);
    client.setUserAgent(in.userAgent);
    client.setExtraHeaders({{"Connection", "close"}, {"Accept", "*/*"}, {"Cache-Control", "no-cache"}});
    // Without proxy use, the proxy is cleared explicitly so no earlier setting of this client
    // applies.
    if (in.useProxy && !in.proxy.host.isEmpty())
        client.setProxy(in.proxy);
    else
        client.clearProxy();
    if (!in.caFile.isEmpty())
        client.setCaFile(in.caFile);

    // Keyed by the lower-cased URL, so a URL that fails under different cases is listed once.
    // values() returns them in key order, while reasons keeps every failure in run order.
    QMap<QString, QString> failed;   // lower-cased -> as listed
    auto failRow = [&](const DownloadUrl &row, const QString &why) {
        failed.insert(row.url.toLower(), row.url);
        result.reasons << row.url + QStringLiteral(": ") + why;
    };
    // Checked before each file and every few megabytes of one: a 2 GiB file must not
    // fill the disk the crawl and the system still need.
    auto lowOnDisk = [&] {
        const QStorageInfo storage(output);
        return storage.isValid() && storage.isReady() && storage.bytesAvailable() >= 0
               && storage.bytesAvailable() < in.minFreeDiskBytes;
    };
    bool diskShort = false;
    auto diskShortage = [] {
        // English unless texts::loadedLanguage reports another language.
        TLanguageID language = lIdEnglish;
        texts::loadedLanguage(&language);
        return DiskShortageText(language);
    };
    // 4 MiB, which is 4,194,304 bytes.
    constexpr qint64 kDiskCheckStep = 4 * 1024 * 1024;
    // One parser serves every page and is Reset before each.
    TParser32 parser;
    const qint64 rows = qint64(in.urls.size());
    tick(progress, Stage::Rows, 0, rows);
    for (qint64 i = 0; i < rows; ++i) {
        // Cancel is checked between rows; a transfer in progress is stopped through the client
        // instead.
        if (cancel) {
            result.cancelled = true;
            break;
        }
        const DownloadUrl &row = in.urls[size_t(i)];
        // Only a checked row triggers the check. On a shortage the run stops before the row, which
        // is counted neither as done nor as failed.
        if (row.checked && lowOnDisk()) {
            diskShort = true;
            break;
        }
        if (row.checked) {
            tick(progress, Stage::FileName, 0, 0, row.url);
            try {
                const QString target = PlanTarget(in, output, row);
                // Destroyed at the end of this block or on any throw, which removes its temporary
                // file unless commit has moved it.
                PartFile part(folderOf(target));
                bool stored = false;
                if (in.mode == dwmContent) {
                    // The content mode buffers the whole page: there is no sink, and the size is
                    // capped at the smaller of maxFileSize and 64 MiB.
                    client.setBodySink({});
                    client.setMaxBodySize(std::min(in.maxFileSize, kMaxPageSize));
                    const http::Response r = client.get(row.url);
                    if (!r.ok())
                        fail(r.errorMessage);
                    if (r.status >= 400)
                        fail(QStringLiteral("HTTP status %1").arg(r.status));
                    // The charset is taken from the reply's Content-Type.
                    const QString page = DecodePageBody(r.body, PageCharsetOf(QString::fromLatin1(r.contentType)));
                    if (!page.isEmpty()) {
                        parser.Reset();
                        parser.ParseHTML(page);
                        // Only a page with extracted content is stored, one CRLF-ended UTF-8 line
                        // per content line.
                        if (parser.ContentSize > 0) {
                            for (const QString &line : parser.Content) {
                                const QByteArray bytes = (line + QStringLiteral("\r\n")).toUtf8();
                                if (!part.write(bytes.constData(), bytes.size()))
                                    fail(QStringLiteral("The file could not be written"));
                            }
                            stored = true;
                        }
                    }
                } else {
                    // done counts bytes written so far; nextDiskCheck is the total at which free
                    // space is checked next.
                    qint64 done = 0, nextDiskCheck = kDiskCheckStep;
                    client.setMaxBodySize(in.maxFileSize);
                    // Returning false stops the transfer. An error status writes nothing, so no
                    // error page ends up in the part file.
                    client.setBodySink([&](const http::Response &r, const char *data, qint64 size) {
                        // An error page is not the file asked for.
                        if (r.status >= 400)
                            return false;
                        // For example, with done at 3.5 MiB and a 1 MiB chunk, 4.5 MiB reaches 4
                        // MiB, so space is checked and the next check is set at 8.5 MiB.
                        if (done + size >= nextDiskCheck) {
                            nextDiskCheck = done + size + kDiskCheckStep;
                            if (lowOnDisk()) {
                                diskShort = true;
                                return false;
                            }
                        }
                        if (!part.write(data, size))
                            return false;
                        done += size;
                        // A missing Content-Length gives 0, which Stage::File reads as an unknown
                        // maximum.
                        tick(progress, Stage::File, done, r.headers.value("Content-Length").toLongLong());
                        return true;
                    });
                    const http::Response r = client.get(row.url);
                    // The sink captures this iteration's locals by reference, so it must not
                    // outlive them.
                    client.setBodySink({});
                    // The shortage is checked first so it becomes the row's reason; the outer loop
                    // then stops after this row.
                    if (diskShort)
                        fail(diskShortage());
                    if (r.status >= 400)
                        fail(QStringLiteral("HTTP status %1").arg(r.status));
                    if (!r.ok())
                        fail(r.errorMessage);
                    // A body of zero bytes is not committed; its part file is removed.
                    stored = part.size() > 0;   // an empty reply leaves no file
                }
                if (stored)
                    result.files << part.commit(target, in.options.overwrite);
                // Any row that ends without an exception counts as successful, even when no file
                // was stored.
                ++result.successful;
            } catch (const std::exception &e) {
                failRow(row, QString::fromUtf8(e.what()));
            }
        }
        // Unchecked rows advance the Rows progress as well.
        tick(progress, Stage::Rows, i + 1, rows);
        if (diskShort)
            break;
    }
    // A cancel that came during the last row is also reflected here.
    if (cancel)
        result.cancelled = true;
    if (diskShort)
        result.stopReason = diskShortage();
    // Progress is completed even when the run stopped early.
    tick(progress, Stage::Rows, rows, rows);

    result.notDownloaded = failed.values();
    QStringList lines;
    // The log holds a header with the counts and the output folder, then the stop reason, then the
    // URLs not downloaded.
    lines << text(TextId::txtDownloadLogForTheUrl) + QStringLiteral(": ") + in.startURL << QString()
          << QStringLiteral("   ") + text(TextId::txtSuccessfullDownloads) + QStringLiteral(": ")
                 + QString::number(result.successful)
          << QStringLiteral("   ") + text(TextId::txtFailedDownloads) + QStringLiteral(": ")
                 + QString::number(result.notDownloaded.size())
          << QStringLiteral("   ") + text(TextId::txtOutputFolder) + QStringLiteral(": ") + result.outputFolder
          << QString();
    if (!result.stopReason.isEmpty())
        lines << result.stopReason << QString();
    if (!result.notDownloaded.isEmpty()) {
        lines << QString() << text(TextId::txtNotDownloadedUrlsList) + QLatin1Char(':') << QString();
        for (const QString &u : result.notDownloaded)
            lines << QStringLiteral("   ") + u;
    }
    // Each line ends with a lone "\r" in the file, while logText joins lines with "\n". A write
    // error throws even though the files already stored stay on disk.
    for (const QString &l : lines)
        if (log.write((l + QLatin1Char('\r')).toUtf8()) < 0 || !log.flush())
            fail(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(result.logFileName), log.errorString()));
    log.close();
    result.logText = lines.join(QLatin1Char('\n'));
    return result;
}

} // namespace ovl::downloader
