// Office Open XML presentation: one slide per report page, the size of the page; each
// text a text box where the page has it, pictures and charts as pictures, lines and
// shapes as drawing shapes. Links go out only for http, https and mailto; anchors
// jump to the slide they were printed on.
#include "reports/engine/memo_text.h"
#include "reports/engine/report_fonts.h"
#include "reports/export/export_util.h"
#include "reports/export/writers.h"
#include "reports/export/zip_package.h"

#include <algorithm>
#include <map>
#include <QHash>
#include <set>
#include <tuple>

namespace ovl::report::writers {

namespace {

using exportutil::xmlEscape;

// Report units (1/96 inch) to English metric units.
constexpr double kEmuPerUnit = 914400.0 / 96.0;
// Each text joined into a row box uses one tab stop in its paragraph, so this caps the texts per
// row box.
constexpr int kMostTabStops = 32;

// kEmuPerUnit is exactly 9525, so 10 units give 95250 EMU. qRound64 keeps fractional units from
// being truncated.
qint64 emu(double units)
{
    return qRound64(units * kEmuPerUnit);
}

// QColor's "#rrggbb" loses its '#' and is uppercased, e.g. "#1f497d" becomes "1F497D". Alpha is
// dropped.
QString hex(const QColor &c)
{
    return c.name(QColor::HexRgb).mid(1).toUpper();
}

QString solidFill(const QColor &c)
{
    return QStringLiteral("<a:solidFill><a:srgbClr val=\"%1\"/></a:solidFill>").arg(hex(c));
}

// Negative sizes are clamped to 0 for the extent. flags is inserted inside the a:xfrm tag, so it
// must begin with a space (as " flipH=\"1\"" does).
QString xfrm(double x, double y, double w, double h, const QString &flags = {})
{
    return QStringLiteral("<a:xfrm%5><a:off x=\"%1\" y=\"%2\"/><a:ext cx=\"%3\" cy=\"%4\"/></a:xfrm>")
        .arg(emu(x)).arg(emu(y)).arg(emu(std::max(0.0, w))).arg(emu(std::max(0.0, h))).arg(flags);
}

// Widths below 0.25 unit are raised to 0.25, i.e. 2381 EMU after rounding, so hairlines still get
// a visible stroke.
QString lineXml(double width, const QColor &color)
{
    return QStringLiteral("<a:ln w=\"%1\">%2</a:ln>").arg(emu(std::max(0.25, width))).arg(solidFill(color));
}

const char *const kXmlHead = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
const char *const kNs = "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
                        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
                        "xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"";
const char *const kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// The relationships of one part, numbered as they are added.
class Rels
{
public:
    // Ids run rId1, rId2, … in call order within one Rels object. A short type such as "image"
    // gets the standard relationship namespace prefixed; a full URI starting with "http" is kept
    // as given.
    QString add(const QString &type, const QString &target, bool external = false)
    {
        const QString id = QStringLiteral("rId%1").arg(++m_count);
        const QString fullType = type.startsWith(u"http") ? type : QLatin1String(kRelNs) + type;
        m_xml += QStringLiteral("<Relationship Id=\"%1\" Type=\"%2\" Target=\"%3\"%4/>")
                     .arg(id, fullType, xmlEscape(target),
                          external ? QStringLiteral(" TargetMode=\"External\"") : QString());
        return id;
    }
    // Produces the complete .rels part. An object with nothing added yields an empty Relationships
    // element.
    QByteArray xml() const
    {
        return (QLatin1String(kXmlHead)
                + QStringLiteral("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">")
                + m_xml + QStringLiteral("</Relationships>\n"))
            .toUtf8();
    }

private:
    int m_count = 0;
    QString m_xml;
};

// A theme is required by the slide master; this one holds the least a reader expects.
QByteArray themeXml()
{
    // Twelve scheme colours are written as fixed sRGB values. The fill, line and effect styles
    // each appear three times in their lists, and fill and line use phClr so they take the colour
    // of whatever applies them.
    QString colors;
    const std::pair<const char *, const char *> scheme[] = {
        {"dk1", "000000"}, {"lt1", "FFFFFF"}, {"dk2", "1F497D"}, {"lt2", "EEECE1"}, {"accent1", "4F81BD"},
        {"accent2", "C0504D"}, {"accent3", "9BBB59"}, {"accent4", "8064A2"}, {"accent5", "4BACC6"},
        {"accent6", "F79646"}, {"hlink", "0000FF"}, {"folHlink", "800080"}};
    for (const auto &[name, value] : scheme)
        colors += QStringLiteral("<a:%1><a:srgbClr val=\"%2\"/></a:%1>").arg(QLatin1String(name), QLatin1String(value));
    const QString fill = QStringLiteral("<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>");
    const QString line = QStringLiteral("<a:ln w=\"9525\"><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill></a:ln>");
    const QString effect = QStringLiteral("<a:effectStyle><a:effectLst/></a:effectStyle>");
    return (QLatin1String(kXmlHead)
            + QStringLiteral("<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" name=\"Report\">"
                             "<a:themeElements><a:clrScheme name=\"Report\">%1</a:clrScheme>"
                             "<a:fontScheme name=\"Report\"><a:majorFont><a:latin typeface=\"Liberation Sans\"/><a:ea typeface=\"\"/>"
                             "<a:cs typeface=\"\"/></a:majorFont><a:minorFont><a:latin typeface=\"Liberation Sans\"/><a:ea typeface=\"\"/>"
                             "<a:cs typeface=\"\"/></a:minorFont></a:fontScheme>"
                             "<a:fmtScheme name=\"Report\"><a:fillStyleLst>%2%2%2</a:fillStyleLst>"
                             "<a:lnStyleLst>%3%3%3</a:lnStyleLst><a:effectStyleLst>%4%4%4</a:effectStyleLst>"
                             "<a:bgFillStyleLst>%2%2%2</a:bgFillStyleLst></a:fmtScheme></a:themeElements>"
                             "<a:objectDefaults/><a:extraClrSchemeLst/></a:theme>\n")
                  .arg(colors, fill, line, effect))
        .toUtf8();
}

// Slide programs show a link in the theme's link colour unless the link says to keep
// its text's colour; the report's links are in their text's colour.
const char *const kLinkKeepsTextColour =
    "<a:extLst><a:ext uri=\"{A12FA001-AC4F-418D-AE19-62706E023703}\"><ahyp:hlinkClr "
    "xmlns:ahyp=\"http://schemas.microsoft.com/office/drawing/2018/hyperlinkcolor\" val=\"tx\"/></a:ext></a:extLst>";

// A shape tree holding only the required group properties. The master, the layout and the slide
// written for a report without pages all use it.
const char *const kEmptyTree = "<p:cSld><p:spTree><p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/>"
                               "</p:nvGrpSpPr><p:grpSpPr/></p:spTree></p:cSld>";

// One instance writes all slides in turn. The media list, counter and type set belong to pptx()
// and last across slides, so picture names stay unique in the package and m_stored can reuse a
// picture on later slides. write() resets the per-slide state.
class SlideWriter
{
public:
    SlideWriter(const PreparedReport &report, const ExportOptions &options, const ChartDrawer *charts,
                std::vector<std::pair<QString, QByteArray>> &media, int &mediaCount, std::set<QString> &mediaTypes)
        : m_report(report), m_options(options), m_charts(charts), m_media(media), m_mediaCount(mediaCount),
          m_mediaTypes(mediaTypes)
    {
    }

