// bench_report [urls] [file]: builds (or reuses) a result database of `urls` URLs, then
// prepares the generic URL list table report over all of them (default page header and
// footer, "Page x of N", three columns, even rows filled) as a view report does, and
// prints the pages, the seconds of each pass and the peak memory. Goal for 100,000
// URLs: under 30 s and under 300 MB.
#include "reports/engine/data_source.h"
#include "reports/engine/layout.h"
#include "reports/engine/report_framework.h"
#include "tests/analysis/result_fixture.h"
#include "texts/texts.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

using namespace ovl;
using namespace ovl::report;

namespace {

std::pair<double, double> memoryMB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    double rss = 0, hwm = 0;
    if (f.open(QIODevice::ReadOnly))
        for (const QByteArray &line : f.readAll().split('\n')) {
            auto kb = [&](const char *key) { return line.mid(int(qstrlen(key))).trimmed().split(' ').value(0).toDouble() / 1024; };
            if (line.startsWith("VmRSS:"))
                rss = kb("VmRSS:");
            else if (line.startsWith("VmHWM:"))
                hwm = kb("VmHWM:");
        }
    return {rss, hwm};
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ApplyEnglishTexts();
    const int urls = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir dir;
    const QString file = argc > 2 ? QString::fromLocal8Bit(argv[2]) : dir.filePath(QStringLiteral("large.db"));
    if (!QFileInfo::exists(file)) {
        QElapsedTimer build;
        build.start();
        fixture::buildLargeCrawl(file, urls);
        std::printf("built a crawl of %d URLs in %.1f s\n", urls, double(build.elapsed()) / 1000);
    }
    const auto [rssBefore, hwmBefore] = memoryMB();
    std::printf("before: %.1f MB resident (peak %.1f MB)\n", rssBefore, hwmBefore);

    ReportTextContext context;
    context.mode = rmAnalyseView;
    context.viewTitle = QStringLiteral("URL list");
    context.analyseUrl = QStringLiteral("https://www.example.org/");
    Report report;
    ReportPage *page = SetUpReportEngine(report, nullptr, dir.filePath(QStringLiteral("Temp")));
    PrepareReportHeader(page, page->addBand(BandKind::PageHeader), context);
    const double w = page->width() - page->leftMargin - page->rightMargin - RightMarginCorrector;
    Band *header = page->addBand(BandKind::Header);
    header->top = 61;
    header->height = 30;
    header->reprintOnNewPage = true;
    Band *data = page->addBand(BandKind::MasterData);
    data->top = 92;
    data->height = 16;
    data->stretched = true;
    data->header = header;
    data->dataSet = report.addDataSource<SqlDataSource>(
        QStringLiteral("ResultDBReportDataSet"), file,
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
        MemoObject *title = header->addMemo();
        title->setBounds(x, TitleTopCorrection, columns[i].factor * w, 19);
        title->text = QString::fromLatin1(columns[i].title);
        title->hAlign = columns[i].align;
        title->vAlign = VAlign::Center;
        title->font.size = 8;
        title->font.bold = true;
        title->fill.brush = true;
        PrepareHeaderField(title, pos);
        MemoObject *cell = data->addMemo();
        cell->dataField = QString::fromLatin1(columns[i].field);
        cell->setBounds(x, 0, columns[i].factor * w, 15);
        cell->hAlign = columns[i].align;
        cell->font.size = 8;
        cell->wordWrap = true;
        cell->stretchMode = StretchMode::MaxHeight;
        PrepareDataField(cell, pos);
        x += columns[i].factor * w;
    }
    PrepareReportFooter(page, page->addBand(BandKind::PageFooter), context);

    QElapsedTimer t;
    t.start();
    double firstPass = 0;
    int firstPages = 0;
    const auto prepared = prepare(report, [&](int pageNo, bool finalPass) {
        if (!finalPass) {
            firstPass = double(t.elapsed()) / 1000;
            firstPages = pageNo;
        }
    });
    const double seconds = double(t.elapsed()) / 1000;
    const auto [rss, hwm] = memoryMB();
    std::printf("prepared %d pages of %d URLs in %.1f s (first pass %.1f s, %d pages); prepared pages about %.1f MB\n",
                prepared->pageCount(), urls, seconds, firstPass, firstPages,
                double(prepared->approximateBytes()) / 1048576.0);
    std::printf("memory: %.1f MB resident, peak %.1f MB\n", rss, hwm);
    return seconds < 30 && hwm < 300 ? 0 : 2;
}
