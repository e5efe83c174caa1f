// Not a test: builds a view-style report over a small crawl (default header, a bar
// chart in the title band, the URL table, footer) and shows it in the preview, for
// screenshots. "report_demo out.png" renders page 1 to a picture instead.
#include "reports/engine/chart_painter.h"
#include "reports/engine/data_source.h"
#include "reports/engine/layout.h"
#include "reports/engine/page_painter.h"
#include "reports/engine/report_framework.h"
#include "reports/engine/report_preview.h"
#include "tests/analysis/result_fixture.h"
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
    ReportPage *page = SetUpReportEngine(report, nullptr, dir.filePath(QStringLiteral("Temp")));
    PrepareReportHeader(page, page->addBand(BandKind::PageHeader), context);
    const double w = page->width() - page->leftMargin - page->rightMargin - RightMarginCorrector;

    Band *title = page->addBand(BandKind::ReportTitle);
    title->height = 50;
    MemoObject *heading = title->addMemo();
    heading->setBounds(0, TitleTopCorrection, w, 20);
    heading->text = context.viewTitle;
    heading->allowExpressions = false;
    heading->font.size = 10;
    heading->font.bold = true;
    heading->align = ObjectAlign::Center;
    heading->hAlign = HAlign::Center;
    ChartObject *chart = title->addChart();
    InitializeChart(chart);
    chart->setBounds(0, 61, w, w * 0.8 * 0.7);
    setSeriesSources(chart->chart.series[0],
                     QStringLiteral("with 'TITLE' \r\ntag;Without \r\nTITLE \r\ntag;Too \r\nshort \r\nTITLE \r\ntag;Too \r\nlong \r\nTITLE \r\ntag"),
                     QStringLiteral("240;60;35;20"),
                     colourToText(QColor(0x27, 0xAE, 0x60)) + u';' + colourToText(QColor(0xC0, 0x39, 0x2B)) + u';'
                         + colourToText(QColor(0x92, 0x2B, 0x21)) + u';' + colourToText(QColor(0x92, 0x2B, 0x21)));

    Band *header = page->addBand(BandKind::Header);
    header->top = 100;
    header->height = 30;
    header->reprintOnNewPage = true;
    Band *data = page->addBand(BandKind::MasterData);
    data->top = 200;
    data->height = 16;
    data->stretched = true;
    data->header = header;
    data->dataSet = report.addDataSource<SqlDataSource>(QStringLiteral("ResultDBReportDataSet"), file,
                                                       QStringLiteral("SELECT URL, HTTPSTATUS, MIMETYPE FROM URLTable ORDER BY ID"));
    const struct
    {
        const char *title, *field;
        double factor;
        HAlign align;
    } columns[] = {{"URL", "URL", 0.8, HAlign::Left}, {"HTTP Status", "HTTPSTATUS", 0.1, HAlign::Center},
                   {"MIME Type", "MIMETYPE", 0.1, HAlign::Left}};
    double x = 0;
    for (size_t i = 0; i < 3; ++i) {
        const TFieldTablePos pos = i == 0 ? tftpFirst : i == 2 ? tftpLast : tftpNormal;
        MemoObject *t = header->addMemo();
        t->setBounds(x, TitleTopCorrection, columns[i].factor * w, 19);
        t->text = QString::fromLatin1(columns[i].title);
        t->hAlign = columns[i].align;
        t->vAlign = VAlign::Center;
        t->font.size = 8;
        t->font.bold = true;
        t->fill.brush = true;
        PrepareHeaderField(t, pos);
        MemoObject *cell = data->addMemo();
        cell->dataField = QString::fromLatin1(columns[i].field);
        cell->setBounds(x, 0, columns[i].factor * w, 15);
        cell->hAlign = columns[i].align;
        cell->font.size = 8;
        cell->stretchMode = StretchMode::MaxHeight;
        PrepareDataField(cell, pos);
        x += columns[i].factor * w;
    }
    PrepareReportFooter(page, page->addBand(BandKind::PageFooter), context);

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
