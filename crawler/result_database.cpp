// The controller's work on the result database: creating the file and its schema,
// the start URL's row and the Identifier row, and the writers of a crawl's start
// and end.
#include "crawler/domain_crawler.h"
#include "crawler/result_schema.h"

#include "platform/db/database.h"
#include "settings/global_routines.h"

#include <QCoreApplication>

namespace ovl {

namespace {

// Unlike the waiter in the re-analysis, a pause of 0 or less does nothing here.
void waitWithMessages(int ms)
{
    if (ms > 0)
        WaitWithMessages(quint32(ms));
}

// An unset date is stored as the day count 0: 30 December 1899.
QDateTime dateOrZero(const QDateTime &t)
{
    return t.isValid() ? t : QDateTime(QDate(1899, 12, 30), QTime(0, 0));
}

// A connection on the crawl's definition, with the controller's error handlers.
db::Connection openCrawlConnection(TDomainCrawler &c)
{
    // Throws when neither PrepareFirebirdEmbeddedDB nor the re-analysis has filled the definition.
    // Every caller here opens the connection outside its try blocks, so the error passes to the
    // caller's own caller.
    if (!c.FConnectionDefinition.Registered)
        throw db::DbError(QStringLiteral("the connection definition Tenvoric_Database_Connection is not registered"));
    db::ConnectionOptions options;
    options.user = c.FConnectionDefinition.UserName;
    options.password = c.FConnectionDefinition.Password;
    db::Connection con = db::Connection::open(c.FConnectionDefinition.Database, options);
    AttachDataAccessErrorHandlers(con, c.FLOGFile, TErrorWriter::Controller);
    return con;
}

// Builds an insert with one named parameter per column. Table T with columns A and B gives "INSERT
// INTO T (A, B) VALUES (:A, :B)".
QString insertSql(const TTableDef &t, const QStringList &columns)
{
    QStringList params;
    for (const QString &c : columns)
        params << u':' + c;
    return QStringLiteral("INSERT INTO ") + QString::fromLatin1(t.Name) + QStringLiteral(" (")
           + columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") + params.join(QStringLiteral(", "))
           + u')';
}

int boolToInt(bool b) { return b ? 1 : 0; }

} // namespace

// Creates the result file and runs every schema step for the chosen detail options. A failing step
// is logged between its prefix and suffix, and the next step still runs. The connection definition
// that openCrawlConnection needs is set only after the creating connection has closed, with a
// pause before and after.
void TDomainCrawler::PrepareFirebirdEmbeddedDB()
{
    TSchemaOptions options;
    options.AnalyserMode = FAnalyserMode;
    options.SaveExtLinkTagInfoInDB = FSaveExtLinkTagInfoInDB;
    options.SaveExtMETATagInfoInDB = FSaveExtMETATagInfoInDB;
    options.SaveExtHTagInfoInDB = FSaveExtHTagInfoInDB;
    options.SaveExtATagInfoInDB = FSaveExtATagInfoInDB;
    options.SaveExtImageInfoInDB = FSaveExtImageInfoInDB;

    db::ConnectionOptions create;
    create.user = ResultDBUserName;
    create.password = ResultDBPassword;
    create.pageSize = 16384;
    // A crawl file is rebuilt by crawling again, never repaired: let the system cache
    // its writes rather than wait for the disk on every commit.
    create.forcedWrites = false;
    // Rows are written once; only a URL row is updated once after its placeholder, and
    // the domain row. Room kept on every page for older versions would mostly stay
    // empty (nearly half of the small link rows' pages).
    create.fillPagesFully = true;
    {
        // Not guarded: a file that exists or a folder that cannot be written ends here.
        db::Connection con = db::Connection::create(FResultDataBaseFileName, create);
        for (const TSchemaStep &step : ResultSchemaSteps(options)) {
            try {
                con.executeDdl(step.Sql);
            } catch (const db::DbError &e) {
                Log(TLogKind::DatabasePrepare, step.Prefix + e.message() + step.Suffix);
            }
        }
    }
    waitWithMessages(FDatabasePauseMs);
    FConnectionDefinition.Registered = true;
    FConnectionDefinition.Database = FResultDataBaseFileName;
    FConnectionDefinition.UserName = ResultDBUserName;
    FConnectionDefinition.Password = ResultDBPassword;
    // The pool has room for one connection per worker plus two, the same value the re-analysis
    // sets.
    FConnectionDefinition.PoolMaximumItems = FMaxThreadPoolCount + 2;
    waitWithMessages(FDatabasePauseMs);
}

// Adds the start URL to the dictionary, counts it and tells the window. It then writes the start
// URL's URLTable row and the Identifier row in one transaction. An insert failure is logged and
// the commit still runs, so the other row is kept.
void TDomainCrawler::AddRootURLItem()
{
    try {
        auto record = std::make_unique<TURLNodeTreeData>();
        record->URL = FAnalyseURL;
        record->URLStatus = usNotAnalysed;
        record->URLFailureStatus = ufsNotAnalysed;
        record->URLHttpStatus = -1;
        record->URLRetryCount = 0;
        record->DataSetID = 1; // the first row of a new URLTable
        TURLNodeTreeData *raw = record.get();
        // The window receives the raw pointer after the dictionary has taken ownership. The
        // pointer stays valid only while the dictionary keeps that entry.
        ResultURLDictionary[FAnalyseURL] = std::move(record);
        FProgressData.Add(FProgressData.FAdded, 1);
        if (FFormHandle)
            PostMessage(FFormHandle, WM_ADDITEM, 0, reinterpret_cast<LPARAM>(raw));
    } catch (const std::exception &e) {
        Log(TLogKind::DatabaseInsert, logtext::ControllerError(100380) + QString::fromUtf8(e.what()));
    }

    db::Connection con = openCrawlConnection(*this);
    db::Transaction tr(con);

    // Every column but ID (the trigger's), ENCODING and FAULTYLINKS.
    const TTableDef *urlTable = FindResultTable(QStringLiteral("URLTable"));
    // These measures start at -1, the value a page that was not analysed has in TPageMeasures.
    static const QStringList minusOne = {
        QStringLiteral("HTTPSTATUS"), QStringLiteral("TITLELENGTH"), QStringLiteral("KEYWORDSLENGTH"),
        QStringLiteral("KEYWORDSCOUNT"), QStringLiteral("DESCRIPTIONLENGTH"), QStringLiteral("KEYWORDSINTITLETAG"),
        QStringLiteral("KEYWORDSINDESCRIPTIONTAG"), QStringLiteral("KEYWORDSINHTAGS"), QStringLiteral("URLLENGTH"),
        QStringLiteral("KEYWORDSINCONTENT"), QStringLiteral("DESCRIPTIONCOUNT"), QStringLiteral("KEYWORDSOCCCOUNT"),
        QStringLiteral("ACOUNT"), QStringLiteral("LINKCOUNT")};
    QStringList columns;
    for (const TColumnDef &c : urlTable->Columns) {
        const QString name = QString::fromLatin1(c.Name);
        if (name != QStringLiteral("ID") && name != QStringLiteral("ENCODING") && name != QStringLiteral("FAULTYLINKS"))
            columns << name;
    }
    try {
        db::Query q(con, insertSql(*urlTable, columns));
        for (const TColumnDef &c : urlTable->Columns) {
            const QString name = QString::fromLatin1(c.Name);
            // Columns are visited in the table's order. The three left out have no parameter in
            // the insert, so they are skipped.
            if (!columns.contains(name))
                continue;
            // The remaining columns get a value by type: TIMESTAMP gets the zero day, FLOAT gets
            // 0.0, any BLOB gets an empty string, and everything else gets 0.
            const QString type = QString::fromLatin1(c.Type);
            if (name == QStringLiteral("URL"))
                // The worker finds the row by the dictionary's key: the address as passed.
                q.setString(name, FAnalyseURL);
            else if (name == QStringLiteral("RETRYCOUNT"))
                q.setInt(name, 1);
            else if (minusOne.contains(name))
                q.setInt(name, -1);
            else if (type == QStringLiteral("TIMESTAMP"))
                q.setDateTime(name, dateOrZero(QDateTime()));
            else if (type == QStringLiteral("FLOAT"))
                q.setDouble(name, 0.0);
            else if (type.startsWith(QStringLiteral("BLOB")))
                q.setString(name, QString());
            else
                q.setInt(name, 0);
        }
        q.execute(tr);
    } catch (const db::DbError &e) {
        Log(TLogKind::DatabaseInsert,
            QStringLiteral("CoreEngine Error 100140 (AddRootURLItem - Insert URLTable) - [DOMAINCRAWLER] - ") + e.message());
    }
    try {
        db::Query q(con, QStringLiteral("INSERT INTO Identifier (APPLICATION, APPVERSION, APPVENDOR, APPDEVELOPER) "
                                        "VALUES (:APPLICATION, :APPVERSION, :APPVENDOR, :APPDEVELOPER)"));
        q.setString(QStringLiteral("APPLICATION"), QStringLiteral("Ovelmark"));
        q.setString(QStringLiteral("APPVERSION"), ProgramVersionText());
        q.setString(QStringLiteral("APPVENDOR"), QStringLiteral("Tenvoric"));
        q.setString(QStringLiteral("APPDEVELOPER"), QStringLiteral("Tenvoric Ovelmark development"));
        q.execute(tr);
    } catch (const db::DbError &e) {
        Log(TLogKind::DatabaseInsert,
            logtext::ControllerError(100230) + e.message() + QStringLiteral(" | AddDataToTable Identifer"));
    }
    tr.commit();
    PostProgress();
}

// Writes one SettingsTable row holding the crawl's options. Its insert is built from all of the
// table's column names. An error is logged, and the transaction still commits.
void TDomainCrawler::UpdateSettings()
{
    db::Connection con = openCrawlConnection(*this);
    db::Transaction tr(con);
    try {
        const TTableDef *t = FindResultTable(QStringLiteral("SettingsTable"));
        db::Query q(con, insertSql(*t, t->ColumnNames()));
        // Flags are stored as 1 or 0; numbers are bound as 64-bit values.
        auto setBool = [&q](const char *col, bool v) { q.setInt(QString::fromLatin1(col), boolToInt(v)); };
        auto setInt = [&q](const char *col, qint64 v) { q.setInt64(QString::fromLatin1(col), v); };
        auto setText = [&q](const char *col, const QString &v) { q.setString(QString::fromLatin1(col), v); };
        setText("ANALYSEURL", FAnalyseURL);
        setInt("ANALYSERMODE", FAnalyserMode);
        setBool("EXTIMGINFINDB", FSaveExtImageInfoInDB);
        setBool("EXTATAGINFINDB", FSaveExtATagInfoInDB);
        setBool("EXTKINKTAGINFINDB", FSaveExtLinkTagInfoInDB);
        setBool("EXTMETATAGINFINDB", FSaveExtMETATagInfoInDB);
        setBool("EXTHTAGINFINDB", FSaveExtHTagInfoInDB);
        setBool("EXTMAJORTAGINFINDB", FSaveExtMajorTagsInfoInDB);
        setBool("STRIPOFFURLPARAMS", FStripOffParams);
        setBool("DETECTIMAGESANDFILES", FDetectImages);
        setBool("DETECTIMAGESINFILESCSS", FDetectCSSFiles);
        setBool("DETECTIMAGESANDFILESXML", FDetectXMLFiles);
        setBool("DETECTH1TOH6TAGS", FDetectHTags);
        setInt("MAXURLSTOANALYSE", FMaxAnalysisItems);
        setBool("USEPROXYSERVER", FUseProxyServer);
        setText("PROXYSERVER", FProxyServer);
        setText("PROXYUSERNAME", FProxyUsername);
        setText("PROXYPASSWORD", QString()); // never kept in the file
        setInt("PROXYSERVERPORT", FProxyServerPort);
        setInt("MAXTHREADCOUNT", FMaxThreadPoolCount);
        setBool("HTMLTAGANALYSIS", FHTMLTagAnalysis);
        setBool("CSSTAGANALYSIS", FCSSTagAnalysis);
        setInt("THREADPRIORITY", FThreadPrio);
        setInt("CREATIONDELAY", FCreationDelay);
        setInt("HTTPCONREADTIMEOUT", FReadTimeOut);
        setInt("HTTPCONTIMEOUT", FConnectionTimeOut);
        setInt("HTTPCONREDIRECTIONS", FMaxHTTPRedirect);
        setInt("HTTPCONRETRIES", FMaxRetryCount);
        setInt("HTTPCONRETRYMAXSLEEPTIME", FMaxSleepTime);
        setInt("HTTPCONRETRYMAXSLEEPTIMEINC", FSleepTimeIncrementor);
        setInt("HTTPCONAUTHENTIFICATIONRETRIES", FMaxAuthRetries);
        setText("USERAGENT", FUserAgent);
        setBool("ANALYSESINGLEURL", FAnalyseOnlySingleURL);
        setBool("EXTRACTCONTENT", FExtractURLContentForAnalysis);
        setInt("SCREENSHOTWIDTH", FScreenShotWidth);
        setInt("SCREENSHOTHEIGHT", FScreenShotHeight);
        setInt("URLANALYSISDEPTH", FMaxURLLevel);
        setInt("GEOIPINFOANALYSISDEPTH", FGeoIpInfoAnalysationDepth);
        setText("GEOIPINFOAPIKEY", QString()); // never kept in the file
        setBool("USEROBOTSINCLUDELIST", FUseRobotsIncludeList);
        setBool("USEROBOTSEXCLUDELIST", FUseRobotsExcludeList);
        setBool("ANALYSEEXTERNALURLS", FAnalyseExternalURLs);
        q.execute(tr);
    } catch (const db::DbError &e) {
        Log(TLogKind::DatabaseUpdate, logtext::ControllerError(100240) + e.message());
    }
    tr.commit();
    PostProgress();
}

void TDomainCrawler::UpdateStatistics()
{
    db::Connection con = openCrawlConnection(*this);
    // The old row goes and the new one comes in one transaction: when the insert
    // fails, the old row stays.
    db::Transaction tr(con);
    try {
        db::Query del(con, QStringLiteral("DELETE FROM StatisticsTable"));
        del.execute(tr);
    } catch (const db::DbError &e) {
        Log(TLogKind::DatabaseInsert, logtext::ControllerError(101250) + e.message());
    }
    // Every counter column in the row is read from this one Snapshot result, not from
    // FGlobalAnalysisData.
    const TGlobalAnalysisCounters counters = FGlobalAnalysisData.Snapshot();
    try {
        const TTableDef *t = FindResultTable(QStringLiteral("StatisticsTable"));
        db::Query q(con, insertSql(*t, t->ColumnNames()));
        // Each column is set by name. The fixed crawl values come first; then any column that
        // StatisticsColumnField maps to a counter is read through the member pointer of its type.
        // A column known to neither gets 0.
        for (const QString &col : t->ColumnNames()) {
            if (col == QStringLiteral("ANALYSEURL"))
                q.setString(col, FAnalyseURL);
            else if (col == QStringLiteral("ANALYSISDATE"))
                q.setDateTime(col, dateOrZero(FStartTime));
            else if (col == QStringLiteral("ADDEDCOUNT"))
                q.setInt64(col, FProgressData.FAdded);
            else if (col == QStringLiteral("PROCESSEDCOUNT"))
                q.setInt64(col, FProgressData.FProcessed);
            else if (col == QStringLiteral("ANALYSEDCOUNT"))
                q.setInt64(col, FProgressData.FAnalysed);
            else if (col == QStringLiteral("NEEDEDSECONDS"))
                q.setInt64(col, FNeededSeconds + AnalysisTime.ElapsedMilliseconds() / 1000);
            else if (col == QStringLiteral("DISALLOWSTATEMENTSINROBOTSTXT"))
                q.setInt64(col, FRobotsExcludeList ? FRobotsExcludeList->Count() : 0);
            else if (col == QStringLiteral("ALLOWSTATEMENTSINROBOTSTXT"))
                q.setInt64(col, FRobotsIncludeList ? FRobotsIncludeList->Count() : 0);
            else if (const auto *f = StatisticsColumnField(col)) {
                switch (f->type) {
                case TGlobalAnalysisCounters::FieldType::Int64: q.setInt64(col, counters.*(f->i64)); break;
                case TGlobalAnalysisCounters::FieldType::Double: q.setDouble(col, counters.*(f->dbl)); break;
                case TGlobalAnalysisCounters::FieldType::Int32: q.setInt(col, counters.*(f->i32)); break;
                }
            } else {
                q.setInt64(col, 0);
            }
        }
        q.execute(tr);
        tr.commit();
    } catch (const db::DbError &e) {
        Log(TLogKind::DatabaseInsert, logtext::ControllerError(100250) + e.message());
        tr.rollback();
    }
    PostProgress();
}

namespace {

// Inserts each item as its own row in the caller's transaction. An empty list returns before any
// query is prepared. The query is built at the first item and reused. A failing item is logged and
// the rest still go in. If building the query fails, q stays null and the build is tried again at
// the next item.
void writeList(TDomainCrawler &c, db::Connection &con, db::Transaction &tr, const char *table, const char *column,
               const QStringList &items)
{
    if (items.isEmpty())
        return;
    // Table MimeTypeTable and column MIMETYPE give "INSERT INTO MimeTypeTable (MIMETYPE) VALUES
    // (:MIMETYPE)".
    const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (:%2)").arg(QLatin1StringView(table), QLatin1StringView(column));
    std::unique_ptr<db::Query> q;
    for (const QString &item : items) {
        try {
            if (!q)
                q = std::make_unique<db::Query>(con, sql);
            q->setString(QString::fromLatin1(column), item);
            q->execute(tr);
        } catch (const db::DbError &e) {
            c.Log(TLogKind::DatabaseInsert, logtext::ControllerError(100250) + QStringLiteral("INSERT INTO ")
                                                + QLatin1StringView(table) + u' ' + e.message());
        }
    }
}

} // namespace

// Both robots URL lists go into one transaction that commits after the second list. A null list
// counts as empty, and progress is posted after each list.
void TDomainCrawler::WriteRobotsListsToDB()
{
    db::Connection con = openCrawlConnection(*this);
    db::Transaction tr(con);
    writeList(*this, con, tr, "RobotsExcludedURLsTable", "EXCLUDEDURL",
              RobotsExcludeURLList ? RobotsExcludeURLList->Items() : QStringList());
    PostProgress();
    writeList(*this, con, tr, "RobotsIncludedURLsTable", "INCLUDEDURL",
              RobotsIncludeURLList ? RobotsIncludeURLList->Items() : QStringList());
    PostProgress();
    tr.commit();
}

// The MIME list is written in its own transaction; a null list writes nothing.
void TDomainCrawler::WriteMimeTypeListsToDB()
{
    db::Connection con = openCrawlConnection(*this);
    db::Transaction tr(con);
    writeList(*this, con, tr, "MimeTypeTable", "MIMETYPE", FMimeTypeList ? FMimeTypeList->Items() : QStringList());
    PostProgress();
    tr.commit();
}

} // namespace ovl
