// Opening a stored crawl: real result files (good, another program's, no Identifier
// row, not a database at all, one with URLs left to analyse), then closing it.
#include "app_fixture.h"
#include "../crawler/result_db_fixture.h"

#include "analysis/analysis_data_module.h"
#include "analysis/analysis_view_ids.h"
#include "app/progress_windows.h"
#include "crawler/domain_crawler.h"
#include "crawler/reanalyse.h"
#include "support/temp_home.h"
#include "texts/text_format.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDateTime>
#include <QFileInfo>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QFile>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace ovl;
using namespace ovl::test;

namespace {

// Root URL each stored crawl is built from; the tests expect it back as the crawler's analyse URL,
// in the address box and as the current domain after a re-analysis starts.
const QString Start = QStringLiteral("http://www.example.com/");

// Damages a finished result file so the load check has something to refuse: it connects as the
// result-database user from default crawl settings, runs one statement in a transaction, commits
// and closes.
void runSql(const QString &file, const QString &sql)
{
    db::ConnectionOptions owner;
    owner.user = TCrawlSettings{}.ResultDBUserName;
    db::Connection con = db::Connection::open(file, owner);
    db::Transaction tx(con);
    db::Query q(con, sql);
    q.execute(tx);
    // The commit makes the change visible to the window's own later connection to the same file.
    tx.commit();
    // Closed here so the test holds no connection of its own when the window opens the file.
    con.close();
}

// Each test gets a fresh main window with fake dialogs, engine and notifications, plus a temporary
// folder for the result files it builds.
struct StoredCrawlFixture : ::testing::Test
{
    WindowFixture f;
    QTemporaryDir dir;

    // Queues the file as the fake file dialog's next answer, then runs the load command as a menu
    // click would; with nothing queued the fake dialog acts as cancelled.
    void open(const QString &file)
    {
        f.dialogs->fileNames.push_back(file);
        f.window->action(QStringLiteral("acLoadAnalyseDB"))->trigger();
    }
    // True only when at least one task dialog was shown and the last one has the invalid-file
    // title and the error icon; an empty list gives false.
    bool refusedAsInvalid() const
    {
        return !f.dialogs->tasks.empty() &&
               f.dialogs->tasks.back().title == uiText(TextId::txtNoValidDBFile) &&
               f.dialogs->tasks.back().icon == Dialogs::TaskIcon::Error;
    }
};

} // namespace

TEST_F(StoredCrawlFixture, AGoodFileOpensOnItsDashboardWithoutAQuestion)
{
    // Five stored URLs, all five analysed: none are left over, so no re-analysis question may
    // appear.
    const QString file = makeStoredCrawl(dir, Start, 5, 5);
    // Text typed before the load, which the load must replace with the stored crawl's URL.
    f.window->cbURL->setEditText(QStringLiteral("http://typed-before.example/"));
    open(file);
    EXPECT_TRUE(f.window->DBCheck);
    EXPECT_EQ(DomainCrawler->FResultDataBaseFileName, file);
    EXPECT_EQ(DomainCrawler->FAnalyseURL, Start);
    // The address box and the title bar name the open crawl.
    EXPECT_EQ(f.window->cbURL->currentText(), Start);
    // The title ends with the file name the crawl fixture uses when none is given.
    EXPECT_TRUE(f.window->windowTitle().endsWith(QStringLiteral(" - stored.db"))) << f.window->windowTitle().toStdString();
    EXPECT_EQ(ApplicationSettings->FAppMode, amIdle);
    EXPECT_EQ(f.window->tbpAnalyserPager->currentWidget(), f.window->pWebSiteStructure);
    EXPECT_EQ(f.window->AnalysisPager->currentWidget(), f.window->pDashboard);
    EXPECT_TRUE(f.window->isButtonShown(f.window->btnCloseDB));
    EXPECT_TRUE(f.window->isButtonShown(f.window->btnStart));
    // Hidden because every stored URL is already analysed.
    EXPECT_FALSE(f.window->isButtonShown(f.window->btnReanalyse));
    // No task dialog at all: neither a refusal nor the re-analysis question.
    EXPECT_TRUE(f.dialogs->tasks.empty());
    EXPECT_TRUE(f.window->action(QStringLiteral("acCloseDB"))->isEnabled());
    // The dialog offered the results folder and result files.
    ASSERT_EQ(f.dialogs->fileFolders.size(), 1);
    EXPECT_EQ(f.dialogs->fileFolders[0], ApplicationSettings->ResultDBFolder);
    // The filter text is in the default interface language.
    EXPECT_EQ(f.dialogs->fileFilters[0], QStringLiteral("Analyse Datenbank Datei (*.db)"));
}

