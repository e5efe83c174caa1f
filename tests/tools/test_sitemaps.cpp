// The sitemap run on a real result database: every written format read back by a
// real parser (xmllint against schemas kept as fixtures, QXmlStreamReader), the
// sitemap dates in the database, splitting at the protocol's limits, cancel and
// failure leaving no half-written file.
#include "tests/analysis/result_fixture.h"
#include "tests/support/temp_home.h"
#include "texts/texts.h"
#include "tools/sitemaps/sitemap_run.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

using namespace ovl::sitemaps;
namespace fx = ovl::fixture;

namespace {

// Schema folder built from the compile-time source directory. The trailing slash lets a schema
// file name be appended directly.
const QString kFixtures = QStringLiteral(OVL_SOURCE_DIR "/tests/tools/fixtures/");

// Only the user is set. The same options serve the run input, BuildURLList and the read-back
// queries in sitemapDate.
ovl::db::ConnectionOptions options()
{
    ovl::db::ConnectionOptions o;
    o.user = QStringLiteral("Tenvoric");
    return o;
}

// xmllint's verdict on a file against one of the fixture schemas; empty when valid.
QString schemaErrors(const QString &file, const QString &schema)
{
    // --nonet stops xmllint from loading anything over the network, so validation depends only on
    // the fixture schema.
    QProcess p;
    p.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--nonet"),
                                        QStringLiteral("--schema"), kFixtures + schema, file});
    // A checker that never ran must not pass a file.
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit)
        return QStringLiteral("xmllint did not run: ") + p.errorString();
    // On a non-zero exit the returned text is xmllint's stderr, so a failing EXPECT_EQ prints the
    // schema messages.
    return p.exitCode() == 0 ? QString() : QString::fromUtf8(p.readAllStandardError());
}

// The text of every element named `name` (namespace ignored), in document order.
QStringList elementTexts(const QString &file, const QString &name)
{
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    // name() is the local name, so elements from the image namespace whose local name is loc or
    // title are collected too.
    QXmlStreamReader r(&f);
    QStringList out;
    while (!r.atEnd())
        if (r.readNext() == QXmlStreamReader::StartElement && r.name() == name)
            out << r.readElementText();
    // A parse error fails the test instead of letting a truncated list pass as a short one.
    EXPECT_FALSE(r.hasError()) << r.errorString().toStdString();
    return out;
}

// Builds one run entry. Passing checked = false marks a URL the run is expected to leave out of
// the files and leave undated in the database.
SitemapUrl U(int id, const QString &url, bool checked = true)
{
    SitemapUrl u;
    u.id = id;
    u.url = url;
    u.checked = checked;
    return u;
}

// Lists the *.part files in a folder; the tests expect none to remain after a finished or
// cancelled run.
QStringList partFiles(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("*.part")}, QDir::Files);
}

