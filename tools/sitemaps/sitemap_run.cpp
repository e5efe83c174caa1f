/*
 * Builds the selection list from the crawl database and writes text, XML, image or HTML sitemaps
 * and a log from the rows the user checked. RunSitemapCreation names the files from the host and a
 * time stamp, opens the log, calls one writer per mode, stamps the written rows in the database
 * and writes the log last. Every file goes through OutFile, so a thrown error leaves nothing
 * half-written under a final name. XML and image output goes through XmlSitemapSet, which starts a
 * new part at the limits and adds an index. Writers check cancel once per row and still commit
 * what they wrote.
 */
#include "tools/sitemaps/sitemap_run.h"
#include "tools/common/eligible_urls.h"

#include "settings/global_routines.h"
#include "texts/text_format.h"
#include "texts/texts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QUrl>

#include <memory>
#include <set>
#include <stdexcept>

namespace ovl::sitemaps {

namespace {

const QByteArray kBom("\xEF\xBB\xBF");
// Every line of a sitemap and of its log ends in a line feed.
const QString kEOL = QStringLiteral("\n");
const QString kSitemapNamespace = QStringLiteral("http://www.sitemaps.org/schemas/sitemap/0.9");
const QString kImageNamespace = QStringLiteral("http://www.google.com/schemas/sitemap-image/1.1");
// Indexed by the changeFreq option. writeXml clamps that option to 0..6, so any stored value picks
// one of these seven words.
const char *const kChangeFreq[] = {"always", "hourly", "daily", "weekly", "monthly", "yearly", "never"};

// Every file error goes through here, so a failed write unwinds the stack and the OutFile
// destructors remove their unfinished files.
[[noreturn]] void fail(const QString &message)
{
    throw std::runtime_error(message.toStdString());
}

// A file written under a temporary name next to its final one and renamed only when
// the whole run has succeeded; destroyed uncommitted, it removes what it wrote, so a
// failure never leaves a half-written sitemap where a reader looks.
class OutFile
{
public:
    // The temporary name is the final path plus ".part". Opening truncates any leftover from an
    // earlier run, and a file that cannot be opened stops the run at construction.
    explicit OutFile(const QString &finalPath) : m_final(finalPath), m_file(finalPath + QStringLiteral(".part"))
    {
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            fail(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(m_file.fileName()), m_file.errorString()));
        // These first bytes count toward size(), which XmlSitemapSet uses for its byte limit.
        write(kBom);
    }
    ~OutFile()
    {
        // Only an uncommitted file is removed, so a committed sitemap survives the object going
        // out of scope.
        if (!m_committed) {
            m_file.close();
            m_file.remove();
        }
    }
    // Not copyable: two copies would both delete, or both rename, the one temporary file.
    OutFile(const OutFile &) = delete;
    OutFile &operator=(const OutFile &) = delete;

    void write(const QByteArray &bytes)
    {
        // A short write counts as a failure, and m_size grows only by bytes that were written in
        // full.
        if (m_file.write(bytes) != bytes.size())
            fail(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(m_file.fileName()), m_file.errorString()));
        m_size += bytes.size();
    }
    void write(const QString &text) { write(text.toUtf8()); }
    qint64 size() const { return m_size; }
    void close()
    {
        // close() may run twice, once when XmlSitemapSet ends a full part and again in commit. The
        // second call does nothing.
        if (!m_file.isOpen())
            return;
        if (!m_file.flush())
            fail(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(m_file.fileName()), m_file.errorString()));
        m_file.close();
    }
    // Moves the file to the final name, or to another one given here.
    void commit(const QString &path = {})
    {
        close();
        const QString target = path.isEmpty() ? m_final : path;
        // Any old file at the target is removed first, because QFile::rename does not replace an
        // existing file.
        QFile::remove(target);
        if (!QFile::rename(m_file.fileName(), target))
            fail(QStringLiteral("%1: cannot be written").arg(QDir::toNativeSeparators(target)));
        // m_final takes the path actually used, so finalPath() reports where the file ended up.
        m_committed = true;
        m_final = target;
    }
    QString finalPath() const { return m_final; }

private:
    QString m_final;
    QFile m_file;
    qint64 m_size = 0;
    bool m_committed = false;
};

// A set of XML sitemap files of one run: a new file begins where the next element
// would pass the protocol's limits; with more than one file an index names them.
class XmlSitemapSet
{
public:
    // The first part opens at once, so m_parts is never empty and addElement and commit may use
    // back().
    XmlSitemapSet(const QString &path, const QString &head, const SitemapLimits &limits, QString siteBase)
        : m_path(path), m_head(head.toUtf8()), m_limits(limits), m_siteBase(std::move(siteBase))
    {
        beginPart();
    }

    void addElement(const QByteArray &element)
    {
        // A part is full when it holds maxUrls elements, or when this element plus the closing tag
        // would pass maxBytes. size() already includes the mark and the head. With maxUrls 2, the
        // third element closes part 1 and starts part 2.
        const bool full = m_inPart >= m_limits.maxUrls
                          || m_parts.back()->size() + element.size() + m_tail.size() > m_limits.maxBytes;
        // m_inPart > 0 keeps an empty part from being closed. An element larger than maxBytes on
        // its own is still written to the current part.
        if (full && m_inPart > 0) {
            m_parts.back()->write(m_tail);
            m_parts.back()->close();
            beginPart();
        }
        m_parts.back()->write(element);
        ++m_inPart;
    }

