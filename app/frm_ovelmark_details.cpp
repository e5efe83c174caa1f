// The URL detail view in the main window: the show-details command and the double
// click on a result row, loading a URL's details with the progress window, the way
// back to the main view, saving the picture, and the result grids' context menu.
#include "texts/texts.h"
#include "texts/text_format.h"

#include "analysis/analysis_data_module.h"
#include "app/dialogs.h"
#include "app/frm_ovelmark.h"
#include "app/progress_windows.h"
#include "crawler/domain_crawler.h"
#include "views/result_grid.h"
#include "views/url_detail_view.h"
#include "views/view_dispatcher.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>

namespace ovl {
namespace {

// The ribbon pages of the main view, hidden while the detail view is shown.
std::vector<QWidget *> mainRibbonPages(const TfrmOvelmark &w)
{
    // Hidden while a URL's details are shown and shown again by the back command.
    return {w.pStart,     w.pReports,    w.pAnalysis,   w.pSitemap,   w.pPinger,
            w.pHelpExtras, w.pDownloader, w.pAdvAnalysis, w.pAdvReports};
}

} // namespace

void TfrmOvelmark::createDetailView()
{
    // Connects the detail view to this window's state, dialogs and commands.
    DetailView = new TURLDetailView(pDetailsView, DetailsPager, this);
    DetailView->pURLReportView = pURLReportView;
    DetailView->NodeClicksBlocked = [this] {
        // Node clicks are refused while an analysis runs, with no crawler, or while the crawler's
        // status is not 0.
        return (Views && Views->AnalysisInProgress) || !DomainCrawler || DomainCrawler->FStatus.load() != 0;
    };
    DetailView->Switches = [] {
        TDetailSwitches s;
        // Without a crawler, the switches keep TDetailSwitches' defaults.
        if (DomainCrawler) {
            s.METATags = DomainCrawler->FSaveExtMETATagInfoInDB;
            s.HTags = DomainCrawler->FSaveExtHTagInfoInDB;
            s.LinkTags = DomainCrawler->FSaveExtLinkTagInfoInDB;
            s.ATags = DomainCrawler->FSaveExtATagInfoInDB;
            s.IMGTags = DomainCrawler->FSaveExtImageInfoInDB;
        }
        return s;
    };
    DetailView->ShowInformation = [this](const QString &text) { dialogs().information(this, text); };
    DetailView->UpdateButtons = [this] { UpdateButtons(); };
    DetailView->OpenLink = [this](const QString &url) {
        // Links open only when an open hook has been given.
        if (m_options.openWithDesktop)
            m_options.openWithDesktop(url);
    };
    connect(DetailView, &TURLDetailView::loadProgress, this, [this](int step) {
        // Steps that arrive after the progress window has closed are ignored.
        if (!m_detailProgress)
            return;
        m_detailProgress->pbProgress->setValue(step);
        m_detailProgress->lblProgress->setText(DetailLoadStepText(step));
    });
    connect(DetailView, &TURLDetailView::loadFinished, this,
            [this](TURLDetailView::LoadOutcome outcome, const QString &error) { detailLoadFinished(int(outcome), error); });

    connect(action(QStringLiteral("acShowLinkItemData")), &QAction::triggered, this,
            [this] { acShowLinkItemDataExecute(); });
    connect(action(QStringLiteral("acBackToMainView")), &QAction::triggered, this,
            [this] { acBackToMainViewExecute(); });
    connect(action(QStringLiteral("acSaveImageAsDetailView")), &QAction::triggered, this,
            [this] { acSaveImageAsDetailViewExecute(); });
    // The save-picture button stays hidden and its command off until a picture is loaded.
    showImageDetailsButton(false);
    action(QStringLiteral("acSaveImageAsDetailView"))->setEnabled(false);
    // The picture's own pop-up menu.
    DetailView->imgDetailView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DetailView->imgDetailView, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        if (QMenu *m = menu(QStringLiteral("DetailViewPopUp")))
            m->popup(DetailView->imgDetailView->mapToGlobal(at));
    });
}

void TfrmOvelmark::showImageDetailsButton(bool shown)
{
    QAction *savePicture = action(QStringLiteral("acSaveImageAsDetailView"));
    // Every holder whose tool button carries the save-picture command is shown or hidden.
    for (auto it = m_buttonHolders.cbegin(); it != m_buttonHolders.cend(); ++it)
        if (it.key()->defaultAction() == savePicture)
            it.value()->setVisible(shown);
}

