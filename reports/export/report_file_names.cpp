#include "reports/export/report_file_names.h"

namespace ovl::report {

namespace {

// Characters no part of a default name keeps.
const QString kRemoved = QStringLiteral("()|<>\\^+=?[]\";:,*");

QString clean(QString part, const QString &toHyphen)
{
    for (const QChar c : toHyphen)
        part.replace(c, u'-');
    QString out;
    out.reserve(part.size());
    for (const QChar c : part)
        if (!kRemoved.contains(c) && c.unicode() >= 0x20 && c.unicode() != 0x7F)
            out += c;
    return out;
}

} // namespace

QString shortDateWithFullYear(const QLocale &locale)
{
    QString format = locale.dateFormat(QLocale::ShortFormat);
    if (!format.contains(QStringLiteral("yyyy")))
        format.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    return format;
}

QString defaultExportName(const QString &prefix, const QString &host, const QString &view, const QDate &date,
                          const QLocale &locale)
{
    QString name = prefix + u'_' + clean(host, QStringLiteral("./")) + u'_' + clean(view, QStringLiteral(" /")) + u'_'
                   + clean(locale.toString(date, shortDateWithFullYear(locale)), QStringLiteral("./;:"));
    // Cut at a character boundary so the name stays valid UTF-8 within 255 bytes; the
    // caller's extension is added by the save dialog, so leave room for it.
    while (name.toUtf8().size() > 250)
        name.chop(1);
    if (!name.isEmpty() && name.back().isHighSurrogate())
        name.chop(1);
    return name;
}

} // namespace ovl::report
