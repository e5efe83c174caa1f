/*
 * Owns the connections, query, grid model and report data sets that the user-interface side reads,
 * and opens the result and reference databases with checks. PrepareDBConnections closes the
 * current result connection and checks that the file exists unless the name is remote. It then
 * opens the file read-only and keeps the connection only once identityProblem finds this program's
 * name in its Identifier table. After that it opens ReportDB.db from the settings folder if that
 * file is there. describeOpenError turns open failures into user-facing text from the engine code
 * and message. CheckResultDatabase runs the same checks on a connection of its own and leaves the
 * module's members alone.
 */
#include "analysis/analysis_data_module.h"

#include "settings/app_settings.h"

#include <QDir>
#include <QFileInfo>
#include <QtDebug>

namespace ovl {

// Null until something assigns the module, so every user has to check it.
TAnalysisDataModule *AnalysisDataModule = nullptr;

namespace {

// Engine error numbers the messages tell apart.
constexpr qint64 kBadDatabaseFormat = 335544323;   // not a valid database
constexpr qint64 kIoError = 335544344;             // I/O error during an operation on the file
constexpr qint64 kLockTimeout = 335544510;         // lock time-out on wait transaction
constexpr qint64 kDeadlock = 335544336;            // deadlock / lock conflict
constexpr qint64 kLockConflict = 335544345;        // lock conflict on no wait transaction
constexpr qint64 kLogin = 335544472;               // user name and password not defined
constexpr qint64 kTaskDenied = 335544790;          // needs SYSDBA or the database's owner

// Name and initial record count of one URL report data set.
struct UrlReportSet
{
    const char *name;
    int records;
};

// The URL report data sets in declared order, with their design-time record counts.
const UrlReportSet kUrlReportSets[] = {
    {"URLReportEmptyUserDataSet", 1},
    {"URLReportMETATAgsDataSet", 1},
    {"URLReportConnectionDataSet", 0},
    {"URLReportHTMLTagUsageDataSet", 0},
    {"URLReportCSSTagUsageDataSet", 0},
    {"URLReportRedirectionDataSet", 0},
    {"URLReportHTagsDataSet", 0},
    {"URLReportLinkedURLsDataSet", 0},
    {"URLReportParentURLsDataSet", 0},
    {"URLReportKeywordsDataSet", 0},
    {"URLReportKeywordsInTItleTagDataSet", 0},
    {"URLReportKeywordsInDescriptionTagDataSet", 0},
    {"URLReportKeywordsInHTagsDataSet", 0},
    {"URLReportKeywordsInContentDataSet", 0},
    {"URLReportLinkTagListDataSet", 0},
    {"URLReportATagListDataSet", 0},
    {"URLReportIMGTagListDataSet", 0},
};

// Any of the three lock codes counts as in use at once. The general I/O code counts only when its
// message mentions "lock" in quotes or says "already opened", case-insensitively; other I/O errors
// fall through to the later checks of describeOpenError.
bool looksLocked(const db::DbError &e)
{
    const qint64 code = e.gdsCode();
    if (code == kLockTimeout || code == kDeadlock || code == kLockConflict)
        return true;
    const QString text = e.message();
    return code == kIoError && (text.contains(QLatin1String("\"lock\""), Qt::CaseInsensitive) ||
                                text.contains(QLatin1String("already opened"), Qt::CaseInsensitive));
}

} // namespace

// Binds the grid model to the result query, then creates the report data sets. ResultDBQuery is
// built on ResultDBConnection, so the declared member order in the header matters.
TAnalysisDataModule::TAnalysisDataModule()
{
    ResultDBQueryDataSource.setQuery(&ResultDBQuery);
    // Groups are created in this order, with 5 and 6 last, but are looked up by name, so the order
    // matters only when iterating UserDataSets. Each starts with RecordCount 0.
    for (int group : {0, 1, 2, 3, 4, 7, 8, 9, 5, 6})
        UserDataSets.push_back(std::make_unique<TReportUserDataSet>(QStringLiteral("UserDataSet%1").arg(group),
                                                                    QStringLiteral("UserDataSet"), 0));
    for (const UrlReportSet &s : kUrlReportSets)
        URLReportDataSets.push_back(
            std::make_unique<TReportUserDataSet>(QLatin1String(s.name), QLatin1String(s.name), s.records));
    // Adds 26 sets, URLReportWordsA to URLReportWordsZ, each with one record.
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const QString name = QStringLiteral("URLReportWords") + QLatin1Char(letter);
        URLReportDataSets.push_back(std::make_unique<TReportUserDataSet>(name, name, 1));
    }
    for (const char *name : {"URLReportWordsNumbers", "URLReportWordsAllWords", "URLReportWordsOthers", "TempUserDataSet"})
        URLReportDataSets.push_back(std::make_unique<TReportUserDataSet>(QLatin1String(name), QLatin1String(name), 1));
    // The default until the program installs its own handler; until then failures are only logged
    // as warnings.
    ShowMessage = [](const QString &text) { qWarning().noquote() << text; };
}

