#pragma once
// The URL report: the printable report of one URL's details. The window takes a
// UrlReportSnapshot of the URL detail view on its own thread when the command starts
// (the tree's kinds, every named control's text, the lists' captions and rows, the
// picture); BuildUrlReport turns it and the chosen profile into a Report, which a
// PrepareJob prepares elsewhere. Nothing here reads a widget after the snapshot, so a
// report exported after the view has moved on to another URL still shows the first.
//
// Pages: an optional cover and intro page (a profile that asks for them), the contents
// page, then one page per detail kind of the tree that the profile selects, in tree
// order. Each section's title records the anchor "TOCANCHOR" + kind; the contents lines
// link to it and print its page (the report is prepared in two passes).
//
// What each section prints is data (reports/data/url_report.tsv): label/value blocks
// of named controls, tables and record cards over the detail lists, pie charts, texts
// and the picture. Everything crawled prints as plain text.
#include "reports/builders/url_sections.h"
#include "reports/builders/view_report.h"
#include "reports/engine/report_events.h"

#include <QHash>
#include <QImage>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace ovl {
class TURLDetailView;
}

namespace ovl::report {

struct UrlReportInputs
{
    std::optional<TReportProfile> profile;
    ReportTextContext texts;   // mode and profile pointer are set by the builder
    QString tempRoot;
    UrlReportSnapshot url;
};

struct UrlReportOutline
{
    bool cover = false, intro = false;
    std::vector<int> sections;   // the kinds printed, in order
};

// The whole URL report. progress is told each section's title as its page is built.
// Throws std::runtime_error when a logo file exists but cannot be read.
UrlReportOutline BuildUrlReport(Report &report, const UrlReportInputs &in,
                                const std::function<void(const QString &title)> &progress = {});

} // namespace ovl::report