// Each test gets an empty result database. Rows are added through a lazily opened writer, and
// commit() must be called before a run reads them.
class SitemapRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ApplyEnglishTexts();
        ASSERT_TRUE(dir.isValid());
        db = dir.filePath(QStringLiteral("crawl.fdb"));
        fx::createResultDatabase(db);
        in.database = db;
        in.connection = options();
        in.sitemapFolder = dir.filePath(QStringLiteral("Sitemaps"));
        in.logFolder = dir.filePath(QStringLiteral("LOGs"));
        in.startURL = QStringLiteral("http://site.test/");
        in.host = QStringLiteral("site.test");
        // A fixed start time keeps file names predictable, because SitemapStamp(in.startTime)
        // appears in them.
        in.startTime = QDateTime(QDate(2024, 3, 15), QTime(14, 5, 9));
    }

    // The two date columns start at a fixed placeholder date, which sitemapDate results are
    // compared against to spot rows the run left alone. Entries in `extra` override any default
    // with the same key.
    void addUrl(int id, const QString &url, const QString &mime, int status = 200, fx::Row extra = {})
    {
        fx::Row r{{"ID", id}, {"URL", url}, {"MIMETYPE", mime}, {"HTTPSTATUS", status}, {"LOCATION", 0},
                  {"LASTUPDATED", QDateTime(QDate(1899, 12, 30), QTime(0, 0))},
                  {"LASTADDEDTOSITEMAP", QDateTime(QDate(1899, 12, 30), QTime(0, 0))}};
        for (auto &[k, v] : extra)
            r[k] = v;
        writer().insertUrl(r);
    }
    fx::Writer &writer()
    {
        // Opened on the first insert after a commit, so one writer spans each batch of rows.
        if (!w)
            w = std::make_unique<fx::Writer>(db);
        return *w;
    }
    void commit()
    {
        if (w)
            w->commit();
        // The writer is released after committing, so a run opens the database without it. Calling
        // commit() with no writer open does nothing.
        w.reset();
    }
    QDateTime sitemapDate(int id)
    {
        // A separate connection reads back what the run stored. When no row has the ID, an invalid
        // QDateTime is returned.
        auto c = ovl::db::Connection::open(db, options());
        ovl::db::Transaction t(c);
        ovl::db::Query q(c, QStringLiteral("SELECT LASTADDEDTOSITEMAP FROM URLTable WHERE ID = :ID"));
        q.setInt(QStringLiteral("ID"), id);
        q.execute(t);
        return q.next() ? q.getDateTime(QStringLiteral("LASTADDEDTOSITEMAP")) : QDateTime();
    }

    QTemporaryDir dir;
    QString db;
    std::unique_ptr<fx::Writer> w;
    SitemapRunInput in;
    // Passed by reference to every run, so a progress callback can set it during the run.
    std::atomic_bool cancel{false};
};

// Holds each of & ' " < > and non-ASCII text. It must still pass as a sitemap URL and come back
// unchanged through the XML parser.
const QString kHardUrl = QStringLiteral("http://site.test/a?x=1&y='2'&z=\"3\"<b>/äöü-日本");

} // namespace

TEST_F(SitemapRun, XmlSitemapIsValidReadsBackAndStampsOnlyTheWrittenRows)
{
    // Only row 1 gets a real LASTUPDATED. The single lastmod expected below shows that the
    // placeholder date yields no lastmod element.
    addUrl(1, QStringLiteral("http://site.test/"), QStringLiteral("text/html"), 200,
           {{"LASTUPDATED", QDateTime(QDate(2017, 3, 5), QTime(14, 30))}});
    addUrl(2, kHardUrl, QStringLiteral("text/html"));
    addUrl(3, QStringLiteral("http://site.test/left-out"), QStringLiteral("text/html"));
    commit();
    // Row 3 is unchecked: it must not be written and must keep its placeholder sitemap date.
    in.urls = {U(1, QStringLiteral("http://site.test/")), U(2, kHardUrl),
               U(3, QStringLiteral("http://site.test/left-out"), false)};
    in.options.addChangeFreq = true;
    // The expected output shows that changeFreq 5 writes "yearly" for every entry.
    in.options.changeFreq = 5;
    in.options.addPriority = true;
    in.options.priority = QStringLiteral("0.8");

    // Two seconds of slack, so the stored stamp still compares at or after `before` even when it
    // is rounded down.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
    const SitemapRunResult r = RunSitemapCreation(in, cancel);

    ASSERT_EQ(r.files.size(), 1);
    EXPECT_TRUE(r.files[0].endsWith(QStringLiteral("/Sitemaps/Sitemap_site_")
                                    + SitemapStamp(in.startTime) + QStringLiteral(".xml")));
    EXPECT_EQ(schemaErrors(r.files[0], QStringLiteral("sitemap.xsd")), QString());
    // The parser undoes the escaping, so both URLs read back exactly as given.
    EXPECT_EQ(elementTexts(r.files[0], QStringLiteral("loc")), (QStringList{QStringLiteral("http://site.test/"), kHardUrl}));
    EXPECT_EQ(elementTexts(r.files[0], QStringLiteral("lastmod")), QStringList{QStringLiteral("2017-03-05")});
    EXPECT_EQ(elementTexts(r.files[0], QStringLiteral("changefreq")),
              (QStringList{QStringLiteral("yearly"), QStringLiteral("yearly")}));
    const QByteArray bytes = ovl::test::readFile(r.files[0]);
    // The file begins with a UTF-8 byte order mark directly before the XML declaration.
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF<?xml"));
    // The raw bytes show every special character of the hard URL written as its entity.
    EXPECT_TRUE(bytes.contains("x=1&amp;y=&apos;2&apos;&amp;z=&quot;3&quot;&lt;b&gt;"));

    EXPECT_EQ(r.urlsAdded, 2);
    EXPECT_GE(sitemapDate(1), before);
    EXPECT_GE(sitemapDate(2), before);
    // The unchecked row keeps its placeholder date.
    EXPECT_EQ(sitemapDate(3), QDateTime(QDate(1899, 12, 30), QTime(0, 0)));

    const QString log = QString::fromUtf8(ovl::test::readFile(r.logFileName));
    EXPECT_TRUE(r.logFileName.contains(QStringLiteral("/LOGs/")));
    // The log also opens with a byte order mark, followed by a header line naming the start URL
    // and a blank line.
    EXPECT_TRUE(ovl::test::readFile(r.logFileName).startsWith("\xEF\xBB\xBFSitemap creation log for the URL: http://site.test/\n\n"));
    EXPECT_TRUE(log.contains(QStringLiteral("   URL's added to sitemap: 2\n")));
    EXPECT_FALSE(bytes.contains('\r')) << "lines end in a line feed alone";
    EXPECT_TRUE(bytes.endsWith("</urlset>\n"));
    EXPECT_TRUE(partFiles(in.sitemapFolder).isEmpty());
}

