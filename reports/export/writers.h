/*
 * Declares the export entry points, one per format. Each takes the prepared report, the options
 * and the target path, and returns the paths of the files it wrote. The writers that can place
 * pictures or charts also receive a ChartDrawer. A writer may return several paths, as the SVG
 * writer does when it writes one file per page.
 */
#pragma once
// One writer per format; report_export.cpp picks one. Each returns the files written.
#include "reports/engine/page_painter.h"
#include "reports/export/report_export.h"

namespace ovl::report::writers {

QByteArray encodeFor(const QString &text, bool utf8, bool oem);   // csv_writer.cpp
// csv, text and spreadsheetXml take no ChartDrawer.
QStringList csv(const PreparedReport &, const ExportOptions &, const QString &path);
QStringList text(const PreparedReport &, const ExportOptions &, const QString &path);
QStringList htmlTable(const PreparedReport &, const ExportOptions &, const QString &path, const ChartDrawer *);
QStringList htmlDiv(const PreparedReport &, const ExportOptions &, const QString &path, const ChartDrawer *);
QStringList rtf(const PreparedReport &, const ExportOptions &, const QString &path, const ChartDrawer *);
QStringList spreadsheetXml(const PreparedReport &, const ExportOptions &, const QString &path);
QStringList xlsx(const PreparedReport &, const ExportOptions &, const QString &path, const ChartDrawer *);
QStringList xls(const PreparedReport &, const ExportOptions &, const QString &path, const ChartDrawer *);
QStringList ods(const PreparedReport &, const ExportOptions &, const QString &path, const ChartDrawer *);
QStringList odt(const PreparedReport &, const ExportOptions &, const QString &path, const ChartDrawer *);
QStringList docx(const PreparedReport &, const ExportOptions &, const QString &path, const ChartDrawer *);
QStringList pptx(const PreparedReport &, const ExportOptions &, const QString &path, const ChartDrawer *);
QStringList pdf(const PreparedReport &, const ExportOptions &, const QString &path, const ChartDrawer *);
QStringList svg(const PreparedReport &, const ExportOptions &, const QString &path, const ChartDrawer *);
// Only image also takes the ExportFormat, so this one function handles more than one format.
QStringList image(ExportFormat, const PreparedReport &, const ExportOptions &, const QString &path,
                  const ChartDrawer *);

} // namespace ovl::report::writers
