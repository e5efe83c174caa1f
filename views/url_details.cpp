/*
 * Reads one URL's stored crawl data into a TURLDetails snapshot and turns that snapshot into what
 * the detail pages show. ReadURLDetails opens its own connection and a snapshot transaction,
 * copies the URLTable row into a map keyed by upper-case column name, parses the separator-joined
 * list columns, completes the referring and linked URLs and reads the tag detail tables. It
 * reports each step through progress and stops at the first step that finds the shared cancel flag
 * set. FetchDetailPicture downloads and decodes an image URL's picture under size limits and can
 * be aborted by the same flag. DetailFieldTexts and DetailCharts then derive the texts keyed by
 * control name and the chart descriptions from a finished snapshot, while DetailViewModeFor and
 * DetailKindsOfMode choose which kinds of detail a URL gets.
 */
#include "views/url_details.h"

#include "crawler/crawl_types.h"
#include "platform/http/http_client.h"
#include "settings/global_routines.h"
#include "texts/texts.h"

#include <QBuffer>
#include <QImageReader>
#include <QLocale>
#include <QUrl>

#include <chrono>
#include <thread>

namespace ovl {
namespace {

// A null flag means the caller cannot cancel, so the work always runs to the end.
bool cancelled(const std::atomic<bool> *cancel) { return cancel && cancel->load(); }

QString dashIfEmpty(const QString &s) { return s.isEmpty() ? QStringLiteral("-") : s; }

} // namespace

QString DetailUIText(TextId id)
{
    // An empty text in the current language falls back to the lIdEnglish text, so a label is not
    // left blank by a missing translation.
    const QString &current = texts::text(id);
    return current.isEmpty() ? texts::textIn(::lIdEnglish, id) : current;
}

// --- trees of kinds -----------------------------------------------------------------

TDetailViewMode DetailViewModeFor(const QString &mimeType, const QString &url)
{
    // No type: the URL was never answered (unreachable, or a scheme the crawl does not
    // check). What is known of it is its link data, not a page.
    if (mimeType.trimmed().isEmpty())
        return dvmFile;
    // The MIME type is matched as a substring without regard to case. For example, "TEXT/HTML;
    // charset=utf-8" counts as having "html".
    auto has = [&](const char *part) { return mimeType.contains(QLatin1String(part), Qt::CaseInsensitive); };
    // These tests come before the image test, so a type containing both "xml" and "image" (such as
    // "image/svg+xml") gets the content tree.
    if (has("css") || has("html") || has("xml") || has("php"))
        return dvmContent;
    if (has("image"))
        return dvmImage;
    // An application or message type counts as a file only when the file name taken from the URL
    // has a dot. "application/pdf" at ".../a.pdf" gives dvmFile, while "application/json" at
    // ".../api" falls through to dvmContent.
    if ((has("application") || has("message")) && ExtractURLFileName(url).contains(QLatin1Char('.')))
        return dvmFile;
    return dvmContent;
}

const std::vector<int> &DetailKindsOfMode(TDetailViewMode mode)
{
    // The kinds each mode shows, in the listed order. They are function-local statics, so the
    // returned reference stays valid for the whole run.
    static const std::vector<int> image = {1, 2, 7, 10, 11, 15, 16};
    static const std::vector<int> file = {1, 2, 7, 11, 15, 16};
    static const std::vector<int> content = {1, 2, 3, 32, 4, 29, 5, 6, 7, 8, 23, 24, 25, 30, 9, 31, 11, 13, 14,
                                             15, 16, 27};
    // Any mode other than the three listed gets this empty list, so no kinds are offered for it.
    static const std::vector<int> none;
    switch (mode) {
    case dvmImage: return image;
    case dvmFile: return file;
    case dvmContent: return content;
    default: return none;
    }
}

// Only the tag kinds depend on a crawl switch, because their detail rows are stored only when that
// switch was on. Every other kind always counts as having data.
bool DetailKindHasData(int kind, const TDetailSwitches &s)
{
    switch (kind) {
    case udMETATags: return s.METATags;
    case udHTags: return s.HTags;
    case udLINKTags: return s.LinkTags;
    case udATags: return s.ATags;
    case udIMGTags: return s.IMGTags;
    default: return true;
    }
}

SourceLanguage SourceLanguageForURL(const QString &url)
{
    // The URL is compared in upper case, so ".Css" and ".css" match alike.
    const QString u = url.toUpper();
    // First match wins, so a ".json" address counts as JavaScript.
    if (u.contains(QLatin1String(".JS")))
        return SourceLanguage::JavaScript;
    if (u.contains(QLatin1String(".CSS")))
        return SourceLanguage::Css;
    if (u.contains(QLatin1String(".SQL")))
        return SourceLanguage::Sql;
    if (u.contains(QLatin1String(".XML")))
        return SourceLanguage::Xml;
    if (u.contains(QLatin1String(".PHP")))
        return SourceLanguage::Php;
    // These are plain substring tests, so ".PL" also matches any address containing ".PL" followed
    // by more letters.
    if (u.contains(QLatin1String(".PL")) || u.contains(QLatin1String(".PM")) || u.contains(QLatin1String(".CGI")))
        return SourceLanguage::Perl;
    return SourceLanguage::Html;
}

// --- list values --------------------------------------------------------------------

namespace {

// A stored list ends each entry with a line break; it belongs to no value.
QString stripLineBreaks(QString s)
{
    // Only leading and trailing CR and LF are removed. Spaces and breaks inside a value stay.
    while (!s.isEmpty() && (s.front() == QLatin1Char('\r') || s.front() == QLatin1Char('\n')))
        s.remove(0, 1);
    while (!s.isEmpty() && (s.back() == QLatin1Char('\r') || s.back() == QLatin1Char('\n')))
        s.chop(1);
    return s;
}

QStringList splitAt(const QString &value, const char *separator)
{
    // Empty parts are kept so that column positions inside an entry do not shift when a field is
    // empty. Callers drop empty entries themselves.
    return value.split(QLatin1String(separator), Qt::KeepEmptyParts);
}

} // namespace

QStringList ParseConnectionList(const QString &value)
{
    QStringList rows;
    // Each piece becomes one log row once its surrounding line breaks are removed. A trailing
    // separator yields an empty piece, which is skipped.
    for (const QString &piece : splitAt(value, "#|CES|#")) {
        const QString p = stripLineBreaks(piece);
        if (!p.isEmpty())
            rows << p;
    }
    return rows;
}

std::vector<QStringList> ParseRedirectList(const QString &value)
{
    std::vector<QStringList> rows;
    for (const QString &piece : splitAt(value, "#|TS|#")) {
        const QString p = stripLineBreaks(piece);
        if (p.isEmpty())
            continue;
        // An entry keeps at most its first three fields, so extra fields never reach the list's
        // columns. An entry with fewer fields is kept as it is.
        QStringList parts = splitAt(p, "#|TCS|#");
        while (parts.size() > 3)
            parts.removeLast();
        rows.push_back(parts);
    }
    return rows;
}

std::vector<QStringList> ParseTagUsage(const QString &value)
{
    std::vector<QStringList> rows;
    for (const QString &piece : splitAt(value, "#|DTS|#")) {
        const QString p = stripLineBreaks(piece);
        if (p.isEmpty())
            continue;
        const QStringList parts = splitAt(p, "#|DTCS|#");
        // The two stored fields are swapped, so the row shows the second field first. Any other
        // field count still adds a row of two empty cells, so the row count matches the number of
        // non-empty entries.
        if (parts.size() == 2)
            rows.push_back({parts[1], parts[0]});
        else
            rows.push_back({QString(), QString()});
    }
    return rows;
}

std::vector<qint64> ParseLinkList(const QString &value)
{
    std::vector<qint64> ids;
    for (const QString &piece : splitAt(value, "#|LS|#")) {
        bool ok = false;
        // Pieces that do not parse as integers, such as the empty piece after a trailing
        // separator, are skipped.
        const qint64 id = piece.trimmed().toLongLong(&ok);
        if (ok)
            ids.push_back(id);
    }
    return ids;
}

std::vector<TWordCount> ParseWordCounts(const QString &value)
{
    std::vector<TWordCount> words;
    for (const QString &piece : splitAt(value, "#|TS|#")) {
        const QStringList parts = splitAt(stripLineBreaks(piece), "#|TCS|#");
        // An entry needs a non-empty word and a second field. Fields after the second are ignored.
        if (parts.size() >= 2 && !parts[0].isEmpty())
            words.push_back({parts[0], parts[1]});
    }
    return words;
}

QStringList SplitKeywordsTag(const QString &value)
{
    QStringList out;
    // Only spaces before a keyword are removed. "a, b,,c" gives "a", "b" and "c", while "a ,b"
    // keeps "a " with its trailing space.
    for (QString piece : value.split(QLatin1Char(','))) {
        while (!piece.isEmpty() && piece.front() == QLatin1Char(' '))
            piece.remove(0, 1);
        if (!piece.isEmpty())
            out << piece;
    }
    return out;
}

int WordPageOf(const QString &word)
{
    if (word.isEmpty())
        return kWordPageOther;
    // Only the first UTF-16 unit decides the page. ASCII letters map to 0–25 regardless of case
    // ("c" and "C" give 2), and letters outside ASCII, such as "Ä", go to kWordPageOther.
    const char16_t c = word.front().unicode();
    if (c >= u'0' && c <= u'9')
        return kWordPageNumbers;
    if (c >= u'A' && c <= u'Z')
        return int(c - u'A');
    if (c >= u'a' && c <= u'z')
        return int(c - u'a');
    return kWordPageOther;
}

// --- the snapshot -------------------------------------------------------------------

QString TURLDetails::text(const char *column) const
{
    // The keys were upper-cased when the row was read, so callers must pass upper-case column
    // names.
    const QVariant v = row.value(QLatin1String(column));
    if (!v.isValid() || v.isNull())
        return {};
    // Date-time columns are formatted in the default locale's short format. All other types use
    // QVariant's string conversion.
    if (v.typeId() == QMetaType::QDateTime)
        return QLocale().toString(v.toDateTime(), QLocale::ShortFormat);
    return v.toString();
}

qint64 TURLDetails::number(const char *column, qint64 absent) const
{
    const QVariant v = row.value(QLatin1String(column));
    if (!v.isValid() || v.isNull())
        return absent;
    bool ok = false;
    // The absent value is returned for a missing column, a null value and a value that does not
    // convert to an integer alike.
    const qint64 n = v.toLongLong(&ok);
    return ok ? n : absent;
}

double TURLDetails::real(const char *column) const
{
    const QVariant v = row.value(QLatin1String(column));
    return v.isValid() && !v.isNull() ? v.toDouble() : 0.0;
}

QDateTime TURLDetails::dateTime(const char *column) const
{
    const QVariant v = row.value(QLatin1String(column));
    return v.isValid() && !v.isNull() ? v.toDateTime() : QDateTime();
}

namespace {

// Columns of referring or linked URLs, "-" where the row stores nothing or where
// there is no row; one statement for the whole list.
bool completeRelated(db::Connection &c, db::Transaction &t, std::vector<TRelatedURL> &list,
                     const std::atomic<bool> *cancel)
{
    if (list.empty())
        return true;
    // One query is prepared for the whole list and re-run for each ID, with a close between runs.
    db::Query q(c, QStringLiteral("SELECT URL,HTTPSTATUS,MIMETYPE,TITLE,KEYWORDS,DESCRIPTION,ROBOTS,CANONICAL "
                                  "FROM URLTable WHERE ID = :ID"));
    const char *rest[] = {"MIMETYPE", "TITLE", "KEYWORDS", "DESCRIPTION", "ROBOTS", "CANONICAL"};
    for (TRelatedURL &related : list) {
        // A cancel is checked before each ID. A false result tells the caller to mark the snapshot
        // cancelled.
        if (cancelled(cancel))
            return false;
        q.setInt64(QStringLiteral("ID"), related.id);
        q.execute(t);
        // When no row exists for the ID, its eight placeholder columns stay "-".
        if (q.next()) {
            related.columns[0] = q.getString(QStringLiteral("URL"));
            // A null status or a status of -1 keeps the "-". Other statuses are shown with their
            // reason text.
            if (!q.isNull(QStringLiteral("HTTPSTATUS")) && q.getInt64(QStringLiteral("HTTPSTATUS")) != -1)
                related.columns[1] = StatusTextWithReason(q.getString(QStringLiteral("HTTPSTATUS")));
            // The six remaining columns fill columns 2 to 7. Empty values keep the placeholder
            // "-", which needs the eight columns made by relatedPlaceholder.
            for (int i = 0; i < 6; ++i) {
                const QString v = q.getString(QLatin1String(rest[i]));
                if (!v.isEmpty())
                    related.columns[i + 2] = v;
            }
        }
        q.close();
    }
    return true;
}

TRelatedURL relatedPlaceholder(qint64 id)
{
    TRelatedURL r;
    r.id = id;
    // Eight columns: the URL, the status and the six columns filled by completeRelated.
    for (int i = 0; i < 8; ++i)
        r.columns << QStringLiteral("-");
    return r;
}

std::vector<QStringList> readDetailRows(db::Connection &c, db::Transaction &t, const QString &table, qint64 id,
                                        const QStringList &columns, const QString &order = {})
{
    std::vector<QStringList> rows;
    // The table name and the ORDER BY suffix are written into the statement text. Only the ID is
    // bound.
    db::Query q(c, QStringLiteral("SELECT * FROM %1 WHERE ID = :ID%2").arg(table, order));
    q.setInt64(QStringLiteral("ID"), id);
    q.execute(t);
    while (q.next()) {
        QStringList cells;
        for (const QString &col : columns)
            cells << (q.fieldIndex(col) >= 0 ? q.getString(col) : QString());
        rows.push_back(cells);
    }
    return rows;
}

} // namespace

TURLDetails ReadURLDetails(const TURLDetailsRequest &request, const std::atomic<bool> *cancel,
                           const DetailProgress &progress)
{
    TURLDetails d;
    d.requestedID = request.id;
    d.requestedURL = request.url;
    d.requestedMimeType = request.mimeType;
    // Step 1 is never reported. The first next() reports 2, and the last one, before the link
    // source details, reports 26.
    int step = 1;
    // Each step counts itself, then works only while no cancel came.
    auto next = [&]() -> bool {
        ++step;
        if (progress)
            progress(step);
        if (cancelled(cancel)) {
            d.cancelled = true;
            return false;
        }
        return true;
    };

    if (!next())
        return d;
    db::Connection c = db::Connection::open(request.database, request.options);
    // Every later read runs inside this snapshot transaction, so the row, the parent links and the
    // detail tables all come from one consistent state of the database.
    db::Transaction t(c, db::TransactionOptions{db::Isolation::Snapshot, true, 0});

    if (!next())
        return d;
    {
        // A request with ID -1 is looked up by its URL. Otherwise the ID decides the lookup.
        const bool byURL = request.id == -1;
        db::Query q(c, byURL ? QStringLiteral("SELECT * FROM URLTable WHERE URL = :URL")
                             : QStringLiteral("SELECT * FROM URLTable WHERE ID = :ID"));
        if (byURL)
            q.setString(QStringLiteral("URL"), request.url);
        else
            q.setInt64(QStringLiteral("ID"), request.id);
        q.execute(t);
        // No matching row: the snapshot returns with found still false and no cancel set.
        if (!q.next())
            return d;
        d.found = true;
        for (int i = 0; i < q.fieldCount(); ++i)
            d.row.insert(q.fieldName(i).toUpper(), q.value(i));
    }
    // The row's ID is used for the detail tables. This matters when the lookup was by URL and
    // request.id is -1.
    const qint64 id = d.number("ID", request.id);

    // The steps in the order the progress window names them.
    if (!next()) return d;   // connection data
    d.connectionLog = ParseConnectionList(d.text("CONNECTIONLIST"));
    if (!next()) return d;   // source code: part of the row
    if (!next()) return d;   // image data
    // A picture is fetched only for an image MIME type and only when the request supplies a
    // fetcher. The fetcher receives the same cancel flag.
    if (request.mimeType.toUpper().contains(QLatin1String("IMAGE")) && request.fetchPicture)
        d.picture = request.fetchPicture(request.url, cancel);
    if (!next()) return d;   // file data: nothing to prepare
    if (!next()) return d;   // content: part of the row
    if (!next()) return d;   // redirections
    d.redirects = ParseRedirectList(d.text("REDIRECTLIST"));
    if (!next()) return d;   // CSS usage
    d.cssTags = ParseTagUsage(d.text("CSSTAGDATA"));
    if (!next()) return d;   // HTML usage
    d.htmlTags = ParseTagUsage(d.text("HTMLTAGDATA"));
    if (!next()) return d;   // linked URLs, first pass
    for (qint64 linked : ParseLinkList(d.text("LINKLIST")))
        d.linkedURLs.push_back(relatedPlaceholder(linked));
    // These seven steps only report progress and check for a cancel, because their values are read
    // from the row when the pages are filled.
    for (int i = 0; i < 7; ++i)   // link info, META, H tags, ratio, shares, links: part of the row
        if (!next())
            return d;
    // The word list is parsed after the seventh of those steps, so a cancel during them leaves it
    // empty.
    d.words = ParseWordCounts(d.text("DIFFERENTWORDSLIST"));
    if (!next()) return d;   // META keywords
    d.urlKeywords = SplitKeywordsTag(d.text("KEYWORDS"));
    d.keywordsInTitle = ParseWordCounts(d.text("KEYWORDSINTITLETAGLIST"));
    d.keywordsInDescription = ParseWordCounts(d.text("KEYWORDSINDESCRIPTIONTAGLIST"));
    d.keywordsInHTags = ParseWordCounts(d.text("KEYWORDSINHTAGSLIST"));
    d.keywordsInContent = ParseWordCounts(d.text("KEYWORDSINCONTENTLIST"));

    if (!next()) return d;   // referring URLs
    // The parent query is keyed by request.id, so a lookup by URL leaves the referring list empty.
    if (request.id != -1) {
        db::Query q(c, QStringLiteral("SELECT PID FROM ParentURLTable WHERE URLID = :URLID"));
        q.setInt64(QStringLiteral("URLID"), request.id);
        q.execute(t);
        while (q.next()) {
            const qint64 pid = q.getInt64(QStringLiteral("PID"));
            // IDs of zero or below are not listed.
            if (pid > 0)
                d.referringURLs.push_back(relatedPlaceholder(pid));
        }
    }
    if (!next()) return d;   // referring URLs' details
    if (!completeRelated(c, t, d.referringURLs, cancel)) {
        d.cancelled = true;
        return d;
    }
    if (!next()) return d;   // linked URLs' details
    if (!completeRelated(c, t, d.linkedURLs, cancel)) {
        d.cancelled = true;
        return d;
    }
    if (!next()) return d;   // META tag details
    // Each tag table is read only when its switch was on during the crawl. Otherwise its list
    // stays empty, and DetailKindHasData reports that kind as having no data.
    if (request.switches.METATags)
        d.metaTags = readDetailRows(c, t, QStringLiteral("METATAGDETAILTable"), id,
                                    {"METANAME", "METACONTENT", "METASRC"});
    if (!next()) return d;   // H tag details
    if (request.switches.HTags)
        d.hTags = readDetailRows(c, t, QStringLiteral("HTAGDETAILTable"), id, {"HTYPE", "HCONTENT", "HSIZE", "HSRC"},
                                 QStringLiteral(" ORDER BY HTYPE ASC"));
    if (!next()) return d;   // link source details
    if (request.switches.LinkTags)
        d.linkTags = readDetailRows(c, t, QStringLiteral("LINKTAGDETAILTable"), id,
                                    {"LINKTYPE", "LINKREL", "LINKHREF", "LINKHREFLANG", "LINKTARGET", "LINKSRC"});
    // The A and IMG tables are read within the link source step, with no cancel check or progress
    // report between them.
    if (request.switches.ATags)
        d.aTags = readDetailRows(c, t, QStringLiteral("ATAGDETAILTable"), id,
                                 {"ACONTENT", "ATITLE", "ATARGET", "AHREF", "AHREFLANG", "ALANG", "ATYPE", "AREL",
                                  "ASOURCE"});
    if (request.switches.IMGTags)
        d.imgTags = readDetailRows(c, t, QStringLiteral("IMGTAGDETAILTable"), id,
                                   {"IMGALT", "IMGALTSIZE", "IMGTITLE", "IMGTITLESIZE", "IMGSRC", "IMGWIDTH",
                                    "IMGHEIGHT", "IMGLANG", "IMGSOURCE"});
    return d;
}

// --- the picture --------------------------------------------------------------------

TDetailPicture FetchDetailPicture(const QString &url, const TPictureFetchOptions &options,
                                  const std::atomic<bool> *cancel)
{
    TDetailPicture p;
    const QString scheme = QUrl(url).scheme().toLower();
    // Only http and https are fetched. Any other scheme returns at once with an error and no
    // picture.
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        p.error = QStringLiteral("not an http or https address");
        return p;
    }
    http::HttpClient client;
    client.setConnectTimeoutMs(options.connectTimeoutMs);
    client.setReadTimeoutMs(options.readTimeoutMs);
    client.setMaxBodySize(options.maxBytes);
    client.setMaxRedirects(5);
    if (!options.userAgent.isEmpty())
        client.setUserAgent(options.userAgent);
    // A slow server must not hold a cancelled load until its time-outs run out.
    std::atomic<bool> finished{false};
    std::thread watcher;
    if (cancel)
        watcher = std::thread([&] {
            while (!finished.load()) {
                if (cancel->load()) {
                    client.abort();
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(25));
            }
        });
    const http::Response r = client.get(url);
    finished = true;
    // The watcher captures the client and the flag by reference, so it must be joined before the
    // response is used and before either goes out of scope.
    if (watcher.joinable())
        watcher.join();
    if (!r.ok()) {
        p.error = r.errorMessage;
        return p;
    }
    // A transfer that succeeded with a status outside 200–299 also yields no picture, with the
    // status in the error.
    if (r.status < 200 || r.status > 299) {
        p.error = QStringLiteral("HTTP status %1").arg(r.status);
        return p;
    }
    QBuffer buffer;
    buffer.setData(r.body);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The size is read from the image header before anything is decoded, so an oversized picture
    // is rejected without allocating its pixels.
    const QSize size = reader.size();
    // Width times height is computed in 64 bits, because a picture of 50,000 by 50,000 pixels
    // would overflow int.
    if (!size.isValid() || qint64(size.width()) * size.height() > options.maxPixels) {
        p.error = size.isValid() ? QStringLiteral("picture too large") : reader.errorString();
        return p;
    }
    // Bytes the decoder may take, a little above what the pixels need.
    reader.setAllocationLimit(int(std::min<qint64>(options.maxPixels * 8 / (1024 * 1024) + 1, 2047)));
    if (!reader.read(&p.image)) {
        p.error = reader.errorString();
        return p;
    }
    p.loaded = true;
    return p;
}