// What cannot be valid in a sitemap is left out and listed in the log; the files
// still validate against the strict schemas.
TEST_F(SitemapRun, UrlsThatCannotBeValidAreLeftOutAndListed)
{
    // A C0 control character makes this URL unfit for any sitemap.
    const QString control = QStringLiteral("http://site.test/ctl") + QChar(1);
    // 17 is the length of the start URL's text, so this URL is 2,100 characters long, above the
    // URL length limit.
    const QString longUrl = QStringLiteral("http://site.test/") + QString(2100 - 17, QLatin1Char('x'));
    const QString gallery = QStringLiteral("http://site.test/gallery");
    // The control character in the title is expected to be stripped, leaving "Fish & chips" in the
    // image sitemap.
    addUrl(1, gallery, QStringLiteral("text/html"), 200,
           {{"TITLE", QStringLiteral("Fish") + QChar(1) + QStringLiteral(" & chips")}, {"IMGCOUNT", 2}});
    addUrl(2, control, QStringLiteral("text/html"), 200, {{"IMGCOUNT", 1}});
    addUrl(3, longUrl, QStringLiteral("text/html"), 200, {{"IMGCOUNT", 1}});
    addUrl(10, QStringLiteral("http://site.test/a.png"), QStringLiteral("image/png"));
    // U+FFFF in this image URL makes it invalid. It is the image expected to be left out under the
    // gallery page.
    addUrl(11, QStringLiteral("http://site.test/b") + QChar(0xFFFF) + QStringLiteral(".png"), QStringLiteral("image/png"));
    // Links each page to its images. Images linked only from the two invalid pages are not
    // counted, because those pages are not written.
    for (auto [pid, urlid] : {std::pair{1, 10}, {1, 11}, {2, 10}, {3, 10}})
        writer().insert(QStringLiteral("ParentURLTable"), {{"PID", pid}, {"URLID", urlid}});
    commit();
    in.options.addLastMod = false;
    in.urls = {U(1, gallery), U(2, control), U(3, longUrl)};

    struct Kind { TSitemapCreationAssistantWorkMode mode; const char *schema; };
    // The text kind has no schema; its empty schema name skips validation.
    for (const Kind &k : {Kind{smwmXML, "sitemap.xsd"}, Kind{smwmImage, "sitemap-with-images.xsd"}, Kind{smwmText, ""}}) {
        SCOPED_TRACE(int(k.mode));
        in.options.mode = k.mode;
        in.options.imageMimeTypes = {QStringLiteral("image/png")};
        // Advancing the start time by a second gives each kind its own file name, because the
        // stamp is part of the name.
        in.startTime = in.startTime.addSecs(1);   // a file of its own per kind
        const SitemapRunResult r = RunSitemapCreation(in, cancel);
        ASSERT_EQ(r.files.size(), 1);
        if (*k.schema) {
            EXPECT_EQ(schemaErrors(r.files[0], QString::fromLatin1(k.schema)), QString());
        }
        EXPECT_EQ(r.urlsAdded, 1);
        // Both invalid pages are reported, in input order, while the gallery page is the only one
        // added.
        EXPECT_EQ(r.failedItems, (QStringList{control, longUrl}));
        const QString log = QString::fromUtf8(ovl::test::readFile(r.logFileName));
        EXPECT_TRUE(log.contains(QStringLiteral("URL's not added to sitemap list:\n\n   ") + control + QStringLiteral("\n   ")
                                 + longUrl + QStringLiteral("\n")));
        if (k.mode == smwmImage) {
            EXPECT_EQ(elementTexts(r.files[0], QStringLiteral("title")), QStringList{QStringLiteral("Fish & chips")});
            EXPECT_EQ(r.imagesAdded, 1);
            EXPECT_EQ(r.notAddedImages.size(), 1);
        }
        if (k.mode == smwmText) {
            EXPECT_EQ(ovl::test::readFile(r.files[0]), QByteArray("\xEF\xBB\xBFhttp://site.test/gallery\n"));
        }
    }
    // Only the written row carries a sitemap date.
    EXPECT_NE(sitemapDate(1), QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
    // Rows refused as invalid keep their placeholder date just like unchecked ones.
    EXPECT_EQ(sitemapDate(2), QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
    EXPECT_EQ(sitemapDate(3), QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
}

TEST_F(SitemapRun, SixtyThousandUrlsGiveTwoValidFilesAndAnIndex)
{
    // An English stamp holds a blank and "PM": the index must carry the names encoded.
    const QLocale saved;
    // The US English locale is what puts the blank and the day-period marker into the stamp.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // The destructor restores the previous default locale even when an ASSERT leaves the test
    // early.
    struct Restore { QLocale l; ~Restore() { QLocale::setDefault(l); } } restore{saved};
    // No rows are needed: with lastmod off, only the URLs in `in.urls` are written.
    commit();
    in.options.addLastMod = false;
    // 60,000 URLs are more than one sitemap file may hold, so the run splits them into two files
    // and adds an index.
    for (int i = 1; i <= 60000; ++i)
        in.urls.push_back(U(i, QStringLiteral("http://site.test/page/%1?a=1&b=2").arg(i)));
    const SitemapRunResult r = RunSitemapCreation(in, cancel);

    // files[0] is the index and files[1] and files[2] are the parts, as the checks below assume.
    ASSERT_EQ(r.files.size(), 3);
    EXPECT_TRUE(r.split);
    EXPECT_EQ(schemaErrors(r.files[0], QStringLiteral("siteindex.xsd")), QString());
    const QStringList named = elementTexts(r.files[0], QStringLiteral("loc"));
    ASSERT_EQ(named.size(), 2);
    int total = 0;
    for (int i = 1; i <= 2; ++i) {
        const QString file = QFileInfo(r.files[i]).fileName();
        EXPECT_TRUE(file.contains(QLatin1Char(' ')));
        // Each index entry is the start URL plus the percent-encoded file name, so the blank is
        // written as %20.
        EXPECT_EQ(named[i - 1], QStringLiteral("http://site.test/") + QString::fromLatin1(QUrl::toPercentEncoding(file)));
        EXPECT_EQ(QUrl(named[i - 1]).fileName(), file);
        EXPECT_TRUE(r.files[i].endsWith(QStringLiteral("-%1.xml").arg(i)));
        EXPECT_EQ(schemaErrors(r.files[i], QStringLiteral("sitemap.xsd")), QString());
        const QStringList locs = elementTexts(r.files[i], QStringLiteral("loc"));
        // The last URL ends up at the end of the second file, which shows the order is kept across
        // the split.
        if (i == 2) {
            EXPECT_EQ(locs.last(), QStringLiteral("http://site.test/page/60000?a=1&b=2"));
        }
        total += int(locs.size());
    }
    EXPECT_EQ(total, 60000);
    EXPECT_EQ(r.urlsAdded, 60000);
}

TEST_F(SitemapRun, AFileIsSplitBeforeItPassesTheByteLimit)
{
    commit();
    in.options.addLastMod = false;
    for (int i = 1; i <= 30; ++i)
        in.urls.push_back(U(i, QStringLiteral("http://site.test/%1").arg(i)));
    SitemapLimits small;
    small.maxBytes = 1000;
    // Empty progress callback and a 1,000-byte limit: thirty short URLs cannot fit in one file of
    // that size.
    const SitemapRunResult r = RunSitemapCreation(in, cancel, {}, small);
    ASSERT_GT(r.files.size(), 2);
    int total = 0;
    // Starts at 1 to skip the index file.
    for (int i = 1; i < r.files.size(); ++i) {
        EXPECT_LE(QFileInfo(r.files[i]).size(), 1000);
        EXPECT_EQ(schemaErrors(r.files[i], QStringLiteral("sitemap.xsd")), QString());
        total += int(elementTexts(r.files[i], QStringLiteral("loc")).size());
    }
    EXPECT_EQ(total, 30);
}

TEST_F(SitemapRun, ImageSitemapIsValidAndListsWhatItLeftOut)
{
    addUrl(1, QStringLiteral("http://site.test/gallery?a=1&b=2"), QStringLiteral("text/html"), 200,
           {{"TITLE", QStringLiteral("Fish <& chips>")}, {"IMGCOUNT", 3}});
    addUrl(2, QStringLiteral("http://site.test/untitled"), QStringLiteral("text/html"), 200, {{"IMGCOUNT", 1}});
    addUrl(10, QStringLiteral("http://site.test/img/a.png"), QStringLiteral("image/png"));
    addUrl(11, QStringLiteral("http://site.test/img/b.gif"), QStringLiteral("image/gif"));
    addUrl(12, QStringLiteral("http://site.test/about"), QStringLiteral("text/html"));
    // The gallery links a PNG, a GIF, an HTML page and ID 0, which has no row. The untitled page
    // links the PNG and the GIF. Only the PNG matches the image types.
    for (auto [pid, urlid] : {std::pair{1, 10}, {1, 11}, {1, 12}, {1, 0}, {2, 10}, {2, 11}})
        writer().insert(QStringLiteral("ParentURLTable"), {{"PID", pid}, {"URLID", urlid}});
    commit();
    in.options.mode = smwmImage;
    in.options.imageMimeTypes = {QStringLiteral("image/png")};
    in.options.includeLicense = true;
    in.options.licenseURL = QStringLiteral("http://site.test/licence?x=1&y=2");
    // In image mode with no types given, the list is expected to hold exactly the two pages that
    // link images.
    in.urls = BuildURLList(db, options(), smwmImage, {}, cancel);
    ASSERT_EQ(in.urls.size(), 2u);

    const SitemapRunResult r = RunSitemapCreation(in, cancel);
    ASSERT_EQ(r.files.size(), 1);
    EXPECT_EQ(schemaErrors(r.files[0], QStringLiteral("sitemap-with-images.xsd")), QString());
    // Each page loc is followed by the loc of its one kept image, because image locs share the
    // local name.
    EXPECT_EQ(elementTexts(r.files[0], QStringLiteral("loc")),
              (QStringList{QStringLiteral("http://site.test/gallery?a=1&b=2"), QStringLiteral("http://site.test/img/a.png"),
                           QStringLiteral("http://site.test/untitled"), QStringLiteral("http://site.test/img/a.png")}));
    // The page title where there is one, else the file name.
    EXPECT_EQ(elementTexts(r.files[0], QStringLiteral("title")),
              (QStringList{QStringLiteral("Fish <& chips>"), QStringLiteral("a.png")}));
    EXPECT_EQ(r.urlsAdded, 2);
    EXPECT_EQ(r.imagesAdded, 2);
    // The GIF is counted once per page that links it, so the count is 2, yet it is listed only
    // once.
    EXPECT_EQ(r.imagesNotAdded, 2);
    EXPECT_EQ(r.notAddedImages, QStringList{QStringLiteral("http://site.test/img/b.gif")});
    const QString log = QString::fromUtf8(ovl::test::readFile(r.logFileName));
    EXPECT_TRUE(log.contains(QStringLiteral("Images not added to sitemap: 2\n")));
    EXPECT_TRUE(log.contains(QStringLiteral("\n   http://site.test/img/b.gif\n")));
}

TEST_F(SitemapRun, TextSitemapHasOneUrlPerLine)
{
    commit();
    in.options.mode = smwmText;
    // Entry 2 is unchecked and is skipped silently. Entry 4 contains a line break and is reported
    // as failed.
    in.urls = {U(1, kHardUrl), U(2, QStringLiteral("http://site.test/2"), false),
               U(3, QStringLiteral("http://site.test/3")), U(4, QStringLiteral("http://site.test/x\ny"))};
    const SitemapRunResult r = RunSitemapCreation(in, cancel);
    ASSERT_EQ(r.files.size(), 1);
    EXPECT_TRUE(r.files[0].endsWith(QStringLiteral(".txt")));
    // The text file holds one raw URL per line after the byte order mark, with no escaping.
    EXPECT_EQ(ovl::test::readFile(r.files[0]),
              QByteArray("\xEF\xBB\xBF") + kHardUrl.toUtf8() + "\nhttp://site.test/3\n");
    EXPECT_EQ(r.failedItems, QStringList{QStringLiteral("http://site.test/x\ny")});
}

TEST_F(SitemapRun, HtmlPagesParseAndLinkEachOther)
{
    addUrl(1, QStringLiteral("http://site.test/a&b"), QStringLiteral("text/html"), 200,
           {{"TITLE", QString::fromUtf8("Café & <menu>")}});
    commit();
    in.options.mode = smwmHTML;
    in.options.htmlTitle = QStringLiteral("Our <site> & more");
    in.urls.push_back(U(1, QStringLiteral("http://site.test/a&b")));
    // 1,001 URLs give 1,000 links on the first page and one on the second, as the counts below
    // expect.
    for (int i = 2; i <= 1001; ++i)
        in.urls.push_back(U(i, QStringLiteral("http://site.test/%1").arg(i)));
    const SitemapRunResult r = RunSitemapCreation(in, cancel);
    ASSERT_EQ(r.files.size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(r.files[i].endsWith(QStringLiteral("-%1.html").arg(i + 1)));
        QProcess p;
        // xmllint parses each page as HTML; an empty stderr means it found nothing to complain
        // about.
        p.start(QStringLiteral("xmllint"), {QStringLiteral("--html"), QStringLiteral("--noout"), r.files[i]});
        ASSERT_TRUE(p.waitForFinished()) << "xmllint did not run";
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.readAllStandardError(), QByteArray());
    }
    const QString page1 = QString::fromUtf8(ovl::test::readFile(r.files[0]));
    const QString page2 = QString::fromUtf8(ovl::test::readFile(r.files[1]));
    const QString f1 = QFileInfo(r.files[0]).fileName(), f2 = QFileInfo(r.files[1]).fileName();
    // Each page shows its own number in brackets and links the other page by its plain number.
    EXPECT_TRUE(page1.contains(QStringLiteral("href=\"%1\">[1]</a>").arg(f1)));
    EXPECT_TRUE(page1.contains(QStringLiteral("href=\"%1\">2</a>").arg(f2)));
    EXPECT_TRUE(page2.contains(QStringLiteral("href=\"%1\">1</a>").arg(f1)));
    EXPECT_TRUE(page2.contains(QStringLiteral("href=\"%1\">[2]</a>").arg(f2)));
    EXPECT_EQ(page1.count(QStringLiteral("target=\"_blank\">http://")), 1000);
    EXPECT_EQ(page2.count(QStringLiteral("target=\"_blank\">http://")), 1);
    EXPECT_TRUE(page1.contains(QStringLiteral("<title>Our &lt;site&gt; &amp; more</title>")));
    // Both the href and the link text, taken from the page title, are HTML-escaped.
    EXPECT_TRUE(page1.contains(QStringLiteral("href=\"http://site.test/a&amp;b\" target=\"_blank\">") + QString::fromUtf8("Café &amp; &lt;menu&gt;</a><br />")));
    EXPECT_TRUE(page2.contains(QStringLiteral("Total URL's : 1001</p>")));
}

TEST_F(SitemapRun, CancelEndsWithCompleteFilesOfWhatWasWritten)
{
    commit();
    in.options.addLastMod = false;
    for (int i = 1; i <= 500; ++i)
        in.urls.push_back(U(i, QStringLiteral("http://site.test/%1").arg(i)));
    // Cancel is set from the callback at writing position 120. The 120 entries expected show that
    // the flag is checked before the next URL is written.
    const SitemapRunResult r = RunSitemapCreation(in, cancel, [&](Stage s, int pos, int) {
        if (s == Stage::Writing && pos == 120)
            cancel = true;
    });
    EXPECT_TRUE(r.cancelled);
    ASSERT_EQ(r.files.size(), 1);
    EXPECT_EQ(schemaErrors(r.files[0], QStringLiteral("sitemap.xsd")), QString());
    EXPECT_EQ(elementTexts(r.files[0], QStringLiteral("loc")).size(), 120);
    EXPECT_EQ(r.urlsAdded, 120);
    // The cancelled run still closes a valid file and leaves no .part file.
    EXPECT_TRUE(partFiles(in.sitemapFolder).isEmpty());
}

TEST_F(SitemapRun, AFailureLeavesNoSitemapBehind)
{
    commit();
    // A database path that does not exist makes the run throw.
    in.database = dir.filePath(QStringLiteral("gone.fdb"));
    in.urls = {U(1, QStringLiteral("http://site.test/"))};
    EXPECT_THROW(RunSitemapCreation(in, cancel), std::exception);
    // entryList on a folder that was never made is empty too, so this holds whether or not the
    // folder was created.
    EXPECT_TRUE(QDir(in.sitemapFolder).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(QDir(in.logFolder).entryList(QDir::Files).isEmpty());
}

TEST_F(SitemapRun, UrlListTakesTheSitesReachableUrlsOfTheCheckedTypes)
{
    // An upper-case type with a charset parameter still matches text/html.
    addUrl(1, QStringLiteral("http://site.test/"), QStringLiteral("TEXT/HTML; charset=utf-8"));
    addUrl(2, QStringLiteral("http://site.test/moved"), QStringLiteral("text/html"), 301);
    addUrl(3, QStringLiteral("http://site.test/missing"), QStringLiteral("text/html"), 404);
    addUrl(4, QStringLiteral("http://site.test/none"), QStringLiteral("text/html"), -1);
    // LOCATION 1 marks a row that is not on the start host; the test expects it never to be
    // listed.
    addUrl(5, QStringLiteral("http://other.test/"), QStringLiteral("text/html"), 200, {{"LOCATION", 1}});
    addUrl(6, QStringLiteral("http://site.test/x.xhtml"), QStringLiteral("application/xhtml+xml"));
    addUrl(7, QStringLiteral("http://site.test/q"), QStringLiteral("text/we'ird"));
    addUrl(8, QStringLiteral("http://site.test/later"), QStringLiteral("text/html"), 0);
    commit();
    // Builds the XML list for the given types, checks that every entry comes back checked, and
    // returns the IDs in list order.
    auto ids = [&](const QStringList &mimes) {
        QList<int> out;
        for (const SitemapUrl &u : BuildURLList(db, options(), smwmXML, mimes, cancel)) {
            EXPECT_TRUE(u.checked);
            out << u.id;
        }
        return out;
    };
    // Only what answered 200: a redirect, an error, a failure and a row never
    // analysed (status 0) are no sitemap entries.
    EXPECT_EQ(ids({QStringLiteral("text/html")}), (QList<int>{1}));
    // "html" matches as part of a type, so the XHTML row is included as well.
    EXPECT_EQ(ids({QStringLiteral("html")}), (QList<int>{1, 6}));
    EXPECT_EQ(ids({QStringLiteral("text/html"), QStringLiteral("xhtml")}), (QList<int>{1, 6}));
    // A quote in the type must not break the query; it matches the one row whose type holds it.
    EXPECT_EQ(ids({QStringLiteral("we'ird")}), QList<int>{7});
    // With no types, the list is empty.
    EXPECT_EQ(ids({}), QList<int>{});
}

TEST(SitemapNames, HostPartAndEscaping)
{
    // The last dot-separated label is dropped. A host without a dot gives an empty part, and an
    // IPv4 address loses its last number.
    EXPECT_EQ(SitemapHostPart(QStringLiteral("a.b.c")), QStringLiteral("a.b"));
    EXPECT_EQ(SitemapHostPart(QStringLiteral("localhost")), QString());
    EXPECT_EQ(SitemapHostPart(QStringLiteral("127.0.0.1")), QStringLiteral("127.0.0"));
    // The stamp contains no colon, slash or dot.
    EXPECT_FALSE(SitemapStamp(QDateTime::currentDateTime()).contains(QRegularExpression(QStringLiteral("[:/.]"))));
    // An ampersand is escaped even when it already starts an entity.
    EXPECT_EQ(HtmlEscape(QStringLiteral("&amp; <b>")), QStringLiteral("&amp;amp; &lt;b&gt;"));
    struct Case { const char *name; QString url; bool valid; };
    // With the 17-character prefix, the first two length cases total 2,047 and 2,048 characters,
    // so 2,047 is the longest URL accepted.
    const Case cases[] = {
        {"plain", QStringLiteral("http://site.test/a?b=1&c=2"), true},
        {"non-ASCII", QString::fromUtf8("http://site.test/äöü-日本"), true},
        {"2,047 characters", QStringLiteral("http://site.test/") + QString(2047 - 17, QLatin1Char('a')), true},
        {"2,048 characters", QStringLiteral("http://site.test/") + QString(2048 - 17, QLatin1Char('a')), false},
        {"C0 control", QStringLiteral("http://site.test/a") + QChar(1), false},
        {"U+FFFE", QStringLiteral("http://site.test/a") + QChar(0xFFFE), false},
        {"lone surrogate", QStringLiteral("http://site.test/a") + QChar(0xD800), false},
        {"blank", QStringLiteral("http://site.test/a b"), false},
        {"line break", QStringLiteral("http://site.test/a\nb"), false},
        {"empty", QString(), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsSitemapUrl(c.url), c.valid) << c.name;
    // A C0 control and U+FFFF are dropped, while the tab and the emoji, a surrogate pair, are
    // kept.
    EXPECT_EQ(XmlCharactersOnly(QStringLiteral("a") + QChar(1) + QStringLiteral("\tb") + QChar(0xFFFF)
                                + QString::fromUtf8("😀")),
              QStringLiteral("a\tb") + QString::fromUtf8("😀"));
}

// The test schemas must refuse what a search engine refuses, or the tests above that
// validate against them would pass a faulty writer: a hand-written file per fault.
TEST(SitemapSchemas, RefuseWhatTheProtocolForbids)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Writes a one-entry file with the given root, entry and loc, and reports whether the schema
    // accepts it. The loc is inserted unescaped, so the first case writes &amp; itself.
    auto verdict = [&](const char *root, const char *entry, const QString &loc, const char *schema) {
        const QString file = dir.filePath(QStringLiteral("case.xml"));
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<%1 "
                               "xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">\n  <%2><loc>%3</loc></%2>\n</%1>\n")
                    .arg(QLatin1String(root), QLatin1String(entry), loc)
                    .toUtf8());
        f.close();
        return schemaErrors(file, QString::fromLatin1(schema)).isEmpty();
    };
    struct Case { const char *name; QString loc; bool valid; };
    const Case cases[] = {
        {"absolute", QStringLiteral("http://site.test/a?b=1&amp;c=2"), true},
        {"2,047 characters", QStringLiteral("http://site.test/") + QString(2047 - 17, QLatin1Char('a')), true},
        {"2,100 characters", QStringLiteral("http://site.test/") + QString(2100 - 17, QLatin1Char('a')), false},
        {"a blank", QStringLiteral("http://site.test/Sitemap 12-17-26 2-30 PM.xml"), false},
        {"relative", QStringLiteral("/a.html"), false},
        {"another scheme", QStringLiteral("ftp://site.test/a"), false},
    };
    for (const Case &c : cases) {
        // Every case is checked against both the sitemap and the index schema, with the same
        // expected verdict.
        EXPECT_EQ(verdict("urlset", "url", c.loc, "sitemap.xsd"), c.valid) << c.name;
        EXPECT_EQ(verdict("sitemapindex", "sitemap", c.loc, "siteindex.xsd"), c.valid) << c.name;
    }
}
