// Formats whose writer is not here yet: the commands that would use them are disabled
// (exportFormatAvailable), so these are never reached from the window.
#include "reports/export/writers.h"

namespace ovl::report::writers {

QStringList pptx(const PreparedReport &, const ExportOptions &, const QString &)
{
    throw ExportError(QStringLiteral("PPTX export is not available"));
}

} // namespace ovl::report::writers
