#pragma once
// The lines of a tab-separated table compiled into the program (UTF-8): every line that
// is neither empty nor a comment ("#"), split at tabs, with its line number.
#include <QString>
#include <QStringList>
#include <vector>

namespace ovl {

struct TableLine
{
    const char *table = "";   // for messages: "the dashboard table"
    int number = 0;
    QStringList items;

    // Throws std::runtime_error naming the table, the line and what is wrong with it.
    [[noreturn]] void fail(const char *what) const;
};

// Throws std::runtime_error when the resource is missing.
std::vector<TableLine> ReadTableLines(const QString &resource, const char *table);

} // namespace ovl
