/*
 * Unit tests for the crawler's shared state and result layout. They cover the counter field table
 * with its snapshot and reset, the progress counters under threads, the trimming of MIME types,
 * the sorted string list's case and duplicate rules, and the result table sets with their column
 * counts. They also cover how a TDomainCrawler resets, takes its settings, names its database and
 * log files, and opens its log. Most crawler tests call Reset first so state and settings are
 * known, then set single fields directly before calling the method under test. One test points the
 * global ApplicationSettings at a local object and restores it at the end.
 */
#include "crawler/domain_crawler.h"
#include "crawler/result_schema.h"
#include "settings/app_settings.h"
#include "settings/secret_store.h"
#include "support/temp_home.h"

#include <QFileInfo>
#include <gtest/gtest.h>

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QSet>

#include <thread>

using namespace ovl;

TEST(GlobalAnalysisData, EveryCounterHasAColumnOfItsName)
{
    const auto &fields = TGlobalAnalysisCounters::Fields();
    // 188 fields in all, 186 of them Int64; with the one Double and the one Int32 checked below,
    // every field's type is accounted for.
    ASSERT_EQ(fields.size(), 188u);
    int i64 = 0;
    for (const auto &f : fields)
        i64 += f.type == TGlobalAnalysisCounters::FieldType::Int64;
    EXPECT_EQ(i64, 186);
    EXPECT_EQ(TGlobalAnalysisCounters::FindField("FCONTENTSOURCERATIOAVERAGE")->type,
              TGlobalAnalysisCounters::FieldType::Double);
    EXPECT_EQ(TGlobalAnalysisCounters::FindField("FANALYSISSTATUS")->type,
              TGlobalAnalysisCounters::FieldType::Int32);
    EXPECT_STREQ(fields.front().name, "FMETATAGS");
    EXPECT_STREQ(fields.back().name, "FURLSWITHOUTCONTENT");

    TGlobalAnalysisData data;
    data.FURLSWITHH3TAG = 7;
    data.FCONTENTSOURCERATIOAVERAGE = 1.5;
    data.FANALYSISSTATUS = 2;
    // Snapshot returns the counters as a TGlobalAnalysisCounters, so the value set on the live
    // data shows up in it.
    const TGlobalAnalysisCounters snap = data.Snapshot();
    EXPECT_EQ(snap.FURLSWITHH3TAG, 7);
    // Reset must zero each kind of field: an Int64 counter, the Double average and the Int32
    // status are all checked after it.
    data.Reset();
    EXPECT_EQ(data.FURLSWITHH3TAG, 0);
    EXPECT_EQ(data.FCONTENTSOURCERATIOAVERAGE, 0.0);
    EXPECT_EQ(data.FANALYSISSTATUS, 0);
}

TEST(ProgressData, CountsFromManyThreads)
{
    TProgressData p;
    {
        // The jthreads join when the pool leaves scope at the closing brace, so all 8 × 1000 =
        // 8000 increments are done before the count is read.
        std::vector<std::jthread> pool;
        for (int t = 0; t < 8; ++t)
            pool.emplace_back([&] {
                for (int i = 0; i < 1000; ++i)
                    p.Add(p.FAdded, 1);
            });
    }
    EXPECT_EQ(p.FAdded, 8000);
    // No thread was ever counted as active here, so this decrement tests the lower bound and not a
    // normal decrease.
    p.DecrementActiveThreads();
    EXPECT_EQ(p.FActiveThreads, 0); // never below 0
    p.Reset();
    EXPECT_EQ(p.FAdded, 0);
}

TEST(URLNodeTreeData, MimeTypeIsCutToItsField)
{
    TURLNodeTreeData d;
    // A 150-character value goes in, and the stored MIME type keeps a length of 100.
    d.setMimeType(QString(150, u'x'));
    EXPECT_EQ(d.URLMimeType.size(), 100);
}

