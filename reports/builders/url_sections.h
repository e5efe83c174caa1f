#pragma once
// The sections of the URL detail kinds, as both the URL report (every kind the profile
// selects, a page each) and the view report (the kind on screen) print them. What a
// kind prints is data (reports/data/url_report.tsv): label/value blocks of named
// controls, tables and record cards over the detail lists, pie charts, long texts and
// the picture. The rows of a block are the table's own list, not the order in which
// the detail page happens to lay out its controls.
#include "reports/engine/report_events.h"
#include "reports/profiles/report_profile.h"

#include <QHash>
#include <QImage>
#include <map>
#include <memory>

namespace ovl {
class TURLDetailView;
}

namespace ovl::report {

struct SectionContext;
class CountedDataSource;
class Report;

// What the URL detail view shows, copied on the window's thread when a build starts.
struct UrlReportSnapshot
{
    std::vector<int> kinds;                    // the detail tree's kinds, in tree order
    QHash<QString, QString> controls;          // text of each named control, as shown
    std::map<QString, QStringList> headers;    // column captions of each list view
    std::shared_ptr<UrlDetailSnapshot> lists = std::make_shared<UrlDetailSnapshot>();   // rows of each list
    QImage picture;                            // the image page's picture (null: none)
    qint64 sourceSize = 0, contentSize = 0;    // stored SRCSIZE and CONTSIZE, as they stand

    QString control(const QString &name) const { return controls.value(name); }
};

// Reads the detail view's tree, controls, lists and picture. Window thread only.
UrlReportSnapshot SnapshotUrlReport(const TURLDetailView &view);

// The report's sources over the detail lists, by data set name. With a profile, the
// lists of the kinds that have a row limit are cut to it.
using UrlDetailSources = std::map<QString, CountedDataSource *>;
UrlDetailSources AddUrlDetailSources(Report &report, const UrlReportSnapshot &snapshot,
                                     const TReportProfile *profile);

// Whether a detail kind has a section.
bool HasUrlDetailSection(int kind);
// Adds the kind's bands to ctx's page from ctx.nextTop on; false when it has none.
bool BuildUrlDetailSection(SectionContext &ctx, const UrlReportSnapshot &snapshot, const UrlDetailSources &sources,
                           int kind);

// Every control a section prints (titles, captions, values, chart values, list
// headers): for tests that hold the tables to the detail view.
QStringList UrlDetailSectionControls(int kind);

// A text id by its name in the interface language (English where it has none).
QString UrlReportText(const QString &textId);

// The profile's URL report page id of a detail kind (2000 to 2023), -1 for a kind
// without one.
int UrlReportPageId(int kind);
// Whether the profile (none: every kind) prints the kind's section.
bool UrlSectionSelected(const TReportProfile *profile, int kind);
// How many rows of a kind's list of `rows` print under the profile's row limit.
int UrlSectionRows(const TReportProfile *profile, int kind, int rows);

} // namespace ovl::report
