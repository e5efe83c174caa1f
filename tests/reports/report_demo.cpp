// Not a test: builds a view-style report over a small crawl (default header, a bar
// chart in the title band, the URL table, footer) and shows it in the preview, for
// screenshots. "report_demo out.png" renders page 1 to a picture instead.
#include "reports/engine/chart_painter.h"
#include "reports/engine/layout.h"
#include "reports/engine/page_painter.h"
#include "reports/engine/report_preview.h"
#include "tests/analysis/result_fixture.h"
#include "tests/reports/sample_report.h"
#include "texts/texts.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

using namespace ovl;
using namespace ovl::report;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ApplyEnglishTexts();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("crawl.db"));
    fixture::buildLargeCrawl(file, 300);

    ReportTextContext context;
    context.mode = rmAnalyseView;
    context.viewTitle = QStringLiteral("TITLE tag");
    context.analyseUrl = QStringLiteral("https://www.example.org/");
    Report report;
    const test::SampleReport sample = test::buildUrlListReport(report, file, context, dir.filePath(QStringLiteral("Temp")));
    // the summary chart of a chart view, below the title in the title band
    const double w = sample.tableWidth;
    ChartObject *chart = sample.title->addChart();
    InitializeChart(chart);
    chart->setBounds(0, 61, w, w * 0.8 * 0.7);
    setSeriesSources(chart->chart.series[0],
                     QStringLiteral("with 'TITLE' \r\ntag;Without \r\nTITLE \r\ntag;Too \r\nshort \r\nTITLE \r\ntag;Too \r\nlong \r\nTITLE \r\ntag"),
                     QStringLiteral("240;60;35;20"),
                     colourToText(QColor(0x27, 0xAE, 0x60)) + u';' + colourToText(QColor(0xC0, 0x39, 0x2B)) + u';'
                         + colourToText(QColor(0x92, 0x2B, 0x21)) + u';' + colourToText(QColor(0x92, 0x2B, 0x21)));
    sample.title->height += chart->height;

    std::shared_ptr<const PreparedReport> prepared = prepare(report);
    if (argc > 1) {
        const PreparedPage &p = prepared->page(0);
        QImage image(int(p.width * 1.5), int(p.height * 1.5), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        QtChartDrawer charts;
        paintPage(painter, QRectF(image.rect()), *prepared, 0, &charts);
        painter.end();
        return image.save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
    }
    ReportPreview preview;
    preview.resize(1200, 900);
    preview.setReport(prepared);
    preview.setZoomMode(ZoomMode::PageWidth);
    preview.show();
    return app.exec();
}