TEST(SortedStringList, CaseRulesAndDuplicates)
{
    // Add returns true only for a new entry. Under case-insensitive comparison the lowercase
    // repeat is refused, and "image/png" sorts ahead of "text/HTML".
    TSortedStringList mime(Qt::CaseInsensitive);
    EXPECT_TRUE(mime.Add(QStringLiteral("text/HTML")));
    EXPECT_FALSE(mime.Add(QStringLiteral("text/html")));
    EXPECT_TRUE(mime.Add(QStringLiteral("image/png")));
    EXPECT_EQ(mime.Items(), (QStringList{"image/png", "text/HTML"})); // spelled as first met

    // Under case-sensitive comparison "b" and "B" are two entries, while the repeated "b" is
    // dropped, giving a count of 2.
    TSortedStringList urls(Qt::CaseSensitive);
    urls.Add(QStringLiteral("http://h/b"));
    urls.Add(QStringLiteral("http://h/B"));
    urls.Add(QStringLiteral("http://h/b"));
    EXPECT_EQ(urls.Count(), 2);
    EXPECT_TRUE(urls.Contains(QStringLiteral("http://h/B")));
}

TEST(ResultSchema, TableSetsWithAndWithoutDetailTables)
{
    TSchemaOptions off;
    off.AnalyserMode = amOvelmark;
    // With every detail switch off, the twelve tables come back in this order.
    const QStringList twelve = ResultTableNames(off);
    EXPECT_EQ(twelve, (QStringList{"DomainTable", "SettingsTable", "StatisticsTable", "URLTable",
                                   "ParentURLTable", "FaultyURLTable", "RobotsExcludeListTable",
                                   "RobotsExcludedURLsTable", "RobotsIncludeListTable",
                                   "RobotsIncludedURLsTable", "MimeTypeTable", "Identifier"}));
    TSchemaOptions on = off;
    on.SaveExtLinkTagInfoInDB = on.SaveExtMETATagInfoInDB = on.SaveExtHTagInfoInDB = true;
    on.SaveExtATagInfoInDB = on.SaveExtImageInfoInDB = true;
    // Five switches add one detail table each: 12 + 5 = 17.
    EXPECT_EQ(ResultTableNames(on).size(), 17);
    // Without the analyser mode no detail table is made, whatever the switches.
    on.AnalyserMode = amNone;
    EXPECT_EQ(ResultTableNames(on).size(), 12);

    // There are 16 steps for 12 tables, so not every step creates a table. Each step carries its
    // SQL, an error Prefix with its own code, a Suffix and a numeric Code.
    const auto steps = ResultSchemaSteps(off);
    ASSERT_EQ(steps.size(), 16u);
    EXPECT_EQ(steps[4].Sql, QStringLiteral("CREATE UNIQUE INDEX IDX_ID ON URLTable(ID)"));
    EXPECT_EQ(steps[4].Prefix, QStringLiteral("CoreEngine Error 100190 - [DOMAINCRAWLER] - IDX_ID - "));
    EXPECT_EQ(steps.back().Suffix, QStringLiteral(" | CreateTable Identifer"));
    EXPECT_EQ(steps.back().Code, 100230);
}

TEST(ResultSchema, ColumnCountsAndNoQuotedIdentifiers)
{
    // Expected column count for each of the 17 tables, detail tables included.
    const std::pair<const char *, int> counts[] = {
        {"DomainTable", 38},  {"SettingsTable", 42},      {"StatisticsTable", 196},
        {"URLTable", 91},     {"ParentURLTable", 2},      {"FaultyURLTable", 3},
        {"LinkTagDetailTable", 7}, {"MetaTagDetailTable", 4}, {"HTagDetailTable", 8},
        {"ATagDetailTable", 10}, {"IMGTagDetailTable", 13}, {"RobotsExcludeListTable", 2},
        {"RobotsExcludedURLsTable", 1}, {"RobotsIncludeListTable", 2},
        {"RobotsIncludedURLsTable", 1}, {"MimeTypeTable", 1}, {"Identifier", 4},
    };
    for (const auto &[name, n] : counts) {
        const TTableDef *t = FindResultTable(QString::fromLatin1(name));
        ASSERT_NE(t, nullptr) << name;
        EXPECT_EQ(int(t->Columns.size()), n) << name;
        // No double quote may appear in the CREATE statement, so identifiers are written unquoted.
        EXPECT_FALSE(t->CreateSql().contains(u'"')) << name;
        const QStringList names = t->ColumnNames();
        // Comparing the size of the set of names with n catches a column name used twice.
        EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), n) << name;
    }
    // The first 60 characters show that ID is the BIGINT primary key and that RETRY follows it.
    EXPECT_EQ(FindResultTable(QStringLiteral("URLTable"))->CreateSql().left(60),
              QStringLiteral("CREATE TABLE URLTable (ID BIGINT PRIMARY KEY NOT NULL, RETRY"));
}

