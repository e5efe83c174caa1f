// The legacy binary workbook (Excel 97-2003) through the workbook writer the table
// export uses: the grid as text cells (never formulas), one sheet, a new sheet only
// where the format's row limit is reached.
#include "platform/xls/xls_writer.h"
#include "reports/export/export_util.h"
#include "reports/export/report_grid.h"
#include "reports/export/writers.h"

#include <algorithm>

namespace ovl::report::writers {

QStringList xls(const PreparedReport &report, const ExportOptions &options, const QString &path)
{
    const ReportGrid grid = buildGrid(report, {options.dataOnly, options.emptyLines});
    xls::SheetOptions sheet;
    sheet.showGridLines = options.gridLines;
    if (options.wysiwyg)
        for (double w : grid.columnWidths)
            sheet.columnWidths.push_back(std::max(4.0, w / 7.0));   // never under four characters
    const int columns = std::min<int>(int(grid.columnLefts.size()), xls::kMaxColumns);

    // The rows of each sheet are known before it starts, so its page breaks go first.
    std::vector<std::pair<size_t, size_t>> sheets;   // [first, end) rows of the grid
    for (size_t first = 0; first < grid.rows.size() || sheets.empty(); first += size_t(xls::kMaxRows)) {
        sheets.emplace_back(first, std::min(grid.rows.size(), first + size_t(xls::kMaxRows)));
        if (grid.rows.empty())
            break;
    }
    try {
        xls::Workbook book(path);
        int sheetNo = 0;
        for (const auto &[first, end] : sheets) {
            xls::SheetOptions o = sheet;
            if (options.pageBreaks)
                for (size_t r = first; r < end; ++r)
                    if (grid.rows[r].pageStart && grid.rows[r].page > 0)
                        o.rowBreaks.push_back(int(r - first));
            book.beginSheet(QStringLiteral("Sheet%1").arg(++sheetNo), o);
            for (size_t r = first; r < end; ++r) {
                const GridRow &row = grid.rows[r];
                std::vector<xls::Cell> cells(static_cast<size_t>(columns));
                for (int c = 0; c < columns; ++c) {
                    const GridCell &cell = row.cells[size_t(c)];
                    if (cell.text.isEmpty())
                        continue;
                    cells[size_t(c)] = xls::Cell::text(cell.text);
                    const bool bold = options.styles && cell.item && report.textStyle(cell.item->style).font.bold;
                    cells[size_t(c)].style = int(bold ? xls::Style::WrappedBold : xls::Style::Wrapped);
                    if (options.mergeCells && cell.span > 1)
                        book.mergeCells(int(r - first), c, int(r - first), std::min(columns - 1, c + cell.span - 1));
                }
                book.appendRow(cells, xls::Style::Wrapped);
            }
        }
        book.finish();
    } catch (const xls::WriteError &e) {
        throw ExportError(exportutil::writeErrorText(path, e.message()));
    }
    return {path};
}

} // namespace ovl::report::writers
