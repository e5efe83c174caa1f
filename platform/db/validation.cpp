// Full read-only validation of a database file through the engine's service manager.
// The engine trusts the pages it reads, and some damage inside a file that opens
// cleanly (a spoiled record or BLOB reference) makes it fault in this process; a file
// of unknown state is therefore checked before it is used.
#include "platform/db/database_check.h"
#include "platform/db/fb_private.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

using Firebird::FbException;
using Firebird::IXpbBuilder;
using Firebird::ThrowStatusWrapper;

namespace ovl::db {

namespace {

// The report names every kind of fault it counted on a line of its own, as
// "Number of <kind> errors : n" or "Number of <kind> warnings : n", under the heading
// "Summary of validation errors". A warning (pointer page bits that lag behind their
// data page, as a process ended without its close leaves them) is no damage: the
// engine reads such a file safely and mends the bits on its next write. Any other
// line, one we do not know included, counts as damage.
bool isWarningLine(const QString &line)
{
    // The service sets a mark (a dash, a tab) before the count lines.
    static const QRegularExpression lead(QStringLiteral("^[^A-Za-z]+"));
    static const QRegularExpression warning(QStringLiteral("^Number of [A-Za-z ]+ warnings\\s*:\\s*\\d+$"));
    QString text = line;
    text.remove(lead);
    return warning.match(text.trimmed()).hasMatch();
}

bool isHeadingLine(const QString &line)
{
    return line.isEmpty() || line.startsWith(QLatin1String("Summary of validation"));
}

// A status that holds the summary's heading and no line under it.
bool onlyHeading(const QString &message)
{
    const QStringList lines = message.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return lines.size() == 1 && lines.front().trimmed().startsWith(QLatin1String("Summary of validation"));
}

// One run of the engine's full validation of `name`: its report lines, and whether it
// ended with an error status (which then lists what it counted).
bool runValidation(const QString &name, const ConnectionOptions &options, QStringList &report, DbError &failure)
{
    Firebird::IStatus *status = detail::master()->getStatus();
    ThrowStatusWrapper st(status);
    IXpbBuilder *attach = nullptr;
    IXpbBuilder *start = nullptr;
    Firebird::IProvider *provider = nullptr;
    Firebird::IService *service = nullptr;
    bool failed = false;
    try {
        attach = detail::util()->getXpbBuilder(&st, IXpbBuilder::SPB_ATTACH, nullptr, 0);
        attach->insertString(&st, isc_spb_user_name, options.user.toUtf8().constData());
        if (!options.password.isEmpty())
            attach->insertString(&st, isc_spb_password, options.password.toUtf8().constData());
        attach->insertString(&st, isc_spb_config, "Providers=Engine12");
        provider = detail::master()->getDispatcher();
        service = provider->attachServiceManager(&st, "service_mgr", attach->getBufferLength(&st),
                                                 attach->getBuffer(&st));

        start = detail::util()->getXpbBuilder(&st, IXpbBuilder::SPB_START, nullptr, 0);
        start->insertTag(&st, isc_action_svc_repair);
        start->insertString(&st, isc_spb_dbname, QFile::encodeName(name).constData());
        // Validate everything, change nothing.
        start->insertInt(&st, isc_spb_options, isc_spb_rpr_validate_db | isc_spb_rpr_check_db | isc_spb_rpr_full);
        service->start(&st, start->getBufferLength(&st), start->getBuffer(&st));

        // Each answer holds a line, possibly empty, and may say that the service has
        // more to come but not yet ("not ready", "timeout") or that the buffer was too
        // small ("truncated"). Only an empty line with none of those ends the report: a
        // busy machine often answers "not ready" before the summary is written.
        const unsigned char items[] = {isc_info_svc_line};
        for (;;) {
            unsigned char buffer[4096] = {};
            service->query(&st, 0, nullptr, sizeof items, items, sizeof buffer, buffer);
            bool gotLine = false;
            bool more = false;
            const unsigned char *p = buffer;
            const unsigned char *const end = buffer + sizeof buffer;
            while (p < end && *p != isc_info_end) {
                const unsigned char item = *p++;
                if (item == isc_info_svc_line) {
                    if (end - p < 2)
                        break;
                    const int length = int(isc_vax_integer(reinterpret_cast<const char *>(p), 2));
                    p += 2;
                    if (length < 0 || length > end - p)
                        break;
                    if (length > 0) {
                        report.append(QString::fromUtf8(reinterpret_cast<const char *>(p), length));
                        gotLine = true;
                    }
                    p += length;
                } else if (item == isc_info_svc_timeout || item == isc_info_data_not_ready ||
                           item == isc_info_truncated) {
                    more = true;
                } else {
                    break; // nothing else was asked for
                }
            }
            if (!gotLine && !more)
                break;
            if (!gotLine)
                QThread::msleep(10);
        }
        service->detach(&st);   // releases the interface on success
        service = nullptr;
    } catch (const FbException &e) {
        failure = detail::toError(e.getStatus());
        failed = true;
    }
    if (service)
        service->release();
    if (provider)
        provider->release();
    if (start)
        start->dispose();
    if (attach)
        attach->dispose();
    status->dispose();

    return failed;
}

} // namespace

QStringList checkDatabaseFileWarnings(const QString &path, const ConnectionOptions &options)
{
    if (isRemoteDatabaseName(path))
        throw DbError(QStringLiteral("Only a local database file can be checked: %1").arg(path));
    initEmbeddedEngine();
    const QString name = QFileInfo(path).absoluteFilePath();
    if (!QFileInfo(name).isFile())
        throw DbError(QStringLiteral("The database file %1 does not exist.").arg(name));

    QStringList report;
    DbError failure{QString()};
    bool failed = runValidation(name, options, report, failure);
    // On a busy machine the engine now and then ends the run with the summary's heading
    // but without the counts under it: that says nothing about the file, so the check
    // is run again.
    for (int again = 0; again < 3 && failed && report.isEmpty() && onlyHeading(failure.message()); ++again) {
        failure = DbError(QString());
        failed = runValidation(name, options, report, failure);
    }
    if (failed) {
        // The service ends with an error status that lists the counts when it found
        // anything, warnings alone included: those are no failure.
        bool onlyWarnings = true;
        QStringList counted;
        const QStringList all = (failure.message() + QLatin1Char('\n') + report.join(QLatin1Char('\n'))).split(QLatin1Char('\n'));
        for (const QString &raw : all) {
            const QString line = raw.trimmed();
            if (isHeadingLine(line) || isHeadingLine(QString(line).remove(QRegularExpression(QStringLiteral("^[^A-Za-z]+")))))
                continue;
            if (isWarningLine(line))
                counted << line;
            else
                onlyWarnings = false;
        }
        if (onlyWarnings && !counted.isEmpty())
            return counted;
        QString message = failure.message();
        if (!report.isEmpty())
            message += QLatin1Char('\n') + report.join(QLatin1Char('\n'));
        throw DbError(message, failure.sqlCode(), failure.gdsCode());
    }
    QStringList warnings;
    QStringList faults;
    const QStringList lines = report.join(QLatin1Char('\n')).split(QLatin1Char('\n'));
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (isHeadingLine(line))
            continue;
        (isWarningLine(line) ? warnings : faults).append(line);
    }
    if (!faults.isEmpty())
        throw DbError(report.join(QLatin1Char('\n')).trimmed());
    return warnings;
}

void checkDatabaseFile(const QString &path, const ConnectionOptions &options)
{
    (void)checkDatabaseFileWarnings(path, options);
}

} // namespace ovl::db
