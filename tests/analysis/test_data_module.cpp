// The data module: opening result and reference databases, and what the user is told
// when a file cannot be read.
#include "analysis/analysis_data_module.h"
#include "platform/db/database.h"
#include "tests/analysis/result_fixture.h"
#include "tests/support/temp_home.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ovl;

namespace {

class DataModule : public ::testing::Test
{
protected:
    // Routes ShowMessage into messages so tests can count and read what the user would be told.
    // SettingsFolder points at a folder that is not created here, so no reference database exists
    // unless a test makes one.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        module.ShowMessage = [this](const QString &m) { messages << m; };
        module.SettingsFolder = dir.filePath(QStringLiteral("settings"));
    }
    // Builds a file path inside this test's own temporary directory.
    QString path(const char *name) const { return dir.filePath(QLatin1String(name)); }

    QTemporaryDir dir;
    TAnalysisDataModule module;
    QStringList messages;
};

} // namespace

TEST_F(DataModule, OpensAResultDatabaseReadOnlyWithoutTheReferenceDatabase)
{
    const QString file = path("crawl.db");
    fixture::buildDesignedCrawl(file);
    // PrepareDBConnections returns 0 when the result database opens; the failure cases below
    // expect -1.
    ASSERT_EQ(module.PrepareDBConnections(file), 0);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(module.ResultDBConnection.isOpen());
    EXPECT_FALSE(module.ReportDBConnection.isOpen());   // no ReportDB.db: not an error

    // The designed crawl built by the fixture holds 14 URL rows.
    EXPECT_EQ(module.ResultDBQuery.ExecuteScalar(QStringLiteral("SELECT COUNT(*) FROM URLTable;")), 14);
    // The views never write to the crawl.
    module.ResultDBQuery.SQL = QStringLiteral("DELETE FROM URLTable");
    // Writing through the result connection throws db::DbError, and the next line shows that no
    // row was deleted.
    EXPECT_THROW(module.ResultDBQuery.Open(), db::DbError);
    EXPECT_EQ(module.ResultDBQuery.ExecuteScalar(QStringLiteral("SELECT COUNT(*) FROM URLTable")), 14);

    // A second call succeeds again; the query of the old connection is closed.
    module.ResultDBQuery.SQL = QStringLiteral("SELECT URL FROM URLTable");
    module.ResultDBQuery.Open();
    // The query is active on the old connection before this call, and inactive after it.
    ASSERT_EQ(module.PrepareDBConnections(file), 0);
    EXPECT_FALSE(module.ResultDBQuery.Active());
    EXPECT_TRUE(module.ResultDBConnection.isOpen());

    module.DataModuleDestroy();
    EXPECT_FALSE(module.ResultDBConnection.isOpen());
    // A second DataModuleDestroy with nothing open must simply return.
    module.DataModuleDestroy();   // nothing open: nothing happens
}

TEST_F(DataModule, OpensAndReopensTheReferenceDatabaseWhenItExists)
{
    const QString file = path("crawl.db");
    fixture::createResultDatabase(file);
    // SetUp only sets the settings path, so the folder must be made before ReportDB.db can be
    // written into it.
    ASSERT_TRUE(QDir().mkpath(module.SettingsFolder));
    {
        // The reference database is created under the user Tenvoric. The block ends ref's lifetime
        // before the module opens the file.
        db::ConnectionOptions o;
        o.user = QStringLiteral("Tenvoric");
        db::Connection ref = db::Connection::create(QDir(module.SettingsFolder).filePath("ReportDB.db"), o);
        ref.executeDdl(QStringLiteral("CREATE TABLE HTTPStatusCodes (CODE INTEGER)"));
    }
    ASSERT_EQ(module.PrepareDBConnections(file), 0);
    EXPECT_TRUE(module.ReportDBConnection.isOpen());
    // Calling again while the reference database is open must still succeed and leave it open.
    ASSERT_EQ(module.PrepareDBConnections(file), 0);
    EXPECT_TRUE(module.ReportDBConnection.isOpen());
    // A count of 0 from the table made above shows the query reached this very file.
    EXPECT_EQ(module.ReportDBQuery.ExecuteScalar(QStringLiteral("SELECT COUNT(*) FROM HTTPStatusCodes")), 0);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(DataModule, FilesThatCannotBeReadAreRefusedWithAClearMessage)
{
    // Each case names a file, a function that prepares it, and the text the one message must
    // contain.
    struct Case
    {
        const char *file;
        std::function<void(const QString &)> make;
        const char *says;
    };
    const Case cases[] = {
        {"missing.db", [](const QString &) {}, "does not exist"},
        {"damaged.db", [](const QString &p) { test::writeFile(p, QByteArray(40000, 'x')); }, "is not a database or is damaged"},
        {"empty.db", [](const QString &p) { test::writeFile(p, QByteArray()); }, "is not a database or is damaged"},
        {"other.db", [](const QString &p) { fixture::createResultDatabase(p, QStringLiteral("OtherTool")); },
         "was made by another program (\"OtherTool\")"},
        {"plain.db",
         [](const QString &p) {
             db::ConnectionOptions o;
             o.user = QStringLiteral("Tenvoric");
             // The file is owned by the expected user but has no result tables, so it is refused
             // as a non-result database.
             db::Connection::create(p, o).close();
         },
         "is not a result database of Ovelmark"},
        {"foreign.db", [](const QString &p) { db::Connection::create(p).close(); },
         "belongs to another database user; it is not a result database of Ovelmark"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const QString file = path(c.file);
        c.make(file);
        messages.clear();
        // On each failure the call returns -1, shows exactly one message and leaves no result
        // connection open.
        EXPECT_EQ(module.PrepareDBConnections(file), -1);
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].startsWith("PrepareDBConnection - ")) << messages[0].toStdString();
        EXPECT_TRUE(messages[0].contains(QLatin1String(c.says))) << messages[0].toStdString();
        EXPECT_FALSE(module.ResultDBConnection.isOpen());
        // The same reason without opening anything for the module.
        EXPECT_TRUE(module.CheckResultDatabase(file).contains(QLatin1String(c.says)));
    }
    // The missing case prepares nothing, and the refusal must not create the file.
    EXPECT_FALSE(QFile::exists(path("missing.db")));   // nothing is created
    EXPECT_TRUE(module.CheckResultDatabase(path("never.db")).contains("does not exist"));
}