// Each refused file gives the invalid-file message and leaves the crawl that was
// open as it was.
TEST_F(StoredCrawlFixture, FilesThatAreNotOurResultDatabasesAreRefused)
{
    // The reference file that stays loaded while the bad ones are tried.
    const QString good = makeStoredCrawl(dir, Start, 3, 3, QStringLiteral("good.db"));
    const QString other = makeStoredCrawl(dir, Start, 3, 3, QStringLiteral("other.db"));
    // Same structure, but the Identifier row names another application.
    runSql(other, QStringLiteral("UPDATE Identifier SET APPLICATION = 'Ovelsite'"));
    const QString empty = makeStoredCrawl(dir, Start, 3, 3, QStringLiteral("empty.db"));
    // Same structure with the Identifier table emptied.
    runSql(empty, QStringLiteral("DELETE FROM Identifier"));
    // A file with the right extension that holds only a line of text.
    const QString text = dir.filePath(QStringLiteral("text.db"));
    {
        QFile t(text);
        ASSERT_TRUE(t.open(QIODevice::WriteOnly));
        t.write("this is no database\n");
    }
    // Loaded first so each refusal below can be checked against an open crawl it must not disturb.
    open(good);
    ASSERT_EQ(DomainCrawler->FResultDataBaseFileName, good);

    // Built after the good file is open; its DomainTable is emptied, so it holds no crawl.
    const QString noCrawl = makeStoredCrawl(dir, Start, 3, 3, QStringLiteral("nocrawl.db"));
    runSql(noCrawl, QStringLiteral("DELETE FROM DomainTable"));
    // Each refusal says the reason the check found.
    struct Case { QString file; const char *instruction; const char *reason; };
    const QString notOurs = uiText(TextId::txtYouHaveSelectedAnInvalidDatabaseFileWich);
    const Case cases[] = {
        {other, nullptr, "Ovelsite"},
        {empty, nullptr, "Identifier"},
        {text, "Schäden", ""},
        {noCrawl, "keine Analyse", "DomainTable"},
    };
    for (const Case &c : cases) {
        const QString &bad = c.file;
        SCOPED_TRACE(bad.toStdString());
        // Counted before each attempt so each refusal is seen to add exactly one dialog.
        const size_t before = f.dialogs->tasks.size();
        open(bad);
        EXPECT_FALSE(f.window->DBCheck);
        ASSERT_EQ(f.dialogs->tasks.size(), before + 1);
        EXPECT_TRUE(refusedAsInvalid());
        if (c.instruction)
            EXPECT_TRUE(f.dialogs->tasks.back().instruction.contains(QString::fromUtf8(c.instruction)))
                << f.dialogs->tasks.back().instruction.toStdString();
        else
            EXPECT_EQ(f.dialogs->tasks.back().instruction, notOurs);
        EXPECT_FALSE(f.dialogs->tasks.back().content.isEmpty());
        EXPECT_TRUE(f.dialogs->tasks.back().content.contains(QLatin1String(c.reason)))
            << f.dialogs->tasks.back().content.toStdString();
        // The earlier crawl is still the open one after every refusal.
        EXPECT_EQ(DomainCrawler->FResultDataBaseFileName, good);
        EXPECT_EQ(f.window->AnalysisPager->currentWidget(), f.window->pDashboard);
    }
    // A refused file never reaches the re-analysis, not even the one whose crawl table is empty.
    EXPECT_EQ(f.engine->count("Reanalyse"), 0);
}

TEST_F(StoredCrawlFixture, CancellingTheFileDialogChangesNothing)
{
    const QString good = makeStoredCrawl(dir, Start, 3, 3);
    open(good);
    // The second trigger finds the fake dialog's queue empty.
    f.window->action(QStringLiteral("acLoadAnalyseDB"))->trigger(); // no file: cancelled
    EXPECT_EQ(DomainCrawler->FResultDataBaseFileName, good);
    EXPECT_TRUE(f.dialogs->tasks.empty());
    // A chosen path that does not exist changes nothing and shows no message either.
    open(dir.filePath(QStringLiteral("missing.db")));
    EXPECT_EQ(DomainCrawler->FResultDataBaseFileName, good);
    EXPECT_TRUE(f.dialogs->tasks.empty());
}

