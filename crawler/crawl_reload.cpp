/*
 * Makes private viewing copies of stored crawl files, removes copies whose makers have ended,
 * repairs and checks stored crawls, and loads one into a TDomainCrawler. A viewing copy lives in
 * its own temporary folder, holding an exclusively flock'ed file named kCopyLockName for as long
 * as its TStoredCrawlCopy exists; RemoveStaleStoredCrawlCopies deletes only folders whose lock it
 * can take itself. CheckStoredCrawl sorts a file into one TStoredCrawlCheck result through a fixed
 * series of tests. ReloadDatabase reads the copy when the crawler has one, repairs it, copies
 * settings, counters and lists into the crawler, and posts a loaded or not-loaded message to its
 * form.
 */
#include "crawler/crawl_reload.h"

#include "crawler/domain_crawler.h"
#include "crawler/url_normalise.h"
#include "platform/db/database.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace ovl {

namespace {

// Name of the lock file in every viewing-copy folder; Make creates it, and the stale-copy cleanup
// and the open-file scan test for it.
const char kCopyLockName[] = "in-use.lock";
// How old a viewing copy without a lock file must be before a start takes it as left behind.
constexpr qint64 kUnlockedCopyMinAgeSecs = 600;

// Whether any process has a file below `folder` open (its /proc entries that we may
// read), the lock file that the caller holds open itself aside.
bool anyProcessHasOpenIn(const QString &folder)
{
    // The canonical path plus a slash matches how /proc links name files, and it keeps a sibling
    // folder from matching: "/tmp/ovelmark-view-ab/" is no prefix of
    // "/tmp/ovelmark-view-abc/crawl.db".
    const QString prefix = QFileInfo(folder).canonicalFilePath() + QLatin1Char('/');
    const QString lock = prefix + QLatin1String(kCopyLockName);
    const QDir proc(QStringLiteral("/proc"));
    for (const QString &pid : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // Only numeric /proc entries are processes; others such as "self" or "sys" are skipped.
        if (pid.isEmpty() || !pid[0].isDigit())
            continue;
        const QDir fds(proc.filePath(pid + QStringLiteral("/fd")));
        // Each entry under fd is a link to what the process has open; QDir::System keeps links
        // whose targets are not regular files in the listing.
        for (const QString &fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
            char target[4096];
            // readlink does not add a terminating zero, so only the n bytes it returns are used;
            // the buffer keeps one byte spare. A process whose fd folder cannot be read lists no
            // entries and so counts as having nothing open.
            const ssize_t n = ::readlink(QFile::encodeName(fds.filePath(fd)).constData(), target, sizeof target - 1);
            if (n <= 0)
                continue;
            const QString path = QFile::decodeName(QByteArray(target, int(n)));
            if (path.startsWith(prefix) && path != lock)
                return true;
        }
    }
    return false;
}

// Stored files are read as they are: no database triggers, no writes. The embedded
// engine checks no password; starting without triggers needs the owner's name,
// which is the default user of the connections that create result files.
db::ConnectionOptions readOptions()
{
    db::ConnectionOptions o;
    o.noDatabaseTriggers = true;
    o.readOnly = true;
    return o;
}

// Every read of a stored file runs in a read-only, read-committed transaction with a lock timeout
// of 5.
db::TransactionOptions readTransaction()
{
    db::TransactionOptions t;
    t.readOnly = true;
    t.isolation = db::Isolation::ReadCommitted;
    t.lockTimeout = 5;
    return t;
}

// Returns the first column of the first row, narrowed to 32 bits; a query that yields no row
// throws std::runtime_error, which callers treat like any other failure.
qint32 singleCount(db::Connection &con, const QString &sql)
{
    db::Transaction tx(con, readTransaction());
    db::Query q(con, sql);
    q.execute(tx);
    if (!q.next())
        throw std::runtime_error("no count");
    return qint32(q.getInt64(0));
}

// The statistics columns whose names are not the counter's name less its "F".
const QHash<QString, QString> &renamedColumns()
{
    // Built once, on the first call, and shared by every later call.
    static const QHash<QString, QString> map{
        {QStringLiteral("FURLSWITHROBOTSTAGUNAVAILABLEAFTER"), QStringLiteral("URLSWITHROBOTSTAGUNAVAILABLE")},
        {QStringLiteral("FURLSWITHREFRESHTAG"), QStringLiteral("URLSWITHROBOTSTAGREFRESHTAG")},
        {QStringLiteral("FURLSWITHGOOGLEBOTSTAGUNAVAILABLEAFTER"), QStringLiteral("URLSWITHGOOGLEBOTSTAGUNAVAIL")},
        {QStringLiteral("FURLSWITHKEYWORDSINDESCRIPTIONTAG"), QStringLiteral("URLSWITHKEYWORDSINDESCRIPTION")},
        {QStringLiteral("FURLSWITHINTERNALANDEXTERNALLINKS"), QStringLiteral("URLSWITHINTEXTLINKS")},
        {QStringLiteral("FIMAGELINKSWITHIDENTICALALTANDTITLETAG"), QStringLiteral("IMGWITHIDENTICALALTANDTITLETAG")},
        {QStringLiteral("FIMAGELINKSWITHOUTALTANDTITLETAG"), QStringLiteral("IMGWITHOUTALTANDTITLETAG")},
        {QStringLiteral("FIMAGELINKSWITHALTANDTITLETAG"), QStringLiteral("IMGWITHALTANDTITLETAG")},
        {QStringLiteral("FIMAGELINKSWITHALTTAG"), QStringLiteral("IMGWITHALTTAG")},
        {QStringLiteral("FIMAGELINKSWITHOUTALTTAG"), QStringLiteral("IMGWITHOUTALTTAG")},
        {QStringLiteral("FIMAGELINKSWITHTOSHORTALTTAG"), QStringLiteral("IMGWITHTOSHORTALTTAG")},
        {QStringLiteral("FIMAGELINKSWITHTOLONGALTTAG"), QStringLiteral("IMGWITHTOLONGALTTAG")},
        {QStringLiteral("FIMAGELINKSWITHTITLETAG"), QStringLiteral("IMGWITHTITLETAG")},
        {QStringLiteral("FIMAGELINKSWITHOUTTITLETAG"), QStringLiteral("IMGWITHOUTTITLETAG")},
        {QStringLiteral("FIMAGELINKSWITHTOSHORTTITLETAG"), QStringLiteral("IMGWITHTOSHORTTITLETAG")},
        {QStringLiteral("FIMAGELINKSWITHTOLONGTITLETAG"), QStringLiteral("IMGWITHTOLONGTITLETAG")},
    };
    return map;
}

// Looks the counter name up in renamedColumns and otherwise drops its first character:
// FURLSWITHREFRESHTAG gives URLSWITHROBOTSTAGREFRESHTAG, while a counter FABC would give ABC.
QString statisticsColumn(const char *field)
{
    const QString name = QString::fromLatin1(field);
    return renamedColumns().value(name, name.mid(1));
}

// A crawler without a form handle gets no message; the message carries no parameters.
void post(const TDomainCrawler &c, int msg)
{
    if (c.FFormHandle)
        PostMessage(c.FFormHandle, msg, 0, 0);
}

// Every non-empty value of one column into a list.
void readList(db::Connection &con, const QString &sql, TSortedStringList &list)
{
    db::Transaction tx(con, readTransaction());
    db::Query q(con, sql);
    q.execute(tx);
    // Rows whose value is empty are skipped; every other value goes to the list through its Add.
    while (q.next()) {
        const QString v = q.getString(0);
        if (!v.isEmpty())
            list.Add(v);
    }
}

// The one trigger the result schema has, as the engine keeps its source.
bool isOwnTrigger(const QString &name, const QString &relation, QString source)
{
    // simplified() collapses line breaks and runs of blanks, so the stored source matches however
    // it was laid out; names are trimmed because the engine pads them with blanks.
    source = source.simplified();
    return name.trimmed().compare(QLatin1String("TRIGID"), Qt::CaseInsensitive) == 0 &&
           relation.trimmed().compare(QLatin1String("URLTABLE"), Qt::CaseInsensitive) == 0 &&
           source.compare(QLatin1String("AS BEGIN IF (NEW.ID IS NULL) THEN NEW.ID = GEN_ID(genID, 1); END"),
                          Qt::CaseInsensitive) == 0;
}

} // namespace

