// The URL detail view on a result database with one HTML page, one picture and one
// other file: the trees of kinds, the stored list values, each page's values, loading
// off the window's thread, a cancel and a missing row. The picture comes from a
// server on 127.0.0.1.
#include "settings/global_routines.h"
#include "support/loopback_server.h"
#include "tests/analysis/result_fixture.h"
#include "texts/texts.h"
#include "views/source_highlighter.h"
#include "views/url_detail_view.h"
#include "views/url_details.h"
#include "views/view_texts.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QChartView>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPieSeries>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <thread>
#include <gtest/gtest.h>

using namespace ovl;
using namespace ovl::test;

namespace {

// Encodes a solid image of the given size as PNG bytes in memory, so the served picture has a
// known size (40 by 30 below) that the picture tests read back. Its ARGB32 format is what
// PictureAndFileTrees expects to see as 32 bits per pixel.
QByteArray pngOf(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    // The buffer writes straight into bytes, so the returned array holds the whole encoded file
    // once save has returned.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A title made of markup, 27 characters long (the TITLELENGTH stored below). The tests expect it
// back character for character from the reader, the field texts and the title edit, never as
// rendered HTML.
const char *const kTitle = "<script>alert('x')</script>";

// One HTML page (1), one picture (2), one PDF (3); page 3 refers to page 1, which
// links to 2, 3 and an id without a row.
class DetailFixture : public ::testing::Test
{
protected:
    // Runs once for the whole suite. The server must exist before the database is written, because
    // the page, picture and PDF rows store addresses that carry the server's port.
    static void SetUpTestSuite()
    {
        s_server = new LoopbackServer;
        // A real PNG body with an image content type, so a fetch of /pic.png decodes to 40 by 30.
        ScriptedResponse png = ScriptedResponse::text(pngOf(40, 30));
        png.contentType = "image/png";
        s_server->route("/pic.png", png);
        // The same picture held back for 20 s. ACancelEndsAPictureTransferAtOnce raises its cancel
        // after 300 ms and allows a 60 s read timeout, so only the cancel can end that transfer
        // early.
        ScriptedResponse slow = png;
        slow.delay = std::chrono::milliseconds(20000);
        s_server->route("/slow.png", slow);
        // The temporary directory owns the database file, and deleting it in TearDownTestSuite
        // removes that file.
        s_dir = new QTemporaryDir;
        s_file = s_dir->filePath(QStringLiteral("details.fdb"));
        fixture::createResultDatabase(s_file);
        fixture::Writer w(s_file);
        // Row 1 carries the values the page tests trace. The keywords hold a double space and an
        // empty entry that must vanish. The word list fills the A, Z, numbers and other-words
        // pages with counts 12, 5, 3, 2 and 1. EXTERNALLINKS -1 and this LASTUPDATED are both
        // expected to show as "-", and LINKLIST names ids 2, 3 and 99, of which 99 has no row.
        w.insertUrl({{"ID", 1}, {"URL", pageURL()}, {"MIMETYPE", "text/html"}, {"HTTPSTATUS", 200}, {"STATUS", 2},
                     {"LOCATION", 0}, {"URLLEVEL", 0}, {"TITLE", kTitle}, {"TITLELENGTH", 27}, {"TITLECOUNT", 1},
                     {"KEYWORDS", "apple,  zebra,,kiwi"}, {"KEYWORDSCOUNT", 3}, {"KEYWORDSLENGTH", 19},
                     {"KEYWORDSINTITLETAG", 1}, {"KEYWORDSINTITLETAGLIST", "apple#|TCS|#1#|TS|#"},
                     {"DIFFERENTWORDSLIST", "zebra#|TCS|#3#|TS|#apple#|TCS|#5#|TS|#Apfel#|TCS|#12#|TS|#"
                                            "9lives#|TCS|#1#|TS|#\u00fcber#|TCS|#2#|TS|#"},
                     {"CHARCOUNT", 60}, {"WORDCOUNT", 23}, {"DIFFERENTWORDCOUNT", 5},
                     {"CONNECTIONLIST", "Resolving host#|CES|#\r\nConnected#|CES|#\r\n"},
                     {"REDIRECTLIST", "http://127.0.0.1/new#|TCS|#GET#|TCS|#301#|TS|#\r\n"},
                     {"HTMLTAGDATA", "4#|DTCS|#<DIV>#|DTS|#\r\n1#|DTCS|#<P>#|DTS|#\r\n"},
                     {"CSSTAGDATA", "2#|DTCS|#COLOR#|DTS|#\r\n"},
                     {"LINKLIST", "2#|LS|#\r\n3#|LS|#\r\n99#|LS|#\r\n"},
                     {"URLH1COUNT", 3}, {"URLH2COUNT", 0}, {"ANALYSISTIME", 1500},
                     {"LASTUPDATED", QDateTime(QDate(1899, 12, 30), QTime(0, 0))}, {"CONTSRCRATIO", 12.345},
                     {"SRCSIZE", 2048}, {"CONTSIZE", 512}, {"INTERNALLINKS", 2}, {"EXTERNALLINKS", -1},
                     {"URLSOURCE", "<html><head><title>&lt;script&gt;</title></head><body>x</body></html>"},
                     {"URLCONTENT", "Plain <b>content</b>"}, {"RAWHEADER", "HTTP/1.1 200 OK\r\nServer: test"}});
        // The picture row holds only a few columns; its address is the live /pic.png route, so
        // reading it fetches real bytes.
        w.insertUrl({{"ID", 2}, {"URL", s_server->url("/pic.png")}, {"MIMETYPE", "image/png"}, {"HTTPSTATUS", 200}});
        // The PDF row supplies the 404 status and the "Report" title that the linked list of row 1
        // must pick up.
        w.insertUrl({{"ID", 3}, {"URL", s_server->url("/files/report.pdf")}, {"MIMETYPE", "application/pdf"},
                     {"HTTPSTATUS", 404}, {"TITLE", "Report"}});
        // Parent rows: page 3 refers to page 1, a parent id of 0 that the reader must skip, and
        // page 1 as the parent of the picture.
        w.insert(QStringLiteral("ParentURLTable"), {{"PID", 3}, {"URLID", 1}});
        w.insert(QStringLiteral("ParentURLTable"), {{"PID", 0}, {"URLID", 1}});
        w.insert(QStringLiteral("ParentURLTable"), {{"PID", 1}, {"URLID", 2}});
        w.insert(QStringLiteral("METATAGDETAILTable"),
                 {{"ID", 1}, {"METANAME", "description"}, {"METACONTENT", "<i>d</i>"}, {"METASRC", "<meta>"}});
        // The h2 row goes in before the h1 row, so finding "First" ahead of "Second" proves the
        // headings are ordered by type rather than by insertion. The row for id 3 proves only the
        // requested URL's headings are read.
        w.insert(QStringLiteral("HTAGDETAILTable"), {{"ID", 1}, {"HTYPE", "h2"}, {"HCONTENT", "Second"}, {"HSIZE", 6}});
        w.insert(QStringLiteral("HTAGDETAILTable"), {{"ID", 1}, {"HTYPE", "h1"}, {"HCONTENT", "First"}, {"HSIZE", 5}});
        w.insert(QStringLiteral("HTAGDETAILTable"), {{"ID", 3}, {"HTYPE", "h1"}, {"HCONTENT", "Other"}, {"HSIZE", 5}});
        // A single A tag and no LINK tag rows, so aTags has one entry and linkTags stays empty.
        w.insert(QStringLiteral("ATAGDETAILTable"), {{"ID", 1}, {"AHREF", "/a.html"}, {"ACONTENT", "A"}});
        // Everything must be committed before any test opens the file for reading.
        w.commit();
    }
    // Deleting the directory removes the database file; both pointers are reset so nothing refers
    // to the freed objects.
    static void TearDownTestSuite()
    {
        delete s_dir;
        delete s_server;
        s_dir = nullptr;
        s_server = nullptr;
    }
    // Built from the live server's address, so it is only usable between SetUpTestSuite and
    // TearDownTestSuite.
    static QString pageURL() { return s_server->url(QStringLiteral("/index.html")); }

    // English captions for every test, so texts such as "Link info" and "Analysed" match; TearDown
    // switches back to German afterwards.
    void SetUp() override { ApplyEnglishTexts(); }
    void TearDown() override { ApplyGermanTexts(); }

    // Builds a request against the suite's database. All five detail switches take the same value,
    // and the picture is fetched through FetchDetailPicture with default caps and the caller's
    // cancel flag.
    static TURLDetailsRequest request(qint64 id, const QString &url, const QString &mime, bool switches = true)
    {
        TURLDetailsRequest r;
        r.database = s_file;
        r.options.user = QStringLiteral("Tenvoric");
        r.id = id;
        r.url = url;
        r.mimeType = mime;
        r.switches = {switches, switches, switches, switches, switches};
        r.fetchPicture = [](const QString &u, const std::atomic<bool> *cancel) {
            return FetchDetailPicture(u, {}, cancel);
        };
        return r;
    }

    static LoopbackServer *s_server;
    static QTemporaryDir *s_dir;
    static QString s_file;
};
LoopbackServer *DetailFixture::s_server = nullptr;
QTemporaryDir *DetailFixture::s_dir = nullptr;
QString DetailFixture::s_file;

// The view in a window of its own, as the main window holds it.
struct ViewHost
{
    // The view puts its pages into pager, which lives inside host. The hooks report back into this
    // object: Switches is read at call time, so a test may change switches before it loads;
    // ShowInformation collects messages, and UpdateButtons counts its calls. The window is shown
    // at a fixed size so its widgets get laid out.
    ViewHost()
    {
        pager = new QStackedWidget(&host);
        view = std::make_unique<TURLDetailView>(&host, pager);
        // The lambdas capture this, so they are valid only while this ViewHost lives.
        view->Switches = [this] { return switches; };
        view->ShowInformation = [this](const QString &text) { messages << text; };
        view->UpdateButtons = [this] { ++buttonUpdates; };
        host.resize(1200, 800);
        host.show();
    }
    // Loads and waits for the outcome.
    TURLDetailView::LoadOutcome load(const TURLDetailsRequest &r, bool cancelAtOnce = false)
    {
        // Empty until loadFinished fires, which tells "no answer yet" apart from every real
        // outcome.
        std::optional<TURLDetailView::LoadOutcome> outcome;
        auto c = QObject::connect(view.get(), &TURLDetailView::loadFinished,
                                  [&](TURLDetailView::LoadOutcome o, const QString &) { outcome = o; });
        view->BuildDetailViewTree(DetailViewModeFor(r.mimeType, r.url));
        EXPECT_TRUE(view->Load(r, QStringLiteral("http://127.0.0.1/")));
        if (cancelAtOnce)
            view->CancelLoading();
        QElapsedTimer t;
        t.start();
        // The outcome is set only while events are processed here; each round waits at most 20 ms,
        // so the loop also notices the 30 s limit.
        while (!outcome && t.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // The slot captures the local outcome by reference, so it must be disconnected before this
        // frame ends.
        QObject::disconnect(c);
        EXPECT_FALSE(view->Loading());
        // After each load the first kind is put on screen, so tests start from the link-info page.
        view->ShowFirstKind();
        return outcome.value_or(TURLDetailView::LoadOutcome::Failed);
    }
    // Finds a child of the pager by object name. A missing widget fails the test but still returns
    // nullptr, so callers must cope with null.
    template <class T> T *get(const char *name) const
    {
        T *w = pager->findChild<T *>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // Reads a named control through the view; only labels and line edits are supported, and any
    // other type fails the test and yields an empty string.
    QString text(const char *name) const
    {
        QWidget *w = view->control(QLatin1String(name));
        if (auto *l = qobject_cast<QLabel *>(w))
            return l->text();
        if (auto *e = qobject_cast<QLineEdit *>(w))
            return e->text();
        ADD_FAILURE() << name;
        return {};
    }
    // Collects column c of every top-level row. When the list is missing, the loop never runs and
    // an empty list comes back after the failure from get.
    QStringList column(const char *list, int c = 0) const
    {
        QStringList out;
        auto *l = get<QTreeWidget>(list);
        for (int i = 0; l && i < l->topLevelItemCount(); ++i)
            out << l->topLevelItem(i)->text(c);
        return out;
    }
    // Matches tree nodes by caption in the current language, so it must be used with the same
    // texts the tree was captioned with; it yields nullptr when no node matches.
    QTreeWidgetItem *node(int kind) const
    {
        for (int i = 0; i < view->tvDetailsView->topLevelItemCount(); ++i)
            if (view->tvDetailsView->topLevelItem(i)->text(0) == GetStringFromID(kind, 1, nullptr))
                return view->tvDetailsView->topLevelItem(i);
        return nullptr;
    }

    // Declared before view, so the view is destroyed first, while host and its pager still exist.
    QWidget host;
    QStackedWidget *pager;
    std::unique_ptr<TURLDetailView> view;
    // All five switches are on unless a test turns one off before loading.
    TDetailSwitches switches{true, true, true, true, true};
    QStringList messages;
    int buttonUpdates = 0;
};

} // namespace

TEST(DetailTrees, KindsFollowTheMimeTypeAndSourceLanguageTheAddress)
{
    struct Case
    {
        const char *mime, *url;
        TDetailViewMode mode;
        size_t kinds;
    };
    for (const Case &c : {Case{"text/html", "http://h/", dvmContent, 22}, Case{"image/png", "http://h/a.png", dvmImage, 7},
                          Case{"application/pdf", "http://h/files/report.pdf", dvmFile, 6},
                          Case{"application/json", "http://h/api", dvmContent, 22},
                          Case{"application/xhtml+xml", "http://h/a.pdf", dvmContent, 22},
                          // Never answered (901) or not checked (ftp:): its link data only.
                          Case{"", "http://unreachable.invalid/", dvmFile, 6},
                          Case{"", "ftp://h/pub/file.txt", dvmFile, 6}}) {
        SCOPED_TRACE(c.mime);
        EXPECT_EQ(DetailViewModeFor(QLatin1String(c.mime), QLatin1String(c.url)), c.mode);
        EXPECT_EQ(DetailKindsOfMode(c.mode).size(), c.kinds);
        EXPECT_EQ(DetailKindsOfMode(c.mode).front(), udLinkInfo);
    }
    EXPECT_TRUE(DetailKindsOfMode(dvmNone).empty());

    // Here the address alone chooses the language: the query string of index.php?a=1 does not hide
    // the .php extension, and .json is coloured as JavaScript.
    const std::pair<const char *, SourceLanguage> languages[] = {
        {"http://h/data.json", SourceLanguage::JavaScript}, {"http://h/s/site.css", SourceLanguage::Css},
        {"http://h/dump.sql", SourceLanguage::Sql},         {"http://h/feed.xml", SourceLanguage::Xml},
        {"http://h/index.php?a=1", SourceLanguage::Php},     {"http://h/cgi/run.cgi", SourceLanguage::Perl},
        {"http://h/index.html", SourceLanguage::Html}};
    for (const auto &[url, language] : languages)
        EXPECT_EQ(SourceLanguageForURL(QLatin1String(url)), language) << url;
}

TEST(StoredLists, SeparatedValuesBecomeRows)
{
    // A log entry holding only a line break is dropped, so three separators yield two rows.
    EXPECT_EQ(ParseConnectionList(QStringLiteral("a#|CES|#\r\n#|CES|#b#|CES|#")), QStringList({"a", "b"}));
    // Rows end at #|TS|# and fields split at #|TCS|#; the second row has a single field and keeps
    // it as a one-item row.
    const auto redirects = ParseRedirectList(QStringLiteral("http://x/1#|TCS|#GET#|TCS|#301#|TS|#\r\nhttp://x/2#|TS|#"));
    ASSERT_EQ(redirects.size(), 2u);
    EXPECT_EQ(redirects[0], QStringList({"http://x/1", "GET", "301"}));
    EXPECT_EQ(redirects[1], QStringList({"http://x/2"}));
    // Stored as count then tag, but returned as tag then count, the order in which the usage lists
    // show them.
    const auto tags = ParseTagUsage(QStringLiteral("4#|DTCS|#<DIV>#|DTS|#\r\n1#|DTCS|#<P>#|DTS|#"));
    ASSERT_EQ(tags.size(), 2u);
    EXPECT_EQ(tags[0], QStringList({"<DIV>", "4"}));
    // Ids are 64-bit, so 9000000000 survives, while the entry "x" that is not a number is dropped.
    EXPECT_EQ(ParseLinkList(QStringLiteral("12#|LS|#\r\n9000000000#|LS|#\r\nx#|LS|#")),
              (std::vector<qint64>{12, 9000000000LL}));
    // The entry with an empty word and the entry "b" without a count are both dropped, which
    // leaves a and c, with c at index 1.
    const auto words = ParseWordCounts(QStringLiteral("a#|TCS|#2#|TS|##|TCS|#7#|TS|#b#|TS|#c#|TCS|#1#|TS|#"));
    ASSERT_EQ(words.size(), 2u);
    EXPECT_EQ(words[1].word, QStringLiteral("c"));
    // Leading blanks and empty entries go, but the trailing blank of "kiwi " stays.
    EXPECT_EQ(SplitKeywordsTag(QStringLiteral("apple,  zebra,,kiwi ")), QStringList({"apple", "zebra", "kiwi "}));
    // Case does not matter: both spellings land on page 25, the Z tab in the view test; a leading
    // digit goes to the numbers page and a non-ASCII letter to the other-words page.
    EXPECT_EQ(WordPageOf(QStringLiteral("Zoo")), 25);
    EXPECT_EQ(WordPageOf(QStringLiteral("zoo")), 25);
    EXPECT_EQ(WordPageOf(QStringLiteral("7up")), kWordPageNumbers);
    EXPECT_EQ(WordPageOf(QStringLiteral("\u00e4rger")), kWordPageOther);
}

TEST_F(DetailFixture, ReadsTheRowItsListsAndTheRelatedURLs)
{
    // Id 1 given and switches on, so every list and every related row is read.
    const TURLDetails d = ReadURLDetails(request(1, pageURL(), QStringLiteral("text/html")));
    ASSERT_TRUE(d.found);
    EXPECT_FALSE(d.cancelled);
    EXPECT_EQ(d.text("TITLE"), QLatin1String(kTitle));
    EXPECT_EQ(d.connectionLog, QStringList({"Resolving host", "Connected"}));
    ASSERT_EQ(d.redirects.size(), 1u);
    EXPECT_EQ(d.redirects[0][2], QStringLiteral("301"));
    ASSERT_EQ(d.htmlTags.size(), 2u);
    EXPECT_EQ(d.cssTags[0], QStringList({"COLOR", "2"}));
    // Linked: two rows completed, the id without a row keeps "-" everywhere.
    ASSERT_EQ(d.linkedURLs.size(), 3u);
    EXPECT_EQ(d.linkedURLs[0].columns[0], s_server->url("/pic.png"));
    EXPECT_EQ(d.linkedURLs[1].columns.mid(0, 4),
              QStringList({s_server->url("/files/report.pdf"), "404", "application/pdf", "Report"}));
    // The PDF row has no value for the fifth column, so it keeps "-".
    EXPECT_EQ(d.linkedURLs[1].columns[4], QStringLiteral("-"));
    EXPECT_EQ(d.linkedURLs[2].id, 99);
    EXPECT_EQ(d.linkedURLs[2].columns, QStringList(8, QStringLiteral("-")));
    // Referring: the parent with an id above 0 only.
    ASSERT_EQ(d.referringURLs.size(), 1u);
    EXPECT_EQ(d.referringURLs[0].id, 3);
    // Tag details of this URL only; headings by type.
    ASSERT_EQ(d.metaTags.size(), 1u);
    EXPECT_EQ(d.metaTags[0], QStringList({"description", "<i>d</i>", "<meta>"}));
    ASSERT_EQ(d.hTags.size(), 2u);
    EXPECT_EQ(d.hTags[0][1], QStringLiteral("First"));
    EXPECT_EQ(d.aTags.size(), 1u);
    EXPECT_TRUE(d.linkTags.empty());
    // From "apple,  zebra,,kiwi": the double space is trimmed and the empty entry skipped.
    EXPECT_EQ(d.urlKeywords, QStringList({"apple", "zebra", "kiwi"}));
    // All five entries of DIFFERENTWORDSLIST carry a word and a count, so none is dropped.
    EXPECT_EQ(d.words.size(), 5u);
}

TEST_F(DetailFixture, AddressLookupMissingRowSwitchesAndCancel)
{
    // By address: the row is found, but the referring list needs the id.
    const TURLDetails byURL = ReadURLDetails(request(-1, pageURL(), QStringLiteral("text/html")));
    ASSERT_TRUE(byURL.found);
    EXPECT_EQ(byURL.number("ID"), 1);
    EXPECT_TRUE(byURL.referringURLs.empty());
    EXPECT_FALSE(byURL.hTags.empty());

    // With an id given, a missing row is not found even though the address matches row 1.
    EXPECT_FALSE(ReadURLDetails(request(4242, pageURL(), QStringLiteral("text/html"))).found);
    EXPECT_FALSE(ReadURLDetails(request(-1, pageURL() + "x", QStringLiteral("text/html"))).found);

    // With every switch off, the three tag detail lists stay empty while the row itself is still
    // read.
    const TURLDetails off = ReadURLDetails(request(1, pageURL(), QStringLiteral("text/html"), false));
    EXPECT_TRUE(off.metaTags.empty() && off.hTags.empty() && off.aTags.empty());

    // A cancel during the redirection step: what came before stays, nothing after.
    std::atomic<bool> cancel{false};
    std::vector<int> steps;
    // The flag is raised inside the step-9 callback, and no later step is reported, so the reader
    // checks the flag before doing that step's work: the connection log from earlier is present,
    // the redirects are not.
    const TURLDetails cut = ReadURLDetails(request(1, pageURL(), QStringLiteral("text/html")), &cancel, [&](int step) {
        steps.push_back(step);
        if (step == 9)
            cancel = true;
    });
    EXPECT_TRUE(cut.cancelled);
    EXPECT_FALSE(cut.connectionLog.isEmpty());
    EXPECT_TRUE(cut.redirects.empty());
    EXPECT_TRUE(cut.words.empty() && cut.linkedURLs.empty() && cut.metaTags.empty());
    EXPECT_EQ(steps.back(), 9);

    // Every step reported once, in order, up to the last of the reading.
    steps.clear();
    ReadURLDetails(request(1, pageURL(), QStringLiteral("text/html")), nullptr, [&](int s) { steps.push_back(s); });
    // 25 reports running from 2 to 26 means 26 - 2 + 1 numbers, so none is skipped or repeated.
    ASSERT_EQ(steps.size(), 25u);
    EXPECT_EQ(steps.front(), 2);
    EXPECT_EQ(steps.back(), 26);
}

TEST_F(DetailFixture, PictureIsFetchedOverHttpWithinItsCaps)
{
    struct Case
    {
        QString url;
        TPictureFetchOptions options;
        bool loaded;
    };
    TPictureFetchOptions fewPixels;
    fewPixels.maxPixels = 100;
    TPictureFetchOptions fewBytes;
    fewBytes.maxBytes = 10;
    const QString pic = s_server->url("/pic.png");
    // 40 by 30 is 1200 pixels, above the 100-pixel cap; the PNG is larger than 10 bytes;
    // /missing.png has no route; and a file: address must not be read either. Only the uncapped
    // fetch from the live route loads.
    for (const Case &c : {Case{pic, {}, true}, Case{pic, fewPixels, false}, Case{pic, fewBytes, false},
                          Case{s_server->url("/missing.png"), {}, false},
                          Case{QStringLiteral("file:///etc/hostname"), {}, false}}) {
        SCOPED_TRACE(c.url.toStdString());
        const TDetailPicture p = FetchDetailPicture(c.url, c.options);
        // On a mismatch the fetch's error text is printed.
        EXPECT_EQ(p.loaded, c.loaded) << p.error.toStdString();
        if (c.loaded) {
            EXPECT_EQ(p.image.size(), QSize(40, 30));
        }
    }
}

TEST_F(DetailFixture, ACancelEndsAPictureTransferAtOnce)
{
    // A server that keeps the picture back far longer than the test runs.
    std::atomic<bool> cancel{false};
    // Raises the cancel after 300 ms from another thread while the fetch below blocks this one.
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        cancel = true;
    });
    TPictureFetchOptions patient;
    patient.readTimeoutMs = 60000;
    // Without the cancel the picture would arrive whole, late.
    const TDetailPicture p = FetchDetailPicture(s_server->url("/slow.png"), patient, &cancel);
    // Joined before the assertion and before cancel leaves scope, since the thread holds it by
    // reference.
    canceller.join();
    // Had the transfer run to its end, the picture would be loaded; an unloaded result shows that
    // the cancel ended it.
    EXPECT_FALSE(p.loaded);
}

TEST_F(DetailFixture, PageValuesAndCharts)
{
    // The C locale fixes the decimal point and digit grouping that the expected strings use; the
    // system locale is restored at the end.
    QLocale::setDefault(QLocale::c());
    const TURLDetails d = ReadURLDetails(request(1, pageURL(), QStringLiteral("text/html")));
    const QHash<QString, QString> f = DetailFieldTexts(d, QStringLiteral("http://127.0.0.1/"));
    // The analysis time shows a readable duration followed by the raw milliseconds.
    EXPECT_EQ(f["lblSiteAnalysisTime"], MillisecondsToText(1500) + QStringLiteral(" (1500 ms)"));
    EXPECT_EQ(f["lblLastUpdated"], QStringLiteral("-"));
    // CONTSRCRATIO 12.345 is expected with two decimals and a percent sign.
    EXPECT_EQ(f["lblContentSourceRatioValue"], QStringLiteral("12.35%"));
    EXPECT_EQ(f["lblHTTPStatus"], QStringLiteral("200"));
    EXPECT_EQ(f["lblInternalLinksCountLinkage"], QStringLiteral("2"));
    EXPECT_EQ(f["lblExternalLinksCount"], QStringLiteral("-"));
    EXPECT_EQ(f["lblSiteLocation"], QStringLiteral("Internal link"));
    EXPECT_EQ(f["lblSiteFeed"], QStringLiteral("No"));
    EXPECT_EQ(f["lblAnalysisStatusText"], QStringLiteral("Analysed"));
    // Only the parent with id 3 counts; the parent row with id 0 does not.
    EXPECT_EQ(f["lblReferingLinksCountLinkage"], QStringLiteral("1"));
    EXPECT_EQ(f["lblSourceCodeSizeCount"], FormatByteSize(2048) + QStringLiteral(" (2048 Byte(s))"));
    // Row 1 has no value for this field, so "-" appears.
    EXPECT_EQ(f["lblCompSizeCount"], QStringLiteral("-"));
    EXPECT_EQ(f["lblContentWordsCount"], QStringLiteral("23 words"));
    EXPECT_EQ(f["lblKeywordsLengthCount"], QStringLiteral("19 characters"));
    EXPECT_EQ(f["edTitleTag"], QLatin1String(kTitle));
    EXPECT_EQ(f["edRobots"], QStringLiteral("-"));
    EXPECT_EQ(f["lblImageURLWidthText"], QStringLiteral("-"));
    // The anchor carries the address as text, never as markup.
    EXPECT_EQ(DetailAnchor(QStringLiteral("http://h/?a=<b>")),
              QStringLiteral("<a href=\"http://h/?a=&lt;b&gt;\" target=\"_blank\">http://h/?a=&lt;b&gt;</a>"));

    // Four charts in a fixed order: links, shares, headings and a fourth one.
    const std::vector<TDetailChart> charts = DetailCharts(d);
    ASSERT_EQ(charts.size(), 4u);
    EXPECT_TRUE(charts[0].visible);   // links: 2 internal
    EXPECT_FALSE(charts[1].visible);  // no shares
    ASSERT_TRUE(charts[2].visible);   // headings: H1 3, H2 0
    // H1 3 and H2 0 give one slice, so a zero count adds no point.
    ASSERT_EQ(charts[2].points.size(), 1u);
    EXPECT_EQ(charts[2].points[0].label, TextId::txtH1Tags);
    EXPECT_TRUE(charts[3].visible);

    // Reading the picture row fetches the image from the live route through the request's
    // fetchPicture.
    const TURLDetails image = ReadURLDetails(request(2, s_server->url("/pic.png"), QStringLiteral("image/png")));
    ASSERT_TRUE(image.picture.loaded);
    // An empty root address makes the root-URL field show "-".
    const QHash<QString, QString> g = DetailFieldTexts(image, {});
    EXPECT_EQ(g["lblImageURLWidthText"], QStringLiteral("40 pixel"));
    EXPECT_EQ(g["lblImageURLHeightText"], QStringLiteral("30 pixel"));
    EXPECT_EQ(g["lblImageURLFileTypeText"], QStringLiteral("PNG - File"));
    EXPECT_EQ(g["lblSiteRootUrl"], QStringLiteral("-"));
    QLocale::setDefault(QLocale::system());
}

TEST_F(DetailFixture, ViewShowsEveryPageWithCrawledTextLiterally)
{
    ViewHost h;
    ASSERT_EQ(h.load(request(1, pageURL(), QStringLiteral("text/html"))), TURLDetailView::LoadOutcome::Shown);
    TURLDetailView &v = *h.view;
    // Content mode offers 22 kinds, as in DetailTrees.
    EXPECT_EQ(v.tvDetailsView->topLevelItemCount(), 22);
    EXPECT_EQ(v.CurrentDetailsView, int(udLinkInfo));
    EXPECT_EQ(v.DetailsPager->currentIndex(), int(udLinkInfo));
    EXPECT_EQ(v.lblDetailsViewTitle->text(), QStringLiteral("Link info"));
    // A title with markup shows as written.
    EXPECT_EQ(h.text("edTitleTag"), QLatin1String(kTitle));
    // The label shows its text as plain text, so stored markup is never rendered.
    EXPECT_EQ(h.get<QLabel>("lblHTTPStatus")->textFormat(), Qt::PlainText);
    EXPECT_EQ(v.SourceEditor->toPlainText(),
              QStringLiteral("<html><head><title>&lt;script&gt;</title></head><body>x</body></html>"));
    EXPECT_EQ(v.memoContent->toPlainText(), QStringLiteral("Plain <b>content</b>"));
    // The plain text edit stores each line as a block, so the stored \r\n comes back as \n.
    EXPECT_EQ(v.memoRawHeader->toPlainText(), QStringLiteral("HTTP/1.1 200 OK\nServer: test"));
    // Taken from SRCSIZE and CONTSIZE of row 1.
    EXPECT_EQ(v.tempSourceCodeSizeCount, 2048);
    EXPECT_EQ(v.tempContentSizeCount, 512);

    // Words by their first character, highest count first; pages without words hidden.
    EXPECT_EQ(h.column("lvAWords"), QStringList({"Apfel", "apple"}));
    EXPECT_EQ(h.column("lvZWords"), QStringList({"zebra"}));
    EXPECT_EQ(h.column("lvNumbers"), QStringList({"9lives"}));
    EXPECT_EQ(h.column("lvOtherWords"), QStringList({"\u00fcber"}));
    // The all-words list holds every word, ordered by count: 12, 5, 3, 2, 1.
    EXPECT_EQ(h.column("lvAllWords"), QStringList({"Apfel", "apple", "zebra", "\u00fcber", "9lives"}));
    EXPECT_FALSE(v.WordsPager->isTabVisible(1));   // B
    EXPECT_TRUE(v.WordsPager->isTabVisible(25));   // Z
    // Keywords in the tag's order; only the "found in" pages with rows shown.
    EXPECT_EQ(h.column("lvURLKeywords"), QStringList({"apple", "zebra", "kiwi"}));
    // From KEYWORDSINTITLETAGLIST, whose only entry is apple with a count of 1.
    EXPECT_EQ(h.column("lvKeywordsInTitleTag"), QStringList({"apple"}));
    EXPECT_TRUE(v.KeywordsPager->isTabVisible(1));
    EXPECT_FALSE(v.KeywordsPager->isTabVisible(2));

    EXPECT_EQ(h.column("lvConnecionStatusProtocol"), QStringList({"Resolving host", "Connected"}));
    EXPECT_EQ(h.column("lvHTMLTagUsage"), QStringList({"<DIV>", "<P>"}));
    EXPECT_EQ(h.column("lvHTMLTagUsage", 1), QStringList({"4", "1"}));
    // Status of each linked id: 200 for the picture, 404 for the PDF, and "-" for id 99, which has
    // no row.
    EXPECT_EQ(h.column("lvLinkedSites", 1), QStringList({"200", "404", "-"}));
    // Row 3 is the only parent with an id above 0, so its address is the only entry.
    EXPECT_EQ(h.column("lvParentURLs"), QStringList({s_server->url("/files/report.pdf")}));
    EXPECT_EQ(h.column("lvhTags", 1), QStringList({"First", "Second"}));
    EXPECT_EQ(h.column("lvMETATags", 1), QStringList({"<i>d</i>"}));

    // Charts: one heading level; no shares.
    auto *headings = h.get<QChartView>("ChartTagDistribution");
    ASSERT_FALSE(headings->isHidden());
    ASSERT_EQ(headings->chart()->series().size(), 1);
    EXPECT_EQ(static_cast<QPieSeries *>(headings->chart()->series()[0])->count(), 1);
    EXPECT_TRUE(h.get<QChartView>("ChartSocialMedia")->isHidden());

    // A header click sorts by that column, a second one reverses it.
    auto *all = h.get<QTreeWidget>("lvAllWords");
    // The first click sorts by text, ascending: the digit first, then Apfel before apple, since f
    // comes before p, and the non-ASCII word last.
    v.ListColumnClick(all, 0);
    EXPECT_EQ(h.column("lvAllWords"), QStringList({"9lives", "Apfel", "apple", "zebra", "\u00fcber"}));
    v.ListColumnClick(all, 0);
    EXPECT_EQ(h.column("lvAllWords").front(), QStringLiteral("\u00fcber"));
    // The count column sorts as numbers, so 12 comes after 5, not after 1 as text order would
    // place it.
    v.ListColumnClick(all, 1);
    EXPECT_EQ(h.column("lvAllWords", 1), QStringList({"1", "2", "3", "5", "12"}));
}

TEST_F(DetailFixture, PictureAndFileTrees)
{
    ViewHost h;
    ASSERT_EQ(h.load(request(2, s_server->url("/pic.png"), QStringLiteral("image/png"))),
              TURLDetailView::LoadOutcome::Shown);
    // Picture mode offers 7 kinds.
    EXPECT_EQ(h.view->tvDetailsView->topLevelItemCount(), 7);
    EXPECT_EQ(h.view->picture().size(), QSize(40, 30));
    EXPECT_FALSE(h.view->imgDetailView->pixmap().isNull());
    // The ARGB32 image from pngOf is expected to read back as 32 bits per pixel.
    EXPECT_EQ(h.text("lblImageURLColorDepthText"), QStringLiteral("32 bits per pixel"));

    ASSERT_EQ(h.load(request(3, s_server->url("/files/report.pdf"), QStringLiteral("application/pdf"))),
              TURLDetailView::LoadOutcome::Shown);
    // The second load replaces the picture of the first; a PDF gets 6 kinds and no image.
    EXPECT_EQ(h.view->tvDetailsView->topLevelItemCount(), 6);
    EXPECT_TRUE(h.view->picture().isNull());
    EXPECT_TRUE(h.view->imgDetailView->pixmap().isNull());
    EXPECT_EQ(h.text("lblHTTPStatus"), QStringLiteral("404"));
}

TEST_F(DetailFixture, MissingRowAndCancelLeaveNoValueOfTheEarlierURL)
{
    ViewHost h;
    ASSERT_EQ(h.load(request(1, pageURL(), QStringLiteral("text/html"))), TURLDetailView::LoadOutcome::Shown);
    ASSERT_FALSE(h.column("lvAllWords").isEmpty());

    // Checks that no value of row 1 is left after a load that shows nothing: the title edit is
    // empty, while labels fall back to "-".
    auto expectEmpty = [&] {
        EXPECT_EQ(h.text("edTitleTag"), QString());
        EXPECT_EQ(h.text("lblHTTPStatus"), QStringLiteral("-"));
        EXPECT_EQ(h.text("lblContentWordsCount"), QStringLiteral("-"));
        EXPECT_TRUE(h.column("lvAllWords").isEmpty());
        EXPECT_TRUE(h.column("lvLinkedSites").isEmpty());
        EXPECT_TRUE(h.view->SourceEditor->toPlainText().isEmpty());
        EXPECT_TRUE(h.get<QChartView>("ChartTagDistribution")->isHidden());
        EXPECT_EQ(h.view->tempSourceCodeSizeCount, 0);
    };
    // Id 4242 has no row although the address is that of row 1.
    EXPECT_EQ(h.load(request(4242, pageURL(), QStringLiteral("text/html"))), TURLDetailView::LoadOutcome::NotFound);
    expectEmpty();

    ASSERT_EQ(h.load(request(1, pageURL(), QStringLiteral("text/html"))), TURLDetailView::LoadOutcome::Shown);
    // Cancelled straight after Load starts, with row 1 already on screen from the previous load.
    EXPECT_EQ(h.load(request(1, pageURL(), QStringLiteral("text/html")), true), TURLDetailView::LoadOutcome::Cancelled);
    expectEmpty();
    // The view takes the next URL as usual.
    EXPECT_EQ(h.load(request(1, pageURL(), QStringLiteral("text/html"))), TURLDetailView::LoadOutcome::Shown);
    EXPECT_EQ(h.text("edTitleTag"), QLatin1String(kTitle));

    // A file that is no database fails without showing anything.
    TURLDetailsRequest broken = request(1, pageURL(), QStringLiteral("text/html"));
    // A path that does not exist inside the suite's directory.
    broken.database = s_dir->filePath(QStringLiteral("absent.fdb"));
    EXPECT_EQ(h.load(broken), TURLDetailView::LoadOutcome::Failed);
    expectEmpty();
}

TEST_F(DetailFixture, NodeClicksRefuseMissingDataAndRepeats)
{
    ViewHost h;
    // Turned off before loading, since the view reads switches through its hook.
    h.switches.ATags = false;
    ASSERT_EQ(h.load(request(1, pageURL(), QStringLiteral("text/html"))), TURLDetailView::LoadOutcome::Shown);
    TURLDetailView &v = *h.view;

    QTreeWidgetItem *aTags = h.node(udATags);
    ASSERT_NE(aTags, nullptr);
    // The A tags node, whose switch is off, is drawn in this colour. The LINK tags node has no
    // rows either but keeps the default brush, so the colour marks the switch, not the absence of
    // data.
    EXPECT_EQ(aTags->foreground(0).color(), QColor(0xD5, 0, 0));
    EXPECT_EQ(h.node(udLINKTags)->foreground(0).style(), Qt::NoBrush);
    // The click is refused: a message naming the <A> tag is shown, and the page stays where it
    // was.
    v.tvDetailsViewNodeClick(aTags);
    ASSERT_EQ(h.messages.size(), 1);
    EXPECT_TRUE(h.messages[0].contains(QLatin1String("<A>")));
    EXPECT_EQ(v.DetailsPager->currentIndex(), int(udLinkInfo));

    v.tvDetailsViewNodeClick(h.node(udSourceCode));
    EXPECT_EQ(v.DetailsPager->currentIndex(), int(udSourceCode));
    EXPECT_EQ(v.lblDetailsViewTitle->text(), QStringLiteral("Source code"));

    // The kind shown again does nothing, unless the URL report page is on screen.
    auto *report = new QWidget;
    v.DetailsPager->addWidget(report);
    v.pURLReportView = report;
    // The count of button updates before the click; an unchanged count shows the repeated click
    // did nothing.
    const int updates = h.buttonUpdates;
    v.tvDetailsViewNodeClick(h.node(udSourceCode));
    EXPECT_EQ(h.buttonUpdates, updates);
    // With the report widget current, the same kind is shown again and its page comes back.
    v.DetailsPager->setCurrentWidget(report);
    v.tvDetailsViewNodeClick(h.node(udSourceCode));
    EXPECT_EQ(v.DetailsPager->currentIndex(), int(udSourceCode));

    // While a view is prepared or a crawl runs, clicks do nothing.
    bool blocked = true;
    // While the hook returns true, clicks on nodes are ignored.
    v.NodeClicksBlocked = [&] { return blocked; };
    v.tvDetailsViewNodeClick(h.node(udContent));
    EXPECT_EQ(v.DetailsPager->currentIndex(), int(udSourceCode));
    blocked = false;
    v.tvDetailsViewNodeClick(h.node(udContent));
    EXPECT_EQ(v.DetailsPager->currentIndex(), int(udContent));

    // The language switch re-captions the tree and the lines.
    ApplyGermanTexts();
    v.Retranslate();
    EXPECT_EQ(v.tvDetailsView->topLevelItem(0)->text(0), QStringLiteral("Linkdaten"));
    EXPECT_EQ(v.lblDetailsViewDescription->text(), texts::textIn(::lIdGerman, TextId::txtContentOfTheSelectedURL));
    EXPECT_EQ(v.WordsPager->tabText(27), texts::textIn(::lIdGerman, TextId::txtOtherWords));
    EXPECT_EQ(h.text("lblSiteLocation"), texts::textIn(::lIdGerman, TextId::txtInternalLink));
}

// A page of 100,000 nested elements written as one line of 1.1 MB: its source and
// content are shown whole and unwrapped, and the long line gets no token colours
// (laying it out wrapped and colouring every tag blocked the window for seconds);
// a page of ordinary lines is wrapped and coloured as before.
TEST_F(DetailFixture, AOneLineMegabytePageIsShownUnwrappedAndUncoloured)
{
    // 100,000 opening tags of 5 characters and 100,000 closing tags of 6 make 500,000 + 600,000 =
    // 1,100,000 characters on one line.
    QString nested;
    for (int i = 0; i < 100000; ++i)
        nested += QStringLiteral("<div>");
    for (int i = 0; i < 100000; ++i)
        nested += QStringLiteral("</div>");
    ASSERT_EQ(nested.size(), 1100000);
    const QString ordinary = QStringLiteral("<html>\n<body class=\"a\">\n<p>text</p>\n</body>\n</html>");

    ViewHost h;
    TURLDetailView &v = *h.view;
    // The tree is built by hand, because this test calls ShowDetails directly instead of going
    // through Load.
    v.BuildDetailViewTree(DetailViewModeFor(QStringLiteral("text/html"), pageURL()));
    for (const auto &[source, longLine] : {std::pair{nested, true}, std::pair{ordinary, false}}) {
        SCOPED_TRACE(longLine);
        // Only found, the address and the two text columns are set; every other field keeps its
        // default.
        TURLDetails d;
        d.found = true;
        d.requestedURL = pageURL();
        d.row.insert(QStringLiteral("URLSOURCE"), source);
        d.row.insert(QStringLiteral("URLCONTENT"), source);
        v.ShowDetails(d, QStringLiteral("http://127.0.0.1/"));
        // Lets any work queued by ShowDetails run before the widgets are checked.
        QCoreApplication::processEvents();
        for (QPlainTextEdit *e : {v.SourceEditor, v.memoContent}) {
            EXPECT_EQ(e->toPlainText(), source);
            EXPECT_EQ(e->lineWrapMode(), longLine ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
        }
        const QTextBlock first = v.SourceEditor->document()->firstBlock();
        // The first block of the long page carries no formats at all, while the first line of the
        // ordinary page does.
        EXPECT_EQ(first.layout()->formats().isEmpty(), longLine);
    }
}

TEST(SourceLines, LongLinesAreFoundBetweenAnyLineBreaks)
{
    // Limit 20: a line of exactly 20 characters is not long, while 21 is. The middle line "x"
    // times 20 plus "yy" (22 characters) is long. Both \r and \r\n end a line and count toward no
    // line, so neither the "a\r" case nor the two-line case is long.
    const QString x(20, QLatin1Char('x'));
    for (const auto &[text, found] : std::vector<std::pair<QString, bool>>{
             {QString(), false}, {x, false}, {x + QLatin1Char('x'), true}, {x + QStringLiteral("\nabc"), false},
             {QStringLiteral("a\n") + x + QStringLiteral("yy\r\nb"), true}, {QStringLiteral("a\r") + x, false},
             {x + QStringLiteral("\r\n") + x + QStringLiteral("\n"), false}})
        EXPECT_EQ(HoldsLongLine(text, 20), found) << text.toStdString();
}