TEST(DomainCrawler, ResetClearsStateAndCopiesSettings)
{
    // Each field below is given a non-default value first, so Reset's effect on each can be seen.
    TDomainCrawler c;
    c.FNotAnalysedItemsInDB = 5;
    c.FStatus = 1;
    c.FCancelled = true;
    c.FAnalyseURL = QStringLiteral("http://h/");
    c.FProgressData.FAdded = 3;
    c.FGlobalAnalysisData.FHTMLFILES = 9;
    c.ResultURLDictionary.emplace(QStringLiteral("http://h/"), std::make_unique<TURLNodeTreeData>());
    c.FLogSwitches.FUseLOGHTTP = true; // Reset leaves the log switches alone

    TCrawlSettings s;
    s.FNumberOfThreads = 4;
    s.FProxyUserPassword = QStringLiteral("pw");
    s.FMaxURLsToAnalyse = -1; // widened with its sign
    s.FThreadPriority = 9;
    s.FScreenShotWidth = 800;
    s.TitleTagMaxLength = 70;

    // Reset(false) keeps FNotAnalysedItemsInDB at 5. It clears status, cancel flag, URL, progress,
    // counters and the result dictionary, copies the values from s, and leaves an empty MIME type
    // list.
    c.Reset(false, s);
    EXPECT_EQ(c.FNotAnalysedItemsInDB, 5);
    EXPECT_EQ(c.FStatus, 0);
    EXPECT_FALSE(c.FCancelled);
    EXPECT_TRUE(c.FAnalyseURL.isEmpty());
    EXPECT_EQ(c.FProgressData.FAdded, 0);
    EXPECT_EQ(c.FGlobalAnalysisData.FHTMLFILES, 0);
    EXPECT_TRUE(c.ResultURLDictionary.empty());
    EXPECT_EQ(c.FAnalyserMode, amNone);
    EXPECT_EQ(c.FMaxThreadPoolCount, 4);
    EXPECT_EQ(c.FProxyPassword, QStringLiteral("pw"));
    EXPECT_EQ(c.FMaxAnalysisItems, -1);
    EXPECT_EQ(c.FThreadPrio, 9); // Reset takes the value unchanged
    EXPECT_EQ(c.FScreenShotWidth, 800);
    EXPECT_EQ(c.FMaxTitleLength, 70);
    EXPECT_TRUE(c.FLogSwitches.FUseLOGHTTP);
    ASSERT_TRUE(c.FMimeTypeList);
    EXPECT_EQ(c.FMimeTypeList->Count(), 0);

    // Only Reset(true) also clears FNotAnalysedItemsInDB.
    c.Reset(true, s);
    EXPECT_EQ(c.FNotAnalysedItemsInDB, 0);

    // The start command keeps a thread priority outside 0..6 out.
    c.FThreadPrio = 3;
    // s still holds priority 9, which lies outside 0..6, so the 3 set just before survives the
    // start command.
    c.TakeStartSettings(s);
    EXPECT_EQ(c.FThreadPrio, 3);
    s.LogSwitches.FUseLOGDatabase = true;
    s.SaveExtHTagInfoInDB = true;
    // A second call picks up the log switch and the detail switch that were changed in s.
    c.TakeStartSettings(s);
    EXPECT_TRUE(c.FLogSwitches.FUseLOGDatabase);
    EXPECT_TRUE(c.FSaveExtHTagInfoInDB);
}