    // The slide's XML and its relationships.
    std::pair<QByteArray, QByteArray> write(int pageIndex)
    {
        // The layout relationship is added first, so it is always rId1 on every slide.
        m_rels = Rels();
        m_rels.add(QStringLiteral("slideLayout"), QStringLiteral("../slideLayouts/slideLayout1.xml"));
        m_tree.clear();
        // Id 1 belongs to the tree's own group, and nvPr pre-increments, so the first shape gets
        // id 2.
        m_id = 1;
        // Items come in page order, which is drawing order. Any non-text item flushes the waiting
        // texts first, so the slide's stacking order follows the page.
        for (const PreparedItem &item : m_report.page(pageIndex).items) {
            if (!exportutil::keepItem(item, m_options.dataOnly))
                continue;
            if (item.kind == ItemKind::Text) {
                collectText(item);
                continue;
            }
            flushTexts();
            switch (item.kind) {
            // Texts never reach here; the case only makes the switch cover every kind.
            case ItemKind::Text: break;
            case ItemKind::Picture:
            case ItemKind::Chart: picture(item); break;
            case ItemKind::Line:
            case ItemKind::Shape: shape(item); break;
            }
        }
        flushTexts();
        const QString xml = QLatin1String(kXmlHead)
                            + QStringLiteral("<p:sld %1><p:cSld><p:spTree><p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/>"
                                             "<p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr>%2</p:grpSpPr>%3</p:spTree>"
                                             "</p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sld>\n")
                                  .arg(QLatin1String(kNs), xfrm(0, 0, 0, 0), m_tree);
        return {xml.toUtf8(), m_rels.xml()};
    }

private:
    // Builds the non-visual properties block. kind picks the element (nvSpPr, nvCxnSpPr, nvPicPr),
    // and the name repeats the id, e.g. "Text 5".
    QString nvPr(const QString &kind, const QString &name, const QString &inner)
    {
        return QStringLiteral("<p:nv%1Pr><p:cNvPr id=\"%2\" name=\"%3 %2\"/>%4<p:nvPr/></p:nv%1Pr>")
            .arg(kind).arg(++m_id).arg(name, inner);
    }

    // The connector's box is the line's bounding rectangle, and the direction is given by flips.
    // For example, (100,50)→(20,80) gives flipH, offset (20,50) and extent (80,30).
    void line(double x1, double y1, double x2, double y2, double width, const QColor &color)
    {
        QString flags;
        if (x2 < x1)
            flags += QStringLiteral(" flipH=\"1\"");
        if (y2 < y1)
            flags += QStringLiteral(" flipV=\"1\"");
        m_tree += QStringLiteral("<p:cxnSp>%1<p:spPr>%2<a:prstGeom prst=\"line\"><a:avLst/></a:prstGeom>%3</p:spPr></p:cxnSp>")
                      .arg(nvPr(QStringLiteral("CxnSp"), QStringLiteral("Line"), QStringLiteral("<p:cNvCxnSpPr/>")),
                           xfrm(std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1), std::abs(y2 - y1), flags),
                           lineXml(width, color));
    }

