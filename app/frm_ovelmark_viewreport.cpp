// The view report command: the report of the analysis view or the URL detail kind on
// screen. The window reads everything the report prints into a snapshot here, builds
// the report from it, and a PrepareJob prepares it off this thread; the preview shows
// the result. The three report commands stay disabled until the job ends.
#include "app/frm_ovelmark.h"

#include "analysis/analysis_data_module.h"
#include "analysis/analysis_object.h"
#include "crawler/domain_crawler.h"
#include "reports/builders/view_report.h"
#include "reports/builders/url_sections.h"
#include "reports/engine/prepare_job.h"
#include "reports/engine/report_events.h"
#include "reports/engine/report_preview.h"
#include "reports/profiles/report_profile_store.h"
#include "texts/texts.h"
#include "views/analysis_tree.h"
#include "views/server_map.h"
#include "views/special_pages.h"
#include "views/todo_page.h"
#include "views/url_detail_view.h"
#include "views/view_dispatcher.h"
#include "views/view_texts.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace ovl {

namespace {

// The label with a message and, in its place when a report shows, the preview.
void reportArea(QWidget *page, QLabel *&label, QWidget *&backPanel, report::ReportPreview *&preview,
                QLabel *progress, const char *labelName, const char *panelName)
{
    // Builds one report page: a zero-margin vertical layout holding the hidden message label and,
    // stretched below it, the back panel with an optional progress label above the preview. The
    // three widget pointers are passed by reference, so the caller's members point at the new
    // widgets.
    auto *l = new QVBoxLayout(page);
    l->setContentsMargins(0, 0, 0, 0);
    label = new QLabel(page);
    label->setObjectName(QLatin1String(labelName));
    label->setAlignment(Qt::AlignCenter);
    // Plain text, so the label shows its message literally and never reads it as markup.
    label->setTextFormat(Qt::PlainText);
    label->hide();
    l->addWidget(label);
    backPanel = new QWidget(page);
    backPanel->setObjectName(QLatin1String(panelName));
    auto *bl = new QVBoxLayout(backPanel);
    bl->setContentsMargins(0, 0, 0, 0);
    // Only the analysis report page passes a progress label; the URL report page passes none and
    // shows its progress in its message label instead.
    if (progress)
        bl->addWidget(progress);
    preview = new report::ReportPreview(backPanel);
    // Stretch factor 1 on both the preview and the back panel lets the preview take all spare
    // height.
    bl->addWidget(preview, 1);
    l->addWidget(backPanel, 1);
}

} // namespace

// Must run before either report command, because both commands use these labels, panels, previews
// and the two Report objects without null checks. The overall progress label is created first so
// that reportArea can place it inside the analysis report's back panel.
void TfrmOvelmark::createViewReportAreas()
{
    lblReportProgressOverall = new QLabel(this);
    lblReportProgressOverall->setObjectName(QStringLiteral("lblReportProgressOverall"));
    lblReportProgressOverall->hide();
    reportArea(pReportView, ReportViewNoReportLabel, ReportViewBackPanel, ReportPreview, lblReportProgressOverall,
               "ReportViewNoReportLabel", "ReportViewBackPanel");
    reportArea(pURLReportView, URLReportViewNoReportLabel, URLReportViewBackPanel, URLReportPreview, nullptr,
               "URLReportViewNoReportLabel", "URLReportViewBackPanel");
    // Separate Report objects: analysis view reports build into BaseReport and URL detail reports
    // into URLReport, each shown in its own preview.
    BaseReport = std::make_shared<report::Report>();
    URLReport = std::make_shared<report::Report>();
    connect(action(QStringLiteral("acAnalysisReportGenerate")), &QAction::triggered, this,
            [this] { acAnalysisReportGenerateExecute(); });
}

