#pragma once
// The nineteen export commands of the report ribbons and the options each takes from
// the settings object.
#include "reports/export/export_options.h"

#include <QString>
#include <vector>

namespace ovl {
class TApplicationSettingsObject;
}

namespace ovl::report {

struct ExportCommand
{
    const char *action;       // "acReportPDFExport"
    ExportFormat format;
    const char *caption;      // the format's name in the save dialog and the e-mail dialog
    const char *extension;    // default extension
};

const std::vector<ExportCommand> &exportCommands();

// The options of `format` as the settings give them; `title` is the report's title.
ExportOptions exportOptionsFromSettings(const TApplicationSettingsObject &s, ExportFormat format, const QString &title);

} // namespace ovl::report
