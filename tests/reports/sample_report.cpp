/*
 * Builds a URL list report over the URLTable of a crawl database, filling the given report and
 * returning its page, its title band and the table width. The page gets the standard header and
 * footer, a title band with the view title centred, a column header band, and a data band that
 * prints one row per URL in ID order. Callers can add objects such as a chart to the returned
 * title band and raise its height to fit.
 */
#include "tests/reports/sample_report.h"

#include "reports/engine/data_source.h"

namespace ovl::test {

using namespace ovl::report;

SampleReport buildUrlListReport(Report &report, const QString &database, const ReportTextContext &context,
                                const QString &tempRoot)
{
    SampleReport out;
    ReportPage *page = out.page = SetUpReportEngine(report, nullptr, tempRoot);
    PrepareReportHeader(page, page->addBand(BandKind::PageHeader), context);
    // This is the width left between the margins. The three column factors sum to 1.0, so with w =
    // 500 the columns are 400, 50 and 50 wide and end exactly at w.
    const double w = out.tableWidth = page->width() - page->leftMargin - page->rightMargin - RightMarginCorrector;

    Band *title = out.title = page->addBand(BandKind::ReportTitle);
    title->height = 50;
    MemoObject *heading = title->addMemo();
    heading->setBounds(0, TitleTopCorrection, w, 20);
    heading->text = context.viewTitle;
    heading->allowExpressions = false;
    heading->font.size = 10;
    heading->font.bold = true;
    heading->align = ObjectAlign::Center;
    heading->hAlign = HAlign::Center;

    Band *header = page->addBand(BandKind::Header);
    header->top = 61;
    header->height = 30;
    header->reprintOnNewPage = true;
    Band *data = page->addBand(BandKind::MasterData);
    data->top = 92;
    data->height = 16;
    data->stretched = true;
    // Linking this header to the data band, with reprintOnNewPage set, repeats the column titles
    // on every page the rows run onto.
    data->header = header;
    data->dataSet = report.addDataSource<SqlDataSource>(QStringLiteral("ResultDBReportDataSet"), database,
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
        // With i = 0, 1 and 2 the position is first, normal and last, which PrepareHeaderField and
        // PrepareDataField receive for both cells of a column.
        const TFieldTablePos pos = i == 0 ? tftpFirst : i == 2 ? tftpLast : tftpNormal;
        MemoObject *cellTitle = header->addMemo();
        cellTitle->setBounds(x, TitleTopCorrection, columns[i].factor * w, 19);
        cellTitle->text = QString::fromLatin1(columns[i].title);
        cellTitle->hAlign = columns[i].align;
        cellTitle->vAlign = VAlign::Center;
        cellTitle->font.size = 8;
        cellTitle->font.bold = true;
        cellTitle->fill.brush = true;
        PrepareHeaderField(cellTitle, pos);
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
    return out;
}

} // namespace ovl::test