TEST_F(StoredCrawlFixture, TwelveURLsNotAnalysedAreOfferedAfterTheLoad)
{
    // Twenty stored URLs, eight analysed: 20 − 8 = 12 are left for the question.
    const QString file = makeStoredCrawl(dir, Start, 20, 8);
    // No: the re-analysis button stays for later.
    open(file);
    // No answer is queued, so the fake dialog answers No.
    ASSERT_EQ(f.dialogs->tasks.size(), 1);
    const FakeDialogs::Task &ask = f.dialogs->tasks[0];
    EXPECT_TRUE(ask.asked);
    EXPECT_TRUE(ask.yesNo);
    EXPECT_EQ(ask.title, uiText(TextId::txtReanalyse));
    // The spaces around 12 keep a count such as 112 or 120 from matching.
    EXPECT_TRUE(ask.instruction.contains(QStringLiteral(" 12 "))) << ask.instruction.toStdString();
    // No unformatted placeholder may be left in the question.
    EXPECT_FALSE(ask.instruction.contains(QStringLiteral("%s")));
    // The question comes once the stored crawl is on screen.
    EXPECT_EQ(DomainCrawler->FResultDataBaseFileName, file);
    EXPECT_EQ(DomainCrawler->FNotAnalysedItemsInDB, 12);
    EXPECT_TRUE(f.window->isButtonShown(f.window->btnReanalyse));
    EXPECT_EQ(f.engine->count("Reanalyse"), 0);

    // Yes: the re-analysis starts at once on the progress page.
    f.dialogs->taskAnswers.push_back(true);
    // The same file again, now answered Yes; the question is asked a second time.
    open(file);
    EXPECT_EQ(f.dialogs->tasks.size(), 2);
    EXPECT_EQ(f.engine->count("Reanalyse"), 1);
    EXPECT_EQ(ApplicationSettings->FAppMode, amAnalysing);
    EXPECT_EQ(f.window->tbpAnalyserPager->currentWidget(), f.window->pAnalysisProgress);
    EXPECT_TRUE(f.window->isButtonShown(f.window->btnStop));
    // The re-analysis runs for the stored crawl's start URL.
    EXPECT_EQ(f.window->CurrentDOmain, Start);
}

TEST_F(StoredCrawlFixture, AFailedReloadClosesTheCrawlAndTellsTheUser)
{
    // Notifications on, routed to the info panel and the desktop only, so exactly two calls are
    // expected below.
    ApplicationSettings->FUseNotifications = true;
    ApplicationSettings->FnmMessageDialog = false;
    ApplicationSettings->FnmInfoPanel = true;
    ApplicationSettings->FnmNotificationSound = false;
    ApplicationSettings->FnmInfoCenterWin10 = true;
    // Points the crawler's messages at this window so the sent message reaches it.
    DomainCrawler->FFormHandle = f.window->handle();
    // Simulates the crawler reporting that a result file failed to load, without any file being
    // involved.
    f.send(WM_DATABASENOTLOADED);
    EXPECT_TRUE(DomainCrawler->FResultDataBaseFileName.isEmpty());
    EXPECT_EQ(f.window->tbpAnalyserPager->currentWidget(), f.window->pWelcome);
    const QString message = uiText(TextId::txtTheAnalysesDatabaseCouldNotBeLoaded);
    // Panel first, then desktop; the desktop call carries the progress title and the message
    // joined by "|".
    EXPECT_EQ(f.notifications->calls,
              QStringList({QStringLiteral("panel:") + message,
                           QStringLiteral("desktop:") + uiText(TextId::txtAnalyseProgress) + "|" + message}));
    // The user can pick another file at once.
    EXPECT_TRUE(f.window->action(QStringLiteral("acLoadAnalyseDB"))->isEnabled());
}

