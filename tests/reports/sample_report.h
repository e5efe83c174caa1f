#pragma once
// The URL list report as a view report builds it (default page header and footer, a
// title band, the three-column table over the crawl's URLTable), for the benchmark and
// the demo. GUI-free.
#include "reports/engine/report_framework.h"

namespace ovl::test {

struct SampleReport
{
    ovl::report::ReportPage *page = nullptr;
    ovl::report::Band *title = nullptr;   // 50 high, with the view title
    double tableWidth = 0;                // W of the table
};

SampleReport buildUrlListReport(ovl::report::Report &report, const QString &database,
                                const ovl::report::ReportTextContext &context, const QString &tempRoot);

} // namespace ovl::test
