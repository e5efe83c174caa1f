#pragma once
// Rows and columns rebuilt from the positions of the text objects on the prepared
// pages: the step every grid-based export (CSV, spreadsheet XML, XLS, XLSX, ODS, ODT,
// DOCX, RTF, HTML table, text) shares. Columns are the distinct left edges of all
// texts of the report (so a table keeps its columns across pages); rows are the
// distinct top edges on each page. Texts that land in one cell are joined with a line
// break. For the formats that hold pictures, pictures and charts take part too: each
// is anchored at the cell of its top left corner.
#include "reports/engine/prepared_report.h"

#include <vector>

namespace ovl::report {

struct GridCell
{
    const PreparedItem *item = nullptr;   // the first text of the cell; null: empty
    QString text;
    int span = 1;                          // columns the text covers
};

struct GridPicture
{
    const PreparedItem *item = nullptr;   // a Picture or Chart item
    int column = 0;
};

struct GridRow
{
    int page = 0;
    double top = 0, height = 0;           // report units, on its page
    bool pageStart = false;               // first row of its page
    std::vector<GridCell> cells;          // one per column
    std::vector<GridPicture> pictures;    // anchored in this row, left to right
};

struct ReportGrid
{
    std::vector<double> columnLefts;      // report units
    std::vector<double> columnWidths;
    std::vector<GridRow> rows;
    int pageCount = 0;
};

struct GridOptions
{
    bool dataOnly = false;
    bool emptyLines = false;
    bool pictures = false;                // pictures and charts take part
};

ReportGrid buildGrid(const PreparedReport &report, const GridOptions &options);

// Page margins (report units) for a word processor's page of the grid: the report's own
// where it prints closer to the edge than `most`, so a full report page fits on one
// page of the document and its last rows (the footer with the page number) do not open
// the next. The bottom one keeps a little back for the office program's rounding.
struct GridMargins
{
    double left = 0, top = 0, right = 0, bottom = 0;
};
GridMargins gridMargins(const ReportGrid &grid, double pageWidth, double pageHeight, double most);

// A grid row as a flowing document's table row, when the rows above it filled `at`
// report units of its page: the height of its tallest text (0: a row that only anchors
// pictures, written as no table row), and the least height that puts the next row where
// the page has it (0 for a page's last row). Rows at least that high make the page look
// as in the report, and a full page never spills onto the next page of the document: a
// row whose text reaches further takes its own height, and the rows after it close the
// distance.
struct FlowRow
{
    double textHeight = 0, least = 0;
};
FlowRow flowRow(const ReportGrid &grid, size_t r, double at);

// The cell's text as the page shows it in a cell `width` report units wide (inside its
// padding). A text that does not wrap on the page is cut there, line by line, where its
// box or the cell ends: a word processor's cell would wrap it instead (the contents'
// dotted leaders onto a second line) and push the rest of the page onto the next.
QString shownText(const PreparedReport &report, const GridCell &cell, double width);

} // namespace ovl::report
