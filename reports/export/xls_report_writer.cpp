// The legacy binary workbook (Excel 97-2003) through the workbook writer the table
// export uses: the grid as text cells (never formulas) with the texts' fonts, frames
// and fills, pictures and charts at their cells; one sheet, a new sheet only where the
// format's row limit is reached.
#include "platform/xls/xls_writer.h"
#include "reports/export/export_util.h"
#include "reports/export/report_grid.h"
#include "reports/export/writers.h"

#include <algorithm>

namespace ovl::report::writers {

namespace {

xls::Border border(const FrameLine &line)
{
    if (!line.visible || line.width <= 0)
        return {};
    const xls::Border::Line kind = line.width < 1.5 ? xls::Border::Thin
                                   : line.width < 2.5 ? xls::Border::Medium
                                                      : xls::Border::Thick;
    return {kind, quint32(line.color.rgb()) & 0xFFFFFF};
}

// The look of a text of the report as a cell format: with styles its font, alignment
// and frame; with the background its box's fill.
xls::Format cellFormat(const PreparedReport &report, const PreparedItem &item, const ExportOptions &options)
{
    xls::Format f;
    const TextStyle &text = report.textStyle(item.style);
    const BoxStyle *box = report.box(item);
    f.hasFill = options.background && box && box->fill.brush;
    if (f.hasFill)
        f.fill = quint32(box->fill.color.rgb()) & 0xFFFFFF;
    if (options.styles) {
        f.bold = text.font.bold;
        f.italic = text.font.italic;
        f.underline = text.font.underline;
        // The report's size: at the sheet's default 10 points a text made for 8 would
        // wrap in its column, and the row would hide its second line.
        f.points = text.font.size;
        // Light text meant for a fill stays readable where the fill is left out.
        const QColor color = !f.hasFill && text.font.color.lightness() > 200 ? QColor(Qt::black) : text.font.color;
        f.hasFontColor = color.rgb() != QColor(Qt::black).rgb();
        f.fontColor = quint32(color.rgb()) & 0xFFFFFF;
        switch (text.hAlign) {
        case HAlign::Right: f.align = xls::Format::Align::Right; break;
        case HAlign::Center: f.align = xls::Format::Align::Centre; break;
        case HAlign::Left:
        case HAlign::Block: f.align = xls::Format::Align::Left; break;
        }
        if (box && box->frame.any()) {
            f.left = border(box->frame.left);
            f.top = border(box->frame.top);
            f.right = border(box->frame.right);
            f.bottom = border(box->frame.bottom);
        }
    }
    return f;
}

} // namespace

QStringList xls(const PreparedReport &report, const ExportOptions &options, const QString &path, const ChartDrawer *charts)
{
    const ReportGrid grid = buildGrid(report, {options.dataOnly, options.emptyLines, options.pictures});
    xls::SheetOptions sheet;
    sheet.showGridLines = options.gridLines;
    // A report page printed on one page: as wide as the paper, however wide its columns.
    sheet.fitToPageWidth = true;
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
                    if (!cell.item)
                        continue;
                    const int look = book.addFormat(cellFormat(report, *cell.item, options));
                    cells[size_t(c)].format = look;
                    const int last = std::min(columns - 1, c + std::max(1, cell.span) - 1);
                    if (options.mergeCells && last > c) {
                        book.mergeCells(int(r - first), c, int(r - first), last);
                        // The joined cells carry the same look, so the frame and fill
                        // reach over the whole range.
                        for (int k = c + 1; k <= last; ++k)
                            cells[size_t(k)].format = look;
                    }
                }
                // A row with pictures is as tall as they need, so they cover no row below.
                const int sheetRow = book.rowsInSheet();
                book.appendRow(cells, xls::Style::Wrapped, row.pictures.empty() ? 0.0 : row.height * exportutil::kPointsPerUnit);
                for (const GridPicture &picture : row.pictures) {
                    // PNG: the format's only lossless picture type that readers show.
                    const QByteArray bytes = exportutil::itemPicture(report, *picture.item, charts,
                                                                     int(PictureType::PNG), nullptr, nullptr);
                    book.insertPicture(sheetRow, picture.column, picture.item->x - grid.columnLefts[size_t(picture.column)],
                                       picture.item->y - row.top, picture.item->w, picture.item->h, bytes,
                                       xls::Workbook::PictureFormat::PNG);
                }
            }
        }
        book.finish();
    } catch (const xls::WriteError &e) {
        throw ExportError(exportutil::writeErrorText(path, e.message()));
    }
    return {path};
}

} // namespace ovl::report::writers
