// The full analysis report command. Everything the report prints is read here, on the
// window's thread, into a snapshot: the chosen profile (copied once; a change in the
// profile manager meanwhile does not reach this build), every node of the analysis
// tree with its statement, the crawl's figures with its DomainTable row, the to-do
// model and the server map's picture. The report is built from the snapshot, prepared
// by a PrepareJob off this thread while the progress page shows each page made, and
// shown on the report view. Whatever fails, the window ends usable again.
#include "app/frm_ovelmark.h"

#include "analysis/analysis_data_module.h"
#include "analysis/analysis_object.h"
#include "app/dialogs.h"
#include "crawler/domain_crawler.h"
#include "reports/builders/full_report.h"
#include "reports/engine/prepare_job.h"
#include "reports/engine/report_events.h"
#include "reports/engine/report_preview.h"
#include "settings/app_settings.h"
#include "texts/texts.h"
#include "views/analysis_tree.h"
#include "views/server_map.h"
#include "views/special_pages.h"
#include "views/todo_page.h"
#include "views/view_dispatcher.h"
#include "views/view_texts.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace ovl {

namespace {

const char *const kReportCommands[] = {"acGenerateAnalysisReport", "acGenerateURLReport", "acAnalysisReportGenerate"};

QLabel *progressLabel(QWidget *page, QVBoxLayout *layout, const char *name)
{
    auto *label = new QLabel(QStringLiteral("..."), page);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    layout->addWidget(label);
    return label;
}

} // namespace

void TfrmOvelmark::createFullReportCommand()
{
    auto *layout = new QVBoxLayout(pReportProgress);
    lblReportProgressTitle = progressLabel(pReportProgress, layout, "lblReportProgressTitle");
    QFont bold = lblReportProgressTitle->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    lblReportProgressTitle->setFont(bold);
    lblReportProgressPhase = progressLabel(pReportProgress, layout, "lblReportProgressPhase");
    lblReportProgressStep = progressLabel(pReportProgress, layout, "lblReportProgressStep");
    ReportCreationMemo = new QPlainTextEdit(pReportProgress);
    ReportCreationMemo->setObjectName(QStringLiteral("ReportCreationMemo"));
    ReportCreationMemo->setReadOnly(true);
    layout->addWidget(ReportCreationMemo, 1);
    connect(action(QStringLiteral("acGenerateAnalysisReport")), &QAction::triggered, this,
            [this] { acGenerateAnalysisReportExecute(); });
}

