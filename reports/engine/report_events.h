#pragma once
// What the reports ask of the program while they are prepared: the values of to-do
// items and URL detail rows, the progress text and the notice when a report is done.
// The value callbacks read snapshots taken on the window's thread when the build
// starts (never the list widgets) and are safe on the preparing thread.
#include "reports/engine/report_framework.h"

#include <QStringList>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace ovl::report {

// The to-do list as shown: every item with its caption and group, in list order.
struct TodoSnapshot
{
    struct Item
    {
        QString caption;
        int group = 0;
    };
    std::vector<Item> items;
    int groupCount = 0;
};

// Answers names containing "TODOLISTGROUPITEM" (any case) followed by a group number:
// the caption of the group's item whose index within the group is the current record
// of the source "UserDataSet<group>" (groups 0 to 9). Other names are not answered.
ValueCallback todoValueCallback(std::shared_ptr<const TodoSnapshot> snapshot);

// The URL detail view's lists as shown: per list ("lvMETATags", ...) its rows, each the
// caption followed by the sub-items.
struct UrlDetailSnapshot
{
    std::map<QString, std::vector<QStringList>> lists;
};

// One list of the URL detail view and the report source that mirrors it.
struct UrlReportList
{
    QString dataSet;     // "URLReportMETATAgsDataSet", ...
    QString listView;    // "lvMETATags", ...
    QStringList names;   // the value names, in column order
    std::vector<int> columns;   // 0 the caption, k + 1 the k-th sub-item
};
const std::vector<UrlReportList> &urlReportLists();

// Adds one counted source per list, named as the report's sources and with as many
// records as the list has rows.
void addUrlReportDataSources(Report &report, const UrlDetailSnapshot &snapshot);

// Answers the value names of urlReportLists() (exact letter case) with the trimmed
// column of the row whose index is the current record of the mirroring source.
ValueCallback urlDetailValueCallback(std::shared_ptr<const UrlDetailSnapshot> snapshot);

// "Creating report page 3 (data processing)"
QString reportProgressText(int page, bool finalPass);

// The notice when a report was created (progress type 0, analysis reports only),
// exported (1) or printed (2): title and message, or nothing when the setting is off
// or the mode names no report.
struct ReportNotice
{
    QString title, message;
};
struct NoticeSettings
{
    bool FntOnReportCreation = false, FntOnExportReport = false, FntOnPrintReport = false;
};
std::optional<ReportNotice> reportNotice(int progressType, bool analysisReport, TReportMode mode,
                                         const QString &viewTitle, const NoticeSettings &settings);

} // namespace ovl::report
