// ODF text: the grid as a table per report page (one table with page breaks when
// asked), each cell's lines as paragraphs.
#include "reports/export/export_util.h"
#include "reports/export/odf_writers.h"
#include "reports/export/report_grid.h"
#include "reports/export/writers.h"

namespace ovl::report::writers {

QStringList odt(const PreparedReport &report, const ExportOptions &options, const QString &path, const ChartDrawer *charts)
{
    using exportutil::xmlEscape;
    const ReportGrid grid = buildGrid(report, {options.dataOnly, options.emptyLines, options.pictures});
    std::vector<odf::Picture> pictures;
    QString styles = QStringLiteral("<style:style style:name=\"PB\" style:family=\"paragraph\">"
                                    "<style:paragraph-properties fo:break-before=\"page\"/></style:style>"
                                    "<style:style style:name=\"B\" style:family=\"text\">"
                                    "<style:text-properties fo:font-weight=\"bold\"/></style:style>");
    QString body;
    const int columns = std::max<int>(1, int(grid.columnWidths.size()));
    int tables = 0;
    auto open = [&] {
        body += QStringLiteral("<table:table table:name=\"Table%1\"><table:table-column table:number-columns-repeated=\"%2\"/>")
                    .arg(++tables)
                    .arg(columns);
    };
    auto close = [&] { body += QStringLiteral("</table:table>\n"); };
    open();
    for (const GridRow &row : grid.rows) {
        if (row.pageStart && row.page > 0 && options.pageBreaks) {
            close();
            body += QStringLiteral("<text:p text:style-name=\"PB\"/>");
            open();
        }
        body += QStringLiteral("<table:table-row>");
        for (size_t c = 0; c < row.cells.size(); ++c) {
            const GridCell &cell = row.cells[c];
            const bool bold = options.styles && cell.item && report.textStyle(cell.item->style).font.bold;
            body += QStringLiteral("<table:table-cell office:value-type=\"string\">");
            for (const GridPicture &picture : row.pictures)
                if (size_t(picture.column) == c)
                    body += QStringLiteral("<text:p>%1</text:p>")
                                .arg(odf::frame(report, picture, charts, options, pictures,
                                                QStringLiteral(" text:anchor-type=\"as-char\"")));
            for (const QString &line : cell.text.split(u'\n'))
                body += bold ? QStringLiteral("<text:p><text:span text:style-name=\"B\">%1</text:span></text:p>").arg(xmlEscape(line))
                             : QStringLiteral("<text:p>%1</text:p>").arg(xmlEscape(line));
            body += QStringLiteral("</table:table-cell>");
        }
        if (row.cells.empty())
            body += QStringLiteral("<table:table-cell/>");
        body += QStringLiteral("</table:table-row>\n");
    }
    if (grid.rows.empty())
        body += QStringLiteral("<table:table-row><table:table-cell/></table:table-row>");
    close();
    const QString content = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content%1>"
                                           "<office:automatic-styles>%2</office:automatic-styles>"
                                           "<office:body><office:text>%3</office:text></office:body>"
                                           "</office:document-content>\n")
                                .arg(QLatin1String(odf::kNamespaces), styles, body);
    ZipPackage zip;
    odf::package(zip, QStringLiteral("application/vnd.oasis.opendocument.text"), options.creator, options.title, content,
                 pictures);
    exportutil::writeFile(path, zip.build());
    return {path};
}

} // namespace ovl::report::writers