TEST(DomainCrawler, ResultFileNames)
{
    const QDateTime start(QDate(2018, 3, 27), QTime(14, 5, 33));
    // The base name is the host, an underscore and a stamp of the start time. The host here is 15
    // characters, plus 1 for the underscore, so mid(16) is the stamp alone.
    const QString name = ResultFileBaseName(QStringLiteral("www.example.com"), start);
    EXPECT_TRUE(name.startsWith(QStringLiteral("www.example.com_"))) << name.toStdString();
    for (QChar c : name.mid(16)) // the stamp: no blank, ":", "/", "." or other refused character
        EXPECT_TRUE(c.isLetterOrNumber() || c == u'-' || c == u'_') << name.toStdString();
    // The time of day appears as hours, minutes and seconds joined by hyphens.
    EXPECT_TRUE(name.contains(QStringLiteral("14-05-33"))) << name.toStdString();
    EXPECT_TRUE(ResultFileBaseName(QStringLiteral("localhost"), start).startsWith(QStringLiteral("localhost_")));

    // The whole host and a port other than the default: two ports, two last octets,
    // four names.
    struct Case
    {
        const char *address, *prefix;
    };
    // The host is lowercased, and a non-default port is joined to it with a hyphen. Port 80 for
    // http and port 443 for https are left out.
    const Case cases[] = {
        {"https://www.Example.com:8443/x", "www.example.com-8443_"},
        {"http://127.0.0.1:8182/", "127.0.0.1-8182_"},
        {"http://127.0.0.1:8183/", "127.0.0.1-8183_"},
        {"http://127.0.0.2/", "127.0.0.2_"},
        {"http://example.org:80/", "example.org_"},
        {"https://example.org:443/", "example.org_"},
    };
    QTemporaryDir results, logs;
    for (const Case &k : cases) {
        SCOPED_TRACE(k.address);
        TDomainCrawler c;
        c.Reset(true, TCrawlSettings{});
        c.FAnalyseURL = QString::fromLatin1(k.address);
        c.FStartTime = start;
        c.ResultDBFolder = results.path();
        c.LOGFolder = logs.path();
        c.FLOGMode = 1;
        c.MakeResultFileNames();
        const QString base = QFileInfo(c.FResultDataBaseFileName).completeBaseName();
        EXPECT_TRUE(base.startsWith(QString::fromLatin1(k.prefix))) << base.toStdString();
        // The log file shares the database file's base name.
        EXPECT_EQ(QFileInfo(c.FLogFileName).completeBaseName(), base);
    }
    TDomainCrawler c;
    c.Reset(true, TCrawlSettings{});
    c.FAnalyseURL = QStringLiteral("https://www.Example.com:8443/x");
    c.FStartTime = start;
    c.ResultDBFolder = results.path();
    c.LOGFolder = logs.path();
    c.FLOGMode = 1;
    c.MakeResultFileNames();
    // The parsed host is lowercased, while the protocol is kept as given.
    EXPECT_EQ(c.FParsedURLHost, QStringLiteral("www.example.com"));
    EXPECT_EQ(c.FParsedURLProtocol, QStringLiteral("https"));
    const QString first = c.FResultDataBaseFileName;

    // A second crawl in the same second never takes the first one's file or log.
    QFile(first).open(QIODevice::WriteOnly);
    c.MakeResultFileNames();
    EXPECT_NE(c.FResultDataBaseFileName, first);
    EXPECT_TRUE(c.FResultDataBaseFileName.endsWith(QStringLiteral("_2.db"))) << c.FResultDataBaseFileName.toStdString();
    EXPECT_TRUE(c.FLogFileName.endsWith(QStringLiteral("_2.log")));
    QFile(c.FLogFileName).open(QIODevice::WriteOnly);   // a log alone also takes the name
    // Only the _2 log exists here, yet the names move on to _3: a number is free only when neither
    // its database file nor its log file exists.
    c.MakeResultFileNames();
    EXPECT_TRUE(c.FResultDataBaseFileName.endsWith(QStringLiteral("_3.db"))) << c.FResultDataBaseFileName.toStdString();
}

TEST(ResultSchema, EveryStatisticsColumnHasItsSourceAndEveryCounterItsColumn)
{
    const QStringList noCounter = {"ANALYSEURL", "ANALYSISDATE", "ADDEDCOUNT", "PROCESSEDCOUNT", "ANALYSEDCOUNT",
                                   "NEEDEDSECONDS", "DISALLOWSTATEMENTSINROBOTSTXT", "ALLOWSTATEMENTSINROBOTSTXT"};
    QSet<QString> used;
    int byRule = 0;
    // Each statistics column is either one of the eight without a counter, or maps to one counter
    // field that no other column uses.
    for (const QString &col : FindResultTable(QStringLiteral("StatisticsTable"))->ColumnNames()) {
        const auto *f = StatisticsColumnField(col);
        if (noCounter.contains(col)) {
            EXPECT_EQ(f, nullptr) << col.toStdString();
            continue;
        }
        ASSERT_NE(f, nullptr) << col.toStdString();
        // byRule counts columns whose field name is "F" plus the column name. 172 do, and the
        // other 16 of the 188 mapped columns are matched differently.
        byRule += QString::fromLatin1(f->name) == u'F' + col;
        EXPECT_FALSE(used.contains(QString::fromLatin1(f->name))) << f->name;
        used.insert(QString::fromLatin1(f->name));
    }
    EXPECT_EQ(byRule, 172);
    // 188 distinct fields equals the field count checked in the first test, so every counter is
    // reached by exactly one column.
    EXPECT_EQ(used.size(), 188);
}

