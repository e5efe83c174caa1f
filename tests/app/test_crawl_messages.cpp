// The crawl's messages as the window handles them: the end rule, the progress page and
// the end of a crawl.
#include "app_fixture.h"

#include "app/progress_windows.h"
#include "crawler/domain_crawler.h"
#include "texts/texts.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace ovl;
using namespace ovl::test;

namespace {

// A window with a crawl started through the start command's last steps.
struct RunningCrawl : WindowFixture
{
    // Leaves a crawl as the start command would: three threads, a local start address, analysing
    // mode, the crawler reset and bound to the window, status 1 and a three-row grid on the
    // progress page. Engine Start is not called, so no engine call is recorded.
    RunningCrawl()
    {
        ApplicationSettings->FNumberOfThreads = 3;
        window->cbURL->setEditText(QStringLiteral("http://127.0.0.1:1/"));
        // Straight to the crawl: the checks are the start command's own tests.
        DomainCrawler->FStatus = 0;
        ApplicationSettings->FAppMode = amAnalysing;
        DomainCrawler->Reset(true, TCrawlSettings{});
        // Engine messages such as WM_ANALYSISSTOP are posted to this handle.
        DomainCrawler->FFormHandle = window->handle();
        DomainCrawler->FAnalyseURL = QStringLiteral("http://127.0.0.1:1/");
        DomainCrawler->FMaxThreadPoolCount = 3;
        DomainCrawler->FStatus = 1;
        window->ProgressGrid->setRowCount(3);
        window->tbpAnalyserPager->setCurrentWidget(window->pAnalysisProgress);
    }
    // Sets the counters the end rule and the progress page read: URLs added, URLs analysed and
    // active workers.
    void setCounts(qint64 added, qint64 analysed, qint64 active)
    {
        DomainCrawler->FProgressData.FAdded = added;
        DomainCrawler->FProgressData.FAnalysed = analysed;
        DomainCrawler->FProgressData.FActiveThreads = active;
    }
};

} // namespace

// With nothing pending (added equals analysed, no active worker) each idle check raises
// ThreadingDoneCounter. After 101 checks it reads 101 and nothing has stopped; the 102nd check
// stops the crawl as finished. Status is then 0, so a later check does not stop again.
TEST(AppEndRule, StopsOnTheHundredAndSecondIdleCheck)
{
    RunningCrawl f;
    f.setCounts(10, 10, 0);
    for (int i = 0; i < 101; ++i) {
        f.send(WM_CHECKIFTHREADINGISDONE);
        ASSERT_EQ(f.engine->count("Stop"), 0) << "stopped on idle check " << i + 1;
    }
    EXPECT_EQ(DomainCrawler->ThreadingDoneCounter, 101);
    f.send(WM_CHECKIFTHREADINGISDONE);
    EXPECT_EQ(f.engine->count("Stop"), 1);
    EXPECT_FALSE(f.engine->cancelledAtStop); // ended by the rule: finished, not cancelled
    EXPECT_EQ(DomainCrawler->FStatus, 0);
    // Further checks after the stop do nothing.
    f.send(WM_CHECKIFTHREADINGISDONE);
    EXPECT_EQ(f.engine->count("Stop"), 1);
}

// A busy check, from an active worker or from added exceeding analysed, neither raises nor clears
// the counter; it stays at 60. Only WM_ADDITEM clears it. From 0 the full 102 idle checks are
// needed again: 101 leave the crawl running and the next one stops it.
TEST(AppEndRule, AddedItemRestartsTheCountAndBusyChecksNeitherCountNorReset)
{
    RunningCrawl f;
    f.setCounts(10, 10, 0);
    for (int i = 0; i < 60; ++i)
        f.send(WM_CHECKIFTHREADINGISDONE);
    EXPECT_EQ(DomainCrawler->ThreadingDoneCounter, 60);
    // Busy checks: a worker active, or something added but not analysed.
    f.setCounts(10, 10, 1);
    for (int i = 0; i < 200; ++i)
        f.send(WM_CHECKIFTHREADINGISDONE);
    f.setCounts(11, 10, 0);
    for (int i = 0; i < 200; ++i)
        f.send(WM_CHECKIFTHREADINGISDONE);
    EXPECT_EQ(DomainCrawler->ThreadingDoneCounter, 60);
    EXPECT_EQ(f.engine->count("Stop"), 0);
    // A new URL starts the count again.
    f.send(WM_ADDITEM);
    EXPECT_EQ(DomainCrawler->ThreadingDoneCounter, 0);
    f.setCounts(11, 11, 0);
    for (int i = 0; i < 101; ++i)
        f.send(WM_CHECKIFTHREADINGISDONE);
    EXPECT_EQ(f.engine->count("Stop"), 0);
    f.send(WM_CHECKIFTHREADINGISDONE);
    EXPECT_EQ(f.engine->count("Stop"), 1);
}

