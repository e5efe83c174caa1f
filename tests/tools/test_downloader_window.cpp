// The downloader window offscreen over a real result database and a loopback site:
// the page flow, a language switch that keeps every choice, cancelling and closing
// while work runs, and the help page.
#include "settings/app_settings.h"
#include "support/loopback_server.h"
#include "support/temp_home.h"
#include "tests/analysis/result_fixture.h"
#include "texts/texts.h"
#include "tools/downloader/frm_download_images.h"

#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace ovl;
using namespace ovl::downloader;
using ovl::test::LoopbackServer;
using ovl::test::ScriptedResponse;
namespace fx = ovl::fixture;

namespace {

enum { pWelcome, pSelectMIMEType, pSelectDestination, pURLListProgress, pURLList, pPreSummary, pProgress, pDone };

// Collects every file under root, hidden ones and those in subfolders included, as paths relative
// to root. Folders themselves never appear, so an empty tree yields an empty list, and sorting
// makes the comparisons independent of the iteration order.
QStringList filesBelow(const QString &root)
{
    QStringList out;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(root).relativeFilePath(it.next());
    out.sort();
    return out;
}

// Reads column col of each top-level row in tree order. With checkedOnly, rows whose column 0
// state is anything but Qt::Checked are skipped, partially checked ones included.
QStringList column(QTreeWidget *list, int col, bool checkedOnly = false)
{
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (!checkedOnly || list->topLevelItem(i)->checkState(0) == Qt::Checked)
            out << list->topLevelItem(i)->text(col);
    return out;
}

// Each test gets a fresh temporary folder, loopback site and input. Every dialog the window would
// raise goes through the callbacks set in open(), so nothing modal blocks an offscreen run.
class DownloaderWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Texts are set to English before anything else, because every expected string below is
        // the English one.
        ApplyEnglishTexts();
        server.route("/", ScriptedResponse::text("<html><body><p>Home</p></body></html>"));
        server.route("/logo.png", ScriptedResponse{200, "image/png", {}, "PNGDATA"});
        server.route("/photo.jpg", ScriptedResponse{200, "image/jpeg", {}, "JPGDATA"});
        // The slow image sends 1000 bytes every 100 ms. At 200000 bytes that is 200 drips, about
        // 20 seconds, long enough for a cancel to land in the middle of the transfer.
        ScriptedResponse slow{200, "image/png", {}, QByteArray(200000, 's')};
        slow.dripBytes = 1000;
        slow.dripInterval = std::chrono::milliseconds(100);
        server.route("/slow.png", slow);

        // The database records four URLs with IDs 1 to 4. The row with LOCATION 1 is the one that
        // drops out of the list when the external option is off, as the language test checks.
        in.database = dir.filePath(QStringLiteral("crawl.fdb"));
        fx::createResultDatabase(in.database);
        {
            fx::Writer w(in.database);
            int id = 0;
            // IDs count up from 1 in call order. Location defaults to 0, the value every same-site
            // row below uses.
            auto add = [&](const QString &url, const char *mime, int location = 0) {
                w.insertUrl({{"ID", ++id}, {"URL", url}, {"MIMETYPE", QString::fromLatin1(mime)},
                             {"HTTPSTATUS", 200}, {"LOCATION", location}});
            };
            add(server.url("/"), "text/html");
            add(server.url("/logo.png"), "image/png");
            add(server.url("/photo.jpg"), "image/jpeg");
            add(QStringLiteral("http://127.0.0.1:1/other.png"), "image/png", 1);
            w.commit();
        }
        in.connection.user = QStringLiteral("Tenvoric");
        // Image mode shows only the two image entries of this list, while files mode shows all
        // four in this order.
        in.mimeTypes = {"application/pdf", "image/jpeg", "image/png", "text/html"};
        in.downloadFolder = dir.filePath(QStringLiteral("Downloads"));
        QDir().mkpath(in.downloadFolder);
        // A copy of its own: the embedded engine lets one process at a time open a file,
        // and other tests read the built one meanwhile.
        in.referenceDatabase = dir.filePath(QStringLiteral("MIMETypeDB.db"));
        // The first folder whose copy succeeds wins. The loop stops there, so later folders are
        // never tried once a copy exists.
        for (const QString &d : referenceDataFolders())
            if (QFile::copy(d + QStringLiteral("/MIMETypeDB.db"), in.referenceDatabase))
                break;
        // Help links are built on this base, with a language-dependent path appended, as the last
        // test shows.
        in.helpBase = QStringLiteral("https://maker.test/");
        in.run.logFolder = dir.filePath(QStringLiteral("LOGs"));
        in.run.startURL = server.url(QStringLiteral("/"));
        in.run.host = QStringLiteral("127.0.0.1");
        in.run.readTimeoutMs = 5000;
    }

    // The confirm callback returns answer as it stands at the moment of each call, so a test can
    // flip answer between two clicks. Errors, questions and opened links are only recorded. The
    // mode is set before show().
    std::unique_ptr<TfrmDownloadImages> open(TDownloadWorkMode mode)
    {
        auto w = std::make_unique<TfrmDownloadImages>(in);
        w->error = [this](QWidget *, const QString &t) { errors << t; };
        w->confirm = [this](QWidget *, const QString &t) {
            questions << t;
            return answer;
        };
        w->openUrl = [this](const QString &u) { opened << u; };
        w->SetWorkMode(mode);
        w->show();
        return w;
    }

    static void click(QAbstractButton *b) { QTest::mouseClick(b, Qt::LeftButton); }
    // Polls for up to 15 s while processing events. It is needed where the page changes only after
    // background work, that is building the URL list or running the download.
    static bool waitForPage(TfrmDownloadImages &w, int page)
    {
        return QTest::qWaitFor([&] { return w.currentPage() == page; }, 15000);
    }

    QTemporaryDir dir;
    LoopbackServer server;
    DownloaderInput in;
    QStringList errors, questions, opened;
    bool answer = true;
};

} // namespace

