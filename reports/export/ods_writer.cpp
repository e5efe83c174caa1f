// ODF spreadsheet: the grid as string cells, in one sheet or one per report page.
#include "reports/export/export_util.h"
#include "reports/export/odf_writers.h"
#include "reports/export/report_grid.h"
#include "reports/export/writers.h"

namespace ovl::report {

namespace odf {

void package(ZipPackage &zip, const QString &mimeType, const QString &creator, const QString &title,
             const QString &content)
{
    using exportutil::xmlEscape;
    zip.add(QStringLiteral("mimetype"), mimeType.toLatin1(), true);
    zip.add(QStringLiteral("META-INF/manifest.xml"),
            QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" manifest:version=\"1.2\">\n"
                           "<manifest:file-entry manifest:full-path=\"/\" manifest:version=\"1.2\" manifest:media-type=\"%1\"/>\n"
                           "<manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>\n"
                           "<manifest:file-entry manifest:full-path=\"meta.xml\" manifest:media-type=\"text/xml\"/>\n"
                           "</manifest:manifest>\n")
                .arg(mimeType)
                .toUtf8());
    zip.add(QStringLiteral("meta.xml"),
            QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-meta%1>"
                           "<office:meta><meta:generator>%2</meta:generator><dc:creator>%2</dc:creator>"
                           "<dc:title>%3</dc:title></office:meta></office:document-meta>\n")
                .arg(QLatin1String(kNamespaces), xmlEscape(creator), xmlEscape(title))
                .toUtf8());
    zip.add(QStringLiteral("content.xml"), content.toUtf8());
}

} // namespace odf

namespace writers {

QStringList ods(const PreparedReport &report, const ExportOptions &options, const QString &path)
{
    using exportutil::xmlEscape;
    const ReportGrid grid = buildGrid(report, {options.dataOnly, options.emptyLines});
    QString body;
    QString styles = QStringLiteral("<style:style style:name=\"b\" style:family=\"table-cell\">"
                                    "<style:text-properties fo:font-weight=\"bold\"/></style:style>");
    for (size_t c = 0; c < grid.columnWidths.size(); ++c)
        styles += QStringLiteral("<style:style style:name=\"co%1\" style:family=\"table-column\">"
                                 "<style:table-column-properties style:column-width=\"%2in\"/></style:style>")
                      .arg(c)
                      .arg(grid.columnWidths[c] / 96.0);
    int sheet = 0;
    auto open = [&] {
        body += QStringLiteral("<table:table table:name=\"Sheet%1\">").arg(++sheet);
        for (size_t c = 0; c < grid.columnWidths.size(); ++c)
            body += options.wysiwyg ? QStringLiteral("<table:table-column table:style-name=\"co%1\"/>").arg(c)
                                    : QStringLiteral("<table:table-column/>");
        if (grid.columnWidths.empty())
            body += QStringLiteral("<table:table-column/>");
    };
    open();
    for (const GridRow &row : grid.rows) {
        if (!options.singleSheet && row.pageStart && row.page > 0) {
            body += QStringLiteral("</table:table>");
            open();
        }
        body += QStringLiteral("<table:table-row>");
        for (const GridCell &cell : row.cells) {
            if (cell.text.isEmpty()) {
                body += QStringLiteral("<table:table-cell/>");
                continue;
            }
            const bool bold = options.styles && cell.item && report.textStyle(cell.item->style).font.bold;
            QString paragraphs;
            for (const QString &line : cell.text.split(u'\n'))
                paragraphs += QStringLiteral("<text:p>%1</text:p>").arg(xmlEscape(line));
            body += QStringLiteral("<table:table-cell%1 office:value-type=\"string\">%2</table:table-cell>")
                        .arg(bold ? QStringLiteral(" table:style-name=\"b\"") : QString(), paragraphs);
        }
        if (row.cells.empty())
            body += QStringLiteral("<table:table-cell/>");
        body += QStringLiteral("</table:table-row>\n");
    }
    if (grid.rows.empty())
        body += QStringLiteral("<table:table-row><table:table-cell/></table:table-row>");
    body += QStringLiteral("</table:table>");
    const QString content = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content%1>"
                                           "<office:automatic-styles>%2</office:automatic-styles>"
                                           "<office:body><office:spreadsheet>%3</office:spreadsheet></office:body>"
                                           "</office:document-content>\n")
                                .arg(QLatin1String(odf::kNamespaces), styles, body);
    ZipPackage zip;
    odf::package(zip, QStringLiteral("application/vnd.oasis.opendocument.spreadsheet"), options.creator, options.title,
                 content);
    exportutil::writeFile(path, zip.build());
    return {path};
}

} // namespace writers
} // namespace ovl::report
