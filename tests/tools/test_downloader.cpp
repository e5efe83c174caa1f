// The content downloader's work without its window: the MIME types a mode offers,
// the reference look-up, the URL list from a real result database, the file naming,
// and whole runs against a loopback site whose routes include hostile names, a cut
// body, a stalling server and a redirect that sets a cookie.
#include "settings/app_settings.h"
#include "support/loopback_server.h"
#include "support/temp_home.h"
#include "tests/analysis/result_fixture.h"
#include "texts/texts.h"
#include "tools/downloader/download_run.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <limits>

#include <thread>

// Readable failure messages.
void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
// gtest picks these overloads by argument type when it prints failing values, so strings and lists
// appear as readable text.
void PrintTo(const QStringList &l, std::ostream *os)
{
    *os << '{' << l.join(QStringLiteral(", ")).toStdString() << '}';
}

using namespace ovl;
using namespace ovl::downloader;
using ovl::test::LoggedRequest;
using ovl::test::LoopbackServer;
using ovl::test::ScriptedResponse;
namespace fx = ovl::fixture;

namespace {

// Every file below root, as paths relative to it, sorted.
QStringList filesBelow(const QString &root)
{
    QStringList out;
    // Hidden and system entries are included so that no file a run writes can escape the
    // comparison.
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(root).relativeFilePath(it.next());
    // Sorted so comparisons do not depend on the order the directory lists its entries in.
    out.sort();
    return out;
}

// A copy of the built reference database in folder: the embedded engine lets one
// process at a time open a file, and other tests read the built one meanwhile.
QString referenceDatabase(const QString &folder)
{
    // Tries each reference folder in turn and returns the first copy made; QFile::copy does not
    // overwrite, so it fails if the target already exists, and an empty result means no folder
    // held the database.
    const QString copy = folder + QStringLiteral("/MIMETypeDB.db");
    for (const QString &dir : referenceDataFolders())
        if (QFile::copy(dir + QStringLiteral("/MIMETypeDB.db"), copy))
            return copy;
    return QString();
}

db::ConnectionOptions tenvoric()
{
    // Only the user is set; every other connection option keeps its default.
    db::ConnectionOptions o;
    o.user = QStringLiteral("Tenvoric");
    return o;
}

} // namespace