    // Returns an a:hlinkClick element to go inside run properties, or an empty string. Each call
    // adds a relationship to the current slide, even when it is for the same link.
    QString linkOf(const PreparedItem &item)
    {
        const Hyperlink *link = m_report.link(item);
        if (!link)
            return {};
        if (link->kind == Hyperlink::Kind::Url) {
            // safeLinkUrl decides which URLs survive; an empty result means the text gets no link.
            const QString url = safeLinkUrl(link->value);
            if (url.isEmpty())
                return {};
            return QStringLiteral("<a:hlinkClick r:id=\"%1\">%2</a:hlinkClick>")
                .arg(m_rels.add(QStringLiteral("hyperlink"), url, true), QLatin1String(kLinkKeepsTextColour));
        }
        if (link->kind == Hyperlink::Kind::Anchor) {
            const auto it = m_report.anchors().find(link->value);
            // An anchor that is unknown, or whose page is negative, leaves the text without a
            // link.
            if (it == m_report.anchors().end() || it->second.page < 0)
                return {};
            // Slide n's file is slide{n}.xml with n = page + 1, relative to the slides folder.
            return QStringLiteral("<a:hlinkClick r:id=\"%1\" action=\"ppaction://hlinksldjump\">%2</a:hlinkClick>")
                .arg(m_rels.add(QStringLiteral("slide"), QStringLiteral("slide%1.xml").arg(it->second.page + 1)),
                     QLatin1String(kLinkKeepsTextColour));
        }
        return {};
    }

    // Slide programs keep a heavy object per shape: a report page of table rows, written
    // as one text box per cell and four lines per cell frame, made LibreOffice take
    // minutes and gigabytes for a long report. So the texts that stand in a row (same
    // top, height, fill and font size, each on one line) share one text box whose tab
    // stops put each text where its cell has it, and frame lines that continue each
    // other are drawn as one line.
    struct Segment
    {
        // For a vertical segment, at is its x and from/to its y range. For a horizontal one, at is
        // its y and from/to its x range. color is kept as QRgb so that equal colours compare
        // equal.
        bool vertical;
        double at, from, to, width;
        QRgb color;
    };

    static const char *alignOf(HAlign a)
    {
        // Anything other than centre, right or block falls back to left.
        return a == HAlign::Center ? "ctr" : a == HAlign::Right ? "r" : a == HAlign::Block ? "just" : "l";
    }

    static const char *anchorOf(VAlign a)
    {
        return a == VAlign::Center ? "ctr" : a == VAlign::Bottom ? "b" : "t";
    }

    // sz is in hundredths of a point, so a font size of 10.5 gives 1050. The link element is
    // placed last, after fill and typeface, inside a:rPr.
    QString runProperties(const TextStyle &style, const QString &link) const
    {
        return QStringLiteral("<a:rPr lang=\"en-US\" sz=\"%1\" b=\"%2\" i=\"%3\"%4%5 dirty=\"0\">%6<a:latin typeface=\"%7\"/>%8</a:rPr>")
            .arg(qRound(style.font.size * 100))
            .arg(style.font.bold ? 1 : 0)
            .arg(style.font.italic ? 1 : 0)
            .arg(style.font.underline ? QStringLiteral(" u=\"sng\"") : QString(),
                 style.font.strikeOut ? QStringLiteral(" strike=\"sngStrike\"") : QString(), solidFill(style.font.color),
                 xmlEscape(layoutFamily(style.font.family)), link);
    }

    // The lines of a text as the slide shows them: a text that does not wrap is cut at
    // its box, as on the page; a slide would let it run on over its neighbours and off
    // the slide.
    static QStringList shownLines(const PreparedItem &item, const TextStyle &style)
    {
        // Each newline starts a paragraph. A non-wrapping line is cut to what fits in the box
        // width minus both gaps, times 0.97. For example, w 100 and gapX 4 leave 92 × 0.97 = 89.24
        // units.
        QStringList lines = item.text.split(u'\n');
        if (!style.wordWrap)
            for (QString &line : lines)
                line.truncate(fittingLength(line, style.font, (item.w - 2 * style.gapX) * 0.97));
        return lines;
    }

    // Whether a text shows on one line inside its box, so it can share a row's text box.
    bool oneLine(const PreparedItem &item, const TextStyle &style) const
    {
        // A box whose inner width is 1 unit or less never joins. A non-wrapping text always joins,
        // since shownLines cuts it to one line; a wrapping text joins only if it fits whole at the
        // reduced width.
        if (item.text.contains(u'\n') || item.w <= 2 * style.gapX + 1)
            return false;
        return !style.wordWrap
               || fittingLength(item.text, style.font, (item.w - 2 * style.gapX) * 0.97) >= item.text.size();
    }

    // Items without a box style, or whose fill has no brush, get no fill.
    QString fillOf(const PreparedItem &item) const
    {
        const BoxStyle *box = m_report.box(item);
        return box && box->fill.brush ? solidFill(box->fill.color) : QStringLiteral("<a:noFill/>");
    }

