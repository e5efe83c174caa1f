// The source and log viewer: live fetches from pages served on 127.0.0.1, the stored
// source of a Firebird fixture, file mode, the title rule and saving.
#include "texts/texts.h"

#include "tools/source_viewer/folding_editor.h"
#include "tools/source_viewer/frm_source_code_editor.h"

#include "support/loopback_server.h"
#include "support/temp_database.h"

#include <QAction>
#include <QCoreApplication>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QUrl>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QRegularExpression>
#include <QTextBlock>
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
    // The loop pumps events in 20 ms slices so the fetch's replies reach this thread, and stops
    // after 30 seconds so a fetch that never ends fails the assertion below instead of hanging the
    // test.
    while (viewer.IsFetching() && clock.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // ASSERT_FALSE in a void helper only returns from the helper, so the calling test keeps
    // running and its later expectations see whatever text the viewer holds by then.
    ASSERT_FALSE(viewer.IsFetching());
}

} // namespace

TEST(SourceViewer, StylerFollowsTheFirstMarkAnywhereInTheName)
{
    // Each case traces the first-mark rule. "shop.pl/about.html" gives Perl because ".pl" in the
    // host comes before ".html". "data.json" gives JS because ".js" is the start of ".json".
    // ".Css" shows that case is ignored. The query's ".js" wins over ".php", so ".php" is not
    // taken as a mark here. A name with no mark, like the bare host, falls back to HTML.
    const std::pair<const char *, SourceStyler> cases[] = {
        {"http://a.example/data.json", SourceStyler::JS},
        {"http://a.example/index.php?load=app.js", SourceStyler::JS},
        {"http://a.example/style.Css", SourceStyler::CSS},
        {"http://a.example/page.xhtml", SourceStyler::HTML},
        {"http://shop.pl/about.html", SourceStyler::Perl},
        {"sitemap.xml", SourceStyler::XML},
        {"http://a.example/", SourceStyler::HTML},
    };
    // Streaming the name into the failure message shows which input went wrong.
    for (const auto &[name, styler] : cases)
        EXPECT_EQ(StylerForName(QString::fromLatin1(name)), styler) << name;
}

