// The URL ping assistant offscreen over a real result database: the page flow of
// every work mode, whole runs against an XML-RPC peer on 127.0.0.1 with the summary,
// the log file and the last-ping dates checked, and a run cancelled midway.
#include "tests/analysis/result_fixture.h"
#include "tests/tools/xmlrpc_peer.h"
#include "texts/texts.h"
#include "tools/ping/frm_url_ping_assistant.h"
#include "tools/ping/ping_server_object.h"
#include "tools/source_viewer/frm_source_code_editor.h"

#include "platform/db/database.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace ovl;
using namespace ovl::test;
namespace fx = ovl::fixture;

namespace {

using A = TfrmUrlPingAssistant;

class UrlPingAssistant : public ::testing::Test
{
protected:
    // Each test runs on a fresh temporary folder holding a result database of seven URLs, with
    // English texts and a new global ping server object that has two groups. Servers and profiles
    // are added by each test itself, before it builds the window.
    void SetUp() override
    {
        // English first, because the assertions compare window texts with English strings; German
        // appears only where a test switches to it.
        ApplyEnglishTexts();
        // The database sits in the fixture's temporary folder, so every test starts from the same
        // seven rows and nothing outlives the test.
        in.database = dir.filePath(QStringLiteral("crawl.fdb"));
        fx::createResultDatabase(in.database);
        {
            fx::Writer w(in.database);
            // Writes one URLTABLE row. The MIME type is kept as given, charset suffix included, so
            // row 2 still counts as an HTML page.
            auto add = [&](int id, const char *url, const char *mime, int status, int location) {
                w.insertUrl({{"ID", id}, {"URL", QString::fromUtf8(url)}, {"MIMETYPE", QString::fromLatin1(mime)},
                             {"HTTPSTATUS", status}, {"LOCATION", location}});
            };
            // Worked against the URL list test: rows 1, 3 and 2 are offered, the 301 last. Row 4
            // (404), row 5 (other host, LOCATION 1), row 6 (-1) and row 7 (0) are not.
            add(1, "http://site.test/", "text/html", 200, 0);
            add(2, "http://site.test/moved", "text/html; charset=utf-8", 301, 0);
            add(3, "http://site.test/logo.png", "image/png", 200, 0);
            add(4, "http://site.test/gone", "text/html", 404, 0);
            add(5, "http://other.test/", "text/html", 200, 1);
            add(6, "http://site.test/new", "text/html", -1, 0);
            add(7, "http://site.test/later", "text/html", 0, 0);   // never analysed: never offered
            // Committed before the writer's scope ends, so the rows are on disk when the window
            // and lastPinged() open their own connections.
            w.commit();
        }
        in.connection.user = QStringLiteral("Tenvoric");
        // Two types, so the MIME page lists exactly two rows and "deselect image types" leaves
        // one. The log folder is also the folder the save dialog is asked to start in.
        in.mimeTypes = {QStringLiteral("image/png"), QStringLiteral("text/html")};
        in.logFolder = dir.path();

        // PingServerObject is a global that the tests both configure and inspect. The fixture owns
        // it from here until TearDown deletes it.
        PingServerObject = new TPingServerObject;
        TPingServerObject &s = *PingServerObject;
        // The cancel test lowers this to one thread, so that a single ping is in flight when it
        // cancels.
        s.FNumberOfThreads = 2;
        // Generous: a loaded machine must not turn an accepted ping into a failed one.
        s.PingConnectTimeOut = 10000;
        s.PingTotalTimeOut = 10000;
        // With this on, each finished URL gets its LASTPING column set, which lastPinged() reads
        // back and the summary counts as "Updated datasets".
        s.FUpdatePingDateInDB = true;
        // Groups 0 and 1 are the only ones. A server given any other group index is left out of
        // the server tree.
        addGroup(0, "Gruppe A", "Group A");
        addGroup(1, "Gruppe B", "Group B");
    }
    void TearDown() override
    {
        // The engine is stopped before the object is freed. The pointer is then reset, so the next
        // test never finds a freed global.
        PingServerObject->StopPinging();
        delete PingServerObject;
        PingServerObject = nullptr;
    }