// WM_ADDITEM clears the counter only in analysing mode, with status 1 and WParam 0. Reloading
// mode, WParam 1 or status 0 each leave it at 7, and an idle check with status 0 does not count.
TEST(AppEndRule, AddedItemOutsideACrawlOrWhileReloadingLeavesTheCount)
{
    RunningCrawl f;
    DomainCrawler->ThreadingDoneCounter = 7;
    ApplicationSettings->FAppMode = amReloading;
    f.send(WM_ADDITEM);
    EXPECT_EQ(DomainCrawler->ThreadingDoneCounter, 7);
    ApplicationSettings->FAppMode = amAnalysing;
    f.send(WM_ADDITEM, 1); // only WParam 0 restarts the count
    EXPECT_EQ(DomainCrawler->ThreadingDoneCounter, 7);
    DomainCrawler->FStatus = 0;
    f.send(WM_ADDITEM);
    EXPECT_EQ(DomainCrawler->ThreadingDoneCounter, 7);
    f.send(WM_CHECKIFTHREADINGISDONE);
    EXPECT_EQ(DomainCrawler->ThreadingDoneCounter, 7);
}

// With the limit at 50, 49 added does not stop the crawl. 50 added stops it on that very check,
// even with three workers active and 38 URLs unanalysed, and the stop counts as finished.
TEST(AppEndRule, ItemLimitStopsAsSoonAsReached)
{
    RunningCrawl f;
    DomainCrawler->FMaxAnalysisItems = 50;
    f.setCounts(49, 10, 3);
    f.send(WM_CHECKIFTHREADINGISDONE);
    EXPECT_EQ(f.engine->count("Stop"), 0);
    f.setCounts(50, 12, 3);
    f.send(WM_CHECKIFTHREADINGISDONE);
    EXPECT_EQ(f.engine->count("Stop"), 1);
    EXPECT_FALSE(f.engine->cancelledAtStop);
}

// With nothing added the remaining time shows the calculating text and the bar sits at 0. At 37 of
// 100 the bar reads 37, and 37 s since the start yields an estimate in place of the calculating
// text.
TEST(AppProgress, CountersPercentAndRemainingTime)
{
    RunningCrawl f;
    TfrmOvelmark &w = *f.window;
    f.setCounts(0, 0, 0);
    f.send(WM_PROGRESS);
    EXPECT_EQ(w.lblRemainingTime->text(), texts::textIn(::lIdGerman, TextId::txtCalculating));
    EXPECT_EQ(w.pbProgress->value(), 0);
    EXPECT_EQ(w.lblStatus->text(), texts::textIn(::lIdGerman, TextId::txtAnalysing));

    f.setCounts(100, 37, 2);
    DomainCrawler->FProgressData.FProcessed = 1234567;
    DomainCrawler->FStartTime = QDateTime::currentDateTime().addSecs(-37);
    f.send(WM_PROGRESS);
    EXPECT_EQ(w.pbProgress->value(), 37);
    EXPECT_EQ(w.lblThreads->text(), QStringLiteral("2"));
    EXPECT_EQ(w.ItemsInDB->text(), QStringLiteral("100"));
    EXPECT_EQ(w.ItemsAnalysed->text(), QStringLiteral("37"));
    // The separator is read from the locale, so the check holds in any test locale.
    const QString sep = QLocale().groupSeparator();
    EXPECT_EQ(w.ItemsProcessed->text(), QStringLiteral("1") + sep + QStringLiteral("234") + sep + QStringLiteral("567"));
    // 37 s for 37 %: about 63 s to go.
    EXPECT_FALSE(w.lblRemainingTime->text().isEmpty());
    EXPECT_NE(w.lblRemainingTime->text(), texts::textIn(::lIdGerman, TextId::txtCalculating));

    f.setCounts(3, 2, 0);
    f.send(WM_PROGRESS);
    // 2 * 100 / 3 is 66.67, shown as 66: the percent is truncated, not rounded.
    EXPECT_EQ(w.pbProgress->value(), 66);

    // Reloading shows the finished text with the bar at 0 and no remaining time.
    ApplicationSettings->FAppMode = amReloading;
    f.send(WM_PROGRESS);
    EXPECT_EQ(w.lblStatus->text(), texts::textIn(::lIdGerman, TextId::txtFinished_2));
    EXPECT_EQ(w.pbProgress->value(), 0);
    EXPECT_TRUE(w.lblRemainingTime->text().isEmpty());
    // Idle: the last values stay.
    ApplicationSettings->FAppMode = amIdle;
    f.setCounts(3, 3, 0);
    f.send(WM_PROGRESS);
    EXPECT_EQ(w.lblStatus->text(), texts::textIn(::lIdGerman, TextId::txtFinished_2));
}

