// ODF text: the grid as a table whose columns are as wide as on the page (narrowed
// together to the space between the margins), texts in their report font size, a
// text over several columns joined into one cell, and pictures and charts at their
// places on the page, at their size. Rows as high as on the page, so that each report
// page is one page of the document. A page break before each report page when asked.
#include "reports/export/export_util.h"
#include "reports/export/odf_writers.h"
#include "reports/export/report_grid.h"
#include "reports/export/writers.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string_view>
#include <utility>

namespace ovl::report::writers {

QStringList odt(const PreparedReport &report, const ExportOptions &options, const QString &path, const ChartDrawer *charts)
{
    using exportutil::xmlEscape;
    const ReportGrid grid = buildGrid(report, {options.dataOnly, options.emptyLines, options.pictures});
    std::vector<odf::Picture> pictures;
    const double pageW = report.pageCount() ? report.page(0).width : 794;
    const double pageH = report.pageCount() ? report.page(0).height : 1123;
    constexpr double kMarginIn = 0.4;
    constexpr double kCellPaddingIn = 0.02;
    // The height of the tiny paragraph the pictures of a row float over.
    constexpr double kPictureLineUnits = 2;
    const GridMargins margins = gridMargins(grid, pageW, pageH, kMarginIn * 96);
    const double topIn = margins.top / 96.0, bottomIn = margins.bottom / 96.0;
    const double leftIn = margins.left / 96.0, rightIn = margins.right / 96.0;
    const double printableIn = std::max(1.0, pageW / 96.0 - leftIn - rightIn);
    double totalIn = 0;
    for (double w : grid.columnWidths)
        totalIn += w / 96.0;
    const double scale = totalIn > printableIn ? printableIn / totalIn : 1.0;
    // Pictures at their size, or narrower to fit between the margins.
    auto pictureFit = [&](const GridPicture &picture) {
        return std::min(1.0, printableIn / std::max(0.01, picture.item->w / 96.0));
    };

    // Cells are padded left and right only: the rows' heights come from the page.
    QString styles = QStringLiteral("<style:style style:name=\"Pic\" style:family=\"paragraph\">"
                                    "<style:paragraph-properties fo:margin-top=\"0in\" fo:margin-bottom=\"0in\"/>"
                                    "<style:text-properties fo:font-size=\"1pt\"/></style:style>"
                                    "<style:style style:name=\"PicPB\" style:family=\"paragraph\">"
                                    "<style:paragraph-properties fo:break-before=\"page\" fo:margin-top=\"0in\" "
                                    "fo:margin-bottom=\"0in\"/><style:text-properties fo:font-size=\"1pt\"/></style:style>"
                                    "<style:style style:name=\"Fr\" style:family=\"graphic\">"
                                    "<style:graphic-properties style:wrap=\"run-through\" style:run-through=\"foreground\" "
                                    "style:vertical-pos=\"from-top\" style:vertical-rel=\"paragraph\" "
                                    "style:horizontal-pos=\"from-left\" style:horizontal-rel=\"paragraph\"/></style:style>"
                                    "<style:style style:name=\"E\" style:family=\"paragraph\">"
                                    "<style:paragraph-properties fo:margin-top=\"0in\" fo:margin-bottom=\"0in\"/>"
                                    "<style:text-properties fo:font-size=\"1pt\"/></style:style>"
                                    "<style:style style:name=\"Cell\" style:family=\"table-cell\">"
                                    "<style:table-cell-properties fo:padding-left=\"%1in\" fo:padding-right=\"%1in\" "
                                    "fo:padding-top=\"0in\" fo:padding-bottom=\"0in\" fo:border=\"none\"/></style:style>")
                                    .arg(kCellPaddingIn);
    double tableIn = 0;
    std::vector<double> columnIn;
    for (size_t c = 0; c < grid.columnWidths.size(); ++c) {
        // WYSIWYG: as on the page; else all columns alike.
        const double w = options.wysiwyg ? grid.columnWidths[c] / 96.0 * scale
                                         : std::min(totalIn, printableIn) / double(grid.columnWidths.size());
        tableIn += w;
        columnIn.push_back(w);
        styles += QStringLiteral("<style:style style:name=\"co%1\" style:family=\"table-column\">"
                                 "<style:table-column-properties style:column-width=\"%2in\"/></style:style>")
                      .arg(c)
                      .arg(w, 0, 'f', 4);
    }
    // "TblPB" opens a page: the break sits on the table, as an empty paragraph before it
    // would take a line of the page.
    for (const char *name : {"Tbl", "TblPB"})
        styles += QStringLiteral("<style:style style:name=\"%1\" style:family=\"table\">"
                                 "<style:table-properties style:width=\"%2in\" table:align=\"left\"%3/></style:style>")
                      .arg(QLatin1String(name))
                      .arg(std::max(0.1, tableIn), 0, 'f', 4)
                      .arg(name == std::string_view("TblPB") ? QStringLiteral(" fo:break-before=\"page\"") : QString());
    // Each row at least as high as from its top to the next row's on the page, so the
    // page looks as in the report; one style per height.
    std::map<int, QString> rowStyles;
    auto rowKey = [](double units) { return int(std::lround(units / 96.0 * 1000)); };   // thousandths of an inch
    auto rowStyleUnits = [&](double units) { return std::max(0, rowKey(units)) * 96.0 / 1000; };
    auto rowStyle = [&](double units) {
        const int key = rowKey(units);
        if (key <= 0)
            return QString();
        auto it = rowStyles.find(key);
        if (it != rowStyles.end())
            return it->second;
        const QString name = QStringLiteral("ro%1").arg(rowStyles.size() + 1);
        styles += QStringLiteral("<style:style style:name=\"%1\" style:family=\"table-row\">"
                                 "<style:table-row-properties style:min-row-height=\"%2in\"/></style:style>")
                      .arg(name)
                      .arg(key / 1000.0, 0, 'f', 3);
        rowStyles.emplace(key, name);
        return name;
    };
    // One paragraph style per font size and weight the report uses.
    std::map<QString, QString> paragraphStyles;
    auto paragraphStyle = [&](const PreparedItem *item) {
        double size = 10;
        bool bold = false;
        QString align = QStringLiteral("start");
        if (item) {
            const TextStyle &style = report.textStyle(item->style);
            size = style.font.size > 0 ? style.font.size : 10;
            bold = options.styles && style.font.bold;
            switch (style.hAlign) {
            case HAlign::Left: break;
            case HAlign::Right: align = QStringLiteral("end"); break;
            case HAlign::Center: align = QStringLiteral("center"); break;
            case HAlign::Block: align = QStringLiteral("justify"); break;
            }
        }
        const QString key = QStringLiteral("%1%2%3").arg(size).arg(bold ? QStringLiteral("b") : QString(), align);
        auto it = paragraphStyles.find(key);
        if (it != paragraphStyles.end())
            return it->second;
        const QString name = QStringLiteral("P%1").arg(paragraphStyles.size() + 1);
        styles += QStringLiteral("<style:style style:name=\"%1\" style:family=\"paragraph\">"
                                 "<style:paragraph-properties fo:margin-top=\"0in\" fo:margin-bottom=\"0in\" "
                                 "fo:text-align=\"%4\"/>"
                                 "<style:text-properties fo:font-size=\"%2pt\"%3/></style:style>")
                      .arg(name)
                      .arg(size)
                      .arg(bold ? QStringLiteral(" fo:font-weight=\"bold\"") : QString(), align);
        paragraphStyles.emplace(key, name);
        return name;
    };

    QString body;
    int tables = 0, tableRows = 0;
    qsizetype tableStart = 0;
    bool tableOpen = false, breakPending = false, tableBreaks = false;
    auto open = [&] {
        tableStart = body.size();
        tableRows = 0;
        tableOpen = true;
        tableBreaks = std::exchange(breakPending, false);
        body += QStringLiteral("<table:table table:name=\"Table%1\" table:style-name=\"%2\">")
                    .arg(++tables)
                    .arg(tableBreaks ? QStringLiteral("TblPB") : QStringLiteral("Tbl"));
        for (size_t c = 0; c < grid.columnWidths.size(); ++c)
            body += QStringLiteral("<table:table-column table:style-name=\"co%1\"/>").arg(c);
        if (grid.columnWidths.empty())
            body += QStringLiteral("<table:table-column/>");
    };
    auto close = [&] {
        if (tableOpen && tableRows == 0) {
            body.truncate(tableStart);
            --tables;
            breakPending = breakPending || tableBreaks;
        } else if (tableOpen) {
            body += QStringLiteral("</table:table>\n");
        }
        tableOpen = false;
    };
    open();
    // Where the document has got to on the current page, in report units, so that each
    // row's least height brings the next row to its place on the page. A row whose
    // text reaches below the next row's top (a date beside a logo) takes its own
    // height, and the rows after it close the distance, so a full page of the report
    // never spills onto the next page of the document.
    double at = 0;
    for (size_t r = 0; r < grid.rows.size(); ++r) {
        const GridRow &row = grid.rows[r];
        if (row.pageStart) {
            at = row.top;
            if (row.page > 0 && options.pageBreaks) {
                close();
                breakPending = true;
                open();
            }
        }
        double pictureUnits = 0;
        if (!row.pictures.empty()) {
            // The pictures float at their places on the page over a tiny paragraph, so
            // texts beside them (a chart's legend table) stay beside them.
            close();
            QString frames;
            for (const GridPicture &picture : row.pictures) {
                GridPicture fitted = picture;
                const double fit = pictureFit(picture);
                const double x = std::clamp(picture.item->x / 96.0 - leftIn, 0.0,
                                            std::max(0.0, printableIn - picture.item->w / 96.0 * fit));
                frames += odf::frame(report, fitted, charts, options, pictures,
                                     QStringLiteral(" draw:style-name=\"Fr\" text:anchor-type=\"paragraph\" "
                                                    "svg:x=\"%1in\" svg:y=\"%2in\"")
                                         .arg(x, 0, 'f', 4)
                                         .arg(std::max(0.0, (picture.item->y - row.top) / 96.0), 0, 'f', 4),
                                     fit);
            }
            body += QStringLiteral("<text:p text:style-name=\"%1\">%2</text:p>")
                        .arg(std::exchange(breakPending, false) ? QStringLiteral("PicPB") : QStringLiteral("Pic"), frames);
            pictureUnits = kPictureLineUnits;
            open();
        }
        double textUnits = 0;
        for (const GridCell &cell : row.cells)
            if (cell.item)
                textUnits = std::max(textUnits, double(cell.item->h));
        at += pictureUnits;
        if (textUnits == 0 && !row.pictures.empty())
            continue;   // the picture's row holds no text
        const bool lastOfPage = r + 1 == grid.rows.size() || grid.rows[r + 1].pageStart;
        const double least = lastOfPage ? 0 : grid.rows[r + 1].top - at;
        const QString heightStyle = rowStyle(least);
        at += std::max(textUnits, rowStyleUnits(least));
        body += heightStyle.isEmpty() ? QStringLiteral("<table:table-row>")
                                      : QStringLiteral("<table:table-row table:style-name=\"%1\">").arg(heightStyle);
        ++tableRows;
        for (size_t c = 0; c < row.cells.size();) {
            const GridCell &cell = row.cells[c];
            const int span = std::max(1, cell.span);
            // An empty cell's paragraph is tiny, so it does not make a row of small
            // text taller than on the page.
            const QString style = cell.item ? paragraphStyle(cell.item) : QStringLiteral("E");
            double cellIn = -2 * kCellPaddingIn;
            for (int k = 0; k < span && c + size_t(k) < columnIn.size(); ++k)
                cellIn += columnIn[c + size_t(k)];
            body += span > 1 ? QStringLiteral("<table:table-cell table:style-name=\"Cell\" table:number-columns-spanned=\"%1\" "
                                              "office:value-type=\"string\">")
                                   .arg(span)
                             : QStringLiteral("<table:table-cell table:style-name=\"Cell\" office:value-type=\"string\">");
            for (const QString &line : shownText(report, cell, cellIn * 96).split(u'\n'))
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
    // The document ends with a tiny paragraph: after a table the office program adds
    // one of its own, a line that a full last page has no room for.
    body += QStringLiteral("<text:p text:style-name=\"E\"/>");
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
                       "fo:page-width=\"%2in\" fo:page-height=\"%3in\" fo:margin-top=\"%4in\" fo:margin-bottom=\"%7in\" "
                       "fo:margin-left=\"%5in\" fo:margin-right=\"%6in\"/></style:page-layout></office:automatic-styles>"
                       "<office:master-styles><style:master-page style:name=\"Standard\" style:page-layout-name=\"PL\"/>"
                       "</office:master-styles></office:document-styles>\n")
            .arg(QLatin1String(odf::kNamespaces))
            .arg(pageW / 96.0, 0, 'f', 4)
            .arg(pageH / 96.0, 0, 'f', 4)
            .arg(topIn, 0, 'f', 4)
            .arg(leftIn, 0, 'f', 4)
            .arg(rightIn, 0, 'f', 4)
            .arg(bottomIn, 0, 'f', 4);
    ZipPackage zip;
    odf::package(zip, QStringLiteral("application/vnd.oasis.opendocument.text"), options.creator, options.title, content,
                 pictures, pageStyles);
    exportutil::writeFile(path, zip.build());
    return {path};
}

} // namespace ovl::report::writers
