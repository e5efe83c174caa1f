// ODF spreadsheet: the grid as string cells, in one sheet or one per report page.
#include "reports/export/export_util.h"
#include "reports/export/odf_writers.h"
#include "reports/export/report_grid.h"
#include "reports/export/writers.h"

namespace ovl::report {

namespace odf {

// The picture entries are built first so the manifest can list them. styles.xml is both listed and
// added only when styles is not empty.
void package(ZipPackage &zip, const QString &mimeType, const QString &creator, const QString &title,
             const QString &content, const std::vector<Picture> &pictures, const QString &styles)
{
    using exportutil::xmlEscape;
    QString pictureEntries;
    for (const Picture &p : pictures)
        pictureEntries += QStringLiteral("<manifest:file-entry manifest:full-path=\"%1\" manifest:media-type=\"%2\"/>\n")
                              .arg(xmlEscape(p.path), xmlEscape(p.mime));
    zip.add(QStringLiteral("mimetype"), mimeType.toLatin1(), true);
    zip.add(QStringLiteral("META-INF/manifest.xml"),
            QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" manifest:version=\"1.2\">\n"
                           "<manifest:file-entry manifest:full-path=\"/\" manifest:version=\"1.2\" manifest:media-type=\"%1\"/>\n"
                           "<manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>\n"
                           "<manifest:file-entry manifest:full-path=\"meta.xml\" manifest:media-type=\"text/xml\"/>\n"
                           "%2%3</manifest:manifest>\n")
                .arg(mimeType,
                     styles.isEmpty() ? QString()
                                      : QStringLiteral("<manifest:file-entry manifest:full-path=\"styles.xml\" "
                                                       "manifest:media-type=\"text/xml\"/>\n"),
                     pictureEntries)
                .toUtf8());
    // The creator string fills both the generator and the creator fields. Every value is
    // XML-escaped.
    zip.add(QStringLiteral("meta.xml"),
            QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-meta%1>"
                           "<office:meta><meta:generator>%2</meta:generator><dc:creator>%2</dc:creator>"
                           "<dc:title>%3</dc:title></office:meta></office:document-meta>\n")
                .arg(QLatin1String(kNamespaces), xmlEscape(creator), xmlEscape(title))
                .toUtf8());
    zip.add(QStringLiteral("content.xml"), content.toUtf8());
    if (!styles.isEmpty())
        zip.add(QStringLiteral("styles.xml"), styles.toUtf8());
    // Pictures go in last, under the same paths their manifest entries name.
    for (const Picture &p : pictures)
        zip.add(p.path, p.bytes);
}

// Encodes the item in the chosen picture type and numbers its path from the list size before
// appending, so the first picture is picture1. The frame's name and z-index use the size after
// appending, which is the same number. The size is in inches at 96 units per inch: 192 units wide
// at scale 0.5 gives 1in.
QString frame(const PreparedReport &report, const GridPicture &picture, const ChartDrawer *charts,
              const ExportOptions &options, std::vector<Picture> &pictures, const QString &attributes, double scale)
{
    QString mime, extension;
    const QByteArray bytes = exportutil::itemPicture(report, *picture.item, charts, options.pictureType, &mime, &extension);
    const QString path = QStringLiteral("Pictures/picture%1.%2").arg(pictures.size() + 1).arg(extension);
    pictures.push_back({path, bytes, mime});
    return QStringLiteral("<draw:frame draw:name=\"Picture%1\" draw:z-index=\"%1\" svg:width=\"%2in\" svg:height=\"%3in\"%4>"
                          "<draw:image xlink:href=\"%5\" xlink:type=\"simple\" xlink:show=\"embed\" xlink:actuate=\"onLoad\"/>"
                          "</draw:frame>")
        .arg(pictures.size())
        .arg(picture.item->w / 96.0 * scale)
        .arg(picture.item->h / 96.0 * scale)
        .arg(attributes, path);
}

} // namespace odf

