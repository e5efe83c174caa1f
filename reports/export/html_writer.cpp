// HTML: the table layout (rows and columns of the grid) and the two div layouts (each
// object placed where it is on the page). Crawled text is always escaped; links are
// written only for http, https and mailto, and anchors within the report.
#include "reports/engine/memo_text.h"
#include "reports/engine/page_painter.h"
#include "reports/engine/report_fonts.h"
#include "reports/export/export_util.h"
#include "reports/export/report_grid.h"
#include "reports/export/writers.h"

#include <QFileInfo>
#include <QPainter>
#include <QUrl>
#include <QDir>

namespace ovl::report::writers {

namespace {

QString esc(const QString &text)
{
    return text.toHtmlEscaped().replace(u'\n', QStringLiteral("<br>"));
}

QString cssColor(const QColor &c)
{
    return c.name(QColor::HexRgb);
}

QString fontCss(const TextStyle &style)
{
    // The font the page was laid out with first; the report's own name after it.
    const QString family = layoutFamily(style.font.family);
    QString named = QString(style.font.family).remove(u'\'').remove(u'"').remove(u';').remove(u'<').remove(u'>');
    QString families = QStringLiteral("'%1'").arg(family);
    if (!named.trimmed().isEmpty() && named.compare(family, Qt::CaseInsensitive) != 0)
        families += QStringLiteral(",'%1'").arg(named);
    QString css = QStringLiteral("font-family:%1;font-size:%2pt;color:%3;")
                      .arg(families)
                      .arg(style.font.size)
                      .arg(cssColor(style.font.color));
    if (style.font.bold)
        css += QStringLiteral("font-weight:bold;");
    if (style.font.italic)
        css += QStringLiteral("font-style:italic;");
    if (style.font.underline)
        css += QStringLiteral("text-decoration:underline;");
    switch (style.hAlign) {
    case HAlign::Right: css += QStringLiteral("text-align:right;"); break;
    case HAlign::Center: css += QStringLiteral("text-align:center;"); break;
    case HAlign::Block: css += QStringLiteral("text-align:justify;"); break;
    default: break;
    }
    return css;
}

// The href of an item's link, or empty.
QString hrefOf(const PreparedReport &report, const PreparedItem &item, bool anchors)
{
    const Hyperlink *link = report.link(item);
    if (!link)
        return {};
    if (link->kind == Hyperlink::Kind::Url)
        return safeLinkUrl(link->value);
    if (link->kind == Hyperlink::Kind::Anchor && anchors)
        return QStringLiteral("#a-") + QString::fromLatin1(QUrl::toPercentEncoding(link->value));
    return {};
}

QString linked(const QString &html, const QString &href)
{
    return href.isEmpty() ? html : QStringLiteral("<a href=\"%1\">%2</a>").arg(href.toHtmlEscaped(), html);
}

QString head(const QString &title, bool html5, const QString &css)
{
    QString out = html5 ? QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n")
                        : QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n<html>\n"
                                         "<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n");
    out += QStringLiteral("<title>%1</title>\n").arg(title.toHtmlEscaped());
    if (!css.isEmpty())
        out += QStringLiteral("<style>\n%1</style>\n").arg(css);
    return out + QStringLiteral("</head>\n<body>\n");
}

// The stretch [start, start + length) of an item's text, escaped, with the bold, italic,
// underlined, struck-out and coloured runs of an HTML memo as inline markup.
QString runsHtml(const QString &text, int start, int length, const std::vector<TextRun> *runs)
{
    if (!runs || runs->empty())
        return text.mid(start, length).toHtmlEscaped();
    QString out;
    const int end = start + length;
    for (int pos = start; pos < end;) {
        const TextRun *cover = nullptr;
        int next = end;
        for (const TextRun &r : *runs) {
            if (r.start <= pos && pos < r.start + r.length) {
                if (!cover)
                    cover = &r;
                next = std::min(next, r.start + r.length);
            } else if (r.start > pos) {
                next = std::min(next, r.start);
            }
        }
        QString piece = text.mid(pos, next - pos).toHtmlEscaped();
        if (cover) {
            QString css;
            if (cover->bold)
                css += QStringLiteral("font-weight:bold;");
            if (cover->italic)
                css += QStringLiteral("font-style:italic;");
            if (cover->underline || cover->strikeOut)
                css += QStringLiteral("text-decoration:%1%2;")
                           .arg(cover->underline ? QStringLiteral("underline ") : QString(),
                                cover->strikeOut ? QStringLiteral("line-through") : QString());
            if (cover->color.isValid())
                css += QStringLiteral("color:%1;").arg(cssColor(cover->color));
            if (!css.isEmpty())
                piece = QStringLiteral("<span style=\"%1\">%2</span>").arg(css, piece);
        }
        out += piece;
        pos = next;
    }
    return out;
}

// A text item's lines as the page breaks them, one per <br>, with the padding that
// puts them where the page has them. The reader must not wrap them again: a browser
// breaks "application/octet-stream" elsewhere than the page (and the box cuts off what
// no longer fits), and wraps the contents' dotted leaders, which the page cuts at the
// box, onto a hidden second line.
struct PlacedLines
{
    QString html;
    double lineHeight = 0;
    double paddingTop = 0;
};

PlacedLines placedLines(const PreparedReport &report, const PreparedItem &item)
{
    const TextStyle &style = report.textStyle(item.style);
    const std::vector<TextRun> *runs = report.runs(item);
    RichText rich{item.text, runs ? *runs : std::vector<TextRun>{}};
    const double innerWidth = std::max(1.0, double(item.w) - 2 * style.gapX);
    const double innerHeight = double(item.h) - 2 * style.gapY;
    const LaidOutText laid = layoutText(rich, style.font, innerWidth, style.wordWrap, style.hAlign);
    PlacedLines out;
    out.paddingTop = style.gapY;
    if (laid.lines.empty())
        return out;
    out.lineHeight = laid.lines.front().height;
    if (style.vAlign == VAlign::Center)
        out.paddingTop += std::max(0.0, (innerHeight - laid.height) / 2);
    else if (style.vAlign == VAlign::Bottom)
        out.paddingTop += std::max(0.0, innerHeight - laid.height);
    QStringList lines;
    for (const TextLine &line : laid.lines) {
        int length = line.length;
        // The blank a line was broken at and the line break itself are not shown; the
        // page aligns the line without them too.
        while (length > 0 && item.text.at(line.start + length - 1).isSpace())
            --length;
        lines << runsHtml(item.text, line.start, length, runs);
    }
    out.html = lines.join(QStringLiteral("<br>"));
    return out;
}

// Where a page of each size is printed: every report page on one sheet of its own size,
// edge to edge, with its fills (browsers leave out backgrounds when printing unless
// told), and nothing of the screen's frame around the pages.
QString pageCss(const PreparedReport &report, std::map<std::pair<double, double>, int> &sizes)
{
    for (int p = 0; p < report.pageCount(); ++p)
        sizes.emplace(std::pair{report.page(p).width, report.page(p).height}, int(sizes.size()));
    QString css;
    for (const auto &[size, index] : sizes)
        css += QStringLiteral("@page s%1{size:%2px %3px;margin:0}\n.s%1{page:s%1}\n").arg(index).arg(size.first).arg(size.second);
    if (sizes.size() == 1)
        css += QStringLiteral("@page{size:%1px %2px;margin:0}\n").arg(sizes.begin()->first.first).arg(sizes.begin()->first.second);
    css += QStringLiteral("@media print{body{margin:0}.page{margin:0;border:0;break-after:page}"
                          ".page:last-of-type{break-after:auto}.nav{display:none}}\n"
                          "*{-webkit-print-color-adjust:exact;print-color-adjust:exact}\n");
    return css;
}

} // namespace

