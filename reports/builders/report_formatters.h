#pragma once
// Formatters of report cells and chart labels, shared by the view, full and URL reports.
// A report column names its formatter in the report tables (reports/data/view_report.tsv);
// ReportFormatter turns the name into the function the cell calls on each value as it
// prints. All of them take stored text and return plain text: nothing here evaluates
// or renders what a crawled page contained.
#include <QString>
#include <functional>

namespace ovl::report {

using CellFormatter = std::function<QString(const QString &)>;

// A keyword-use list as stored (keyword, "#|TCS|#", count, "#|TS|#" per entry) as the
// bare keywords: joined by ",", the last one followed by one blank, the counts dropped.
// An entry without its end marker is left as stored.
QString KeywordListText(const QString &stored);

// A stored list with the crawler's separator tokens as readable text, the way the
// result grids show it (entry ends dropped, item separators as " | ").
QString StoredListText(const QString &stored);

// A chart label broken into short lines joined by CR LF: a line ends after its last
// blank, hyphen or tab once it holds lineLength characters or more, the break
// character staying at its end; break characters that follow are dropped. Nothing
// breaks inside a stretch between two single or two double quotation marks, and a mark
// without its partner holds to the end of the label ("URL's with links" stays whole).
// A word longer than a line is never split.
QString WrapChartLabel(const QString &label, int lineLength = 5);

// The formatter a column names:
//   "" or "-"   the value as it stands;
//   "keywords"  KeywordListText;
//   "list"      StoredListText;
//   "grid"      what the result grid of viewId shows in its column of field
//               (separators, units of the length, size and ratio views).
// An unknown name throws std::invalid_argument (a fault in the tables, caught by their test).
CellFormatter ReportFormatter(const QString &name, int viewId = -1, const QString &field = {});

} // namespace ovl::report