TEST(SourceViewer, LiveFetchDecodesTheCharsetAndFollowsRedirectsWithCookies)
{
    ApplyEnglishTexts();
    LoopbackServer server;
    // The 302 reply sets a cookie. "/page" sends the accented body only when the cookie comes
    // back, so the right text proves the cookie survived the redirect.
    ScriptedResponse first = ScriptedResponse::redirect(302, "/page");
    first.headers.push_back({"Set-Cookie", "session=abc; Path=/"});
    server.route("/start", first);
    server.route("/page", [](const LoggedRequest &r) {
        ScriptedResponse page;
        // Under the declared ISO-8859-1 charset the bytes FC and DF are ü and ß. They come out as
        // those letters only if the viewer decodes by the header and not as UTF-8.
        page.contentType = "text/html; charset=ISO-8859-1";
        // The literal is split after "\xDF" because a hex escape otherwise runs on into the
        // following "e" and swallows it.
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
    // The title carries the starting URL, not the "/page" the redirect led to.
    EXPECT_EQ(viewer.title(), QStringLiteral("Source code editor - ") + server.url(QStringLiteral("/start")));
    // at(0) throws if no request reached "/page"; the agent set above must travel on the
    // redirected request too.
    EXPECT_EQ(server.requestsFor("/page").at(0).header("User-Agent"), "Tenvoric SEO Software");

    TfrmSourceCodeEditor other;
    other.LoadSource(server.url(QStringLiteral("/missing")), true);
    waitForFetch(other);
    // The 404 reply has the body "gone", and it must not appear.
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
        // Row 4 holds a text blob with a non-ASCII character, bound as parameter S. The connection
        // object is destroyed at the closing brace, before the viewer opens the database.
        c.executeAutoCommit(QStringLiteral("INSERT INTO URLTable (ID, URL, URLSOURCE) VALUES (4, 'u', :S)"),
                            {{QStringLiteral("S"), QStringLiteral("body { color: r\u00f6t; }")}});
    }
    TfrmSourceCodeEditor viewer;
    viewer.databaseUser = QStringLiteral("SYSDBA");
    viewer.LoadDBSource(QStringLiteral("http://a.example/site.css"), 4, database.path());
    EXPECT_EQ(viewer.text(), QStringLiteral("body { color: r\u00f6t; }"));
    // The styler follows the URL passed in (".css"), not the stored text.
    EXPECT_EQ(viewer.styler(), SourceStyler::CSS);

    TfrmSourceCodeEditor empty;
    empty.databaseUser = QStringLiteral("SYSDBA");
    // No row has ID 99, so the text stays empty while the title is still built from the URL.
    empty.LoadDBSource(QStringLiteral("http://a.example/"), 99, database.path());
    EXPECT_TRUE(empty.text().isEmpty());
    EXPECT_EQ(empty.title(), QStringLiteral("Source code editor - http://a.example/"));
    // Switching the language keeps the pattern.
    empty.SetLanguage(::lIdGerman);
    EXPECT_EQ(empty.title(), QStringLiteral("Quellcode Editor - http://a.example/"));
    // English is restored because later tests that do not set texts themselves would otherwise see
    // German.
    ApplyEnglishTexts();
}

TEST(SourceViewer, LogModeAndSaveAsWriteTrimmedUtf8Lines)
{
    ApplyEnglishTexts();
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("site_1.log"));
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The first line has a tab, trailing spaces and CR LF; the second ends in LF. Byte E4 is no
    // valid UTF-8, so it is read as Windows-1252.
    f.write("first\tline   \r\nzweite \xE4nderung\n");
    f.close();
    TfrmSourceCodeEditor viewer;
    viewer.ShowLOG(log);
    EXPECT_EQ(viewer.title(), QStringLiteral("LOG file viewer - site_1.log"));
    // The tab is shown as four spaces and the CR is dropped. Trailing spaces are still shown at
    // this point.
    EXPECT_EQ(viewer.text(), QStringLiteral("first    line   \nzweite \u00e4nderung\n"));
    // Log mode hides the second page of the pager and the load-from-file action.
    EXPECT_FALSE(viewer.tbpMainPager->isTabVisible(1));
    EXPECT_FALSE(viewer.action(QStringLiteral("acLoadFromFile"))->isVisible());

    const QString saved = dir.filePath(QStringLiteral("out.txt"));
    QString proposal, filter;
    // This hook replaces the save dialog. It records the proposed path and the filter and answers
    // with a fixed path.
    viewer.chooseSaveFile = [&](QWidget *, const QString &p, const QString &f) {
        proposal = p;
        filter = f;
        return saved;
    };
    viewer.acSaveAsExecute();
    EXPECT_EQ(proposal, log) << "the file shown is proposed";
    EXPECT_TRUE(filter.startsWith(QStringLiteral("*.* (*)")));
    QFile out(saved);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    // The file's own encoding (Windows-1252) and its first line end; no line is added.
    EXPECT_EQ(out.readAll(), QByteArray("first    line\r\nzweite \xE4nderung\r\n"));
    // Saving also trims the text held in the editor.
    EXPECT_EQ(viewer.text(), QStringLiteral("first    line\nzweite \u00e4nderung\n"));

    // A folder that does not exist: the message names the file and the system's reason
    // on a line of its own; the text stays.
    QStringList errors;
    // This hook collects messages instead of showing a dialog.
    viewer.showError = [&](QWidget *, const QString &m) { errors << m; };
    const QString bad = dir.filePath(QStringLiteral("no/such/folder/x.txt"));
    viewer.chooseSaveFile = [&](QWidget *, const QString &, const QString &) { return bad; };
    viewer.acSaveAsExecute();
    ASSERT_EQ(errors.size(), 1);
    const QString named = QStringLiteral("The following file could not be saved: ") + bad + QStringLiteral("\n");
    // Requiring more than the prefix proves the system's reason follows the newline.
    EXPECT_TRUE(errors[0].startsWith(named) && errors[0].size() > named.size()) << errors[0].toStdString();
}

