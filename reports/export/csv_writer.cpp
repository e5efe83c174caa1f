// CSV: one line per grid row; every field that needs it quoted; texts a spreadsheet
// would run as formulas are guarded.
#include "reports/export/export_util.h"
#include "reports/export/report_grid.h"
#include "reports/export/writers.h"

#include <QStringEncoder>

namespace ovl::report::writers {

QByteArray encodeFor(const QString &text, bool utf8, bool oem)
{
    if (utf8)
        return text.toUtf8();
    QStringEncoder encoder(oem ? "IBM850" : "windows-1252");
    if (!encoder.isValid())
        return text.toLatin1();
    return encoder.encode(text);
}

QStringList csv(const PreparedReport &report, const ExportOptions &options, const QString &path)
{
    const ReportGrid grid = buildGrid(report, {options.dataOnly, options.emptyLines});
    const QString delimiter = options.delimiter.isEmpty() ? QStringLiteral(";") : options.delimiter.left(1);
    QString out;
    for (const GridRow &row : grid.rows) {
        QStringList fields;
        for (const GridCell &cell : row.cells) {
            // Control characters of crawled titles (NUL, ESC ...) would reach the reader
            // raw; line breaks stay, inside quotes.
            QString value = cell.text;
            for (QChar &ch : value)
                if ((ch.unicode() < 0x20 && ch != u'\n' && ch != u'\r' && ch != u'\t') || ch.unicode() == 0x7F)
                    ch = u' ';
            value = guardFormula(value);
            const bool quote = options.forceQuotes || value.contains(delimiter) || value.contains(u'"')
                               || value.contains(u'\n') || value.contains(u'\r');
            if (quote)
                value = u'"' + QString(value).replace(u'"', QStringLiteral("\"\"")) + u'"';
            fields << value;
        }
        out += fields.join(delimiter) + QStringLiteral("\r\n");
    }
    QByteArray bytes = encodeFor(out, options.utf8, options.oemCodePage);
    if (options.utf8)
        bytes.prepend("\xEF\xBB\xBF");
    exportutil::writeFile(path, bytes);
    return {path};
}

} // namespace ovl::report::writers
