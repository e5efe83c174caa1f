// Plain text: the grid's columns padded to their longest line, optionally framed with
// characters, pages parted by form feeds.
#include "reports/export/export_util.h"
#include "reports/export/report_grid.h"
#include "reports/export/writers.h"

#include <algorithm>

namespace ovl::report::writers {

QStringList text(const PreparedReport &report, const ExportOptions &options, const QString &path)
{
    // Pictures stay out because this GridOptions leaves pictures false.
    const ReportGrid grid = buildGrid(report, {options.dataOnly, options.emptyLines});
    const size_t columns = grid.columnLefts.size();
    // In the first pass, each column is as wide, in characters, as the longest line of its
    // single-column cells.
    std::vector<int> width(columns, 0);
    for (const GridRow &row : grid.rows)
        for (size_t c = 0; c < columns; ++c)
            if (row.cells[c].span == 1)
                for (const QString &line : row.cells[c].text.split(u'\n'))
                    width[c] = std::max(width[c], int(line.size()));
    // A text spanning columns widens the last of them when it does not fit.
    for (const GridRow &row : grid.rows)
        for (size_t c = 0; c < columns; ++c) {
            const GridCell &cell = row.cells[c];
            if (cell.span <= 1)
                continue;
            // have counts the span's widths plus one separator per column, and need counts the
            // longest line plus one. Widths 5 and 6 with a 15-character text give have 13 and need
            // 16, so the second column grows to 9.
            int have = 0;
            for (size_t k = c; k < c + size_t(cell.span); ++k)
                have += width[k] + 1;
            int need = 0;
            for (const QString &line : cell.text.split(u'\n'))
                need = std::max(need, int(line.size()) + 1);
            if (need > have)
                width[c + size_t(cell.span) - 1] += need - have;
        }

    QString rule;
    // With frames off the rule stays empty, so every place that adds it writes nothing.
    if (options.frames) {
        rule = QStringLiteral("+");
        for (size_t c = 0; c < columns; ++c)
            rule += QString(width[c], u'-') + u'+';
        rule += QStringLiteral("\r\n");
    }
    QString out;
    for (size_t r = 0; r < grid.rows.size(); ++r) {
        const GridRow &row = grid.rows[r];
        // A row with no page break before it gets a rule only when it is the very first row.
        if (row.pageStart && r > 0 && options.pageBreaks)
            out += u'\f' + rule;   // each page starts framed
        else if (r == 0)
            out += rule;
        // A row is as many lines high as its cell with the most line breaks.
        int lines = 1;
        for (const GridCell &cell : row.cells)
            lines = std::max(lines, int(cell.text.count(u'\n')) + 1);
        for (int l = 0; l < lines; ++l) {
            QString line = options.frames ? QStringLiteral("|") : QString();
            for (size_t c = 0; c < columns;) {
                const GridCell &cell = row.cells[c];
                const int span = std::max(1, cell.span);
                int w = 0;
                // A spanning cell is as wide as its columns plus the separators between them;
                // leftJustified pads to that width and cuts anything longer.
                for (size_t k = c; k < std::min(columns, c + size_t(span)); ++k)
                    w += width[k] + (k > c ? 1 : 0);
                const QStringList parts = cell.text.split(u'\n');
                const QString part = l < parts.size() ? parts[l] : QString();
                line += part.leftJustified(w, u' ', true) + (options.frames ? u'|' : u' ');
                c += size_t(span);
            }
            while (!options.frames && line.endsWith(u' '))
                line.chop(1);
            out += line + QStringLiteral("\r\n");
        }
        if (options.frames)
            out += rule;
    }
    // The text is encoded as UTF-8 unless the OEM code page is chosen, and its lines end in CR LF.
    exportutil::writeFile(path, encodeFor(out, !options.oemCodePage, options.oemCodePage));
    return {path};
}

} // namespace ovl::report::writers
