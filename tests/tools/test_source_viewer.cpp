// The source and log viewer: live fetches from pages served on 127.0.0.1, the stored
// source of a Firebird fixture, file mode, the title rule and saving.
#include "texts/texts.h"

#include "tools/source_viewer/frm_source_code_editor.h"

#include "support/loopback_server.h"
#include "support/temp_database.h"

#include <QAction>
#include <QCoreApplication>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QUrl>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <gtest/gtest.h>

using namespace ovl;
using namespace ovl::test;

namespace {

// The live fetch hands its text back through the event loop.
void waitForFetch(TfrmSourceCodeEditor &viewer)
{
    QElapsedTimer clock;
    clock.start();
    while (viewer.IsFetching() && clock.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_FALSE(viewer.IsFetching());
}

} // namespace

TEST(SourceViewer, StylerFollowsTheFirstMarkAnywhereInTheName)
{
    const std::pair<const char *, SourceStyler> cases[] = {
        {"http://a.example/data.json", SourceStyler::JS},
        {"http://a.example/index.php?load=app.js", SourceStyler::JS},
        {"http://a.example/style.Css", SourceStyler::CSS},
        {"http://a.example/page.xhtml", SourceStyler::HTML},
        {"http://shop.pl/about.html", SourceStyler::Perl},
        {"sitemap.xml", SourceStyler::XML},
        {"http://a.example/", SourceStyler::HTML},
    };
    for (const auto &[name, styler] : cases)
        EXPECT_EQ(StylerForName(QString::fromLatin1(name)), styler) << name;
}

TEST(SourceViewer, LiveFetchDecodesTheCharsetAndFollowsRedirectsWithCookies)
{
    ApplyEnglishTexts();
    LoopbackServer server;
    ScriptedResponse first = ScriptedResponse::redirect(302, "/page");
    first.headers.push_back({"Set-Cookie", "session=abc; Path=/"});
    server.route("/start", first);
    server.route("/page", [](const LoggedRequest &r) {
        ScriptedResponse page;
        page.contentType = "text/html; charset=ISO-8859-1";
        page.body = r.header("Cookie") == "session=abc" ? QByteArray("<p>Gr\xFC\xDF" "e</p>") : QByteArray("no cookie");
        return page;
    });
    server.route("/missing", ScriptedResponse::text("gone", 404));

    TfrmSourceCodeEditor viewer;
    viewer.fetchOptions.userAgent = QStringLiteral("Tenvoric SEO Software");
    viewer.LoadSource(server.url(QStringLiteral("/start")), true);
    waitForFetch(viewer);
    EXPECT_EQ(viewer.text(), QStringLiteral("<p>Gr\u00fc\u00dfe</p>"));
    EXPECT_EQ(viewer.styler(), SourceStyler::HTML);
    EXPECT_EQ(viewer.title(), QStringLiteral("Source code editor - ") + server.url(QStringLiteral("/start")));
    EXPECT_EQ(server.requestsFor("/page").at(0).header("User-Agent"), "Tenvoric SEO Software");

    TfrmSourceCodeEditor other;
    other.LoadSource(server.url(QStringLiteral("/missing")), true);
    waitForFetch(other);
    EXPECT_TRUE(other.text().isEmpty()) << "an error status shows no body";
}

TEST(SourceViewer, StoredSourceOfAFixtureShowsAndMissingRowsLeaveItEmpty)
{
    ApplyEnglishTexts();
    TempDatabase database;
    {
        db::Connection c = database.connect();
        c.executeDdl(QStringLiteral("CREATE TABLE URLTable (ID BIGINT NOT NULL PRIMARY KEY, URL VARCHAR(200), "
                                    "LASTPING TIMESTAMP, URLSOURCE BLOB SUB_TYPE TEXT)"));
        c.executeAutoCommit(QStringLiteral("INSERT INTO URLTable (ID, URL, URLSOURCE) VALUES (4, 'u', :S)"),
                            {{QStringLiteral("S"), QStringLiteral("body { color: r\u00f6t; }")}});
    }
    TfrmSourceCodeEditor viewer;
    viewer.databaseUser = QStringLiteral("SYSDBA");
    viewer.LoadDBSource(QStringLiteral("http://a.example/site.css"), 4, database.path());
    EXPECT_EQ(viewer.text(), QStringLiteral("body { color: r\u00f6t; }"));
    EXPECT_EQ(viewer.styler(), SourceStyler::CSS);

    TfrmSourceCodeEditor empty;
    empty.databaseUser = QStringLiteral("SYSDBA");
    empty.LoadDBSource(QStringLiteral("http://a.example/"), 99, database.path());
    EXPECT_TRUE(empty.text().isEmpty());
    EXPECT_EQ(empty.title(), QStringLiteral("Source code editor - http://a.example/"));
    // Switching the language keeps the pattern.
    empty.SetLanguage(::lIdGerman);
    EXPECT_EQ(empty.title(), QStringLiteral("Quellcode Editor - http://a.example/"));
    ApplyEnglishTexts();
}

TEST(SourceViewer, LogModeAndSaveAsWriteTrimmedUtf8Lines)
{
    ApplyEnglishTexts();
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("site_1.log"));
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("first\tline   \r\nzweite \xE4nderung\n");
    f.close();
    TfrmSourceCodeEditor viewer;
    viewer.ShowLOG(log);
    EXPECT_EQ(viewer.title(), QStringLiteral("LOG file viewer - site_1.log"));
    EXPECT_EQ(viewer.text(), QStringLiteral("first    line   \nzweite \u00e4nderung\n"));
    EXPECT_FALSE(viewer.tbpMainPager->isTabVisible(1));
    EXPECT_FALSE(viewer.action(QStringLiteral("acLoadFromFile"))->isVisible());

    const QString saved = dir.filePath(QStringLiteral("out.txt"));
    viewer.chooseSaveFile = [&](QWidget *) { return saved; };
    viewer.acSaveAsExecute();
    QFile out(saved);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_EQ(out.readAll(), QByteArray("first    line\r\nzweite \xC3\xA4nderung\r\n\r\n"));
    EXPECT_EQ(viewer.text(), QStringLiteral("first    line\nzweite \u00e4nderung\n"));

    // A folder that does not exist: the message names the file; the text stays.
    QStringList errors;
    viewer.showError = [&](QWidget *, const QString &m) { errors << m; };
    const QString bad = dir.filePath(QStringLiteral("no/such/folder/x.txt"));
    viewer.chooseSaveFile = [&](QWidget *) { return bad; };
    viewer.acSaveAsExecute();
    EXPECT_EQ(errors, QStringList{QStringLiteral("The following file could not be saved: ") + bad});
}

TEST(SourceViewer, DroppedFilesReplaceTheTextTheLastOneStaying)
{
    QTemporaryDir dir;
    QList<QUrl> urls;
    for (const char *name : {"a.txt", "b.txt"}) {
        QFile f(dir.filePath(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("content of ") + name);
        urls << QUrl::fromLocalFile(f.fileName());
    }
    TfrmSourceCodeEditor viewer;
    viewer.ShowSource(QStringLiteral("old"), QStringLiteral("http://a.example/x.css"));
    viewer.dropFiles(urls);
    EXPECT_EQ(viewer.text(), QStringLiteral("content of b.txt"));
    EXPECT_EQ(viewer.styler(), SourceStyler::CSS) << "the styler stays";
}
