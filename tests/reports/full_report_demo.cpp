// Not a test: the full report of a real crawl of a site on 127.0.0.1, written as PDF
// for the README's pictures. Usage: full_report_demo START_URL OUT.pdf [german]
// With OVL_DEMO_VIEW=ID the report is the view report of that analysis view instead.
// With OVL_DEMO_MORE=FOLDER it also writes three view reports (dashboard, HTTP status,
// title tag), three of the start address's detail kinds (link info, link distribution,
// META information) and its URL report of the same crawl into FOLDER.
// With a folder (ending in "/") in place of OUT.pdf, the report is written there in
// every export format, with the options a first start's settings give
// (scripts/check-exports opens each in LibreOffice).
// The crawl runs through the crawl engine (its domain services pointed at a closed
// loopback port, so nothing leaves the machine); the report takes the tree's order and
// the reference database built with the program; no profile is chosen.
#include "analysis/analysis_catalogue.h"
#include "analysis/analysis_object.h"
#include "platform/db/database.h"
#include "reports/builders/full_report.h"
#include "reports/builders/url_report.h"
#include "reports/builders/url_sections.h"
#include "reports/builders/view_report.h"
#include "views/url_detail_view.h"
#include "views/url_details.h"
#include "views/view_texts.h"
#include "reports/engine/chart_painter.h"
#include "reports/engine/layout.h"
#include "reports/export/export_settings.h"
#include "reports/export/report_export.h"
#include "settings/app_settings.h"
#include "settings/secret_store.h"
#include "tests/crawler/crawl_fixture.h"
#include "texts/texts.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QTreeWidget>
#include <QStackedWidget>
#include <QDir>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>

using namespace ovl;
using namespace ovl::report;
using namespace std::chrono_literals;