    // Ends the open file and puts every file in its place; returns the files, the
    // index first when there is one.
    QStringList commit(const QDateTime &when)
    {
        // The tail closes the last open part; earlier parts got theirs in addElement.
        m_parts.back()->write(m_tail);
        // With one part, that part is renamed straight to the requested path and no index is
        // written.
        if (m_parts.size() == 1) {
            m_parts.front()->commit(m_path);
            return {m_path};
        }
        const QFileInfo info(m_path);
        const QString stem = info.path() + QLatin1Char('/') + info.completeBaseName();
        const QString ext = QLatin1Char('.') + info.suffix();
        QStringList names;
        for (size_t i = 0; i < m_parts.size(); ++i)
            names << stem + QLatin1Char('-') + QString::number(i + 1) + ext;
        OutFile index(m_path);
        index.write(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + kEOL);
        index.write(QStringLiteral("<sitemapindex xmlns=\"%1\">").arg(kSitemapNamespace) + kEOL);
        // Every index entry carries the run's date, not a date taken from the file's content.
        const QString lastmod = when.date().toString(QStringLiteral("yyyy-MM-dd"));
        for (const QString &name : names) {
            index.write(QStringLiteral("  <sitemap>") + kEOL);
            // The stamp in the name may hold blanks and more: a URL carries them encoded.
            const QString file = QString::fromLatin1(QUrl::toPercentEncoding(QFileInfo(name).fileName()));
            // With an empty site base, the loc holds only the encoded file name.
            index.write(QStringLiteral("    <loc>") + XmlEscape(m_siteBase + file)
                        + QStringLiteral("</loc>") + kEOL);
            index.write(QStringLiteral("    <lastmod>") + lastmod + QStringLiteral("</lastmod>") + kEOL);
            index.write(QStringLiteral("  </sitemap>") + kEOL);
        }
        index.write(QStringLiteral("</sitemapindex>") + kEOL);
        // Parts are renamed before the index is. If a rename throws, the uncommitted index is
        // removed by its destructor.
        for (size_t i = 0; i < m_parts.size(); ++i)
            m_parts[i]->commit(names[int(i)]);
        index.commit();
        // The index comes first in the returned list, and RunSitemapCreation takes value(0) as the
        // sitemap file.
        return QStringList{m_path} + names;
    }

private:
    void beginPart()
    {
        // Each part has a temporary name of its own; the final names are known at the end.
        m_parts.push_back(std::make_unique<OutFile>(m_path + QStringLiteral(".") + QString::number(m_parts.size() + 1)));
        m_parts.back()->write(m_head);
        m_inPart = 0;
    }

    QString m_path;
    QByteArray m_head;
    QByteArray m_tail = (QStringLiteral("</urlset>") + kEOL).toUtf8();
    SitemapLimits m_limits;
    QString m_siteBase;
    std::vector<std::unique_ptr<OutFile>> m_parts;
    // Elements in the open part, compared with maxUrls.
    int m_inPart = 0;
};

bool isZeroTimestamp(const QDateTime &value)
{
    // An invalid value and this fixed stamp both count as no date, so no lastmod is written for
    // that row.
    return !value.isValid() || value == QDateTime(QDate(1899, 12, 30), QTime(0, 0));
}

// The scheme and host of the start URL with a slash: where the index expects the
// sitemap files to be put.
QString siteBase(const QString &startURL)
{
    const QUrl url(startURL);
    // A start URL without a host gives an empty base, and the index then holds bare file names.
    if (!url.isValid() || url.host().isEmpty())
        return QString();
    QString base = url.scheme() + QStringLiteral("://") + url.host();
    if (url.port() > 0)
        base += QLatin1Char(':') + QString::number(url.port());
    return base + QLatin1Char('/');
}

// Tallies shared by the writers and read back by RunSitemapCreation for the result and the log.
struct Counts
{
    int urls = 0, images = 0, imagesNot = 0;
    // Ids of the rows written, kept in a set so that a page split over several url elements is
    // stamped only once.
    std::set<qint32> ids;
    // Checked URLs that IsSitemapUrl rejected; the log lists them.
    QStringList failed;
    QMap<QString, QString> notAddedImages;   // lower-cased -> as stored
};

// Progress is optional: with a null ProgressFn every tick does nothing.
void tick(const ProgressFn &progress, Stage stage, int position, int maximum)
{
    if (progress)
        progress(stage, position, maximum);
}