    // Groups are keyed by their German description in the group list; the English one is what the
    // tree shows under English texts.
    static void addGroup(int index, const char *german, const char *english)
    {
        auto *g = new TPingServerGroup;
        g->FGroupIndex = index;
        g->FGermanDesc = QString::fromUtf8(german);
        g->FEnglishDesc = QString::fromUtf8(english);
        PingServerObject->PingServerGroupList.Add(g->FGermanDesc, g);
    }
    // A server with the same description in both languages, keyed by its URL, in the global list
    // that the server tree is built from.
    static void addServer(int group, const QString &url, const char *desc)
    {
        auto *s = new TPingServer;
        s->FGroupIndex = group;
        s->FURL = url;
        s->FGermanDesc = s->FEnglishDesc = QString::fromUtf8(desc);
        PingServerObject->PingServerList.Add(url, s);
    }
    // A profile's servers carry no group index and live only in the profile's own list, not in
    // PingServerList. The description is "About " plus the title.
    static void addProfile(const char *title, const QStringList &urls)
    {
        auto *p = new TPingServerProfile;
        p->FTitle = QString::fromUtf8(title);
        p->FDescription = QStringLiteral("About ") + p->FTitle;
        for (const QString &u : urls) {
            auto *s = new TPingServer;
            s->FURL = u;
            s->FGermanDesc = s->FEnglishDesc = u;
            p->PingServerList.Add(u, s);
        }
        PingServerObject->PingServerProfilesList.Add(p->FTitle, p);
    }

    // "next", "back" and "cancel" map to the navigation buttons, and any other name to the choice
    // button of that object name. A missing button fails the test; the ASSERT returns only from
    // this helper, so the caller goes on.
    static void click(A &w, const char *what)
    {
        const QString name = QString::fromLatin1(what);
        QPushButton *b = name == QLatin1String("next")     ? w.nextButton()
                         : name == QLatin1String("back")   ? w.backButton()
                         : name == QLatin1String("cancel") ? w.cancelButton()
                                                           : w.choiceButton(name);
        ASSERT_TRUE(b) << what;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // The URL list is filled asynchronously after its page opens, so the test waits up to 20 s for
    // the first row instead of reading it at once.
    static void waitForList(A &w)
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return w.urlList()->topLevelItemCount() > 0; }, 20000));
    }
    // Walks the tree group by group and child by child, ticking the first count servers and
    // unticking all others. For example, tickServers(w, 1) leaves only the first server of group 0
    // ticked.
    static void tickServers(A &w, int count)
    {
        int n = 0;
        for (int g = 0; g < w.serverTree()->topLevelItemCount(); ++g)
            for (int s = 0; s < w.serverTree()->topLevelItem(g)->childCount(); ++s)
                w.serverTree()->topLevelItem(g)->child(s)->setCheckState(0, n++ < count ? Qt::Checked : Qt::Unchecked);
    }
    // Uses its own connection and transaction, independent of the window. It returns the IDs with
    // LASTPING set, ascending and as strings, so a run over rows 1 and 3 yields "1", "3".
    QStringList lastPinged()
    {
        QStringList ids;
        db::ConnectionOptions o;
        db::Connection c = db::Connection::open(in.database, o);
        db::Transaction t(c);
        db::Query q(c, QStringLiteral("SELECT ID FROM URLTABLE WHERE LASTPING IS NOT NULL ORDER BY ID"));
        q.execute(t);
        while (q.next())
            ids << q.getString(0);
        return ids;
    }

    // Declared before in, so the folder exists before SetUp builds paths inside it, and it is
    // destroyed only after in.
    QTemporaryDir dir;
    UrlPingAssistantInput in;
};

} // namespace

