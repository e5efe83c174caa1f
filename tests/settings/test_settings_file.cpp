#include "platform/ini/ini_file.h"
#include "settings/app_settings.h"
#include "settings/global_routines.h"
#include "settings/secret_store.h"
#include "settings/settings_keys.h"
#include "settings/settings_load_notice.h"
#include "support/temp_home.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

using namespace ovl;
using ovl::test::readFile;
using ovl::test::writeFile;

namespace {

QString sourceDir()
{
    return qEnvironmentVariable("OVL_SOURCE_DIR", QStringLiteral(OVL_TEST_SOURCE_DIR));
}

// The file with the temporary documents folder replaced by a fixed marker.
QByteArray normalised(const QByteArray &bytes, const test::TempHome &home)
{
    QByteArray out = bytes;
    out.replace(home.documents().toUtf8(), "<DOCUMENTS>");
    return out;
}

using T = TApplicationSettingsObject;

// Gives every stored field a value that is neither its creation value nor its read
// default (numbers), or the given value (switches).
void fillAll(T &s, bool switches)
{
    int n = 0;
    for (const KeyDef &k : productKeys()) {
        ++n;
        switch (k.kind) {
        case KeyKind::Bool: s.*k.b = switches; break;
        case KeyKind::Int: s.*k.i = clampSetting(QString::fromLatin1(k.key), 1000 + n); break;
        case KeyKind::Str: s.*k.s = QStringLiteral("text %1 äöü € =;[x]").arg(n); break;
        case KeyKind::Secret: s.*k.s = QStringLiteral("secret-%1").arg(n); break;
        case KeyKind::Float: s.*k.d = 45123.25 + n; break;
        case KeyKind::FloatReadAsInt: s.*k.d = 11 + n; break;
        default: break;
        }
    }
    s.OvelmarkURLHistory = {"https://a.example/", "http://b.example/x?y=1", "c.example"};
    s.FAvailableTableItems.clear();
    s.FAvailableTableItems.add("sColumnPageRank");
    s.FAvailableTableItems.add("sColumnURLDataSize");
    s.FSelectedTableItems.clear();
    for (const char *id : {"sColumnURL", "sColumnHTTPStatus", "sColumnURLTitleTag", "sColumnServerRetries"})
        s.FSelectedTableItems.add(id);
    s.FUserAgentList = {"UA one", "UA two", "UA one"};
    s.FCurrentUserAgent = "UA current";
    s.FCurrentLanguageID = lIdEnglish;
    s.FUpdateIntervall = uiWeekly;
    // The derived switch follows the four networks.
    s.SocialMediaAnalysis = switches;
}

void expectSame(const T &a, const T &b)
{
    for (const KeyDef &k : productKeys()) {
        switch (k.kind) {
        case KeyKind::Bool: EXPECT_EQ(a.*k.b, b.*k.b) << k.key; break;
        case KeyKind::Int: EXPECT_EQ(a.*k.i, b.*k.i) << k.key; break;
        case KeyKind::Str:
        case KeyKind::Secret: EXPECT_EQ(a.*k.s, b.*k.s) << k.key; break;
        case KeyKind::Float:
        case KeyKind::FloatReadAsInt: EXPECT_DOUBLE_EQ(a.*k.d, b.*k.d) << k.key; break;
        default: break;
        }
    }
    EXPECT_EQ(a.OvelmarkURLHistory, b.OvelmarkURLHistory);
    EXPECT_EQ(a.FAvailableTableItems.items(), b.FAvailableTableItems.items());
    EXPECT_EQ(a.FSelectedTableItems.items(), b.FSelectedTableItems.items());
    EXPECT_EQ(a.FUserAgentList, b.FUserAgentList);
    EXPECT_EQ(a.FCurrentUserAgent, b.FCurrentUserAgent);
    EXPECT_EQ(a.FCurrentLanguageID, b.FCurrentLanguageID);
    EXPECT_EQ(a.FUpdateIntervall, b.FUpdateIntervall);
    EXPECT_EQ(a.FSendStatisticData, b.FSendStatisticData);
}

} // namespace

