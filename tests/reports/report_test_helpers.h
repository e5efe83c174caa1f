#pragma once
// Small helpers of the report tests: building a table report and reading prepared pages.
#include "reports/engine/data_source.h"
#include "reports/engine/layout.h"
#include "reports/engine/report_model.h"

#include <QString>
#include <functional>
#include <vector>

namespace ovl::test {

using namespace ovl::report;

// Items of one page, optionally of one band kind, in drawing order.
inline std::vector<const PreparedItem *> itemsOf(const PreparedReport &report, int page,
                                                 std::function<bool(const PreparedItem &)> keep = {})
{
    std::vector<const PreparedItem *> out;
    for (const PreparedItem &item : report.page(page).items)
        if (!keep || keep(item))
            out.push_back(&item);
    return out;
}

inline std::vector<const PreparedItem *> textsOf(const PreparedReport &report, int page, BandKind band)
{
    return itemsOf(report, page, [band](const PreparedItem &i) { return i.kind == ItemKind::Text && i.band == band; });
}

// A table report: page header "REPORT HEAD", column header band reprinted on each page,
// data band over `source` with one stretching cell per column (fields F0, F1, ...),
// even rows filled grey, page footer "Page [PAGE] of [TOTALPAGES]".
struct TableReport
{
    Report report;
    ReportPage *page = nullptr;
    Band *data = nullptr;
    std::vector<MemoObject *> cells;

    TableReport(DataSource *(*makeSource)(Report &), int columns, const std::vector<double> &widths)
    {
        page = report.addPage();
        Band *header = page->addBand(BandKind::PageHeader);
        header->height = 50;
        MemoObject *head = header->addMemo();
        head->setBounds(0, 0, 300, 20);
        head->text = QStringLiteral("REPORT HEAD");

        Band *columnsBand = page->addBand(BandKind::Header);
        columnsBand->top = 100;
        columnsBand->height = 30;
        columnsBand->reprintOnNewPage = true;
        data = page->addBand(BandKind::MasterData);
        data->top = 200;
        data->height = 16;
        data->stretched = true;
        data->header = columnsBand;
        data->dataSet = makeSource(report);
        double x = 0;
        for (int c = 0; c < columns; ++c) {
            MemoObject *title = columnsBand->addMemo();
            title->setBounds(x, 10, widths[size_t(c)], 19);
            title->text = QStringLiteral("Column %1").arg(c);
            MemoObject *cell = data->addMemo();
            cell->setBounds(x, 0, widths[size_t(c)], 15);
            cell->dataField = QStringLiteral("F%1").arg(c);
            cell->stretchMode = StretchMode::MaxHeight;
            cell->font.size = 8;
            cell->fill = Fill{true, Qt::white};
            cell->frame.setAll(true, tcolor(0x434343));
            Highlight even;
            even.condition = Highlight::evenLine;
            even.fill = Fill{true, tcolor(0xCACACA)};
            even.font.size = 8;
            cell->highlight = even;
            cells.push_back(cell);
            x += widths[size_t(c)];
        }
        Band *footer = page->addBand(BandKind::PageFooter);
        footer->height = 40;
        MemoObject *pageNo = footer->addMemo();
        pageNo->setBounds(0, 15, 300, 15);
        pageNo->text = QStringLiteral("Page [PAGE] of [TOTALPAGES]");
    }
};

} // namespace ovl::test