QStringList htmlTable(const PreparedReport &report, const ExportOptions &options, const QString &path, const ChartDrawer *charts)
{
    const ReportGrid grid = buildGrid(report, {options.dataOnly, options.emptyLines, options.pictures});
    std::map<std::pair<double, double>, int> sizes;
    QString css = pageCss(report, sizes) + QStringLiteral("td.n{white-space:nowrap;overflow:hidden}\n");
    if (options.styles)
        css += QStringLiteral("td a{color:inherit;text-decoration:inherit}\n");
    double tableWidth = 0;
    for (double w : grid.columnWidths)
        tableWidth += w;
    // One table per report page: LibreOffice lays out one table over hundreds of pages
    // in a time that grows with the square of its rows (8,000 rows: three minutes, 50
    // rows a table: 13 seconds), while the browser shows tables of one column set as
    // one. Each page's table is printed on a sheet of its own.
    auto tableStart = [&](int page) {
        QString t = QStringLiteral("<table class=\"page s%1\" cellspacing=\"0\" cellpadding=\"2\"%2%3>\n")
                        .arg(sizes[{report.page(page).width, report.page(page).height}])
                        .arg(options.centered ? QStringLiteral(" align=\"center\"") : QString(),
                             options.fixedWidth
                                 ? QStringLiteral(" width=\"100%\" style=\"table-layout:fixed;width:%1px\"").arg(qRound(tableWidth))
                                 : QString());
        // The widths also as attributes, which LibreOffice reads rather than the style:
        // there the table fills the space between its margins, narrower than the page,
        // so the column at the right edge (the page numbers, the date) stays on the page.
        if (options.fixedWidth)
            for (double w : grid.columnWidths)
                t += QStringLiteral("<col width=\"%1\" style=\"width:%1px\">\n").arg(qRound(w));
        return t;
    };
    // Multiple pages: one file per report page, the first under the chosen name, with
    // links to the page before and after when navigation is on.
    const int pages = std::max(1, grid.pageCount);
    const bool multi = options.multiPage && pages > 1;
    QStringList files;
    QString body;
    int filePage = 0;
    auto flush = [&] {
        QString nav;
        if (multi && options.navigation) {
            nav = QStringLiteral("<p class=\"nav\">");
            if (filePage > 0)
                nav += QStringLiteral("<a href=\"%1\">&lt;</a> ")
                           .arg(QFileInfo(exportutil::pagedPath(path, filePage - 1)).fileName().toHtmlEscaped());
            nav += QStringLiteral("%1 / %2").arg(filePage + 1).arg(pages);
            if (filePage + 1 < pages)
                nav += QStringLiteral(" <a href=\"%1\">&gt;</a>")
                           .arg(QFileInfo(exportutil::pagedPath(path, filePage + 1)).fileName().toHtmlEscaped());
            nav += QStringLiteral("</p>\n");
        }
        const QString file = multi ? exportutil::pagedPath(path, filePage) : path;
        exportutil::writeFile(file, (head(options.title, false, css) + nav + body + nav + QStringLiteral("</body>\n</html>\n")).toUtf8());
        files << file;
        body.clear();
    };
    std::map<int, QString> anchorsByPage;
    for (const auto &[name, target] : report.anchors())
        anchorsByPage[target.page] += QStringLiteral("<a id=\"a-%1\"></a>")
                                          .arg(QString::fromLatin1(QUrl::toPercentEncoding(name)));
    // A picture spans the rows it reaches down to on its page, so the texts beside it
    // (a chart's figures) stand beside it as on the page rather than below it. It does
    // where its column is an empty cell of its own in each of those rows.
    const size_t rowCount = grid.rows.size();
    std::vector<std::vector<int>> rowSpans(rowCount);   // per row and column: rows the cell spans
    std::vector<std::vector<char>> covered(rowCount);   // per row and column: under a picture above
    for (size_t r = 0; r < rowCount; ++r) {
        rowSpans[r].assign(grid.rows[r].cells.size(), 1);
        covered[r].assign(grid.rows[r].cells.size(), 0);
    }
    auto emptyCellAt = [&](size_t r, int column, bool anchor) {
        const GridRow &row = grid.rows[r];
        size_t c = 0;
        while (c < size_t(column))
            c += size_t(std::max(1, row.cells[c].span));
        if (c != size_t(column) || row.cells[c].item || row.cells[c].span != 1 || covered[r][c])
            return false;
        return anchor || std::none_of(row.pictures.begin(), row.pictures.end(),
                                      [column](const GridPicture &p) { return p.column == column; });
    };
    for (size_t r = 0; r < rowCount; ++r)
        for (const GridPicture &picture : grid.rows[r].pictures) {
            const size_t c = size_t(picture.column);
            if (rowSpans[r][c] > 1 || !emptyCellAt(r, picture.column, true))
                continue;
            const double pictureBottom = picture.item->y + picture.item->h;
            size_t k = 1;
            while (r + k < rowCount && grid.rows[r + k].page == grid.rows[r].page && !grid.rows[r + k].pageStart
                   && grid.rows[r + k].top < pictureBottom - 3 && emptyCellAt(r + k, picture.column, false))
                ++k;
            if (k == 1)
                continue;
            rowSpans[r][c] = int(k);
            for (size_t j = 1; j < k; ++j)
                covered[r + j][c] = 1;
        }
    bool open = false;
    // Where the rows written so far end, in the page's units: rows that overlap on the
    // page (the logo beside the date) stand one below the other here, and the empty
    // rows after them give that room back so the page's table stays as tall as the page.
    double bottom = 0;
    std::map<size_t, double> spanEnds;   // last row of a picture's span: where the picture ends
    for (size_t r = 0; r < rowCount; ++r) {
        const GridRow &row = grid.rows[r];
        if (row.pageStart || !open)
            bottom = row.top;
        if (row.pageStart || !open) {
            if (open)
                body += QStringLiteral("</table>\n");
            if (multi && row.pageStart && row.page > 0) {
                flush();
                filePage = row.page;
            }
            body += tableStart(row.page);
            open = true;
        }
        // As tall as on the page, so the page's table fills its sheet as the page does.
        const bool gap = row.pictures.empty()
                         && std::all_of(row.cells.begin(), row.cells.end(), [](const GridCell &c) { return !c.item; });
        double height = row.height;
        if (gap) {
            height = std::max(1.0, height - std::max(0.0, bottom - row.top));
        } else {
            // The grid's row is as tall as its tallest item; a picture that spans rows
            // counts on its last row instead.
            if (std::any_of(row.pictures.begin(), row.pictures.end(),
                            [&](const GridPicture &p) { return rowSpans[r][size_t(p.column)] > 1; })) {
                height = 0;
                for (const GridCell &cell : row.cells)
                    if (cell.item)
                        height = std::max(height, double(cell.item->h));
            }
            for (const GridPicture &picture : row.pictures) {
                const int span = rowSpans[r][size_t(picture.column)];
                if (span > 1) {
                    double &end = spanEnds[r + size_t(span) - 1];
                    end = std::max(end, bottom + picture.item->h + 4);
                } else {
                    height = std::max(height, double(picture.item->h) + 4);
                }
            }
        }
        if (auto end = spanEnds.find(r); end != spanEnds.end())
            height = std::max(height, end->second - bottom);
        bottom += height;
        body += height > 0 ? QStringLiteral("<tr style=\"height:%1px\">").arg(qRound(height)) : QStringLiteral("<tr>");
        for (size_t c = 0; c < row.cells.size();) {
            if (covered[r][c]) {
                ++c;
                continue;
            }
            const GridCell &cell = row.cells[c];
            const size_t end = c + size_t(std::max(1, cell.span));
            QString style;
            QString content = esc(cell.text);
            bool unwrapped = false;
            QString valign;
            if (cell.item) {
                const TextStyle &text = report.textStyle(cell.item->style);
                valign = text.vAlign == VAlign::Center   ? QStringLiteral(" valign=\"middle\"")
                         : text.vAlign == VAlign::Bottom ? QStringLiteral(" valign=\"bottom\"")
                                                         : QStringLiteral(" valign=\"top\"");
                // A text that does not wrap on the page stays on its line, cut at its box
                // as the page cuts it (the contents' dotted leaders).
                if (!text.wordWrap) {
                    unwrapped = true;
                    double width = 0;
                    for (size_t k = c; k < end && k < grid.columnWidths.size(); ++k)
                        width += grid.columnWidths[k];
                    content = esc(shownText(report, cell, width - 4));
                }
                const BoxStyle *box = report.box(*cell.item);
                const bool filled = options.background && box && box->fill.brush;
                if (options.styles) {
                    // Light text drawn on a fill stays readable where the fill is left
                    // out: it becomes black on the page's white.
                    TextStyle shown = text;
                    if (!filled && shown.font.color.lightness() > 200)
                        shown.font.color = Qt::black;
                    style = fontCss(shown);
                }
                if (filled)
                    style += QStringLiteral("background-color:%1;").arg(cssColor(box->fill.color));
                content = linked(content, hrefOf(report, *cell.item, true));
            }
            if (row.pageStart && c == 0 && anchorsByPage.count(row.page))
                content.prepend(anchorsByPage[row.page]);
            for (const GridPicture &picture : row.pictures)
                if (size_t(picture.column) >= c && size_t(picture.column) < end) {
                    QString mime;
                    const QByteArray bytes =
                        exportutil::itemPicture(report, *picture.item, charts, options.pictureType, &mime, nullptr);
                    content += QStringLiteral("<img src=\"data:%1;base64,%2\" width=\"%3\" height=\"%4\" alt=\"\">")
                                   .arg(mime, QString::fromLatin1(bytes.toBase64()))
                                   .arg(qRound(picture.item->w))
                                   .arg(qRound(picture.item->h));
                }
            body += QStringLiteral("<td%1%2%3%4%5>%6</td>")
                        .arg(cell.span > 1 ? QStringLiteral(" colspan=\"%1\"").arg(cell.span) : QString(),
                             rowSpans[r][c] > 1 ? QStringLiteral(" rowspan=\"%1\" valign=\"top\"").arg(rowSpans[r][c]) : QString(),
                             valign,
                             unwrapped ? QStringLiteral(" class=\"n\" nowrap") : QString(),
                             style.isEmpty() ? QString() : QStringLiteral(" style=\"%1\"").arg(style.toHtmlEscaped()),
                             content);
            c = end;
        }
        body += QStringLiteral("</tr>\n");
    }
    if (open)
        body += QStringLiteral("</table>\n");
    flush();
    return files;
}

