// The reference tag lists and database versions, read from ReportDB.db.
#include "settings/app_settings.h"
#include "settings/global_routines.h"

#include <QFileInfo>
#include <stdexcept>

namespace ovl {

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
    throw std::runtime_error("reference database access is not available yet");
}

void TApplicationSettingsObject::LoadCSSTagListFromDB()
{
    const QString path = JoinPath(SettingsFolder, QStringLiteral("/ReportDB.db"));
    if (!QFileInfo::exists(path))
        return;
    throw std::runtime_error("reference database access is not available yet");
}

QString TApplicationSettingsObject::GetDatabaseVersion(const QString &DBFileName) const
{
    if (!QFileInfo::exists(DBFileName))
        return QString();
    throw std::runtime_error("reference database access is not available yet");
}

} // namespace ovl