void TfrmOvelmark::attachGridContextMenus()
{
    // A right click selects the row under the mouse, then offers the URL commands.
    for (TResultGrid *grid : {AV1DBGrid, AV2DBGrid}) {
        QTableView *table = grid->table();
        table->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(table, &QWidget::customContextMenuRequested, this, [this, table](const QPoint &at) {
            const QModelIndex index = table->indexAt(at);
            // A click outside any row keeps the selection but still opens the menu.
            if (index.isValid()) {
                table->setCurrentIndex(index);
                table->selectRow(index.row());
            }
            // Buttons are refreshed before the menu opens, so its commands match the new
            // selection.
            UpdateButtons();
            if (QMenu *m = menu(QStringLiteral("AV2PopUp")))
                m->popup(table->viewport()->mapToGlobal(at));
        });
    }
}

void TfrmOvelmark::acShowLinkItemDataExecute()
{
    UpdateButtons();
    // Values are read from the selected row by column name and trimmed.
    const QString idText = Views->SelectedRowValue(QStringLiteral("ID")).trimmed();
    const QString url = Views->SelectedRowValue(QStringLiteral("URL")).trimmed();
    const QString mimeType = Views->SelectedRowValue(QStringLiteral("MIMETYPE")).trimmed();
    bool isNumber = false;
    qint64 id = idText.toLongLong(&isNumber);
    // A view whose rows carry no id finds the row by its address.
    if (!isNumber)
        id = -1;
    // A URL without a type (never answered, or not checked) opens with its link data.
    if (url.isEmpty() || idText == QLatin1String("-1"))
        dialogs().information(this, uiText(TextId::txtTheURLDetailsCannotBeRetrievedFromTheDat));
    else
        ShowLinkDetails(id, url, mimeType);
    // Refreshes the buttons again after the details, or the message, have been handled.
    UpdateButtons();
}

void TfrmOvelmark::ShowLinkDetails(qint64 ID, const QString &URL, const QString &MIMETYPE)
{
    // A second request while a load is running is ignored.
    if (!DomainCrawler || !AnalysisDataModule || DetailView->Loading())
        return;
    m_detailURL = URL;
    DetailView->lblDetailViewURL->setText(URL);
    for (QWidget *page : mainRibbonPages(*this))
        tbpMainPager->setTabVisible(tbpMainPager->indexOf(page), false);
    tbpMainPager->setTabVisible(tbpMainPager->indexOf(pDetailsViewMenu), true);
    tbpMainPager->setTabVisible(tbpMainPager->indexOf(pDetailsViewExtras), true);

    // The progress window keeps the window's commands away while the details load.
    delete m_detailProgress;
    // Any earlier progress window is deleted first. The new one is application-modal, so the rest
    // of the program takes no input while the details load.
    m_detailProgress = new TfrmLoadDetailDataProgress(this);
    m_detailProgress->setWindowModality(Qt::ApplicationModal);
    m_detailProgress->pbProgress->setRange(0, kDetailProgressMaximum);
    m_detailProgress->pbProgress->setValue(0);
    m_detailProgress->lblProgress->clear();
    if (ApplicationSettings)
        m_detailProgress->SetLanguage(ApplicationSettings->FCurrentLanguageID);
    // Cancel asks the detail view to stop loading. The outcome still arrives through loadFinished.
    connect(m_detailProgress->btnCancel, &QPushButton::clicked, DetailView, &TURLDetailView::CancelLoading);
    m_detailProgress->show();

    m_detailProgress->pbProgress->setValue(1);
    m_detailProgress->lblProgress->setText(DetailLoadStepText(1));
    // The view mode comes from the MIME type and the URL. Image mode shows the save button, but
    // its command stays off until the load ends.
    const TDetailViewMode mode = DetailViewModeFor(MIMETYPE, URL);
    DetailView->BuildDetailViewTree(mode);
    QAction *savePicture = action(QStringLiteral("acSaveImageAsDetailView"));
    showImageDetailsButton(mode == dvmImage);
    savePicture->setEnabled(false);

    TURLDetailsRequest request;
    request.database = DomainCrawler->DatabaseToRead();
    request.options = AnalysisDataModule->connectionOptions();
    request.id = ID;
    request.url = URL;
    request.mimeType = MIMETYPE;
    request.switches = DetailView->Switches();
    TPictureFetchOptions fetch;
    // Time-outs replace the fetch defaults only when they are positive.
    if (DomainCrawler->FConnectionTimeOut > 0)
        fetch.connectTimeoutMs = DomainCrawler->FConnectionTimeOut;
    if (DomainCrawler->FReadTimeOut > 0)
        fetch.readTimeoutMs = DomainCrawler->FReadTimeOut;
    fetch.userAgent = DomainCrawler->FUserAgent;
    // The fetch options are captured by value, so the request carries its own copy.
    request.fetchPicture = [fetch](const QString &url, const std::atomic<bool> *cancel) {
        return FetchDetailPicture(url, fetch, cancel);
    };
    // The result arrives later through loadFinished, which calls detailLoadFinished.
    DetailView->Load(request, DomainCrawler->FAnalyseURL);
}

