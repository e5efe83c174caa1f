#pragma once
// Writes prepared pages to a file in one of the export formats. Nothing is prepared
// again: an export shows what the preview shows.
//
// Every writer throws ExportError with a message for the user when the file (or one of
// the files of a multi-file export) cannot be written; a file that failed is removed,
// and the file that was there before is kept.
#include "reports/export/export_options.h"

#include <QString>
#include <QStringList>
#include <stdexcept>

namespace ovl::report {

class PreparedReport;
class ChartDrawer;

class ExportError : public std::runtime_error
{
public:
    explicit ExportError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

// Writes `report` to `path`; returns the files written (the first is `path`; HTML and
// SVG in multi-page mode add one file per further page). Charts are drawn by `charts`
// in the page formats (PDF, SVG, images, HTML div pictures); without it a chart is an
// empty frame.
QStringList exportReport(ExportFormat format, const PreparedReport &report, const ExportOptions &options,
                         const QString &path, const ChartDrawer *charts = nullptr);

// The URL a link may carry into an exported file: http, https and mailto only; empty
// for anything else (javascript:, data:, file: ...).
QString safeLinkUrl(const QString &url);

// A text a spreadsheet reader would take as a formula ("=", "+", "-", "@", a tab or
// a carriage return first) gets a leading apostrophe; plain numbers such as "-5" stay.
QString guardFormula(const QString &text);

} // namespace ovl::report
