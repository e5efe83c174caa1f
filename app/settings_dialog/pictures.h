#pragma once
// The pictures of the settings dialog's pages, drawn in code so that they follow the
// screen's scale and need no files.
#include <QPixmap>

namespace ovl::settings_dialog::pictures {

QPixmap settings();      // the dialog's own picture: a cog wheel
QPixmap application();   // the analysis root: a screen with a chart
QPixmap tableExport();   // a table with an arrow leaving it
QPixmap tablePrint();    // a printer with a sheet
QPixmap reportExport();  // a report page with an arrow leaving it
QPixmap exportRoot();    // the export root: an arrow out of a box
QPixmap printRoot();     // the printing root: the printer
QPixmap geoIpLogo();     // the geo-IP service's name on a globe, 250 x 73
QPixmap update();        // the update manager's: a box with an arrow into it, 64 x 64

} // namespace ovl::settings_dialog::pictures