    // Texts wait until something else is drawn (or the slide ends), so those of a row
    // can be joined; frames wait with them.
    void collectText(const PreparedItem &item)
    {
        // Each visible side of the item's frame becomes a segment, e.g. the top edge is horizontal
        // at t from l to r. frameLines merges them when the texts are flushed.
        const TextStyle &style = m_report.textStyle(item.style);
        if (const BoxStyle *box = m_report.box(item)) {
            const Frame &f = box->frame;
            const double l = item.x, t = item.y, r = item.x + item.w, b = item.y + item.h;
            if (f.top.visible)
                m_segments.push_back({false, t, l, r, f.top.width, f.top.color.rgba()});
            if (f.bottom.visible)
                m_segments.push_back({false, b, l, r, f.bottom.width, f.bottom.color.rgba()});
            if (f.left.visible)
                m_segments.push_back({true, l, t, b, f.left.width, f.left.color.rgba()});
            if (f.right.visible)
                m_segments.push_back({true, r, t, b, f.right.width, f.right.color.rgba()});
        }
        const bool joinable = oneLine(item, style);
        // The key rounds y, height, gap and font size to hundredths and ends with the fill XML. An
        // example is "12000|2000|0|300|1000|<a:noFill/>". Texts differing in any part land in
        // different groups, and a non-joinable text gets an empty key.
        const QString key = joinable ? QStringLiteral("%1|%2|%3|%4|%5|%6")
                                           .arg(qRound(item.y * 100))
                                           .arg(qRound(item.h * 100))
                                           .arg(int(style.vAlign))
                                           .arg(qRound(style.gapY * 100))
                                           .arg(qRound(style.font.size * 100))
                                           .arg(fillOf(item))
                                     : QString();
        const QRectF area(item.x, item.y, item.w, item.h);
        if (joinable) {
            // Join the latest row of the same kind unless a text drawn after that row
            // began overlaps this one: it would then be drawn in another order.
            for (int g = int(m_groups.size()) - 1; g >= 0; --g) {
                // Groups are searched from the newest back. The search stops at the first one
                // holding a text that overlaps this one.
                if (m_groups[g].key == key) {
                    m_groups[g].items.push_back(&item);
                    return;
                }
                const auto &items = m_groups[g].items;
                if (std::any_of(items.begin(), items.end(), [&area](const PreparedItem *other) {
                        // The area is shrunk by half a unit on each side, so cells that merely
                        // share an edge do not count as overlapping.
                        return QRectF(other->x, other->y, other->w, other->h).intersects(area.adjusted(0.5, 0.5, -0.5, -0.5));
                    }))
                    break;
            }
        }
        // When nothing matches, a new group is appended, which keeps groups in drawing order.
        m_groups.push_back({key, {&item}});
    }

    // Where a text of a row stands on the slide: its shown line and the stretch it covers.
    struct Placed
    {
        const PreparedItem *item;
        QString text;
        double start, end;
    };

    Placed place(const PreparedItem &item) const
    {
        const TextStyle &style = m_report.textStyle(item.style);
        // Joinable texts have no newline, so the first shown line is the whole, possibly cut,
        // text.
        Placed p{&item, shownLines(item, style).constFirst(), item.x, item.x};
        // A little wider than measured, so a reader's own metrics cannot push a text
        // past the next one's tab stop.
        const double width = lineWidth(p.text, style.font) * 1.03;
        // With x 100, w 80, gapX 2 and width 30: right gives 148–178, centre gives 125–155, and
        // left gives 102–132.
        switch (style.hAlign) {
        case HAlign::Right: p.end = item.x + item.w - style.gapX; p.start = p.end - width; break;
        case HAlign::Center: p.start = item.x + (item.w - width) / 2; p.end = p.start + width; break;
        default: p.start = item.x + style.gapX; p.end = p.start + width; break;
        }
        return p;
    }

    void flushTexts()
    {
        // Groups are written in the order they were opened. A group with an empty key holds
        // exactly one text, which gets its own box.
        for (Group &group : m_groups) {
            if (group.key.isEmpty()) {
                textBox(*group.items.front());
                continue;
            }
            std::vector<Placed> placed;
            for (const PreparedItem *item : group.items)
                placed.push_back(place(*item));
            // Texts are ordered by where they start. Empty texts are ordered by their box's x, and
            // ties keep their collected order.
            std::stable_sort(placed.begin(), placed.end(), [](const Placed &a, const Placed &b) {
                return a.item->x + (a.text.isEmpty() ? 0 : a.start - a.item->x) < b.item->x + (b.text.isEmpty() ? 0 : b.start - b.item->x);
            });
            // A row breaks where a text would run into the next one, where a filled
            // row has a gap that one fill would cover, and after 32 texts (the most tab
            // stops a paragraph may have).
            const bool filled = group.key.endsWith(u"</a:solidFill>");
            // filled relies on the fill XML being the key's last field.
            std::vector<Placed> row;
            // The sentinels make sure the first text of a row never triggers a break.
            double textEnd = -1e9, boxEnd = -1e9;
            int texts = 0;
            for (const Placed &p : placed) {
                // A row breaks when a text would start less than 2 units after the previous text's
                // end (e.g. an end at 132 and a start at 133), when a row already has 32 texts, or
                // when a filled cell starts more than 1 unit right of the row's rightmost cell
                // edge.
                if (!row.empty()
                    && ((!p.text.isEmpty() && (p.start < textEnd + 2 || texts == kMostTabStops))
                        || (filled && p.item->x > boxEnd + 1))) {
                    rowBox(row);
                    row.clear();
                }
                if (row.empty()) {
                    textEnd = boxEnd = -1e9;
                    texts = 0;
                }
                row.push_back(p);
                if (!p.text.isEmpty()) {
                    textEnd = p.end;
                    ++texts;
                }
                // Empty texts still extend boxEnd, so empty filled cells keep a filled row from
                // breaking at them.
                boxEnd = std::max<double>(boxEnd, p.item->x + p.item->w);
            }
            // A group always has at least one text, so the last row is never empty.
            rowBox(row);
        }
        m_groups.clear();
        // Frames of the flushed texts are written after their boxes, so the lines sit above the
        // fills.
        frameLines();
    }