TEST(SettingsFile, FirstStartWritesTheReviewedFile)
{
    test::TempHome home;
    auto store = std::make_shared<MemorySecretStore>();
    T s(asmOvelmark, store);
    s.LoadSettings();

    const QByteArray written = normalised(readFile(s.SettingsFileName), home);
    const QString goldenPath = sourceDir() + "/tests/settings/golden/config_first_start.adf";
    if (qEnvironmentVariableIsSet("OVL_UPDATE_GOLDEN"))
        writeFile(goldenPath, written);
    EXPECT_EQ(written, readFile(goldenPath)) << "compare with " << goldenPath.toStdString();
    EXPECT_FALSE(QFileInfo::exists(s.SettingsFolder + "config.bak"));

    // A first start writes what a file without the keys would give, except for the
    // few switches whose first-start value is their own.
    const IniFile ini = IniFile::load(s.SettingsFileName);
    EXPECT_EQ(ini.readString("Ovelmark", "UseNotifications", "?"), "0");
    EXPECT_EQ(ini.readString("Ovelmark", "CSVDelimiterChar", "?"), ";");
    EXPECT_EQ(ini.readString("Ovelmark", "HTMLTableWidth", "?"), "100");
    EXPECT_EQ(ini.readString("Ovelmark", "SelectedTableItemsEntryCount", "?"), "15");
    EXPECT_EQ(ini.readString("Ovelmark", "CurrentUserAgent15", "?"), "Tenvoric SEO Software");
    EXPECT_FALSE(ini.valueExists("Ovelmark", "AvailableTableItemsEntryCount"));

    T next(asmOvelmark, store);
    next.LoadSettings();
    EXPECT_FALSE(next.FUseNotifications);
    EXPECT_EQ(next.FHTMLTableWidth, 100);
    EXPECT_EQ(next.FCSVDelimiterChar, ";");
    EXPECT_EQ(next.ReportTemplateID, 0);
    EXPECT_EQ(next.FSelectedTableItems.count(), 15);
    EXPECT_EQ(next.FUserAgentList.size(), 11);
    EXPECT_EQ(next.FCurrentUserAgent, "Tenvoric SEO Software");
    // Reading leaves the file as it was.
    EXPECT_EQ(normalised(readFile(s.SettingsFileName), home), written);
}

// With no settings file, the file a first start writes and the next start reads holds
// every key's read default (bar the switches with a first-start value of their own):
// a first table printout is landscape, fitted, with margins and a title.
TEST(SettingsFile, FirstStartHoldsTheReadDefaults)
{
    test::TempHome home;
    auto store = std::make_shared<MemorySecretStore>();
    T first(asmOvelmark, store);
    ASSERT_FALSE(QFileInfo::exists(first.SettingsFileName));
    first.LoadSettings();
    ASSERT_TRUE(QFileInfo::exists(first.SettingsFileName));

    T next(asmOvelmark, store);
    next.LoadSettings();
    EXPECT_EQ(next.FTablePrintPageOrientation, 1);
    EXPECT_EQ(next.FTableGeneralPrintFitToPage, 3);
    EXPECT_EQ(next.FTablePrintSettingsTopMargin, 10.0);
    EXPECT_EQ(next.FTablePrintSettingsRightMargin, 10.0);
    EXPECT_EQ(next.FTableGeneralPrintTitlePosition, 2);
    EXPECT_EQ(next.FPDFPageSizeFormat, 4);
    EXPECT_EQ(next.FReportPDFJPEGQuality, 95);
    EXPECT_TRUE(next.FReportPDFPermissionPrint);
    for (const KeyDef &k : productKeys()) {
        switch (k.kind) {
        case KeyKind::Bool:
            EXPECT_EQ(next.*k.b, k.first >= 0 ? k.first != 0 : k.def != 0) << k.key;
            break;
        case KeyKind::Int: EXPECT_EQ(next.*k.i, k.first >= 0 ? k.first : static_cast<int>(k.def)) << k.key; break;
        case KeyKind::Str: EXPECT_EQ(next.*k.s, QString::fromLatin1(k.sdef)) << k.key; break;
        case KeyKind::Float:
        case KeyKind::FloatReadAsInt: EXPECT_DOUBLE_EQ(next.*k.d, k.def) << k.key; break;
        default: break;
        }
    }
    // The switches with a first-start value of their own keep it.
    EXPECT_FALSE(next.FUseNotifications);
    EXPECT_TRUE(next.SaveExtImageInfoInDB);
}