TEST_F(StoredCrawlFixture, ClosingReturnsToTheWelcomePageWithEmptyGrids)
{
    const QString file = makeStoredCrawl(dir, Start, 3, 3);
    open(file);
    // Fills the URL grid from a one-row query so the close can be seen to empty it.
    GridRows rows(f.window->AV2DBGrid, QStringLiteral("SELECT 'x' AS URL FROM RDB$DATABASE"),
                  {{QStringLiteral("txtURL"), QStringLiteral("URL")}});
    ASSERT_EQ(f.window->AV2DBGrid->visibleRowCount(), 1);
    // Leaves the main pager on the analysis page so the close is seen switching back to the start
    // page.
    f.window->tbpMainPager->setCurrentWidget(f.window->pAnalysis);
    f.window->action(QStringLiteral("acCloseDB"))->trigger();
    EXPECT_TRUE(DomainCrawler->FResultDataBaseFileName.isEmpty());
    EXPECT_EQ(f.window->tbpAnalyserPager->currentWidget(), f.window->pWelcome);
    EXPECT_EQ(f.window->tbpMainPager->currentWidget(), f.window->pStart);
    EXPECT_EQ(f.window->AV2DBGrid->visibleRowCount(), 0);
    EXPECT_FALSE(f.window->action(QStringLiteral("acCloseDB"))->isEnabled());
    // The title no longer names the closed file.
    EXPECT_FALSE(f.window->windowTitle().contains(QStringLiteral("stored.db")));
}

TEST_F(StoredCrawlFixture, TheRebuildOfAReanalysisShowsItsWindowAndCanBeCancelled)
{
    // Twenty URLs, eight analysed: twelve are offered for re-analysis.
    const QString file = makeStoredCrawl(dir, Start, 20, 8);
    // The real rebuild of the stored crawl, through the window's progress display.
    TfrmLoadDatabaseProgress *seen = nullptr;
    // Copies of what the progress window showed, taken inside the timer while the form is still
    // alive; −1 means never captured.
    QString headline, step, row, switchedHeadline, switchedCancel;
    int overall = -1, overallMax = -1, process = -1, processMax = -1;
    bool shownOnTop = false;
    QTimer watch;
    // A zero interval fires on every event-loop pass, so the form is checked each time the
    // re-analysis pumps events.
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *form = dynamic_cast<TfrmLoadDatabaseProgress *>(w);
            // Waits for a visible form with at least five loaded rows, and captures only the first
            // one, since seen is set after it.
            if (!form || !form->isVisible() || form->pbOverallProgress->value() < 5 || seen)
                continue;
            seen = form;
            headline = form->lblRenealysePreparationProgress->text();
            step = form->lblStep->text();
            row = form->lblProgress->text();
            overall = form->pbOverallProgress->value();
            overallMax = form->pbOverallProgress->maximum();
            process = form->pbProcess->value();
            processMax = form->pbProcess->maximum();
            shownOnTop = form->windowFlags().testFlag(Qt::WindowStaysOnTopHint) &&
                         form->windowFlags().testFlag(Qt::FramelessWindowHint);
            // When the environment variable names a folder, a picture of the form is saved there.
            if (const QByteArray out = qgetenv("OVL_SCREENSHOT_DIR"); !out.isEmpty())
                form->grab().save(QString::fromLocal8Bit(out) + QStringLiteral("/reanalysis-progress.png"));
            // The language switch: the headline and Cancel change at once.
            form->btnEnglish->click();
            switchedHeadline = form->lblRenealysePreparationProgress->text();
            switchedCancel = form->btnCancel->text();
            // Cancelling from inside the timer stops the rebuild while it runs.
            form->btnCancel->click();
        }
    });
    // Replaces the fake engine's re-analysis with the real rebuild, and runs the watch only while
    // it is in progress.
    f.engine->reanalyse = [&](TDomainCrawler &crawler, IReanalysisProgress *progress) {
        ASSERT_NE(progress, nullptr);
        watch.start();
        ReanalyseFailedURLs(crawler, progress);
        watch.stop();
    };
    // The window comes up in the current language (German).
    const QString expectedHeadline = uiText(TextId::txtPreparingForReanalysis);
    const QString expectedStep = uiText(TextId::txtPreparingURLS);
    // The row label expected when five of the twenty URL rows are loaded.
    const QString expectedRow = texts::formatText(TextId::txtLoadingURLDatasetDOfD, {5, 20});
    // Answers the load's question with Yes.
    f.dialogs->taskAnswers.push_back(true); // yes: analyse the 12 URLs left
    open(file);
    ASSERT_EQ(f.engine->count("Reanalyse"), 1);
    // Fails when the rebuild ended before the form reached five rows.
    ASSERT_NE(seen, nullptr) << "the progress window never showed five loaded rows";
    EXPECT_EQ(headline, expectedHeadline);
    EXPECT_EQ(step, expectedStep);
    EXPECT_EQ(row, expectedRow);
    EXPECT_EQ(overall, 5);
    EXPECT_GT(overallMax, 20); // the URLs and the stored robots rows
    EXPECT_EQ(process, 5);
    EXPECT_EQ(processMax, 20);
    EXPECT_TRUE(shownOnTop);
    // The language button changes the texts at once, and also the application's current language.
    EXPECT_EQ(switchedHeadline, texts::textIn(::lIdEnglish, TextId::txtPreparingForReanalysis));
    EXPECT_EQ(switchedCancel, texts::textIn(::lIdEnglish, TextId::txtCancel));
    EXPECT_EQ(ApplicationSettings->FCurrentLanguageID, lIdEnglish);
    // Cancelled: nothing started, the window is gone.
    QCoreApplication::processEvents();
    for (QWidget *w : QApplication::topLevelWidgets())
        EXPECT_EQ(dynamic_cast<TfrmLoadDatabaseProgress *>(w), nullptr);
    // No crawl status, no re-analysed flag and no worker threads: the cancel left nothing running.
    EXPECT_EQ(DomainCrawler->FStatus.load(), 0);
    EXPECT_FALSE(DomainCrawler->FReanalysed);
    EXPECT_TRUE(DomainCrawler->URLWorkerThreadPool.empty());
    // The stored crawl stays open and usable, the re-analysis still on offer.
    EXPECT_EQ(DomainCrawler->FResultDataBaseFileName, file);
    EXPECT_EQ(f.window->tbpAnalyserPager->currentWidget(), f.window->pWebSiteStructure);
    EXPECT_TRUE(f.window->isButtonShown(f.window->btnReanalyse));
    // Cleared so any message raised while the view builds shows up below.
    f.dialogs->messages.clear();
    ASSERT_TRUE(f.window->ShowSelectedAnalysisView(avURLList));
    EXPECT_EQ(f.window->AV2DBGrid->visibleRowCount(), 8);   // the analysed URLs
    EXPECT_TRUE(f.dialogs->messages.isEmpty()) << f.dialogs->messages.join('\n').toStdString();
}