TEST(DomainCrawler, TakesItsSettingsFromTheSettingsObject)
{
    test::TempHome home;
    TApplicationSettingsObject settings(asmOvelmark, std::make_shared<MemorySecretStore>());
    settings.FNumberOfThreads = 7;
    settings.FProxyUserPassword = QStringLiteral("pw");
    settings.UseLOGHTTPHead = true;
    settings.SaveExtATagInfoInDB = false;
    settings.FUseDisallows = true;
    settings.ResultDBFolder.clear();
    TApplicationSettingsObject *previous = ApplicationSettings;
    // Reset and TakeStartSettings without an argument read the global ApplicationSettings, so it
    // points at the local object until the last line.
    ApplicationSettings = &settings;

    TDomainCrawler c;
    // Reset copies the thread count, the proxy password and FUseDisallows, which arrives as
    // FUseRobotsExcludeList.
    c.Reset(true);
    EXPECT_EQ(c.FMaxThreadPoolCount, 7);
    EXPECT_EQ(c.FProxyPassword, QStringLiteral("pw"));
    EXPECT_TRUE(c.FUseRobotsExcludeList);
    EXPECT_FALSE(c.FLogSwitches.FUseLOGHTTPHead); // only the start command copies the log switches
    c.TakeStartSettings();
    EXPECT_TRUE(c.FLogSwitches.FUseLOGHTTPHead);
    EXPECT_FALSE(c.FSaveExtATagInfoInDB);

    // An empty results folder becomes the default one and is kept in the settings.
    c.FAnalyseURL = QStringLiteral("http://example.org/");
    c.FStartTime = QDateTime::currentDateTime();
    c.MakeResultFileNames();
    // ResultDBFolder was cleared, so the default folder chosen for the file name is written back
    // into the settings.
    c.StoreFolderDefaults();
    EXPECT_TRUE(settings.ResultDBFolder.endsWith(QStringLiteral("Tenvoric/Ovelmark/Results/")))
        << settings.ResultDBFolder.toStdString();
    EXPECT_TRUE(c.FResultDataBaseFileName.startsWith(settings.ResultDBFolder));
    ApplicationSettings = previous;
}

TEST(DomainCrawler, LogFileIsMadeOnlyWhenSomethingCanBeLogged)
{
    QTemporaryDir dir;
    TDomainCrawler c;
    c.Reset(true, TCrawlSettings{});
    c.FLOGMode = 1;
    c.FLogFileName = dir.filePath(QStringLiteral("a.log"));
    // Every switch is off and the analysis is not domain-only, so there is nothing to log and no
    // file is created.
    c.OpenLog(false); // every switch off: no file
    EXPECT_FALSE(c.FLOGFile.IsOpen());
    EXPECT_FALSE(QFile::exists(c.FLogFileName));
    c.OpenLog(true);  // a domain-only analysis needs the mode alone
    EXPECT_TRUE(c.FLOGFile.IsOpen());
    c.CloseLog();

    c.FLogSwitches.FUseLOGHTTPErrors = true; // governs no entry, but makes the file
    c.FLogFileName = dir.filePath(QStringLiteral("b.log"));
    c.OpenLog(false);
    // The HTTPGet entry depends on a switch that is still off, so it is dropped, while the Mode
    // entry is written.
    c.Log(TLogKind::HTTPGet, QStringLiteral("not written"));
    c.Log(TLogKind::Mode, QStringLiteral("written"));
    c.CloseLog();
    const QByteArray bytes = test::readFile(c.FLogFileName);
    // The file starts with the UTF-8 byte order mark.
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    const QString text = QString::fromUtf8(bytes);
    EXPECT_FALSE(text.contains(QStringLiteral("not written")));
    // An entry follows a prefix ending in " - " and ends with a lone carriage return.
    EXPECT_TRUE(text.endsWith(QStringLiteral(" - written\r")));

    // With log mode 0, not even a domain-only analysis opens a file.
    c.FLOGMode = 0;
    c.FLogFileName = dir.filePath(QStringLiteral("c.log"));
    c.OpenLog(true);
    EXPECT_FALSE(c.FLOGFile.IsOpen());
}