TEST(SettingsFile, EveryKeyRoundTrips)
{
    for (const bool switches : {true, false}) {
        test::TempHome home;
        auto store = std::make_shared<MemorySecretStore>();
        T a(asmOvelmark, store);
        fillAll(a, switches);
        a.FSendStatisticData = switches;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        a.SaveSettings();

        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        T b(asmOvelmark, store);
        b.LoadSettings();
        QLocale::setDefault(QLocale::c());
        expectSame(a, b);

        // The secrets are not in the file.
        const QByteArray file = readFile(a.SettingsFileName);
        EXPECT_FALSE(file.contains("secret-")) << file.constData();
        EXPECT_TRUE(file.contains("\r\nProxyUserPassword=\r\n"));
        // Dates are written in one fixed form.
        const QString date = IniFile::load(a.SettingsFileName).readString("Ovelmark", "LastUpdateCheck", "");
        EXPECT_TRUE(date.endsWith(".25") && !date.contains(',')) << date.toStdString();
    }
}

TEST(SettingsFile, ListsAndTheUserAgentKey)
{
    test::TempHome home;
    auto store = std::make_shared<MemorySecretStore>();
    T a(asmOvelmark, store);
    a.OvelmarkURLHistory = {"one", "two", "three"};
    a.FSelectedTableItems.clear();
    a.FUserAgentList.clear();
    a.FCurrentUserAgent = "agent";
    a.SaveSettings();
    const IniFile ini = IniFile::load(a.SettingsFileName);
    EXPECT_EQ(ini.readString("Ovelmark", "URLHistoryEntryCount", ""), "3");
    EXPECT_EQ(ini.readString("Ovelmark", "URLHistoryEntry2", ""), "three");
    EXPECT_FALSE(ini.valueExists("Ovelmark", "SelectedTableItemsEntryCount"));
    EXPECT_EQ(ini.readString("Ovelmark", "UserAgentEntryCount", ""), "0");
    // Neither column list holds anything: the key takes the history's count.
    EXPECT_EQ(ini.readString("Ovelmark", "CurrentUserAgent3", ""), "agent");

    T b(asmOvelmark, store);
    b.LoadSettings();
    EXPECT_EQ(b.OvelmarkURLHistory, QStringList({"one", "two", "three"}));
    EXPECT_EQ(b.FCurrentUserAgent, "agent");
    EXPECT_TRUE(b.FUserAgentList.isEmpty());
    // Both lists empty after reading: the built-in columns come back.
    EXPECT_EQ(b.FSelectedTableItems.count(), 15);
}