void TfrmOvelmark::detailLoadFinished(int outcome, const QString &error)
{
    using Outcome = TURLDetailView::LoadOutcome;
    if (m_detailProgress) {
        m_detailProgress->pbProgress->setValue(kDetailProgressMaximum);
        // Both step texts are set one after the other, so the label ends on the last step's text.
        m_detailProgress->lblProgress->setText(DetailLoadStepText(kDetailProgressMaximum - 1));
        m_detailProgress->lblProgress->setText(DetailLoadStepText(kDetailProgressMaximum));
    }
    // A failure shows the error text, and a missing record shows a message with the URL. Any other
    // outcome shows nothing.
    if (Outcome(outcome) == Outcome::Failed)
        dialogs().information(this, error);
    else if (Outcome(outcome) == Outcome::NotFound)
        dialogs().information(this, uiText(TextId::txtCouldNotRetrieveTheURLDataFromTheDatabas) +
                                        QStringLiteral("\n\r\n\r") + m_detailURL);
    // The detail page is shown whatever the outcome.
    tbpAnalyserPager->setCurrentWidget(pDetailsView);
    tbpMainPager->setCurrentWidget(pDetailsViewMenu);
    if (m_detailProgress) {
        m_detailProgress->close();
        // Deletion waits for the event loop rather than happening inside this handler.
        m_detailProgress->deleteLater();
        m_detailProgress = nullptr;
    }
    DetailView->ShowFirstKind();
    // Saving is possible only when the load produced a picture.
    action(QStringLiteral("acSaveImageAsDetailView"))->setEnabled(!DetailView->picture().isNull());
    if (ApplicationSettings)
        SetLanguage(ApplicationSettings->FCurrentLanguageID);
    UpdateButtons();
}

void TfrmOvelmark::acBackToMainViewExecute()
{
    // Ignored while details are still loading.
    if (DetailView->Loading())
        return;
    for (QWidget *page : mainRibbonPages(*this))
        tbpMainPager->setTabVisible(tbpMainPager->indexOf(page), true);
    tbpMainPager->setTabVisible(tbpMainPager->indexOf(pDetailsViewMenu), false);
    tbpMainPager->setTabVisible(tbpMainPager->indexOf(pDetailsViewExtras), false);
    tbpMainPager->setCurrentWidget(pAnalysis);
    tbpAnalyserPager->setCurrentWidget(pWebSiteStructure);
    AnalysisPager->setCurrentIndex(0);
    CurrentAnalysisView = -1;
    // The current node is used when something is selected, otherwise the first top-level node.
    QTreeWidgetItem *node = tvAnalysis->selectedItems().isEmpty() ? tvAnalysis->topLevelItem(0)
                                                                   : tvAnalysis->currentItem();
    // The node is opened only when a result database exists.
    if (node && DomainCrawler && !DomainCrawler->FResultDataBaseFileName.isEmpty())
        tvAnalysisNodeClick(node);
    UpdateButtons();
}

void TfrmOvelmark::acSaveImageAsDetailViewExecute()
{
    const QImage picture = DetailView->picture();
    if (picture.isNull())
        return;
    // Offers several image formats, with jpg as the default suffix, starting in the current
    // directory.
    const QString file = dialogs().saveFileName(this, uiText(TextId::txtSaveImageAs),
                                                QStringLiteral("JPEG (*.jpg *.jpeg);;PNG (*.png);;BMP (*.bmp);;"
                                                               "TIFF (*.tif *.tiff);;WebP (*.webp)"),
                                                QStringLiteral("jpg"), QDir::currentPath());
    if (!file.isEmpty()) {
        const QFileInfo info(file);
        // With no format given, QImage::save takes the format from the file's suffix.
        if (picture.save(file))
            dialogs().information(this, texts::formatText(TextId::txtTheImageWasSavedToTheFileNamedSIntoTheFo,
                                                          {info.fileName(), info.absolutePath()}));
        else
            dialogs().information(this, uiText(TextId::txtTheFollowingFileCouldNotBeSaved) +
                                            QDir::toNativeSeparators(file));
    }
    if (ApplicationSettings)
        SetLanguage(ApplicationSettings->FCurrentLanguageID);
    UpdateButtons();
}

} // namespace ovl
