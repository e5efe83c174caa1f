// Opening a stored crawl from its result database file, closing the crawl on screen,
// and analysing the URLs a stored crawl left unfinished.
#include "texts/texts.h"

#include "analysis/analysis_data_module.h"
#include "app/crawl_engine.h"
#include "app/dialogs.h"
#include "app/frm_ovelmark.h"
#include "views/result_grid.h"
#include "app/progress_windows.h"
#include "crawler/domain_crawler.h"
#include "crawler/reanalyse.h"
#include "crawler/crawl_reload.h"
#include "settings/global_routines.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QCoreApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>

namespace ovl {
namespace {

void letMessagesRun()
{
    QCoreApplication::processEvents();
}

// The rebuild's progress in its window: the current table's bar and row text, the
// bar of all tables, the table's name and Cancel.
class ReanalysisProgressWindow : public IReanalysisProgress
{
public:
    explicit ReanalysisProgressWindow(QWidget *parent) : m_parent(parent) {}

    void Show(int overallMaximum, int processMaximum) override
    {
        m_form = std::make_unique<TfrmLoadDatabaseProgress>();
        m_form->pbOverallProgress->setRange(0, std::max(1, overallMaximum));
        m_form->pbOverallProgress->setValue(0);
        m_form->pbProcess->setRange(0, std::max(1, processMaximum));
        m_form->pbProcess->setValue(0);
        m_form->lblStep->setText(QStringLiteral("..."));
        m_form->lblProgress->setText(QStringLiteral("..."));
        m_form->SetLanguage(ApplicationSettings ? ApplicationSettings->FCurrentLanguageID : lIdGerman);
        m_form->CentreOver(m_parent);
        m_form->show();
        letMessagesRun();
    }
    void SetStep(const QString &stepText, int processMaximum) override
    {
        if (!m_form)
            return;
        m_form->lblStep->setText(stepText);
        m_form->pbProcess->setRange(0, std::max(1, processMaximum));
        m_form->pbProcess->setValue(0);
    }
    void Advance(const QString &progressText) override
    {
        if (!m_form)
            return;
        for (QProgressBar *bar : {m_form->pbProcess, m_form->pbOverallProgress})
            bar->setValue(std::min(bar->value() + 1, bar->maximum()));
        m_form->lblProgress->setText(progressText);
    }
    void ProcessMessages() override { letMessagesRun(); }
    bool Cancelled() const override { return m_form && m_form->FCancelReloading; }
    void Close() override
    {
        if (m_form)
            m_form->close();
        m_form.reset();
    }

private:
    QWidget *m_parent;
    std::unique_ptr<TfrmLoadDatabaseProgress> m_form;
};

} // namespace

void TfrmOvelmark::connectStoredCrawlCommands()
{
    connect(action(QStringLiteral("acLoadAnalyseDB")), &QAction::triggered, this, [this] { acLoadAnalyseDBExecute(); });
    connect(action(QStringLiteral("acReanalyseDummy")), &QAction::triggered, this,
            [this] { acReanalyseDummyExecute(); });
}

void TfrmOvelmark::emptyResultGrids()
{
    // Cells, headers and bound columns: the next view lays its grid out afresh.
    for (TResultGrid *grid : {AV1DBGrid, AV2DBGrid})
        grid->clearGrid();
}

void TfrmOvelmark::acLoadAnalyseDBExecute()
{
    // Never while a crawl runs or reloads: the command is disabled then, and a
    // stray trigger must not reset the controller under its threads.
    if (!DomainCrawler || !ApplicationSettings || DomainCrawler->FStatus != 0 ||
        ApplicationSettings->FAppMode != amIdle || viewBusy())
        return;
    // 1-3: the file.
    DBCheck = false;
    const TLanguageID language = ApplicationSettings->FCurrentLanguageID == lIdGerman ? lIdGerman : lIdEnglish;
    const QString filter = texts::textIn(language, TextId::txtResultDatabaseFileDb);
    const QString file = dialogs().openFileName(this, filter, QStringLiteral("db"), ApplicationSettings->ResultDBFolder);

    // 4-8: the file must be this program's result database. A refused file leaves
    // the crawl that was open as it was.
    qint64 notAnalysed = -1;
    std::shared_ptr<TStoredCrawlCopy> copy;
    if (!file.isEmpty() && QFileInfo(file).isFile()) {
        // Looking at a crawl leaves its file as it was: the check and the views read a
        // private copy; only a re-analysis writes into the file itself.
        QString copyError;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        copy = TStoredCrawlCopy::Make(file, &copyError);
        QApplication::restoreOverrideCursor();
        if (!copy) {
            dialogs().taskMessage(this, Dialogs::TaskIcon::Error, uiText(TextId::txtTheAnalysesDatabaseCouldNotBeLoaded),
                                  QDir::toNativeSeparators(file), copyError);
            UpdateButtons();
            return;
        }
        const TStoredCrawlCheckResult check = engine().CheckStoredCrawl(copy->FileName());
        if (check.Accepted()) {
            DBCheck = true;
            notAnalysed = check.NotAnalysed;
            // From here on the copy stays attached while the crawl is on screen.
            copy->KeepAttached();
        } else {
            // The refusal says what the check found: a damaged or empty file is no
            // foreign file, and the user decides differently about each.
            QString instruction;
            QString content = check.Detail;
            switch (check.Result) {
            case TStoredCrawlCheck::Damaged:
                instruction = texts::textIn(language, TextId::txtTheCheckOfTheDatabaseFileFoundDamageTheF);
                break;
            case TStoredCrawlCheck::CannotOpen:
                instruction = texts::textIn(language, TextId::txtTheFileCouldNotBeOpenedAsADatabase);
                break;
            case TStoredCrawlCheck::Empty:
                instruction = texts::textIn(language, TextId::txtTheFileHoldsNoCrawlTheAnalysisWasEndedBe);
                break;
            case TStoredCrawlCheck::ForeignCode:
                instruction = texts::textIn(language, TextId::txtTheFileHoldsDatabaseCodeThatThisProgramN);
                break;
            case TStoredCrawlCheck::NotOurs:
            case TStoredCrawlCheck::Accepted:
                instruction = uiText(TextId::txtYouHaveSelectedAnInvalidDatabaseFileWich);
                content = uiText(TextId::txtPleaseEnsureThatTheUsedDatabaseFilesHave) +
                          (check.Detail.isEmpty() ? QString() : QStringLiteral("\n\n") + check.Detail);
                break;
            }
            dialogs().taskMessage(this, Dialogs::TaskIcon::Error, uiText(TextId::txtNoValidDBFile), instruction,
                                  content);
        }
    }
    // 9.
    if (!DBCheck) {
        setButtonShown(btnReanalyse, false);
        UpdateButtons();
        return;
    }
    // 10-13.
    ApplicationSettings->FAppMode = amReloading;
    CurrentAnalysisView = -1;
    closeResultDatabase();
    emptyResultGrids();
    tbpAnalyserPager->setCurrentWidget(pWebSiteStructure);
    setButtonShown(btnStart, false);
    setButtonShown(btnStop, false);
    setButtonShown(btnReanalyse, false);
    setButtonShown(btnCloseDB, false);
    letMessagesRun();
    for (const char *name : {"acSaveImagesToFolder", "acShowLinkItemData", "acLoadAnalyseDB", "acCloseDB"})
        action(QString::fromLatin1(name))->setEnabled(false);
    letMessagesRun();
    // 14-15: the controller forgets the old crawl and loads the stored one; its
    // message (handled below) shows the dashboard or closes the crawl again.
    DomainCrawler->Reset(false);
    DomainCrawler->FViewingCopy = std::move(copy);
    DomainCrawler->FNotAnalysedItemsInDB = notAnalysed;
    DomainCrawler->FFormHandle = handle();
    engine().ReloadDatabase(*DomainCrawler, file);
    letMessagesRun();
    // 16: the offer only follows a reload that succeeded.
    if (!DomainCrawler || DomainCrawler->FResultDataBaseFileName.isEmpty() ||
        DomainCrawler->FNotAnalysedItemsInDB <= 0) {
        UpdateButtons();
        return;
    }
    // 17: the dashboard is built first.
    while (AnalysisProgressForm && AnalysisProgressForm->isVisible())
        WaitWithMessages(50);
    WaitWithMessages(500);
    if (!DomainCrawler)
        return;
    // 18-19.
    action(QStringLiteral("acReanalyseDummy"))->setVisible(true);
    const QString instruction =
        uiText(TextId::txtTheLoadedDatabaseContainsSNotAnalysedURL)
            .replace(QLatin1String("%s"), QString::number(DomainCrawler->FNotAnalysedItemsInDB)) +
        QStringLiteral("\n\r") + uiText(TextId::txtDoYouWantToAnalyseTheNotAnalysedURLSOfTh);
    if (dialogs().taskConfirm(this, Dialogs::TaskIcon::Information, uiText(TextId::txtReanalyse), instruction,
                              uiText(TextId::txtDependingOnTheDatabaseSizeAndTheNumberOf), true)) {
        acReanalyseDummyExecute();
        UpdateButtons();
    } else {
        setButtonShown(btnReanalyse, true);
        UpdateButtons();
    }
}

void TfrmOvelmark::DataBaseLoadedMessageReceiver(const WindowMessageEvent &)
{
    setButtonShown(btnStart, true);
    setButtonShown(btnCloseDB, true);
    setButtonShown(btnReanalyse, false);
    setButtonShown(btnStop, false);
    DisplayProgress();
    if (ApplicationSettings)
        ApplicationSettings->FAppMode = amIdle;
    if (DomainCrawler)
        DomainCrawler->FAnalyserMode = amOvelmark;
    if (viewHooks.UpdateAnalysisTreeView)
        viewHooks.UpdateAnalysisTreeView();
    UpdateButtons();
    action(QStringLiteral("acSaveImagesToFolder"))->setEnabled(true);
    action(QStringLiteral("acLoadAnalyseDB"))->setEnabled(true);
    CurrentDOmain.clear();
    CurrentAnalysisView = -1;
    if (DomainCrawler && !DomainCrawler->FResultDataBaseFileName.isEmpty()) {
        // The address box names the site of the open crawl, not the one typed before.
        if (!DomainCrawler->FAnalyseURL.isEmpty())
            cbURL->setEditText(DomainCrawler->FAnalyseURL);
        tbpAnalyserPager->setCurrentWidget(pWebSiteStructure);
        if (viewHooks.ShowFirstRootView) {
            viewHooks.ShowFirstRootView();
        } else if (tvAnalysis->topLevelItemCount() > 0) {
            QTreeWidgetItem *dashboard = tvAnalysis->topLevelItem(0);
            tvAnalysis->setCurrentItem(dashboard);
            AnalysisPager->setCurrentWidget(pDashboard);
            tvAnalysis->scrollToItem(dashboard);
        }
    }
    letMessagesRun();
}

void TfrmOvelmark::DataBaseNotLoadedMessageReceiver(const WindowMessageEvent &)
{
    closeStoredCrawlAfterFailure(uiText(TextId::txtTheAnalysesDatabaseCouldNotBeLoaded), false);
}

void TfrmOvelmark::DataBaseLoadingCancelledMessageReceiver(const WindowMessageEvent &msg)
{
    // The re-analysis' preparation was cancelled before anything ran: the stored crawl
    // is untouched, so it stays open on its views, with the re-analysis still offered.
    // Only a file that went away meanwhile closes it, as after a failed load.
    if (DomainCrawler && !DomainCrawler->FResultDataBaseFileName.isEmpty() &&
        QFileInfo(DomainCrawler->FResultDataBaseFileName).isFile()) {
        DataBaseLoadedMessageReceiver(msg);
        return;
    }
    closeStoredCrawlAfterFailure(uiText(TextId::txtTheReloadingOfTheAnalysisDatabseHaseBeen), true);
}

void TfrmOvelmark::closeStoredCrawlAfterFailure(const QString &message, bool showViewArea)
{
    acCloseDBExecute();
    setButtonShown(btnStart, true);
    setButtonShown(btnReanalyse, false);
    setButtonShown(btnStop, false);
    letMessagesRun();
    NotifyUser(uiText(TextId::txtAnalyseProgress), message);
    if (showViewArea) {
        tbpAnalyserPager->setCurrentWidget(pWebSiteStructure);
        AnalysisPager->setCurrentIndex(0);
    }
    DisplayProgress();
    if (ApplicationSettings)
        ApplicationSettings->FAppMode = amIdle;
    if (DomainCrawler)
        DomainCrawler->FAnalyserMode = amOvelmark;
    if (viewHooks.UpdateAnalysisTreeView)
        viewHooks.UpdateAnalysisTreeView();
    UpdateButtons();
    action(QStringLiteral("acLoadAnalyseDB"))->setEnabled(true);
    CurrentDOmain.clear();
    letMessagesRun();
}

void TfrmOvelmark::acCloseDBExecute()
{
    if (viewBusy())
        return;
    tbpAnalyserPager->setCurrentWidget(pWelcome);
    tbpMainPager->setCurrentWidget(pStart);
    closeResultDatabase();
    emptyResultGrids();
    CurrentAnalysisView = -1;
    if (DomainCrawler)
        DomainCrawler->Reset(true);
    UpdateButtons();
}

void TfrmOvelmark::acReanalyseDummyExecute()
{
    if (!DomainCrawler || !ApplicationSettings || DomainCrawler->FStatus != 0 ||
        DomainCrawler->FResultDataBaseFileName.isEmpty() || viewBusy())
        return;
    // 1-3.
    setButtonShown(btnStart, false);
    setButtonShown(btnReanalyse, false);
    setButtonShown(btnStop, true);
    letMessagesRun();
    CurrentDOmain = DomainCrawler->FAnalyseURL;
    action(QStringLiteral("acSaveImagesToFolder"))->setEnabled(false);
    action(QStringLiteral("acShowLinkItemData"))->setEnabled(false);
    letMessagesRun();
    // 4-5: the progress page as for a new crawl.
    prepareProgressGrid();
    letMessagesRun();
    tbpAnalyserPager->setCurrentWidget(pAnalysisProgress);
    AnalysisPager->setCurrentIndex(0);
    tbpMainPager->setCurrentIndex(0);
    CurrentAnalysisView = -1;
    setButtonShown(btnReanalyse, false);
    letMessagesRun();
    // 6-8.
    ApplicationSettings->FAppMode = amAnalysing;
    closeResultDatabase();
    emptyResultGrids();
    DomainCrawler->FFormHandle = handle();
    ReanalysisProgressWindow progress(this);
    engine().ReanalyseFailedURLs(*DomainCrawler, &progress);
    progress.Close();
}

} // namespace ovl
