#pragma once
// Printing of prepared pages through QPrinter. Copies and collation are done here, so
// every printer (and the PDF printer, which ignores the copy count) gives the same
// sequence: collated 1..n, 1..n; uncollated 1,1,2,2,...
#include "reports/engine/page_painter.h"

class QPrinter;
class QWidget;

namespace ovl::report {

// Prints the pages the printer's range selects (all by default). True only when every
// page went out and the printer reported no error.
bool printReport(const PreparedReport &report, QPrinter &printer, const ChartDrawer *charts);

enum class PrintOutcome { Printed, Cancelled, Failed };
// Asks with QPrintDialog (pages 1..n), then prints.
PrintOutcome printReportWithDialog(QWidget *parent, const PreparedReport &report, const ChartDrawer *charts);

} // namespace ovl::report