// Writes one url element for each checked row that passes IsSitemapUrl, through an XmlSitemapSet.
// Unchecked rows are skipped silently and only advance the progress.
QStringList writeXml(const SitemapRunInput &in, const QString &path, const std::atomic_bool &cancel,
                     const ProgressFn &progress, const SitemapLimits &limits, Counts &c, const QDateTime &when)
{
    const SitemapOptions &o = in.options;
    const int n = int(in.urls.size());
    tick(progress, Stage::Writing, 0, n);
    db::Connection connection = db::Connection::open(in.database, in.connection);
    // Snapshot isolation, so the date query reads one consistent state of the crawl.
    db::Transaction transaction(connection, {db::Isolation::Snapshot, true});
    // The dates of all rows in one pass: a look-up per URL costs a round trip each.
    QHash<qint32, QDate> lastUpdated;
    if (o.addLastMod) {
        // Runs only when lastmod is wanted. Rows with a zero or invalid LASTUPDATED stay out of
        // the hash; value() then returns an invalid QDate for them, so they get no lastmod.
        db::Query dates(connection, QStringLiteral("SELECT ID, LASTUPDATED FROM URLTABLE"));
        dates.execute(transaction);
        while (dates.next()) {
            const QDateTime value = dates.getDateTime(QStringLiteral("LASTUPDATED"));
            if (!isZeroTimestamp(value))
                lastUpdated.insert(qint32(dates.getInt64(0)), value.date());
        }
    }
    XmlSitemapSet set(path,
                      QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + kEOL
                          + QStringLiteral("<urlset xmlns=\"%1\">").arg(kSitemapNamespace) + kEOL,
                      limits, siteBase(in.startURL));
    for (int i = 0; i < n; ++i) {
        // A cancel stops at a row boundary. What was written so far is still committed below, and
        // RunSitemapCreation reports the run as cancelled.
        if (cancel)
            break;
        const SitemapUrl &row = in.urls[size_t(i)];
        if (row.checked && !IsSitemapUrl(row.url)) {
            c.failed << row.url;
        } else if (row.checked) {
            QString e = QStringLiteral("  <url>") + kEOL + QStringLiteral("    <loc>") + XmlEscape(row.url)
                        + QStringLiteral("</loc>") + kEOL;
            if (o.addLastMod) {
                const QDate date = lastUpdated.value(row.id);
                if (date.isValid())
                    e += QStringLiteral("    <lastmod>") + date.toString(QStringLiteral("yyyy-MM-dd"))
                         + QStringLiteral("</lastmod>") + kEOL;
            }
            if (o.addChangeFreq)
                e += QStringLiteral("    <changefreq>%1</changefreq>")
                         .arg(QLatin1String(kChangeFreq[qBound(0, o.changeFreq, 6)]))
                     + kEOL;
            if (o.addPriority)
                e += QStringLiteral("    <priority>") + XmlEscape(o.priority) + QStringLiteral("</priority>") + kEOL;
            e += QStringLiteral("  </url>") + kEOL;
            // Each element is handed over whole, so the set splits only between url elements.
            set.addElement(e.toUtf8());
            ++c.urls;
            c.ids.insert(row.id);
        }
        tick(progress, Stage::Writing, i + 1, n);
    }
    transaction.commit();
    connection.close();
    // The last tick reports completion even when a cancel ended the loop early.
    tick(progress, Stage::Writing, n, n);
    return set.commit(when);
}

// Two tests: the row's type must contain image, and some checked image type, lowered, must contain
// the row's type as a substring. With image/png checked, a row of image/png passes and one of
// image/gif does not.
bool wantedImage(const SitemapOptions &o, const QString &mimeType)
{
    const QString mime = mimeType.toLower();
    if (!mime.contains(QLatin1String("image")))
        return false;
    for (const QString &checked : o.imageMimeTypes)
        if (checked.toLower().contains(mime))
            return true;
    return false;
}

