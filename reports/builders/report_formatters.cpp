/*
 * Turns the formatter names used by the report tables into cell formatter functions, and wraps
 * chart labels into short lines. Keyword and list cells delegate to the grid's display helpers,
 * while "grid" looks up the view's own column so it can apply that column's display rule.
 */
#include "reports/builders/report_formatters.h"

#include "views/grid_display.h"
#include "views/view_definitions.h"

#include <stdexcept>

namespace ovl::report {

QString KeywordListText(const QString &stored)
{
    return StripKeywordCounts(stored);
}

QString StoredListText(const QString &stored)
{
    // The grid rule of a view without units (column 0 never gets one).
    return GridDisplayText(-1, 0, stored);
}

// For "Pages with errors" and lineLength 5, the line breaks after "Pages " and after "with ",
// giving "Pages \r\nwith \r\nerrors".
QString WrapChartLabel(const QString &label, int lineLength)
{
    const auto isBreak = [](QChar c) { return c == u' ' || c == u'-' || c == u'\t'; };
    QString out;
    QString line;
    qsizetype lastBreak = -1;   // index in line just after its last break character
    QChar quote;                // the open quotation mark, or null
    qsizetype i = 0;
    const qsizetype n = label.size();
    while (i < n) {
        const QChar c = label.at(i++);
        line += c;
        // While a quote is open, only its matching mark is looked at, so blanks inside the quote
        // are never recorded as break points.
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (isBreak(c)) {
            lastBreak = line.size();
        }
        // lastBreak > 0 means no line is cut before its first break character, however long the
        // line grows.
        if (quote.isNull() && lastBreak > 0 && line.size() >= lineLength) {
            out += line.left(lastBreak);
            const QString rest = line.mid(lastBreak);
            lastBreak = -1;
            line = rest;
            // Break characters at the start of the next line go.
            if (line.isEmpty())
                while (i < n && isBreak(label.at(i)))
                    ++i;
            // No CR LF is added after the last piece when nothing follows it.
            if (i < n || !line.isEmpty())
                out += QStringLiteral("\r\n");
        }
    }
    return out + line;
}

CellFormatter ReportFormatter(const QString &name, int viewId, const QString &field)
{
    if (name.isEmpty() || name == QLatin1String("-"))
        return {};
    if (name == QLatin1String("keywords"))
        return KeywordListText;
    if (name == QLatin1String("list"))
        return StoredListText;
    if (name == QLatin1String("grid")) {
        int column = -1;
        // The field is matched to the view definition's columns regardless of case; the first
        // match gives the grid column index.
        if (const ViewDefinition *def = viewDefinition(viewId))
            for (size_t i = 0; i < def->columns.size(); ++i)
                if (def->columns[i].field.compare(field, Qt::CaseInsensitive) == 0) {
                    column = int(i);
                    break;
                }
        // A field the view does not define falls back to the unit-free list rule.
        if (column < 0)
            return StoredListText;
        return [viewId, column](const QString &v) { return GridDisplayText(viewId, column, v); };
    }
    throw std::invalid_argument("unknown report formatter: " + name.toStdString());
}

} // namespace ovl::report