namespace {

// The detail view's captions, group box titles and list headers, as the window's
// language switch sets them.
struct LabelBinding
{
    const char *name;
    TextId text;
    bool colon;
};
const LabelBinding kLabelBindings[] = {
#include "app/label_bindings.inc"
};
struct ColumnBinding
{
    const char *name;
    std::initializer_list<TextId> columns;
};
const ColumnBinding kColumnBindings[] = {
#include "app/column_bindings.inc"
};

void captionDetailView(QWidget *host)
{
    for (const LabelBinding &b : kLabelBindings) {
        const QString text = texts::text(b.text) + (b.colon ? QStringLiteral(":") : QString());
        for (QWidget *w : host->findChildren<QWidget *>(QLatin1String(b.name))) {
            if (auto *l = qobject_cast<QLabel *>(w))
                l->setText(text);
            else if (auto *g = qobject_cast<QGroupBox *>(w))
                g->setTitle(text);
        }
    }
    for (const ColumnBinding &b : kColumnBindings) {
        QStringList headers;
        for (TextId id : b.columns)
            headers << texts::text(id);
        for (QTreeWidget *list : host->findChildren<QTreeWidget *>(QLatin1String(b.name)))
            list->setHeaderLabels(headers);
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: full_report_demo START_URL OUT.pdf [german]\n");
        return 1;
    }
    const bool german = argc > 3;
    german ? ApplyGermanTexts() : ApplyEnglishTexts();

    test::Crawl crawl(QString::fromLocal8Bit(argv[1]), 4);
    crawl.WithDomainPhase();
    if (!crawl.driver.Run(300s)) {
        std::fprintf(stderr, "the crawl did not end\n");
        return 1;
    }
    TDomainCrawler &crawler = crawl.crawler;

    FullReportInputs in;
    in.shared.mode = rmAnalysis;
    in.shared.database = crawler.FResultDataBaseFileName;
    QTemporaryDir temp;
    in.shared.tempRoot = temp.path();
    in.shared.texts.analyseUrl = crawler.FAnalyseURL;
    in.shared.texts.crawlStart = crawler.FStartTime;
    in.shared.figures = TakeCrawlFigures(crawler);
    {
        db::Connection con = db::Connection::open(crawler.FResultDataBaseFileName);
        in.shared.figures.domain = ReadReportDomainRow(con, crawler.FAnalyseURL);
    }
    in.shared.todo = BuildToDoList(in.shared.figures);
    in.referenceDatabase = QStringLiteral(OVL_DEMO_REFDB);
    in.german = german;
    in.views = FullReportCatalogueNodes(&crawler);
    // The view report of one analysis view (its catalogue id).
    auto buildViewReport = [&](Report &out, int id) {
        ViewReportInputs view = in.shared;
        view.mode = rmAnalyseView;
        view.id = id;
        view.title = GetStringFromID(id, vtmTitle, &crawler);
        view.description = GetStringFromID(id, vtmDescription, &crawler);
        view.texts.viewTitle = view.title;
        view.chart = BuildSummaryChart(id, &crawler);
        const AnalysisCatalogue &cat = analysisCatalogue();
        if (const CatalogueRow *row = cat.find(id); row && !row->select.isEmpty())
            view.sql = TAnalysisObject::CreateDataObject(*row, cat, AnalysisThresholds{})->GetCurrentSQLExec();
        BuildViewReport(out, view);
    };
    // OVL_DEMO_VIEW=ID exports the view report of that view in place of the full report
    // (a short report: the dashboard's, 1, is one page).
    const int onlyView = qEnvironmentVariableIntValue("OVL_DEMO_VIEW");
    Report report;
    if (onlyView > 0)
        buildViewReport(report, onlyView);
    else
        BuildFullReport(report, in);
    const auto prepared = prepare(report);
    QtChartDrawer charts;
    const ExportOptions options;
    const QString out = QString::fromLocal8Bit(argv[2]);
    if (out.endsWith(u'/')) {
        QDir().mkpath(out);
        TApplicationSettingsObject settings(asmOvelmark, std::make_shared<MemorySecretStore>());
        // OVL_DEMO_FORMATS="odt docx" writes only the files with those extensions.
        const QStringList only = qEnvironmentVariable("OVL_DEMO_FORMATS").split(u' ', Qt::SkipEmptyParts);
        for (const ExportCommand &c : exportCommands()) {
            if (!only.isEmpty() && !only.contains(QLatin1String(c.extension)))
                continue;
            const QString name = QString::fromLatin1(c.action).mid(8).chopped(6).toLower();   // "acReportPDFExport" -> "pdf"
            const QString file = QDir(out).filePath(QStringLiteral("report-%1.%2").arg(name, QLatin1String(c.extension)));
            try {
                const QStringList files = exportReport(c.format, *prepared, exportOptionsFromSettings(settings, c.format,
                                                                                                   QStringLiteral("Analysis Report")),
                                                       file, &charts);
                std::printf("%s\n", qPrintable(files.join(u' ')));
            } catch (const ExportError &e) {
                std::fprintf(stderr, "%s: %s\n", qPrintable(file), qPrintable(e.message()));
            }
        }
    } else {
        exportReport(ExportFormat::PDF, *prepared, options, out, &charts);
    }
    std::printf("%d pages of a crawl of %lld URLs\n", prepared->pageCount(),
                qint64(crawler.FProgressData.FAdded.load()));

    const QString more = qEnvironmentVariable("OVL_DEMO_MORE");
    if (more.isEmpty())
        return 0;
    auto write = [&](Report &built, const QString &name) {
        const auto pages = prepare(built);
        exportReport(ExportFormat::PDF, *pages, options, more + u'/' + name, &charts);
        std::printf("%s: %d page(s)\n", qPrintable(name), pages->pageCount());
    };
    for (const auto &[id, name] : {std::pair{1, "view-dashboard.pdf"}, std::pair{3, "view-http-status.pdf"},
                                   std::pair{52, "view-title-tag.pdf"}}) {
        Report viewReport;
        buildViewReport(viewReport, id);
        write(viewReport, QLatin1String(name));
    }
    QWidget host;
    auto *pager = new QStackedWidget(&host);
    TURLDetailView detail(&host, pager);
    TURLDetailsRequest request;
    request.database = crawler.FResultDataBaseFileName;
    request.id = 1;
    request.url = crawler.FAnalyseURL;
    request.switches = TDetailSwitches{true, true, true, true, true};
    TURLDetails details = ReadURLDetails(request);
    // The window asks with the row's MIME type, as its grid shows it.
    request.mimeType = details.text("MIMETYPE");
    details = ReadURLDetails(request);
    detail.BuildDetailViewTree(DetailViewModeFor(details.requestedMimeType, details.requestedURL));
    captionDetailView(&host);
    detail.ShowDetails(details, crawler.FAnalyseURL);
    detail.ShowFirstKind();
    detail.Retranslate();
    // The view report of three detail kinds of the start address.
    for (const auto &[kind, name] : {std::pair{int(udLinkInfo), "view-url-link-info.pdf"},
                                     std::pair{int(udLinkDistribution), "view-url-link-distribution.pdf"},
                                     std::pair{int(udExtendedMETATagInformation), "view-url-meta.pdf"}}) {
        ViewReportInputs view = in.shared;
        view.mode = rmUrl;
        view.id = kind;
        view.title = GetStringFromID(kind, vtmDetailTitle, nullptr);
        view.description = GetStringFromID(kind, vtmDetailDescription, nullptr);
        view.texts.viewTitle = view.title;
        view.url = SnapshotUrlReport(detail);
        Report viewReport;
        BuildViewReport(viewReport, view);
        write(viewReport, QLatin1String(name));
    }
    UrlReportInputs url;
    url.tempRoot = temp.path();
    url.texts = in.shared.texts;
    url.url = SnapshotUrlReport(detail);
    Report urlReport;
    BuildUrlReport(urlReport, url);
    write(urlReport, QStringLiteral("url-report.pdf"));
    return 0;
}