// Writes one url element for each checked page that passes IsSitemapUrl, with an image:image entry
// for each linked image row whose type is checked. Pages without links still get a bare url
// element.
QStringList writeImage(const SitemapRunInput &in, const QString &path, const std::atomic_bool &cancel,
                       const ProgressFn &progress, const SitemapLimits &limits, Counts &c, const QDateTime &when)
{
    const SitemapOptions &o = in.options;
    const int n = int(in.urls.size());
    tick(progress, Stage::Writing, 0, n);
    db::Connection connection = db::Connection::open(in.database, in.connection);
    db::Transaction transaction(connection, {db::Isolation::Snapshot, true});
    // The four statements are prepared once and rebound for each row. Each is closed after use so
    // the next execute starts fresh.
    db::Query linkCount(connection, QStringLiteral("SELECT COUNT(*) AS CNT FROM PARENTURLTABLE WHERE PID = :ID"));
    db::Query links(connection, QStringLiteral("SELECT URLID FROM PARENTURLTABLE WHERE PID = :ID"));
    db::Query title(connection, QStringLiteral("SELECT TITLE FROM URLTABLE WHERE ID = :ID"));
    db::Query linked(connection, QStringLiteral("SELECT URL, MIMETYPE FROM URLTABLE WHERE ID = :ID"));
    XmlSitemapSet set(path,
                      QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + kEOL
                          + QStringLiteral("<urlset xmlns=\"%1\"").arg(kSitemapNamespace) + kEOL
                          + QStringLiteral("        xmlns:image=\"%1\">").arg(kImageNamespace) + kEOL,
                      limits, siteBase(in.startURL));
    for (int i = 0; i < n; ++i) {
        if (cancel)
            break;
        const SitemapUrl &row = in.urls[size_t(i)];
        if (row.checked && !IsSitemapUrl(row.url)) {
            c.failed << row.url;
        } else if (row.checked) {
            const QString open = QStringLiteral("  <url>") + kEOL + QStringLiteral("    <loc>") + XmlEscape(row.url)
                                 + QStringLiteral("</loc>") + kEOL;
            const QString close = QStringLiteral("  </url>") + kEOL;
            QString e = open;
            ++c.urls;
            linkCount.setInt(QStringLiteral("ID"), row.id);
            linkCount.execute(transaction);
            // The count only sizes the ImageLinks progress; the loop below walks the ids actually
            // read.
            const int count = linkCount.next() ? int(linkCount.getInt64(0)) : 0;
            linkCount.close();
            tick(progress, Stage::ImageLinks, 0, count);
            // All link ids first: the other statements run on the same transaction.
            std::vector<qint64> ids;
            links.setInt(QStringLiteral("ID"), row.id);
            links.execute(transaction);
            while (links.next())
                ids.push_back(links.getInt64(0));
            links.close();
            // Only a page with at least one link is stamped in the database. A page without links
            // is still written and counted in urls.
            if (!ids.empty()) {
                c.ids.insert(row.id);
                title.setInt(QStringLiteral("ID"), row.id);
                title.execute(transaction);
                // The page's title is read once and reused as the title of every image on it.
                const QString pageTitle = title.next() ? title.getString(0) : QString();
                title.close();
                int inElement = 0, done = 0;
                for (qint64 urlId : ids) {
                    if (cancel)
                        break;
                    // One url element holds at most 1000 images; the page goes on in another.
                    if (inElement < 1000) {
                        ++inElement;
                    } else {
                        // With 2500 link ids, the page gives three url elements with the same loc,
                        // holding up to 1000, 1000 and 500 entries. Links that are not images take
                        // a slot without adding an entry. The last element goes out at the
                        // addElement after this loop.
                        set.addElement((e + close).toUtf8());
                        e = open;
                        inElement = 1;
                    }
                    // Non-positive link ids are skipped, but they still take a slot and advance
                    // the ImageLinks progress.
                    if (urlId > 0) {
                        linked.setInt64(QStringLiteral("ID"), urlId);
                        linked.execute(transaction);
                        if (linked.next()) {
                            const QString imageUrl = linked.getString(0);
                            if (!linked.getString(1).toLower().contains(QLatin1String("image"))) {
                                // not an image: no trace
                            } else if (wantedImage(o, linked.getString(1)) && IsSitemapUrl(imageUrl)) {
                                e += QStringLiteral("    <image:image>") + kEOL + QStringLiteral("      <image:loc>")
                                     + XmlEscape(imageUrl) + QStringLiteral("</image:loc>") + kEOL;
                                QString t;
                                bool hasTitle = false;
                                // With useTitleTag, the title is the page title, or the file name
                                // when the page has none and useFileNameIfNoTitle is set. Without
                                // useTitleTag, useFileName gives the file name. In every other
                                // case no image:title is written.
                                if (o.useTitleTag) {
                                    if (!pageTitle.isEmpty()) {
                                        t = pageTitle;
                                        hasTitle = true;
                                    } else if (o.useFileNameIfNoTitle) {
                                        t = ExtractURLFileName(imageUrl);
                                        hasTitle = true;
                                    }
                                } else if (o.useFileName) {
                                    t = ExtractURLFileName(imageUrl);
                                    hasTitle = true;
                                }
                                if (hasTitle)
                                    e += QStringLiteral("      <image:title>") + XmlEscape(XmlCharactersOnly(t))
                                         + QStringLiteral("</image:title>") + kEOL;
                                // A license URL that fails IsSitemapUrl is left out silently, even
                                // with includeLicense set.
                                if (o.includeLicense && IsSitemapUrl(o.licenseURL))
                                    e += QStringLiteral("      <image:license>") + XmlEscape(o.licenseURL)
                                         + QStringLiteral("</image:license>") + kEOL;
                                e += QStringLiteral("    </image:image>") + kEOL;
                                ++c.images;
                            } else {
                                ++c.imagesNot;
                                const QString key = imageUrl.toLower();
                                // Keyed in lower case, so URLs that differ only in case are listed
                                // once, under the first spelling met. imagesNot still counts every
                                // occurrence.
                                if (!c.notAddedImages.contains(key))
                                    c.notAddedImages.insert(key, imageUrl);
                            }
                        }
                        linked.close();
                    }
                    tick(progress, Stage::ImageLinks, ++done, count);
                }
            }
            // The last or only url element of the page, which may hold no image entries.
            set.addElement((e + close).toUtf8());
        }
        tick(progress, Stage::Writing, i + 1, n);
    }
    transaction.commit();
    connection.close();
    tick(progress, Stage::Writing, n, n);
    return set.commit(when);
}