    // Gaps become the box insets, and each shown line becomes a paragraph. An empty line keeps
    // only its end-of-paragraph properties, which still set the line's font size.
    void textBox(const PreparedItem &item)
    {
        const TextStyle &style = m_report.textStyle(item.style);
        const QString spPr = xfrm(item.x, item.y, item.w, item.h) + QStringLiteral("<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom>")
                             + fillOf(item);
        const QString rPr = runProperties(style, linkOf(item));
        QString paragraphs;
        for (const QString &lineText : shownLines(item, style)) {
            paragraphs += QStringLiteral("<a:p><a:pPr algn=\"%1\"/>%2<a:endParaRPr lang=\"en-US\" sz=\"%3\" dirty=\"0\"/></a:p>")
                              .arg(QLatin1String(alignOf(style.hAlign)),
                                   lineText.isEmpty() ? QString()
                                                      : QStringLiteral("<a:r>%1<a:t>%2</a:t></a:r>").arg(rPr, xmlEscape(lineText)))
                              .arg(qRound(style.font.size * 100));
        }
        // noAutofit stops the reader from resizing the box; wrap none matches a text cut by
        // shownLines.
        m_tree += QStringLiteral("<p:sp>%1<p:spPr>%2</p:spPr><p:txBody><a:bodyPr wrap=\"%3\" lIns=\"%4\" tIns=\"%5\" rIns=\"%4\" "
                                 "bIns=\"%5\" anchor=\"%6\"><a:noAutofit/></a:bodyPr><a:lstStyle/>%7</p:txBody></p:sp>")
                      .arg(nvPr(QStringLiteral("Sp"), QStringLiteral("Text"), QStringLiteral("<p:cNvSpPr txBox=\"1\"/>")), spPr,
                           style.wordWrap ? QStringLiteral("square") : QStringLiteral("none"))
                      .arg(emu(style.gapX))
                      .arg(emu(style.gapY))
                      .arg(QLatin1String(anchorOf(style.vAlign)), paragraphs);
    }

    // One text box for texts side by side in a row: each text follows a tab whose stop
    // sits where the text starts (left), centres (centre) or ends (right) in its cell.
    void rowBox(const std::vector<Placed> &row)
    {
        // A lone text keeps its own insets and alignment in an ordinary box.
        if (row.size() == 1) {
            textBox(*row.front().item);
            return;
        }
        // The box spans from the leftmost to the rightmost cell. Top, height, vertical alignment,
        // gap and fill come from the first text, and the group key makes them equal for all.
        double left = row.front().item->x, right = left;
        for (const Placed &p : row) {
            left = std::min<double>(left, p.item->x);
            right = std::max<double>(right, p.item->x + p.item->w);
        }
        const PreparedItem &first = *row.front().item;
        const TextStyle &firstStyle = m_report.textStyle(first.style);
        QString tabs, runs;
        for (const Placed &p : row) {
            // Empty texts add neither tab nor run; they only widen the box.
            if (p.text.isEmpty())
                continue;
            const TextStyle &style = m_report.textStyle(p.item->style);
            const char *align = style.hAlign == HAlign::Right ? "r" : style.hAlign == HAlign::Center ? "ctr" : "l";
            // Tab positions are measured from the box's left edge, with zero side insets. For
            // example, left 100 and a right-aligned text ending at 178 give a stop at 78 units,
            // i.e. 742950 EMU.
            const double stop = style.hAlign == HAlign::Right ? p.end : style.hAlign == HAlign::Center ? (p.start + p.end) / 2 : p.start;
            tabs += QStringLiteral("<a:tab pos=\"%1\" algn=\"%2\"/>").arg(emu(stop - left)).arg(QLatin1String(align));
            // The tab run carries no link, so only the text itself is clickable.
            runs += QStringLiteral("<a:r>%1<a:t>\t</a:t></a:r><a:r>%2<a:t>%3</a:t></a:r>")
                        .arg(runProperties(style, {}), runProperties(style, linkOf(*p.item)), xmlEscape(p.text));
        }
        const QString spPr = xfrm(left, first.y, right - left, first.h)
                             + QStringLiteral("<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom>") + fillOf(first);
        m_tree += QStringLiteral("<p:sp>%1<p:spPr>%2</p:spPr><p:txBody><a:bodyPr wrap=\"none\" lIns=\"0\" tIns=\"%3\" rIns=\"0\" "
                                 "bIns=\"%3\" anchor=\"%4\"><a:noAutofit/></a:bodyPr><a:lstStyle/><a:p><a:pPr algn=\"l\">"
                                 "<a:tabLst>%5</a:tabLst></a:pPr>%6<a:endParaRPr lang=\"en-US\" sz=\"%7\" dirty=\"0\"/></a:p>"
                                 "</p:txBody></p:sp>")
                      .arg(nvPr(QStringLiteral("Sp"), QStringLiteral("Text"), QStringLiteral("<p:cNvSpPr txBox=\"1\"/>")), spPr)
                      .arg(emu(firstStyle.gapY))
                      .arg(QLatin1String(anchorOf(firstStyle.vAlign)), tabs, runs)
                      .arg(qRound(firstStyle.font.size * 100));
    }

