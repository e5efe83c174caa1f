#pragma once
// Default names of exported reports and table exports: prefix_host_view_date, each
// part cleaned of the characters file systems and shells treat specially, at most 255
// bytes in all (a file name's limit on Linux).
#include <QDate>
#include <QLocale>
#include <QString>

namespace ovl::report {

// The short date format of `locale` with a four-digit year ("dd.MM.yyyy", "M/d/yyyy").
QString shortDateWithFullYear(const QLocale &locale);

// prefix + "_" + host + "_" + view + "_" + date; `prefix` is txtReport_3 for reports
// and txtExport for table exports.
QString defaultExportName(const QString &prefix, const QString &host, const QString &view, const QDate &date,
                          const QLocale &locale = QLocale());

} // namespace ovl::report