// The engine writes into every file it attaches, even to read: a crawl that is only
// looked at (dashboard, a view, closed again) must leave its file as it was, also when
// the file cannot be written at all.
TEST_F(StoredCrawlFixture, LookingAtAStoredCrawlLeavesItsFileByteForByte)
{
    // SHA-256 of the file's whole content; a failed open is reported and the empty read is hashed.
    auto digest = [](const QString &path) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
    };
    const QString writable = makeStoredCrawl(dir, Start, 20, 8, QStringLiteral("writable.db"));
    const QString readOnly = makeStoredCrawl(dir, Start, 20, 8, QStringLiteral("readonly.db"));
    // Owner and group may only read, so the second file cannot be written at all.
    ASSERT_TRUE(QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    for (const QString &file : {writable, readOnly}) {
        SCOPED_TRACE(file.toStdString());
        // The content hash and modification time are both taken before the open, to compare after
        // the close.
        const QByteArray before = digest(file);
        const QDateTime modified = QFileInfo(file).lastModified();
        // No answer is queued, so the twelve unanalysed URLs are left as they are.
        open(file); // the re-analysis question is answered "no"
        ASSERT_EQ(DomainCrawler->FResultDataBaseFileName, file);
        // The engine reads from a separate copy that exists while the crawl is open.
        const QString copy = DomainCrawler->DatabaseToRead();
        EXPECT_NE(copy, file);
        EXPECT_TRUE(QFileInfo(copy).isFile());
        f.dialogs->messages.clear();
        ASSERT_TRUE(f.window->ShowSelectedAnalysisView(avURLList));
        EXPECT_EQ(f.window->AV2DBGrid->visibleRowCount(), 8);
        EXPECT_TRUE(f.dialogs->messages.isEmpty()) << f.dialogs->messages.join('\n').toStdString();
        f.window->action(QStringLiteral("acCloseDB"))->trigger();
        // Closing removes the copy and the folder that held it.
        EXPECT_FALSE(QFileInfo::exists(copy));
        EXPECT_FALSE(QFileInfo::exists(QFileInfo(copy).path()));
        // Content and modification time are unchanged, for the read-only file as well.
        EXPECT_EQ(digest(file), before);
        EXPECT_EQ(QFileInfo(file).lastModified(), modified);
    }
}

