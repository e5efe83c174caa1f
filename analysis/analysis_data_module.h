#pragma once
#include "analysis/result_query.h"
#include "analysis/result_set_model.h"
#include "platform/db/database.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace ovl {

// A report data set without data of its own: a cursor over RecordCount records whose
// current record number a report's value handler reads.
class TReportUserDataSet
{
public:
    TReportUserDataSet(QString name, QString reportName, int recordCount)
        : Name(std::move(name)), ReportName(std::move(reportName)), RecordCount(recordCount)
    {
    }
    QString Name;
    QString ReportName;
    int RecordCount = 0;
    int RecNo = 0;   // current record, 0-based

    void First() { RecNo = 0; }
    void Next() { if (RecNo < RecordCount) ++RecNo; }
    bool Eof() const { return RecNo >= RecordCount; }
};

// The report data set over the data module's result query. Closing it leaves the
// query open; decimal fields stay numbers.
class TReportQueryDataSet
{
public:
    TReportQueryDataSet(QString reportName, TResultQuery *query) : ReportName(std::move(reportName)), Query(query) {}
    QString ReportName;
    TResultQuery *Query = nullptr;
    bool CloseDataSource = false;   // never closes the query
    bool Active = false;
    void Open() { Active = true; }
    void Close() { Active = false; }
};

// Everything the user-interface thread needs to read the result database of the crawl
// on screen and the reference database: the two connections, the query that every
// analysis view, the dashboard and the to-do list run, the model that binds that
// query to the result grids, and the report data sets. Opens nothing by itself.
class TAnalysisDataModule
{
public:
    TAnalysisDataModule();
    ~TAnalysisDataModule();   // runs DataModuleDestroy
    TAnalysisDataModule(const TAnalysisDataModule &) = delete;
    TAnalysisDataModule &operator=(const TAnalysisDataModule &) = delete;

    // In declared order.
    db::Connection ResultDBConnection;
    TResultQuery ResultDBQuery{ResultDBConnection};
    ResultSetModel ResultDBQueryDataSource;
    TReportQueryDataSet ResultDBReportDataSet{QStringLiteral("ResultDBReportDataSet"), &ResultDBQuery};
    // UserDataSet0 .. 4, 7, 8, 9, 5, 6: one per to-do group, all named "UserDataSet" in reports.
    std::vector<std::unique_ptr<TReportUserDataSet>> UserDataSets;
    TReportUserDataSet *UserDataSet(int group) const;
    db::Connection ReportDBConnection;
    TResultQuery ReportDBQuery{ReportDBConnection};
    // The URL report data sets and TempUserDataSet, in declared order.
    std::vector<std::unique_ptr<TReportUserDataSet>> URLReportDataSets;
    TReportUserDataSet *FindReportDataSet(const QString &name) const;

    // Connection settings when there is no settings object (ApplicationSettings); with
    // one, its SettingsFolder, ResultDBUserName and ResultDBPassword are used.
    QString SettingsFolder;                                 // where "ReportDB.db" lies
    QString ResultDBUserName = QStringLiteral("Tenvoric");
    QString ResultDBPassword;
    // Shows a message to the user (a message box in the program); the default logs it.
    std::function<void(const QString &)> ShowMessage;

    // Opens ResultDBConnection on DataBaseFile (read-only, no database triggers) after
    // making sure it is a result database of this program, then, when "ReportDB.db"
    // exists in SettingsFolder, ReportDBConnection on it. 0 on success; -1 after a
    // failure that has been shown through ShowMessage ("PrepareDBConnection - " and the
    // reason). What was opened before the failure stays open.
    int PrepareDBConnections(const QString &DataBaseFile);

    // Closes every query and connection of the module; nothing happens for closed ones.
    void DataModuleDestroy();

    // The reason why the file cannot be read as a result database of this program, or
    // an empty text when it can: missing, not a database or damaged, in use by another
    // program, or made by another program. Opens and closes a connection of its own.
    QString CheckResultDatabase(const QString &DataBaseFile) const;

    // The program name that the Identifier table of a result database holds.
    static QString applicationName() { return QStringLiteral("Ovelmark"); }

    // Parameters every connection of the module uses.
    db::ConnectionOptions connectionOptions() const;

private:
    QString settingsFolder() const;
    QString describeOpenError(const QString &file, const db::DbError &error) const;
    QString identityProblem(db::Connection &connection, const QString &file) const;
};

// The one data module, created and freed by the main window.
extern TAnalysisDataModule *AnalysisDataModule;

} // namespace ovl
