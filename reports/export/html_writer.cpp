// HTML: the table layout (rows and columns of the grid) and the two div layouts (each
// object placed where it is on the page). Crawled text is always escaped; links are
// written only for http, https and mailto, and anchors within the report.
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

} // namespace

QStringList htmlTable(const PreparedReport &report, const ExportOptions &options, const QString &path, const ChartDrawer *charts)
{
    const ReportGrid grid = buildGrid(report, {options.dataOnly, options.emptyLines, options.pictures});
    const QString tableStart = [&] {
        QString t = QStringLiteral("<table cellspacing=\"0\" cellpadding=\"2\"%1%2>\n")
                        .arg(options.centered ? QStringLiteral(" align=\"center\"") : QString(),
                             options.fixedWidth ? QStringLiteral(" style=\"table-layout:fixed\"") : QString());
        if (options.fixedWidth)
            for (double w : grid.columnWidths)
                t += QStringLiteral("<col style=\"width:%1px\">\n").arg(qRound(w));
        return t;
    }();
    // Multiple pages: one file per report page, the first under the chosen name, with
    // links to the page before and after when navigation is on.
    const int pages = std::max(1, grid.pageCount);
    const bool multi = options.multiPage && pages > 1;
    QStringList files;
    QString body = tableStart;
    int filePage = 0;
    auto flush = [&] {
        body += QStringLiteral("</table>\n");
        QString nav;
        if (multi && options.navigation) {
            nav = QStringLiteral("<p>");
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
        exportutil::writeFile(file, (head(options.title, false, {}) + nav + body + nav + QStringLiteral("</body>\n</html>\n")).toUtf8());
        files << file;
        body = tableStart;
    };
    std::map<int, QString> anchorsByPage;
    for (const auto &[name, target] : report.anchors())
        anchorsByPage[target.page] += QStringLiteral("<a id=\"a-%1\"></a>")
                                          .arg(QString::fromLatin1(QUrl::toPercentEncoding(name)));
    for (const GridRow &row : grid.rows) {
        if (multi && row.pageStart && row.page > 0) {
            flush();
            filePage = row.page;
        } else if (row.pageStart && row.page > 0 && options.pageBreaks) {
            body += QStringLiteral("<tr style=\"page-break-before:always\"><td></td></tr>\n");
        }
        body += QStringLiteral("<tr>");
        for (size_t c = 0; c < row.cells.size();) {
            const GridCell &cell = row.cells[c];
            QString style;
            QString content = esc(cell.text);
            if (cell.item) {
                const BoxStyle *box = report.box(*cell.item);
                const bool filled = options.background && box && box->fill.brush;
                if (options.styles) {
                    // Light text drawn on a fill stays readable where the fill is left
                    // out: it becomes black on the page's white.
                    TextStyle text = report.textStyle(cell.item->style);
                    if (!filled && text.font.color.lightness() > 200)
                        text.font.color = Qt::black;
                    style = fontCss(text);
                }
                if (filled)
                    style += QStringLiteral("background-color:%1;").arg(cssColor(box->fill.color));
                content = linked(content, hrefOf(report, *cell.item, true));
            }
            if (row.pageStart && c == 0 && anchorsByPage.count(row.page))
                content.prepend(anchorsByPage[row.page]);
            const size_t end = c + size_t(std::max(1, cell.span));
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
            body += QStringLiteral("<td%1%2>%3</td>")
                        .arg(cell.span > 1 ? QStringLiteral(" colspan=\"%1\"").arg(cell.span) : QString(),
                             style.isEmpty() ? QString() : QStringLiteral(" style=\"%1\"").arg(style.toHtmlEscaped()),
                             content);
            c += size_t(std::max(1, cell.span));
        }
        body += QStringLiteral("</tr>\n");
    }
    flush();
    return files;
}

QStringList htmlDiv(const PreparedReport &report, const ExportOptions &options, const QString &path,
                    const ChartDrawer *charts)
{
    const QString css = QStringLiteral(".page{position:relative;margin:8px auto;border:1px solid #ccc;background:#fff;"
                                       "overflow:hidden}\n.o{position:absolute;overflow:hidden;box-sizing:border-box}\n"
                                       ".t{white-space:pre-wrap}\n");
    std::map<int, std::vector<std::pair<QString, double>>> anchors;
    for (const auto &[name, target] : report.anchors())
        anchors[target.page].push_back({name, target.y});
    const int pages = report.pageCount();
    const bool multi = options.multiPage && pages > 1;
    QStringList files;
    QString body;
    auto picture = [&](const QImage &img, const QRectF &r) {
        QString mime;
        const QByteArray bytes = exportutil::encodePicture(img, options.pictureType, &mime, nullptr);
        return QStringLiteral("<img class=\"o\" style=\"left:%1px;top:%2px;width:%3px;height:%4px\" alt=\"\" "
                              "src=\"data:%5;base64,%6\">\n")
            .arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height())
            .arg(mime, QString::fromLatin1(bytes.toBase64()));
    };
    auto flush = [&](int page) {
        QString nav;
        if (multi && options.navigation) {
            const QFileInfo info(path);
            nav = QStringLiteral("<p>");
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
        body += QStringLiteral("<div class=\"page\" style=\"width:%1px;height:%2px\">\n").arg(page.width).arg(page.height);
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
                style += QStringLiteral("padding:%1px %2px;").arg(ts.gapY).arg(ts.gapX);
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
                            .arg(style.toHtmlEscaped(), linked(esc(item.text), hrefOf(report, item, options.exportAnchors)));
                break;
            }
            case ItemKind::Picture:
                if (options.pictures)
                    body += picture(report.image(item.resource), item.rect());
                break;
            case ItemKind::Chart: {
                QImage img(qMax(1, qRound(item.w)), qMax(1, qRound(item.h)), QImage::Format_RGB32);
                img.fill(Qt::white);
                if (charts) {
                    QPainter painter(&img);
                    charts->draw(painter, QRectF(0, 0, item.w, item.h), report.chart(item.resource));
                }
                body += picture(img, item.rect());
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