// Writes one URL per line, with no XML and no database access. Checked rows that fail IsSitemapUrl
// go to failed.
QStringList writeText(const SitemapRunInput &in, const QString &path, const std::atomic_bool &cancel,
                      const ProgressFn &progress, Counts &c)
{
    const int n = int(in.urls.size());
    tick(progress, Stage::Writing, 0, n);
    OutFile file(path);
    for (int i = 0; i < n; ++i) {
        if (cancel)
            break;
        const SitemapUrl &row = in.urls[size_t(i)];
        if (row.checked) {
            // A line break inside a stored URL would turn one line into two entries;
            // the other rules of a sitemap URL hold for a text sitemap too.
            if (!IsSitemapUrl(row.url)) {
                c.failed << row.url;
            } else {
                file.write(row.url + QLatin1Char('\n'));
                ++c.urls;
                c.ids.insert(row.id);
            }
        }
        tick(progress, Stage::Writing, i + 1, n);
    }
    tick(progress, Stage::Writing, n, n);
    // Committed even after a cancel, holding the lines written so far.
    file.commit();
    return {path};
}

// Writes HTML pages of at most 1000 checked rows each, one file per name in names. Every page
// repeats a header with the run's date and the number of selected rows. With more than one name,
// the header also gets a bar of numbered links to all pages.
QStringList writeHtml(const SitemapRunInput &in, const QStringList &names, const QDateTime &when,
                      int selected, const std::atomic_bool &cancel, const ProgressFn &progress, Counts &c)
{
    const int n = int(in.urls.size());
    const int pages = int(names.size());
    tick(progress, Stage::Writing, 0, n);
    db::Connection connection = db::Connection::open(in.database, in.connection);
    db::Transaction transaction(connection, {db::Isolation::Snapshot, true});
    db::Query title(connection, QStringLiteral("SELECT TITLE FROM URLTABLE WHERE ID = :ID"));
    // The title is escaped once and used in both the title and the h1.
    const QString t = HtmlEscape(in.options.htmlTitle);

    auto head = [&](int p) {
        QString h = QStringLiteral("<!DOCTYPE html>") + kEOL + QStringLiteral("<html>") + kEOL + QStringLiteral("<head>")
                    + kEOL + QStringLiteral("  <title>") + t + QStringLiteral("</title>") + kEOL
                    + QStringLiteral("</head>") + kEOL + QStringLiteral("<body>") + kEOL
                    + QStringLiteral("<div style=\"clear:both; width: 100%; overflow: hidden;\">") + kEOL
                    + QStringLiteral("  <h1 style=\"color: #ff7200;\">") + t + QStringLiteral("</h1>") + kEOL
                    + QStringLiteral("</div>") + kEOL
                    + QStringLiteral("<div style=\"clear:both; background-color: #f0f0f0; width: 100%; overflow: hidden;\">")
                    + kEOL + QStringLiteral("  <p>") + HtmlEscape(texts::text(TextId::txtCreatedOn)) + QStringLiteral(" : ")
                    + HtmlEscape(QLocale().toString(when.date(), QLocale::ShortFormat)) + QStringLiteral("<br />") + kEOL
                    + QStringLiteral("     ") + HtmlEscape(texts::text(TextId::txtTotalURLS)) + QStringLiteral(" : ")
                    + QString::number(selected) + QStringLiteral("</p>") + kEOL + QStringLiteral("</div>") + kEOL;
        if (pages > 1) {
            h += QStringLiteral("<div style=\"clear:both; background-color: #ff7200; width: 100%; overflow: hidden;\">")
                 + kEOL;
            for (int k = 1; k <= pages; ++k) {
                // Links are bare file names, so the pages reach each other only when they sit in
                // one folder.
                const QString file = HtmlEscape(QFileInfo(names[k - 1]).fileName());
                h += QStringLiteral("  <div style=\"float: left; padding: 10px; background-color: #ff7200;\">");
                // The current page is shown bold and in brackets, so page 2 shows [2].
                if (k == p)
                    h += QStringLiteral("    <a style=\"color: #ffffff; font-weight: bold;\" href=\"") + file
                         + QStringLiteral("\">[") + QString::number(k) + QStringLiteral("]</a>");
                else
                    h += QStringLiteral("    <a style=\"color: #ffffff; font-weight: normal;\" href=\"") + file
                         + QStringLiteral("\">") + QString::number(k) + QStringLiteral("</a>");
                h += QStringLiteral("  </div>");
            }
            h += QStringLiteral("</div>") + kEOL;
        }
        return h;
    };
    const QString foot = QStringLiteral("</body>") + kEOL + QStringLiteral("</html>") + kEOL;
    const QString anchor =
        QStringLiteral("  <a style=\"color: #000000; font-weight: normal; text-decoration: none;\" href=\"");

    std::vector<std::unique_ptr<OutFile>> files;
    // The first page opens before the loop, so a run with no checked rows still writes one page
    // with a header and a footer.
    files.push_back(std::make_unique<OutFile>(names.value(0)));
    files.back()->write(head(1));
    int onPage = 0;
    for (int i = 0; i < n; ++i) {
        if (cancel)
            break;
        const SitemapUrl &row = in.urls[size_t(i)];
        if (row.checked) {
            // The 1001st checked row closes page 1 and opens page 2. So 2500 checked rows fill
            // pages of 1000, 1000 and 500, matching the page count RunSitemapCreation computed.
            if (onPage == 1000) {
                files.back()->write(foot);
                files.back()->close();
                const int p = int(files.size()) + 1;
                files.push_back(std::make_unique<OutFile>(names.value(p - 1)));
                files.back()->write(head(p));
                onPage = 0;
            }
            title.setInt(QStringLiteral("ID"), row.id);
            title.execute(transaction);
            // A row without a title gets only the URL line. Otherwise the title line comes first,
            // and both lines link to the URL.
            const QString h = title.next() ? title.getString(0) : QString();
            title.close();
            ++c.urls;
            ++onPage;
            c.ids.insert(row.id);
            const QString u = HtmlEscape(row.url);
            // onPage % 2 alternates the row backgrounds: odd rows are white and even rows grey,
            // starting over on each page.
            QString b = QStringLiteral("<div style=\"clear:both; ")
                        + (onPage % 2 ? QStringLiteral("background-color: #ffffff;") : QStringLiteral("background-color: #f0f0f0;"))
                        + QStringLiteral(" width: 100%; overflow: hidden; padding: 10px;\">") + kEOL;
            if (!h.isEmpty())
                b += anchor + u + QStringLiteral("\" target=\"_blank\">") + HtmlEscape(h)
                     + QStringLiteral("</a><br />") + kEOL;
            b += anchor + u + QStringLiteral("\" target=\"_blank\">") + u + QStringLiteral("</a>") + kEOL;
            b += QStringLiteral("</div>") + kEOL;
            files.back()->write(b);
        }
        tick(progress, Stage::Writing, i + 1, n);
    }
    transaction.commit();
    connection.close();
    tick(progress, Stage::Writing, n, n);
    // Only the last page gets its footer here; earlier pages got theirs when the next page opened.
    files.back()->write(foot);
    QStringList written;
    // Every opened page is committed, also after a cancel. Pages that were never opened are not in
    // written.
    for (auto &f : files) {
        f->commit();
        written << f->finalPath();
    }
    return written;
}

