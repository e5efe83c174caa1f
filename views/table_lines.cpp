/*
 * Reads a tab-separated table resource as UTF-8, skips blank and "#" lines, and keeps each
 * remaining line's number so that callers can report bad data through TableLine::fail.
 */
#include "views/table_lines.h"

#include <QFile>
#include <QTextStream>
#include <stdexcept>
#include <string>

namespace ovl {

void TableLine::fail(const char *what) const
{
    throw std::runtime_error(std::string(table) + " line " + std::to_string(number) + ": " + what);
}

std::vector<TableLine> ReadTableLines(const QString &resource, const char *table)
{
    QFile f(resource);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        throw std::runtime_error(std::string(table) + " is missing");
    QTextStream in(&f);
    in.setEncoding(QStringConverter::Utf8);
    std::vector<TableLine> lines;
    int number = 0;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        // Counted before the skip, so the numbers match the resource's own lines, blank and
        // comment lines included.
        ++number;
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        lines.push_back({table, number, line.split(QLatin1Char('\t'))});
    }
    return lines;
}

} // namespace ovl
