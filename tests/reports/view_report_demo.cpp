// Not a test: view reports and one URL report of the designed crawl written as PDF
// files into the folder given (for the screenshots under docs/screenshots/).
#include "analysis/analysis_catalogue.h"
#include "analysis/analysis_object.h"
#include "crawler/domain_crawler.h"
#include "reports/builders/view_report.h"
#include "reports/builders/url_sections.h"
#include "reports/engine/chart_painter.h"
#include "reports/engine/layout.h"
#include "reports/export/report_export.h"
#include "tests/analysis/result_fixture.h"
#include "texts/texts.h"
#include "views/url_detail_view.h"
#include "views/view_texts.h"

#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <cstdio>

using namespace ovl;
using namespace ovl::report;

namespace {

// The window's captions of the detail page's labels and group boxes, as the window's
// language switch sets them.
struct LabelBinding
{
    // Object name that captionPages passes to findChild; it may name a QLabel or a QGroupBox.
    const char *name;
    TextId text;
    // When true, a ":" is appended to the looked-up text.
    bool colon;
};
// The bindings come from an included list, so this table holds exactly the entries that list
// provides.
const LabelBinding kLabelBindings[] = {
#include "app/label_bindings.inc"
};

// findChild searches all descendants of host, and labels are tried before group boxes; a name that
// matches neither is skipped silently.
void captionPages(QWidget *host)
{
    for (const LabelBinding &b : kLabelBindings) {
        const QString text = texts::text(b.text) + (b.colon ? QStringLiteral(":") : QString());
        if (auto *l = host->findChild<QLabel *>(QLatin1String(b.name)))
            l->setText(text);
        else if (auto *g = host->findChild<QGroupBox *>(QLatin1String(b.name)))
            g->setTitle(text);
    }
}

} // namespace

int main(int argc, char **argv)
{
    // The application object is created first so that the widgets and the chart drawer below have
    // one to run under.
    QApplication app(argc, argv);
    ApplyEnglishTexts();
    // Output folder: the first argument if given, else the current directory; each PDF goes to out
    // + '/' + name.
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    // The designed crawl database lives in this temporary folder, which exists only as long as
    // dir, that is until main returns.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("designed.db"));
    fixture::buildDesignedCrawl(file);

    TDomainCrawler crawler;
    crawler.FResultDataBaseFileName = file;
    crawler.FAnalyseURL = QStringLiteral("http://site.test/");
    // Figures are set by hand to match the fixture: the status counts sum to 13 (1+8+1+1+1+1), as
    // do internal plus external URLs (12+1).
    auto &g = crawler.FGlobalAnalysisData;
    g.FHTTP1URLS = 1; g.FHTTP2URLS = 8; g.FHTTP3URLS = 1; g.FHTTP4URLS = 1; g.FHTTP5URLS = 1; g.FHTTP9URLS = 1;
    g.FINTERNALURLS = 12; g.FEXTERNALURLS = 1; g.FURLSWITHTITLETAG = 3;
    crawler.FProgressData.FAdded = crawler.FProgressData.FAnalysed = crawler.FProgressData.FProcessed = 14;
    CrawlFigures figures = TakeCrawlFigures(crawler);
    {
        // Kept in its own block so the connection lives only for the domain-row read.
        db::Connection con = db::Connection::open(file);
        figures.domain = ReadReportDomainRow(con, crawler.FAnalyseURL);
    }
    QtChartDrawer charts;
    // Builds the report, prepares it for paging, writes it as PDF with the shared chart drawer and
    // prints its page count.
    auto write = [&](const ViewReportInputs &in, const QString &name) {
        Report report;
        BuildViewReport(report, in);
        const auto prepared = prepare(report);
        ExportOptions options;
        exportReport(ExportFormat::PDF, *prepared, options, out + u'/' + name, &charts);
        std::printf("%s: %d page(s)\n", qPrintable(name), prepared->pageCount());
    };
    // Inputs for one analysis view; in.sql is filled only when the catalogue has a row for the id
    // with a non-empty select.
    auto analysis = [&](int id) {
        ViewReportInputs in;
        in.mode = rmAnalyseView;
        in.id = id;
        in.title = GetStringFromID(id, vtmTitle, &crawler);
        in.description = GetStringFromID(id, vtmDescription, &crawler);
        in.texts.viewTitle = in.title;
        in.texts.analyseUrl = crawler.FAnalyseURL;
        in.tempRoot = dir.path();
        in.database = file;
        in.figures = figures;
        in.chart = BuildSummaryChart(id, &crawler);
        in.todo = BuildToDoList(figures);
        const AnalysisCatalogue &cat = analysisCatalogue();
        if (const CatalogueRow *row = cat.find(id); row && !row->select.isEmpty())
            in.sql = TAnalysisObject::CreateDataObject(*row, cat, AnalysisThresholds{})->GetCurrentSQLExec();
        return in;
    };
    write(analysis(3), QStringLiteral("view-report-http-status.pdf"));
    write(analysis(1), QStringLiteral("view-report-dashboard.pdf"));
    write(analysis(106), QStringLiteral("view-report-robots-txt.pdf"));
    write(analysis(52), QStringLiteral("view-report-title-tag.pdf"));

    QWidget host;
    // host becomes the pager's parent, so the pager is destroyed with host.
    auto *pager = new QStackedWidget(&host);
    TURLDetailView view(&host, pager);
    TURLDetailsRequest request;
    request.database = file;
    request.id = 1;
    request.url = crawler.FAnalyseURL;
    request.switches = TDetailSwitches{true, true, true, true, true};
    // Captions are set before ShowDetails so the snapshot taken below carries English texts.
    view.Retranslate();
    captionPages(&host);
    view.ShowDetails(ReadURLDetails(request), crawler.FAnalyseURL);
    // URL reports get no database, figures or chart; only the snapshot of the detail view.
    ViewReportInputs in;
    in.mode = rmUrl;
    in.id = udLinkInfo;
    in.title = GetStringFromID(in.id, vtmDetailTitle, nullptr);
    in.description = GetStringFromID(in.id, vtmDetailDescription, nullptr);
    in.texts.analyseUrl = crawler.FAnalyseURL;
    in.texts.viewTitle = in.title;
    in.tempRoot = dir.path();
    in.url = SnapshotUrlReport(view);
    write(in, QStringLiteral("url-report-link-info.pdf"));
    // The same inputs are reused: analyseUrl, tempRoot and mode carry over, while id, titles and
    // snapshot are replaced.
    in.id = udHTagDistribution;
    in.title = GetStringFromID(in.id, vtmDetailTitle, nullptr);
    in.description = GetStringFromID(in.id, vtmDetailDescription, nullptr);
    in.texts.viewTitle = in.title;
    in.url = SnapshotUrlReport(view);
    write(in, QStringLiteral("url-report-h-tag-distribution.pdf"));
    return 0;
}