// --- page values --------------------------------------------------------------------

QString DetailAnchor(const QString &url)
{
    // The URL is HTML-escaped both for the href attribute and for the visible text.
    return QStringLiteral("<a href=\"%1\" target=\"_blank\">%2</a>")
        .arg(url.toHtmlEscaped(), url.toHtmlEscaped());
}

namespace {

QString byteSizeText(qint64 n)
{
    // Sizes of zero or below, including stored -1, show as "-".
    if (n < 1)
        return QStringLiteral("-");
    // The rounded size is followed by the exact count in the locale's grouping and the byte unit
    // text. For 2048 this is FormatByteSize(2048) followed by "(2,048 …)" in an English locale.
    return FormatByteSize(n) + QStringLiteral(" (") + QLocale().toString(n) + QLatin1Char(' ') + DetailUIText(TextId::txtByteS) +
           QLatin1Char(')');
}

// The crawl stores the response's date as text in the system's format; it is shown in
// the interface language's (German month names, day first), or as stored when it
// cannot be read back.
QString requestTimeText(const QString &stored)
{
    // The stored text is parsed as system short format, then system long format, then ISO date.
    // Text that none of them reads is shown unchanged.
    const QLocale system = QLocale::system();
    QDateTime dt = system.toDateTime(stored, QLocale::ShortFormat);
    if (!dt.isValid())
        dt = system.toDateTime(stored, QLocale::LongFormat);
    if (!dt.isValid())
        dt = QDateTime::fromString(stored, Qt::ISODate);
    if (!dt.isValid())
        return stored;
    const QLocale shown;
    QString format = shown.dateFormat(QLocale::ShortFormat);
    // A two-digit year format is widened: "dd.MM.yy" becomes "dd.MM.yyyy". Formats that already
    // have "yyyy" are left alone.
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return shown.toString(dt.date(), format) + QLatin1Char(' ') + shown.toString(dt.time(), QStringLiteral("HH:mm:ss"));
}

QString dateOrDash(const QDateTime &dt)
{
    // The zero date of the stored day count stands for "never".
    if (!dt.isValid() || dt.date() == QDate(1899, 12, 30))
        return QStringLiteral("-");
    // Any other valid date is shown in the default locale's short date-time format.
    return QLocale().toString(dt, QLocale::ShortFormat);
}

} // namespace

