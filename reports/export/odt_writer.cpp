// ODF text: the grid as a table whose columns are as wide as on the page (narrowed
// together to the space between the margins), texts in their report font size, a
// text over several columns joined into one cell, and pictures and charts in a
// paragraph of their own between the rows, at their size. A page break before each
// report page when asked.
#include "reports/export/export_util.h"
#include "reports/export/odf_writers.h"
#include "reports/export/report_grid.h"
#include "reports/export/writers.h"

#include <map>

namespace ovl::report::writers {

QStringList odt(const PreparedReport &report, const ExportOptions &options, const QString &path, const ChartDrawer *charts)
{
    using exportutil::xmlEscape;
    const ReportGrid grid = buildGrid(report, {options.dataOnly, options.emptyLines, options.pictures});
    std::vector<odf::Picture> pictures;
    const double pageW = report.pageCount() ? report.page(0).width : 794;
    const double pageH = report.pageCount() ? report.page(0).height : 1123;
    constexpr double kMarginIn = 0.4;
    const double printableIn = std::max(1.0, pageW / 96.0 - 2 * kMarginIn);
    double totalIn = 0;
    for (double w : grid.columnWidths)
        totalIn += w / 96.0;
    const double scale = totalIn > printableIn ? printableIn / totalIn : 1.0;

    QString styles = QStringLiteral("<style:style style:name=\"PB\" style:family=\"paragraph\">"
                                    "<style:paragraph-properties fo:break-before=\"page\"/></style:style>"
                                    "<style:style style:name=\"Cell\" style:family=\"table-cell\">"
                                    "<style:table-cell-properties fo:padding=\"0.02in\" fo:border=\"none\"/></style:style>");
    double tableIn = 0;
    for (size_t c = 0; c < grid.columnWidths.size(); ++c) {
        // WYSIWYG: as on the page; else all columns alike.
        const double w = options.wysiwyg ? grid.columnWidths[c] / 96.0 * scale
                                         : std::min(totalIn, printableIn) / double(grid.columnWidths.size());
        tableIn += w;
        styles += QStringLiteral("<style:style style:name=\"co%1\" style:family=\"table-column\">"
                                 "<style:table-column-properties style:column-width=\"%2in\"/></style:style>")
                      .arg(c)
                      .arg(w, 0, 'f', 4);
    }
    styles += QStringLiteral("<style:style style:name=\"Tbl\" style:family=\"table\">"
                             "<style:table-properties style:width=\"%1in\" table:align=\"left\"/></style:style>")
                  .arg(std::max(0.1, tableIn), 0, 'f', 4);
    // One paragraph style per font size and weight the report uses.
    std::map<QString, QString> paragraphStyles;
    auto paragraphStyle = [&](const PreparedItem *item) {
        double size = 10;
        bool bold = false;
        if (item) {
            const TextStyle &style = report.textStyle(item->style);
            size = style.font.size > 0 ? style.font.size : 10;
            bold = options.styles && style.font.bold;
        }
        const QString key = QStringLiteral("%1%2").arg(size).arg(bold ? "b" : "");
        auto it = paragraphStyles.find(key);
        if (it != paragraphStyles.end())
            return it->second;
        const QString name = QStringLiteral("P%1").arg(paragraphStyles.size() + 1);
        styles += QStringLiteral("<style:style style:name=\"%1\" style:family=\"paragraph\">"
                                 "<style:paragraph-properties fo:margin-top=\"0in\" fo:margin-bottom=\"0in\"/>"
                                 "<style:text-properties fo:font-size=\"%2pt\"%3/></style:style>")
                      .arg(name)
                      .arg(size)
                      .arg(bold ? QStringLiteral(" fo:font-weight=\"bold\"") : QString());
        paragraphStyles.emplace(key, name);
        return name;
    };

    QString body;
    int tables = 0, tableRows = 0;
    qsizetype tableStart = 0;
    bool tableOpen = false;
    auto open = [&] {
        tableStart = body.size();
        tableRows = 0;
        tableOpen = true;
        body += QStringLiteral("<table:table table:name=\"Table%1\" table:style-name=\"Tbl\">").arg(++tables);
        for (size_t c = 0; c < grid.columnWidths.size(); ++c)
            body += QStringLiteral("<table:table-column table:style-name=\"co%1\"/>").arg(c);
        if (grid.columnWidths.empty())
            body += QStringLiteral("<table:table-column/>");
    };
    auto close = [&] {
        if (tableOpen && tableRows == 0) {
            body.truncate(tableStart);
            --tables;
        } else if (tableOpen) {
            body += QStringLiteral("</table:table>\n");
        }
        tableOpen = false;
    };
    open();
    for (const GridRow &row : grid.rows) {
        if (row.pageStart && row.page > 0 && options.pageBreaks) {
            close();
            body += QStringLiteral("<text:p text:style-name=\"PB\"/>");
            open();
        }
        if (!row.pictures.empty()) {
            close();
            QString frames;
            for (const GridPicture &picture : row.pictures) {
                GridPicture fitted = picture;
                const double fit = std::min(1.0, printableIn / std::max(0.01, picture.item->w / 96.0));
                frames += odf::frame(report, fitted, charts, options, pictures,
                                     QStringLiteral(" text:anchor-type=\"as-char\""), fit)
                          + QStringLiteral(" ");
            }
            body += QStringLiteral("<text:p>%1</text:p>").arg(frames);
            open();
        }
        body += QStringLiteral("<table:table-row>");
        ++tableRows;
        for (size_t c = 0; c < row.cells.size();) {
            const GridCell &cell = row.cells[c];
            const int span = std::max(1, cell.span);
            const QString style = paragraphStyle(cell.item);
            body += span > 1 ? QStringLiteral("<table:table-cell table:style-name=\"Cell\" table:number-columns-spanned=\"%1\" "
                                              "office:value-type=\"string\">")
                                   .arg(span)
                             : QStringLiteral("<table:table-cell table:style-name=\"Cell\" office:value-type=\"string\">");
            for (const QString &line : cell.text.split(u'\n'))
                body += QStringLiteral("<text:p text:style-name=\"%1\">%2</text:p>").arg(style, xmlEscape(line));
            body += QStringLiteral("</table:table-cell>");
            for (int k = 1; k < span; ++k)
                body += QStringLiteral("<table:covered-table-cell/>");
            c += size_t(span);
        }
        if (row.cells.empty())
            body += QStringLiteral("<table:table-cell/>");
        body += QStringLiteral("</table:table-row>\n");
    }
    close();
    if (body.isEmpty())
        body = QStringLiteral("<text:p/>");
    const QString content = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content%1>"
                                           "<office:automatic-styles>%2</office:automatic-styles>"
                                           "<office:body><office:text>%3</office:text></office:body>"
                                           "</office:document-content>\n")
                                .arg(QLatin1String(odf::kNamespaces), styles, body);
    // The page of the report, with narrow margins; sans-serif text by default.
    const QString pageStyles =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-styles%1>"
                       "<office:styles><style:default-style style:family=\"paragraph\">"
                       "<style:text-properties style:font-name=\"Liberation Sans\" fo:font-family=\"'Liberation Sans'\" "
                       "fo:font-size=\"10pt\"/></style:default-style></office:styles>"
                       "<office:automatic-styles><style:page-layout style:name=\"PL\"><style:page-layout-properties "
                       "fo:page-width=\"%2in\" fo:page-height=\"%3in\" fo:margin-top=\"%4in\" fo:margin-bottom=\"%4in\" "
                       "fo:margin-left=\"%4in\" fo:margin-right=\"%4in\"/></style:page-layout></office:automatic-styles>"
                       "<office:master-styles><style:master-page style:name=\"Standard\" style:page-layout-name=\"PL\"/>"
                       "</office:master-styles></office:document-styles>\n")
            .arg(QLatin1String(odf::kNamespaces))
            .arg(pageW / 96.0, 0, 'f', 4)
            .arg(pageH / 96.0, 0, 'f', 4)
            .arg(kMarginIn);
    ZipPackage zip;
    odf::package(zip, QStringLiteral("application/vnd.oasis.opendocument.text"), options.creator, options.title, content,
                 pictures, pageStyles);
    exportutil::writeFile(path, zip.build());
    return {path};
}

} // namespace ovl::report::writers
