// The URL report command: the printable report of one URL's details. From a result
// grid it loads the selected URL into the detail view first and goes on when the
// details are shown; on the detail view it reports the URL on show. The window reads
// the detail view into a snapshot here, builds the report from it, and a PrepareJob
// prepares it off this thread; the three report commands stay disabled until the job
// ends, and every way out (a failed build or preparation included) enables them again.
#include "app/frm_ovelmark.h"

#include "app/dialogs.h"
#include "crawler/domain_crawler.h"
#include "reports/builders/url_report.h"
#include "reports/engine/prepare_job.h"
#include "reports/engine/report_events.h"
#include "reports/engine/report_preview.h"
#include "reports/profiles/report_profile_store.h"
#include "settings/app_settings.h"
#include "texts/texts.h"
#include "views/url_detail_view.h"
#include "views/view_dispatcher.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QStackedWidget>

namespace ovl {

void TfrmOvelmark::createURLReportCommand()
{
    connect(action(QStringLiteral("acGenerateURLReport")), &QAction::triggered, this,
            [this] { acGenerateURLReportExecute(); });
    if (!DetailView)
        return;
    // Connected after the detail view's own handler, so the pages show the URL first.
    connect(DetailView, &TURLDetailView::loadFinished, this, [this](TURLDetailView::LoadOutcome outcome) {
        if (!m_urlReportAfterLoad)
            return;
        m_urlReportAfterLoad = false;
        if (outcome == TURLDetailView::LoadOutcome::Shown)
            buildURLReport();
        else
            finishViewReport();
    });
}

void TfrmOvelmark::acGenerateURLReportExecute()
{
    if (!DomainCrawler || DomainCrawler->FResultDataBaseFileName.isEmpty()) {
        dialogs().information(this, uiText(TextId::txtThereIsNoDomainDataAvailableMakeAnAnalys));
        return;
    }
    if ((Views && Views->AnalysisInProgress) || DomainCrawler->FStatus != 0 || ViewReportJob || m_urlReportAfterLoad ||
        !DetailView || DetailView->Loading())
        return;
    if (tbpAnalyserPager->currentWidget() == pWebSiteStructure) {
        // Only the two result grids name a URL.
        const QWidget *view = AnalysisPager->currentWidget();
        QString idText, url, mimeType;
        if (Views && (view == pAnalysisView1 || view == pAnalysisView2)) {
            idText = Views->SelectedRowValue(QStringLiteral("ID")).trimmed();
            url = Views->SelectedRowValue(QStringLiteral("URL")).trimmed();
            mimeType = Views->SelectedRowValue(QStringLiteral("MIMETYPE")).trimmed();
        }
        bool isNumber = false;
        qint64 id = idText.toLongLong(&isNumber);
        if (!isNumber)
            id = -1;   // a view whose rows carry no id: the row is found by its address
        if (url.isEmpty() || mimeType.isEmpty() || idText == QLatin1String("-1")) {
            dialogs().information(this, uiText(TextId::txtTheURLDetailsCannotBeRetrievedFromTheDat));
            return;
        }
        for (const char *name : {"acGenerateAnalysisReport", "acGenerateURLReport", "acAnalysisReportGenerate"})
            action(QLatin1String(name))->setEnabled(false);
        ReportProgress = true;
        m_urlReportAfterLoad = true;
        ShowLinkDetails(id, url, mimeType);
        if (m_urlReportAfterLoad && !DetailView->Loading()) {
            // The load did not start: nothing to wait for.
            m_urlReportAfterLoad = false;
            finishViewReport();
        }
        return;
    }
    buildURLReport();
}

void TfrmOvelmark::buildURLReport()
{
    for (const char *name : {"acGenerateAnalysisReport", "acGenerateURLReport", "acAnalysisReportGenerate"})
        action(QLatin1String(name))->setEnabled(false);
    ReportProgress = true;
    ReportMode = report::rmUrl;

    auto noReport = [this](TextId text) {
        URLReportViewNoReportLabel->setText(uiText(text));
        URLReportViewNoReportLabel->show();
        URLReportViewBackPanel->hide();
    };
    DetailsPager->setCurrentWidget(pURLReportView);
    tbpAnalyserPager->setCurrentWidget(pDetailsView);
    if (!DetailView->details().found) {
        noReport(TextId::txtThereIsNoDataToDisplayInTheReport);
        finishViewReport();
        return;
    }

    report::UrlReportInputs in;
    if (const TReportProfile *profile = chosenReportProfile())
        in.profile = *profile;
    in.tempRoot = ApplicationSettings && !ApplicationSettings->TempFolder.isEmpty() ? ApplicationSettings->TempFolder
                                                                                  : QDir::tempPath();
    in.texts.viewTitle = lblAnalysisViewTitle ? lblAnalysisViewTitle->text() : QString();
    in.texts.analyseUrl = DomainCrawler->FAnalyseURL;
    in.texts.crawlStart = DomainCrawler->FStartTime;
    URLReportViewNoReportLabel->setText(QStringLiteral("..."));
    URLReportViewNoReportLabel->show();
    URLReportViewBackPanel->show();
    URLReportPreview->clear();
    try {
        in.url = report::SnapshotUrlReport(*DetailView);
        report::BuildUrlReport(*URLReport, in, [this](const QString &title) {
            URLReportViewNoReportLabel->setText(uiText(TextId::txtPreparingReportPage) + u'"' + title + u'"');
        });
    } catch (const std::exception &) {
        // An unreadable logo file: no report.
        noReport(TextId::txtTheReportCouldNotBePrepared);
        finishViewReport();
        return;
    }

    ViewReportJob = new report::PrepareJob(URLReport, this);
    connect(ViewReportJob, &report::PrepareJob::progress, this, [this](int page, bool finalPass) {
        URLReportViewNoReportLabel->setText(report::reportProgressText(page, finalPass));
    });
    connect(ViewReportJob, &report::PrepareJob::finished, this,
            [this, noReport](std::shared_ptr<report::PreparedReport> prepared) {
                const bool empty = prepared->pageCount() == 0;
                URLReportPreview->setReport(std::move(prepared));
                if (empty)
                    noReport(TextId::txtThereIsNoDataToDisplayInTheReport);
                else
                    URLReportViewNoReportLabel->hide();
                finishViewReport();
            });
    auto failed = [this, noReport] {
        noReport(TextId::txtTheReportCouldNotBePrepared);
        finishViewReport();
    };
    connect(ViewReportJob, &report::PrepareJob::failed, this, failed);
    connect(ViewReportJob, &report::PrepareJob::cancelled, this, failed);
    ViewReportJob->start();
    // The page switch above updated the buttons before the job existed.
    UpdateButtons();
}

} // namespace ovl