QHash<QString, QString> DetailFieldTexts(const TURLDetails &d, const QString &analyseURL)
{
    // Keys are the names of page controls, and values are the texts those controls show.
    QHash<QString, QString> f;
    // dashNeg hides any negative value, while dashMinusOne hides only -1. A stored -2 therefore
    // shows as "-" in the first and "-2" in the second.
    auto dashNeg = [&](const char *column) {
        const qint64 n = d.number(column);
        return n < 0 ? QStringLiteral("-") : QLocale().toString(n);
    };
    auto dashMinusOne = [&](const char *column) {
        const qint64 n = d.number(column);
        return n == -1 ? QStringLiteral("-") : QLocale().toString(n);
    };

    // Link info and extended link info.
    f[QStringLiteral("lblURLLinkLabel")] = DetailAnchor(d.requestedURL);
    f[QStringLiteral("lblLinkType")] = dashIfEmpty(d.requestedMimeType);
    f[QStringLiteral("lblHTTPStatus")] = StatusTextOfRow(dashMinusOne("HTTPSTATUS"), d.requestedURL);
    f[QStringLiteral("lblURLLevelText")] = dashMinusOne("URLLEVEL");
    f[QStringLiteral("lblSiteCharSet")] = dashIfEmpty(d.text("CHARSET"));
    f[QStringLiteral("lblSiteRequestDateTime")] = dashIfEmpty(requestTimeText(d.text("REQUESTDATETIME")));
    f[QStringLiteral("lblSiteServer")] = dashIfEmpty(d.text("SERVER"));
    f[QStringLiteral("lblURLLengthText")] = dashIfEmpty(d.text("URLLENGTH"));
    f[QStringLiteral("lblSiteRetryCount")] = dashNeg("RETRYCOUNT");
    const qint64 ms = d.number("ANALYSISTIME");
    // A stored -1 shows "-". Any other value shows the readable duration followed by the exact
    // milliseconds.
    f[QStringLiteral("lblSiteAnalysisTime")] =
        ms == -1 ? QStringLiteral("-")
                 : MillisecondsToText(int(ms)) + QStringLiteral(" (") + QLocale().toString(ms) + QLatin1Char(' ') +
                       DetailUIText(TextId::txtMs) + QLatin1Char(')');
    f[QStringLiteral("lblLastPing")] = dateOrDash(d.dateTime("LASTPING"));
    f[QStringLiteral("lblLastSitemap")] = dateOrDash(d.dateTime("LASTADDEDTOSITEMAP"));
    const QString updated = d.text("LASTUPDATED");
    // The date counts as unset when the text is empty, when it contains "1899", or when it reads
    // back as a date in the year 1899.
    f[QStringLiteral("lblLastUpdated")] =
        updated.isEmpty() || updated.contains(QLatin1String("1899")) || d.dateTime("LASTUPDATED").date().year() == 1899
            ? QStringLiteral("-")
            : updated;
    f[QStringLiteral("lblSiteRootUrl")] = analyseURL.isEmpty() ? QStringLiteral("-") : DetailAnchor(analyseURL);
    // Only 0 and 1 have texts. Any other value, including a missing column, shows "-".
    switch (d.number("LOCATION")) {
    case 0: f[QStringLiteral("lblSiteLocation")] = DetailUIText(TextId::txtInternalLink); break;
    case 1: f[QStringLiteral("lblSiteLocation")] = DetailUIText(TextId::txtExternalLink); break;
    default: f[QStringLiteral("lblSiteLocation")] = QStringLiteral("-");
    }
    // A URL counts as a feed when it contains "=ATOM", "=RSS" or "=FEED" in any case, for example
    // "?type=rss".
    const bool feed = d.requestedURL.contains(QLatin1String("=ATOM"), Qt::CaseInsensitive) ||
                      d.requestedURL.contains(QLatin1String("=RSS"), Qt::CaseInsensitive) ||
                      d.requestedURL.contains(QLatin1String("=FEED"), Qt::CaseInsensitive);
    f[QStringLiteral("lblSiteFeed")] = DetailUIText(feed ? TextId::txtYes : TextId::txtNo);
    f[QStringLiteral("edDocType")] = dashIfEmpty(d.text("DOCTYPE"));
    f[QStringLiteral("edBaseTag")] = dashIfEmpty(d.text("BASE"));
    f[QStringLiteral("edCanonicalURL")] = dashIfEmpty(d.text("CANONICAL"));
    const std::pair<const char *, const char *> counts[] = {
        {"DOCTYPECOUNT", "lblDocTypeOccurrencesCount"}, {"BASECOUNT", "lblBaseTagOccurrencesCount"},
        {"STYLECNT", "lblStyleTagCount"},                {"SCRIPTCNT", "lblScriptTagCount"},
        {"COMMENTCOUNT", "lblCommentsCount"},            {"CDATACOUNT", "lblCDATACount"},
        {"DTDCOUNT", "lblDTDCount"},                     {"PHPCOUNT", "lblPHPCount"},
        {"XMLCOUNT", "lblXMLCount"},                     {"IMGCOUNT", "lblIMGCount"},
        {"ACOUNT", "lblACount"},                         {"LINKCOUNT", "lblLinkCount"}};
    // Each count column fills its control with its value, or "-" when it is negative.
    for (const auto &[column, control] : counts)
        f[QLatin1String(control)] = dashNeg(column);
    f[QStringLiteral("memoRawHeader")] = d.text("RAWHEADER");
    static const TextId statusTexts[] = {TextId::txtPending, TextId::txtProgress, TextId::txtAnalysed,
                                         TextId::txtError};
    const qint64 status = d.number("STATUS");
    // The range check keeps the index inside the four texts. A status outside 0–3 shows "-".
    f[QStringLiteral("lblAnalysisStatusText")] =
        status >= 0 && status <= 3 ? DetailUIText(statusTexts[status]) : QStringLiteral("-");
    f[QStringLiteral("lblReferingLinksCountLinkage")] =
        d.referringURLs.empty() ? QStringLiteral("-") : QLocale().toString(d.referringURLs.size());

    // Extended META information.
    f[QStringLiteral("edDescriptionTag")] = d.text("DESCRIPTION");
    const std::pair<const char *, const char *> metas[] = {
        {"TITLE", "edTitleTag"}, {"ALTERNATE", "edAlternate"}, {"ROBOTS", "edRobots"},       {"REFRESH", "edRefresh"},
        {"EXPIRES", "edExpires"}, {"REVISIT", "edRevisit"},    {"ABSTRACT", "edAbstract"}, {"GOOGLEBOT", "edGoogleBot"}};
    for (const auto &[column, control] : metas)
        f[QLatin1String(control)] = dashIfEmpty(d.text(column));
    f[QStringLiteral("lblSiteDescriptionTagLengthCount")] = dashNeg("DESCRIPTIONLENGTH");
    f[QStringLiteral("lblSiteDescriptionTagOccurrenciesCount")] = dashNeg("DESCRIPTIONCOUNT");
    f[QStringLiteral("lblSiteTitleTagOccurrenciesCount")] = dashNeg("TITLECOUNT");
    const qint64 titleLength = d.number("TITLELENGTH");
    // A title length of zero shows "-", just like a negative one.
    f[QStringLiteral("lblSiteTitleTagLengthCount")] =
        titleLength > 0 ? QLocale().toString(titleLength) : QStringLiteral("-");
    f[QStringLiteral("lblSiteKeywordsTagOccurrenciesCount")] = dashNeg("KEYWORDSOCCCOUNT");
    // Both keyword occurrence controls show the same column.
    f[QStringLiteral("lblKeywordsTagOccCount")] = dashNeg("KEYWORDSOCCCOUNT");

    // H tag distribution.
    for (int level = 0; level <= 6; ++level) {
        // Levels 0 to 6 fill, for example, "lblH3TagsCount" from column "URLH3COUNT". The default
        // of 0 makes a missing column show "0" rather than "-".
        const QByteArray column = "URLH" + QByteArray::number(level) + "COUNT";
        f[QStringLiteral("lblH%1TagsCount").arg(level)] = QLocale().toString(d.number(column.constData(), 0));
    }

    // Content and source.
    f[QStringLiteral("lblCompSizeCount")] = byteSizeText(d.number("COMPSIZE"));
    f[QStringLiteral("lblSourceCodeSizeCount")] = byteSizeText(d.number("SRCSIZE"));
    f[QStringLiteral("lblContentSizeCount")] = byteSizeText(d.number("CONTSIZE"));
    f[QStringLiteral("lblCleanedContentSizeCount")] = byteSizeText(d.number("CLEANCONTSIZE"));
    const double ratio = d.real("CONTSRCRATIO");
    // A ratio of zero or below shows "-". Other values are given with two decimals and a percent
    // sign.
    f[QStringLiteral("lblContentSourceRatioValue")] =
        ratio <= 0 ? QStringLiteral("-") : QLocale().toString(ratio, 'f', 2) + QLatin1Char('%');

    // Shares and links.
    f[QStringLiteral("lblPInterestCount")] = d.text("PINTEREST");
    f[QStringLiteral("lblLinkedInCount")] = d.text("LINKEDIN");
    f[QStringLiteral("lblGPlusCount")] = d.text("GPLUS");
    // The chained assignment fills two controls with the same text.
    f[QStringLiteral("lblInternalLinksCount")] = f[QStringLiteral("lblInternalLinksCountLinkage")] =
        dashMinusOne("INTERNALLINKS");
    f[QStringLiteral("lblExternalLinksCount")] = f[QStringLiteral("lblExternalLinksCountLinkage")] =
        dashMinusOne("EXTERNALLINKS");

    // Content statistics.
    auto withUnit = [&](const char *column, TextId unit) {
        const qint64 n = d.number(column);
        // Values below 1 show "-". Others are followed by their unit text.
        return n < 1 ? QStringLiteral("-") : QLocale().toString(n) + QLatin1Char(' ') + DetailUIText(unit);
    };
    f[QStringLiteral("lblContentCharsCount")] = withUnit("CHARCOUNT", TextId::txtCharacters);
    f[QStringLiteral("lblContentWordsCount")] = withUnit("WORDCOUNT", TextId::txtWords);
    f[QStringLiteral("lblContentDifferentWordsCount")] = withUnit("DIFFERENTWORDCOUNT", TextId::txtDifferentWords);

    // Keywords.
    f[QStringLiteral("edKeywordsTag")] = d.text("KEYWORDS");
    f[QStringLiteral("lblKeywordsCount")] = f[QStringLiteral("lblSiteKeywordsTagCountText")] =
        dashMinusOne("KEYWORDSCOUNT");
    f[QStringLiteral("lblKeywordsInTitleTagCount")] = dashMinusOne("KEYWORDSINTITLETAG");
    f[QStringLiteral("lblKeywordsInDescriptionTagCount")] = dashMinusOne("KEYWORDSINDESCRIPTIONTAG");
    f[QStringLiteral("lblKeywordsInHTagsCount")] = dashMinusOne("KEYWORDSINHTAGS");
    f[QStringLiteral("lblKeywordsInContentCount")] = dashMinusOne("KEYWORDSINCONTENT");
    const qint64 kwLength = d.number("KEYWORDSLENGTH");
    f[QStringLiteral("lblKeywordsLengthCount")] = f[QStringLiteral("lblSiteKeywordsTagLengthCount")] =
        kwLength == -1 ? QStringLiteral("-")
                       : QLocale().toString(kwLength) + QLatin1Char(' ') + DetailUIText(TextId::txtCharacters);

    // Picture.
    const bool image = d.requestedMimeType.toUpper().contains(QLatin1String("IMAGE"));
    // All picture fields start as "-", so a URL that is not an image, or a picture that failed to
    // load, still shows a dash in each field.
    const char *pictureFields[] = {"lblImageURLText",      "lblImageURLWidthText",    "lblImageURLHeightText",
                                   "lblImageURLColorDepthText", "lblImageURLMimeTypeText", "lblImageURLFileTypeText"};
    for (const char *name : pictureFields)
        f[QLatin1String(name)] = QStringLiteral("-");
    if (image) {
        f[QStringLiteral("lblImageURLText")] = DetailAnchor(d.requestedURL);
        // Width, height and depth come from the decoded picture and are therefore filled only when
        // the picture loaded.
        if (d.picture.loaded) {
            const QString px = QLatin1Char(' ') + DetailUIText(TextId::txtPixel);
            f[QStringLiteral("lblImageURLWidthText")] = QString::number(d.picture.image.width()) + px;
            f[QStringLiteral("lblImageURLHeightText")] = QString::number(d.picture.image.height()) + px;
            f[QStringLiteral("lblImageURLColorDepthText")] =
                QString::number(d.picture.image.depth()) + QLatin1Char(' ') + DetailUIText(TextId::txtBitsPerPixel);
        }
        f[QStringLiteral("lblImageURLMimeTypeText")] = d.requestedMimeType;
        const QString file = ExtractURLFileName(d.requestedURL);
        const int dot = file.lastIndexOf(QLatin1Char('.'));
        // The file type is the text after the last dot, in upper case. "photo.jpeg" gives "JPEG -
        // " followed by the file text, and a name ending in a dot keeps "-".
        if (dot >= 0 && dot + 1 < file.size())
            f[QStringLiteral("lblImageURLFileTypeText")] =
                file.mid(dot + 1).toUpper() + QStringLiteral(" - ") + DetailUIText(TextId::txtFile);
    }
    return f;
}