// Records the run's date for every written row, one statement each, committed by itself.
void updateSitemapDates(const SitemapRunInput &in, const std::set<qint32> &ids, const ProgressFn &progress)
{
    // No stamps are written unless the database file exists on disk; an empty database name
    // returns at once.
    if (in.database.isEmpty() || !QFileInfo::exists(in.database))
        return;
    const int n = int(ids.size());
    tick(progress, Stage::UpdatingDatabase, 0, n);
    db::ConnectionOptions options = in.connection;
    // The options are copied with readOnly switched off, because the stamps are written to the
    // database.
    options.readOnly = false;
    db::Connection connection = db::Connection::open(in.database, options);
    db::Query update(connection, QStringLiteral(
        "UPDATE URLTable SET LASTADDEDTOSITEMAP = :LASTADDEDTOSITEMAP WHERE ID = :ID"));
    // Committed in batches: a statement per row in a transaction of its own takes
    // minutes for a large site. A failing row leaves the transaction usable.
    auto transaction = std::make_unique<db::Transaction>(connection);
    int done = 0;
    // A std::set yields the ids in ascending order.
    for (qint32 id : ids) {
        // Id -1 is skipped but still counts toward the batch and the progress.
        if (id != -1) {
            try {
                // Each row takes the clock time at the moment its own statement runs.
                update.setDateTime(QStringLiteral("LASTADDEDTOSITEMAP"), QDateTime::currentDateTime());
                update.setInt(QStringLiteral("ID"), id);
                update.execute(*transaction);
            } catch (const db::DbError &) {
                // One row that cannot be stamped does not stop the others.
            }
        }
        // With 2500 ids, the transaction commits after 1000 and after 2000, and the last 500
        // commit after the loop.
        if (++done % 1000 == 0) {
            transaction->commit();
            transaction = std::make_unique<db::Transaction>(connection);
        }
        tick(progress, Stage::UpdatingDatabase, done, n);
    }
    transaction->commit();
    connection.close();
}

} // namespace

// True for tab, line feed, carriage return and the three listed ranges. Other control characters,
// surrogate code points and U+FFFE and U+FFFF fail.
bool IsXmlCharacter(char32_t ch)
{
    return ch == 0x9 || ch == 0xA || ch == 0xD || (ch >= 0x20 && ch <= 0xD7FF) || (ch >= 0xE000 && ch <= 0xFFFD)
           || (ch >= 0x10000 && ch <= 0x10FFFF);
}

QString XmlCharactersOnly(const QString &text)
{
    QString out;
    out.reserve(text.size());
    // Walks UTF-16 units. A well-formed surrogate pair is copied whole, a lone surrogate is
    // dropped, and any other unit is kept only if IsXmlCharacter allows it, so a U+0001 between
    // two letters leaves just the letters.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (ch.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out += ch;
            out += text.at(++i);
        } else if (!ch.isSurrogate() && IsXmlCharacter(ch.unicode())) {
            out += ch;
        }
    }
    return out;
}

bool IsSitemapUrl(const QString &url)
{
    // Comparing with the filtered copy rejects any URL that holds a character XML cannot carry.
    // The length limit is exclusive, so a URL of exactly kMaxSitemapUrlLength characters fails.
    if (url.isEmpty() || url.size() >= kMaxSitemapUrlLength || XmlCharactersOnly(url) != url)
        return false;
    // Any whitespace, line breaks included, rejects the URL.
    for (QChar ch : url)
        if (ch.isSpace())
            return false;
    return true;
}

