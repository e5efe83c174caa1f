// Office Open XML word processing: the grid as a table, page breaks between report
// pages, pictures and charts in the cells they are anchored at. The DOC command writes this format too (under its .doc name): a real file
// the word processors open, not an old binary document.
#include "reports/export/export_util.h"
#include "reports/export/report_grid.h"
#include "reports/export/writers.h"
#include "reports/export/zip_package.h"

#include <QHash>
#include <set>

namespace ovl::report::writers {

QStringList docx(const PreparedReport &report, const ExportOptions &options, const QString &path, const ChartDrawer *charts)
{
    using exportutil::xmlEscape;
    const ReportGrid grid = buildGrid(report, {options.dataOnly, false, options.pictures});
    const QString ns = QStringLiteral("xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
                                      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
                                      "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
                                      "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
                                      "xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"");
    // The pictures go into word/media, each with a relationship of the document.
    std::vector<std::pair<QString, QByteArray>> media;
    std::set<QString> mediaTypes;
    QString rels;
    const double pageW = report.pageCount() ? report.page(0).width : 794, pageH = report.pageCount() ? report.page(0).height : 1123;
    constexpr int kMargin = 567;   // twips, 1 cm on each side
    const double printable = std::max(1.0, pageW * 15 - 2 * kMargin);
    QHash<QByteArray, int> stored; // a picture's bytes to its number in the package
    int drawings = 0;
    auto drawing = [&](const GridPicture &picture) {
        QString mime, extension;
        const QByteArray bytes = exportutil::itemPicture(report, *picture.item, charts, options.pictureType, &mime, &extension);
        // A picture that stands on many pages (the header's logo) is stored once.
        int &n = stored[bytes];
        if (n == 0) {
            n = int(media.size()) + 1;
            const QString file = QStringLiteral("image%1.%2").arg(n).arg(extension);
            media.emplace_back(QStringLiteral("word/media/") + file, bytes);
            mediaTypes.insert(extension + u'|' + mime);
            rels += QStringLiteral("<Relationship Id=\"rIdImage%1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                                   "relationships/image\" Target=\"media/%2\"/>")
                        .arg(n)
                        .arg(file);
        }
        const QString name = media[size_t(n - 1)].first.section(u'/', -1);
        const int id = ++drawings;
        // At its size on the page, or narrower to fit between the margins.
        const double fit = std::min(1.0, printable / std::max(1.0, double(picture.item->w) * 15));
        const qint64 cx = qRound64(picture.item->w * 9525 * fit), cy = qRound64(picture.item->h * 9525 * fit);
        return QStringLiteral("<w:r><w:drawing><wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\">"
                              "<wp:extent cx=\"%2\" cy=\"%3\"/><wp:docPr id=\"%1\" name=\"Picture %1\"/>"
                              "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">"
                              "<pic:pic><pic:nvPicPr><pic:cNvPr id=\"%1\" name=\"%4\"/><pic:cNvPicPr/></pic:nvPicPr>"
                              "<pic:blipFill><a:blip r:embed=\"rIdImage%5\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill>"
                              "<pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"%2\" cy=\"%3\"/></a:xfrm>"
                              "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr></pic:pic></a:graphicData></a:graphic>"
                              "</wp:inline></w:drawing></w:r><w:r><w:t xml:space=\"preserve\"> </w:t></w:r>")
            .arg(id)
            .arg(cx)
            .arg(cy)
            .arg(name)
            .arg(n);
    };
    // Columns as on the page, narrowed together where the table would be wider than the
    // space between the margins; fixed, so long texts wrap instead of widening it.
    double total = 0;
    for (double w : grid.columnWidths)
        total += w * 15;
    const double scale = total > printable ? printable / total : 1.0;
    std::vector<int> twips;
    QString grids;
    for (double w : grid.columnWidths) {
        twips.push_back(std::max(1, int(w * 15 * scale)));
        grids += QStringLiteral("<w:gridCol w:w=\"%1\"/>").arg(twips.back());
    }
    int tableWidth = 0;
    for (int t : twips)
        tableWidth += t;
    QString body;
    bool tableOpen = false;
    qsizetype tableStart = 0;
    int tableRows = 0;
    auto open = [&] {
        tableStart = body.size();
        tableRows = 0;
        body += QStringLiteral("<w:tbl><w:tblPr><w:tblW w:w=\"%1\" w:type=\"dxa\"/><w:tblLayout w:type=\"fixed\"/>"
                               "<w:tblCellMar><w:left w:w=\"30\" w:type=\"dxa\"/><w:right w:w=\"30\" w:type=\"dxa\"/>"
                               "</w:tblCellMar></w:tblPr><w:tblGrid>%2</w:tblGrid>")
                    .arg(tableWidth)
                    .arg(grids);
        tableOpen = true;
    };
    auto close = [&] {
        // A table without rows is not valid: an empty one is left out.
        if (tableOpen && tableRows == 0)
            body.truncate(tableStart);
        else if (tableOpen)
            body += QStringLiteral("</w:tbl>");
        tableOpen = false;
    };
    open();
    for (const GridRow &row : grid.rows) {
        if (row.pageStart && row.page > 0) {
            close();
            body += QStringLiteral("<w:p><w:r><w:br w:type=\"page\"/></w:r></w:p>");
            open();
        }
        // Pictures and charts stand in a paragraph of their own between the table's
        // rows, at their size: in a narrow cell a reader would cut them off.
        if (!row.pictures.empty()) {
            close();
            body += QStringLiteral("<w:p>");
            for (const GridPicture &picture : row.pictures)
                body += drawing(picture);
            body += QStringLiteral("</w:p>");
            open();
        }
        body += QStringLiteral("<w:tr>");
        ++tableRows;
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
            int cellWidth = 0;
            for (size_t k = c; k < c + size_t(span) && k < twips.size(); ++k)
                cellWidth += twips[k];
            body += QStringLiteral("<w:tc><w:tcPr><w:tcW w:w=\"%1\" w:type=\"dxa\"/>%2</w:tcPr>")
                        .arg(cellWidth)
                        .arg(span > 1 ? QStringLiteral("<w:gridSpan w:val=\"%1\"/>").arg(span) : QString());
            for (const QString &line : shownText(report, cell, (cellWidth - 60) / 15.0).split(u'\n'))
                body += QStringLiteral("<w:p><w:pPr><w:spacing w:before=\"0\" w:after=\"0\"/></w:pPr><w:r><w:rPr>%1</w:rPr>"
                                       "<w:t xml:space=\"preserve\">%2</w:t></w:r></w:p>")
                            .arg(props, xmlEscape(line));
            body += QStringLiteral("</w:tc>");
            c += size_t(span);
        }
        body += QStringLiteral("</w:tr>\n");
    }
    close();
    body += QStringLiteral("<w:p/><w:sectPr><w:pgSz w:w=\"%1\" w:h=\"%2\"/><w:pgMar w:top=\"567\" w:right=\"567\" "
                           "w:bottom=\"567\" w:left=\"567\" w:header=\"0\" w:footer=\"0\" w:gutter=\"0\"/></w:sectPr>")
                .arg(qRound(pageW * 15))
                .arg(qRound(pageH * 15));

    ZipPackage zip;
    QString mediaDefaults;
    for (const QString &t : mediaTypes)
        mediaDefaults += QStringLiteral("<Default Extension=\"%1\" ContentType=\"%2\"/>").arg(t.section(u'|', 0, 0), t.section(u'|', 1));
    zip.add(QStringLiteral("[Content_Types].xml"),
            QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
            "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
            "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
            "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
            "%1<Override PartName=\"/word/document.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
            "<Override PartName=\"/docProps/core.xml\" ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>"
            "</Types>\n")
                .arg(mediaDefaults)
                .toUtf8());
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
    zip.add(QStringLiteral("word/_rels/document.xml.rels"),
            QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                           "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">%1"
                           "</Relationships>\n")
                .arg(rels)
                .toUtf8());
    for (auto &[name, bytes] : media)
        zip.add(name, std::move(bytes));
    exportutil::writeFile(path, zip.build());
    return {path};
}

} // namespace ovl::report::writers