    // Frame lines of neighbouring cells continue each other or lie on each other: each
    // stretch of one width and colour is drawn once, and all stretches of one width and
    // colour are one shape, a path of separate strokes.
    void frameLines()
    {
        // Sorting by width, colour, orientation, position (to hundredths) and start puts mergeable
        // segments next to each other, and all segments of one width and colour in one run.
        std::sort(m_segments.begin(), m_segments.end(), [](const Segment &a, const Segment &b) {
            return std::tuple(a.width, a.color, a.vertical, qRound(a.at * 100), a.from)
                   < std::tuple(b.width, b.color, b.vertical, qRound(b.at * 100), b.from);
        });
        std::vector<Segment> strokes;
        // One stroke becomes a plain connector line; several become a single path shape.
        auto draw = [this, &strokes] {
            if (strokes.size() == 1) {
                const Segment &s = strokes.front();
                if (s.vertical)
                    line(s.at, s.from, s.at, s.to, s.width, QColor::fromRgba(s.color));
                else
                    line(s.from, s.at, s.to, s.at, s.width, QColor::fromRgba(s.color));
            } else if (!strokes.empty()) {
                path(strokes);
            }
            strokes.clear();
        };
        for (size_t i = 0; i < m_segments.size();) {
            Segment s = m_segments[i];
            size_t j = i + 1;
            // Segments merge while orientation, position, width and colour match and the next one
            // starts at most 0.5 unit after the current end. So 0–100 and 100.4–150 merge, and
            // overlapping duplicates from shared cell edges collapse.
            for (; j < m_segments.size(); ++j) {
                const Segment &n = m_segments[j];
                if (n.vertical != s.vertical || qRound(n.at * 100) != qRound(s.at * 100) || n.width != s.width
                    || n.color != s.color || n.from > s.to + 0.5)
                    break;
                s.to = std::max(s.to, n.to);
            }
            // A change of width or colour writes the strokes gathered so far before starting a new
            // shape.
            if (!strokes.empty() && (strokes.front().width != s.width || strokes.front().color != s.color))
                draw();
            strokes.push_back(s);
            i = j;
        }
        draw();
        m_segments.clear();
    }

    // Straight strokes of one width and colour as one shape.
    void path(const std::vector<Segment> &strokes)
    {
        // The shape's box is the bounding rectangle of all its strokes.
        double left = 1e12, top = 1e12, right = -1e12, bottom = -1e12;
        for (const Segment &s : strokes) {
            const QRectF r = s.vertical ? QRectF(QPointF(s.at, s.from), QPointF(s.at, s.to)) : QRectF(QPointF(s.from, s.at), QPointF(s.to, s.at));
            left = std::min(left, r.left());
            top = std::min(top, r.top());
            right = std::max(right, r.right());
            bottom = std::max(bottom, r.bottom());
        }
        // A path needs an area to be scaled into, even when all its strokes lie on one line.
        const qint64 w = std::max<qint64>(1, emu(right - left)), h = std::max<qint64>(1, emu(bottom - top));
        QString moves;
        // Width and height are at least 1 EMU; strokes all on one horizontal line would otherwise
        // give height 0. Points are clamped to that size so rounding cannot put them outside the
        // path.
        auto point = [&](double x, double y) {
            return QStringLiteral("<a:pt x=\"%1\" y=\"%2\"/>").arg(std::min(w, emu(x - left))).arg(std::min(h, emu(y - top)));
        };
        for (const Segment &s : strokes) {
            const bool v = s.vertical;
            moves += QStringLiteral("<a:moveTo>%1</a:moveTo><a:lnTo>%2</a:lnTo>")
                         .arg(v ? point(s.at, s.from) : point(s.from, s.at), v ? point(s.at, s.to) : point(s.to, s.at));
        }
        // The path's w and h equal the shape's extent, so path coordinates are EMU offsets from
        // the box's corner.
        m_tree += QStringLiteral("<p:sp>%1<p:spPr><a:xfrm><a:off x=\"%2\" y=\"%3\"/><a:ext cx=\"%4\" cy=\"%5\"/></a:xfrm>"
                                 "<a:custGeom><a:avLst/><a:gdLst/><a:ahLst/><a:cxnLst/><a:rect l=\"0\" t=\"0\" r=\"r\" b=\"b\"/>"
                                 "<a:pathLst><a:path w=\"%4\" h=\"%5\" fill=\"none\">%6</a:path></a:pathLst></a:custGeom>"
                                 "<a:noFill/>%7</p:spPr></p:sp>")
                      .arg(nvPr(QStringLiteral("Sp"), QStringLiteral("Frame"), QStringLiteral("<p:cNvSpPr/>")))
                      .arg(emu(left))
                      .arg(emu(top))
                      .arg(w)
                      .arg(h)
                      .arg(moves, lineXml(strokes.front().width, QColor::fromRgba(strokes.front().color)));
    }

    void picture(const PreparedItem &item)
    {
        // The pictures option only suppresses Picture items; charts are still written.
        if (item.kind == ItemKind::Picture && !m_options.pictures)
            return;
        QString mime, extension;
        const QByteArray bytes = exportutil::itemPicture(m_report, item, m_charts, m_options.pictureType, &mime, &extension);
        // Items for which no picture bytes come back are left out.
        if (bytes.isEmpty())
            return;
        // A picture that stands on many slides (the header's logo) is stored once.
        QString &name = m_stored[bytes];
        if (name.isEmpty()) {
            // The counter is shared by the whole package, giving image1, image2, … with the
            // format's extension.
            name = QStringLiteral("image%1.%2").arg(++m_mediaCount).arg(extension);
            m_media.emplace_back(QStringLiteral("ppt/media/") + name, bytes);
            // The "extension|mime" entry is split again in pptx() into a Default content type.
            m_mediaTypes.insert(extension + u'|' + mime);
        }
        // Every use adds its own relationship on the current slide, even for a stored picture.
        const QString id = m_rels.add(QStringLiteral("image"), QStringLiteral("../media/") + name);
        m_tree += QStringLiteral("<p:pic>%1<p:blipFill><a:blip r:embed=\"%2\"/><a:stretch><a:fillRect/></a:stretch></p:blipFill>"
                                 "<p:spPr>%3<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr></p:pic>")
                      .arg(nvPr(QStringLiteral("Pic"), QStringLiteral("Picture"),
                                QStringLiteral("<p:cNvPicPr><a:picLocks noChangeAspect=\"1\"/></p:cNvPicPr>")),
                           id, xfrm(item.x, item.y, item.w, item.h));
    }