TAnalysisDataModule::~TAnalysisDataModule()
{
    // Closes the report data set, the queries and the connections in a set order before the
    // members themselves are destroyed.
    DataModuleDestroy();
}

TReportUserDataSet *TAnalysisDataModule::UserDataSet(int group) const
{
    // Found by name: group 7 finds "UserDataSet7", while a group that was never created, such as
    // 10, gives null.
    const QString name = QStringLiteral("UserDataSet%1").arg(group);
    for (const auto &s : UserDataSets)
        if (s->Name == name)
            return s.get();
    return nullptr;
}

TReportUserDataSet *TAnalysisDataModule::FindReportDataSet(const QString &name) const
{
    // Exact, case-sensitive match on Name; null for any other name.
    for (const auto &s : URLReportDataSets)
        if (s->Name == name)
            return s.get();
    return nullptr;
}

QString TAnalysisDataModule::settingsFolder() const
{
    // The settings object, when present, takes priority over the module's own field.
    return ApplicationSettings ? ApplicationSettings->SettingsFolder : SettingsFolder;
}

db::ConnectionOptions TAnalysisDataModule::connectionOptions() const
{
    db::ConnectionOptions o;
    // Both connections use these options, so the reference database is also opened read-only with
    // database triggers off.
    o.user = ApplicationSettings ? ApplicationSettings->ResultDBUserName : ResultDBUserName;
    // An empty user name, from settings or the field, falls back to the fixed default name.
    if (o.user.isEmpty())
        o.user = QStringLiteral("Tenvoric");
    o.password = ApplicationSettings ? ApplicationSettings->ResultDBPassword : ResultDBPassword;
    o.noDatabaseTriggers = true;   // a file from disk runs none of its own code
    o.readOnly = true;
    return o;
}

// Checks are tried in order and the first match wins: bad format, lock, login, ownership, I/O on
// open, other I/O. Anything else returns the engine message unchanged. Every built message keeps
// the engine text in parentheses.
QString TAnalysisDataModule::describeOpenError(const QString &file, const db::DbError &e) const
{
    const QString name = QDir::toNativeSeparators(file);
    if (e.gdsCode() == kBadDatabaseFormat)
        return QStringLiteral("The file \"%1\" is not a database or is damaged. (%2)").arg(name, e.message());
    if (looksLocked(e))
        return QStringLiteral("The database \"%1\" is in use by another program. (%2)").arg(name, e.message());
    if (e.gdsCode() == kLogin)
        return QStringLiteral("The database \"%1\" refused the user name or password. (%2)").arg(name, e.message());
    // Ownership is also recognised from the message text, which covers errors that carry another
    // code.
    if (e.gdsCode() == kTaskDenied || e.message().contains(QLatin1String("owner of the database")))
        return QStringLiteral("The database \"%1\" belongs to another database user; it is not a result database "
                              "of %2. (%3)").arg(name, applicationName(), e.message());
    // Must come before the generic I/O case below, which would otherwise call a file that cannot
    // be opened damaged.
    if (e.gdsCode() == kIoError && e.message().contains(QLatin1String("\"open\""), Qt::CaseInsensitive))
        return QStringLiteral("The file \"%1\" cannot be opened. (%2)").arg(name, e.message());
    if (e.gdsCode() == kIoError)
        return QStringLiteral("The file \"%1\" is not a database or is damaged. (%2)").arg(name, e.message());
    return e.message();
}