// Every work mode, every page: where Next, Back and the choice buttons lead, and
// which of Back and Next show there.
TEST_F(UrlPingAssistant, PageFlowOfEveryWorkMode)
{
    // The server and the profile give the selection and profile pages something to list. The
    // address is never contacted, because this test starts no run.
    addServer(0, QStringLiteral("http://127.0.0.1:9/rpc"), "Dead end");
    addProfile("News", {QStringLiteral("http://127.0.0.1:9/rpc")});
    // One step: the action, then the page expected after it and whether Back and Next are visible
    // there.
    struct Step
    {
        const char *action;   // a button, or "" for the state after SetWorkMode
        int page;
        bool back, next;
    };
    // The given-URL modes need a URL added before SetWorkMode, so given is true for them.
    struct Flow
    {
        TURLPingAssistantWorkMode mode;
        bool given;
        std::vector<Step> steps;
    };
    // Worked cases: in assistant mode, Next on the profile page with no profile picked stays put,
    // and Next on the selection page stays until "tick" ticks a server. In the given-URL modes,
    // Back from the first page lands on pSelectPingMode with Back and Next both hidden, and a
    // further Back changes nothing.
    const std::vector<Flow> flows = {
        {wmAssistant, false,
         {{"", A::pWelcome, false, true},          {"next", A::pSelectURLsToPing, true, false},
          {"back", A::pWelcome, false, true},      {"next", A::pSelectURLsToPing, true, false},
          {"btnAllURLs", A::pSelectPingMode, true, false}, {"back", A::pSelectURLsToPing, true, false},
          {"btnMimeTypeSelection", A::pSelectMIMEType, true, true}, {"next", A::pSelectPingMode, true, false},
          {"back", A::pSelectMIMEType, true, true}, {"back", A::pSelectURLsToPing, true, false},
          {"btnURLSelection", A::pSelectURLs, true, true}, {"wait", A::pSelectURLs, true, true},
          {"next", A::pSelectPingMode, true, false}, {"back", A::pSelectURLs, true, true},
          {"next", A::pSelectPingMode, true, false}, {"btnAllServer", A::pProcessSUmmary, true, true},
          {"back", A::pSelectPingMode, true, false}, {"btnProfile", A::pProfileSelection, true, true},
          {"next", A::pProfileSelection, true, true}, {"back", A::pSelectPingMode, true, false},
          {"btnSelection", A::AdvOfficePage1, true, true}, {"next", A::AdvOfficePage1, true, true},
          {"tick", A::AdvOfficePage1, true, true},  {"next", A::pProcessSUmmary, true, true},
          {"back", A::AdvOfficePage1, true, true}}},
        {wmPingAll, true,
         {{"", A::pProcessSUmmary, true, true}, {"back", A::pSelectPingMode, false, false},
          {"back", A::pSelectPingMode, false, false}, {"btnProfile", A::pProfileSelection, true, true},
          {"back", A::pSelectPingMode, false, false}, {"btnAllServer", A::pProcessSUmmary, true, true}}},
        {wmPingUsingProfile, true,
         {{"", A::pProfileSelection, true, true}, {"next", A::pProfileSelection, true, true},
          {"profile", A::pProfileSelection, true, true}, {"next", A::pProcessSUmmary, true, true},
          {"back", A::pProfileSelection, true, true}, {"back", A::pSelectPingMode, false, false}}},
        {wmPingUsingSelection, true,
         {{"", A::AdvOfficePage1, true, true}, {"next", A::AdvOfficePage1, true, true},
          {"tick", A::AdvOfficePage1, true, true}, {"next", A::pProcessSUmmary, true, true},
          {"back", A::AdvOfficePage1, true, true}, {"back", A::pSelectPingMode, false, false}}},
    };
    for (const Flow &flow : flows) {
        SCOPED_TRACE(int(flow.mode));
        // A fresh window for each flow, so no page or tick state carries from one mode to the
        // next.
        A w(in);
        QStringList errors;
        // The error hook collects messages instead of showing a dialog, so a refused Next cannot
        // block the offscreen test.
        w.error = [&](QWidget *, const QString &t) { errors << t; };
        w.show();
        if (flow.given)
            w.AddGivenURL(QStringLiteral("1#|UIS|#http://site.test/"));
        w.SetWorkMode(flow.mode);
        for (const Step &s : flow.steps) {
            SCOPED_TRACE(s.action);
            const QString action = QString::fromLatin1(s.action);
            if (action == QLatin1String("wait"))
                waitForList(w);
            else if (action == QLatin1String("tick"))
                tickServers(w, 1);
            else if (action == QLatin1String("profile"))
                w.profileBox()->setCurrentIndex(1);
            else if (!action.isEmpty())
                click(w, s.action);
            EXPECT_EQ(w.currentPage(), s.page);
            EXPECT_EQ(w.backButton()->isVisible(), s.back);
            EXPECT_EQ(w.nextButton()->isVisible(), s.next);
            // No run finishes here, so the Cancel button keeps its text on every page.
            EXPECT_EQ(w.cancelButton()->text(), QStringLiteral("Cancel"));
        }
    }
}

