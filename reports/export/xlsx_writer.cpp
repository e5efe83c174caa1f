// XLSX through libxlsxwriter: the grid as string cells (never formulas), one sheet or
// one per report page, column widths from the page, pictures and charts at their cells.
#include "reports/export/export_util.h"
#include "reports/export/report_grid.h"
#include "reports/export/writers.h"

#include <QTemporaryDir>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <list>
#include <map>
#include <tuple>
#include <xlsxwriter.h>

namespace ovl::report::writers {

QStringList xlsx(const PreparedReport &report, const ExportOptions &options, const QString &path, const ChartDrawer *charts)
{
    const ReportGrid grid = buildGrid(report, {options.dataOnly, options.emptyLines, options.pictures});
    // libxlsxwriter writes the target directly: build in a private folder, then move
    // the finished file over the target at once.
    QTemporaryDir dir;
    if (!dir.isValid())
        throw ExportError(exportutil::writeErrorText(path, dir.errorString()));
    const QByteArray temp = QFile::encodeName(dir.filePath(QStringLiteral("export.xlsx")));
    lxw_workbook_options wbOptions{};
    wbOptions.tmpdir = nullptr;
    wbOptions.constant_memory = LXW_FALSE;
    lxw_workbook *book = workbook_new_opt(temp.constData(), &wbOptions);
    if (!book)
        throw ExportError(exportutil::writeErrorText(path, QStringLiteral("xlsx")));
    // Texts wrap in their cells as on the page; a text that does not wrap on the page
    // (the contents' dotted leaders) does not wrap here either: it runs on over empty
    // cells and is cut at the next text, as the page cuts it at its box.
    // Texts in the report's font and size: in the sheet's default font, larger, a text
    // would need more lines than its row (as tall as on the page) shows.
    std::map<std::tuple<bool, bool, int>, lxw_format *> formats;   // bold, wraps, size in tenths of a point
    auto format = [&](bool bold, bool wraps, double points) {
        const std::tuple key{bold, wraps, int(std::lround((points > 0 ? points : 10) * 10))};
        lxw_format *&f = formats[key];
        if (!f) {
            f = workbook_add_format(book);
            if (wraps)
                format_set_text_wrap(f);
            format_set_align(f, LXW_ALIGN_VERTICAL_TOP);
            if (bold)
                format_set_bold(f);
            format_set_font_name(f, "Liberation Sans");
            format_set_font_size(f, std::get<2>(key) / 10.0);
        }
        return f;
    };
    lxw_doc_properties props{};
    const QByteArray title = options.title.toUtf8(), creator = options.creator.toUtf8();
    props.title = const_cast<char *>(title.constData());
    props.author = const_cast<char *>(creator.constData());
    workbook_set_properties(book, &props);

    lxw_worksheet *sheet = nullptr;
    int sheetNo = 0;
    lxw_row_t r = 0;
    std::vector<lxw_row_t> breaks;
    std::list<QByteArray> pictures;   // kept until the workbook is closed
    auto open = [&] {
        sheet = workbook_add_worksheet(book, QStringLiteral("Sheet%1").arg(++sheetNo).toUtf8().constData());
        r = 0;
        // A report page printed on one page: as wide as the paper, however wide its
        // columns (else the last columns go onto pages of their own).
        worksheet_fit_to_pages(sheet, 1, 0);
        if (options.wysiwyg)
            for (size_t c = 0; c < grid.columnWidths.size(); ++c)
                // Never narrower than four characters: each column holds the start of a text.
                worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), std::max(4.0, grid.columnWidths[c] / 7.0), nullptr);
    };
    open();
    for (const GridRow &row : grid.rows) {
        if (row.pageStart && row.page > 0) {
            if (!options.singleSheet)
                open();
            else if (options.pageBreaks)
                breaks.push_back(r);
        }
        for (size_t c = 0; c < row.cells.size() && c < 16384; ++c) {
            const GridCell &cell = row.cells[c];
            if (cell.text.isEmpty())
                continue;
            const bool isBold = options.styles && cell.item && report.textStyle(cell.item->style).font.bold;
            const bool wraps = !cell.item || report.textStyle(cell.item->style).wordWrap;
            lxw_format *look = format(isBold, wraps, cell.item ? report.textStyle(cell.item->style).font.size : 10);
            const QByteArray text = cell.text.left(32767).toUtf8();
            // A text over several columns joins them, so it is not wrapped into the
            // first one (spans never cover another text, so the ranges never overlap).
            const size_t last = std::min(row.cells.size(), c + size_t(std::max(1, cell.span))) - 1;
            if (last > c && last < 16384)
                worksheet_merge_range(sheet, r, lxw_col_t(c), r, lxw_col_t(last), text.constData(), look);
            else
                worksheet_write_string(sheet, r, lxw_col_t(c), text.constData(), look);
        }
        // Each row is as tall as on the page, so wrapped texts show all their lines
        // (the office program keeps a row at one line's height otherwise) and a
        // picture does not cover the rows below.
        if (row.height > 0)
            worksheet_set_row(sheet, r, row.height * exportutil::kPointsPerUnit, nullptr);
        if (!row.pictures.empty()) {
            for (const GridPicture &picture : row.pictures) {
                QString mime, extension;
                pictures.push_back(exportutil::itemPicture(report, *picture.item, charts, options.pictureType, &mime, &extension));
                const QByteArray &bytes = pictures.back();
                lxw_image_options place{};
                place.x_offset = qRound(picture.item->x - grid.columnLefts[size_t(picture.column)]);
                place.y_offset = qRound(picture.item->y - row.top);
                place.x_scale = place.y_scale = 1;
                place.object_position = LXW_OBJECT_MOVE_AND_SIZE;
                worksheet_insert_image_buffer_opt(sheet, r, lxw_col_t(picture.column),
                                                  reinterpret_cast<const unsigned char *>(bytes.constData()),
                                                  size_t(bytes.size()), &place);
            }
        }
        if (++r >= LXW_ROW_MAX) {
            open();
        }
    }
    if (!breaks.empty() && options.singleSheet) {
        breaks.push_back(0);
        worksheet_set_h_pagebreaks(sheet, breaks.data());
    }
    const lxw_error error = workbook_close(book);
    if (error != LXW_NO_ERROR)
        throw ExportError(exportutil::writeErrorText(path, QString::fromUtf8(lxw_strerror(error))));
    QFile built(QFile::decodeName(temp));
    if (!built.open(QIODevice::ReadOnly))
        throw ExportError(exportutil::writeErrorText(path, built.errorString()));
    exportutil::writeFile(path, built.readAll());
    return {path};
}

} // namespace ovl::report::writers