// Reads the first row of Identifier in a short read-only transaction and compares the trimmed
// APPLICATION value case-sensitively with applicationName. An empty text means the database
// passed.
QString TAnalysisDataModule::identityProblem(db::Connection &connection, const QString &file) const
{
    const QString name = QDir::toNativeSeparators(file);
    try {
        db::TransactionOptions to;
        to.readOnly = true;
        to.lockTimeout = 0;
        db::Transaction t(connection, to);
        db::Query q(connection, QStringLiteral("SELECT FIRST 1 APPLICATION FROM Identifier"));
        q.execute(t);
        // An empty table and an empty value both give an empty name, reported below as not naming
        // a program.
        const QString app = q.next() ? q.getString(0).trimmed() : QString();
        q.close();
        t.commit();
        if (app == applicationName())
            return QString();
        if (app.isEmpty())
            return QStringLiteral("The database \"%1\" does not name the program that made it; it is not a result "
                                  "database of %2.").arg(name, applicationName());
        return QStringLiteral("The database \"%1\" was made by another program (\"%2\"); it is not a result "
                              "database of %3.").arg(name, app, applicationName());
    } catch (const db::DbError &e) {
        // Any engine error in the check, such as a missing Identifier table, is reported as the
        // file not being a result database.
        return QStringLiteral("The database \"%1\" is not a result database of %2. (%3)")
            .arg(name, applicationName(), e.message());
    }
}

QString TAnalysisDataModule::CheckResultDatabase(const QString &DataBaseFile) const
{
    // Names accepted by db::isRemoteDatabaseName skip the local file check.
    if (!db::isRemoteDatabaseName(DataBaseFile) && !QFileInfo(DataBaseFile).isFile())
        return QStringLiteral("The result database \"%1\" does not exist.").arg(QDir::toNativeSeparators(DataBaseFile));
    try {
        db::Connection c = db::Connection::open(DataBaseFile, connectionOptions());
        // The connection is closed whether or not a problem was found.
        QString problem = identityProblem(c, DataBaseFile);
        c.close();
        return problem;
    } catch (const db::DbError &e) {
        return describeOpenError(DataBaseFile, e);
    }
}

// Returns 0 also when there is no reference database; -1 only after a failure has been passed to
// ShowMessage.
int TAnalysisDataModule::PrepareDBConnections(const QString &DataBaseFile)
{
    // Shows the prefixed reason if a handler is set, then yields -1 so each failure can be
    // returned directly.
    auto fail = [this](const QString &reason) {
        if (ShowMessage)
            ShowMessage(QStringLiteral("PrepareDBConnection - ") + reason);
        return -1;
    };

    // 1. The result database. Setting up an open connection closes it first, and with
    // it the query that runs on it.
    ResultDBQuery.Close();
    ResultDBConnection.close();
    if (!db::isRemoteDatabaseName(DataBaseFile) && !QFileInfo(DataBaseFile).isFile())
        return fail(QStringLiteral("The result database \"%1\" does not exist.")
                        .arg(QDir::toNativeSeparators(DataBaseFile)));
    try {
        db::Connection c = db::Connection::open(DataBaseFile, connectionOptions());
        const QString problem = identityProblem(c, DataBaseFile);
        if (!problem.isEmpty()) {
            c.close();
            return fail(problem);
        }
        // Kept only after the identity check has passed, so the member never holds a database that
        // failed it.
        ResultDBConnection = std::move(c);
    } catch (const db::DbError &e) {
        return fail(describeOpenError(DataBaseFile, e));
    }

    // 2. The reference database, when it is there.
    const QString folder = settingsFolder();
    const QString reference = QDir(folder).filePath(QStringLiteral("ReportDB.db"));
    // A missing settings folder or file is not an error: the result connection stays open and 0 is
    // returned.
    if (folder.isEmpty() || !QFileInfo(reference).isFile())
        return 0;

    // 3. Reopened on every call.
    ReportDBQuery.Close();
    ReportDBConnection.close();
    try {
        ReportDBConnection = db::Connection::open(reference, connectionOptions());
    } catch (const db::DbError &e) {
        // The result connection opened above stays open when this fails.
        return fail(describeOpenError(reference, e));
    }
    return 0;
}

void TAnalysisDataModule::DataModuleDestroy()
{
    // Each query is closed before its own connection.
    ResultDBReportDataSet.Close();
    ResultDBQuery.Close();
    ResultDBConnection.close();
    ReportDBQuery.Close();
    ReportDBConnection.close();
}

} // namespace ovl