TEST(SettingsFile, OldFileWithMissingExtraAndMisspeltKeys)
{
    test::TempHome home;
    auto store = std::make_shared<MemorySecretStore>();
    T s(asmOvelmark, store);
    writeFile(s.SettingsFileName,
              "; written by an older version\r\n"
              "[Application]\r\n"
              "LanguageID=1\r\n"
              "UpdateIntervall=7\r\n"
              "TempFolder=C:\\Users\\x\\Documents\\Tenvoric\\Ovelmark\\Temp\r\n"
              "[Ovelmark]\r\n"
              "NumberOfThreads=ten\r\n"
              "HTTPConnectionTimeOut=0x15F90\r\n"
              "ThreadPriority=$4\r\n"
              "TablePrintSettingsTopMargin=12,5\r\n"
              "TablePrintSettingsLeftMargin=12\r\n"
              "LastUpdateCheck=45123,5\r\n"
              "UseHTTPStatus5XXURLColo=0\r\n"
              "usELOGdatabaseprepare=1\r\n"
              "SocialMediaAnalysis=1\r\n"
              "GPlusAnalysis=0\r\nLinkedInAnalysis=0\r\nPInterestAnalysis=0\r\nFBAnalysis=0\r\n"
              "SendKeywordStatistics=1\r\n"
              "URLHistoryEntryCount=3\r\n"
              "URLHistoryEntry0=a.example\r\n"
              "URLHistoryEntry1=\r\n"
              "URLHistoryEntry2=c.example\r\n"
              "CurrentUserAgent3=Old agent\r\n"
              "SomethingUnknown=kept\r\n");
    s.LoadSettings();

    EXPECT_EQ(s.FCurrentLanguageID, lIdEnglish);
    EXPECT_EQ(s.FUpdateIntervall, uiStartUp);   // out of range
    EXPECT_EQ(s.TempFolder, home.documents() + "/Tenvoric/Ovelmark/Temp");   // folders never read
    EXPECT_EQ(s.FNumberOfThreads, 10);
    EXPECT_EQ(s.FHTTPConnectionTimeOut, 90000);
    EXPECT_EQ(s.FThreadPriority, 4);
    EXPECT_DOUBLE_EQ(s.FTablePrintSettingsTopMargin, 10);   // margins are whole numbers
    EXPECT_DOUBLE_EQ(s.FTablePrintSettingsLeftMargin, 12);
    EXPECT_DOUBLE_EQ(s.FTablePrintSettingsTitleSpacing, 10);
    EXPECT_DOUBLE_EQ(s.FLastUpdateCheck, 45123.5);
    EXPECT_FALSE(s.UseHTTPStatus5XXURLColor);
    EXPECT_TRUE(s.USeLOGDatabasePrepare);
    EXPECT_FALSE(s.SocialMediaAnalysis);
    EXPECT_TRUE(s.FSendStatisticData);
    EXPECT_EQ(s.OvelmarkURLHistory, QStringList({"a.example", "c.example"}));
    EXPECT_EQ(s.FCurrentUserAgent, "Old agent");
    EXPECT_TRUE(s.FUserAgentList.isEmpty());
    EXPECT_EQ(s.FSelectedTableItems.count(), 15);

    // Missing keys: the read defaults.
    EXPECT_TRUE(s.FUseNotifications);
    EXPECT_TRUE(s.FAnalyseExternalURLs);
    EXPECT_FALSE(s.SaveExtImageInfoInDB);
    EXPECT_EQ(s.ReportTemplateID, -1);
    EXPECT_EQ(s.FHTMLTableWidth, 100);
    EXPECT_EQ(s.FCSVDelimiterChar, ";");
    EXPECT_EQ(s.FReportPDFJPEGQuality, 95);
    EXPECT_EQ(s.ResultDBUserName, "Tenvoric");
    EXPECT_TRUE(s.FLastVersion.isEmpty());   // LastUpdate is 0

    // The file is written back as read: comments gone, unknown keys kept.
    const QByteArray file = readFile(s.SettingsFileName);
    EXPECT_TRUE(file.startsWith("\xEF\xBB\xBF[Application]\r\n"));
    EXPECT_FALSE(file.contains("older version"));
    EXPECT_TRUE(file.contains("SomethingUnknown=kept\r\n"));
    EXPECT_FALSE(QFileInfo::exists(s.SettingsFolder + "config.bak"));
}

TEST(SettingsFile, LastVersionFilledAfterAnUpdate)
{
    test::TempHome home;
    T s(asmOvelmark, std::make_shared<MemorySecretStore>());
    writeFile(s.SettingsFileName, "[Ovelmark]\r\nLastUpdate=45000.5\r\nLastVersion=\r\n");
    s.LoadSettings();
    EXPECT_EQ(s.FLastVersion, ProgramVersionText());
}