// With FUpdateViews set, WM_ADDITEM fills the worker rows from the engine's WorkerProgress copies,
// one row per copy in order. With FUpdateDomainView set and a domain worker reported, WM_PROGRESS
// puts the start address and the domain progress (30) in row 0.
TEST(AppProgress, WorkerRowsComeFromPublishedCopies)
{
    RunningCrawl f;
    TfrmOvelmark &w = *f.window;
    DomainCrawler->FUpdateViews = true;
    f.engine->workers = {{QStringLiteral("http://h/a"), 45}, {QStringLiteral("http://h/b"), 100}, {QString(), 0}};
    f.send(WM_ADDITEM);
    EXPECT_EQ(w.ProgressGrid->item(0, 1)->text(), QStringLiteral("http://h/a"));
    EXPECT_EQ(w.ProgressGrid->item(0, 2)->text(), QStringLiteral("45"));
    EXPECT_EQ(w.ProgressGrid->item(1, 2)->text(), QStringLiteral("100"));
    // While the domain worker runs, row 0 shows the start address and its progress.
    DomainCrawler->FUpdateDomainView = true;
    f.engine->hasDomainWorker = true;
    f.engine->domainProgress = 30;
    f.send(WM_PROGRESS);
    EXPECT_EQ(w.ProgressGrid->item(0, 1)->text(), DomainCrawler->FAnalyseURL);
    EXPECT_EQ(w.ProgressGrid->item(0, 2)->text(), QStringLiteral("30"));
}

// fraction maps the cell text to 0..1: "45" gives 0.45 and "100" gives 1, while empty or
// non-numeric text gives 0. caption adds a percent sign to the text as it stands, and empty text
// shows as 0%.
TEST(AppProgress, PercentCellBarAndCaption)
{
    struct Case
    {
        QString text;
        double fraction;
        QString caption;
    };
    const Case cases[] = {{QStringLiteral("45"), 0.45, QStringLiteral("45%")},
                          {QString(), 0.0, QStringLiteral("0%")},
                          {QStringLiteral("100"), 1.0, QStringLiteral("100%")},
                          {QStringLiteral("x"), 0.0, QStringLiteral("x%")}};
    for (const Case &c : cases) {
        EXPECT_DOUBLE_EQ(ProgressCellDelegate::fraction(c.text), c.fraction) << c.text.toStdString();
        EXPECT_EQ(ProgressCellDelegate::caption(c.text), c.caption);
    }
    // Drawn: an orange bar over 45 % of a 200-pixel cell.
    QTableWidget grid(1, 3);
    grid.setItemDelegateForColumn(2, new ProgressCellDelegate(&grid));
    grid.setColumnWidth(2, 200);
    grid.setItem(0, 2, new QTableWidgetItem(QStringLiteral("45")));
    grid.resize(600, 200);
    const QImage img = grid.grab().toImage();
    // The cell's rectangle is in viewport coordinates; the viewport's offset maps it onto the
    // grabbed image.
    const QRect cell = grid.visualItemRect(grid.item(0, 2)).translated(grid.viewport()->pos());
    // A 45 % bar in a 200-pixel cell spans 90 pixels, so 5 pixels in lies inside it and 150 pixels
    // in lies past it.
    const QColor inBar = img.pixelColor(cell.left() + 5, cell.top() + 2);
    const QColor pastBar = img.pixelColor(cell.left() + 150, cell.top() + 2);
    EXPECT_EQ(inBar, QColor(0xFF, 0x72, 0x00));
    EXPECT_NE(pastBar, QColor(0xFF, 0x72, 0x00));
}