void TfrmOvelmark::acGenerateAnalysisReportExecute()
{
    if (!DomainCrawler || DomainCrawler->FResultDataBaseFileName.isEmpty()) {
        dialogs().information(this, texts::text(TextId::txtThereIsNoDomainDataAvailableMakeAnAnalys));
        return;
    }
    // A view being prepared, a crawl running or stopping, or a report being prepared.
    if (viewBusy() || DomainCrawler->FStatus != 0 || ViewReportJob || ReportProgress)
        return;

    for (const char *name : kReportCommands)
        action(QLatin1String(name))->setEnabled(false);
    lblReportProgressTitle->setText(action(QStringLiteral("acGenerateAnalysisReport"))->text());
    lblReportProgressStep->setText(QStringLiteral("..."));
    lblReportProgressPhase->setText(QStringLiteral("..."));
    ReportCreationMemo->clear();
    tbpAnalyserPager->setCurrentWidget(pReportProgress);
    ReportMode = report::rmAnalysis;
    ReportProgress = true;
    AnchorScript.clear();

    // Ends the build on the report view: the preview, or the notice in its place.
    auto showResult = [this](std::shared_ptr<report::PreparedReport> prepared) {
        AnalysisPager->setCurrentWidget(pReportView);
        tbpAnalyserPager->setCurrentWidget(pWebSiteStructure);
        if (prepared) {
            ReportPreview->setReport(std::move(prepared));
        } else {
            ReportViewNoReportLabel->setText(texts::text(TextId::txtTheReportCouldNotBePrepared));
            ReportViewNoReportLabel->show();
            ReportViewBackPanel->hide();
        }
        finishFullReport();
    };

    report::FullReportInputs in;
    try {
        report::ViewReportInputs &shared = in.shared;
        shared.mode = report::rmAnalysis;
        if (const TReportProfile *profile = chosenReportProfile())
            shared.profile = *profile;
        shared.tempRoot = QDir::tempPath();
        // The page headers name the report, not whichever view happened to be on screen
        // (the title label is given this caption before preparation anyway).
        shared.texts.viewTitle = action(QStringLiteral("acGenerateAnalysisReport"))->text();
        shared.texts.analyseUrl = DomainCrawler->FAnalyseURL;
        shared.texts.crawlStart = DomainCrawler->FStartTime;
        shared.database = DomainCrawler->FResultDataBaseFileName;
        if (AnalysisDataModule) {
            shared.options = AnalysisDataModule->connectionOptions();
            if (AnalysisDataModule->ReportDBConnection.isOpen())
                in.referenceDatabase = AnalysisDataModule->ReportDBConnection.database();
        }
        if (in.referenceDatabase.isEmpty() && ApplicationSettings) {
            const QString reference = QDir(ApplicationSettings->SettingsFolder).filePath(QStringLiteral("ReportDB.db"));
            if (QFileInfo(reference).isFile())
                in.referenceDatabase = reference;
        }
        TLanguageID language = lIdEnglish;
        texts::loadedLanguage(&language);
        in.german = language == lIdGerman;

        // The site-wide sections print the values of the result database, never what
        // a page of the window happens to show.
        shared.figures = FiguresOfOpenCrawl();
        if (AnalysisDataModule && AnalysisDataModule->ResultDBConnection.isOpen())
            shared.figures.domain =
                report::ReadReportDomainRow(AnalysisDataModule->ResultDBConnection, DomainCrawler->FAnalyseURL);
        shared.todo = ToDoList && !ToDoList->groups().empty() ? ToDoList->groups() : BuildToDoList(shared.figures);
        if (Views && Views->Pages && Views->Pages->ServerGEOIPMap)
            shared.mapPicture = Views->Pages->ServerGEOIPMap->picture(QSize(720, 360));

        for (QTreeWidgetItemIterator it(tvAnalysis); *it; ++it) {
            const TAnalysisDataObject *data = Views->tvAnalysis->dataObject(*it);
            if (!data)
                continue;
            in.views.push_back(report::FullReportNodeOf(*data, DomainCrawler));
        }

        ReportViewNoReportLabel->hide();
        ReportViewBackPanel->show();
        ReportPreview->clear();
        const QString prefix = texts::text(TextId::txtPreparingReportPage);
        report::BuildFullReport(*BaseReport, in, [this, &prefix](const QString &title) {
            lblReportProgressPhase->setText(texts::text(TextId::txtPreparingReport));
            const QString step = prefix + u'"' + title + u'"';
            lblReportProgressStep->setText(step);
            ReportCreationMemo->appendPlainText(step);
        });
    } catch (const std::exception &e) {
        // An unreadable logo, the result database gone: no report, and the reason.
        BaseReport->clear();
        showResult(nullptr);
        dialogs().information(this, texts::text(TextId::txtTheReportCouldNotBePrepared) + u'\n' +
                                        QString::fromStdString(e.what()));
        return;
    }

    lblReportProgressPhase->setText(texts::text(TextId::txtCreatingReport));
    lblAnalysisViewTitle->setText(action(QStringLiteral("acGenerateAnalysisReport"))->text());
    lblAnalysisViewDescription->clear();

    ViewReportJob = new report::PrepareJob(BaseReport, this);
    connect(ViewReportJob, &report::PrepareJob::progress, this, [this](int page, bool finalPass) {
        const QString text = report::reportProgressText(page, finalPass);
        lblReportProgressStep->setText(text);
        ReportCreationMemo->appendPlainText(text);
    });
    connect(ViewReportJob, &report::PrepareJob::finished, this, showResult);
    connect(ViewReportJob, &report::PrepareJob::failed, this, [showResult] { showResult(nullptr); });
    connect(ViewReportJob, &report::PrepareJob::cancelled, this, [showResult] { showResult(nullptr); });
    ViewReportJob->start();
    UpdateButtons();
}

void TfrmOvelmark::finishFullReport()
{
    if (ViewReportJob) {
        ViewReportJob->wait();
        ViewReportJob->deleteLater();
        ViewReportJob = nullptr;
    }
    ReportProgress = false;
    for (const char *name : kReportCommands)
        action(QLatin1String(name))->setEnabled(true);
    UpdateButtons();
}

} // namespace ovl