TEST(SettingsFile, OtherModesWriteOnlyIdentifierAndApplication)
{
    test::TempHome home;
    T s(asmGlimmerset, std::make_shared<MemorySecretStore>());
    s.LoadSettings();
    const IniFile ini = IniFile::load(s.SettingsFileName);
    EXPECT_EQ(ini.sections(), QStringList({"Identifier", "Application"}));
    EXPECT_EQ(ini.readString("Application", "SettingsMode", ""), "2");
    EXPECT_EQ(ini.keys("Application").size(), 12);
}

TEST(SettingsFile, BackupHoldsThePreviousSave)
{
    test::TempHome home;
    auto store = std::make_shared<MemorySecretStore>();
    T s(asmOvelmark, store);
    const QString bak = s.SettingsFolder + "config.bak";
    s.FNumberOfThreads = 1;
    s.SaveSettings();
    s.FNumberOfThreads = 2;
    s.SaveSettings();
    s.FNumberOfThreads = 3;
    s.SaveSettings();
    EXPECT_EQ(IniFile::load(bak).readInteger("Ovelmark", "NumberOfThreads", 0), 2);
    EXPECT_EQ(IniFile::load(s.SettingsFileName).readInteger("Ovelmark", "NumberOfThreads", 0), 3);

    // A save that fails half-way (the disk fills up) loses nothing.
    s.OvelmarkURLHistory = {QString(300000, QChar('x'))};
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    EXPECT_THROW(s.SaveSettings(), IniError);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    T again(asmOvelmark, store);
    again.LoadSettings();
    EXPECT_EQ(again.FNumberOfThreads, 3);
    EXPECT_EQ(IniFile::load(bak).readInteger("Ovelmark", "NumberOfThreads", 0), 2);
}

TEST(SettingsFile, SecretsGoToTheStoreAndLeaveOldFiles)
{
    test::TempHome home;
    auto store = std::make_shared<MemorySecretStore>();
    T s(asmOvelmark, store);
    const QString bak = s.SettingsFolder + "config.bak";
    const QByteArray oldText = "[Ovelmark]\r\nProxyUserPassword=hunter2\r\nEMailPasswort=mailpw\r\n"
                               "GeoIpInfoApiKey=KEY123\r\nProxyServer=proxy\r\n";
    writeFile(s.SettingsFileName, oldText);
    writeFile(bak, oldText);
    s.LoadSettings();

    EXPECT_EQ(s.FProxyUserPassword, "hunter2");
    EXPECT_EQ(s.FEMailPasswort, "mailpw");
    EXPECT_EQ(s.FGeoIpInfoApiKey, "KEY123");
    EXPECT_EQ(store->read("ProxyUserPassword").value_or(""), "hunter2");
    EXPECT_EQ(store->read("GeoIpInfoApiKey").value_or(""), "KEY123");
    for (const QString &path : {s.SettingsFileName, bak}) {
        const QByteArray f = readFile(path);
        EXPECT_FALSE(f.contains("hunter2") || f.contains("mailpw") || f.contains("KEY123")) << path.toStdString();
        EXPECT_TRUE(f.contains("ProxyServer=proxy"));
    }

    // The next start takes them from the store.
    T next(asmOvelmark, store);
    next.LoadSettings();
    EXPECT_EQ(next.FProxyUserPassword, "hunter2");
    EXPECT_EQ(next.FEMailPasswort, "mailpw");

    // An emptied secret leaves the store.
    next.FEMailPasswort.clear();
    next.SaveSettings();
    EXPECT_FALSE(store->read("EMailPasswort").has_value());
    EXPECT_FALSE(next.secretsInMemoryOnly());
    EXPECT_FALSE(next.secretsWarningPending());
}

