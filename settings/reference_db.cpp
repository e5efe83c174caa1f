// The reference tag lists and database versions, read from ReportDB.db, and the
// shipped reference databases put into the settings folder.
#include "settings/app_settings.h"
#include "settings/global_routines.h"

#include "platform/db/database.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <optional>

#ifndef OVL_REFDB_DIR
// Empty by default, so a compile-time folder is only searched when the build defines one.
#define OVL_REFDB_DIR ""
#endif

namespace ovl {

namespace {

// A short-lived read connection: read-only transactions, no database triggers.
db::Connection openReadConnection(const QString &path, const QString &user, const QString &password)
{
    db::ConnectionOptions o;
    o.user = user;
    o.password = password;
    o.readOnly = true;
    o.noDatabaseTriggers = true;
    return db::Connection::open(path, o);
}

// The first column of every row, each followed by one blank; nullopt for no rows.
std::optional<QStringList> readTagColumn(const QString &path, const QString &user, const QString &password,
                                         const QString &table, const QString &field)
{
    db::Connection c = openReadConnection(path, user, password);
    db::TransactionOptions to;
    to.readOnly = true;
    db::Transaction t(c, to);
    db::Query q(c, QStringLiteral("SELECT * FROM ") + table + QLatin1Char(';'));
    q.execute(t);
    QStringList list;
    // any tells "no rows" (nullopt, the caller keeps its list) apart from "rows whose values are
    // all empty" (an empty list that replaces it). Example: values "a", "", "b" give {"a ", "b "}.
    bool any = false;
    while (q.next()) {
        any = true;
        const QString v = q.getString(field);
        if (!v.isEmpty())
            list << v + QLatin1Char(' ');
    }
    q.close();
    if (!any)
        return std::nullopt;
    return list;
}

} // namespace

QStringList referenceDataFolders()
{
    // Search order: the OVL_REFDB_DIR environment variable, then the share and refdb folders
    // relative to the program's folder (only once a QCoreApplication exists), then the
    // compile-time folder.
    QStringList dirs;
    const QString env = qEnvironmentVariable("OVL_REFDB_DIR");
    if (!env.isEmpty())
        dirs << env;
    if (QCoreApplication::instance()) {
        const QString app = QCoreApplication::applicationDirPath();
        dirs << app + QStringLiteral("/../share/ovelmark/refdb") << app + QStringLiteral("/refdb");
    }
    if (qstrlen(OVL_REFDB_DIR) > 0)
        dirs << QStringLiteral(OVL_REFDB_DIR);
    return dirs;
}

void TApplicationSettingsObject::installReferenceDatabases()
{
    for (const QString &name : {QStringLiteral("ReportDB.db"), QStringLiteral("MIMETypeDB.db")}) {
        const QString target = JoinPath(SettingsFolder, name);
        // A database already in the settings folder is never replaced, so local changes survive
        // restarts.
        if (QFileInfo::exists(target))
            continue;
        for (const QString &dir : referenceDataFolders()) {
            const QString source = JoinPath(dir, name);
            if (!QFileInfo(source).isFile())
                continue;
            // The first folder holding the file ends the search even when the copy fails; a
            // successful copy gets owner read and write permission only.
            if (QFile::copy(source, target))
                QFile(target).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            break;
        }
    }
}

void TApplicationSettingsObject::LoadDataFromDatabases()
{
    LoadHTMLTagListFromDB();
    LoadCSSTagListFromDB();
}

void TApplicationSettingsObject::LoadHTMLTagListFromDB()
{
    const QString path = JoinPath(SettingsFolder, QStringLiteral("/ReportDB.db"));
    if (!QFileInfo::exists(path))
        return;
    // Without rows the earlier FHTMLTagList is kept; a missing database file leaves it untouched
    // as well.
    if (auto list = readTagColumn(path, ResultDBUserName, ResultDBPassword, QStringLiteral("HTMLTagTable"),
                                  QStringLiteral("HTMLTag")))
        FHTMLTagList = *list;
}

void TApplicationSettingsObject::LoadCSSTagListFromDB()
{
    const QString path = JoinPath(SettingsFolder, QStringLiteral("/ReportDB.db"));
    if (!QFileInfo::exists(path))
        return;
    if (auto list = readTagColumn(path, ResultDBUserName, ResultDBPassword, QStringLiteral("CSSTagTable"),
                                  QStringLiteral("CSSTag")))
        FCSSTagList = *list;
}

QString TApplicationSettingsObject::GetDatabaseVersion(const QString &DBFileName) const
{
    if (!QFileInfo::exists(DBFileName))
        return QString();
    db::Connection c = openReadConnection(DBFileName, ResultDBUserName, ResultDBPassword);
    db::TransactionOptions to;
    to.readOnly = true;
    db::Transaction t(c, to);
    db::Query q(c, QStringLiteral("SELECT * FROM VersionTable;"));
    q.execute(t);
    // Only the first row of VersionTable is read; a table without rows gives an empty string, as
    // does a missing file.
    if (!q.next())
        return QString();
    return QString::number(q.getInt(QStringLiteral("MAJORVERSION"))) + QLatin1Char('.') +
           QString::number(q.getInt(QStringLiteral("MINORVERSION")));
}

} // namespace ovl