std::shared_ptr<TStoredCrawlCopy> TStoredCrawlCopy::Make(const QString &DatabaseFilename, QString *error)
{
    // The XXXXXX is replaced by a unique suffix, which gives each copy its own folder. While
    // autoRemove is on, every early return below deletes the folder and whatever is in it.
    QTemporaryDir dir(QDir(QDir::tempPath()).filePath(QStringLiteral("ovelmark-view-XXXXXX")));
    if (!dir.isValid()) {
        if (error)
            *error = dir.errorString();
        return nullptr;
    }
    // A lock on a file of the folder tells a later start that a living process still
    // reads this copy; the system drops it when the process ends, however it ends. The
    // lock is taken under another name and then renamed into place, so the folder's lock
    // file is never seen unlocked while this process lives: another start that cleans up
    // at that moment would take it for a crashed run's and remove the copy.
    const QByteArray lockPath = QFile::encodeName(dir.filePath(QLatin1String(kCopyLockName)));
    const QByteArray stagingPath = lockPath + ".new";
    // O_EXCL and O_NOFOLLOW make the open fail on a file or link already at that name, so the lock
    // is always taken on a file this call created itself.
    const int lockFd = ::open(stagingPath.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    // LOCK_NB makes the lock fail at once instead of waiting. rename replaces the name in a single
    // step, so the lock file appears already locked.
    if (lockFd < 0 || ::flock(lockFd, LOCK_EX | LOCK_NB) != 0 || ::rename(stagingPath.constData(), lockPath.constData()) != 0) {
        // errno is read before close runs, because close could change it.
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        if (lockFd >= 0)
            ::close(lockFd);
        if (error)
            *error = reason;
        return nullptr;
    }
    const QString target = dir.filePath(QStringLiteral("crawl.db"));
    QFile source(DatabaseFilename);
    if (!source.copy(target)) {
        ::close(lockFd);
        if (error)
            *error = source.errorString();
        return nullptr; // the folder and any part of the copy go with `dir`
    }
    // The copy keeps the file's mode; the engine needs to write into it.
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // From here on the folder belongs to the returned copy, whose destructor removes it; lockFd
    // stays open, and the lock with it, for the copy's whole life.
    dir.setAutoRemove(false);
    std::shared_ptr<TStoredCrawlCopy> copy(new TStoredCrawlCopy);
    copy->m_folder = dir.path();
    copy->m_file = target;
    copy->m_lockFd = lockFd;
    return copy;
}

// Opens at most one read-only connection to the copy and keeps it until destruction; a second call
// returns true at once. A DbError leaves no connection and gives false.
bool TStoredCrawlCopy::KeepAttached()
{
    if (m_keeper)
        return true;
    try {
        m_keeper = std::make_unique<db::Connection>(db::Connection::open(m_file, readOptions()));
    } catch (const db::DbError &) {
        m_keeper.reset();
        return false;
    }
    return true;
}

// The connection is closed before the folder goes, and the lock fd is closed last, so a cleanup in
// another process finds the folder locked until it has been removed.
TStoredCrawlCopy::~TStoredCrawlCopy()
{
    if (m_keeper)
        m_keeper->close();
    m_keeper.reset();
    if (!m_folder.isEmpty())
        QDir(m_folder).removeRecursively();
    if (m_lockFd >= 0)
        ::close(m_lockFd);
}

// Returns how many folders it removed. It skips symlinks and folders owned by another user, and it
// never waits on a lock.
int RemoveStaleStoredCrawlCopies()
{
    int removed = 0;
    const QDir temp(QDir::tempPath());
    const QFileInfoList folders = temp.entryInfoList({QStringLiteral("ovelmark-view-*")},
                                                     QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo &folder : folders) {
        if (folder.isSymLink() || folder.ownerId() != ::getuid())
            continue; // only this user's own folders
        const QByteArray lockPath = QFile::encodeName(QDir(folder.absoluteFilePath()).filePath(QLatin1String(kCopyLockName)));
        const int fd = ::open(lockPath.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
        bool free = false;
        if (fd >= 0) {
            // The non-blocking lock succeeds only when no open descriptor still holds it, that is
            // when the copy's maker has ended; a folder still in use is skipped. An open error
            // other than ENOENT also leaves the folder in place.
            free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        } else if (errno == ENOENT) {
            // No lock: a copy made before copies carried their lock, or one whose maker is
            // between making the folder and locking it. Free only when it is old and no
            // process has a file of it open.
            free = folder.lastModified().secsTo(QDateTime::currentDateTime()) > kUnlockedCopyMinAgeSecs &&
                   !anyProcessHasOpenIn(folder.absoluteFilePath());
        }
        // Example: a folder without a lock file, last modified 700 s ago and with no file open in
        // any process, is removed; one modified 300 s ago is kept.
        if (free && QDir(folder.absoluteFilePath()).removeRecursively())
            ++removed;
        // Closing the descriptor releases the lock taken above, after the removal.
        if (fd >= 0)
            ::close(fd);
    }
    return removed;
}

// Triggers are off, so the deletes fire no trigger; each runs and commits on its own. Parent rows
// go when either of their URL ids has no URLTable row, and detail rows go when their ID has none.
void RepairStoredCrawl(const QString &DatabaseFilename)
{
    // A crawl that ended without its stop (the program was killed) leaves rows that
    // point at URL rows never committed, and the ID generator where the file was made.
    db::ConnectionOptions options;
    options.noDatabaseTriggers = true;
    db::Connection con = db::Connection::open(DatabaseFilename, options);
    con.executeAutoCommit(QStringLiteral("DELETE FROM ParentURLTable P WHERE NOT EXISTS (SELECT 1 FROM URLTable U "
                                         "WHERE U.ID = P.URLID) OR NOT EXISTS (SELECT 1 FROM URLTable U WHERE U.ID = P.PID)"));
    for (const char *table : {"ATagDetailTable", "IMGTagDetailTable", "HTagDetailTable", "MetaTagDetailTable",
                              "LinkTagDetailTable"})
        con.executeAutoCommit(
            QStringLiteral("DELETE FROM %1 D WHERE NOT EXISTS (SELECT 1 FROM URLTable U WHERE U.ID = D.ID)")
                .arg(QLatin1String(table)));
    db::Transaction read(con, readTransaction());
    // COALESCE gives 0 for an empty URLTable; GEN_ID with a step of 0 reads the generator without
    // moving it.
    db::Query q(con, QStringLiteral("SELECT COALESCE(MAX(ID), 0), GEN_ID(genID, 0) FROM URLTable"));
    q.execute(read);
    qint64 lastID = 0, generator = 0;
    if (q.next()) {
        lastID = q.getInt64(0);
        generator = q.getInt64(1);
    }
    // The read transaction is committed before the DDL below runs on the same connection.
    read.commit();
    // The generator only ever moves up. Example: MAX(ID) 1200 and generator 1000 set it to 1200,
    // so the next GEN_ID(genID, 1) yields 1201 and no new row takes an existing ID.
    if (generator < lastID)
        con.executeDdl(QStringLiteral("SET GENERATOR genID TO %1").arg(lastID));
    con.close();
}

// The tests run in order, and the first that fails decides the result: remote name, unreadable
// file, empty crawl, foreign application, foreign trigger, missing start address. A file that
// passes them all is Accepted, with NotAnalysed filled in.
TStoredCrawlCheckResult CheckStoredCrawl(const QString &DatabaseFilename)
{
    TStoredCrawlCheckResult out;
    // A remote database name is refused before anything is opened.
    if (db::isRemoteDatabaseName(DatabaseFilename)) {
        out.Message = QStringLiteral("Only a local analysis database file can be opened.");
        out.Detail = DatabaseFilename;
        return out;
    }
    try {
        db::checkDatabaseFile(DatabaseFilename, readOptions());
    } catch (const db::DbError &e) {
        // The engine's message text is the only thing that tells a missing file (CannotOpen) from
        // any other failure (Damaged).
        const bool missing = e.message().contains(QLatin1String("does not exist"));
        out.Result = missing ? TStoredCrawlCheck::CannotOpen : TStoredCrawlCheck::Damaged;
        out.Message = (missing ? QStringLiteral("The file could not be opened: ")
                               : QStringLiteral("The file is damaged or is no analysis database: ")) +
                      e.message();
        out.Detail = e.message();
        return out;
    }
    try {
        db::Connection con = db::Connection::open(DatabaseFilename, readOptions());
        // A crawl killed while its file was being made may lack the tables, or their
        // first rows: such a file holds no crawl, whoever made it.
        auto holdsNoRows = [&](const QString &table) {
            try {
                // Any exception, such as a missing table, counts as zero rows.
                return singleCount(con, QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)) == 0;
            } catch (const std::exception &) {
                return true; // the table is missing
            }
        };
        // Sets out to Empty with the given detail and returns a copy of it, so callers can return
        // it straight away.
        auto empty = [&](const QString &detail) {
            out.Result = TStoredCrawlCheck::Empty;
            out.Message = QStringLiteral("The file holds no crawl: the crawl ended before its first results "
                                         "were stored.");
            out.Detail = detail;
            return out;
        };
        {
            QString application;
            bool hasRow = false;
            QString identifierError;
            try {
                db::Transaction tx(con, readTransaction());
                db::Query q(con, QStringLiteral("select * from Identifier"));
                q.execute(tx);
                hasRow = q.next();
                if (hasRow)
                    application = q.getString(QStringLiteral("APPLICATION"));
            } catch (const db::DbError &e) {
                identifierError = e.message();
            }
            // Example: no Identifier row and an empty or missing URLTable give Empty. If the
            // Identifier read failed but URLTable has rows, the error is thrown again and the
            // handler below reports NotOurs.
            if (!hasRow && holdsNoRows(QStringLiteral("URLTable")))
                return empty(identifierError.isEmpty() ? QStringLiteral("The Identifier table has no row.")
                                                       : identifierError);
            if (!identifierError.isEmpty())
                throw db::DbError(identifierError);
            // An exact, case-sensitive match. With no Identifier row but URL rows present,
            // application stays empty and the file is reported NotOurs.
            if (application != QLatin1String("Ovelmark")) {
                out.Result = TStoredCrawlCheck::NotOurs;
                out.Message = QStringLiteral("The file is not an analysis database of this program.");
                out.Detail = hasRow ? QStringLiteral("The Identifier table names \"%1\".").arg(application)
                                    : QStringLiteral("The Identifier table has no row.");
                return out;
            }
        }
        {
            db::Transaction tx(con, readTransaction());
            db::Query q(con, QStringLiteral("SELECT RDB$TRIGGER_NAME, RDB$RELATION_NAME, RDB$TRIGGER_SOURCE "
                                            "FROM RDB$TRIGGERS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
            q.execute(tx);
            // Only user triggers are listed, because system ones carry a nonzero flag; any trigger
            // other than TRIGID on URLTable with its exact source gives ForeignCode.
            while (q.next()) {
                if (!isOwnTrigger(q.getString(0), q.getString(1), q.getString(2))) {
                    out.Result = TStoredCrawlCheck::ForeignCode;
                    out.Message = QStringLiteral("The file holds database code (trigger %1) that this program "
                                                 "never writes; it is not opened.")
                                      .arg(q.getString(0).trimmed());
                    out.Detail = QStringLiteral("Trigger %1").arg(q.getString(0).trimmed());
                    return out;
                }
            }
        }
        {
            // The domain row is the crawl's first row; the reload starts from it.
            QString startURL;
            try {
                db::Transaction tx(con, readTransaction());
                db::Query q(con, QStringLiteral("SELECT DOMAINURL FROM DomainTable"));
                q.execute(tx);
                if (q.next())
                    startURL = q.getString(0);
            } catch (const db::DbError &e) {
                // A DomainTable that cannot be read counts as a crawl that never stored its first
                // row.
                return empty(e.message());
            }
            if (startURL.isEmpty())
                return empty(QStringLiteral("The DomainTable has no start address."));
        }
        // STATUS 2 marks an analysed row, the same as in ReloadDatabase; every other status counts
        // here.
        out.NotAnalysed = singleCount(con, QStringLiteral("SELECT COUNT(*) FROM URLTable WHERE STATUS <> 2"));
        con.close();
    } catch (const db::DbError &e) {
        out.Result = TStoredCrawlCheck::NotOurs;
        out.Message = QStringLiteral("The file is not an analysis database of this program: ") + e.message();
        out.Detail = e.message();
        return out;
    } catch (const std::exception &e) {
        out.Result = TStoredCrawlCheck::NotOurs;
        out.Message = QStringLiteral("The file is not an analysis database of this program: ") +
                      QString::fromUtf8(e.what());
        out.Detail = QString::fromUtf8(e.what());
        return out;
    }
    out.Result = TStoredCrawlCheck::Accepted;
    return out;
}

void ReloadDatabase(TDomainCrawler &c, const QString &DatabaseFilename)
{
    // FStatus is 1 while loading and goes back to 0 on both exits, before the message is posted.
    c.FStatus = 1;
    // With a viewing copy every read, and the repair, go to the copy; the original's name is still
    // what FResultDataBaseFileName records below.
    const QString readFrom = c.FViewingCopy ? c.FViewingCopy->FileName() : DatabaseFilename;
    try {
        db::Connection con = db::Connection::open(readFrom, readOptions());

        // 3. the crawl's start address
        QString startURL;
        {
            db::Transaction tx(con, readTransaction());
            db::Query q(con, QStringLiteral("SELECT DOMAINURL FROM DomainTable"));
            q.execute(tx);
            if (q.next())
                startURL = q.getString(0);
        }
        if (startURL.isEmpty())
            throw std::runtime_error("the file holds no crawl");
        // 4.
        c.FResultDataBaseFileName = DatabaseFilename;
        try {
            // The repair opens its own connection to the same file. When it fails, the failure is
            // logged under the DatabaseUpdate switches and the load goes on with the file
            // unchanged.
            RepairStoredCrawl(readFrom);
        } catch (const std::exception &e) {
            // A file that cannot be written (a read-only copy) is shown as it is.
            c.Log(TLogKind::DatabaseUpdate,
                  QStringLiteral("CoreEngine Error - the stored crawl could not be repaired: ") + QString::fromUtf8(e.what()));
        }
        // 5.
        const qint32 urls = singleCount(con, QStringLiteral("SELECT COUNT(*) FROM URLTable"));
        // Both counts are taken after the repair, so rows it deleted are not counted.
        const qint32 analysed = singleCount(con, QStringLiteral("SELECT COUNT(*) FROM URLTable WHERE STATUS = 2"));

        // 6. the crawl settings (the proxy and the secrets stay as the settings have them)
        {
            db::Transaction tx(con, readTransaction());
            // Settings are matched by the start URL; without a matching row, every crawler setting
            // stays as it was.
            db::Query q(con, QStringLiteral("SELECT * FROM SettingsTable WHERE ANALYSEURL = :URL"));
            q.setString(QStringLiteral("URL"), startURL);
            q.execute(tx);
            if (q.next()) {
                // Any stored value above 0 counts as set.
                auto flag = [&](const char *column) { return q.getInt(QString::fromLatin1(column)) > 0; };
                auto number = [&](const char *column) { return q.getInt(QString::fromLatin1(column)); };
                c.FAnalyseURL = q.getString(QStringLiteral("ANALYSEURL"));
                c.FAnalyserMode = TAnalyserMode(number("ANALYSERMODE"));
                c.FSaveExtImageInfoInDB = flag("EXTIMGINFINDB");
                c.FSaveExtATagInfoInDB = flag("EXTATAGINFINDB");
                c.FSaveExtLinkTagInfoInDB = flag("EXTKINKTAGINFINDB");
                c.FSaveExtMETATagInfoInDB = flag("EXTMETATAGINFINDB");
                c.FSaveExtHTagInfoInDB = flag("EXTHTAGINFINDB");
                c.FSaveExtMajorTagsInfoInDB = flag("EXTMAJORTAGINFINDB");
                c.FStripOffParams = flag("STRIPOFFURLPARAMS");
                c.FDetectImages = flag("DETECTIMAGESANDFILES");
                c.FDetectCSSFiles = flag("DETECTIMAGESINFILESCSS");
                c.FDetectXMLFiles = flag("DETECTIMAGESANDFILESXML");
                c.FDetectHTags = flag("DETECTH1TOH6TAGS");
                c.FMaxAnalysisItems = qint64(number("MAXURLSTOANALYSE"));
                c.FHTMLTagAnalysis = flag("HTMLTAGANALYSIS");
                c.FCSSTagAnalysis = flag("CSSTAGANALYSIS");
                c.FMaxHTTPRedirect = number("HTTPCONREDIRECTIONS");
                c.FMaxRetryCount = number("HTTPCONRETRIES");
                c.FMaxAuthRetries = number("HTTPCONAUTHENTIFICATIONRETRIES");
                c.FUserAgent = q.getString(QStringLiteral("USERAGENT"));
                c.FAnalyseOnlySingleURL = flag("ANALYSESINGLEURL");
                c.FExtractURLContentForAnalysis = flag("EXTRACTCONTENT");
                c.FAnalyseExternalURLs = flag("ANALYSEEXTERNALURLS");
                c.FUseRobotsIncludeList = flag("USEROBOTSINCLUDELIST");
                c.FUseRobotsExcludeList = flag("USEROBOTSEXCLUDELIST");
                c.FScreenShotWidth = number("SCREENSHOTWIDTH");
                c.FScreenShotHeight = number("SCREENSHOTHEIGHT");
                c.FGeoIpInfoAnalysationDepth = number("GEOIPINFOANALYSISDEPTH");
                c.FParsedURLHost = url::urlHost(c.FAnalyseURL);
                const qsizetype sep = c.FAnalyseURL.indexOf(QLatin1String("://"));
                c.FParsedURLProtocol = sep < 0 ? QString() : c.FAnalyseURL.left(sep);
            }
        }

        // 7. MIME types
        readList(con, QStringLiteral("SELECT MIMETYPE FROM MimeTypeTable"), *c.FMimeTypeList);

        // 8. the counters
        bool statisticsRow = false;
        {
            db::Transaction tx(con, readTransaction());
            db::Query q(con, QStringLiteral("SELECT * FROM StatisticsTable WHERE ANALYSEURL = :URL"));
            q.setString(QStringLiteral("URL"), startURL);
            q.execute(tx);
            statisticsRow = q.next();
            // Without a statistics row, the counters in FGlobalAnalysisData are left as they were.
            if (statisticsRow) {
                c.FAnalyseURL = q.getString(QStringLiteral("ANALYSEURL"));
                c.FStartTime = q.getDateTime(QStringLiteral("ANALYSISDATE"));
                c.FProgressData.FAdded = q.getInt(QStringLiteral("ADDEDCOUNT"));
                c.FProgressData.FAnalysed = q.getInt(QStringLiteral("ANALYSEDCOUNT"));
                c.FProgressData.FProcessed = q.getInt(QStringLiteral("PROCESSEDCOUNT"));
                c.FNeededSeconds = q.getInt64(QStringLiteral("NEEDEDSECONDS"));
                TGlobalAnalysisCounters values;
                // Each counter is read by its declared type through its member pointer into a
                // local set, which is then assigned to the crawler in one call.
                for (const auto &f : TGlobalAnalysisCounters::Fields()) {
                    const QString column = statisticsColumn(f.name);
                    switch (f.type) {
                    case TGlobalAnalysisCounters::FieldType::Int64:
                        values.*(f.i64) = q.getInt64(column);
                        break;
                    case TGlobalAnalysisCounters::FieldType::Double:
                        values.*(f.dbl) = q.getDouble(column);
                        break;
                    case TGlobalAnalysisCounters::FieldType::Int32:
                        values.*(f.i32) = q.getInt(column);
                        break;
                    }
                }
                c.FGlobalAnalysisData.Assign(values);
            }
        }

        if (!statisticsRow) {
            // The crawl ended without its stop (it was killed): its counters were never
            // written. Its start is the domain row's date (a re-analysis counts the
            // whole crawl again rather than adding to counters of nothing).
            db::Transaction tx(con, readTransaction());
            db::Query q(con, QStringLiteral("SELECT ANALYSISDATE FROM DomainTable WHERE DOMAINURL = :URL"));
            q.setString(QStringLiteral("URL"), startURL);
            q.execute(tx);
            // A missing row or a null date leaves FStartTime unchanged.
            if (q.next() && !q.isNull(QStringLiteral("ANALYSISDATE")))
                c.FStartTime = q.getDateTime(QStringLiteral("ANALYSISDATE"));
        }

        // 9. the robots lists
        readList(con, QStringLiteral("SELECT PREPAREDINCLUDELISTITEM FROM RobotsIncludeListTable"),
                 *c.FRobotsIncludeList);
        readList(con, QStringLiteral("SELECT PREPAREDEXCLUDELISTITEM FROM RobotsExcludeListTable"),
                 *c.FRobotsExcludeList);
        readList(con, QStringLiteral("SELECT INCLUDEDURL FROM RobotsIncludedUrlsTable"), *c.RobotsIncludeURLList);
        readList(con, QStringLiteral("SELECT EXCLUDEDURL FROM RobotsExcludedUrlsTable"), *c.RobotsExcludeURLList);

        // 10.
        c.FProgressData.FAdded = urls;
        // The row counts replace the ADDEDCOUNT and ANALYSEDCOUNT read in step 8; FProcessed keeps
        // its stored value. Example: 500 rows, 320 of them with STATUS 2, give FAdded 500,
        // FAnalysed 320 and 180 not analysed.
        c.FProgressData.FAnalysed = analysed;
        c.FNotAnalysedItemsInDB = qint64(urls) - analysed;
        con.close();
    } catch (const std::exception &) {
        // Any failure at any step, including a file without a start address, ends the load here;
        // what was assigned to the crawler before the failure stays.
        c.FStatus = 0;
        post(c, WM_DATABASENOTLOADED);
        return;
    }
    c.FStatus = 0;
    post(c, WM_DATABASELOADED);
}

} // namespace ovl
