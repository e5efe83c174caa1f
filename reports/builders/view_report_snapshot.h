#pragma once
// Snapshots of what the window shows, taken on the window's thread when a report build
// starts: the controls of a URL detail kind's page and the to-do list as listed. The
// report prints these copies, so a page refilled or a list rebuilt meanwhile does not
// change it.
#include "reports/builders/view_report.h"

namespace ovl {
class TURLDetailView;
}

class QWidget;

namespace ovl::report {

// The text a label or line field shows, as plain text (a link label gives its link
// text); empty for other controls.
QString SnapshotControlText(const QWidget *control);

// The group boxes (caption and value of each row), lists, text boxes, charts and
// picture of a detail kind's page. Values that the page shows as links print as their
// plain text.
UrlPageSnapshot SnapshotUrlPage(const TURLDetailView &view, int kind);

} // namespace ovl::report