namespace writers {

QStringList ods(const PreparedReport &report, const ExportOptions &options, const QString &path, const ChartDrawer *charts)
{
    using exportutil::xmlEscape;
    // The grid is built only from the data-only, empty-line and picture options. Every cell is
    // then written as a string.
    const ReportGrid grid = buildGrid(report, {options.dataOnly, options.emptyLines, options.pictures});
    std::vector<odf::Picture> pictures;
    QString body;
    // "b" makes a cell bold; "rb" starts a printed page before a row.
    QString styles = QStringLiteral("<style:style style:name=\"b\" style:family=\"table-cell\">"
                                    "<style:text-properties fo:font-weight=\"bold\"/></style:style>"
                                    "<style:style style:name=\"rb\" style:family=\"table-row\">"
                                    "<style:table-row-properties fo:break-before=\"page\"/></style:style>");
    // There is one column style per grid column, in inches at 96 units per inch. The columns refer
    // to these styles only in WYSIWYG mode.
    for (size_t c = 0; c < grid.columnWidths.size(); ++c)
        styles += QStringLiteral("<style:style style:name=\"co%1\" style:family=\"table-column\">"
                                 "<style:table-column-properties style:column-width=\"%2in\"/></style:style>")
                      .arg(c)
                      .arg(grid.columnWidths[c] / 96.0);
    // sheet numbers the sheet names. pictureRows numbers the height styles that each picture row
    // gets.
    int sheet = 0;
    int pictureRows = 0;
    // Opens sheet N with one column element per grid column. A grid with no columns still gets one
    // column element.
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
        // Without single-sheet mode, each report page after the first closes the current sheet and
        // opens a new one. The page > 0 check keeps the first page in the sheet already opened.
        if (!options.singleSheet && row.pageStart && row.page > 0) {
            body += QStringLiteral("</table:table>");
            open();
        }
        // A printed page starts at each report page when asked.
        const bool pageBreak = options.pageBreaks && options.singleSheet && row.pageStart && row.page > 0;
        // A row can have only one style. So a page break on a picture row goes into that row's own
        // height style, and "rb" is used only on rows without pictures.
        if (pageBreak && row.pictures.empty()) {
            body += QStringLiteral("<table:table-row table:style-name=\"rb\">");
        } else if (!row.pictures.empty()) {
            // A row with pictures is as tall as they are, so they do not cover the rows below.
            styles += QStringLiteral("<style:style style:name=\"ro%1\" style:family=\"table-row\">"
                                     "<style:table-row-properties style:row-height=\"%2in\"%3/></style:style>")
                          .arg(++pictureRows)
                          .arg(row.height / 96.0)
                          .arg(pageBreak ? QStringLiteral(" fo:break-before=\"page\"") : QString());
            // The row takes the height style just appended, named by the incremented pictureRows.
            body += QStringLiteral("<table:table-row table:style-name=\"ro%1\">").arg(pictureRows);
        } else {
            body += QStringLiteral("<table:table-row>");
        }
        // Each picture is placed in the cell of its own column, offset from that column's left
        // edge and the row's top. A picture at x 250 in a column starting at 154 sits at 1in.
        for (size_t c = 0; c < row.cells.size(); ++c) {
            const GridCell &cell = row.cells[c];
            QString frames;
            for (const GridPicture &picture : row.pictures)
                if (size_t(picture.column) == c)
                    frames += odf::frame(report, picture, charts, options, pictures,
                                         QStringLiteral(" svg:x=\"%1in\" svg:y=\"%2in\"")
                                             .arg((picture.item->x - grid.columnLefts[c]) / 96.0)
                                             .arg((picture.item->y - row.top) / 96.0));
            // A cell without text can still hold picture frames.
            if (cell.text.isEmpty()) {
                body += frames.isEmpty() ? QStringLiteral("<table:table-cell/>")
                                         : QStringLiteral("<table:table-cell>%1</table:table-cell>").arg(frames);
                continue;
            }
            // Bold applies only when the styles option is on and the cell has an item whose text
            // style is bold.
            const bool bold = options.styles && cell.item && report.textStyle(cell.item->style).font.bold;
            QString paragraphs;
            // Each line of the cell's text becomes its own escaped paragraph.
            for (const QString &line : cell.text.split(u'\n'))
                paragraphs += QStringLiteral("<text:p>%1</text:p>").arg(xmlEscape(line));
            body += QStringLiteral("<table:table-cell%1 office:value-type=\"string\">%2%3</table:table-cell>")
                        .arg(bold ? QStringLiteral(" table:style-name=\"b\"") : QString(), frames, paragraphs);
        }
        // A row with no cells still gets one empty cell.
        if (row.cells.empty())
            body += QStringLiteral("<table:table-cell/>");
        body += QStringLiteral("</table:table-row>\n");
    }
    // A grid with no rows still gets one row holding one empty cell.
    if (grid.rows.empty())
        body += QStringLiteral("<table:table-row><table:table-cell/></table:table-row>");
    body += QStringLiteral("</table:table>");
    // The automatic styles are put together only after the loop, because picture rows add height
    // styles while the body is being written.
    const QString content = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content%1>"
                                           "<office:automatic-styles>%2</office:automatic-styles>"
                                           "<office:body><office:spreadsheet>%3</office:spreadsheet></office:body>"
                                           "</office:document-content>\n")
                                .arg(QLatin1String(odf::kNamespaces), styles, body);
    // A report page printed on one page: scaled to the paper's width, however wide its
    // columns (else the last columns go onto pages of their own). The office program of
    // this format's version reads the fit from its own extension namespace.
    const QString pageStyles =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-styles%1 "
                       "xmlns:loext=\"urn:org:documentfoundation:names:experimental:office:xmlns:loext:1.0\">"
                       "<office:automatic-styles><style:page-layout style:name=\"PL\"><style:page-layout-properties "
                       "loext:scale-to-X=\"1\" loext:scale-to-Y=\"0\"/></style:page-layout></office:automatic-styles>"
                       "<office:master-styles><style:master-page style:name=\"Default\" style:page-layout-name=\"PL\"/>"
                       "</office:master-styles></office:document-styles>\n")
            .arg(QLatin1String(odf::kNamespaces));
    // The page styles go into the package as styles.xml, next to content.xml and the pictures
    // collected while the rows were written.
    ZipPackage zip;
    odf::package(zip, QStringLiteral("application/vnd.oasis.opendocument.spreadsheet"), options.creator, options.title,
                 content, pictures, pageStyles);
    exportutil::writeFile(path, zip.build());
    return {path};
}

} // namespace writers
} // namespace ovl::report
