#pragma once
// The fonts reports are laid out with. A report names its fonts as Windows programs do
// ("Arial", "Times New Roman", "Courier New"); which font such a name becomes is
// fontconfig's guess and differs from machine to machine (another font gives other
// widths, other row heights and other page counts). So the engine lays every report out
// with the Liberation fonts of the Debian package fonts-liberation2, which have the widths
// of Arial, Times New Roman and Courier New, registers their files itself and asks for
// them by their own family names. Layout, preview, printing and every export use them.
#include <QString>
#include <QStringList>

namespace ovl::report {

// The folder the fonts are read from.
QString reportFontFolder();

// The family a report font name is laid out with: "Liberation Sans" for Arial and the
// other sans-serif names, "Liberation Serif" for Times New Roman and the serif names,
// "Liberation Mono" for Courier New and the fixed-width names; any other name is laid
// out with "Liberation Sans", so no report depends on what else a machine has.
QString layoutFamily(const QString &reportFamily);

// The font files of folder that reports need and that are not there.
QStringList missingReportFontFiles(const QString &folder);

// Registers the report fonts with the application once (a QGuiApplication must exist;
// call it first on the window's thread). Returns an empty text when they are ready, else
// the message to show: which files are missing and which package provides them.
QString loadReportFonts();

} // namespace ovl::report