std::vector<TDetailChart> DetailCharts(const TURLDetails &d)
{
    // Always four charts in this order: links, social media, H tags and content balance. Each one
    // is added even when it is hidden.
    std::vector<TDetailChart> charts;

    TDetailChart links{"ChartLinkDistribution", TextId::txtLinkDistribution, false, {}};
    const qint64 internal = d.number("INTERNALLINKS"), external = d.number("EXTERNALLINKS");
    // The chart shows when either count is at least 1. Both points are then added, whatever the
    // other count is.
    links.visible = internal >= 1 || external >= 1;
    if (links.visible)
        links.points = {{TextId::txtInternalLinks_2, internal, 0x0060AE27},
                        {TextId::txtExternalLinks_2, external, 0x002B39C0}};
    charts.push_back(links);

    TDetailChart shares{"ChartSocialMedia", TextId::txtSocialMedia, false, {}};
    const TDetailChartPoint sharePoints[] = {{TextId::txtPinterestShares, d.number("PINTEREST", 0), 0x002B39C0},
                                             {TextId::txtLinkedInShares, d.number("LINKEDIN", 0), 0x00B98029},
                                             {TextId::txtGoogleShares, d.number("GPLUS", 0), 0x0060AE27}};
    // Only shares above zero become points. A missing column counts as 0 because of the default.
    for (const TDetailChartPoint &p : sharePoints)
        if (p.value > 0)
            shares.points.push_back(p);
    shares.visible = !shares.points.empty();
    charts.push_back(shares);

    TDetailChart headings{"ChartTagDistribution", TextId::txtHTagDistribution, false, {}};
    const TextId levelTexts[] = {TextId::txtHTags,  TextId::txtH1Tags, TextId::txtH2Tags, TextId::txtH3Tags,
                                 TextId::txtH4Tags, TextId::txtH5Tags, TextId::txtH6Tags};
    const quint32 levelColours[] = {0x002B39C0, 0x000FC4F1, 0x0060AE27, 0x00B98029,
                                    0x009CBC1A, 0x00129CF3, 0x00B6599B};
    // The level indexes the text and colour arrays in parallel. Only levels with a count above
    // zero get a point.
    for (int level = 0; level <= 6; ++level) {
        const QByteArray column = "URLH" + QByteArray::number(level) + "COUNT";
        const qint64 n = d.number(column.constData(), 0);
        if (n > 0)
            headings.points.push_back({levelTexts[level], n, levelColours[level]});
    }
    headings.visible = !headings.points.empty();
    charts.push_back(headings);

    TDetailChart balance{"ChartContentBalance", TextId::txtDistributionOfContentAndSourceCode, false, {}};
    const qint64 source = d.number("SRCSIZE"), content = d.number("CONTSIZE");
    // The balance chart compares source size and content size. It shows when either is at least 1
    // and then always carries both points.
    balance.visible = source >= 1 || content >= 1;
    if (balance.visible)
        balance.points = {{TextId::txtSourceCodeSizeInByteS, source, 0x002B39C0},
                          {TextId::txtContentSizeInByteS, content, 0x0060AE27}};
    charts.push_back(balance);
    return charts;
}

} // namespace ovl