void TfrmOvelmark::acAnalysisReportGenerateExecute()
{
    // ViewReportJob also serves as the busy flag. It is cleared only in finishViewReport, so a
    // second request while a job exists is ignored.
    if ((Views && Views->AnalysisInProgress) || (DomainCrawler && DomainCrawler->FStatus != 0) || ViewReportJob)
        return;
    const QStringList commands = {QStringLiteral("acGenerateAnalysisReport"), QStringLiteral("acGenerateURLReport"),
                                  QStringLiteral("acAnalysisReportGenerate")};
    // The commands are disabled before any branch. Every path below ends in finishViewReport,
    // either directly or through the job's finished, failed or cancelled signal, and that
    // re-enables them.
    for (const QString &name : commands)
        action(name)->setEnabled(false);

    report::ViewReportInputs in;
    if (const TReportProfile *profile = chosenReportProfile())
        in.profile = *profile;
    in.tempRoot = QDir::tempPath();
    in.texts.viewTitle = lblAnalysisViewTitle ? lblAnalysisViewTitle->text() : QString();
    if (DomainCrawler) {
        in.texts.analyseUrl = DomainCrawler->FAnalyseURL;
        in.texts.crawlStart = DomainCrawler->FStartTime;
        in.database = DomainCrawler->DatabaseToRead();
    }
    if (AnalysisDataModule)
        in.options = AnalysisDataModule->connectionOptions();

    QLabel *label = nullptr;
    QWidget *backPanel = nullptr;
    report::ReportPreview *preview = nullptr;
    std::shared_ptr<report::Report> target;

    // First case: the structure page with exactly one tree item selected; that item's data object
    // names the analysis view to report.
    if (tbpAnalyserPager->currentWidget() == pWebSiteStructure && tvAnalysis->selectedItems().size() == 1 &&
        tvAnalysis->currentItem()) {
        const TAnalysisDataObject *data = Views->tvAnalysis->dataObject(tvAnalysis->currentItem());
        // noRecord is true when there is no data module or the result query has zero rows. Views
        // that ReportedWhenEmpty accepts are still reported; the others get the no-data message
        // and leave target empty.
        const bool noRecord = !AnalysisDataModule || AnalysisDataModule->ResultDBQueryDataSource.rowCount() == 0;
        if (data && noRecord && !report::ReportedWhenEmpty(data->ID)) {
            ReportViewNoReportLabel->setText(texts::text(TextId::txtThereIsNoDataToDisplayInTheReport));
            ReportViewNoReportLabel->show();
            ReportViewBackPanel->hide();
        } else if (data) {
            in.mode = report::rmAnalyseView;
            in.id = data->ID;
            in.title = GetStringFromID(data->ID, vtmTitle, DomainCrawler);
            in.description = GetStringFromID(data->ID, vtmDescription, DomainCrawler);
            in.sql = data->GetCurrentSQLExec();
            in.queryHasRows = !noRecord;
            label = ReportViewNoReportLabel;
            backPanel = ReportViewBackPanel;
            preview = ReportPreview;
            target = BaseReport;
            ReportProgress = true;
        }
    } else if (tbpAnalyserPager->currentWidget() == pDetailsView && DetailView &&
               DetailView->tvDetailsView->selectedItems().size() == 1 && DetailView->tvDetailsView->currentItem()) {
        // The detail kind sits in column 0 under UserRole + 1. An item without it leaves target
        // empty, so only the commands are re-enabled.
        const QVariant kind = DetailView->tvDetailsView->currentItem()->data(0, Qt::UserRole + 1);
        if (kind.isValid() && !DetailView->details().found) {
            URLReportViewNoReportLabel->setText(texts::text(TextId::txtThereIsNoDataToDisplayInTheReport));
            URLReportViewNoReportLabel->show();
            URLReportViewBackPanel->hide();
        } else if (kind.isValid()) {
            in.mode = report::rmUrl;
            in.id = kind.toInt();
            in.title = GetStringFromID(in.id, vtmDetailTitle, DomainCrawler);
            in.description = GetStringFromID(in.id, vtmDetailDescription, DomainCrawler);
            in.url = report::SnapshotUrlReport(*DetailView);
            label = URLReportViewNoReportLabel;
            backPanel = URLReportViewBackPanel;
            preview = URLReportPreview;
            target = URLReport;
        }
    }
    // An empty target covers every case that produced no report: another page, not exactly one
    // selection, no data object, an empty view, a missing kind or a URL not found.
    if (!target) {
        finishViewReport();
        return;
    }

    ReportMode = in.mode;
    // The label is hidden and the panel shown before building, so the catch below can swap them
    // back with the failure message.
    label->hide();
    backPanel->show();
    preview->clear();
    try {
        // Figures, the domain row, the to-do list and the map belong to analysis-view mode only;
        // URL mode relies on the snapshot taken above.
        if (in.mode == report::rmAnalyseView && DomainCrawler) {
            in.figures = FiguresOfOpenCrawl();
            if (AnalysisDataModule && AnalysisDataModule->ResultDBConnection.isOpen())
                in.figures.domain = report::ReadReportDomainRow(AnalysisDataModule->ResultDBConnection,
                                                                DomainCrawler->FAnalyseURL);
            // An existing to-do list with groups is reused. Otherwise a list is built from the
            // figures read just above, so the figures must be read first.
            in.todo = ToDoList && !ToDoList->groups().empty() ? ToDoList->groups() : BuildToDoList(in.figures);
            // The server map picture is added only for view id 105, drawn at 720 by 360 pixels.
            if (in.id == 105 && Views->Pages && Views->Pages->ServerGEOIPMap)
                in.mapPicture = Views->Pages->ServerGEOIPMap->picture(QSize(720, 360));
        }
        report::BuildViewReport(*target, in);
    } catch (const std::exception &) {
        // Building failed (an unreadable logo, the result database gone): no report.
        label->setText(texts::text(TextId::txtTheReportCouldNotBePrepared));
        label->show();
        backPanel->hide();
        finishViewReport();
        return;
    }

    // Pages switch only after a successful build; a failed build returns above and leaves the
    // current page in place.
    if (in.mode == report::rmAnalyseView) {
        tbpAnalyserPager->setCurrentWidget(pWebSiteStructure);
        AnalysisPager->setCurrentWidget(pReportView);
        lblReportProgressOverall->setText(texts::text(TextId::txtCreatingReport));
        lblReportProgressOverall->show();
    } else {
        DetailsPager->setCurrentWidget(pURLReportView);
        tbpAnalyserPager->setCurrentWidget(pDetailsView);
    }

    ViewReportJob = new report::PrepareJob(target, this);
    connect(ViewReportJob, &report::PrepareJob::progress, this, [this](int page, bool finalPass) {
        lblReportProgressOverall->setText(report::reportProgressText(page, finalPass));
    });
    // preview is captured by value, so the prepared result reaches the preview that was chosen for
    // the mode that started the job.
    connect(ViewReportJob, &report::PrepareJob::finished, this,
            [this, preview](std::shared_ptr<report::PreparedReport> prepared) {
                preview->setReport(std::move(prepared));
                finishViewReport();
            });
    // Failure and cancellation share one handler: the failure message replaces the preview, then
    // the commands are released.
    auto failed = [this, label, backPanel] {
        label->setText(texts::text(TextId::txtTheReportCouldNotBePrepared));
        label->show();
        backPanel->hide();
        finishViewReport();
    };
    connect(ViewReportJob, &report::PrepareJob::failed, this, failed);
    connect(ViewReportJob, &report::PrepareJob::cancelled, this, failed);
    ViewReportJob->start();
    // The page switch above updated the buttons before the job existed.
    UpdateButtons();
}

// Single exit for both report commands, also reached when no job was ever started. The job is
// waited on before deletion is deferred with deleteLater, since this runs from inside the job's
// own signal handlers. Setting the pointer to null lifts the busy guard in both commands.
void TfrmOvelmark::finishViewReport()
{
    if (ViewReportJob) {
        ViewReportJob->wait();
        ViewReportJob->deleteLater();
        ViewReportJob = nullptr;
    }
    ReportProgress = false;
    if (lblReportProgressOverall)
        lblReportProgressOverall->hide();
    // All three commands are re-enabled whichever command started the job. UpdateButtons then runs
    // with ReportProgress false and no job.
    for (const char *name : {"acGenerateAnalysisReport", "acGenerateURLReport", "acAnalysisReportGenerate"})
        action(QLatin1String(name))->setEnabled(true);
    UpdateButtons();
}

} // namespace ovl
