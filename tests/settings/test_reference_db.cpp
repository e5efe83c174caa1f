#include "platform/db/database.h"
#include "settings/app_settings.h"
#include "settings/global_routines.h"
#include "settings/secret_store.h"
#include "support/temp_home.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace ovl;

namespace {
std::shared_ptr<SecretStore> memoryStore()
{
    return std::make_shared<MemorySecretStore>();
}
} // namespace

TEST(ReferenceDatabases, FirstStartInstallsThemAndLoadsTheTagLists)
{
    test::TempHome home;
    TApplicationSettingsObject s(asmOvelmark, memoryStore());
    const QString report = s.SettingsFolder + "ReportDB.db";
    const QString mime = s.SettingsFolder + "MIMETypeDB.db";
    ASSERT_TRUE(QFileInfo(report).isFile());
    ASSERT_TRUE(QFileInfo(mime).isFile());

    EXPECT_GT(s.FHTMLTagList.size(), 100);
    EXPECT_TRUE(s.FHTMLTagList.contains("<A "));
    EXPECT_TRUE(s.FHTMLTagList.contains("<DIV "));
    EXPECT_TRUE(s.FHTMLTagList.contains("<VIDEO "));
    EXPECT_GT(s.FCSSTagList.size(), 100);
    EXPECT_TRUE(s.FCSSTagList.contains("color: "));
    for (const QString &t : s.FHTMLTagList)
        EXPECT_TRUE(t.startsWith('<') && t.endsWith(' ') && t == t.toUpper()) << t.toStdString();

    EXPECT_EQ(s.GetDatabaseVersion(report), "1.0");
    EXPECT_EQ(s.GetDatabaseVersion(mime), "1.0");
    EXPECT_EQ(s.GetDatabaseVersion(s.SettingsFolder + "missing.db"), "");

    // The tables the reports and tools read, with both languages.
    db::ConnectionOptions o;
    o.user = "Tenvoric";
    o.readOnly = true;
    db::Connection c = db::Connection::open(report, o);
    db::Transaction t(c, {db::Isolation::Snapshot, true, -1});
    db::Query q(c, "SELECT * FROM HTTPSTATUSCODETABLE WHERE HTTPSTATUSCODE = :CODE");
    q.setInt("CODE", 404);
    q.execute(t);
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.getString("MESSAGE"), "Not Found");
    EXPECT_EQ(q.getString("NACHRICHT"), "Nicht gefunden");
    EXPECT_FALSE(q.getString("EXPLANATION").isEmpty());
    EXPECT_FALSE(q.getString("BESCHREIBUNG").isEmpty());
    q.close();
    db::Query n(c, "SELECT COUNT(*) AS N FROM HTTPSTATUSCODETABLE WHERE HTTPSTATUSCODE >= 100 AND HTTPSTATUSCODE <= 599");
    n.execute(t);
    ASSERT_TRUE(n.next());
    EXPECT_GE(n.getInt("N"), 60);
    n.close();
    db::Query h(c, "SELECT * FROM HTMLTAGTABLE WHERE HTMLTAG = '<FONT'");
    h.execute(t);
    ASSERT_TRUE(h.next());
    EXPECT_EQ(h.getString("HTML32"), "X");
    EXPECT_EQ(h.getString("HTML5"), "");
    h.close();
    t.commit();

    db::Connection m = db::Connection::open(mime, o);
    db::Transaction mt(m, {db::Isolation::Snapshot, true, -1});
    db::Query mq(m, "SELECT * FROM MIMETypeTable WHERE MIMETYPE = :T");
    mq.setString("T", "text/html");
    mq.execute(mt);
    ASSERT_TRUE(mq.next());
    EXPECT_EQ(mq.getString("EXTENSION"), "*.html,*.htm,*.shtml");
    EXPECT_EQ(mq.getString("BESCHREIBUNG"), "HTML-Dokument");
    EXPECT_EQ(mq.getString("EXPLANATION"), "HTML document");
    mq.close();
}

TEST(ReferenceDatabases, DamagedOrMissingDatabaseNeverStopsTheStart)
{
    test::TempHome home;
    const QString folder = home.documents() + "/Tenvoric/Ovelmark/";
    test::writeFile(folder + "ReportDB.db", QByteArray(40000, '\x5a'));

    std::unique_ptr<TApplicationSettingsObject> s;
    ASSERT_NO_THROW(s = std::make_unique<TApplicationSettingsObject>(asmOvelmark, memoryStore()));
    EXPECT_TRUE(s->FHTMLTagList.isEmpty());
    EXPECT_TRUE(s->FCSSTagList.isEmpty());
    // The damaged file is not replaced behind the user's back; a later refill reports it.
    EXPECT_THROW(s->LoadDataFromDatabases(), db::DbError);
    ASSERT_NO_THROW(s->LoadSettings());

    // No database at all: the lists keep what they hold.
    QFile::remove(folder + "ReportDB.db");
    s->FHTMLTagList = {"<KEEP "};
    s->LoadDataFromDatabases();
    EXPECT_EQ(s->FHTMLTagList, QStringList({"<KEEP "}));
}