QString XmlEscape(const QString &text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (QChar ch : text) {
        switch (ch.unicode()) {
        // Covers the five characters XML predefines entities for, so the result can stand in
        // element text and in attributes with either kind of quote.
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '\'': out += QLatin1String("&apos;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        default: out += ch;
        }
    }
    return out;
}

QString HtmlEscape(const QString &text)
{
    QString out = text;
    // The ampersand goes first, so the & of the entities added next is not escaped again.
    // Apostrophes stay as they are; the attributes written in this file use double quotes.
    out.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    out.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    out.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    out.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    return out;
}

QString SitemapStamp(const QDateTime &when)
{
    const QLocale locale;
    // The long time without its time zone: a file name needs no zone name.
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    // QLocale format strings use t for the time zone. Every t is removed, and trimmed() drops the
    // blank left behind.
    timeFormat.remove(QLatin1Char('t'));
    QString stamp = locale.toString(when.date(), QLocale::ShortFormat) + QLatin1Char('_')
                    + locale.toString(when.time(), timeFormat.trimmed());
    // These separators become hyphens, so a time shown as 10:15:30 becomes 10-15-30. Blanks are
    // kept, and the index percent-encodes them.
    for (QChar ch : {QLatin1Char(':'), QLatin1Char('/'), QLatin1Char('.')})
        stamp.replace(ch, QLatin1Char('-'));
    return stamp;
}

QString SitemapHostPart(const QString &host)
{
    // Drops the last dot and what follows: a.b.c gives a.b, and a host without a dot gives an
    // empty part.
    const int dot = host.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : host.left(dot);
}

QString SitemapExtension(TSitemapCreationAssistantWorkMode mode)
{
    // News shares the HTML extension. Every other mode except text, image and XML included, gets
    // .xml.
    switch (mode) {
    case smwmHTML:
    case smwmNews: return QStringLiteral(".html");
    case smwmText: return QStringLiteral(".txt");
    default: return QStringLiteral(".xml");
    }
}

// Reads candidate rows for the selection list, only in the XML, HTML, text and image modes; every
// other mode returns an empty list.
std::vector<SitemapUrl> BuildURLList(const QString &database, const db::ConnectionOptions &connection,
                                     TSitemapCreationAssistantWorkMode mode, const QStringList &mimeTypes,
                                     const std::atomic_bool &cancel, const ProgressFn &progress)
{
    std::vector<SitemapUrl> rows;
    const bool image = mode == smwmImage;
    const bool mime = mode == smwmXML || mode == smwmHTML || mode == smwmText;
    if (!image && !mime)
        return rows;
    // Image mode runs the loop once with a dummy filter and binds no MIMETYPE. The other modes run
    // one query per MIME type, and an empty list of types returns no rows.
    const QStringList filters = image ? QStringList{QString()} : mimeTypes;
    if (filters.isEmpty())
        return rows;
    const QString where = QStringLiteral(" FROM URLTABLE WHERE ") + tools::SitemapEntryCondition() + QStringLiteral(" AND LOCATION = 0 AND ")
                          + (image ? QStringLiteral("IMGCOUNT > 0") : QStringLiteral("MIMETYPE CONTAINING :MIMETYPE"));
    db::ConnectionOptions options = connection;
    options.readOnly = true;
    db::Connection c = db::Connection::open(database, options);
    db::Transaction t(c, {db::Isolation::Snapshot, true});
    db::Query count(c, QStringLiteral("SELECT COUNT(*)") + where);
    db::Query select(c, QStringLiteral("SELECT ID, URL, MIMETYPE, HTTPSTATUS, IMGCOUNT") + where);
    for (const QString &filter : filters) {
        if (cancel)
            break;
        if (!image) {
            count.setString(QStringLiteral("MIMETYPE"), filter);
            select.setString(QStringLiteral("MIMETYPE"), filter);
        }
        count.execute(t);
        // The count only sizes the progress of this filter; each filter starts the progress again
        // at 0.
        const int max = count.next() ? int(count.getInt64(0)) : 0;
        count.close();
        tick(progress, Stage::BuildingList, 0, max);
        select.execute(t);
        int position = 0;
        while (!cancel && select.next()) {
            SitemapUrl r;
            r.id = qint32(select.getInt64(0));
            r.url = select.getString(1);
            r.mimeType = select.getString(2);
            r.httpStatus = int(select.getInt64(3));
            r.imgCount = int(select.getInt64(4));
            rows.push_back(std::move(r));
            tick(progress, Stage::BuildingList, ++position, max);
        }
        select.close();
    }
    t.commit();
    c.close();
    if (cancel)
        rows.clear();
    return rows;
}

SitemapRunResult RunSitemapCreation(const SitemapRunInput &in, const std::atomic_bool &cancel,
                                    const ProgressFn &progress, const SitemapLimits &limits)
{
    using texts::text;
    SitemapRunResult r;
    // One time stamp serves the file names, the index lastmod and the HTML headers. An invalid
    // startTime falls back to the current time.
    const QDateTime when = in.startTime.isValid() ? in.startTime : QDateTime::currentDateTime();
    const TSitemapCreationAssistantWorkMode mode = in.options.mode;
    // The base name is Sitemap_, then the host without its last dot part, an underscore and the
    // stamp.
    const QString base = QStringLiteral("Sitemap_") + SitemapHostPart(in.host) + QLatin1Char('_') + SitemapStamp(when);
    const QString ext = SitemapExtension(mode);
    int selected = 0;
    for (const SitemapUrl &u : in.urls)
        selected += u.checked ? 1 : 0;
    // HTML page count: 2500 selected rows give 2 + 1 = 3, 1000 give 1, and 0 give 0. With 0, the
    // else branch still makes a single name.
    const int pages = selected / 1000 + (selected % 1000 ? 1 : 0);
    QStringList names;
    // Only HTML gets numbered names up front; XmlSitemapSet names the parts of an XML or image
    // split itself.
    if (pages > 1 && mode == smwmHTML)
        for (int k = 1; k <= pages; ++k)
            names << JoinPath(in.sitemapFolder, base + QLatin1Char('-') + QString::number(k) + ext);
    else
        names << JoinPath(in.sitemapFolder, base + ext);
    r.logFileName = JoinPath(in.logFolder, base + QStringLiteral(".log"));
    QDir().mkpath(in.sitemapFolder);
    QDir().mkpath(in.logFolder);

    Counts c;
    OutFile log(r.logFileName);   // made first, so a folder that cannot be written stops the run early
    // A writer that throws unwinds past log, whose destructor removes its partial file, so a
    // failed run leaves no log either.
    switch (mode) {
    case smwmXML: r.files = writeXml(in, names.front(), cancel, progress, limits, c, when); break;
    case smwmImage: r.files = writeImage(in, names.front(), cancel, progress, limits, c, when); break;
    case smwmText: r.files = writeText(in, names.front(), cancel, progress, c); break;
    case smwmHTML: r.files = writeHtml(in, names, when, selected, cancel, progress, c); break;
    default: {
        // Video and news sitemaps have no entries: the file holds its byte-order mark.
        OutFile empty(names.front());
        empty.commit();
        r.files = names;
    }
    }
    // Only XML and image runs count as split; several HTML pages do not.
    r.split = r.files.size() > 1 && mode != smwmHTML;
    // Every page the HTML run named is listed, also those a cancel left unwritten.
    const QStringList listed = mode == smwmHTML ? names : r.files;
    // HTML reports its last page. Every other mode reports the first file, which is the index when
    // a split wrote one.
    r.sitemapFileName = r.files.value(r.files.size() - 1);
    if (mode != smwmHTML)
        r.sitemapFileName = r.files.value(0);
    r.urlsAdded = c.urls;
    r.imagesAdded = c.images;
    r.imagesNotAdded = c.imagesNot;
    // QMap values come in key order, so the log lists not-added images sorted by their lower-cased
    // URL.
    r.notAddedImages = c.notAddedImages.values();
    r.failedItems = c.failed;
    // Read after the writers return, so a cancel that came after the last row still marks the
    // result as cancelled.
    r.cancelled = cancel;

    // Rows are stamped even after a cancel, since c.ids holds only rows that were actually
    // written.
    updateSitemapDates(in, c.ids, progress);

    const QString indent = QStringLiteral("   ");
    QStringList lines;
    lines << text(TextId::txtSitemapCreationLogForTheURL) + QStringLiteral(": ") + in.startURL << QString();
    lines << indent + text(TextId::txtURLSAddedToSitemap) + QStringLiteral(": ") + QString::number(c.urls);
    if (mode == smwmImage) {
        lines << indent + text(TextId::txtImagesAddedToSitemap) + QStringLiteral(": ") + QString::number(c.images);
        lines << indent + text(TextId::txtImagesNotAddedToSitemap) + QStringLiteral(": ")
                     + QString::number(c.imagesNot);
    }
    lines << indent + text(TextId::txtCreatedSitemapFiles) + QStringLiteral(": ") + QString::number(listed.size());
    // The folder comes from the first name; every name lies in sitemapFolder.
    lines << indent + text(TextId::txtOutputFolder) + QStringLiteral(": ")
                 + QDir::toNativeSeparators(QFileInfo(names.front()).absolutePath() + QLatin1Char('/'));
    lines << QString() << text(TextId::txtSitemapFileList) + QLatin1Char(':') << QString();
    for (const QString &f : listed)
        lines << indent + QFileInfo(f).fileName();
    if (mode == smwmImage && !r.notAddedImages.isEmpty()) {
        lines << QString() << text(TextId::txtImagesNotAddedToSitemapList) + QLatin1Char(':') << QString();
        for (const QString &f : r.notAddedImages)
            lines << indent + f;
    }
    if (!r.failedItems.isEmpty()) {
        lines << QString() << text(TextId::txtURLSNotAddedToSitemapList) + QLatin1Char(':') << QString();
        for (const QString &f : r.failedItems)
            lines << indent + f;
    }
    // The log is written in one go after the database update, with a line feed after each line.
    for (const QString &l : lines)
        log.write(l + kEOL);
    log.commit();
    // logText joins the same lines, without a trailing line feed.
    r.logText = lines.join(QLatin1Char('\n'));
    return r;
}

} // namespace ovl::sitemaps
