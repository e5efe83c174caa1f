#pragma once
// One analysis view's section of the full report: what follows the view's title band
// (its chart, its table, its summary or text). The full report builder walks the
// analysis tree, makes each selected view's page, page header and title band, and then
// calls AddFullReportSection with the section context positioned under the title band.
#include "reports/builders/view_report.h"

namespace ovl::report {

// The view a section is built for, as the full report knows it when its build starts.
struct FullReportView
{
    int viewId = -1;
    QString sql;        // the view's current statement; empty: the title only (the to-do list excepted)
    int rowLimit = -1;  // the profile page item's limit: N prints the first N rows; -1 and -2 all
    // Whether the crawl stored the details of every heading and image element: the views
    // that list them print only their title when it did not.
    bool headingDetailsStored = true;   // FSaveExtHTagInfoInDB
    bool imageDetailsStored = true;     // FSaveExtImageInfoInDB
};

// Adds the view's content to ctx.page from ctx.nextTop down. ctx.in holds what every
// section shares (mode rmAnalysis, the result database and its connection options, the
// crawl's figures, the to-do model, the server map's picture); its id, sql and chart
// are not read. ctx.profile is the chosen profile or none. Returns false when the view
// has no content of its own (the page then holds its title only).
bool AddFullReportSection(SectionContext &ctx, const FullReportView &view);

} // namespace ovl::report
