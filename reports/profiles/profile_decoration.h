#pragma once
// The part of a report profile that the report engine's page set-up, header and footer
// read, copied from the profile when a build starts.
#include "reports/engine/report_framework.h"
#include "reports/profiles/report_profile.h"

namespace ovl {

report::ProfileDecoration decorationOf(const TReportProfile &profile);

} // namespace ovl