TEST(SettingsFile, WithoutAKeyringClearSecretsStayUntilOneTakesThem)
{
    test::TempHome home;
    const QByteArray oldText = "[Ovelmark]\r\nProxyUserPassword=hunter2\r\nGeoIpInfoApiKey=KEY123\r\n";
    {
        T s(asmOvelmark, std::make_shared<MemorySecretStore>(false));
        writeFile(s.SettingsFileName, oldText);
        s.LoadSettings();
        EXPECT_TRUE(s.secretsInMemoryOnly());
        EXPECT_TRUE(s.secretsWarningPending());
        s.acknowledgeSecretsInMemory();
        s.FProxyUserPassword = "changed";
        s.SaveSettings();
        const QByteArray f = readFile(s.SettingsFileName);
        EXPECT_TRUE(f.contains("ProxyUserPassword=changed")) << f.toStdString();
        EXPECT_TRUE(f.contains("GeoIpInfoApiKey=KEY123")) << f.toStdString();
        s.LoadSettings();
        EXPECT_FALSE(s.secretsWarningPending());
    }
    // A later start with a keyring moves them there and out of the file.
    auto keyring = std::make_shared<MemorySecretStore>();
    T s(asmOvelmark, keyring);
    s.LoadSettings();
    EXPECT_EQ(keyring->read("ProxyUserPassword").value_or(""), "changed");
    EXPECT_EQ(keyring->read("GeoIpInfoApiKey").value_or(""), "KEY123");
    EXPECT_FALSE(readFile(s.SettingsFileName).contains("KEY123"));
    EXPECT_FALSE(s.secretsWarningPending());
}

TEST(SettingsFile, UnreadableFileReachesTheCaller)
{
    test::TempHome home;
    T s(asmOvelmark, std::make_shared<MemorySecretStore>());
    QDir().mkpath(s.SettingsFileName);   // a folder where the file should be
    EXPECT_THROW(s.LoadSettings(), IniError);
}

// A file another editor saved: UTF-8 without a byte-order mark and a TAB as the CSV
// delimiter; read and written back, both stay as they were.
TEST(SettingsFile, Utf8WithoutMarkAndATabValueRoundTrip)
{
    test::TempHome home;
    auto store = std::make_shared<MemorySecretStore>();
    T s(asmOvelmark, store);
    writeFile(s.SettingsFileName,
              QByteArray("[Application]\r\nLanguageID=0\r\n[Ovelmark]\r\nCSVDelimiterChar=\t\r\n"
                         "URLHistoryEntryCount=1\r\nURLHistoryEntry0=http://b\xC3\xBC" "cher.example/\r\n"));
    s.LoadSettings();
    EXPECT_EQ(s.FCSVDelimiterChar, QStringLiteral("\t"));
    EXPECT_EQ(s.OvelmarkURLHistory, QStringList{QStringLiteral("http://bücher.example/")});
    s.SaveSettings();
    T again(asmOvelmark, store);
    again.LoadSettings();
    EXPECT_EQ(again.FCSVDelimiterChar, QStringLiteral("\t"));
    EXPECT_EQ(again.OvelmarkURLHistory, QStringList{QStringLiteral("http://bücher.example/")});
    const QByteArray written = readFile(s.SettingsFileName);
    EXPECT_TRUE(written.contains("CSVDelimiterChar=\t\r\n"));
    EXPECT_TRUE(written.contains("http://b\xC3\xBC" "cher.example/"));
}