TEST(DownloaderMimeTypes, EachModeOffersItsKindsByPatternAnywhereInTheType)
{
    // Image mode takes image, audio and video types; content mode takes only text/html, in any
    // case; source code mode a fixed list of types, rejecting ld+json, rss+xml and svg; files mode
    // any non-empty type; dwmNone nothing.
    struct Case { TDownloadWorkMode mode; const char *type; bool offered; };
    const Case cases[] = {
        {dwmImages, "image/png", true},        {dwmImages, "image/svg+xml", true},
        {dwmImages, "audio/mpeg", true},       {dwmImages, "video/mp4", true},
        {dwmImages, "application/ogg", false}, {dwmImages, "text/html", false},
        {dwmContent, "text/html", true},       {dwmContent, "TEXT/HTML", true},
        {dwmContent, "application/xhtml+xml", false}, {dwmContent, "text/plain", false},
        {dwmSourceCode, "text/html", true},    {dwmSourceCode, "text/css", true},
        {dwmSourceCode, "application/json", true}, {dwmSourceCode, "application/xhtml+xml", true},
        {dwmSourceCode, "application/x-shockwave-flash", true},
        {dwmSourceCode, "application/ld+json", false}, {dwmSourceCode, "application/rss+xml", false},
        {dwmSourceCode, "image/svg+xml", false},
        {dwmFiles, "application/octet-stream", true}, {dwmFiles, "", false},
        {dwmNone, "text/html", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MimeTypeFitsWorkMode(c.mode, QString::fromLatin1(c.type)), c.offered) << c.mode << " " << c.type;
    // OfferedMimeTypes drops the empty type and keeps the given order rather than sorting.
    EXPECT_EQ(OfferedMimeTypes(dwmFiles, {"b/x", "", "a/y"}), (QStringList{"b/x", "a/y"}));
}

TEST(DownloaderMimeTypes, ReferenceLookUpAndExtensions)
{
    QTemporaryDir dir;
    // The look-up works on a copy in a temporary folder; the test stops here if no reference
    // database could be copied.
    const QString refdb = referenceDatabase(dir.path());
    ASSERT_FALSE(refdb.isEmpty());
    // The first type is matched despite its capitals; the second carries a parameter and so counts
    // as another type with no extensions.
    const QStringList types{"Image/JPEG", "text/html; charset=utf-8", "application/pdf"};
    auto en = LookUpMimeTypes(refdb, tenvoric(), types, lIdEnglish);
    ASSERT_EQ(en.size(), 3u);
    EXPECT_EQ(en[0].extensions, "*.jpeg,*.jpg,*.jpe,*.jfif");
    EXPECT_EQ(en[0].description, "JPEG image");
    EXPECT_EQ(en[1].extensions, "");   // parameters make another type
    EXPECT_EQ(en[2].description, "PDF document");
    EXPECT_EQ(LookUpMimeTypes(refdb, tenvoric(), types, lIdGerman)[2].description, "PDF-Dokument");
    // A database that cannot be opened still yields one entry per requested type, with empty
    // fields, instead of failing.
    const auto missing = LookUpMimeTypes(QStringLiteral("/nonexistent/MIMETypeDB.db"), tenvoric(), types, lIdEnglish);
    ASSERT_EQ(missing.size(), 3u);
    EXPECT_TRUE(missing[0].extensions.isEmpty());

    struct Case { const char *patterns; const char *extension; };
    // The extension comes from the first pattern with its case kept; a first pattern of *.* or an
    // empty one, or an empty list, falls back to .txt, and a bare word gets a leading dot.
    const Case cases[] = {{"*.jpg,*.jpeg", ".jpg"}, {"*.*", ".txt"}, {",*.png", ".txt"}, {"*.PNG", ".PNG"},
                          {"*.tar.gz", ".tar.gz"}, {"png", ".png"}, {"", ".txt"}};
    for (const Case &c : cases)
        EXPECT_EQ(FileExtensionFromPatterns(QString::fromLatin1(c.patterns)), QString::fromLatin1(c.extension))
            << c.patterns;
}

TEST(DownloaderNaming, FolderStructureStaysBelowTheOutputFolder)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    struct Case { const char *url; const char *result; };
    // Each URL path is mapped under out: the host and port are dropped, empty segments go, ..
    // never climbs above out (/../x/../y.png gives /x/y.png), and segments like c: or ones holding
    // backslashes are dropped.
    const Case cases[] = {
        {"http://h.test", "/"},
        {"http://h.test/", "/"},
        {"http://h.test/logo.png", "/logo.png"},
        {"http://h.test/a/b/c.png", "/a/b/c.png"},
        {"http://h.test/a/b/", "/a/b"},
        {"http://h.test:8080/a/b/c.png", "/a/b/c.png"},
        {"http://h.test/a//b.png", "/a/b.png"},
        {"http://h.test/a//", "/a/"},
        {"http://h.test/../x/../y.png", "/x/y.png"},
        {"http://h.test/..", "/"},
        {"http://h.test/c:/z.png", "/z.png"},
        {"http://h.test/..\\..\\evil/z.png", "/z.png"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CreateFolderStructure(out, QString::fromLatin1(c.url)), out + QString::fromLatin1(c.result))
            << c.url;
    // The folders of the path are created, but the file itself is not.
    EXPECT_TRUE(QFileInfo(out + "/a/b").isDir());
    EXPECT_FALSE(QFileInfo(out + "/a/b/c.png").exists());
    // A trailing slash on the output folder gives no doubled separator.
    EXPECT_EQ(CreateFolderStructure(out + "/", "http://h.test/q.png"), out + "/q.png");
    // A control character in the path makes the call throw instead of creating a folder.
    EXPECT_THROW(CreateFolderStructure(out, QStringLiteral("http://h.test/a\x01/b.png")), std::runtime_error);
    // Without an output folder the result is empty and nothing is created.
    EXPECT_EQ(CreateFolderStructure(QString(), "http://h.test/a"), QString());
    // Nothing was made outside.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"out"});
}

TEST(DownloaderNaming, TargetsTakeTheirNameFromTheUrlAndNeverOverwriteSilently)
{
    QTemporaryDir dir;
    const QString out = dir.path();
    // With neither a folder per type nor the site structure, PlanTarget yields a bare name under
    // out, which mid strips before comparing.
    DownloadRunInput in;
    in.mode = dwmFiles;
    in.options.folderPerMimeType = false;
    in.options.websiteStructure = false;
    in.mimeTypes = {{"text/html", "*.html,*.htm", true}, {"image/jpeg", "", true}};
    auto target = [&](const char *url, const char *mime, int group = 0) {
        return PlanTarget(in, out, {QString::fromUtf8(url), QString::fromLatin1(mime), 200, group, true})
            .mid(out.size());
    };
    // An empty or folder path becomes index with the type's first extension; a type without
    // patterns gets .txt; a query stays after a dash; a space becomes an underscore; a name
    // reduced to nothing becomes _.
    EXPECT_EQ(target("http://h.test", "text/html"), "/index.html");
    EXPECT_EQ(target("http://h.test/dir/", "text/html"), "/index.html");
    EXPECT_EQ(target("http://h.test/about", "text/html"), "/about.html");
    EXPECT_EQ(target("http://h.test/about", "image/jpeg", 1), "/about.txt");
    EXPECT_EQ(target("http://h.test/photo.jpg?w=100", "image/jpeg", 1), "/photo.jpg-w=100");
    EXPECT_EQ(target("http://h.test/my photo.jpg", "image/jpeg", 1), "/my_photo.jpg");
    EXPECT_EQ(target("http://h.test/a/..", "text/html"), "/_.html");
    // A 300-character name is cut so the file name takes 255 bytes and still ends in .png; the
    // extra 1 is the leading slash.
    const QString longName = QString(300, QLatin1Char('x')) + QStringLiteral(".png");
    const QString fitted = target(("http://h.test/" + longName).toUtf8().constData(), "image/png");
    EXPECT_EQ(fitted.toUtf8().size(), 1 + 255);
    EXPECT_TRUE(fitted.endsWith(".png"));
    in.options.websiteStructure = true;
    // With the site structure on, the URL's folders come back and a URL ending in a slash names
    // the file after its last folder.
    EXPECT_EQ(target("http://h.test/a/b/", "text/html"), "/a/b.html");
    in.mode = dwmContent;
    // Content mode saves text, so the extension becomes .txt whatever the URL had.
    EXPECT_EQ(target("http://h.test/a/page.php", "text/html"), "/a/page.txt");
    in.options.folderPerMimeType = true;
    // With a folder per type, a type of .. would name a folder outside out, so PlanTarget throws.
    EXPECT_THROW(target("http://h.test/x.png", ".."), std::runtime_error);

    test::writeFile(out + "/photo.jpg", "old");
    // Without overwrite FreeTarget tries -0, -1 and so on before the extension until a name is
    // free; with overwrite the name is kept unless a folder already holds it.
    EXPECT_EQ(FreeTarget(out + "/photo.jpg", false), out + "/photo-0.jpg");
    test::writeFile(out + "/photo-0.jpg", "old");
    EXPECT_EQ(FreeTarget(out + "/photo.jpg", false), out + "/photo-1.jpg");
    EXPECT_EQ(FreeTarget(out + "/photo.jpg", true), out + "/photo.jpg");
    QDir().mkpath(out + "/folder.png");
    EXPECT_EQ(FreeTarget(out + "/folder.png", true), out + "/folder-0.png");
}

namespace {

class DownloaderSite : public ::testing::Test
{
protected:
    // Each test gets a fresh result database, destination and log folder in its own temporary
    // directory, and a loopback server with fixed routes; the English table is loaded so log texts
    // can be compared.
    void SetUp() override
    {
        ApplyEnglishTexts();
        database = dir.filePath(QStringLiteral("crawl.fdb"));
        fx::createResultDatabase(database);
        dest = dir.filePath(QStringLiteral("dest"));
        logs = dir.filePath(QStringLiteral("logs"));
        QDir().mkpath(dest);

        // A body of 8 + 3000 = 3008 bytes that tests compare byte for byte after download.
        png = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(3000, 'p');
        server.route("/img/logo.png", ScriptedResponse{200, "image/png", {}, png});
        server.route("/img/photo.jpg", ScriptedResponse{200, "image/jpeg", {}, "JPEGDATA"});
        server.route("/docs/report.pdf", ScriptedResponse{200, "application/pdf", {}, "%PDF-1.4 report"});
        // Content-Disposition and Content-Type are never trusted for the name.
        server.route("/img/named.png",
                     ScriptedResponse{200, "text/html", {{"Content-Disposition", "attachment; filename=\"../../evil.sh\""}},
                                      "NAMED"});
        // The body is Latin-1 bytes; only its charset parameter lets content mode decode the
        // umlauts correctly.
        server.route("/page", ScriptedResponse{200, "text/html; charset=ISO-8859-1", {},
                                               "<html><head><title>T</title></head><body><p>Gr\xfc\xdf"
                                               "e aus K\xf6ln</p><script>var x=1;</script><p>Zwei</p></body></html>"});
        // The redirect sets a cookie that /secret.png demands, so getting SECRET back shows the
        // client carries cookies across the redirect.
        server.route("/redir.png", [](const LoggedRequest &) {
            ScriptedResponse r = ScriptedResponse::redirect(302, "/secret.png");
            r.headers.push_back({"Set-Cookie", "session=abc; Path=/"});
            return r;
        });
        server.route("/secret.png", [](const LoggedRequest &req) {
            if (!req.header("Cookie").contains("session=abc"))
                return ScriptedResponse::text("no cookie", 403);
            return ScriptedResponse{200, "image/png", {}, "SECRET"};
        });
        // The body stops after 2000 of its 10000 bytes; the run must count this URL as failed and
        // leave no file.
        ScriptedResponse cut{200, "image/png", {}, QByteArray(10000, 'c')};
        cut.cutAfter = 2000;
        server.route("/img/cut.png", cut);
        ScriptedResponse stall{200, "image/png", {}, "late"};
        stall.delay = std::chrono::milliseconds(5000);
        server.route("/img/stall.png", stall);
        server.route("/gone.png", ScriptedResponse::text("gone", 404));
        server.route("/escape.png", ScriptedResponse{200, "image/png", {}, "ESC"});
        server.route("/img/my%20photo.png", ScriptedResponse{200, "image/png", {}, "SPACE"});
        // A 204 with no body counts as a success, yet no file is written.
        server.route("/empty.png", ScriptedResponse{204, "", {}, ""});
    }

    // Relative paths are resolved against the server; the group is the index of the last mimeTypes
    // entry with exactly that type, 0 if none, so prepare must run before this.
    std::vector<DownloadUrl> urls(std::initializer_list<std::pair<const char *, const char *>> rows)
    {
        std::vector<DownloadUrl> out;
        for (const auto &[path, mime] : rows) {
            const QString url = QString::fromUtf8(path).contains("://") ? QString::fromUtf8(path)
                                                                           : server.url(QString::fromUtf8(path));
            int group = 0;
            for (size_t i = 0; i < input.mimeTypes.size(); ++i)
                if (input.mimeTypes[i].mimeType == QLatin1String(mime))
                    group = int(i);
            out.push_back({url, QString::fromLatin1(mime), 200, group, true});
        }
        return out;
    }

    // Sets the common input; tests change single fields after calling it.
    void prepare(TDownloadWorkMode mode)
    {
        input.mode = mode;
        input.options.destination = dest;
        input.options.projectFolder = false;
        input.logFolder = logs;
        input.startURL = server.url(QStringLiteral("/"));
        input.host = QStringLiteral("127.0.0.1");
        input.readTimeoutMs = 1500;   // the stalling route answers after 5 s
        input.connectTimeoutMs = 2000;
        // The order of these entries fixes the group numbers that urls assigns.
        input.mimeTypes = {{"image/png", "*.png", true}, {"image/jpeg", "*.jpeg,*.jpg", true},
                           {"application/pdf", "*.pdf", true}, {"text/html", "*.html,*.htm", true}};
    }

    // Members are destroyed in reverse order, so the temporary folder outlives the server and the
    // input that point into it.
    QTemporaryDir dir;
    LoopbackServer server;
    QString database, dest, logs;
    QByteArray png;
    DownloadRunInput input;
};

} // namespace

TEST_F(DownloaderSite, RightFilesLandInTheFolderAndFailuresLeaveNothing)
{
    prepare(dwmFiles);
    // Good files mixed with a redirect, a cut body, a stall, a 404, a path climbing out, a space,
    // a 204, a non-HTTP scheme and a repeat of the first URL.
    input.urls = urls({{"/img/logo.png", "image/png"},
                       {"/img/photo.jpg?w=100", "image/jpeg"},
                       {"/docs/report.pdf", "application/pdf"},
                       {"/img/named.png", "image/png"},
                       {"/redir.png", "image/png"},
                       {"/img/cut.png", "image/png"},
                       {"/img/stall.png", "image/png"},
                       {"/gone.png", "image/png"},
                       {"/x/../../../escape.png", "image/png"},
                       {"/img/my photo.png", "image/png"},
                       {"/empty.png", "image/png"},
                       {"ftp://127.0.0.1/file.png", "image/png"},
                       {"/img/logo.png", "image/png"}});
    http::HttpClient client;
    std::atomic_bool cancel{false};
    const DownloadRunResult r = RunDownload(input, client, cancel);

    // The repeated logo.png lands as logo-0.png instead of replacing the first; the climbing path
    // keeps its .. segments as _ folders; named.png keeps its URL name and its listed type's
    // folder whatever the headers say.
    EXPECT_EQ(filesBelow(dest), (QStringList{
                                    "application_pdf/docs/report.pdf",
                                    "image_jpeg/img/photo.jpg-w=100",
                                    "image_png/img/logo-0.png",
                                    "image_png/img/logo.png",
                                    "image_png/img/my_photo.png",
                                    "image_png/img/named.png",
                                    "image_png/redir.png",
                                    "image_png/x/_/_/_/escape.png",
                                }));
    EXPECT_EQ(test::readFile(dest + "/image_png/img/logo.png"), png);
    EXPECT_EQ(test::readFile(dest + "/image_png/redir.png"), "SECRET");
    EXPECT_EQ(test::readFile(dest + "/image_png/img/named.png"), "NAMED");
    // Only the destination and the log folder got anything.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              (QStringList{"crawl.fdb", "dest", "logs"}));
    // Of the 13 URLs, 9 succeed and 4 fail, matching the log's counts below.
    EXPECT_EQ(r.successful, 9);   // the empty reply counts, with no file
    // The failed URLs come back sorted, not in the order they were tried.
    EXPECT_EQ(r.notDownloaded, (QStringList{"ftp://127.0.0.1/file.png", server.url("/gone.png"),
                                            server.url("/img/cut.png"), server.url("/img/stall.png")}));
    // The request went out percent-encoded.
    EXPECT_EQ(server.requestsFor("/img/my%20photo.png").size(), 1u);
    const LoggedRequest logo = server.requestsFor("/img/logo.png").front();
    // Each request is plain HTTP/1.0 asking for any type and no cached copy.
    EXPECT_EQ(logo.version, "HTTP/1.0");
    EXPECT_EQ(logo.header("Accept"), "*/*");
    EXPECT_EQ(logo.header("Cache-Control"), "no-cache");

    const QByteArray log = test::readFile(r.logFileName);
    EXPECT_TRUE(log.startsWith("\xEF\xBB\xBF"));
    EXPECT_FALSE(log.contains('\n'));
    // Lines end with a carriage return only; the three leading marker bytes are skipped with mid
    // before splitting.
    const QStringList lines = QString::fromUtf8(log.mid(3)).split(QLatin1Char('\r'));
    EXPECT_EQ(lines.value(0), "Download log for the url: " + input.startURL);
    EXPECT_EQ(lines.value(2), "   Successfull downloads: 9");
    EXPECT_EQ(lines.value(3), "   Failed downloads: 4");
    EXPECT_EQ(lines.value(4), "   Output folder: " + dest + "/");
    EXPECT_EQ(lines.value(7), "Not downloaded urls list:");
    EXPECT_EQ(lines.value(9), "   ftp://127.0.0.1/file.png");
    EXPECT_TRUE(QFileInfo(r.logFileName).fileName().startsWith("Files_Download_127.0.0_"));
}

TEST_F(DownloaderSite, OverwriteReplacesAndAFailedDownloadKeepsTheOldFile)
{
    prepare(dwmImages);
    input.options.folderPerMimeType = false;
    input.options.websiteStructure = false;
    // Overwrite replaces logo.png, while the cut download fails and leaves the old cut.png as it
    // was, with no numbered copy beside it.
    input.options.overwrite = true;
    test::writeFile(dest + "/logo.png", "old logo");
    test::writeFile(dest + "/cut.png", "old cut");
    input.urls = urls({{"/img/logo.png", "image/png"}, {"/img/cut.png", "image/png"}});
    http::HttpClient client;
    std::atomic_bool cancel{false};
    RunDownload(input, client, cancel);
    EXPECT_EQ(test::readFile(dest + "/logo.png"), png);
    EXPECT_EQ(test::readFile(dest + "/cut.png"), "old cut");
    EXPECT_EQ(filesBelow(dest), (QStringList{"cut.png", "logo.png"}));
}

TEST_F(DownloaderSite, ContentModeSavesThePagesTextDecodedByItsCharset)
{
    prepare(dwmContent);
    // projectFolder makes the run write into a new folder under dest named after the mode and
    // host.
    input.options.projectFolder = true;
    input.urls = urls({{"/page", "text/html"}});
    http::HttpClient client;
    std::atomic_bool cancel{false};
    const DownloadRunResult r = RunDownload(input, client, cancel);
    ASSERT_EQ(r.files.size(), 1) << r.reasons.join("\n").toStdString();
    EXPECT_TRUE(r.outputFolder.startsWith(dest + "/Content_127_0_0_1_")) << r.outputFolder.toStdString();
    EXPECT_TRUE(r.files[0].endsWith("/text_html/page.txt")) << r.files[0].toStdString();
    // Tags go, the script text is left out and each text block ends in CR LF; the umlauts come out
    // right only because the charset was honoured.
    EXPECT_EQ(QString::fromUtf8(test::readFile(r.files[0])), QString::fromUtf8("T\r\nGrüße aus Köln\r\nZwei\r\n"));
}

TEST_F(DownloaderSite, CancelStopsTheTransferInHandAtOnce)
{
    prepare(dwmImages);
    // 100000 bytes sent 1000 at a time every 200 ms take about 20 s, far longer than the test
    // waits, so the cancel must cut the transfer short.
    ScriptedResponse slow{200, "image/png", {}, QByteArray(100000, 's')};
    slow.dripBytes = 1000;
    slow.dripInterval = std::chrono::milliseconds(200);
    server.route("/img/slow.png", slow);
    input.readTimeoutMs = 60000;
    input.urls = urls({{"/img/slow.png", "image/png"}, {"/img/logo.png", "image/png"}});
    http::HttpClient client;
    std::atomic_bool cancel{false};
    std::atomic_bool bytes{false};
    DownloadRunResult r;
    std::thread run([&] {
        // The progress callback flags the first file bytes, so the cancel arrives in the middle of
        // the transfer.
        r = RunDownload(input, client, cancel, [&](Stage s, qint64 position, qint64, const QString &) {
            if (s == Stage::File && position > 0)
                bytes = true;
        });
    });
    while (!bytes)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Flag and abort together must leave the run marked cancelled, the slow file listed as not
    // downloaded, logo.png never requested and no file in dest.
    cancel = true;
    client.abort();
    run.join();
    EXPECT_TRUE(r.cancelled);
    EXPECT_EQ(r.successful, 0);
    EXPECT_EQ(r.notDownloaded, QStringList{server.url("/img/slow.png")});
    EXPECT_TRUE(server.requestsFor("/img/logo.png").empty());
    EXPECT_EQ(filesBelow(dest), QStringList());
    EXPECT_TRUE(test::readFile(r.logFileName).contains("Failed downloads: 1"));
}

TEST_F(DownloaderSite, ARunStopsBeforeTheDiskFallsBelowTheMargin)
{
    prepare(dwmImages);
    input.urls = urls({{"/img/logo.png", "image/png"}, {"/img/photo.jpg", "image/jpeg"}});
    // A margin no disk has: the run stops before the first file, says why and logs it.
    input.minFreeDiskBytes = std::numeric_limits<qint64>::max();
    http::HttpClient client;
    std::atomic_bool cancel{false};
    const DownloadRunResult r = RunDownload(input, client, cancel);
    // The stop reason is in English, the table SetUp loaded.
    EXPECT_EQ(r.stopReason, DiskShortageText(lIdEnglish));
    EXPECT_TRUE(r.files.isEmpty());
    EXPECT_TRUE(server.requestsFor("/img/logo.png").empty());
    EXPECT_TRUE(QString::fromUtf8(test::readFile(r.logFileName)).contains(DiskShortageText(lIdEnglish)));
    // The ordinary margin lets the same run through.
    input.minFreeDiskBytes = 0;
    // The same client and cancel flag serve a second run, which now fetches both files.
    EXPECT_EQ(RunDownload(input, client, cancel).files.size(), 2);
}

TEST_F(DownloaderSite, UrlListReadsTheCheckedTypesOfTheResultDatabase)
{
    {
        // The writer is scoped so it is committed and closed before the list is read from the same
        // file.
        fx::Writer w(database);
        auto add = [&](int id, const char *url, const char *mime, int status, int location) {
            w.insertUrl({{"ID", id}, {"URL", QString::fromUtf8(url)}, {"MIMETYPE", QString::fromLatin1(mime)},
                         {"HTTPSTATUS", status}, {"LOCATION", location}});
        };
        add(1, "http://site.test/", "text/html", 200, 0);
        add(2, "http://site.test/old", "text/html", 301, 0);
        add(3, "http://site.test/gone", "text/html", 404, 0);
        add(4, "http://site.test/never", "text/html", -1, 0);
        add(5, "http://site.test/logo.png", "image/png", 200, 0);
        add(6, "http://cdn.test/pic.png", "IMAGE/PNG", 200, 1);
        add(7, "http://site.test/sand", "text/html-sandboxed", 200, 0);
        add(8, "http://site.test/o'neil.png", "image/png", 500, 0);
        add(9, "http://site.test/later.png", "image/png", 0, 0);   // never analysed
        w.commit();
    }
    std::atomic_bool cancel{false};
    // Each URL becomes group, url, type and status, sorted so the database's row order does not
    // matter.
    auto list = [&](TDownloadWorkMode mode, bool external, std::vector<MimeEntry> entries) {
        QStringList out;
        for (const DownloadUrl &u : BuildDownloadURLList(database, tenvoric(), mode, external, entries, cancel))
            out << QStringLiteral("%1 %2 %3 %4").arg(u.group).arg(u.url, u.mimeType).arg(u.httpStatus);
        out.sort();
        return out;
    };
    // With external URLs the cdn row (LOCATION 1) joins and its upper-case type still matches;
    // without them only the site's own row remains.
    EXPECT_EQ(list(dwmImages, true, {{"image/png", "", true}}),
              (QStringList{"0 http://cdn.test/pic.png IMAGE/PNG 200", "0 http://site.test/logo.png image/png 200"}));
    EXPECT_EQ(list(dwmImages, false, {{"image/png", "", true}}),
              QStringList{"0 http://site.test/logo.png image/png 200"});
    // Content mode keeps status 200 and 301 but not 404, -1 or 0; the sandboxed row appears once
    // per entry it fits, group 0 under text/html and group 1 under its own type.
    EXPECT_EQ(list(dwmContent, true, {{"text/html", "", true}, {"text/html-sandboxed", "", true}}),
              (QStringList{"0 http://site.test/ text/html 200", "0 http://site.test/old text/html 301",
                           "0 http://site.test/sand text/html-sandboxed 200",
                           "1 http://site.test/sand text/html-sandboxed 200"}));
    // Nothing fits: x/none has no rows, image/png is unchecked, and the type holding a quote
    // matches no row.
    EXPECT_EQ(list(dwmFiles, true, {{"x/none", "", true}, {"image/png", "", false}, {"o'", "", true}}),
              QStringList());
    cancel = true;
    // With the cancel flag already raised the list comes back empty.
    EXPECT_TRUE(list(dwmImages, true, {{"image/png", "", true}}).isEmpty());
}
