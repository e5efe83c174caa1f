/*
 * Turns a prepared report into a table for the grid-based writers. buildGrid keeps the items that
 * take part, merges their left edges from every page into shared columns, then on each page merges
 * top edges into rows, places texts in cells and pictures in lists, and trims the spans. A page's
 * rows are consecutive, and the first of them carries pageStart, which gridMargins and flowRow use
 * to find where a page ends. shownText cuts a cell's text once a writer knows the width it gives
 * the cell.
 */
#include "reports/export/report_grid.h"

#include "reports/export/export_util.h"
#include "reports/engine/memo_text.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace ovl::report {

namespace {

// Edges closer than this (report units, about a millimetre) are one edge: cells of one
// column drawn a fraction apart still share a column.
constexpr double kSnap = 3.0;

// Columns narrower than this (report units, about 6 mm, four characters of a
// spreadsheet) are no columns of their own: a logo indented by a few units would
// otherwise make a column too narrow to read, with the text beside it wrapped a letter
// per line.
constexpr double kMinColumn = 24.0;

// Sorts the edges and keeps one only when it lies more than gap above the last kept edge, so each
// cluster keeps its smallest value. With gap 24, lefts 10, 20, 50, 80 give 10, 50, 80; because the
// test is against the kept edge, gap 3 turns 0, 2, 4, 6 into 0, 4.
std::vector<double> snapEdges(std::vector<double> edges, double gap = kSnap)
{
    std::sort(edges.begin(), edges.end());
    std::vector<double> out;
    for (double e : edges)
        if (out.empty() || e - out.back() > gap)
            out.push_back(e);
    return out;
}

// Returns the index of the last edge at or below value + gap, or 0 when the value lies left of
// every edge. With edges 10, 50, 80 and gap 0, 52 maps to 1 and 5 maps to 0.
int edgeIndex(const std::vector<double> &edges, double value, double gap = kSnap)
{
    auto it = std::upper_bound(edges.begin(), edges.end(), value + gap);
    return std::max(0, int(it - edges.begin()) - 1);
}

} // namespace

ReportGrid buildGrid(const PreparedReport &report, const GridOptions &options)
{
    ReportGrid grid;
    grid.pageCount = report.pageCount();
    // Both passes over the pages use this one test, so columns and rows are built from the same
    // items.
    auto inGrid = [&options](const PreparedItem &item) {
        const bool kind = item.kind == ItemKind::Text
                          || (options.pictures && (item.kind == ItemKind::Picture || item.kind == ItemKind::Chart));
        return kind && exportutil::keepItem(item, options.dataOnly);
    };
    std::vector<double> lefts;
    double right = 0;
    for (int p = 0; p < report.pageCount(); ++p)
        for (const PreparedItem &item : report.page(p).items)
            if (inGrid(item)) {
                lefts.push_back(item.x);
                right = std::max(right, double(item.x + item.w));
            }
    // Lefts from all pages share one list, so every row of every page has the same number of
    // cells.
    grid.columnLefts = snapEdges(std::move(lefts), kMinColumn);
    const size_t columns = grid.columnLefts.size();
    for (size_t c = 0; c < columns; ++c)
        grid.columnWidths.push_back(std::max(1.0, (c + 1 < columns ? grid.columnLefts[c + 1] : right) - grid.columnLefts[c]));

    for (int p = 0; p < report.pageCount(); ++p) {
        std::vector<const PreparedItem *> texts;
        std::vector<double> tops;
        for (const PreparedItem &item : report.page(p).items)
            if (inGrid(item)) {
                texts.push_back(&item);
                tops.push_back(item.y);
            }
        const std::vector<double> rowTops = snapEdges(std::move(tops));
        const size_t first = grid.rows.size();
        double lastBottom = -1;
        // Maps a snapped top to its index in grid.rows, which drifts from r once gap rows are
        // inserted.
        std::vector<size_t> rowAt(rowTops.size());
        for (size_t r = 0; r < rowTops.size(); ++r) {
            double height = 0;
            for (const PreparedItem *item : texts)
                if (std::abs(item->y - rowTops[r]) <= kSnap)
                    height = std::max(height, double(item->h));
            // A gap row stands for blank space wider than both this row's height and 4 units. A
            // bottom at 120, the next top at 160 and a height of 15 give a gap row at 120 that is
            // 40 high; with a height of 50 none is added. A page's first row never gets one, since
            // lastBottom is still -1.
            if (options.emptyLines && lastBottom >= 0 && rowTops[r] - lastBottom > std::max(height, 4.0)) {
                GridRow gap;
                gap.page = p;
                gap.top = lastBottom;
                gap.height = rowTops[r] - lastBottom;
                gap.cells.resize(columns);
                grid.rows.push_back(std::move(gap));
            }
            GridRow row;
            row.page = p;
            row.top = rowTops[r];
            row.height = height;
            row.cells.resize(columns);
            rowAt[r] = grid.rows.size();
            grid.rows.push_back(std::move(row));
            lastBottom = rowTops[r] + height;
        }
        for (const PreparedItem *item : texts) {
            // The row is found by snapping the top the same way the tops were snapped. The column
            // uses gap 0, so an item belongs to the last column starting at or left of its x.
            GridRow &row = grid.rows[rowAt[size_t(edgeIndex(rowTops, item->y))]];
            const int c = edgeIndex(grid.columnLefts, item->x, 0.0);
            if (item->kind != ItemKind::Text) {
                row.pictures.push_back({item, c});
                continue;
            }
            GridCell &cell = row.cells[size_t(c)];
            if (!cell.item) {
                cell.item = item;
                cell.text = item->text;
                // The span grows over each further column that starts more than kSnap left of the
                // text's right edge. With lefts 10, 50, 80, a text at 10 that is 60 wide ends at
                // 70, so it reaches 50 but not 80, giving span 2.
                int span = 1;
                while (size_t(c + span) < columns && grid.columnLefts[size_t(c + span)] < item->x + item->w - kSnap)
                    ++span;
                cell.span = span;
            } else if (!item->text.isEmpty()) {
                cell.text += (cell.text.isEmpty() ? QString() : QStringLiteral("\n")) + item->text;
            }
        }
        // A text spans the columns its width reaches only up to the next column that
        // holds a text of its own: writers skip covered cells, so a longer span would
        // drop that text (the date beside a wide title), and the merged ranges of a
        // spreadsheet would overlap.
        for (size_t r = first; r < grid.rows.size(); ++r) {
            std::vector<GridCell> &cells = grid.rows[r].cells;
            for (size_t c = 0; c < cells.size(); ++c)
                for (int k = 1; k < cells[c].span; ++k)
                    if (cells[c + size_t(k)].item) {
                        cells[c].span = k;
                        break;
                    }
        }
        // A page with no items that take part adds no rows, so it has no pageStart row either.
        if (grid.rows.size() > first)
            grid.rows[first].pageStart = true;
        for (size_t r = first; r < grid.rows.size(); ++r)
            std::stable_sort(grid.rows[r].pictures.begin(), grid.rows[r].pictures.end(),
                             [](const GridPicture &a, const GridPicture &b) { return a.column < b.column; });
    }
    return grid;
}