// The reader keeps what the settings dialog may save (it keeps values as typed):
// a crawl setting the crawl cannot work with is kept for the crawl's start to name,
// and only values that would break the program elsewhere are brought into range. A
// count in the file never makes the reading loop past the entries the file holds.
TEST(SettingsFile, NumbersAreKeptUnlessTheyWouldBreakTheProgram)
{
    struct Case
    {
        const char *key, *value;
        int T::*field;
        int expected;
    };
    const Case cases[] = {
        // Inside the dialog's declared ranges, once narrowed by the reader.
        {"NumberOfThreads", "200", &T::FNumberOfThreads, 200},
        {"NumberOfThreads", "500", &T::FNumberOfThreads, 500},
        {"HTTPConnectionRetries", "0", &T::FHTTPConnectionRetries, 0},
        {"HTTPConnectionRetryMaxSleepTimeIncrementor", "3000", &T::FHTTPConnectionRetryMaxSleepTimeIncrementor, 3000},
        {"HTTPConnectionReadTimeOut", "500", &T::FHTTPConnectionReadTimeOut, 500},
        {"ProxyServerPort", "99999", &T::FProxyServerPort, 99999},
        // Crawl settings a crawl cannot run with: kept, the start refuses them by name.
        {"NumberOfThreads", "0", &T::FNumberOfThreads, 0},
        {"NumberOfThreads", "-3", &T::FNumberOfThreads, -3},
        {"HTTPConnectionReadTimeOut", "0", &T::FHTTPConnectionReadTimeOut, 0},
        // Values that would break the program outside a crawl.
        {"ThreadPriority", "9", &T::FThreadPriority, 6},
        {"ScreenShotWidth", "-5", &T::FScreenShotWidth, 16},
        {"ScreenShotHeight", "2000000000", &T::FScreenShotHeight, 10000},
        {"TitleTagMaxLength", "-60", &T::TitleTagMaxLength, 0},
        {"HTTPStatus4XXURLColor", "-1", &T::HTTPStatus4XXURLColor, 0},
        {"NumberOfThreads", "12", &T::FNumberOfThreads, 12},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        test::TempHome home;
        T s(asmOvelmark, std::make_shared<MemorySecretStore>());
        writeFile(s.SettingsFileName, QByteArray("[Ovelmark]\r\n") + c.key + "=" + c.value + "\r\n");
        s.LoadSettings();
        EXPECT_EQ(s.*c.field, c.expected);
    }
    test::TempHome home;
    T s(asmOvelmark, std::make_shared<MemorySecretStore>());
    writeFile(s.SettingsFileName, "[Ovelmark]\r\nURLHistoryEntryCount=2147483647\r\nURLHistoryEntry0=a\r\n"
                                  "URLHistoryEntry1=b\r\nUserAgentEntryCount=2147483647\r\n"
                                  "SelectedTableItemsEntryCount=2147483647\r\n");
    s.LoadSettings();   // before: a loop of two thousand million look-ups per list
    EXPECT_EQ(s.OvelmarkURLHistory, QStringList({"a", "b"}));
}

// The crawl's start and the reader read one table: what the reader keeps out of range
// is what the start refuses, and every limit is at least the dialog's declared range.
TEST(SettingsFile, CrawlStartRefusesWhatTheTableRefuses)
{
    T s(asmOvelmark, std::make_shared<MemorySecretStore>());
    applyKeyDefaults(s);
    EXPECT_EQ(firstUnworkableCrawlSetting(s), nullptr);
    s.FNumberOfThreads = 0;
    const SettingLimit *bad = firstUnworkableCrawlSetting(s);
    ASSERT_NE(bad, nullptr);
    EXPECT_STREQ(bad->key, "NumberOfThreads");
    s.FNumberOfThreads = 500;   // the dialog's largest
    s.FHTTPConnectionRetries = 250;
    s.FHTTPConnectionRetryMaxSleepTime = 25000;
    s.FHTTPConnectionRetryMaxSleepTimeIncrementor = 5000;
    s.FMaxURLsToAnalyse = 9999999;
    EXPECT_EQ(firstUnworkableCrawlSetting(s), nullptr);
    s.FHTTPConnectionTimeOut = 0;
    bad = firstUnworkableCrawlSetting(s);
    ASSERT_NE(bad, nullptr);
    EXPECT_STREQ(bad->key, "HTTPConnectionTimeOut");
    for (const SettingLimit &l : settingLimits())
        EXPECT_EQ(settingLimit(QString::fromLatin1(l.key)), &l);
}

// An unreadable file is never written over: not by the load, not by a save later.
TEST(SettingsFile, AnUnreadableFileIsNeverWrittenOver)
{
    test::TempHome home;
    T s(asmOvelmark, std::make_shared<MemorySecretStore>());
    QDir().mkpath(s.SettingsFileName);
    EXPECT_THROW(s.LoadSettings(), IniError);
    EXPECT_TRUE(s.settingsFileUnreadable());
    EXPECT_EQ(s.FNumberOfThreads, 10);   // the defaults
    EXPECT_NO_THROW(s.SaveSettings());
    EXPECT_TRUE(QFileInfo(s.SettingsFileName).isDir());
}

