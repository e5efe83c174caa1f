// The crawl as the main window sees it: the start command with its checks, the stop
// command, the crawl's window messages, the progress page and the end of a crawl.
#include "app/frm_ovelmark.h"

#include "analysis/analysis_data_module.h"
#include "app/crawl_engine.h"
#include "app/dialogs.h"
#include "app/precheck.h"
#include "app/progress_windows.h"
#include "crawler/crawl_run.h"
#include "crawler/domain_crawler.h"
#include "crawler/end_rule.h"
#include "settings/global_routines.h"
#include "settings/settings_keys.h"
#include "settings/gui/global_routines_gui.h"
#include "texts/text_format.h"
#include "texts/texts.h"
#include "views/result_grid.h"
#include "views/view_dispatcher.h"

#include <QAction>
#include <QCoreApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QStackedWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>

#include <cmath>

namespace ovl {
namespace {

// Runs the pending events so the labels just set repaint. Crawl messages and clicks can also run
// in this gap, which is why callers check DomainCrawler and ApplicationSettings again afterwards.
void letMessagesRun()
{
    QCoreApplication::processEvents();
}

// The sign is taken off before the separators go in and put back afterwards. For example, -1234567
// becomes "1234567", then "1,234,567", then "-1,234,567". When the locale has no group separator,
// a comma is used.
QString withThousands(qint64 value)
{
    const QString digits = QString::number(value < 0 ? -value : value);
    const QString sep = QLocale().groupSeparator();
    QString out = InsertThousandSeparators(digits, sep.isEmpty() ? QChar(',') : sep.at(0));
    return value < 0 ? QLatin1Char('-') + out : out;
}

// A cell with no item yet gets a new one, so callers never have to fill the grid first.
void setCellText(QTableWidget *grid, int row, int column, const QString &text)
{
    QTableWidgetItem *item = grid->item(row, column);
    if (!item) {
        grid->setItem(row, column, new QTableWidgetItem(text));
        return;
    }
    // Written only when it changed: this runs on every added URL.
    if (item->text() != text)
        item->setText(text);
}

// The caption the settings dialog shows for a crawl setting, so the message names the
// setting as the user sees it.
QString settingCaption(const SettingLimit &limit)
{
    // Maps a setting key to the caption text shown for it. Keys are matched exactly, case
    // included, by qstrcmp against limit.key.
    static const struct
    {
        const char *key;
        TextId caption;
    } captions[] = {
        {"NumberOfThreads", TextId::txtNumberOfThreads},
        {"ThreadCreationDelay", TextId::txtThreadCreationDelayInMilliseconds},
        {"HTTPConnectionReadTimeOut", TextId::txtReadTimeout},
        {"HTTPConnectionTimeOut", TextId::txtConnectionTimeout},
        {"HTTPConnectionRedirections", TextId::txtMaximumOfRedirections},
        {"HTTPConnectionRetries", TextId::txtMaximumConnectionRetries},
        {"HTTPConnectionRetryMaxSleepTime", TextId::txtMaximumDelayTimeBetweenTheHTTPRequests},
        {"HTTPConnectionRetryMaxSleepTimeIncrementor", TextId::txtDelayTimeIncrementor},
        {"HTTPAuthentificationRetries", TextId::txtHTTPAuthentificationRetries},
        {"MaxURLsToAnalyse", TextId::txtMaximumURLsToAnalyse},
        {"MaxURLLevel", TextId::txtMaximumURLLevel},
    };
    // Searches the table in order. A key not in the table falls through to its raw name.
    for (const auto &c : captions)
        if (qstrcmp(c.key, limit.key) == 0)
            return uiText(c.caption);
    return QString::fromLatin1(limit.key);
}

} // namespace

// ---- start -------------------------------------------------------------------------

void TfrmOvelmark::acGetSiteStructureExecute()
{
    // The pre-check lets messages run; a second start meanwhile is ignored.
    if (m_startRunning || !DomainCrawler || !ApplicationSettings || viewBusy())
        return;
    // Sets m_startRunning for the whole call and clears it on every return, thrown exceptions
    // included. This keeps the re-entry check at the top valid while the pre-check and the dialogs
    // let messages run.
    struct Running
    {
        bool &flag;
        explicit Running(bool &f) : flag(f) { flag = true; }
        ~Running() { flag = false; }
    } running(m_startRunning);

    // 1.
    Redirected = false;
    RedirectedURL.clear();
    // Resetting the last check's record first means a start that ends early leaves no redirect or
    // failure from an earlier start behind.
    Failure = false;
    FailureHTTPStatus = -1;
    CurrentDOmain.clear();

    // 2.
    QString address = cbURL->currentText();
    // Only a truly empty text stops here. Spaces alone are not empty and go on to the scheme
    // check.
    if (address.isEmpty()) {
        dialogs().information(this, txtYouHaveToEnterAnURLToAnalyseBeforeYouCan());
        QGuiApplication::restoreOverrideCursor();
        return;
    }

    // A crawl with a setting it cannot work with (no worker threads, no time-out) would
    // never move: say which setting, before anything else happens.
    if (const SettingLimit *bad = firstUnworkableCrawlSetting(*ApplicationSettings)) {
        // The setting's value and its allowed range are shown in the user's number format. The
        // value is read through the member pointer that the limit holds.
        const QLocale locale;
        dialogs().information(this, texts::formatText(TextId::txtTheSettingSHoldsSACrawlNeedsAValueFromST,
                                                      {settingCaption(*bad), locale.toString(ApplicationSettings->*bad->field),
                                                       locale.toString(bad->min), locale.toString(bad->max)}));
        QGuiApplication::restoreOverrideCursor();
        return;
    }

    // 3: a scheme anywhere in the text counts.
    if (!address.contains(QLatin1String("http://"), Qt::CaseInsensitive) &&
        !address.contains(QLatin1String("https://"), Qt::CaseInsensitive)) {
        // Offers the two schemes, with the first preselected. A negative choice means the dialog
        // was dismissed, and the start ends without a message.
        const int choice = dialogs().chooseOption(this, txtSelectProtocol(), txtTheGivenURLHasNoProtocolPleaseSelectAPro(),
                                                  {QStringLiteral("http://"), QStringLiteral("https://")}, 0);
        if (choice < 0)
            return;
        // The chosen scheme goes in front of the typed text, and the edit field shows the result.
        address = (choice == 0 ? QStringLiteral("http://") : QStringLiteral("https://")) + address;
        cbURL->setEditText(address);
    }

    // 4: the pre-check, off this thread so the window keeps answering.
    PreCheckOptions options;
    // The pre-check uses the same time-outs as the crawl. Proxy details are copied only when the
    // proxy is in use.
    options.ConnectTimeOutMs = ApplicationSettings->FHTTPConnectionTimeOut;
    options.ReadTimeOutMs = ApplicationSettings->FHTTPConnectionReadTimeOut;
    options.UseProxy = ApplicationSettings->FUseProxySettings;
    if (options.UseProxy) {
        const auto proxy = ApplicationSettings->proxySnapshot();
        options.ProxyServer = proxy.ProxyServer;
        options.ProxyServerPort = proxy.ProxyServerPort;
        options.ProxyUserName = proxy.ProxyUserName;
        options.ProxyUserPassword = proxy.ProxyUserPassword;
    }
    options.CaFile = m_options.preCheckCaFile;
    // Blocks this call until the check ends while messages keep running. A second start is
    // therefore kept out by m_startRunning, and the window may close before it returns.
    const PreCheckResult check = RunPreCheckWithMessages(address, options);
    // The redirect handler's record of the check.
    Redirected = check.Redirected;
    RedirectedURL = check.RedirectedURL;
    Failure = check.Failure;
    FailureHTTPStatus = check.FailureHTTPStatus;
    if (!DomainCrawler || !ApplicationSettings)
        return; // the window was closed meanwhile

    // 5.
    if (Failure) {
        // Names the address and the HTTP status that the check reported, then ends the start.
        dialogs().information(this, txtTheEnteredWebsiteIsNotCorrectOrTheConnec() + QStringLiteral("\n\r\n\r") +
                                        address + QStringLiteral(" - HTTP Status: ") +
                                        QString::number(FailureHTTPStatus));
        QGuiApplication::restoreOverrideCursor();
        return;
    }

    // 6.
    if (Redirected) {
        // Index 0 keeps the typed address, and 1 takes the redirect target in its place. A
        // negative result cancels the start.
        const int choice = dialogs().chooseOption(
            this, txtTheSelectedURLIsRedirected(),
            texts::formatText(TextId::txtTheSelectedURLSIsRedirectedToTheURLSWich, {address, RedirectedURL}),
            {address, RedirectedURL}, 0);
        if (choice < 0) {
            QGuiApplication::restoreOverrideCursor();
            return;
        }
        if (choice == 1) {
            address = RedirectedURL;
            cbURL->setEditText(address);
        }
    }
    // Reached only once every check above has passed.
    beginCrawl(address);
}

void TfrmOvelmark::beginCrawl(const QString &address)
{
    // 7-8.
    ApplicationSettings->FAppMode = amAnalysing;
    // The mode is set to analysing before anything repaints, so DisplayProgress shows the
    // analysing status. The view description starts at "0".
    lblAnalysisViewTitle->setText(uiText(TextId::txtURLList_4));
    lblAnalysisViewDescription->setText(QStringLiteral("0"));
    letMessagesRun();

    // 9: the address history, newest first, at most 25.
    cbURL->setEditText(address);
    // After the add, the combo's entire list becomes the stored history setting.
    AddComboHistory(cbURL, 25);
    QStringList history;
    for (int i = 0; i < cbURL->count(); ++i)
        history << cbURL->itemText(i);
    ApplicationSettings->OvelmarkURLHistory = history;
    cbURL->update();

    // 10: what the views show of a stored crawl.
    closeResultDatabase();
    // Both result grids are emptied so no rows from the previous crawl stay visible.
    for (TResultGrid *grid : {AV1DBGrid, AV2DBGrid})
        grid->clearGrid();

    // 11-13.
    setButtonShown(btnStart, false);
    setButtonShown(btnReanalyse, false);
    setButtonShown(btnStop, true);
    // A result database still open from an earlier crawl is closed through the close command
    // before the new crawl starts.
    if (!DomainCrawler->FResultDataBaseFileName.isEmpty())
        acCloseDBExecute();
    setButtonShown(btnCloseDB, false);
    letMessagesRun();

    // 14-17.
    CurrentDOmain = address;
    // These two commands stay off during the crawl. AnalysisStopMessageReceiver enables them
    // again.
    action(QStringLiteral("acSaveImagesToFolder"))->setEnabled(false);
    action(QStringLiteral("acShowLinkItemData"))->setEnabled(false);
    AnalysisPager->setCurrentIndex(0);
    tbpAnalyserPager->setCurrentWidget(pAnalysisProgress);
    letMessagesRun();
    // -1 matches no view, so the next node click builds its view afresh.
    CurrentAnalysisView = -1;
    closeResultDatabase(); // again: a view may have opened it meanwhile

    // 19-21: a fresh controller with the settings in force now.
    DomainCrawler->Reset(true);
    DomainCrawler->FFormHandle = handle();
    DomainCrawler->FAnalyseURL = address;
    DomainCrawler->FAnalyserMode = amOvelmark;
    // Start settings are taken after Reset, so the reset cannot undo them, and service settings
    // follow.
    DomainCrawler->TakeStartSettings();
    TakeServiceSettings();

    // 22-23.
    prepareProgressGrid();
    try {
        // This is the only step here that can throw. By then the buttons and mode have already
        // switched to crawling, so the catch below switches them back.
        engine().Start(*DomainCrawler);
    } catch (const std::exception &e) {
        // The results folder could not take the crawl's file, say: the controller is
        // idle again; the window goes back to where a crawl can be started.
        setButtonShown(btnStop, false);
        setButtonShown(btnStart, true);
        ApplicationSettings->FAppMode = amIdle;
        UpdateButtons();
        dialogs().information(this, QString::fromUtf8(e.what()));
        return;
    }
    // Folder defaults are stored only after a successful start, because a failed start returns
    // inside the catch.
    if (DomainCrawler)
        DomainCrawler->StoreFolderDefaults();
    letMessagesRun();
}

void TfrmOvelmark::closeResultDatabase()
{
    // Without the data module there is nothing to close. Otherwise the dataset and query are
    // closed before the connection they read through.
    if (!AnalysisDataModule)
        return;
    AnalysisDataModule->ResultDBReportDataSet.Close();
    AnalysisDataModule->ResultDBQuery.Close();
    AnalysisDataModule->ResultDBConnection.close();
}

void TfrmOvelmark::prepareProgressGrid()
{
    // One row per configured thread; a negative count gives no rows. Column 0 holds a label
    // counting from 1, column 1 an empty URL and column 2 a progress of "0".
    const int rows = std::max(0, ApplicationSettings->FNumberOfThreads);
    ProgressGrid->setRowCount(rows);
    lvlProgressDomainURL->setText(txtAnalysisOfURL() + QLatin1Char(' ') + DomainCrawler->FAnalyseURL);
    for (int i = 0; i < rows; ++i) {
        setCellText(ProgressGrid, i, 0, QStringLiteral("  Thread ") + QString::number(i + 1));
        setCellText(ProgressGrid, i, 1, QString());
        setCellText(ProgressGrid, i, 2, QStringLiteral("0"));
    }
    // The thread names fit their column whatever their number of digits.
    ProgressGrid->resizeColumnToContents(0);
    // After fitting to its contents, column 0 is kept at least 75 wide.
    if (ProgressGrid->columnWidth(0) < 75)
        ProgressGrid->setColumnWidth(0, 75);
}

// ---- stop --------------------------------------------------------------------------

void TfrmOvelmark::acStopProcessingExecute()
{
    // Does nothing without a crawler or when its status is 0 or 2.
    if (!DomainCrawler || DomainCrawler->FStatus == 0 || DomainCrawler->FStatus == 2)
        return;
    // FCancelled marks this as a user stop, and notifyCrawlEnd picks the cancelled text from it.
    // The pause flag is cleared at the same time.
    DomainCrawler->FCancelled = true;
    DomainCrawler->FPaused = false;
    showBusyWindow(txtFinishingTheAnalysisAndSavingTheStatisti());
    // Waits 250 ms while messages run. That wait is why the crawler is checked again before Stop.
    WaitWithMessages(250);
    if (DomainCrawler)
        engine().Stop(*DomainCrawler);
    letMessagesRun();
    // The buttons return to the start state once Stop has returned. The busy window stays open
    // until AnalysisStopMessageReceiver closes it.
    setButtonShown(btnStop, false);
    setButtonShown(btnReanalyse, false);
    setButtonShown(btnStart, true);
    letMessagesRun();
    UpdateButtons();
    letMessagesRun();
}

void TfrmOvelmark::showBusyWindow(const QString &text)
{
    // Any busy window still open is removed first, so at most one exists.
    closeBusyWindow();
    AnalysisProgressForm = new TfrmAnalysisProgress(this);
    AnalysisProgressForm->lblProgress->setText(text);
    AnalysisProgressForm->show();
}

void TfrmOvelmark::closeBusyWindow()
{
    if (AnalysisProgressForm) {
        if (AnalysisProgressForm->isVisible())
            AnalysisProgressForm->close();
        // The window is deleted and the pointer cleared, so a later call finds nothing and does
        // nothing.
        delete AnalysisProgressForm;
        AnalysisProgressForm = nullptr;
    }
}

// ---- messages ----------------------------------------------------------------------

void TfrmOvelmark::AddItemMessageReceiver(const WindowMessageEvent &msg)
{
    if (!DomainCrawler || DomainCrawler->FStatus == 0)
        return;
    // A message with wParam 0 restarts the idle count that the end rule compares against, except
    // while reloading.
    if (msg.wParam == 0 && !(ApplicationSettings && ApplicationSettings->FAppMode == amReloading))
        DomainCrawler->ThreadingDoneCounter = 0;
    DisplayProgress();
}

void TfrmOvelmark::ProgressMessageReceiver(const WindowMessageEvent &)
{
    // Each progress message both refreshes the display and checks resources. When resources run
    // short, the crawl stops here.
    DisplayProgress();
    stopCrawlIfShortOfResources();
}

bool TfrmOvelmark::stopCrawlIfShortOfResources()
{
    // Resources are checked only while the status is 1.
    if (!DomainCrawler || DomainCrawler->FStatus != 1)
        return false;
    const TResourceShortage shortage = DomainCrawler->CheckResourcesWhileRunning();
    if (shortage == TResourceShortage::None)
        return false;
    // A write the database refused: its reason, taken before the stop ends the run.
    const QString writeFailure =
        DomainCrawler->FRun && DomainCrawler->FRun->WriteFailed() ? DomainCrawler->FRun->WriteFailureReason() : QString();
    // As the stop command, then say why: the file is closed and valid.
    acStopProcessingExecute();
    // The write-failure text exists only in German or English and is chosen from the current
    // language id. The shortage text takes the language id directly.
    const bool german = !ApplicationSettings || ApplicationSettings->FCurrentLanguageID == lIdGerman;
    if (!writeFailure.isEmpty())
        dialogs().information(
            this, texts::formatPattern(texts::textIn(german ? lIdGerman : lIdEnglish,
                                                     TextId::txtTheAnalysisWasStoppedBecauseAResultCould),
                                       {writeFailure}));
    else
        dialogs().information(this, ResourceShortageText(shortage, ApplicationSettings
                                                                       ? ApplicationSettings->FCurrentLanguageID
                                                                       : lIdEnglish));
    // True tells the caller that the crawl has been stopped, so the end check must not run as
    // well.
    return true;
}

void TfrmOvelmark::AnalysisStartMessageReceiver(const WindowMessageEvent &)
{
    // Refreshes the buttons for the new state, then the progress figures.
    UpdateButtons();
    DisplayProgress();
}

void TfrmOvelmark::CheckIfThreadingIsDoneMessageReceiver(const WindowMessageEvent &)
{
    if (!DomainCrawler || DomainCrawler->FStatus != 1)
        return;
    // A resource stop takes precedence over the end rule.
    if (stopCrawlIfShortOfResources())
        return;
    // The item limit, or more than one hundred idle checks (everything added analysed,
    // no worker busy) since the last added URL; the crawl engine's headless driver
    // applies the very same rule.
    const TProgressData &p = DomainCrawler->FProgressData;
    // The counters are atomics read one at a time, so the snapshot is not taken at a single
    // instant.
    TEndRuleInput in;
    in.Status = DomainCrawler->FStatus;
    in.MaxAnalysisItems = DomainCrawler->FMaxAnalysisItems;
    in.Added = p.FAdded.load();
    in.Analysed = p.FAnalysed.load();
    in.ActiveThreads = p.FActiveThreads.load();
    // ThreadingDoneCounter is handed to the end rule together with the snapshot. When the rule is
    // met, the crawl ends as finished.
    if (CheckIfThreadingIsDone(in, DomainCrawler->ThreadingDoneCounter))
        stopCrawlAsFinished();
}

void TfrmOvelmark::stopCrawlAsFinished()
{
    // The crawl counts as successful, not cancelled, for the end notification. The buttons are
    // reset later, when the stop message arrives.
    DomainCrawler->FCancelled = false;
    showBusyWindow(txtFinishingTheAnalysisAndSavingTheStatisti());
    engine().Stop(*DomainCrawler);
}

void TfrmOvelmark::DisplayProgress()
{
    if (!DomainCrawler)
        return;
    TDomainCrawler &c = *DomainCrawler;
    // 1-2: the workers' rows, from the copies they publish.
    if (c.FUpdateViews) {
        // The rows come from copies the engine hands out, not from the workers' own state.
        const std::vector<WorkerProgressCopy> workers = engine().WorkerProgress(c);
        // Stops at the smallest of pool size, copies and grid rows. For example, 8 threads, 10
        // copies and 5 rows write 5 rows.
        const int n = std::min({c.FMaxThreadPoolCount, int(workers.size()), ProgressGrid->rowCount()});
        for (int i = 0; i < n; ++i) {
            setCellText(ProgressGrid, i, 1, workers[size_t(i)].CurrentURL);
            setCellText(ProgressGrid, i, 2, QString::number(workers[size_t(i)].CurrentProgress));
        }
    }
    int domainProgress = 0;
    // The domain worker's figures go into row 0 after the worker rows, so they replace whatever
    // worker 0 wrote there.
    if (c.FUpdateDomainView && ProgressGrid->rowCount() > 0 && engine().DomainWorkerProgress(c, domainProgress)) {
        setCellText(ProgressGrid, 0, 1, c.FAnalyseURL);
        setCellText(ProgressGrid, 0, 2, QString::number(domainProgress));
    }

    // 3: counters.
    const qint64 added = c.FProgressData.FAdded.load();
    const qint64 analysed = c.FProgressData.FAnalysed.load();
    lblThreads->setText(QString::number(c.FProgressData.FActiveThreads.load()));
    ItemsInDB->setText(withThousands(added));
    ItemsAnalysed->setText(withThousands(analysed));
    ItemsProcessed->setText(withThousands(c.FProgressData.FProcessed.load()));

    // 4: elapsed time.
    const qint64 elapsedSeconds = c.AnalysisTime.ElapsedMilliseconds() / 1000;
    // The elapsed seconds are split into parts. For example, 93784 s gives 1 day, 2 h (7384/3600),
    // 3 min (184/60) and 4 s.
    lblProcessedTime->setText(FormatDurationParts(int(elapsedSeconds / 86400), int(elapsedSeconds % 86400 / 3600),
                                                  int(elapsedSeconds % 3600 / 60), int(elapsedSeconds % 60)));

    // The counters and time above are shown even without settings. Status and progress need them.
    if (!ApplicationSettings)
        return;
    // 5-7: status, progress and the remaining time.
    if (ApplicationSettings->FAppMode == amAnalysing) {
        lblStatus->setText(txtAnalysing());
        // For example, 250 analysed of 1000 added gives 25 on the bar. The result is kept within 0
        // to 100.
        if (added > 0 && analysed >= 1) {
            const double p = double(analysed) / double(added) * 100.0;
            pbProgress->setValue(std::clamp(int(p), 0, 100));
            // Run time is the time since FStartTime plus FNeededSeconds. Without a valid start
            // time, only FNeededSeconds counts.
            const double runSeconds =
                (c.FStartTime.isValid() ? c.FStartTime.msecsTo(QDateTime::currentDateTime()) / 1000.0 : 0.0) +
                double(c.FNeededSeconds);
            // Each refresh adds a sample in milliseconds. Until the estimator yields a value, the
            // label reads "calculating".
            m_remainingTime.addSample(qint64(runSeconds * 1000.0), added, analysed);
            if (const auto remaining = m_remainingTime.remainingSeconds())
                lblRemainingTime->setText(SecondsToDurationText(*remaining));
            else
                lblRemainingTime->setText(txtCalculating());
        } else {
            // With nothing analysed yet, old samples are dropped so the estimate starts fresh.
            m_remainingTime.reset();
            pbProgress->setValue(0);
            lblRemainingTime->setText(txtCalculating());
        }
    } else if (ApplicationSettings->FAppMode == amReloading) {
        // Reloading shows "finished" with an empty bar and no remaining time. Any other mode
        // leaves these labels unchanged.
        lblStatus->setText(txtFinished_2());
        pbProgress->setValue(0);
        lblRemainingTime->clear();
    }
}

void TfrmOvelmark::AnalysisStopMessageReceiver(const WindowMessageEvent &)
{
    // Counts every stop message received.
    ++m_analysisStops;
    // 1-2.
    closeBusyWindow();
    // Every thread row is marked 100 before the final refresh.
    for (int i = 0; i < ProgressGrid->rowCount(); ++i)
        setCellText(ProgressGrid, i, 2, QStringLiteral("100"));
    DisplayProgress();
    // Both objects are checked after the refresh and again after each time messages are let run.
    if (!DomainCrawler || !ApplicationSettings)
        return;
    // 3-5.
    SendStatisticsAfterCrawl();
    letMessagesRun();
    if (!DomainCrawler || !ApplicationSettings)
        return;
    // The mode goes back to idle only after the statistics have been sent.
    ApplicationSettings->FAppMode = amIdle;
    // 6-7.
    setButtonShown(btnStart, true);
    setButtonShown(btnStop, false);
    setButtonShown(btnReanalyse, false);
    letMessagesRun();
    action(QStringLiteral("acSaveImagesToFolder"))->setEnabled(true);
    action(QStringLiteral("acShowLinkItemData"))->setEnabled(true);
    CurrentDOmain.clear();
    // 8-9: the work area, then the dashboard of the new crawl. The tree's counts and
    // the view title are the new crawl's before the work area shows: the dashboard
    // takes a moment to build, and the last crawl's figures must not show meanwhile.
    lblAnalysisViewTitle->clear();
    lblAnalysisViewDescription->clear();
    // The tree is updated only when the crawl wrote a result database.
    if (!DomainCrawler->FResultDataBaseFileName.isEmpty()) {
        Views->UpdateNodeColours();
        UpdateAnalysisTreeView();
    }
    tbpAnalyserPager->setCurrentWidget(pWebSiteStructure);
    AnalysisPager->setCurrentIndex(0);
    // The first top-level node is treated as the dashboard and is opened only when a result
    // database exists.
    if (DomainCrawler && !DomainCrawler->FResultDataBaseFileName.isEmpty() && tvAnalysis->topLevelItemCount() > 0) {
        QTreeWidgetItem *dashboard = tvAnalysis->topLevelItem(0);
        tvAnalysis->setCurrentItem(dashboard);
        // The new crawl's data: node colours, then the dashboard built afresh.
        Views->UpdateNodeColours();
        // -1 makes the click below rebuild the dashboard even if it was the last view shown.
        CurrentAnalysisView = -1;
        tvAnalysisNodeClick(dashboard);
        tvAnalysis->scrollToItem(dashboard);
    }
    // 10-11.
    letMessagesRun();
    // The crawler may be gone after messages ran, so the e-mail notice and what follows are
    // skipped.
    if (!DomainCrawler)
        return;
    SendEMailNoticeAfterCrawl();
    letMessagesRun();
    UpdateButtons();
    UpdateAnalysisTreeView();
    letMessagesRun();
    // 12-13.
    notifyCrawlEnd();
    // Lets the notification's messages run before the handler returns.
    letMessagesRun();
}

void TfrmOvelmark::notifyCrawlEnd()
{
    if (!ApplicationSettings || !DomainCrawler)
        return;
    const TApplicationSettingsObject &s = *ApplicationSettings;
    // Any one of the three switches enables a notice, which also needs notifications turned on.
    if (!s.FUseNotifications ||
        !(s.FntOnAnalysisFinished || s.FntOnAnalysisCancelled || s.FntOnAnalysisError))
        return;
    // The text depends only on FCancelled: a user stop reads as cancelled, and anything else as
    // successful.
    const QString message = DomainCrawler->FCancelled ? txtTheAnalysisOfTheWebsiteHasBeenCancelled()
                                                      : txtTheAnalysisOfTheWebsiteHasBeenSuccessful();
    NotifyUser(txtAnalyseProgress(), message);
}

} // namespace ovl