TEST_F(UrlPingAssistant, ListsChecksAndPreSummary)
{
    addServer(0, QStringLiteral("http://127.0.0.1:9/a"), "A");
    addServer(1, QStringLiteral("http://127.0.0.1:9/b"), "B");
    // Group 7 was never added, so this server must not show.
    addServer(7, QStringLiteral("http://127.0.0.1:9/orphan"), "Orphan");
    A w(in);
    QStringList errors;
    w.error = [&](QWidget *, const QString &t) { errors << t; };
    w.show();
    w.SetWorkMode(wmAssistant);
    // A server of no group is not offered.
    ASSERT_EQ(w.serverTree()->topLevelItemCount(), 2);
    // Two groups with one server each: the orphan adds nothing.
    EXPECT_EQ(w.serverTree()->topLevelItem(0)->childCount() + w.serverTree()->topLevelItem(1)->childCount(), 2);
    click(w, "next");
    click(w, "btnURLSelection");
    waitForList(w);
    // The site's own answered URLs below 400, by status; every row ticked.
    QStringList urls;
    for (int i = 0; i < w.urlList()->topLevelItemCount(); ++i) {
        urls << w.urlList()->topLevelItem(i)->text(0);
        EXPECT_EQ(w.urlList()->topLevelItem(i)->checkState(0), Qt::Checked);
    }
    // Rows are ordered by status, so the 301 row comes after the two 200 rows.
    EXPECT_EQ(urls.mid(2), QStringList{QStringLiteral("http://site.test/moved")});
    EXPECT_EQ(urls.size(), 3);
    EXPECT_EQ(w.BuildedURLCount(), 3);

    // With nothing ticked, Next stays on the URL page and reports exactly one error text.
    w.selectionAction(QStringLiteral("acDeselectURLsAll"))->trigger();
    click(w, "next");
    EXPECT_EQ(w.currentPage(), A::pSelectURLs);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0], texts::text(TextId::txtThereAreNoURLSSelectedFromTheListPleaseS));
    // This ticks rows 1 and 2, the two HTML URLs, and leaves the PNG unticked. That is where "2
    // selected URL(s)" below comes from.
    w.selectionAction(QStringLiteral("acSelectAllHTMLURLs"))->trigger();
    click(w, "next");
    EXPECT_EQ(w.currentPage(), A::pSelectPingMode);
    click(w, "btnSelection");
    w.selectionAction(QStringLiteral("acSelectAllServer"))->trigger();
    click(w, "next");
    ASSERT_EQ(w.currentPage(), A::pProcessSUmmary);
    EXPECT_EQ(w.summaryLine(2)->text(), QStringLiteral("- Ping using 2 selected pingserver(s)"));
    EXPECT_EQ(w.summaryLine(3)->text(), QStringLiteral("- Ping 2 selected URL(s)"));

    // A language switch re-texts the server rows and keeps the ticks and the page.
    w.germanButton()->click();
    EXPECT_EQ(w.serverTree()->topLevelItem(0)->text(0), QStringLiteral("Gruppe A"));
    EXPECT_EQ(w.title()->text(), QStringLiteral("Prüfen der Daten"));
    EXPECT_EQ(w.navLabel(4)->text(), QStringLiteral("Pingserver"));
    EXPECT_EQ(w.serverTree()->topLevelItem(0)->child(0)->checkState(0), Qt::Checked);
    w.englishButton()->click();
    EXPECT_EQ(w.serverTree()->topLevelItem(0)->text(0), QStringLiteral("Group A"));

    // Back to the URLs: the list is not read again and keeps its ticks.
    click(w, "back");
    click(w, "back");
    click(w, "back");
    EXPECT_EQ(w.currentPage(), A::pSelectURLs);
    for (int i = 0; i < w.urlList()->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *row = w.urlList()->topLevelItem(i);
        // The PNG row is still unticked. A re-read list would have come back with every row
        // ticked.
        EXPECT_EQ(row->checkState(0), row->text(1) == QLatin1String("image/png") ? Qt::Unchecked : Qt::Checked);
    }

    // MIME types: the crawl's types, all ticked; the summary counts types.
    click(w, "back");
    click(w, "btnMimeTypeSelection");
    // The two types given in the fixture input, both ticked on arrival.
    ASSERT_EQ(w.mimeTypeList()->count(), 2);
    // Only text/html stays ticked, hence "1 selected MIME type(s)".
    w.selectionAction(QStringLiteral("acDeselectAllImageMimeTypes"))->trigger();
    click(w, "next");
    // "All servers" goes straight to the summary, skipping server selection.
    click(w, "btnAllServer");
    EXPECT_EQ(w.summaryLine(2)->text(), QStringLiteral("- Ping using all pingserver(s)"));
    EXPECT_EQ(w.summaryLine(3)->text(), QStringLiteral("- Ping URL's by 1 selected MIME type(s)"));
}

