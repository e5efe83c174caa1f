#pragma once
// One analysis view's section of the full report: what follows the view's title band
// (its chart, its table, its text or its sitemaps). The full report builder walks the
// analysis tree, makes each selected view's page, page header and title band, and then
// calls AddFullReportSection with the section context positioned under the title band.
//
// What each view prints is data (reports/data/full_report_sections.tsv): its columns
// (caption, field, width fraction, alignment, fixed cell name, formatter), whether the
// view's summary chart (the view report's, one definition for both) heads it, its guard, its header height and its cell style. Views
// the table does not list (the dashboard, the to-do list, the server and location
// panels, the site icons) print the view report's section of the same view.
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
// section shares (the result database and its connection options, the crawl's figures,
// the to-do model, the server map's picture); its id, sql and chart are not read.
// ctx.profile is the chosen profile or none. Returns false when the view adds nothing
// (no section of its own, or its guard holds): the page then holds its title only.
bool AddFullReportSection(SectionContext &ctx, const FullReportView &view);

// --- the tables, for the builder and its tests -----------------------------------------

struct FullReportColumn
{
    QString captionId;    // a UI text id, or empty with a literal caption
    QString caption;      // the literal caption
    QString field;
    double fraction = 0;
    HAlign align = HAlign::Left;
    QString cellName;     // the data cell's fixed name; empty: a unique one
    QString format;       // the cell formatter's name; empty: none
    bool link = false;    // the data cell links to the web address it prints
    QString text() const; // the caption in the current language
};

struct FullReportSectionSpec
{
    std::vector<int> views;
    QString kind;          // "table", "text", "chart", "sitemaps"
    bool chart = false;    // the view report's summary chart of the view heads the section
    double headerHeight = 20;
    QString style;         // "", "single", "text"
    std::vector<FullReportColumn> columns;
};

// The section of a view, or nullptr when the table has none for it.
const FullReportSectionSpec *FullReportSection(int viewId);
// Every view the table lists, ascending.
std::vector<int> FullReportSectionViews();
// "headings" or "images" when the view lists details the crawl may not have stored; else empty.
QString FullReportGuard(int viewId);
// The chart of a view's section with the figures' counters: labels in the current
// language, word-wrapped to lines of five; no points when the section has no chart.
SummaryChartData FullReportChartData(int viewId, const CrawlFigures &figures);

} // namespace ovl::report
