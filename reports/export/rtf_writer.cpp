// RTF: the grid as table rows; every character outside ASCII as \u, so crawled text
// can never close a group or start a control word.
#include "reports/export/export_util.h"
#include "reports/export/report_grid.h"
#include "reports/export/writers.h"

#include <algorithm>
#include <utility>

namespace ovl::report::writers {

namespace {

QString rtfEscape(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\\' || u == u'{' || u == u'}')
            out += u'\\' + QString(c);
        else if (u == u'\n')
            out += QStringLiteral("\\line ");
        else if (u == u'\t')
            out += QStringLiteral("\\tab ");
        else if (u < 0x20)
            continue;
        else if (u < 0x80)
            out += c;
        else
            out += QStringLiteral("\\u%1?").arg(int(qint16(u)));
    }
    return out;
}

QString paragraphsOf(const PreparedReport &report, int page, BandKind band)
{
    QString out;
    for (const PreparedItem &item : report.page(page).items)
        if (item.kind == ItemKind::Text && item.band == band)
            out += QStringLiteral("\\pard ") + rtfEscape(item.text) + QStringLiteral("\\par\n");
    return out;
}

} // namespace

QStringList rtf(const PreparedReport &report, const ExportOptions &options, const QString &path, const ChartDrawer *charts)
{
    // Page headers and footers: as text in the body (0), as the document's own header
    // and footer (1), or left out (2).
    const bool asPrint = options.rtfHeaderFooterMode == 1 && !options.dataOnly;
    const bool dataOnly = options.dataOnly || options.rtfHeaderFooterMode != 0;
    const ReportGrid grid = buildGrid(report, {dataOnly, options.emptyLines, options.pictures});
    const double pageW = report.pageCount() ? report.page(0).width : 794;
    const double pageH = report.pageCount() ? report.page(0).height : 1123;
    // Report units (1/96 inch) to twips.
    constexpr double kTwips = 15;
    // The page's margins are the report's own (at most 1 cm), so that each report page
    // is one page of the document.
    const GridMargins margins = gridMargins(grid, pageW, pageH, 567 / kTwips);
    auto twips = [](double units) { return qRound(units * kTwips); };
    QString out = QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n{\\fonttbl{\\f0\\fswiss Liberation Sans{\\*\\falt Arial};}}\n"
                                 "{\\info{\\author %1}{\\title %2}}\n\\paperw%3\\paperh%4\\margl%5\\margr%6\\margt%7\\margb%8\n")
                      .arg(rtfEscape(options.creator), rtfEscape(options.title))
                      .arg(twips(pageW))
                      .arg(twips(pageH))
                      .arg(twips(margins.left))
                      .arg(twips(margins.right))
                      .arg(twips(margins.top))
                      .arg(twips(margins.bottom));
    if (asPrint && report.pageCount()) {
        out += QStringLiteral("{\\header ") + paragraphsOf(report, 0, BandKind::PageHeader) + QStringLiteral("}\n");
        out += QStringLiteral("{\\footer ") + paragraphsOf(report, 0, BandKind::PageFooter) + QStringLiteral("}\n");
    }
    // The table as on the page, narrowed together to the space between the margins.
    const double printable = std::max(1.0, pageW - margins.left - margins.right);
    const double tableLeft = grid.columnLefts.empty() ? margins.left : grid.columnLefts.front();
    const double tableRight = grid.columnLefts.empty() ? 0 : grid.columnLefts.back() + grid.columnWidths.back();
    const double scale = tableRight - tableLeft > printable ? printable / (tableRight - tableLeft) : 1.0;
    // A table indented further than the margin keeps its place on the page.
    const double indent = std::clamp(tableLeft - margins.left, 0.0, std::max(0.0, printable - (tableRight - tableLeft) * scale));
    // A tiny paragraph between two tables (it carries a page break or pictures): one
    // unit high, taken into account where the next row stands.
    constexpr double kTinyLineUnits = 1;
    const QString tiny = QStringLiteral("\\pard\\plain\\sl-%1\\slmult0\\fs2").arg(twips(kTinyLineUnits));

    // Where the document has got to on the current page, in report units (flowRow).
    double at = 0;
    bool breakPending = false;
    for (size_t r = 0; r < grid.rows.size(); ++r) {
        const GridRow &row = grid.rows[r];
        if (row.pageStart) {
            at = row.top;
            // The break stands on a paragraph of its own: a reader drops a \\page
            // between two table rows.
            breakPending = row.page > 0 && options.pageBreaks;
        }
        // Pictures and charts float at their places on the page (at their size, or
        // narrower where the page is) over a tiny paragraph before their row, so texts
        // beside them stay beside them. RTF holds PNG and JPEG pictures; the other
        // types are written as PNG.
        if (!row.pictures.empty() || breakPending) {
            out += tiny + (std::exchange(breakPending, false) ? QStringLiteral("\\pagebb ") : QStringLiteral(" "));
            for (const GridPicture &picture : row.pictures) {
                const int type = options.pictureType == int(PictureType::JPG) ? options.pictureType : int(PictureType::PNG);
                QString extension;
                const QByteArray bytes = exportutil::itemPicture(report, *picture.item, charts, type, nullptr, &extension);
                const QImage size = QImage::fromData(bytes);
                const double fit = std::min(1.0, printable / std::max(1.0, double(picture.item->w)));
                const double w = picture.item->w * fit, h = picture.item->h * fit;
                const double x = margins.left + std::clamp(picture.item->x - margins.left, 0.0, std::max(0.0, printable - w));
                const double y = std::max(0.0, picture.item->y - row.top);
                out += QStringLiteral("{\\shp{\\*\\shpinst\\shpleft%1\\shptop%2\\shpright%3\\shpbottom%4\\shpfhdr0"
                                      "\\shpbxpage\\shpbxignore\\shpbypara\\shpbyignore\\shpwr3\\shpwrk0\\shpfblwtxt0\\shpz%5"
                                      "{\\sp{\\sn shapeType}{\\sv 75}}{\\sp{\\sn posrelh}{\\sv 1}}{\\sp{\\sn posrelv}{\\sv 2}}"
                                      "{\\sp{\\sn fLayoutInCell}{\\sv 0}}{\\sp{\\sn pib}{\\sv ")
                           .arg(twips(x))
                           .arg(twips(y))
                           .arg(twips(x + w))
                           .arg(twips(y + h))
                           .arg(r);
                out += QStringLiteral("{\\pict\\%1blip\\picw%2\\pich%3\\picwgoal%4\\pichgoal%5\n%6}}}}} ")
                           .arg(extension == u"jpg" ? QStringLiteral("jpeg") : QStringLiteral("png"))
                           .arg(size.width())
                           .arg(size.height())
                           .arg(twips(w))
                           .arg(twips(h))
                           .arg(QString::fromLatin1(bytes.toHex()));
            }
            out += QStringLiteral("\\par\n");
            at += kTinyLineUnits;
        }
        const FlowRow flow = flowRow(grid, r, at);
        if (flow.textHeight == 0 && !row.pictures.empty())
            continue;   // the picture's row holds no text
        const int least = twips(flow.least);
        at += std::max(flow.textHeight, least / kTwips);
        // Cells padded at the sides only: the row's height comes from the page.
        out += QStringLiteral("\\trowd\\trgaph30\\trleft%1\\trpaddt0\\trpaddft3\\trpaddb0\\trpaddfb3").arg(twips(indent));
        if (least > 0)
            out += QStringLiteral("\\trrh%1").arg(least);
        if (!options.wysiwyg)
            out += QStringLiteral("\\trautofit1");
        QString cells;
        for (size_t c = 0; c < row.cells.size();) {
            const GridCell &cell = row.cells[c];
            const size_t end = std::min(row.cells.size(), c + size_t(std::max(1, cell.span)));
            const double right = end < grid.columnLefts.size() ? grid.columnLefts[end]
                                                               : grid.columnLefts[end - 1] + grid.columnWidths[end - 1];
            out += QStringLiteral("\\cellx%1").arg(twips(indent + (right - tableLeft) * scale));
            const double cellLeft = grid.columnLefts[c];
            // Every cell starts from plain text: a size or weight would otherwise carry
            // over into the next cell, and an empty cell in the default 12 points would
            // make its row taller than on the page.
            QString text = QStringLiteral("\\fs2 ");
            if (cell.item) {
                const TextStyle &style = report.textStyle(cell.item->style);
                text = rtfEscape(shownText(report, cell, (right - cellLeft) * scale - 4));
                if (style.font.bold)
                    text = QStringLiteral("{\\b ") + text + u'}';
                if (style.font.italic)
                    text = QStringLiteral("{\\i ") + text + u'}';
                const char *align = style.hAlign == HAlign::Right    ? "\\qr"
                                    : style.hAlign == HAlign::Center ? "\\qc"
                                    : style.hAlign == HAlign::Block  ? "\\qj"
                                                                     : "";
                text = QStringLiteral("%1\\fs%2 ").arg(QLatin1String(align)).arg(qRound((style.font.size > 0 ? style.font.size : 10) * 2)) + text;
            }
            cells += QStringLiteral("\\pard\\intbl\\plain") + text + QStringLiteral("\\cell\n");
            c = end;
        }
        out += u'\n' + cells + QStringLiteral("\\row\n");
    }
    // The document ends with a tiny paragraph: after a table a reader adds one of its
    // own, a line that a full last page has no room for.
    out += tiny + QStringLiteral("\\par\n}\n");
    exportutil::writeFile(path, out.toLatin1());
    return {path};
}

} // namespace ovl::report::writers