// Two URLs to two servers of the peer, one accepting and one refusing: the summary's
// figures, the log at the top of the saved file, and the last-ping dates.
TEST_F(UrlPingAssistant, AWholeRunPingsTwoURLsAndSummarises)
{
    // The peer's request path decides the answer: /ok accepts the ping and /refuse refuses it.
    XmlRpcPeer peer;
    addServer(0, peer.url("/ok"), "Accepting");
    addServer(1, peer.url("/refuse"), "Refusing");
    A w(in);
    w.show();
    w.SetWorkMode(wmAssistant);
    click(w, "next");
    click(w, "btnURLSelection");
    waitForList(w);
    // Everything is untouched but the 301 row, leaving rows 1 and 3 ticked.
    w.selectionAction(QStringLiteral("acDeselectURLsAll"))->trigger();
    for (int i = 0; i < w.urlList()->topLevelItemCount(); ++i)
        if (w.urlList()->topLevelItem(i)->text(0) != QLatin1String("http://site.test/moved"))
            w.urlList()->topLevelItem(i)->setCheckState(0, Qt::Checked);
    click(w, "next");
    click(w, "btnSelection");
    tickServers(w, 2);
    click(w, "next");
    // The first Next moves from server selection to the summary; the second starts the run.
    click(w, "next");
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.currentPage() == A::pDone; }, 30000));
    EXPECT_EQ(w.cancelButton()->text(), QStringLiteral("Close"));
    EXPECT_EQ(PingServerObject->FPingerStatus, psIdle);
    // Worked: 2 URLs × 2 servers = 4 pings processed. /ok accepts 2 and /refuse fails 2. Both URLs
    // had an accepted ping, so 2 datasets get their date.
    const QStringList expected = {
        QString(),
        QStringLiteral("The ping process has been finished successfully."),
        QString(),
        QStringLiteral("  Pings succeeded: 2"),
        QStringLiteral("  Pings failed: 2"),
        QStringLiteral("  URL's pinged: 2"),
        QStringLiteral("  Pings processed: 4"),
        QStringLiteral("  Updated datasets: 2"),
        QString(),
        QStringLiteral("View the LOG for more detailed information on the ping process."),
        QString(),
    };
    // The summary text sits between empty lines, hence the empty first and last entries.
    EXPECT_EQ(w.summary()->toPlainText().split(QLatin1Char('\n')), expected);
    EXPECT_EQ(w.overall()->text(), QStringLiteral("2 of 2 pings processed ..."));
    // Row 2 was unticked, so only rows 1 and 3 carry a date.
    EXPECT_EQ(lastPinged(), (QStringList{QStringLiteral("1"), QStringLiteral("3")}));
    // Refused pings reach the peer's method too, so all four are recorded.
    EXPECT_EQ(peer.pings().size(), 4);

    const QString file = dir.filePath(QStringLiteral("ping"));
    QStringList filters;
    // The save-dialog hook records the filter and the start folder. It returns a name without an
    // extension; the window adds ".log".
    w.saveFileName = [&](QWidget *, const QString &, const QString &filter, const QString &folder) {
        filters << filter << folder;
        return file;
    };
    w.btnSaveLogClick();
    EXPECT_EQ(filters, (QStringList{QStringLiteral("LOG file (*.log)"), dir.path()}));
    QFile saved(file + QStringLiteral(".log"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // Lines are split on CR LF, the separator the file is written with.
    const QStringList lines = QString::fromUtf8(saved.readAll()).split(QStringLiteral("\r\n"));
    // Summary block (no hint line), two empty lines, 4 pings, two empty lines, 2 updates.
    EXPECT_EQ(lines.mid(0, 9), expected.mid(1, 7) + (QStringList{QString(), QString()}));
    EXPECT_EQ(lines.size(), 9 + 4 + 2 + 2 + 1);
    EXPECT_TRUE(lines.last().isEmpty()) << "every line ends in CR LF";
    EXPECT_TRUE(lines.value(15).startsWith(
        texts::text(TextId::txtUpdateOfTheLastPingDateInTheDatabaseSucc)));

    // The log viewer shows the same lines; a language chosen there comes back.
    QString shown;
    // The hook runs the real log viewer offscreen and copies its text. It then switches to German,
    // as a language choice made in the viewer would, to check that the window re-texts after the
    // viewer returns.
    w.viewLog = [&](QWidget *owner) {
        TfrmSourceCodeEditor viewer(owner);
        viewer.ShowPingLOGList();
        shown = viewer.text();
        ApplyGermanTexts();
    };
    w.btnViewLogClick();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("The ping process has been finished successfully.\n\n  Pings succeeded: 2")))
        << shown.left(80).toStdString();
    // The window took the German texts: its Close button reads "Schliessen".
    EXPECT_EQ(w.cancelButton()->text(), QStringLiteral("Schliessen"));
    w.englishButton()->click();

    // The Close button now closes without a question, once the end of the run (the
    // engine stopped on its own thread) has come back to the window.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.Working(); }, 10000));
    int questions = 0;
    // Counts the questions and answers yes; the expected count of zero shows that Close did not
    // ask.
    w.confirm = [&](QWidget *, const QString &) { return ++questions, true; };
    click(w, "cancel");
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(questions, 0);
}

