#pragma once
// Prepared pages: what a prepared report looks like, as a compact display list. The
// preview, printing and every export read this; nothing prepares again to print or
// export.
//
// Walking it (an exporter):
//   for (int p = 0; p < report.pageCount(); ++p) {
//       const PreparedPage &page = report.page(p);       // size in report units
//       for (const PreparedItem &item : page.items) {      // in drawing order
//           item.rect();                                   // on the page, units
//           item.band;                                     // PageHeader/Footer: skip for "data only"
//           switch (item.kind) {
//           case ItemKind::Text:    item.text, report.textStyle(item.style), report.box(item.box),
//                                   report.runs(item) (bold/italic/colour runs of HTML memos),
//                                   report.link(item) (URL or anchor)
//           case ItemKind::Picture: report.image(item.resource) (+ item.style as PictureStyle index)
//           case ItemKind::Line, ItemKind::Shape: report.shape(item.style)
//           case ItemKind::Chart:   report.chart(item.resource); draw with chart_painter.h
//           }
//       }
//   }
// A Text item holds exactly the text of its fragment: a memo split over two pages
// gives two items whose texts joined are the memo's text. Line breaks inside an item
// come from word wrap at the item's width less its gaps (see memo_text.h layoutText),
// which gives the same lines on every device.
#include "reports/engine/report_charts.h"
#include "reports/engine/report_model.h"

#include <QImage>
#include <QRectF>
#include <QString>
#include <map>
#include <memory>
#include <vector>

namespace ovl::report {

enum class ItemKind : quint8 { Text, Picture, Line, Shape, Chart };

struct TextStyle
{
    FontSpec font;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    bool wordWrap = true;
    double gapX = 2, gapY = 1;
    bool operator==(const TextStyle &) const = default;
};

struct BoxStyle
{
    Frame frame;
    Fill fill;
    bool operator==(const BoxStyle &) const = default;
};

// Lines, shapes and the placement of pictures.
struct ShapeStyle
{
    ShapeKind shape = ShapeKind::Rectangle;
    bool isLine = false;
    bool diagonal = false;
    QColor lineColor = Qt::black;
    double lineWidth = 1;
    Fill fill;
    // pictures
    bool stretched = true, keepAspectRatio = true, center = false, transparent = true;
    bool operator==(const ShapeStyle &) const = default;
};

// A stretch of an HTML memo's text with its own look; the rest uses the item's font.
struct TextRun
{
    int start = 0, length = 0;
    bool bold = false, italic = false, underline = false, strikeOut = false;
    QColor color;   // invalid: the font's colour
    bool operator==(const TextRun &) const = default;
};

struct PreparedItem
{
    ItemKind kind = ItemKind::Text;
    BandKind band = BandKind::MasterData;   // the kind of band it was printed by
    float x = 0, y = 0, w = 0, h = 0;
    qint32 style = -1;      // TextStyle (Text), ShapeStyle (Line, Shape, Picture)
    qint32 box = -1;        // BoxStyle (Text); -1 none
    qint32 resource = -1;   // image (Picture), chart (Chart), runs (Text with HTML); -1 none
    qint32 link = -1;       // Hyperlink; -1 none
    QString text;

    QRectF rect() const { return QRectF(x, y, w, h); }
};

struct PreparedPage
{
    double width = 0, height = 0;   // report units
    std::vector<PreparedItem> items;
};

struct AnchorTarget
{
    int page = -1;   // index, from 0
    double y = 0;
};

class PreparedReport
{
public:
    int pageCount() const { return int(m_pages.size()); }
    const PreparedPage &page(int index) const { return m_pages.at(size_t(index)); }

    const TextStyle &textStyle(int index) const { return m_textStyles.at(size_t(index)); }
    const BoxStyle *box(const PreparedItem &item) const { return item.box < 0 ? nullptr : &m_boxes.at(size_t(item.box)); }
    const ShapeStyle &shape(int index) const { return m_shapes.at(size_t(index)); }
    const QImage &image(int index) const { return m_images.at(size_t(index)); }
    const ChartSpec &chart(int index) const { return *m_charts.at(size_t(index)); }
    const std::vector<TextRun> *runs(const PreparedItem &item) const
    {
        return item.kind == ItemKind::Text && item.resource >= 0 ? &m_runs.at(size_t(item.resource)) : nullptr;
    }
    const Hyperlink *link(const PreparedItem &item) const { return item.link < 0 ? nullptr : &m_links.at(size_t(item.link)); }

    // Where each named anchor was printed (its first print).
    const std::map<QString, AnchorTarget> &anchors() const { return m_anchors; }

    // Building (layout.cpp): styles are shared, so a long table costs one style per look.
    PreparedPage &addPage(double width, double height);
    PreparedPage &lastPage() { return m_pages.back(); }
    int internTextStyle(const TextStyle &style);
    int internBox(const BoxStyle &box);
    int internShape(const ShapeStyle &shape);
    int internImage(const QImage &image);
    int internChart(const ChartSpec &chart);
    int addRuns(std::vector<TextRun> runs);
    int internLink(const Hyperlink &link);
    void setAnchor(const QString &name, AnchorTarget target);
    // Drops the pages from `count` on, with the anchors printed on them.
    void truncatePages(int count);

    // Rough bytes held, for the memory limit and the benchmark.
    qint64 approximateBytes() const;

private:
    std::vector<PreparedPage> m_pages;
    std::vector<TextStyle> m_textStyles;
    std::vector<BoxStyle> m_boxes;
    std::vector<ShapeStyle> m_shapes;
    std::vector<QImage> m_images;
    std::vector<std::shared_ptr<const ChartSpec>> m_charts;
    std::vector<std::vector<TextRun>> m_runs;
    std::vector<Hyperlink> m_links;
    std::map<QString, AnchorTarget> m_anchors;
    // last-used caches: consecutive items mostly repeat the previous look
    int m_lastText = -1, m_lastBox = -1;
};

} // namespace ovl::report