// Each row gives the action, the expected page, whether Back and Next are visible, and the text of
// the Cancel button. The progress pages are never observed, because the waits pass straight
// through them.
TEST_F(DownloaderWindow, PageFlowFollowsTheTable)
{
    auto w = open(dwmImages);
    EXPECT_EQ(w->windowTitle(), "Download images ...");
    // Column 1 holds the file patterns for each type, read from the copied reference database.
    EXPECT_EQ(column(w->mimeTypeList(), 0), (QStringList{"image/jpeg", "image/png"}));
    EXPECT_EQ(column(w->mimeTypeList(), 1), (QStringList{"*.jpeg,*.jpg,*.jpe,*.jfif", "*.png"}));
    EXPECT_FALSE(w->externalOption()->isHidden());

    enum Action { Next, Back, None };
    struct Step { Action action; int page; bool back; bool next; const char *cancel; };
    const Step steps[] = {
        {None, pWelcome, false, true, "Cancel"},
        {Next, pSelectMIMEType, true, true, "Cancel"},
        {Back, pWelcome, false, true, "Cancel"},
        {Next, pSelectMIMEType, true, true, "Cancel"},
        {Next, pSelectDestination, true, true, "Cancel"},
        {Back, pSelectMIMEType, true, true, "Cancel"},
        {Next, pSelectDestination, true, true, "Cancel"},
        {Next, pURLList, false, true, "Cancel"},       // the list is built on the way
        {Next, pPreSummary, false, true, "Cancel"},
        {Next, pDone, false, false, "Close"},          // the download runs on the way
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.page);
        if (s.action == Next)
            click(w->nextButton());
        else if (s.action == Back)
            click(w->backButton());
        // Only these two pages are reached after work in the background. Every other step changes
        // the page synchronously inside the click.
        if (s.page == pURLList || s.page == pDone) {
            ASSERT_TRUE(waitForPage(*w, s.page));
        }
        EXPECT_EQ(w->currentPage(), s.page);
        EXPECT_EQ(w->backButton()->isVisible(), s.back);
        EXPECT_EQ(w->nextButton()->isVisible(), s.next);
        EXPECT_EQ(w->cancelButton()->text(), QLatin1String(s.cancel));
        if (s.page == pPreSummary) {
            EXPECT_EQ(w->label("Label5")->text(), "Download media files mode");
            EXPECT_EQ(w->label("lblSummaryListDescription")->text(),
                      "Please verify the selected options before you start the download process.");
        }
        if (s.page == pURLList) {
            // The order is not the ID order: photo.jpg (ID 3) comes before logo.png (ID 2).
            EXPECT_EQ(column(w->urlList(), 0),
                      (QStringList{server.url("/photo.jpg"), server.url("/logo.png"), "http://127.0.0.1:1/other.png"}));
        }
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    const QString output = w->lastResult().outputFolder;
    // The output folder is named after the mode and the host, with its dots turned into
    // underscores. Each file lands in a subfolder named after its MIME type with the slash
    // replaced, and other.png produces no file.
    EXPECT_TRUE(output.startsWith(in.downloadFolder + "/Images_127_0_0_1_")) << output.toStdString();
    EXPECT_EQ(filesBelow(output), (QStringList{"image_jpeg/photo.jpg", "image_png/logo.png"}));
    // Two successes, with the failed external URL listed indented below them.
    EXPECT_TRUE(w->summary()->toPlainText().contains("Successfull downloads: 2"));
    EXPECT_TRUE(w->summary()->toPlainText().contains("   http://127.0.0.1:1/other.png"));
    EXPECT_EQ(w->label("lblCurrentProcess")->text(), "The download has been finished succesfully.");

    QString shown;
    // The log viewer is swapped in only after the run, and the click must hand it the log file of
    // the last result.
    w->showLog = [&](QWidget *, const QString &file) { shown = file; };
    click(w->viewLogButton());
    EXPECT_EQ(shown, w->lastResult().logFileName);
    // On the last page the button reads Close and hides the window without asking anything.
    click(w->cancelButton());
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(questions.isEmpty());
}