// A direct ping of the selected row, to a profile's servers.
TEST_F(UrlPingAssistant, DirectPingOfOneRowWithAProfile)
{
    XmlRpcPeer peer;
    addProfile("News", {peer.url("/ok")});
    A w(in);
    w.show();
    w.AddGivenURL(QStringLiteral("4#|UIS|#http://site.test/gone"));
    // The same given URL twice leaves one entry.
    w.AddGivenURL(QStringLiteral("4#|UIS|#http://site.test/gone"));
    w.SetWorkMode(wmPingUsingProfile);
    EXPECT_EQ(w.GivenURLList().size(), 1);
    // Index 1 holds the added profile; the summary below names it.
    w.profileBox()->setCurrentIndex(1);
    click(w, "next");
    EXPECT_EQ(w.summaryLine(2)->text(), QStringLiteral("- Ping using pingserver profile: News"));
    EXPECT_EQ(w.summaryLine(3)->text(), QStringLiteral("- Ping 1 selected URL(s)"));
    click(w, "next");
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.currentPage() == A::pDone; }, 30000));
    EXPECT_TRUE(w.summary()->toPlainText().contains(QStringLiteral("  Pings succeeded: 1")));
    // The peer records the site name, a tab and the URL.
    EXPECT_EQ(peer.pings(), (QStringList{QStringLiteral("site.test\thttp://site.test/gone")}));
    // Row 4 answered 404 yet is pinged and dated: given URLs are used as they are, not filtered by
    // status.
    EXPECT_EQ(lastPinged(), (QStringList{QStringLiteral("4")}));
}

