// Office Open XML word processing: the grid as a table whose rows are as high as on the
// page, a page break before each report page, pictures and charts floating at their
// places on the page, margins no wider than the report's: each report page is one page
// of the document. The DOC command writes this format too (under its .doc name): a
// real file the word processors open, not an old binary document.
#include "reports/export/export_util.h"
#include "reports/export/report_grid.h"
#include "reports/export/writers.h"
#include "reports/export/zip_package.h"

#include <QHash>
#include <algorithm>
#include <set>
#include <utility>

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
    // Twips (and EMU) from report units (1/96 inch).
    constexpr double kTwips = 15, kEmu = 9525;
    // The page's margins are the report's own (at most 1 cm).
    const GridMargins margins = gridMargins(grid, pageW, pageH, 567 / kTwips);
    const double printable = std::max(1.0, (pageW - margins.left - margins.right) * kTwips);
    QHash<QByteArray, int> stored; // a picture's bytes to its number in the package
    int drawings = 0;
    // Each picture floats at its place on the page: its left edge from the page's, its
    // top from the paragraph it is anchored at, which stands where its row's top is.
    auto drawing = [&](const GridPicture &picture, double rowTop) {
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
        const double fit = std::min(1.0, printable / std::max(1.0, double(picture.item->w) * kTwips));
        const qint64 cx = qRound64(picture.item->w * kEmu * fit), cy = qRound64(picture.item->h * kEmu * fit);
        const double x = margins.left + std::clamp(picture.item->x - margins.left, 0.0, std::max(0.0, printable / kTwips - cx / kEmu));
        const double y = std::max(0.0, picture.item->y - rowTop);
        return QStringLiteral("<w:r><w:drawing><wp:anchor distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\" simplePos=\"0\" "
                              "relativeHeight=\"%1\" behindDoc=\"0\" locked=\"0\" layoutInCell=\"0\" allowOverlap=\"1\">"
                              "<wp:simplePos x=\"0\" y=\"0\"/><wp:positionH relativeFrom=\"page\"><wp:posOffset>%6</wp:posOffset>"
                              "</wp:positionH><wp:positionV relativeFrom=\"paragraph\"><wp:posOffset>%7</wp:posOffset></wp:positionV>"
                              "<wp:extent cx=\"%2\" cy=\"%3\"/><wp:effectExtent l=\"0\" t=\"0\" r=\"0\" b=\"0\"/><wp:wrapNone/>"
                              "<wp:docPr id=\"%1\" name=\"Picture %1\"/>"
                              "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">"
                              "<pic:pic><pic:nvPicPr><pic:cNvPr id=\"%1\" name=\"%4\"/><pic:cNvPicPr/></pic:nvPicPr>"
                              "<pic:blipFill><a:blip r:embed=\"rIdImage%5\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill>"
                              "<pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"%2\" cy=\"%3\"/></a:xfrm>"
                              "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr></pic:pic></a:graphicData></a:graphic>"
                              "</wp:anchor></w:drawing></w:r>")
            .arg(id)
            .arg(cx)
            .arg(cy)
            .arg(name)
            .arg(n)
            .arg(qRound64(x * kEmu))
            .arg(qRound64(y * kEmu));
    };
    // Columns as on the page, narrowed together where the table would be wider than the
    // space between the margins; fixed, so long texts wrap instead of widening it.
    double total = 0;
    for (double w : grid.columnWidths)
        total += w * kTwips;
    const double scale = total > printable ? printable / total : 1.0;
    std::vector<int> twips;
    QString grids;
    for (double w : grid.columnWidths) {
        twips.push_back(std::max(1, int(w * kTwips * scale)));
        grids += QStringLiteral("<w:gridCol w:w=\"%1\"/>").arg(twips.back());
    }
    int tableWidth = 0;
    for (int t : twips)
        tableWidth += t;
    // A table indented further than the margin keeps its place on the page.
    const int indent = grid.columnLefts.empty()
                           ? 0
                           : std::clamp(qRound((grid.columnLefts.front() - margins.left) * kTwips), 0,
                                        std::max(0, int(printable) - tableWidth));
    QString body;
    bool tableOpen = false;
    qsizetype tableStart = 0;
    int tableRows = 0;
    auto open = [&] {
        tableStart = body.size();
        tableRows = 0;
        // Cells padded at the sides only: the rows' heights come from the page.
        body += QStringLiteral("<w:tbl><w:tblPr><w:tblW w:w=\"%1\" w:type=\"dxa\"/><w:tblInd w:w=\"%3\" w:type=\"dxa\"/>"
                               "<w:tblLayout w:type=\"fixed\"/><w:tblCellMar><w:top w:w=\"0\" w:type=\"dxa\"/>"
                               "<w:left w:w=\"30\" w:type=\"dxa\"/><w:bottom w:w=\"0\" w:type=\"dxa\"/>"
                               "<w:right w:w=\"30\" w:type=\"dxa\"/></w:tblCellMar></w:tblPr><w:tblGrid>%2</w:tblGrid>")
                    .arg(tableWidth)
                    .arg(grids)
                    .arg(indent);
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
    // A tiny paragraph (one unit high) between two tables: it carries a page break or
    // the pictures of a row.
    constexpr double kTinyLineUnits = 1;
    const QString tiny = QStringLiteral("<w:spacing w:before=\"0\" w:after=\"0\" w:line=\"%1\" w:lineRule=\"exact\"/>"
                                        "<w:rPr><w:sz w:val=\"2\"/></w:rPr>")
                             .arg(qRound(kTinyLineUnits * kTwips));
    open();
    // Where the document has got to on the current page, in report units (flowRow).
    double at = 0;
    bool breakPending = false;
    for (size_t r = 0; r < grid.rows.size(); ++r) {
        const GridRow &row = grid.rows[r];
        if (row.pageStart) {
            at = row.top;
            breakPending = row.page > 0;
        }
        if (!row.pictures.empty() || breakPending) {
            close();
            body += QStringLiteral("<w:p><w:pPr>%1%2</w:pPr>")
                        .arg(std::exchange(breakPending, false) ? QStringLiteral("<w:pageBreakBefore/>") : QString(), tiny);
            for (const GridPicture &picture : row.pictures)
                body += drawing(picture, row.top);
            body += QStringLiteral("</w:p>");
            at += kTinyLineUnits;
            open();
        }
        const FlowRow flow = flowRow(grid, r, at);
        if (flow.textHeight == 0 && !row.pictures.empty())
            continue;   // the picture's row holds no text
        const int least = qRound(flow.least * kTwips);
        at += std::max(flow.textHeight, least / kTwips);
        body += least > 0 ? QStringLiteral("<w:tr><w:trPr><w:trHeight w:val=\"%1\" w:hRule=\"atLeast\"/></w:trPr>").arg(least)
                          : QStringLiteral("<w:tr>");
        ++tableRows;
        for (size_t c = 0; c < row.cells.size();) {
            const GridCell &cell = row.cells[c];
            const int span = std::max(1, cell.span);
            // An empty cell's paragraph is tiny, so it does not make a row of small text
            // taller than on the page.
            QString props = QStringLiteral("<w:sz w:val=\"2\"/>"), align;
            if (cell.item) {
                const TextStyle &style = report.textStyle(cell.item->style);
                props = QStringLiteral("<w:sz w:val=\"%1\"/>").arg(qRound((style.font.size > 0 ? style.font.size : 10) * 2));
                if (style.font.bold)
                    props.prepend(QStringLiteral("<w:b/>"));
                if (style.font.italic)
                    props.prepend(QStringLiteral("<w:i/>"));
                switch (style.hAlign) {
                case HAlign::Left: break;
                case HAlign::Right: align = QStringLiteral("<w:jc w:val=\"right\"/>"); break;
                case HAlign::Center: align = QStringLiteral("<w:jc w:val=\"center\"/>"); break;
                case HAlign::Block: align = QStringLiteral("<w:jc w:val=\"both\"/>"); break;
                }
            }
            int cellWidth = 0;
            for (size_t k = c; k < c + size_t(span) && k < twips.size(); ++k)
                cellWidth += twips[k];
            body += QStringLiteral("<w:tc><w:tcPr><w:tcW w:w=\"%1\" w:type=\"dxa\"/>%2</w:tcPr>")
                        .arg(cellWidth)
                        .arg(span > 1 ? QStringLiteral("<w:gridSpan w:val=\"%1\"/>").arg(span) : QString());
            for (const QString &line : shownText(report, cell, (cellWidth - 60) / kTwips).split(u'\n'))
                body += QStringLiteral("<w:p><w:pPr><w:spacing w:before=\"0\" w:after=\"0\"/>%3<w:rPr>%1</w:rPr></w:pPr>"
                                       "<w:r><w:rPr>%1</w:rPr><w:t xml:space=\"preserve\">%2</w:t></w:r></w:p>")
                            .arg(props, xmlEscape(line), align);
            body += QStringLiteral("</w:tc>");
            c += size_t(span);
        }
        body += QStringLiteral("</w:tr>\n");
    }
    close();
    // The document ends with a tiny paragraph: a full last page has no room for a line.
    body += QStringLiteral("<w:p><w:pPr>%7</w:pPr></w:p><w:sectPr><w:pgSz w:w=\"%1\" w:h=\"%2\"/><w:pgMar w:top=\"%3\" "
                           "w:right=\"%4\" w:bottom=\"%5\" w:left=\"%6\" w:header=\"0\" w:footer=\"0\" w:gutter=\"0\"/></w:sectPr>")
                .arg(qRound(pageW * kTwips))
                .arg(qRound(pageH * kTwips))
                .arg(qRound(margins.top * kTwips))
                .arg(qRound(margins.right * kTwips))
                .arg(qRound(margins.bottom * kTwips))
                .arg(qRound(margins.left * kTwips))
                .arg(tiny);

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
            "<Override PartName=\"/word/styles.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>"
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
    // The text in the font the pages were laid out with, with no space between paragraphs.
    zip.add(QStringLiteral("word/styles.xml"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
            "<w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:docDefaults><w:rPrDefault><w:rPr>"
            "<w:rFonts w:ascii=\"Liberation Sans\" w:hAnsi=\"Liberation Sans\" w:eastAsia=\"Liberation Sans\" w:cs=\"Liberation Sans\"/>"
            "<w:sz w:val=\"20\"/><w:szCs w:val=\"20\"/></w:rPr></w:rPrDefault><w:pPrDefault><w:pPr>"
            "<w:spacing w:before=\"0\" w:after=\"0\" w:line=\"240\" w:lineRule=\"auto\"/></w:pPr></w:pPrDefault></w:docDefaults>"
            "</w:styles>\n");
    zip.add(QStringLiteral("word/_rels/document.xml.rels"),
            QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                           "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                           "<Relationship Id=\"rIdStyles\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                           "relationships/styles\" Target=\"styles.xml\"/>%1"
                           "</Relationships>\n")
                .arg(rels)
                .toUtf8());
    for (auto &[name, bytes] : media)
        zip.add(name, std::move(bytes));
    exportutil::writeFile(path, zip.build());
    return {path};
}

} // namespace ovl::report::writers
