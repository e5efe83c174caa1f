// RTF: the grid as table rows; every character outside ASCII as \u, so crawled text
// can never close a group or start a control word.
#include "reports/export/export_util.h"
#include "reports/export/report_grid.h"
#include "reports/export/writers.h"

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
    QString out = QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n{\\fonttbl{\\f0\\fswiss Liberation Sans{\\*\\falt Arial};}}\n"
                                 "{\\info{\\author %1}{\\title %2}}\n\\paperw%3\\paperh%4\\margl567\\margr567\\margt567\\margb567\n")
                      .arg(rtfEscape(options.creator), rtfEscape(options.title))
                      .arg(report.pageCount() ? qRound(report.page(0).width * 15) : 11906)
                      .arg(report.pageCount() ? qRound(report.page(0).height * 15) : 16838);
    if (asPrint && report.pageCount()) {
        out += QStringLiteral("{\\header ") + paragraphsOf(report, 0, BandKind::PageHeader) + QStringLiteral("}\n");
        out += QStringLiteral("{\\footer ") + paragraphsOf(report, 0, BandKind::PageFooter) + QStringLiteral("}\n");
    }
    const double left = grid.columnLefts.empty() ? 0 : grid.columnLefts.front();
    // The table as on the page, narrowed together to the space between the margins.
    const double printable = std::max(1.0, (report.pageCount() ? report.page(0).width * 15 : 11906) - 2 * 567.0);
    const double tableRight = grid.columnLefts.empty() ? 0 : grid.columnLefts.back() + grid.columnWidths.back();
    const double scale = (tableRight - left) * 15 > printable ? printable / ((tableRight - left) * 15) : 1.0;
    for (const GridRow &row : grid.rows) {
        if (row.pageStart && row.page > 0 && options.pageBreaks)
            out += QStringLiteral("\\pard\\page\n");
        // Pictures and charts stand in a paragraph of their own before their row, at
        // their size (narrower where the page is): a reader cuts them off in a narrow
        // cell. RTF holds PNG and JPEG pictures; the other types are written as PNG.
        if (!row.pictures.empty()) {
            out += QStringLiteral("\\pard\\plain ");
            for (const GridPicture &picture : row.pictures) {
                const int type = options.pictureType == int(PictureType::JPG) ? options.pictureType : int(PictureType::PNG);
                QString extension;
                const QByteArray bytes = exportutil::itemPicture(report, *picture.item, charts, type, nullptr, &extension);
                const QImage size = QImage::fromData(bytes);
                const double fit = std::min(1.0, printable / std::max(1.0, double(picture.item->w) * 15));
                out += QStringLiteral("{\\pict\\%1blip\\picw%2\\pich%3\\picwgoal%4\\pichgoal%5\n%6} ")
                           .arg(extension == u"jpg" ? QStringLiteral("jpeg") : QStringLiteral("png"))
                           .arg(size.width())
                           .arg(size.height())
                           .arg(qRound(picture.item->w * 15 * fit))
                           .arg(qRound(picture.item->h * 15 * fit))
                           .arg(QString::fromLatin1(bytes.toHex()));
            }
            out += QStringLiteral("\\par\n");
        }
        out += QStringLiteral("\\trowd\\trgaph30");
        if (!options.wysiwyg)
            out += QStringLiteral("\\trautofit1");
        QString cells;
        for (size_t c = 0; c < row.cells.size();) {
            const GridCell &cell = row.cells[c];
            const size_t end = std::min(row.cells.size(), c + size_t(std::max(1, cell.span)));
            const double right = end < grid.columnLefts.size() ? grid.columnLefts[end]
                                                               : grid.columnLefts[end - 1] + grid.columnWidths[end - 1];
            out += QStringLiteral("\\cellx%1").arg(qRound((right - left) * 15 * scale));
            const double cellLeft = grid.columnLefts[c];
            QString text = rtfEscape(shownText(report, cell, (right - cellLeft) * scale - 4));
            if (cell.item) {
                const TextStyle &style = report.textStyle(cell.item->style);
                if (style.font.bold)
                    text = QStringLiteral("{\\b ") + text + u'}';
                if (style.font.italic)
                    text = QStringLiteral("{\\i ") + text + u'}';
                text = QStringLiteral("\\fs%1 ").arg(qRound(style.font.size * 2)) + text;
            }
            cells += QStringLiteral("\\pard\\intbl ") + text + QStringLiteral("\\cell\n");
            c = end;
        }
        out += u'\n' + cells + QStringLiteral("\\row\n");
    }
    out += QStringLiteral("\\pard\\par\n}\n");
    exportutil::writeFile(path, out.toLatin1());
    return {path};
}

} // namespace ovl::report::writers