// Cancel during a run asks, stops the engine after the pings in flight, writes the
// cancelled summary and closes; the close box does the same without a summary.
TEST_F(UrlPingAssistant, CancelAndCloseDuringARunStopCleanly)
{
    XmlRpcPeer peer;
    // /stall never answers, so each ping ends only by its time-out.
    addServer(0, peer.url("/stall"), "Stalling");
    // With one thread at most one ping is in flight. The 1.5 s time-out keeps each cancel to about
    // that long.
    PingServerObject->FNumberOfThreads = 1;
    PingServerObject->PingTotalTimeOut = 1500;   // the ping in flight ends by its time-out
    // The same run is ended twice: once by the Cancel button and once by closing the window.
    for (bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox ? "close box" : "Cancel");
        A w(in);
        w.show();
        w.SetWorkMode(wmAssistant);
        click(w, "next");
        // All URLs and all servers lead straight to the summary; the Next below starts the run.
        click(w, "btnAllURLs");
        click(w, "btnAllServer");
        QStringList questions;
        // The first request is answered no, the second yes.
        bool answer = false;
        w.confirm = [&](QWidget *, const QString &t) {
            questions << t;
            return answer;
        };
        click(w, "next");
        ASSERT_EQ(w.currentPage(), A::pProgress);
        // Waits until the first URL has been handled, so the run is well under way when cancel is
        // asked.
        ASSERT_TRUE(QTest::qWaitFor([&] { return PingServerObject->FPingProgressData.FProcessedURLs >= 1; }, 20000));
        // No: the run goes on.
        closeBox ? (void)w.close() : click(w, "cancel");
        EXPECT_TRUE(w.isVisible());
        ASSERT_EQ(questions.size(), 1);
        EXPECT_EQ(questions[0], QStringLiteral("There is a ping process active.\nDo you want to cancel the active ping "
                                               "process?"));
        answer = true;
        // Answered yes this time.
        closeBox ? (void)w.close() : click(w, "cancel");
        // The label changes at once, while the ping in flight still runs out its time-out.
        EXPECT_EQ(w.currentProcess()->text(), QStringLiteral("cancelling ..."));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !w.isVisible(); }, 20000));
        EXPECT_TRUE(w.Cancelled());
        EXPECT_EQ(PingServerObject->FPingerStatus, psIdle);
        EXPECT_TRUE(PingServerObject->PingThreadPool.empty());
        // Four URLs queued (the external one too); one was in flight, the others
        // never started.
        EXPECT_EQ(PingServerObject->FPingProgressData.FProcessedURLs, 1);
        EXPECT_EQ(PingServerObject->ToPingURLsList.Count(), 3);
        const QString first = PingServerObject->PingLOG.Lines().value(0);
        // Closing the window ends the run without writing the cancelled summary. The Cancel button
        // writes it and shows the done page before the window closes.
        if (closeBox) {
            EXPECT_NE(first, QStringLiteral("The ping process has been cancelled by user."));
        } else {
            EXPECT_EQ(first, QStringLiteral("The ping process has been cancelled by user."));
            EXPECT_EQ(w.currentPage(), A::pDone);
        }
    }
}
