/*
 * Lays a table out on pages in device pixels and draws it through a QPainter. The constructor
 * measures the device, works out the body rectangle left after the margins and the header and
 * footer bands, sizes the columns and picks a scale. Callers then feed rows to addRow and end with
 * finish. startPage opens each page and draws its marks, plus the header row on page 1 or when
 * repeatHeader is set. addRow starts a new page when a row would overflow the body, and pages
 * outside the chosen range are laid out but not drawn.
 */
#include "views/table_paginator.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>

namespace ovl {

QPageLayout TablePageSetup::pageLayout() const
{
    // The paginator draws the margins itself: the device gets none of its own.
    return QPageLayout(pageSize, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
}

namespace {

// Maps the borderStyle number to a pen style, and any value outside 1 to 5 draws solid. drawRow
// skips the border outright at 5.
Qt::PenStyle penStyle(int border)
{
    switch (border) {
    case 1:
        return Qt::DashLine;
    case 2:
        return Qt::DotLine;
    case 3:
        return Qt::DashDotLine;
    case 4:
        return Qt::DashDotDotLine;
    case 5:
        return Qt::NoPen;
    default:
        return Qt::SolidLine;
    }
}

// Relies on the enum order: the top places are 1 to 3 and the bottom places 4 to 6, so a range
// test tells top from bottom and ppNone is neither.
bool atTop(int position) { return position >= ppTopLeft && position <= ppTopCenter; }
bool atBottom(int position) { return position >= ppBottomLeft && position <= ppBottomCenter; }

} // namespace

TablePaginator::TablePaginator(QPaintDevice *device, QPainter *painter, TablePageSetup setup, QStringList headers,
                               const std::vector<QStringList> &sample, std::vector<int> gridWidths)
    : m_device(device), m_paged(dynamic_cast<QPagedPaintDevice *>(device)), m_painter(painter),
      m_setup(std::move(setup)), m_headers(std::move(headers))
{
    // Logical dots per inch divided by 25.4 gives pixels per millimetre: about 3.78 for a 96-dpi
    // image, about 47.2 for a 1200-dpi printer.
    m_dpmm = device->logicalDpiY() / 25.4;
    // A font given in screen pixels (a widget's) is taken at its size on screen.
    if (m_setup.font.pointSizeF() <= 0 && m_setup.font.pixelSize() > 0)
        m_setup.font.setPointSizeF(m_setup.font.pixelSize() * 0.75);
    const QFontMetricsF fm(m_setup.font, device);
    QFont bold = m_setup.font;
    bold.setBold(true);
    const QFontMetricsF fmBold(bold, device);
    m_lineHeight = fm.lineSpacing();
    // Padding inside each cell on every side: 0.7 mm, never under one pixel.
    m_pad = std::max(1.0, 0.7 * m_dpmm);

    const QRectF page(0, 0, device->width(), device->height());
    // A header band is reserved when any one of the four marks sits at the top.
    const bool top = atTop(m_setup.titlePosition) || atTop(m_setup.datePosition) || atTop(m_setup.timePosition) ||
                     atTop(m_setup.pageNumberPosition);
    const bool bottom = atBottom(m_setup.titlePosition) || atBottom(m_setup.datePosition) ||
                        atBottom(m_setup.timePosition) || atBottom(m_setup.pageNumberPosition) ||
                        (m_setup.titleInFooter && !m_setup.title.isEmpty());
    const double mm = m_dpmm / 10;   // device pixels per tenth of a millimetre
    double topEdge = m_setup.topMargin * mm;
    double bottomEdge = page.height() - m_setup.bottomMargin * mm;
    // At 3.78 px/mm, topMargin 100 (10 mm) gives 37.8 px, and the header band adds one line plus
    // titleSpacing 100, another 37.8 px.
    if (top)
        topEdge += m_lineHeight + m_setup.titleSpacing * mm;
    if (bottom)
        bottomEdge -= m_lineHeight + 2 * mm * 10;
    // The body is kept at least three lines tall even when the margins and bands leave less room,
    // so its bottom may then run past the page.
    m_body = QRectF(QPointF(m_setup.leftMargin * mm, topEdge),
                    QPointF(page.width() - m_setup.rightMargin * mm, std::max(topEdge + m_lineHeight * 3, bottomEdge)));

    // Column widths: the contents of the header and the first rows, or the grid's.
    const int n = int(m_headers.size());
    m_widths.assign(size_t(n), 0);
    // Grid widths are used only with autoSizeColumns off and exactly one width per header,
    // otherwise the columns are sized from the text.
    const bool fromGrid = !m_setup.autoSizeColumns && int(gridWidths.size()) == n;
    for (int c = 0; c < n; ++c) {
        if (fromGrid) {
            // Screen pixels at 96 per inch are turned into millimetres, then into device pixels.
            // For example, 96 px is 25.4 mm, which is about 1200 px on a 1200-dpi printer.
            m_widths[size_t(c)] = gridWidths[size_t(c)] * 25.4 / 96 * m_dpmm;
            continue;
        }
        // Widest line of a possibly multi-line text, measuring at most the first 200 characters of
        // each line.
        auto widest = [](const QFontMetricsF &m, const QString &text) {
            double w = 0;
            for (const QString &line : text.split(QLatin1Char('\n')))
                w = std::max(w, m.horizontalAdvance(line.left(200)));
            return w;
        };
        double w = widest(fmBold, m_headers[c]);
        for (const QStringList &row : sample)
            if (c < row.size())
                w = std::max(w, widest(fm, row[c]));
        // A column a little wider than its widest text: the text is drawn scaled to the
        // page, where rounding of the glyph positions can make it a fraction wider than
        // measured, and a text that just fits would lose its last letter to a wrap.
        // One very long cell must not push every other column off the page.
        m_widths[size_t(c)] = std::min(w * 1.02 + 2 * m_pad + fm.averageCharWidth(),
                                       std::max(m_body.width() * 0.45, 20 * m_dpmm));
    }
    const double spacing = m_setup.columnSpacing * mm;
    // Spacing is counted only between columns: n columns have n-1 gaps, and std::max keeps a table
    // without columns at zero.
    m_tableWidth = spacing * std::max(0, n - 1);
    for (double w : m_widths)
        m_tableWidth += w;
    // Body width over table width. With a body of 1000 px and a table of 1250 px, fit is 0.8:
    // fitShrink and fitAlways draw at 0.8 and fitGrow at 1. A table of 500 px gives 2.0 for
    // fitGrow and fitAlways. A table of width 0 gets 1.
    const double fit = m_tableWidth > 0 ? m_body.width() / m_tableWidth : 1;
    switch (m_setup.fitToPage) {
    case fitGrow:
        m_scale = std::max(1.0, fit);
        break;
    case fitShrink:
        m_scale = std::min(1.0, fit);
        break;
    case fitAlways:
        m_scale = fit;
        break;
    // fitNever, and any other value, draws at natural size.
    default:
        m_scale = 1;
    }
    // A body of zero or negative width, as with margins wider than the page, would give a scale
    // that is zero or below.
    if (m_scale <= 0)
        m_scale = 1;
    // Measured last because rowHeight needs both the column widths and the scale.
    m_headerHeight = rowHeight(m_headers, true);
}

// Height in table units: one line, or with autoSizeRows the tallest wrapped cell, plus padding
// above and below and the row spacing.
double TablePaginator::rowHeight(const QStringList &cells, bool header) const
{
    const double spacing = m_setup.rowSpacing * m_dpmm / 10;
    double h = m_lineHeight;
    if (m_setup.autoSizeRows) {
        QFont f = m_setup.font;
        f.setBold(header);
        const QFontMetricsF fm(f, m_device);
        // Cells beyond the column count are ignored.
        for (int c = 0; c < int(m_widths.size()) && c < cells.size(); ++c) {
            if (cells[c].isEmpty())
                continue;
            const double inner = std::max(1.0, m_widths[size_t(c)] - 2 * m_pad);
            // A one-line cell that fits its inner width keeps the single line height, which skips
            // the wrapped measurement.
            if (!cells[c].contains(QLatin1Char('\n')) && fm.horizontalAdvance(cells[c]) <= inner)
                continue;
            // Uses the same wrap flags as drawRow's drawText, so the measured height matches the
            // drawn text.
            h = std::max(h, fm.boundingRect(QRectF(0, 0, inner, 1e7), Qt::TextWordWrap | Qt::TextWrapAnywhere,
                                            cells[c])
                                .height());
        }
    }
    // A row never needs more than one page.
    return std::min(h + 2 * m_pad + spacing, m_body.height() / m_scale * 0.9);
}

// A null painter only counts pages. A lastPage of 0 or less leaves the range open at the end.
bool TablePaginator::pageShown() const
{
    return m_painter && m_page >= m_firstPage && (m_lastPage <= 0 || m_page <= m_lastPage);
}

void TablePaginator::drawMarks()
{
    if (!pageShown())
        return;
    // The default locale gives the short date and time formats, and dateFormat, when set, replaces
    // only the date's.
    const QLocale locale;
    const QString date = m_setup.dateFormat.isEmpty() ? locale.toString(m_setup.printedAt.date(), QLocale::ShortFormat)
                                                      : m_setup.printedAt.date().toString(m_setup.dateFormat);
    const QString time = locale.toString(m_setup.printedAt.time(), QLocale::ShortFormat);
    QString number = QString::number(m_page);
    // "n/total" only when setTotalPages gave a total and the separator is not empty; with either
    // missing, just "n".
    if (m_totalPages > 0 && !m_setup.pageNumberSeparator.isEmpty())
        number += m_setup.pageNumberSeparator + QString::number(m_totalPages);
    // One slot per TablePrintPosition value. Slot 0 (ppNone) is never filled.
    QStringList at[7];
    auto place = [&at](int position, const QString &text) {
        // Places outside 1 to 6 and empty texts are dropped.
        if (position > ppNone && position <= ppBottomCenter && !text.isEmpty())
            at[position] << text;
    };
    place(m_setup.titlePosition, m_setup.title);
    // Keeps the title from appearing twice when it is already at the bottom left.
    if (m_setup.titleInFooter && m_setup.titlePosition != ppBottomLeft)
        place(ppBottomLeft, m_setup.title);
    place(m_setup.datePosition, date);
    place(m_setup.timePosition, time);
    place(m_setup.pageNumberPosition, number);
    const double mm = m_dpmm / 10;
    const double left = m_setup.leftMargin * mm, right = m_device->width() - m_setup.rightMargin * mm;
    const double topY = m_setup.topMargin * mm;
    // The footer line's top sits one line above the bottom margin, inside the band the constructor
    // reserved.
    const double bottomY = m_device->height() - m_setup.bottomMargin * mm - m_lineHeight;
    m_painter->save();
    m_painter->setFont(m_setup.font);
    m_painter->setPen(Qt::black);
    for (int p = ppTopLeft; p <= ppBottomCenter; ++p) {
        if (at[p].isEmpty())
            continue;
        const double y = atTop(p) ? topY : bottomY;
        const Qt::Alignment h = (p == ppTopLeft || p == ppBottomLeft)     ? Qt::AlignLeft
                                : (p == ppTopRight || p == ppBottomRight) ? Qt::AlignRight
                                                                          : Qt::AlignHCenter;
        // Several marks at one place share a single line, joined by three spaces.
        m_painter->drawText(QRectF(left, y, right - left, m_lineHeight), int(h | Qt::AlignVCenter),
                            at[p].join(QStringLiteral("   ")));
    }
    m_painter->restore();
}

void TablePaginator::drawRow(const QStringList &cells, double height, bool header)
{
    if (!pageShown())
        return;
    // Centred only when the scaled table is narrower than the body, otherwise drawn from the
    // body's left edge.
    const double x0 = m_setup.centerOnPage && m_tableWidth * m_scale < m_body.width()
                          ? (m_body.width() - m_tableWidth * m_scale) / 2
                          : 0;
    m_painter->save();
    // From here on coordinates are table units. Widths and m_y need no scaling, but the pen width
    // is divided by the scale to stay about 0.15 mm on the page.
    m_painter->translate(m_body.left() + x0, m_body.top());
    m_painter->scale(m_scale, m_scale);
    QFont f = m_setup.font;
    f.setBold(header);
    m_painter->setFont(f);
    QPen pen(Qt::black, std::max(1.0, 0.15 * m_dpmm / m_scale), penStyle(m_setup.borderStyle));
    const double spacing = m_setup.columnSpacing * m_dpmm / 10;
    const double rowSpacing = m_setup.rowSpacing * m_dpmm / 10;
    double x = 0;
    for (size_t c = 0; c < m_widths.size(); ++c) {
        // The cell's height leaves out the row spacing, so that gap stays blank below the border.
        const QRectF cell(x, m_y, m_widths[c], height - rowSpacing);
        if (header)
            m_painter->fillRect(cell, QColor(230, 230, 230));
        if (m_setup.borderStyle != 5) {
            m_painter->setPen(pen);
            m_painter->drawRect(cell);
        }
        m_painter->setPen(Qt::black);
        if (int(c) < cells.size() && !cells[int(c)].isEmpty())
            m_painter->drawText(cell.adjusted(m_pad, m_pad, -m_pad, -m_pad),
                                int(Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextWrapAnywhere),
                                cells[int(c)]);
        x += m_widths[c] + spacing;
    }
    m_painter->restore();
}

void TablePaginator::startPage()
{
    ++m_page;
    // A new sheet only for a page that is printed after one that was.
    if (m_drawnPages > 0 && pageShown() && m_paged)
        m_paged->newPage();
    // Only shown pages are counted, so the first of them uses the page the device starts with and
    // never calls newPage.
    if (pageShown())
        ++m_drawnPages;
    m_pageOpen = true;
    m_y = 0;
    drawMarks();
    // The same test appears in addRow, which needs to know how much of the page the header takes.
    if (m_page == 1 || m_setup.repeatHeader) {
        drawRow(m_headers, m_headerHeight, true);
        m_y += m_headerHeight;
    }
}

bool TablePaginator::addRow(const QStringList &cells)
{
    // Once a preview page is full, every later row is refused without being measured.
    if (m_full)
        return false;
    if (!m_pageOpen)
        startPage();
    const double h = rowHeight(cells, false);
    const double headerHeight = (m_page == 1 || m_setup.repeatHeader) ? m_headerHeight : 0;
    // Body height over scale gives table units: a 700 px body at scale 0.8 holds 875. A row breaks
    // to a new page only when the page holds more than the header. A row too tall for a fresh page
    // is drawn there anyway, and rowHeight caps rows at 0.9 of the body.
    if (m_y + h > m_body.height() / m_scale && m_y > headerHeight) {
        // Only a printer or PDF writer has more pages; a preview shows the first.
        if (m_painter && !m_paged) {
            m_full = true;
            return false;
        }
        // With a null painter pages are still started, so a counting pass ends with the right
        // pageCount.
        startPage();
    }
    drawRow(cells, h, false);
    m_y += h;
    return true;
}

// Opens a page only when no row did, so an empty table still gets one page with its marks and
// header, and pageCount is at least 1 afterwards.
void TablePaginator::finish()
{
    if (!m_pageOpen)
        startPage();
}

} // namespace ovl
