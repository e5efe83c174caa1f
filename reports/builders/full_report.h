#pragma once
// The full analysis report: optional cover and introduction pages, the table of
// contents, one section per selected view of the analysis tree (in tree order) and the
// appendix of reference tables. The window takes a FullReportInputs snapshot on its own
// thread (the chosen profile, every tree node's view with its statement and chart, the
// crawl's figures, the to-do model, the server map's picture); BuildFullReport turns it
// into a Report that a PrepareJob prepares elsewhere. Nothing here reads a widget, and
// the profile is read from the snapshot only, never from the store again.
//
// The page geometry of the cover and introduction designs, the appendix pages and the
// appendix table columns are data (reports/data/full_report.tsv).
#include "analysis/analysis_object.h"
#include "reports/builders/full_report_sections.h"

#include <functional>
#include <vector>

namespace ovl::report {

// Ids of the appendix pages.
constexpr int kFirstAppendixPage = 5000;
constexpr int kLastAppendixPage = 5015;

// One node of the analysis tree: its section (whose row limit the builder sets from
// the profile), its title and description.
struct FullReportNode
{
    FullReportView view;
    QString title, description;
};

struct FullReportInputs
{
    // What every section shares: profile, texts, result database, figures, to-do
    // model, map picture.
    ViewReportInputs shared;
    // Every node of the analysis tree, in the tree's row order.
    std::vector<FullReportNode> views;
    // The reference database ("ReportDB.db"); empty: the appendix tables stay empty.
    QString referenceDatabase;
    bool german = false;   // the appendix reads the German columns
};

// A node of the analysis tree as the report takes it: its statement as it stands, its
// title and description, and whether the crawl stored the tag details some views list.
FullReportNode FullReportNodeOf(const TAnalysisDataObject &view, const TDomainCrawler *crawler);
// Every node of the catalogue's analysis tree in the tree's order, with the built-in
// thresholds (a report built without the window).
std::vector<FullReportNode> FullReportCatalogueNodes(const TDomainCrawler *crawler);

// Whether a page id is printed: always without a profile; with one, the profile's item
// for the id decides, and an id without an item is printed.
bool FullReportPageSelected(const TReportProfile *profile, const TReportPages &pages, int id);
// The rows a page prints: -1 all, N at most N (the item's limit; -1 and -2 mean all).
int FullReportRowLimit(const TReportProfile *profile, const TReportPages &pages, int id);

// The cover and the introduction page of a profile in its design (FCoverPage,
// FIntroPage: 0 to 2), on a fresh page; the URL report uses them too. title: the
// cover's heading lines. The cover throws std::exception for a logo file that exists
// but cannot be read.
void AddProfileCover(ReportPage *page, const TReportProfile &profile, const QString &title);
void AddProfileIntro(ReportPage *page, const TReportProfile &profile);

// "TOCANCHOR" and the page id: where the contents row of a page jumps to.
QString ContentsAnchor(int pageId);

// Called before each view section and appendix page is built with its title; the
// window shows it as progress.
using FullReportProgress = std::function<void(const QString &pageTitle)>;

// The whole report. Throws std::exception when a part cannot be built (an unreadable
// logo file); the report is then incomplete and must not be prepared.
void BuildFullReport(Report &report, const FullReportInputs &in, const FullReportProgress &progress = {});

} // namespace ovl::report
