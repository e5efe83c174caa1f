#pragma once
// The view report's tables (compiled-in reports/data/view_report.tsv): which layout a
// view's report prints, what a layout's section holds and which views are reported
// with an empty query. The full report builder reads the same tables; the detail
// kinds' sections are in url_sections.h.
#include "views/view_definitions.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace ovl::report {

constexpr int kViewReportViewCount = 220;   // view ids 0 to 219
constexpr int kViewReportLayoutCount = 96;  // layouts 0 to 95

// One column of a layout's table as the tables write it.
struct ReportColumnDef
{
    ViewLabel caption;
    QString field;                         // a column of the view's query
    Qt::Alignment align = Qt::AlignLeft;   // of header and data cells
    double fraction = 0.1;                 // of the table width
    QString formatter;                     // a name of report_formatters.h
};

// What a layout's section prints, in this order: its summary chart (in the title band),
// the special part, its columns as a table over the view's query.
struct SectionSpec
{
    int layout = 0;
    bool chart = false;
    bool table = false;
    QString kind;       // "", "dashboard", "todo", "sitemaps", "panel", "icon"
    QString argument;   // the panel or column name of panel and icon
    std::vector<ChartPointDef> chartPoints;   // the bars of the summary chart
    std::vector<ReportColumnDef> columns;     // empty: the view's grid columns
    double headerHeight = 30;   // of the column header band
    bool reprintHeader = true;  // the column header repeats on every new page
    bool columnHeader = true;   // false: the data band stands alone
    double gap = -1;            // cell gaps of the data cells; below 0 the engine's
};

// The layout of a view id; 0 (no section) for ids without one and above 219.
int ViewReportLayout(int viewId);
// Every view id of a layout, in table order.
std::vector<int> ViewReportLayoutViews(int layout);
// The section of a layout (1 to 95), or nullptr.
const SectionSpec *ViewReportSection(int layout);
// Whether a view is reported even when its query has no row.
bool ReportedWhenEmpty(int viewId);

// Column widths as fractions of the table width: explicit ones when given (padded with
// the default rule's share when too few), else fixed-width grid columns take 0.1 each
// and the others share the rest equally.
std::vector<double> ColumnFractions(const std::vector<int> &gridWidths, const std::vector<double> &explicitWidths);

} // namespace ovl::report
