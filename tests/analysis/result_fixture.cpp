/*
 * Builds result databases for tests from the crawl engine's schema steps, then fills them with
 * rows through Writer. createResultDatabase must run first: it creates the file, every table and
 * the Identifier row, and closes the connection again. A Writer then opens the file with one
 * transaction always open; insert and insertUrl write into that transaction, and commit() ends it
 * and opens the next. The prepared INSERT statements are cached per table and column set, and they
 * survive commits. buildDesignedCrawl writes a small hand-made crawl full of edge cases;
 * buildLargeCrawl writes generated URL rows for benchmarks.
 */
#include "tests/analysis/result_fixture.h"

#include "crawler/result_schema.h"
#include "platform/db/database.h"

#include <QDateTime>
#include <memory>
#include <stdexcept>

namespace ovl::fixture {

namespace {

// Creation and opening share these options, so both connect with the same user name.
db::ConnectionOptions options()
{
    db::ConnectionOptions o;
    o.user = QStringLiteral("Tenvoric");
    return o;
}

} // namespace

// DDL runs in the order ResultSchemaSteps returns it. The Identifier row goes in with auto-commit
// because no transaction exists yet, and closing afterwards lets Writer open the file afresh.
void createResultDatabase(const QString &path, const QString &application)
{
    db::Connection c = db::Connection::create(path, options());
    TSchemaOptions so;
    so.AnalyserMode = amOvelmark;
    so.SaveExtLinkTagInfoInDB = so.SaveExtMETATagInfoInDB = so.SaveExtHTagInfoInDB = true;
    so.SaveExtATagInfoInDB = so.SaveExtImageInfoInDB = true;
    for (const TSchemaStep &step : ResultSchemaSteps(so))
        c.executeDdl(step.Sql);
    c.executeAutoCommit(QStringLiteral("INSERT INTO Identifier (APPLICATION, APPVERSION, APPVENDOR, APPDEVELOPER) "
                                       "VALUES (:APP, '0.1', 'Tenvoric', 'test')"),
                        {{QStringLiteral("APP"), application}});
    c.close();
}

// The key of inserts is "table|col1,col2". Row is a std::map, so its columns always come sorted by
// name, and the same column set always maps to the same key and statement.
struct Writer::Impl
{
    db::Connection connection;
    std::unique_ptr<db::Transaction> transaction;
    std::map<QString, std::unique_ptr<db::Query>> inserts;   // by table and column list
    Row urlDefaults;
};

// The defaults come from URLTable's column definitions. ID and TIMESTAMP columns are skipped, so a
// date that is not given stays NULL, as LASTUPDATED does for rows 4 to 14. BLOB columns default to
// an empty string, FLOAT to 0.0 and all others to 0; the four tag length and count columns are
// then overwritten with -1. The constructor throws if the schema has no URLTable.
Writer::Writer(const QString &path) : d(new Impl)
{
    d->connection = db::Connection::open(path, options());
    d->transaction = std::make_unique<db::Transaction>(d->connection);
    const TTableDef *urlTable = FindResultTable(QStringLiteral("URLTable"));
    if (!urlTable)
        throw std::runtime_error("the schema has no URLTable");
    for (const TColumnDef &c : urlTable->Columns) {
        const QString type = QString::fromLatin1(c.Type);
        const QString name = QString::fromLatin1(c.Name);
        if (name == QLatin1String("ID") || type == QLatin1String("TIMESTAMP"))
            continue;
        if (type.startsWith(QLatin1String("BLOB")))
            d->urlDefaults[name] = QString();
        else if (type == QLatin1String("FLOAT"))
            d->urlDefaults[name] = 0.0;
        else
            d->urlDefaults[name] = 0;
    }
    for (const char *absent : {"TITLELENGTH", "DESCRIPTIONLENGTH", "KEYWORDSLENGTH", "KEYWORDSCOUNT"})
        d->urlDefaults[QLatin1String(absent)] = -1;
}

// The prepared queries and the transaction both depend on the connection, so they are released
// first and the connection is closed last. Rows after the last commit are left to the
// transaction's destructor, which is why each builder ends with commit().
Writer::~Writer()
{
    d->inserts.clear();
    d->transaction.reset();
    d->connection.close();
    delete d;
}

// For table "URLTable" and row {URL, ID}, map order gives columns ID,URL, the key
// "URLTable|ID,URL" and the statement "INSERT INTO URLTable (ID,URL) VALUES (:ID,:URL)". Table and
// column names go into the SQL text, while values are bound as parameters. A later call with the
// same columns only rebinds and executes.
void Writer::insert(const QString &table, const Row &row)
{
    QStringList columns, params;
    for (const auto &[column, value] : row) {
        columns << column;
        params << QLatin1Char(':') + column;
    }
    const QString key = table + QLatin1Char('|') + columns.join(QLatin1Char(','));
    auto it = d->inserts.find(key);
    if (it == d->inserts.end()) {
        const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                .arg(table, columns.join(QLatin1Char(',')), params.join(QLatin1Char(',')));
        it = d->inserts.emplace(key, std::make_unique<db::Query>(d->connection, sql)).first;
    }
    db::Query &q = *it->second;
    for (const auto &[column, value] : row)
        q.setValue(column, value);
    q.execute(*d->transaction);
}

// Given values replace the defaults, and columns without a default, such as ID, are added. Every
// row written through page() therefore has the same column set and reuses one statement.
void Writer::insertUrl(const Row &values)
{
    Row row = d->urlDefaults;
    for (const auto &[column, value] : values)
        row[column] = value;
    insert(QStringLiteral("URLTable"), row);
}

// A new transaction opens at once, so inserts after a commit always have one.
void Writer::commit()
{
    d->transaction->commit();
    d->transaction = std::make_unique<db::Transaction>(d->connection);
}

// The designed crawl. Rows are inserted out of alphabetical order on purpose, so that
// an ORDER BY on a text BLOB that follows storage order shows.
//
//  ID URL                                  LOC STATUS HTTP MIME                  notes
//   1 http://site.test/                     0   2     200  text/html             links 3/1, META 3, robots "index, follow",
//                                                                                 canonical, gzip, cookie, title 29 chars,
//                                                                                 H1 3, H2 1, H 1, 2 images, shares, 2024-03-01
//   2 http://site.test/About                0   2     200  text/html             "Same Title", 2 faulty links, redirect,
//                                                                                 googlebot "noindex", 2023-01-01
//   3 http://site.test/contact              0   2     200  text/html             "same title", no links, date 1899-12-30
//   4 http://site.test/old                  0   2     301  text/html
//   5 http://site.test/missing              0   2     404  text/html
//   6 http://site.test/early                0   2     199  text/html
//   7 http://site.test/broken               0   2     599  text/html
//   8 http://site.test/feed?format=RSS      0   2     200  application/rss+xml   newsfeed
//   9 http://other.test/                    1   2     200  text/html             external
//  10 http://site.test/img/logo.png         0   2     200  image/png
//  11 http://site.test/style.css            0   2     200  text/css
//  12 http://site.test/img/later.png        0   0       0  image/png             not analysed yet
//  13 http://site.test/nodate               0   2     200  text/html             empty title, empty (NULL) date
//  14 http://site.test/timeout              0   2     904  text/html             crawl engine's own status
void buildDesignedCrawl(const QString &path)
{
    createResultDatabase(path);
    Writer w(path);
    auto page = [](int id, const char *url, int http, const char *mime, Row extra = {}) {
        Row r{{"ID", id}, {"URL", QString::fromLatin1(url)}, {"STATUS", 2}, {"LOCATION", 0},
              {"HTTPSTATUS", http}, {"MIMETYPE", QString::fromLatin1(mime)},
              {"URLLENGTH", int(qstrlen(url))}};
        for (auto &[k, v] : extra)
            r[k] = v;
        return r;
    };
    // TITLELENGTH is taken from title1.size(), so it stays equal to the text; 29 characters.
    const QString title1 = QStringLiteral("Welcome to the site test page");   // 29 characters
    w.insertUrl(page(1, "http://site.test/", 200, "text/html",
                     {{"INTERNALLINKS", 3}, {"EXTERNALLINKS", 1}, {"METACOUNT", 3},
                      {"ROBOTS", QStringLiteral("index, follow")}, {"CANONICAL", QStringLiteral("http://site.test/\n\r")},
                      {"ENCODING", QStringLiteral("gzip")},
                      {"RAWHEADER", QStringLiteral("HTTP/1.1 200 OK\r\nset-cookie: a=b\r\n")},
                      {"TITLE", title1}, {"TITLELENGTH", int(title1.size())},
                      {"DESCRIPTION", QStringLiteral("A page")}, {"DESCRIPTIONLENGTH", 6},
                      {"KEYWORDS", QStringLiteral("a,b,c")}, {"KEYWORDSLENGTH", 5}, {"KEYWORDSCOUNT", 4},
                      {"URLH0COUNT", 1}, {"URLH1COUNT", 3}, {"URLH2COUNT", 1}, {"IMGCOUNT", 2},
                      {"CONTSIZE", 500}, {"CHARCOUNT", 400}, {"WORDCOUNT", 80}, {"DIFFERENTWORDCOUNT", 50},
                      {"CONTSRCRATIO", 12.5}, {"COMPSIZE", 4000}, {"STYLECNT", 2}, {"PINTEREST", 5},
                      {"LASTUPDATED", QDateTime(QDate(2024, 3, 1), QTime(10, 0))}}));
    w.insertUrl(page(2, "http://site.test/About", 200, "text/html",
                     {{"INTERNALLINKS", 1}, {"TITLE", QStringLiteral("Same Title")}, {"TITLELENGTH", 10},
                      {"URLH1COUNT", 1}, {"IMGCOUNT", 2}, {"FAULTYLINKS", 2}, {"CONTSIZE", 300},
                      {"REDIRECTLIST", QStringLiteral("http://site.test/About#|TCS|#GET#|TCS|#1#|TS|#\r\n")},
                      {"GOOGLEBOT", QStringLiteral("noindex")},
                      {"LASTUPDATED", QDateTime(QDate(2023, 1, 1), QTime(0, 0))}}));
    w.insertUrl(page(3, "http://site.test/contact", 200, "text/html",
                     {{"TITLE", QStringLiteral("same title")}, {"TITLELENGTH", 10},
                      {"LASTUPDATED", QDateTime(QDate(1899, 12, 30), QTime(0, 0))}}));
    w.insertUrl(page(4, "http://site.test/old", 301, "text/html"));
    w.insertUrl(page(5, "http://site.test/missing", 404, "text/html"));
    w.insertUrl(page(6, "http://site.test/early", 199, "text/html"));
    w.insertUrl(page(7, "http://site.test/broken", 599, "text/html"));
    w.insertUrl(page(8, "http://site.test/feed?format=RSS", 200, "application/rss+xml"));
    w.insertUrl(page(9, "http://other.test/", 200, "text/html", {{"LOCATION", 1}}));
    w.insertUrl(page(10, "http://site.test/img/logo.png", 200, "image/png"));
    w.insertUrl(page(11, "http://site.test/style.css", 200, "text/css"));
    w.insertUrl(page(12, "http://site.test/img/later.png", 0, "image/png", {{"STATUS", 0}}));
    // Without a TITLE value the title stays the empty default. LASTUPDATED is absent from the
    // defaults, so it stays NULL.
    w.insertUrl(page(13, "http://site.test/nodate", 200, "text/html", {{"TITLELENGTH", 0}}));
    w.insertUrl(page(14, "http://site.test/timeout", 904, "text/html"));

    // Headings: on page 1 "Welcome" twice and once as "WELCOME", a short H2 and a bare
    // H of 70 characters; page 2 has "Welcome" once.
    auto heading = [&w](int id, const char *url, const char *type, const QString &text) {
        // HSIZE is the text length, and HSRC rebuilds the tag in lower case: type "H2" and text
        // "Hi" give "<h2>Hi</h2>" with HSIZE 2, and the bare H row gets HSIZE 70.
        w.insert(QStringLiteral("HTagDetailTable"),
                 {{"ID", id}, {"HTAGURL", QString::fromLatin1(url)}, {"HTYPE", QString::fromLatin1(type)},
                  {"HCONTENT", text}, {"HSIZE", int(text.size())},
                  {"HSRC", QStringLiteral("<%1>%2</%1>").arg(QString::fromLatin1(type).toLower(), text)},
                  {"HTTPSTATUS", 200}, {"MIMETYPE", QStringLiteral("text/html")}});
    };
    heading(1, "http://site.test/", "H1", QStringLiteral("Welcome"));
    heading(1, "http://site.test/", "H1", QStringLiteral("Welcome"));
    heading(1, "http://site.test/", "H1", QStringLiteral("WELCOME"));
    heading(1, "http://site.test/", "H2", QStringLiteral("Hi"));
    heading(1, "http://site.test/", "H", QString(70, QLatin1Char('x')));
    heading(2, "http://site.test/About", "H1", QStringLiteral("Welcome"));

    // Images: (a) equal ALT and TITLE, (b) neither, (c) an empty alt= written in the
    // source, (d) a long ALT and no TITLE.
    auto image = [&w](int id, const char *url, const char *source, const char *alt, const char *title) {
        // The size columns are byte lengths: "Logo" gives 4, an empty attribute gives 0, and the
        // long ALT gives 30. Cases (b) and (c) store the same empty values and differ only in
        // IMGSOURCE.
        w.insert(QStringLiteral("IMGTagDetailTable"),
                 {{"ID", id}, {"IMGTAGURL", QString::fromLatin1(url)}, {"IMGSOURCE", QString::fromLatin1(source)},
                  {"IMGALT", QString::fromLatin1(alt)}, {"IMGTITLE", QString::fromLatin1(title)},
                  {"IMGSRC", QStringLiteral("img.png")}, {"IMGWIDTH", QString()}, {"IMGHEIGHT", QString()},
                  {"IMGTITLESIZE", int(qstrlen(title))}, {"IMGALTSIZE", int(qstrlen(alt))},
                  {"IMGLANG", QString()}, {"HTTPSTATUS", 200}, {"MIMETYPE", QStringLiteral("text/html")}});
    };
    image(1, "http://site.test/", "<img src=\"logo.png\" alt=\"Logo\" title=\"Logo\">", "Logo", "Logo");
    image(1, "http://site.test/", "<img src=\"a.png\">", "", "");
    image(2, "http://site.test/About", "<img src=\"b.png\" alt=\"\">", "", "");
    image(2, "http://site.test/About", "<img src=\"c.png\" alt=\"A long enough alternative text\">",
          "A long enough alternative text", "");

    // These two rows belong to page 2, matching its FAULTYLINKS value of 2.
    w.insert(QStringLiteral("FaultyURLTable"), {{"PARENTURL", QStringLiteral("http://site.test/About")},
                                                {"EXTRACTEDURL", QStringLiteral("http://")},
                                                {"EXTRACTEDURLSOURCE", QStringLiteral("<a href=\"http://\">")}});
    w.insert(QStringLiteral("FaultyURLTable"), {{"PARENTURL", QStringLiteral("http://site.test/About")},
                                                {"EXTRACTEDURL", QStringLiteral("javascript:")},
                                                {"EXTRACTEDURLSOURCE", QStringLiteral("<a href=\"javascript:\">")}});
    w.insert(QStringLiteral("DomainTable"),
             {{"DOMAINURL", QStringLiteral("http://site.test/")}, {"HTTPSTATUS", 200},
              {"HOST", QStringLiteral("site.test")}, {"PROTOCOL", QStringLiteral("http")},
              {"ROBOTSTXT", QStringLiteral("User-agent: *\nDisallow: /private\nDisallow: /Admin\nAllow: /public\n")},
              {"HUMANSTXT", QStringLiteral("/* TEAM */")}, {"REVERSEDNSLOOKUP", QStringLiteral("domain: site.test")},
              {"FAVICONFILE", QString()}, {"MOBILEICONFILE", QString()}});
    // The exclude and include rows match the Disallow and Allow lines of the ROBOTSTXT above, each
    // with one sample URL.
    w.insert(QStringLiteral("RobotsExcludeListTable"),
             {{"ORIGROBOTSENTRY", QStringLiteral("Disallow: /private")}, {"PREPAREDEXCLUDELISTITEM", QStringLiteral("/private")}});
    w.insert(QStringLiteral("RobotsExcludeListTable"),
             {{"ORIGROBOTSENTRY", QStringLiteral("Disallow: /Admin")}, {"PREPAREDEXCLUDELISTITEM", QStringLiteral("/Admin")}});
    w.insert(QStringLiteral("RobotsExcludedURLsTable"), {{"EXCLUDEDURL", QStringLiteral("http://site.test/private/x")}});
    w.insert(QStringLiteral("RobotsIncludeListTable"),
             {{"ORIGROBOTSENTRY", QStringLiteral("Allow: /public")}, {"PREPAREDINCLUDELISTITEM", QStringLiteral("/public")}});
    w.insert(QStringLiteral("RobotsIncludedURLsTable"), {{"INCLUDEDURL", QStringLiteral("http://site.test/public/y")}});
    // The whole designed crawl is written in a single transaction.
    w.commit();
}

void buildLargeCrawl(const QString &path, int urls)
{
    createResultDatabase(path);
    Writer w(path);
    static const char *const kMimes[] = {"text/html", "text/html", "text/html", "image/png", "text/css"};
    static const int kStatus[] = {200, 200, 200, 301, 404, 200, 500};
    for (int i = 1; i <= urls; ++i) {
        // Mixed letter case and a scattered order, so sorting has work to do.
        const QString url = QStringLiteral("https://www.example.test/%1/Page-%2.html")
                                .arg((i * 7919) % 1000, 3, 10, QLatin1Char('0'))
                                .arg(i % 3 ? QStringLiteral("a%1").arg(i) : QStringLiteral("B%1").arg(i));
        // Each tenth URL is external, and status and MIME type cycle with i % 7 and i % 5.
        w.insertUrl({{"ID", i}, {"URL", url}, {"STATUS", 2}, {"LOCATION", i % 10 == 0 ? 1 : 0},
                     {"HTTPSTATUS", kStatus[i % 7]}, {"MIMETYPE", QString::fromLatin1(kMimes[i % 5])},
                     {"INTERNALLINKS", i % 13}, {"EXTERNALLINKS", i % 3}, {"URLLENGTH", int(url.size())},
                     {"TITLE", QStringLiteral("Title of page %1").arg(i)}, {"TITLELENGTH", 14 + (i > 9) + (i > 99)}});
        // Commits every 5000 rows, so a large crawl is split over several transactions; the final
        // commit covers the remainder.
        if (i % 5000 == 0)
            w.commit();
    }
    w.commit();
}

} // namespace ovl::fixture