    void shape(const PreparedItem &item)
    {
        // A line-style shape runs from the top-left to the bottom-right corner when diagonal.
        // Otherwise it runs along the top edge if the item is at least as wide as tall, or down
        // the left edge if not.
        const ShapeStyle &s = m_report.shape(item.style);
        if (s.isLine) {
            if (s.diagonal)
                line(item.x, item.y, item.x + item.w, item.y + item.h, s.lineWidth, s.lineColor);
            else if (item.w >= item.h)
                line(item.x, item.y, item.x + item.w, item.y, s.lineWidth, s.lineColor);
            else
                line(item.x, item.y, item.x, item.y + item.h, s.lineWidth, s.lineColor);
            return;
        }
        const char *geometry = "rect";
        switch (s.shape) {
        case ShapeKind::RoundRectangle: geometry = "roundRect"; break;
        case ShapeKind::Ellipse: geometry = "ellipse"; break;
        case ShapeKind::Triangle: geometry = "triangle"; break;
        case ShapeKind::Diamond: geometry = "diamond"; break;
        case ShapeKind::Rectangle: break;
        }
        // A line width of 0 or less writes an a:ln with noFill, so no outline is drawn.
        m_tree += QStringLiteral("<p:sp>%1<p:spPr>%2<a:prstGeom prst=\"%3\"><a:avLst/></a:prstGeom>%4%5</p:spPr></p:sp>")
                      .arg(nvPr(QStringLiteral("Sp"), QStringLiteral("Shape"), QStringLiteral("<p:cNvSpPr/>")),
                           xfrm(item.x, item.y, item.w, item.h), QLatin1String(geometry),
                           s.fill.brush ? solidFill(s.fill.color) : QStringLiteral("<a:noFill/>"),
                           s.lineWidth > 0 ? lineXml(s.lineWidth, s.lineColor) : QStringLiteral("<a:ln><a:noFill/></a:ln>"));
    }