// Content mode hides the external option. The destination check keeps the window on its page and
// reports one error. A folder that does not exist yet is accepted.
TEST_F(DownloaderWindow, GuardsOfTheDestinationAndTheEmptyList)
{
    auto w = open(dwmContent);
    EXPECT_EQ(w->windowTitle(), "Download content ...");
    EXPECT_TRUE(w->externalOption()->isHidden());
    click(w->nextButton());
    w->mimeTypeList()->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    click(w->nextButton());
    w->destinationEdit()->clear();
    click(w->nextButton());
    EXPECT_EQ(w->currentPage(), pSelectDestination);
    EXPECT_EQ(errors, QStringList{"You have to select a destination base folder to continue."});
    w->destinationEdit()->setText(dir.filePath("not/yet/there"));
    click(w->nextButton());
    ASSERT_TRUE(waitForPage(*w, pURLList));
    // The list comes back empty. Pressing Next on an empty list raises the second error and closes
    // the window instead of moving on.
    EXPECT_EQ(w->urlList()->topLevelItemCount(), 0);
    click(w->nextButton());
    EXPECT_EQ(errors.value(1), "There are no URL's in the url list.");
    EXPECT_FALSE(w->isVisible());
}

TEST_F(DownloaderWindow, LanguageSwitchKeepsEveryChoice)
{
    // Files mode lists every configured type, in the configured order. Unchecking entries 0 and 3
    // leaves only jpeg and png checked.
    auto w = open(dwmFiles);
    click(w->nextButton());
    QTreeWidget *types = w->mimeTypeList();
    ASSERT_EQ(column(types, 0), in.mimeTypes);
    types->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    types->topLevelItem(3)->setCheckState(0, Qt::Unchecked);
    click(w->nextButton());
    w->destinationEdit()->setText(dir.filePath("Chosen"));
    w->overwriteOption()->setChecked(true);
    w->projectFolderOption()->setChecked(false);
    w->externalOption()->setChecked(false);
    // The options are captured before the switch, so the comparisons below prove that the switch
    // rebuilt no choice.
    const DownloadOptions before = w->options();

    // The switch translates the headers, the descriptions and the buttons but keeps the check
    // states of the type rows.
    click(w->germanButton());
    EXPECT_TRUE(w->germanButton()->isChecked());
    EXPECT_FALSE(w->englishButton()->isChecked());
    EXPECT_EQ(w->windowTitle(), "Dateien downloaden ...");
    EXPECT_EQ(w->nextButton()->text(), "Weiter");
    EXPECT_EQ(types->headerItem()->text(0), "MIME Typ");
    EXPECT_EQ(column(types, 2).value(0), "PDF-Dokument");
    EXPECT_EQ(column(types, 0, true), (QStringList{"image/jpeg", "image/png"}));
    const DownloadOptions after = w->options();
    EXPECT_EQ(after.destination, before.destination);
    EXPECT_EQ(after.overwrite, true);
    EXPECT_EQ(after.projectFolder, false);
    EXPECT_EQ(after.includeExternal, false);

    click(w->nextButton());
    ASSERT_TRUE(waitForPage(*w, pURLList));
    // Only the checked types were read, and only the site's own URLs.
    EXPECT_EQ(column(w->urlList(), 0), (QStringList{server.url("/photo.jpg"), server.url("/logo.png")}));
    // logo.png is unchecked before switching back, to show that the URL list also keeps its check
    // states across a switch.
    w->urlList()->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
    click(w->englishButton());
    EXPECT_EQ(column(w->urlList(), 0, true), QStringList{server.url("/photo.jpg")});
    EXPECT_EQ(w->urlList()->headerItem()->text(2), "HTTP Status");
    EXPECT_EQ(column(types, 2).value(0), "PDF document");
    EXPECT_EQ(w->label("lblURLSelectionList")->text(), "Please select one or more URL's you want to download from the list.");

    // Two clicks lead to the pre-summary page and then start the run. With the project folder
    // option off, files go straight under Chosen with no mode-and-host folder.
    click(w->nextButton());
    click(w->nextButton());
    ASSERT_TRUE(waitForPage(*w, pDone));
    EXPECT_EQ(filesBelow(dir.filePath("Chosen")), QStringList{"image_jpeg/photo.jpg"});
}

