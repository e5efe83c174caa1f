#pragma once
// The view report: the printable report of the analysis view or the URL detail kind
// on screen. The window takes a ViewReportInputs snapshot on its own thread (the
// profile, the view's statement, the crawl's figures, the to-do model, the detail
// view's controls and lists); BuildViewReport turns it into a Report that a PrepareJob
// prepares elsewhere. Nothing here reads a widget. A detail kind prints the same
// section as in the URL report (url_sections.h).
//
// The section of a view is data (report_tables.h): BuildReportSection interprets a
// SectionSpec with the view's own grid columns and summary chart; the full and URL
// report builders call it and the table helpers below as well.
#include "platform/db/database.h"
#include "reports/builders/report_tables.h"
#include "reports/builders/url_sections.h"
#include "reports/engine/report_framework.h"
#include "reports/profiles/report_profile.h"
#include "views/dashboard_model.h"
#include "views/todo_model.h"
#include "views/view_definitions.h"

#include <QImage>
#include <map>
#include <optional>

namespace ovl::report {

struct ViewReportInputs
{
    TReportMode mode = rmAnalyseView;
    int id = -1;   // the view id or detail kind
    QString title, description;
    std::optional<TReportProfile> profile;
    ReportTextContext texts;   // its profile pointer is set by the builder
    QString tempRoot;
    // The view's statement over the crawl's result database.
    QString database;
    db::ConnectionOptions options;
    QString sql;
    // Whether the view's query returned a row when the build started: a section with a
    // chart then ends after it, and the site-wide sections print nothing.
    bool queryHasRows = true;
    // The crawl's figures (the sections' charts read their counters), the view's own
    // summary chart as its page shows it, the to-do model as shown, the server map's
    // picture.
    CrawlFigures figures;
    SummaryChartData chart;
    std::vector<ToDoGroup> todo;
    QImage mapPicture;
    // The URL detail view as shown (URL mode).
    UrlReportSnapshot url;
};

// Everything a section needs while it adds its bands.
struct SectionContext
{
    Report *report = nullptr;
    ReportPage *page = nullptr;
    // The report title band: a section's summary chart goes into it and grows it. None:
    // the chart takes a band of its own.
    Band *title = nullptr;
    const ViewReportInputs *in = nullptr;
    const TReportProfile *profile = nullptr;
    double tableWidth = 0;   // W: the band width less RightMarginCorrector
    double nextTop = 0;      // design top of the next band (orders them)
    QLocale locale;
};

// One column of a report table: caption, field, width fraction, alignment, formatter
// (applied to each value as it prints; none: the value as it stands).
struct ReportColumn
{
    QString caption;
    QString field;
    double fraction = 0.1;
    HAlign align = HAlign::Left;
    std::function<QString(const QString &)> format;
    bool bold = false;
};

// What a table may change beyond its columns.
struct TableLook
{
    bool header = true;          // false: the data rows only
    bool reprintHeader = true;   // false: the column titles print once, not on every page
    double headerHeight = 20;    // header cells' height plus one; the band adds TitleTopCorrection
    bool linkFirst = false;      // the first data cell links to the address it prints
    std::vector<bool> linked;    // by column, which data cells link; when given, instead of linkFirst
    // Every cell is framed as the last of its row (one-column tables and text blocks).
    bool allLast = false;
    // The data cells' text gaps; below 0 the style's own (the default style sets its own).
    double gap = -1;
    // With a profile: the widths of the vertical grid lines of the data cells; below 0
    // the widths that the cell's place in the row gives.
    double profileLeft = -1, profileRight = -1;
    // Fixed names of the data cells, by column; empty or missing: a unique one.
    QStringList cellNames;
    double dataHeight = 16;      // the data band's height before it grows
    // A title row across the table above the column captions (none when empty), and
    // whether the captions print under it (header false leaves out both).
    QString title;
    bool captions = true;
    // The table begins on a new page.
    bool startNewPage = false;
    // Data rows that take the even-row look of a profile together, in runs of this many
    // (a card of several lines); 1: every second row.
    int rowsPerStripe = 1;
    VAlign dataVAlign = VAlign::Top;   // of the data cells' text
};

// A column header band and a data band over source, styled by the profile or by default.
void AddTable(SectionContext &ctx, const std::vector<ReportColumn> &columns, DataSource *source,
              const TableLook &look = {});
// A table over rows held in memory (key-value panels, lists, to-do items).
void AddRowsTable(SectionContext &ctx, const std::vector<ReportColumn> &columns, const std::vector<QStringList> &rows,
                  const TableLook &look = {});
// A bar chart of a summary chart's points; nothing without points.
void AddBarChart(SectionContext &ctx, const SummaryChartData &chart);
// A section's summary chart: in the title band below its texts, as wide as the table and
// 0.56 of that high plus the texts' height, the band grown by the chart; the table
// follows 2 x TitleTopCorrection below. Without a title band, AddBarChart.
void AddSummaryChart(SectionContext &ctx, const SummaryChartData &chart);
// A picture scaled to the table width and maxHeight, never enlarged.
void AddPicture(SectionContext &ctx, const QImage &image, double maxHeight);
// One block per sitemap of the crawl's row (view and full report alike): the address
// in a header reprinted on each page, the stored content below it.
void AddSitemapBlocks(SectionContext &ctx);

// The section of the view (analysis mode) or detail kind (URL mode); false when the
// id selects none.
bool BuildReportSection(SectionContext &ctx);

// Every column of the crawl's DomainTable row for url (bound as a parameter), as the
// site-wide sections print it; none when the table has no such row. Throws db::DbError.
std::optional<DomainRowValues> ReadReportDomainRow(db::Connection &connection, const QString &url);

// The whole view report: page set-up, header, title, section, footer. Throws when a
// part cannot be built (an unreadable logo). Returns whether a section was printed.
bool BuildViewReport(Report &report, const ViewReportInputs &in);

// The view's report columns: its grid columns with their width fractions and the
// grids' own display rule as formatter.
std::vector<ReportColumn> ViewReportColumns(int viewId, const std::vector<double> &widths = {});
// The report columns of a layout's section for viewId: the section's own column list
// with captions in the current language and each column's named formatter; the view's
// grid columns when the section lists none.
std::vector<ReportColumn> SectionColumns(const SectionSpec &spec, int viewId);
// A layout's summary chart with the counters of figures, its labels wrapped for the chart.
SummaryChartData SectionChart(const SectionSpec &spec, const CrawlFigures &figures);

} // namespace ovl::report
