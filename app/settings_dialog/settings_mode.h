#pragma once

namespace ovl {

// The page the settings dialog opens on, by the command that opens it.
enum TSettingsMode {
    smAnalyser, smApplication, smReport, smSitemap, smPingServer,
    smExportTable, smExportReport, smPrintTable, smPrintReport
};

} // namespace ovl