// A stop by the command with 120 added and 80 analysed runs Stop, the statistics upload and the
// e-mail, in that order, and counts as cancelled. The window then closes the progress form and
// returns to idle. It fills each worker row's percent with 100 and shows the site structure and
// dashboard with the first tree node current. Stop gives way to Start, and one dialog announces
// the cancel.
TEST(AppEndOfCrawl, StepsAfterTheStop)
{
    RunningCrawl f;
    TfrmOvelmark &w = *f.window;
    DomainCrawler->FResultDataBaseFileName = QStringLiteral("/tmp/none.fdb");
    ApplicationSettings->FUseNotifications = true;
    ApplicationSettings->FntOnAnalysisFinished = true; // any switch announces both outcomes
    ApplicationSettings->FnmMessageDialog = true;
    ApplicationSettings->FSendStatisticData = true;
    ApplicationSettings->FSendEMailNotification = true;
    f.setCounts(120, 80, 0);
    w.tbpAnalyserPager->setCurrentWidget(w.pAnalysisProgress);
    w.acStopProcessingExecute();

    EXPECT_EQ(f.engine->calls, (std::vector<std::string>{"Stop", "SendStatistics", "SendEMail"}));
    EXPECT_TRUE(f.engine->cancelledAtStop);
    EXPECT_EQ(AnalysisProgressForm, nullptr);
    EXPECT_EQ(ApplicationSettings->FAppMode, amIdle);
    for (int r = 0; r < w.ProgressGrid->rowCount(); ++r)
        EXPECT_EQ(w.ProgressGrid->item(r, 2)->text(), QStringLiteral("100"));
    EXPECT_EQ(w.tbpAnalyserPager->currentWidget(), w.pWebSiteStructure);
    EXPECT_EQ(w.AnalysisPager->currentWidget(), w.pDashboard);
    EXPECT_EQ(w.tvAnalysis->currentItem(), w.tvAnalysis->topLevelItem(0));
    EXPECT_TRUE(w.isButtonShown(w.btnStart));
    EXPECT_FALSE(w.isButtonShown(w.btnStop));
    // Cancelled with 40 URLs left: the re-analysis is offered, the crawl can be closed.
    EXPECT_TRUE(w.isButtonShown(w.btnReanalyse));
    EXPECT_TRUE(w.isButtonShown(w.btnCloseDB));
    EXPECT_TRUE(w.CurrentDOmain.isEmpty());
    ASSERT_EQ(f.dialogs->messages.size(), 1);
    EXPECT_EQ(f.dialogs->messages[0], texts::textIn(::lIdGerman, TextId::txtTheAnalysisOfTheWebsiteHasBeenCancelled));

    // A second stop does nothing.
    w.acStopProcessingExecute();
    EXPECT_EQ(f.engine->count("Stop"), 1);
}

// Only the cancelled switch is on, yet a finish reached by 102 idle checks is announced with the
// success text. With no URL left unanalysed the re-analysis button stays hidden.
TEST(AppEndOfCrawl, FinishedCrawlIsAnnouncedAsSuccess)
{
    RunningCrawl f;
    ApplicationSettings->FUseNotifications = true;
    ApplicationSettings->FntOnAnalysisCancelled = true;
    ApplicationSettings->FnmMessageDialog = true;
    f.setCounts(5, 5, 0);
    for (int i = 0; i < 102; ++i)
        f.send(WM_CHECKIFTHREADINGISDONE);
    ASSERT_EQ(f.engine->count("Stop"), 1);
    ASSERT_EQ(f.dialogs->messages.size(), 1);
    EXPECT_EQ(f.dialogs->messages[0], texts::textIn(::lIdGerman, TextId::txtTheAnalysisOfTheWebsiteHasBeenSuccessful));
    EXPECT_FALSE(f.window->isButtonShown(f.window->btnReanalyse));
}

// The reload progress window starts with no cancel request and empty progress text. English
// switches the global language and the whole text table, retitles Cancel and moves the check mark.
// Cancel sets FCancelReloading and disables itself, and German switches the table back.
TEST(AppProgressWindows, CancelFlagAndLanguage)
{
    WindowFixture f(false);
    TfrmLoadDetailDataProgress progress(f.window.get());
    EXPECT_FALSE(progress.FCancelReloading);
    EXPECT_TRUE(progress.lblProgress->text().isEmpty());
    EXPECT_EQ(progress.btnCancel->text(), texts::textIn(::lIdGerman, TextId::txtCancel));
    progress.btnEnglish->click();
    EXPECT_EQ(ApplicationSettings->FCurrentLanguageID, lIdEnglish);
    EXPECT_EQ(progress.btnCancel->text(), texts::textIn(::lIdEnglish, TextId::txtCancel));
    EXPECT_EQ(txtCancel(), texts::textIn(::lIdEnglish, TextId::txtCancel)); // the whole table switched
    EXPECT_TRUE(progress.btnEnglish->isChecked());
    EXPECT_FALSE(progress.btnGerman->isChecked());
    progress.btnCancel->click();
    EXPECT_TRUE(progress.FCancelReloading);
    EXPECT_FALSE(progress.btnCancel->isEnabled());
    progress.btnGerman->click();
    EXPECT_EQ(txtCancel(), texts::textIn(::lIdGerman, TextId::txtCancel));
}