// A file that holds no settings at all (binary rubbish, another program's text) is
// kept beside the new one under a name that says so, never written over; the load
// tells the caller where, and the settings are the defaults.
TEST(SettingsFile, AFileWithoutSettingsIsKeptAsideAndTheDefaultsStart)
{
    test::TempHome home;
    T s(asmOvelmark, std::make_shared<MemorySecretStore>());
    static const char raw[] = "\x00\x01\x02garbage\xff\xfe no settings here\r\n";
    QByteArray rubbish(raw, int(sizeof raw) - 1);
    rubbish += QByteArray(4000, '\x7f');
    auto keptAside = [&]() -> QString {
        s.LoadSettings();
        const SettingsLoadNotice &n = s.LoadNotice;
        EXPECT_TRUE(n.Cuts.empty());
        EXPECT_FALSE(n.empty()) << "no notice";
        EXPECT_EQ(n.SettingsFile, s.SettingsFileName);
        return n.KeptAs;
    };
    writeFile(s.SettingsFileName, rubbish);
    const QString kept = keptAside();
    ASSERT_FALSE(kept.isEmpty());
    EXPECT_TRUE(QFileInfo(kept).fileName().startsWith(QLatin1String("config.unreadable-"))) << kept.toStdString();
    EXPECT_EQ(QFileInfo(kept).absolutePath(), QFileInfo(s.SettingsFileName).absolutePath());
    EXPECT_EQ(readFile(kept), rubbish);
    EXPECT_FALSE(s.settingsFileUnreadable());
    EXPECT_EQ(s.FNumberOfThreads, 10);
    // The new file holds the defaults; later saves never touch the kept one.
    EXPECT_TRUE(readFile(s.SettingsFileName).contains("[Identifier]"));
    s.SaveSettings();
    s.SaveSettings();
    EXPECT_EQ(readFile(kept), rubbish);
    EXPECT_NO_THROW(s.LoadSettings());
    EXPECT_TRUE(s.LoadNotice.empty()); // a later good load has nothing to tell

    // A second rubbish file the same second gets a name of its own.
    writeFile(s.SettingsFileName, rubbish);
    const QString second = keptAside();
    EXPECT_NE(second, kept);
    EXPECT_EQ(readFile(kept), rubbish);
    EXPECT_EQ(readFile(second), rubbish);
}

// A list past a sane size is cut, and the load tells the caller; a history of 100,000
// entries loads in time linear in the file.
TEST(SettingsFile, ALongListIsCutWithANote)
{
    test::TempHome home;
    T s(asmOvelmark, std::make_shared<MemorySecretStore>());
    QByteArray text = "[Identifier]\r\nApplication=Ovelmark\r\n[Ovelmark]\r\nURLHistoryEntryCount=100000\r\n";
    for (int i = 0; i < 100000; ++i)
        text += "URLHistoryEntry" + QByteArray::number(i) + "=https://h" + QByteArray::number(i) + ".example/\r\n";
    writeFile(s.SettingsFileName, text);
    s.LoadSettings();
    EXPECT_TRUE(s.LoadNotice.KeptAs.isEmpty());
    const std::vector<IniListCut> cuts = s.LoadNotice.Cuts;
    ASSERT_EQ(s.OvelmarkURLHistory.size(), 1000);
    EXPECT_EQ(s.OvelmarkURLHistory.first(), QStringLiteral("https://h0.example/"));
    EXPECT_EQ(s.OvelmarkURLHistory.last(), QStringLiteral("https://h999.example/"));
    ASSERT_EQ(cuts.size(), 1u);
    EXPECT_EQ(cuts[0].list, QStringLiteral("URLHistoryEntry"));
    EXPECT_EQ(cuts[0].kept, 1000);
    // The file keeps every entry: nothing the user had is lost.
    EXPECT_TRUE(readFile(s.SettingsFileName).contains("URLHistoryEntry99999=https://h99999.example/"));
}