TEST_F(DataModule, AFileHeldByAnotherProgramIsReportedAsInUse)
{
    // The test needs the isql-fb tool to hold the file from a second process, and is skipped
    // without it.
    const QString isql = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
    if (isql.isEmpty())
        GTEST_SKIP() << "isql-fb is not installed";
    const QString file = path("held.db");
    fixture::createResultDatabase(file);
    // Another process with its own embedded engine keeps the file open.
    QProcess other;
    other.setProgram(isql);
    other.setArguments({QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("Tenvoric"), file});
    other.start();
    ASSERT_TRUE(other.waitForStarted());
    // Waiting for the reply to a query ensures the other process has the file open before the
    // module tries it.
    other.write("SELECT COUNT(*) FROM Identifier;\n");
    ASSERT_TRUE(other.waitForReadyRead(10000));
    // The result is kept before the other process quits, so the file is still held during the
    // attempt.
    const int result = module.PrepareDBConnections(file);
    other.write("QUIT;\n");
    other.closeWriteChannel();
    other.waitForFinished(10000);
    // If the open succeeds anyway, this engine lets processes share the file and there is nothing
    // to check.
    if (result == 0)
        GTEST_SKIP() << "this engine shares the file between processes";
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("is in use by another program")) << messages[0].toStdString();
}

TEST_F(DataModule, ReportDataSetsAreDeclared)
{
    // The name at vector index 5 is UserDataSet7, so a data set's name is not its index plus one.
    ASSERT_EQ(module.UserDataSets.size(), 10u);
    EXPECT_EQ(module.UserDataSets[5]->Name, "UserDataSet7");
    EXPECT_EQ(module.UserDataSet(6)->ReportName, "UserDataSet");
    EXPECT_EQ(module.URLReportDataSets.size(), 47u);
    EXPECT_EQ(module.URLReportDataSets.front()->Name, "URLReportEmptyUserDataSet");
    EXPECT_EQ(module.URLReportDataSets.back()->Name, "TempUserDataSet");
    ASSERT_TRUE(module.FindReportDataSet("URLReportWordsQ"));
    EXPECT_EQ(module.FindReportDataSet("URLReportWordsQ")->RecordCount, 1);
    TReportUserDataSet *tags = module.FindReportDataSet("URLReportHTagsDataSet");
    ASSERT_TRUE(tags);
    // A data set with no records is at Eof at once. With RecordCount 2, First then one Next leaves
    // it inside the data, and a second Next reaches Eof.
    EXPECT_TRUE(tags->Eof());
    tags->RecordCount = 2;
    tags->First();
    tags->Next();
    EXPECT_FALSE(tags->Eof());
    tags->Next();
    EXPECT_TRUE(tags->Eof());
    EXPECT_EQ(module.ResultDBReportDataSet.ReportName, "ResultDBReportDataSet");
    // The result report data set reads through the module's own ResultDBQuery, not a copy.
    EXPECT_EQ(module.ResultDBReportDataSet.Query, &module.ResultDBQuery);
}
