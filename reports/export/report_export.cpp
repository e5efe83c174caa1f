/*
 * Routes an export to the writer for the chosen format and returns whatever list of written files
 * that writer gives back. The HTML4 and HTML5 div formats share one writer, told apart by a flag
 * set on a copy of the options. The four raster image formats share one writer that is passed the
 * format itself.
 */
#include "reports/export/report_export.h"

#include "reports/export/writers.h"

namespace ovl::report {

QStringList exportReport(ExportFormat format, const PreparedReport &report, const ExportOptions &options,
                         const QString &path, const ChartDrawer *charts)
{
    switch (format) {
    case ExportFormat::CSV: return writers::csv(report, options, path);
    case ExportFormat::Text: return writers::text(report, options, path);
    case ExportFormat::HTMLTable: return writers::htmlTable(report, options, path, charts);
    case ExportFormat::HTML4Div:
    case ExportFormat::HTML5Div: {
        // A copy, so the caller's options keep their own html5 value.
        ExportOptions o = options;
        o.html5 = format == ExportFormat::HTML5Div;
        return writers::htmlDiv(report, o, path, charts);
    }
    case ExportFormat::RTF: return writers::rtf(report, options, path, charts);
    // Like CSV and plain text, spreadsheet XML is written without the chart drawer.
    case ExportFormat::XML: return writers::spreadsheetXml(report, options, path);
    case ExportFormat::XLSX: return writers::xlsx(report, options, path, charts);
    case ExportFormat::XLS: return writers::xls(report, options, path, charts);
    case ExportFormat::ODS: return writers::ods(report, options, path, charts);
    case ExportFormat::ODT: return writers::odt(report, options, path, charts);
    case ExportFormat::DOCX: return writers::docx(report, options, path, charts);
    case ExportFormat::PPTX: return writers::pptx(report, options, path, charts);
    case ExportFormat::PDF: return writers::pdf(report, options, path, charts);
    case ExportFormat::SVG: return writers::svg(report, options, path, charts);
    case ExportFormat::BMP:
    case ExportFormat::JPEG:
    case ExportFormat::GIF:
    // The format is passed on so the shared image writer can tell BMP, JPEG, GIF and TIFF apart.
    case ExportFormat::TIFF: return writers::image(format, report, options, path, charts);
    }
    // Reached only when format holds a value that no case above lists, such as an integer cast to
    // ExportFormat.
    throw ExportError(QStringLiteral("unknown export format"));
}

} // namespace ovl::report