// Requests that come through the message pump of a view being built: the close waits
// until the view is done and then closes; loading, starting and switching the language
// are refused meanwhile.
TEST_F(StoredCrawlFixture, RequestsDuringAViewBuildWaitOrAreRefused)
{
    // Three URLs, all analysed: no re-analysis question.
    const QString file = makeStoredCrawl(dir, Start, 3, 3);
    open(file);
    // Shown so the deferred close can be seen to hide the window.
    f.window->show();
    f.window->tbpMainPager->setCurrentWidget(f.window->pAnalysis);
    const auto languageBefore = ApplicationSettings->FCurrentLanguageID;
    // Kept as a plain pointer to check visibility after the close has freed the crawl.
    QWidget *w = f.window.get();
    // Queued calls run only when the event loop runs, which here happens inside the view build's
    // own message pump.
    QMetaObject::invokeMethod(f.window->action(QStringLiteral("acLoadAnalyseDB")), &QAction::trigger,
                              Qt::QueuedConnection);
    // Clicks the button for the other language, so a switch that ran would change the language.
    QMetaObject::invokeMethod(languageBefore == lIdGerman ? f.window->btnEnglish : f.window->btnGerman,
                              &QToolButton::click, Qt::QueuedConnection);
    QMetaObject::invokeMethod(w, &QWidget::close, Qt::QueuedConnection);
    // A load that ran would take this name; the unchanged count shows none did.
    f.dialogs->fileNames.push_back(file);   // would be taken by a load that ran
    // The view build pumps events, so the three queued requests arrive while it works.
    ASSERT_TRUE(f.window->ShowSelectedAnalysisView(avURLList));
    // The view was built whole with the data module it started with.
    EXPECT_EQ(f.window->CurrentAnalysisView, avURLList);
    EXPECT_EQ(f.window->AV2DBGrid->visibleRowCount(), 3);
    EXPECT_EQ(f.dialogs->fileNames.size(), 1u);   // no load ran
    EXPECT_EQ(ApplicationSettings->FCurrentLanguageID, languageBefore);
    ASSERT_NE(AnalysisDataModule, nullptr);
    // Then the deferred close runs: stop, save, free.
    for (int i = 0; i < 5 && AnalysisDataModule; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(AnalysisDataModule, nullptr);
    // The close freed the crawler as well.
    EXPECT_EQ(DomainCrawler, nullptr);
    EXPECT_FALSE(w->isVisible());
}

// The filter of every file dialog, read by Qt's own file dialog, lists a matching file
// in both languages.
TEST_F(StoredCrawlFixture, EveryFileDialogFilterListsAMatchingFile)
{
    // The filter text depends on the interface language, so each language is checked.
    for (TLanguageID language : {lIdGerman, lIdEnglish}) {
        f.window->SetLanguage(language);
        f.dialogs->fileFilters.clear();
        // Nothing is queued, so the dialog is cancelled and only the filter is recorded.
        f.window->action(QStringLiteral("acLoadAnalyseDB"))->trigger();   // cancelled: only the filter counts
        ASSERT_EQ(f.dialogs->fileFilters.size(), 1);
        struct Dialog
        {
            QString filter;
            QString matching;
        };
        // The load filter must match a result file; every save filter recorded so far must match a
        // picture file.
        std::vector<Dialog> dialogs = {{f.dialogs->fileFilters[0], QStringLiteral("crawl.db")}};
        for (const QString &s : f.dialogs->saveFilters)
            dialogs.push_back({s, QStringLiteral("picture.png")});
        for (const Dialog &d : dialogs) {
            SCOPED_TRACE(d.filter.toStdString());
            QFileDialog dlg(nullptr, QString(), dir.path(), d.filter);
            // Qt's own dialog keeps a file-system model as a child, whose name filters are what Qt
            // read from the filter string.
            dlg.setOption(QFileDialog::DontUseNativeDialog);
            auto *model = dlg.findChild<QFileSystemModel *>();
            ASSERT_NE(model, nullptr);
            EXPECT_TRUE(QDir::match(model->nameFilters(), d.matching)) << model->nameFilters().join(';').toStdString();
            // A text file must not match, so a filter that lets every file through fails.
            EXPECT_FALSE(QDir::match(model->nameFilters(), QStringLiteral("notes.txt")));
        }
    }
}