// Rows 10 and 11 add the slow image and after.png. No route exists for after.png, so any request
// for it would show up only in the server's log.
TEST_F(DownloaderWindow, CancelDuringTheRunAsksStopsAtOnceAndCloses)
{
    {
        fx::Writer w(in.database);
        w.insertUrl({{"ID", 10}, {"URL", server.url("/slow.png")}, {"MIMETYPE", QStringLiteral("image/png")},
                     {"HTTPSTATUS", 200}, {"LOCATION", 0}});
        w.insertUrl({{"ID", 11}, {"URL", server.url("/after.png")}, {"MIMETYPE", QStringLiteral("image/png")},
                     {"HTTPSTATUS", 200}, {"LOCATION", 0}});
        w.commit();
    }
    auto w = open(dwmImages);
    // With jpeg unchecked only png rows are listed. The project folder is off, so downloads would
    // land directly in the download folder that is checked empty below, hidden partial files
    // included.
    w->mimeTypeList()->topLevelItem(0)->setCheckState(0, Qt::Unchecked);   // image/jpeg
    w->projectFolderOption()->setChecked(false);
    // The three clicks pass the welcome, type and destination pages, and the last one starts
    // building the list.
    for (int i = 0; i < 3; ++i)
        click(w->nextButton());
    ASSERT_TRUE(waitForPage(*w, pURLList));
    // The slow file first, so that the cancel comes in the middle of it.
    ASSERT_EQ(column(w->urlList(), 0), (QStringList{server.url("/logo.png"), "http://127.0.0.1:1/other.png",
                                                    server.url("/slow.png"), server.url("/after.png")}));
    // logo and other are unchecked, so the slow file is the first one fetched.
    w->urlList()->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    w->urlList()->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
    // The pre-summary click, then the start. The progress page is current right after the click,
    // while the download runs behind it.
    click(w->nextButton());
    click(w->nextButton());
    ASSERT_EQ(w->currentPage(), pProgress);
    // After the first request arrives, 300 ms is about three drips, so the transfer is well under
    // way.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server.requestsFor("/slow.png").empty(); }, 10000));
    QTest::qWait(300);

    // A refused confirmation leaves the run going and the window open.
    answer = false;
    click(w->cancelButton());
    EXPECT_EQ(questions.size(), 1);
    EXPECT_TRUE(w->Working());
    EXPECT_TRUE(w->isVisible());

    // An accepted confirmation marks the label, and the window then hides on its own. The result
    // records the cancel, the partial file left no trace, and the queued after.png was never
    // requested.
    answer = true;
    click(w->cancelButton());
    EXPECT_EQ(questions.value(1), "There is a download process active.\nDo you want to cancel the active download process?");
    EXPECT_EQ(w->label("lblCurrentURLListProcess")->text(), "cancelling ...");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->isVisible(); }, 10000));
    EXPECT_TRUE(w->lastResult().cancelled);
    EXPECT_EQ(w->lastResult().notDownloaded, QStringList{server.url("/slow.png")});
    EXPECT_EQ(filesBelow(in.downloadFolder), QStringList());
    EXPECT_TRUE(server.requestsFor("/after.png").empty());
    EXPECT_TRUE(QFileInfo(w->lastResult().logFileName).isFile());
    EXPECT_EQ(questions.size(), 2);
}

// Closing the window while the download runs asks no question. The run finishes normally with both
// same-site images before the window hides.
TEST_F(DownloaderWindow, CloseBoxDuringTheRunLetsItEndAndHelpFollowsTheLanguage)
{
    auto w = open(dwmImages);
    for (int i = 0; i < 3; ++i)
        click(w->nextButton());
    ASSERT_TRUE(waitForPage(*w, pURLList));
    click(w->nextButton());
    click(w->nextButton());
    w->close();
    EXPECT_TRUE(questions.isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->isVisible(); }, 15000));
    EXPECT_FALSE(w->lastResult().cancelled);
    EXPECT_EQ(w->lastResult().successful, 2);

    // A second window checks that help opens the English path, then the German one after the
    // switch.
    auto h = open(dwmImages);
    click(h->helpButton());
    click(h->germanButton());
    click(h->helpButton());
    EXPECT_EQ(opened, (QStringList{"https://maker.test/en/products/Lumbrisk/Lumbrisk-online-help",
                                   "https://maker.test/de/produkte/Lumbrisk/Lumbrisk-online-hilfe"}));
    click(h->englishButton());
}