GridMargins gridMargins(const ReportGrid &grid, double pageWidth, double pageHeight, double most)
{
    // top becomes the smallest first-row top over all pages, and bottom the smallest space left
    // below each page's last row or its pictures; both are capped at most.
    double top = most, bottom = most;
    for (size_t r = 0; r < grid.rows.size(); ++r) {
        const GridRow &row = grid.rows[r];
        if (row.pageStart)
            top = std::min(top, row.top);
        if (r + 1 == grid.rows.size() || grid.rows[r + 1].pageStart) {
            double end = row.top + row.height;
            for (const GridPicture &picture : row.pictures)
                end = std::max(end, double(picture.item->y + picture.item->h));
            bottom = std::min(bottom, pageHeight - end);
        }
    }
    GridMargins m;
    m.top = std::max(0.0, top);
    m.bottom = std::max(0.0, bottom - 3);
    m.left = grid.columnLefts.empty() ? most : std::clamp(grid.columnLefts.front(), 0.0, most);
    const double right = grid.columnLefts.empty() ? pageWidth : pageWidth - grid.columnLefts.back() - grid.columnWidths.back();
    m.right = std::clamp(right, 0.0, most);
    return m;
}

QString shownText(const PreparedReport &report, const GridCell &cell, double width)
{
    if (!cell.item || report.textStyle(cell.item->style).wordWrap)
        return cell.text;
    const TextStyle &style = report.textStyle(cell.item->style);
    // An office program measures the same font a little differently.
    constexpr double kSlack = 0.97;
    // With width 200, a box 150 wide and gapX 2, room is 146 × 0.97 ≈ 141.6 units.
    const double room = std::min(width, double(cell.item->w) - 2 * style.gapX) * kSlack;
    QStringList lines = cell.text.split(u'\n');
    for (QString &line : lines)
        line.truncate(fittingLength(line, style.font, room));
    return lines.join(u'\n');
}

FlowRow flowRow(const ReportGrid &grid, size_t r, double at)
{
    FlowRow flow;
    // Only each cell's first text counts toward the height; pictures add nothing, so a row holding
    // only pictures gives 0.
    for (const GridCell &cell : grid.rows[r].cells)
        if (cell.item)
            flow.textHeight = std::max(flow.textHeight, double(cell.item->h));
    const bool lastOfPage = r + 1 == grid.rows.size() || grid.rows[r + 1].pageStart;
    // With the next row's top at 200 and at = 180, least is 20; it is never negative.
    if (!lastOfPage)
        flow.least = std::max(0.0, grid.rows[r + 1].top - at);
    return flow;
}

} // namespace ovl::report