    const PreparedReport &m_report;
    const ExportOptions &m_options;
    const ChartDrawer *m_charts;
    std::vector<std::pair<QString, QByteArray>> &m_media;
    int &m_mediaCount;
    std::set<QString> &m_mediaTypes;
    QHash<QByteArray, QString> m_stored; // a picture's bytes to its file in the package
    Rels m_rels;
    // The XML of the current slide's shapes, in drawing order.
    QString m_tree;
    int m_id = 1;
    struct Group
    {
        QString key;   // empty: the text keeps a box of its own
        std::vector<const PreparedItem *> items;
    };
    std::vector<Group> m_groups;
    std::vector<Segment> m_segments;
};

} // namespace

// Builds the whole package in memory, writes it to path, and returns a list holding only path. The
// slide size comes from the first page, or from fixed defaults when the report has no pages.
QStringList pptx(const PreparedReport &report, const ExportOptions &options, const QString &path, const ChartDrawer *charts)
{
    ZipPackage zip;
    // The parts every package needs come first; the slides and their media follow.
    const double width = report.pageCount() ? report.page(0).width : 794;
    const double height = report.pageCount() ? report.page(0).height : 1123;
    // At least one slide is declared, matching the single empty slide written for a report without
    // pages.
    const int slides = std::max(1, report.pageCount());

    std::vector<std::pair<QByteArray, QByteArray>> slideParts;
    int mediaCount = 0;
    std::set<QString> mediaTypes;
    std::vector<std::pair<QString, QByteArray>> media;
    {
        // The writer fills media, mediaCount and mediaTypes while writing the slides; they are
        // used only after this block.
        SlideWriter writer(report, options, charts, media, mediaCount, mediaTypes);
        for (int p = 0; p < report.pageCount(); ++p)
            slideParts.push_back(writer.write(p));
    }
    if (slideParts.empty()) {   // a report without pages still opens: one empty slide
        Rels rels;
        rels.add(QStringLiteral("slideLayout"), QStringLiteral("../slideLayouts/slideLayout1.xml"));
        slideParts.emplace_back(
            (QLatin1String(kXmlHead) + QStringLiteral("<p:sld %1>%2<p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sld>\n")
                                           .arg(QLatin1String(kNs), QLatin1String(kEmptyTree)))
                .toUtf8(),
            rels.xml());
    }

    // Default entries cover .rels, .xml and each picture extension. Every fixed part and every
    // slide then gets an Override.
    QString types = QStringLiteral("<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                                   "<Default Extension=\"xml\" ContentType=\"application/xml\"/>");
    for (const QString &t : mediaTypes)
        types += QStringLiteral("<Default Extension=\"%1\" ContentType=\"%2\"/>").arg(t.section(u'|', 0, 0), t.section(u'|', 1));
    auto override = [&types](const QString &part, const QString &type) {
        types += QStringLiteral("<Override PartName=\"%1\" ContentType=\"application/vnd.openxmlformats-%2+xml\"/>").arg(part, type);
    };
    override(QStringLiteral("/ppt/presentation.xml"), QStringLiteral("officedocument.presentationml.presentation.main"));
    override(QStringLiteral("/ppt/slideMasters/slideMaster1.xml"), QStringLiteral("officedocument.presentationml.slideMaster"));
    override(QStringLiteral("/ppt/slideLayouts/slideLayout1.xml"), QStringLiteral("officedocument.presentationml.slideLayout"));
    override(QStringLiteral("/ppt/theme/theme1.xml"), QStringLiteral("officedocument.theme"));
    override(QStringLiteral("/docProps/core.xml"), QStringLiteral("package.core-properties"));
    // slides equals the number of slide parts, so every override has a part in the zip.
    for (int s = 1; s <= slides; ++s)
        override(QStringLiteral("/ppt/slides/slide%1.xml").arg(s), QStringLiteral("officedocument.presentationml.slide"));
    zip.add(QStringLiteral("[Content_Types].xml"),
            (QLatin1String(kXmlHead)
             + QStringLiteral("<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">%1</Types>\n").arg(types))
                .toUtf8());

    // The package root points at the presentation and the core properties.
    Rels root;
    root.add(QStringLiteral("officeDocument"), QStringLiteral("ppt/presentation.xml"));
    root.add(QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties"), QStringLiteral("docProps/core.xml"));
    zip.add(QStringLiteral("_rels/.rels"), root.xml());
    zip.add(QStringLiteral("docProps/core.xml"),
            (QLatin1String(kXmlHead)
             + QStringLiteral("<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
                              "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>%1</dc:title><dc:creator>%2</dc:creator>"
                              "</cp:coreProperties>\n")
                   .arg(xmlEscape(options.title), xmlEscape(options.creator)))
                .toUtf8());

    // The presentation: the master first, then the slides, then the theme.
    Rels presRels;
    // Relationship ids follow call order: the master is rId1, slides are rId2 onwards, and the
    // theme comes last.
    const QString masterId = presRels.add(QStringLiteral("slideMaster"), QStringLiteral("slideMasters/slideMaster1.xml"));
    QString slideIds;
    // Slide s gets id 255 + s, so 256, 257, …
    for (int s = 1; s <= slides; ++s)
        slideIds += QStringLiteral("<p:sldId id=\"%1\" r:id=\"%2\"/>")
                        .arg(255 + s)
                        .arg(presRels.add(QStringLiteral("slide"), QStringLiteral("slides/slide%1.xml").arg(s)));
    presRels.add(QStringLiteral("theme"), QStringLiteral("theme/theme1.xml"));
    // Slide sides lie between one inch and 56 inches.
    const qint64 cx = std::clamp<qint64>(emu(width), 914400, 51206400), cy = std::clamp<qint64>(emu(height), 914400, 51206400);
    // cx and cy come from clamping the first page's size. For example, 794 units give 7562850 EMU,
    // within range. The notes size reuses the two values swapped.
    zip.add(QStringLiteral("ppt/presentation.xml"),
            (QLatin1String(kXmlHead)
             + QStringLiteral("<p:presentation %1><p:sldMasterIdLst><p:sldMasterId id=\"2147483648\" r:id=\"%2\"/></p:sldMasterIdLst>"
                              "<p:sldIdLst>%3</p:sldIdLst><p:sldSz cx=\"%4\" cy=\"%5\"/><p:notesSz cx=\"%5\" cy=\"%4\"/>"
                              "</p:presentation>\n")
                   .arg(QLatin1String(kNs), masterId, slideIds)
                   .arg(cx)
                   .arg(cy))
                .toUtf8());
    zip.add(QStringLiteral("ppt/_rels/presentation.xml.rels"), presRels.xml());

    Rels masterRels;
    const QString layoutId = masterRels.add(QStringLiteral("slideLayout"), QStringLiteral("../slideLayouts/slideLayout1.xml"));
    masterRels.add(QStringLiteral("theme"), QStringLiteral("../theme/theme1.xml"));
    zip.add(QStringLiteral("ppt/slideMasters/slideMaster1.xml"),
            (QLatin1String(kXmlHead)
             + QStringLiteral("<p:sldMaster %1>%2<p:clrMap bg1=\"lt1\" tx1=\"dk1\" bg2=\"lt2\" tx2=\"dk2\" accent1=\"accent1\" "
                              "accent2=\"accent2\" accent3=\"accent3\" accent4=\"accent4\" accent5=\"accent5\" accent6=\"accent6\" "
                              "hlink=\"hlink\" folHlink=\"folHlink\"/><p:sldLayoutIdLst><p:sldLayoutId id=\"2147483649\" r:id=\"%3\"/>"
                              "</p:sldLayoutIdLst></p:sldMaster>\n")
                   .arg(QLatin1String(kNs), QLatin1String(kEmptyTree), layoutId))
                .toUtf8());
    zip.add(QStringLiteral("ppt/slideMasters/_rels/slideMaster1.xml.rels"), masterRels.xml());
    Rels layoutRels;
    layoutRels.add(QStringLiteral("slideMaster"), QStringLiteral("../slideMasters/slideMaster1.xml"));
    zip.add(QStringLiteral("ppt/slideLayouts/slideLayout1.xml"),
            (QLatin1String(kXmlHead)
             + QStringLiteral("<p:sldLayout %1 type=\"blank\" preserve=\"1\">%2<p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr>"
                              "</p:sldLayout>\n")
                   .arg(QLatin1String(kNs), QLatin1String(kEmptyTree)))
                .toUtf8());
    zip.add(QStringLiteral("ppt/slideLayouts/_rels/slideLayout1.xml.rels"), layoutRels.xml());
    zip.add(QStringLiteral("ppt/theme/theme1.xml"), themeXml());
    // Slide parts are numbered from 1 in page order, matching the overrides and the presentation's
    // relationships.
    for (size_t s = 0; s < slideParts.size(); ++s) {
        zip.add(QStringLiteral("ppt/slides/slide%1.xml").arg(s + 1), slideParts[s].first);
        zip.add(QStringLiteral("ppt/slides/_rels/slide%1.xml.rels").arg(s + 1), slideParts[s].second);
    }
    // The media bytes are moved into the zip; media is not read again.
    for (auto &[name, bytes] : media)
        zip.add(name, std::move(bytes));
    exportutil::writeFile(path, zip.build());
    return {path};
}

} // namespace ovl::report::writers