TEST(SourceViewer, DroppedFilesReplaceTheTextTheLastOneStaying)
{
    QTemporaryDir dir;
    QList<QUrl> urls;
    // Each QFile is closed by its destructor at the end of its loop pass, so both files are
    // complete before the drop.
    for (const char *name : {"a.txt", "b.txt"}) {
        QFile f(dir.filePath(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("content of ") + name);
        urls << QUrl::fromLocalFile(f.fileName());
    }
    TfrmSourceCodeEditor viewer;
    viewer.ShowSource(QStringLiteral("old"), QStringLiteral("http://a.example/x.css"));
    // Each dropped file replaces the text in turn, so only the last one's content remains.
    viewer.dropFiles(urls);
    EXPECT_EQ(viewer.text(), QStringLiteral("content of b.txt"));
    // The styler set from ".css" by ShowSource is not changed by the ".txt" names.
    EXPECT_EQ(viewer.styler(), SourceStyler::CSS) << "the styler stays";
}

// A file is saved back as it came: its encoding, its byte-order mark and its line ends.
TEST(SourceViewer, SaveKeepsTheFilesEncodingAndLineEnds)
{
    QTemporaryDir dir;
    struct Case
    {
        const char *name;
        QByteArray bytes;
        QByteArray saved;   // after Save as, unchanged text
    };
    // The FF FE mark is followed by 'a', LF, 'ü', LF as two-byte units, low byte first. The
    // lengths are given because the embedded NUL bytes would end a C-string early.
    const QByteArray utf16le = QByteArray("\xFF\xFE", 2) + QByteArray("a\0\n\0\xFC\0\n\0", 8);
    // The FE FF mark is followed by the same text, high byte first, with CR LF line ends.
    const QByteArray utf16be = QByteArray("\xFE\xFF", 2) + QByteArray("\0a\0\r\0\n\0\xFC\0\r\0\n", 12);
    // Every case except one must come back byte for byte. A file with no final line end gets the
    // file's own line end appended.
    const Case cases[] = {
        {"UTF-16 LE, LF", utf16le, utf16le},
        {"UTF-16 BE, CR LF", utf16be, utf16be},
        {"UTF-8 with mark, LF", "\xEF\xBB\xBF" "a\n\xC3\xBC\n", "\xEF\xBB\xBF" "a\n\xC3\xBC\n"},
        {"UTF-8, CR", "a\r\xC3\xBC\r", "a\r\xC3\xBC\r"},
        {"no final line end", "a\nb", "a\nb\n"},
        {"Windows-1252, LF", "a\n\xFC\n", "a\n\xFC\n"},
    };
    for (const Case &c : cases) {
        // SCOPED_TRACE labels any failure in this pass with the case name.
        SCOPED_TRACE(c.name);
        const QString in = dir.filePath(QStringLiteral("in.txt")), out = dir.filePath(QStringLiteral("out.txt"));
        QFile f(in);
        // Truncate matters because the same path is reused: a shorter case must not keep the tail
        // of a longer earlier one.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        f.close();
        TfrmSourceCodeEditor viewer;
        viewer.ShowLOG(in);
        viewer.chooseSaveFile = [&](QWidget *, const QString &, const QString &) { return out; };
        viewer.acSaveAsExecute();
        QFile saved(out);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        EXPECT_EQ(saved.readAll(), c.saved);
    }
    // Text that Windows-1252 cannot hold is not lost: it goes out as UTF-8 with its mark.
    EXPECT_EQ(EncodeSavedText(QStringLiteral("\u65e5"), TextEncoding::Windows1252, LineEnd::LF),
              QByteArray("\xEF\xBB\xBF\xE6\x97\xA5\n"));
}

TEST(SourceViewer, SaveAsProposesThePagesNameAndType)
{
    ApplyEnglishTexts();
    struct Case
    {
        const char *url, *name, *firstType;
    };
    // The query string is dropped from the proposed name, and a bare host becomes "index.html". A
    // path with no extension gets ".html", and the first filter entry follows the type.
    const Case cases[] = {
        {"http://a.example/dir/page.php?x=1", "page.php", "PHP (*.php)"},
        {"http://a.example/", "index.html", "HTML (*.htm *.html)"},
        {"http://a.example/style.css", "style.css", "CSS (*.css)"},
        {"http://a.example/about", "about.html", "HTML (*.htm *.html)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.url);
        TfrmSourceCodeEditor viewer;
        viewer.ShowSource(QStringLiteral("x"), QString::fromLatin1(c.url));
        // ShowSource and SourceString carry the same URL, so the result does not depend on which
        // one the proposal reads.
        viewer.SourceString = QString::fromLatin1(c.url);
        QString proposal, filter;
        viewer.chooseSaveFile = [&](QWidget *, const QString &p, const QString &f) {
            proposal = p;
            filter = f;
            return QString();   // cancelled: nothing is written
        };
        viewer.acSaveAsExecute();
        EXPECT_EQ(QFileInfo(proposal).fileName(), QString::fromLatin1(c.name));
        EXPECT_TRUE(filter.startsWith(QString::fromLatin1(c.firstType))) << filter.toStdString();
    }
}

// In replaceAll and replaceNext the third argument is case sensitivity and the fourth is whole
// words, judging by the counts these calls must give.
TEST(SourceViewer, ReplaceHonoursItsOptionsAndReplacesAll)
{
    TfrmSourceCodeEditor viewer;
    const QString text = QStringLiteral("Cat cat category cat.");
    viewer.ShowSource(text, QStringLiteral("http://a.example/t.txt"));
    // Case and whole words: only the two lower-case whole words.
    EXPECT_EQ(viewer.replaceAll(QStringLiteral("cat"), QStringLiteral("dog"), true, true), 2);
    EXPECT_EQ(viewer.text(), QStringLiteral("Cat dog category dog."));
    // One undo step takes all of it back.
    viewer.SourceEditor->undo();
    EXPECT_EQ(viewer.text(), text);
    // Without either option all four "cat"s match, "Cat" and the one inside "category" included,
    // which gives "dogegory".
    EXPECT_EQ(viewer.replaceAll(QStringLiteral("cat"), QStringLiteral("dog"), false, false), 4);
    EXPECT_EQ(viewer.text(), QStringLiteral("dog dog dogegory dog."));
    // This undo restores the original text before the one-at-a-time steps.
    viewer.SourceEditor->undo();
    // Replace: one at a time from the caret, the next match then selected.
    viewer.SourceEditor->moveCursor(QTextCursor::Start);
    // Ignoring case with whole words only, "CAT" first matches "Cat" at the caret. After the
    // replace the next whole "cat" is selected.
    EXPECT_TRUE(viewer.replaceNext(QStringLiteral("CAT"), QStringLiteral("X"), false, true));
    EXPECT_EQ(viewer.text(), QStringLiteral("X cat category cat."));
    EXPECT_EQ(viewer.SourceEditor->textCursor().selectedText(), QStringLiteral("cat"));
    EXPECT_TRUE(viewer.replaceNext(QStringLiteral("CAT"), QStringLiteral("X"), false, true));
    EXPECT_TRUE(viewer.replaceNext(QStringLiteral("CAT"), QStringLiteral("X"), false, true));
    EXPECT_EQ(viewer.text(), QStringLiteral("X X category X."));
    // "category" is excluded as a whole word, so no match is left and the call reports false.
    EXPECT_FALSE(viewer.replaceNext(QStringLiteral("CAT"), QStringLiteral("X"), false, true));
}

TEST(SourceViewer, PrintsToTheChosenPrinterAndHidesFtpInSitemapMode)
{
    ApplyEnglishTexts();
    QTemporaryDir dir;
    const QString sitemap = dir.filePath(QStringLiteral("sitemap.xml"));
    QFile f(sitemap);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Three hundred lines: a legible size fits well under a hundred of them on a page.
    f.write("<?xml version=\"1.0\"?>\n<urlset>\n");
    // The file has three hundred entries plus three more lines, 303 in all.
    for (int i = 0; i < 300; ++i)
        f.write(QStringLiteral("  <url><loc>http://a.example/%1</loc></url>\n").arg(i).toUtf8());
    f.write("</urlset>\n");
    f.close();
    TfrmSourceCodeEditor viewer;
    viewer.ShowSitemap(2, sitemap);
    for (const char *name : {"acTransferToFTP", "acFTPConnectionManager"})
        EXPECT_FALSE(viewer.action(QString::fromLatin1(name))->isVisible()) << name;
    EXPECT_TRUE(viewer.action(QStringLiteral("acPrint"))->isEnabled());
    EXPECT_TRUE(viewer.action(QStringLiteral("acPrintOptions"))->isEnabled());

    const QString pdf = dir.filePath(QStringLiteral("printed.pdf"));
    int asked = 0;
    // One hook serves both actions. With setup true (print options) it only confirms; otherwise it
    // sends the output to a PDF file.
    viewer.choosePrinter = [&](QWidget *, QPrinter &printer, bool setup) {
        ++asked;
        if (setup)
            return true;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    };
    viewer.action(QStringLiteral("acPrintOptions"))->trigger();
    EXPECT_FALSE(QFile::exists(pdf)) << "the printer set-up prints nothing";
    viewer.action(QStringLiteral("acPrint"))->trigger();
    // Each trigger asks exactly once.
    EXPECT_EQ(asked, 2);
    QFile printed(pdf);
    ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
    const QByteArray bytes = printed.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    // Latin-1 maps every byte to one character. "\b" stops "/Pages" from being counted, so only
    // page objects are counted.
    const qsizetype pages = QString::fromLatin1(bytes).count(QRegularExpression(QStringLiteral("/Type\\s*/Page\\b")));
    // 303 lines at fewer than a hundred per page need at least four pages.
    EXPECT_GE(pages, 4) << "the text printed too small to read";
    // A cancelled print dialog prints nothing.
    QFile::remove(pdf);
    // Returning false stands for a cancelled dialog.
    viewer.choosePrinter = [](QWidget *, QPrinter &, bool) { return false; };
    viewer.action(QStringLiteral("acPrint"))->trigger();
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST(SourceViewer, HelpOpensThePageOfTheLanguage)
{
    TfrmSourceCodeEditor viewer;
    viewer.helpBase = QStringLiteral("https://maker.test/");
    QStringList opened;
    // Opened URLs are recorded instead of launched.
    viewer.openUrl = [&](const QString &url) { opened << url; };
    viewer.SetLanguage(::lIdGerman);
    viewer.btnHelpClick();
    viewer.SetLanguage(::lIdEnglish);
    viewer.btnHelpClick();
    // The German page comes first, then the English one. Each path is appended to the base set
    // above.
    EXPECT_EQ(opened, (QStringList{QStringLiteral("https://maker.test/de/produkte/Lumbrisk/Lumbrisk-online-hilfe"),
                                   QStringLiteral("https://maker.test/en/products/Lumbrisk/Lumbrisk-online-help")}));
}

TEST(SourceViewer, CodeFoldingHidesAndShowsARegionsLines)
{
    const QString page = QStringLiteral("<html>\n<head>\n<title>T</title>\n</head>\n<body>\n<p>a</p>\n"
                                        "<script>\nif (x) {\n  y();\n}\n</script>\n</body>\n</html>\n");
    // Blocks are numbered from 0: html 0–12, head 1–3, body 4–11, script 6–10. The one-line title
    // is no region.
    const QVector<FoldRegion> regions = FindFoldRegions(page, SourceStyler::HTML);
    QStringList found;
    for (const FoldRegion &r : regions)
        found << QStringLiteral("%1-%2").arg(r.firstBlock).arg(r.lastBlock);
    // html, head, body, script; the braces inside the script are no page region.
    EXPECT_EQ(found, (QStringList{"0-12", "1-3", "4-11", "6-10"}));
    // Under JS, "a" spans 0–3 and the nested "b" spans 1–2. "c { }" opens and closes on one line,
    // so it is not counted.
    const QVector<FoldRegion> js = FindFoldRegions(QStringLiteral("a {\n b {\n }\n}\nc { }\n"), SourceStyler::JS);
    ASSERT_EQ(js.size(), 2);
    EXPECT_EQ(js[0].firstBlock, 0);
    EXPECT_EQ(js[0].lastBlock, 3);

    TfrmSourceCodeEditor viewer;
    viewer.ShowSource(page, QStringLiteral("http://a.example/index.html"));
    // The static_cast relies on the viewer's editor being a FoldingEditor.
    auto *editor = static_cast<FoldingEditor *>(viewer.SourceEditor);
    EXPECT_EQ(editor->foldRegions().size(), 4);
    auto visible = [&](int block) { return editor->document()->findBlockByNumber(block).isVisible(); };
    // Folding body keeps its first line visible, hides blocks 5–11 and leaves 12 shown.
    ASSERT_TRUE(editor->toggleFold(4));   // body
    EXPECT_TRUE(editor->isFolded(4));
    EXPECT_TRUE(visible(4));
    for (int b = 5; b <= 11; ++b)
        EXPECT_FALSE(visible(b)) << b;
    EXPECT_TRUE(visible(12));
    // Block 5 lies inside body, but no region begins there.
    EXPECT_FALSE(editor->toggleFold(5)) << "no region starts there";
    ASSERT_TRUE(editor->toggleFold(4));
    for (int b = 5; b <= 11; ++b)
        EXPECT_TRUE(visible(b)) << b;
    // An edit shows every line again and finds the regions anew.
    editor->toggleFold(1);
    EXPECT_FALSE(visible(2));
    // The appended comment is an edit. The regions are found again, still four because a comment
    // adds none, and folded head lines reappear.
    editor->appendPlainText(QStringLiteral("<!-- end -->"));
    EXPECT_EQ(editor->foldRegions().size(), 4);
    EXPECT_TRUE(visible(2));
}
