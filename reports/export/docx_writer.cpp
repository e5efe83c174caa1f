// Office Open XML word processing: the grid as a table, page breaks between report
// pages. The DOC command writes this format too (under its .doc name): a real file
// the word processors open, not an old binary document.
#include "reports/export/export_util.h"
#include "reports/export/report_grid.h"
#include "reports/export/writers.h"
#include "reports/export/zip_package.h"

namespace ovl::report::writers {

QStringList docx(const PreparedReport &report, const ExportOptions &options, const QString &path)
{
    using exportutil::xmlEscape;
    const ReportGrid grid = buildGrid(report, {options.dataOnly, false});
    const QString ns = QStringLiteral("xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"");
    QString grids;
    for (double w : grid.columnWidths)
        grids += QStringLiteral("<w:gridCol w:w=\"%1\"/>").arg(qRound(w * 15));
    QString body;
    auto open = [&] { body += QStringLiteral("<w:tbl><w:tblPr><w:tblW w:w=\"0\" w:type=\"auto\"/></w:tblPr><w:tblGrid>%1</w:tblGrid>").arg(grids); };
    auto close = [&] { body += QStringLiteral("</w:tbl>"); };
    open();
    for (const GridRow &row : grid.rows) {
        if (row.pageStart && row.page > 0) {
            close();
            body += QStringLiteral("<w:p><w:r><w:br w:type=\"page\"/></w:r></w:p>");
            open();
        }
        body += QStringLiteral("<w:tr>");
        for (size_t c = 0; c < row.cells.size();) {
            const GridCell &cell = row.cells[c];
            const int span = std::max(1, cell.span);
            QString props;
            if (cell.item) {
                const TextStyle &style = report.textStyle(cell.item->style);
                props = QStringLiteral("<w:sz w:val=\"%1\"/>").arg(qRound(style.font.size * 2));
                if (style.font.bold)
                    props.prepend(QStringLiteral("<w:b/>"));
                if (style.font.italic)
                    props.prepend(QStringLiteral("<w:i/>"));
            }
            body += QStringLiteral("<w:tc><w:tcPr>%1</w:tcPr>")
                        .arg(span > 1 ? QStringLiteral("<w:gridSpan w:val=\"%1\"/>").arg(span) : QString());
            for (const QString &line : cell.text.split(u'\n'))
                body += QStringLiteral("<w:p><w:r><w:rPr>%1</w:rPr><w:t xml:space=\"preserve\">%2</w:t></w:r></w:p>")
                            .arg(props, xmlEscape(line));
            body += QStringLiteral("</w:tc>");
            c += size_t(span);
        }
        body += QStringLiteral("</w:tr>\n");
    }
    if (grid.rows.empty())
        body += QStringLiteral("<w:tr><w:tc><w:p/></w:tc></w:tr>");
    close();
    const double pageW = report.pageCount() ? report.page(0).width : 794, pageH = report.pageCount() ? report.page(0).height : 1123;
    body += QStringLiteral("<w:p/><w:sectPr><w:pgSz w:w=\"%1\" w:h=\"%2\"/><w:pgMar w:top=\"567\" w:right=\"567\" "
                           "w:bottom=\"567\" w:left=\"567\" w:header=\"0\" w:footer=\"0\" w:gutter=\"0\"/></w:sectPr>")
                .arg(qRound(pageW * 15))
                .arg(qRound(pageH * 15));

    ZipPackage zip;
    zip.add(QStringLiteral("[Content_Types].xml"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
            "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
            "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
            "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
            "<Override PartName=\"/word/document.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
            "<Override PartName=\"/docProps/core.xml\" ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>"
            "</Types>\n");
    zip.add(QStringLiteral("_rels/.rels"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
            "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
            "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"word/document.xml\"/>"
            "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties\" Target=\"docProps/core.xml\"/>"
            "</Relationships>\n");
    zip.add(QStringLiteral("docProps/core.xml"),
            QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                           "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
                           "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>%1</dc:title><dc:creator>%2</dc:creator>"
                           "</cp:coreProperties>\n")
                .arg(xmlEscape(options.title), xmlEscape(options.creator))
                .toUtf8());
    zip.add(QStringLiteral("word/document.xml"),
            QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:document %1><w:body>%2</w:body></w:document>\n")
                .arg(ns, body)
                .toUtf8());
    exportutil::writeFile(path, zip.build());
    return {path};
}

} // namespace ovl::report::writers