QStringList htmlDiv(const PreparedReport &report, const ExportOptions &options, const QString &path,
                    const ChartDrawer *charts)
{
    std::map<std::pair<double, double>, int> sizes;
    // Links look as on the page: the report gives them their colour and no underline.
    const QString css = QStringLiteral(".page{position:relative;margin:8px auto;border:1px solid #ccc;background:#fff;"
                                       "overflow:hidden}\n.o{position:absolute;overflow:hidden;box-sizing:border-box}\n"
                                       ".t{white-space:pre}\n.t a{color:inherit;text-decoration:inherit}\n")
                        + pageCss(report, sizes);
    std::map<int, std::vector<std::pair<QString, double>>> anchors;
    for (const auto &[name, target] : report.anchors())
        anchors[target.page].push_back({name, target.y});
    const int pages = report.pageCount();
    const bool multi = options.multiPage && pages > 1;
    QStringList files;
    QString body;
    auto picture = [&](const QByteArray &bytes, const QString &mime, const QRectF &r) {
        return QStringLiteral("<img class=\"o\" style=\"left:%1px;top:%2px;width:%3px;height:%4px\" alt=\"\" "
                              "src=\"data:%5;base64,%6\">\n")
            .arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height())
            .arg(mime, QString::fromLatin1(bytes.toBase64()));
    };
    auto flush = [&](int page) {
        QString nav;
        if (multi && options.navigation) {
            const QFileInfo info(path);
            nav = QStringLiteral("<p class=\"nav\">");
            if (page > 0)
                nav += QStringLiteral("<a href=\"%1\">&lt;</a> ").arg(QFileInfo(exportutil::pagedPath(path, page - 1)).fileName().toHtmlEscaped());
            nav += QStringLiteral("%1 / %2").arg(page + 1).arg(pages);
            if (page + 1 < pages)
                nav += QStringLiteral(" <a href=\"%1\">&gt;</a>").arg(QFileInfo(exportutil::pagedPath(path, page + 1)).fileName().toHtmlEscaped());
            nav += QStringLiteral("</p>\n");
        }
        const QString file = multi ? exportutil::pagedPath(path, page) : path;
        exportutil::writeFile(file, (head(options.title, options.html5, css) + nav + body + nav
                                     + QStringLiteral("</body>\n</html>\n")).toUtf8());
        files << file;
        body.clear();
    };
    for (int p = 0; p < pages; ++p) {
        const PreparedPage &page = report.page(p);
        body += QStringLiteral("<div class=\"page s%1\" style=\"width:%2px;height:%3px\">\n")
                    .arg(sizes[{page.width, page.height}])
                    .arg(page.width)
                    .arg(page.height);
        if (options.exportAnchors)
            for (const auto &[name, y] : anchors[p])
                body += QStringLiteral("<a id=\"a-%1\" class=\"o\" style=\"left:0;top:%2px\"></a>\n")
                            .arg(QString::fromLatin1(QUrl::toPercentEncoding(name)))
                            .arg(y);
        for (const PreparedItem &item : page.items) {
            if (!exportutil::keepItem(item, options.dataOnly))
                continue;
            const QString pos = QStringLiteral("left:%1px;top:%2px;width:%3px;height:%4px;")
                                    .arg(item.x).arg(item.y).arg(item.w).arg(item.h);
            switch (item.kind) {
            case ItemKind::Text: {
                QString style = pos + fontCss(report.textStyle(item.style));
                const TextStyle &ts = report.textStyle(item.style);
                const PlacedLines lines = placedLines(report, item);
                style += QStringLiteral("padding:%1px %2px %3px;").arg(lines.paddingTop).arg(ts.gapX).arg(ts.gapY);
                if (lines.lineHeight > 0)
                    style += QStringLiteral("line-height:%1px;").arg(lines.lineHeight);
                if (const BoxStyle *box = report.box(item)) {
                    if (box->fill.brush)
                        style += QStringLiteral("background-color:%1;").arg(cssColor(box->fill.color));
                    auto side = [&](const char *name, const FrameLine &l) {
                        if (l.visible)
                            style += QStringLiteral("border-%1:%2px solid %3;")
                                         .arg(QLatin1String(name)).arg(l.width).arg(cssColor(l.color));
                    };
                    side("left", box->frame.left);
                    side("top", box->frame.top);
                    side("right", box->frame.right);
                    side("bottom", box->frame.bottom);
                }
                body += QStringLiteral("<div class=\"o t\" style=\"%1\">%2</div>\n")
                            .arg(style.toHtmlEscaped(), linked(lines.html, hrefOf(report, item, options.exportAnchors)));
                break;
            }
            case ItemKind::Picture:
                if (options.pictures) {
                    // As the page draws it: kept in proportion, centred when asked.
                    QString mime;
                    const QByteArray bytes = exportutil::itemPicture(report, item, charts, options.pictureType, &mime, nullptr);
                    body += picture(bytes, mime, item.rect());
                }
                break;
            case ItemKind::Chart: {
                QImage img(qMax(1, qRound(item.w)), qMax(1, qRound(item.h)), QImage::Format_RGB32);
                img.fill(Qt::white);
                if (charts) {
                    QPainter painter(&img);
                    charts->draw(painter, QRectF(0, 0, item.w, item.h), report.chart(item.resource));
                }
                QString mime;
                const QByteArray bytes = exportutil::encodePicture(img, options.pictureType, &mime, nullptr);
                body += picture(bytes, mime, item.rect());
                break;
            }
            case ItemKind::Line:
            case ItemKind::Shape: {
                const ShapeStyle &s = report.shape(item.style);
                QString style = pos;
                if (s.isLine)
                    style += QStringLiteral("border-%1:%2px solid %3;")
                                 .arg(item.w >= item.h ? QStringLiteral("top") : QStringLiteral("left"))
                                 .arg(qMax(1.0, s.lineWidth)).arg(cssColor(s.lineColor));
                else {
                    if (s.lineWidth > 0)
                        style += QStringLiteral("border:%1px solid %2;").arg(s.lineWidth).arg(cssColor(s.lineColor));
                    if (s.fill.brush)
                        style += QStringLiteral("background-color:%1;").arg(cssColor(s.fill.color));
                    if (s.shape == ShapeKind::Ellipse)
                        style += QStringLiteral("border-radius:50%;");
                    else if (s.shape == ShapeKind::RoundRectangle)
                        style += QStringLiteral("border-radius:8px;");
                }
                body += QStringLiteral("<div class=\"o\" style=\"%1\"></div>\n").arg(style);
                break;
            }
            }
        }
        body += QStringLiteral("</div>\n");
        if (multi)
            flush(p);
    }
    if (!multi)
        flush(0);
    return files;
}

} // namespace ovl::report::writers
