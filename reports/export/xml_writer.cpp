// Spreadsheet XML (the 2003 workbook schema): the grid as rows of string cells, in one
// worksheet, one per report page, or one per so many rows.
#include "reports/export/export_util.h"
#include "reports/export/report_grid.h"
#include "reports/export/writers.h"

namespace ovl::report::writers {

// Builds the whole workbook in one string and writes it out once. The string starts with a header
// holding the author, the title and two styles: Default, and b for bold. The open and close
// lambdas then frame each worksheet, sharing its number, its row count and its page breaks. A new
// worksheet starts when xmlSplit is 1 and a later page begins, or when xmlSplit is 2 and the sheet
// already holds xmlSplitRows rows. Otherwise, with pageBreaks set, the start of a later page is
// kept as a row break. Empty cells are skipped, and the next written cell carries its 1-based
// column in ss:Index.
QStringList spreadsheetXml(const PreparedReport &report, const ExportOptions &options, const QString &path)
{
    const ReportGrid grid = buildGrid(report, {options.dataOnly, options.emptyLines});
    QString out = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<?mso-application progid=\"Excel.Sheet\"?>\n"
                                 "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
                                 "xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
                                 "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">\n"
                                 "<DocumentProperties xmlns=\"urn:schemas-microsoft-com:office:office\">"
                                 "<Author>%1</Author><Title>%2</Title></DocumentProperties>\n"
                                 "<Styles><Style ss:ID=\"Default\"><Alignment ss:Vertical=\"Top\" ss:WrapText=\"1\"/></Style>"
                                 "<Style ss:ID=\"b\"><Font ss:Bold=\"1\"/><Alignment ss:Vertical=\"Top\" ss:WrapText=\"1\"/></Style></Styles>\n")
                      .arg(exportutil::xmlEscape(options.creator), exportutil::xmlEscape(options.title));
    int sheet = 0, rowsInSheet = 0;
    std::vector<int> breaks;   // rows of the sheet a printed page starts at
    auto open = [&] {
        ++sheet;
        rowsInSheet = 0;
        breaks.clear();
        out += QStringLiteral("<Worksheet ss:Name=\"Sheet%1\">\n<Table>\n").arg(sheet);
        if (options.wysiwyg)
            for (double w : grid.columnWidths)
                out += QStringLiteral("<Column ss:Width=\"%1\"/>\n").arg(qRound(w * exportutil::kPointsPerUnit));
    };
    auto close = [&] {
        out += QStringLiteral("</Table>\n");
        if (!breaks.empty()) {
            out += QStringLiteral("<WorksheetOptions xmlns=\"urn:schemas-microsoft-com:office:excel\"><PageBreaks><RowBreaks>");
            for (int r : breaks)
                out += QStringLiteral("<RowBreak><Row>%1</Row></RowBreak>").arg(r);
            out += QStringLiteral("</RowBreaks></PageBreaks></WorksheetOptions>\n");
        }
        out += QStringLiteral("</Worksheet>\n");
    };
    open();
    for (const GridRow &row : grid.rows) {
        const bool split = (options.xmlSplit == 1 && row.pageStart && row.page > 0)
                           || (options.xmlSplit == 2 && options.xmlSplitRows > 0 && rowsInSheet >= options.xmlSplitRows);
        if (split) {
            close();
            open();
        } else if (options.pageBreaks && row.pageStart && row.page > 0 && rowsInSheet > 0) {
            breaks.push_back(rowsInSheet);
        }
        out += QStringLiteral("<Row>");
        int index = 0;
        for (size_t c = 0; c < row.cells.size(); ++c) {
            const GridCell &cell = row.cells[c];
            if (cell.text.isEmpty())
                continue;
            const bool bold = options.styles && cell.item && report.textStyle(cell.item->style).font.bold;
            out += QStringLiteral("<Cell%1%2><Data ss:Type=\"String\">%3</Data></Cell>")
                       .arg(int(c) != index ? QStringLiteral(" ss:Index=\"%1\"").arg(c + 1) : QString(),
                            bold ? QStringLiteral(" ss:StyleID=\"b\"") : QString(),
                            exportutil::xmlEscape(cell.text).replace(u'\n', QStringLiteral("&#10;")));
            index = int(c) + 1;
        }
        out += QStringLiteral("</Row>\n");
        ++rowsInSheet;
    }
    close();
    out += QStringLiteral("</Workbook>\n");
    exportutil::writeFile(path, out.toUtf8());
    return {path};
}

} // namespace ovl::report::writers
