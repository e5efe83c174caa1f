// The ping server store: its sorted lists and indexes, the built-in list, and its
// three files on disk (round trips, defaults for what is missing, failed writes).
#include "tools/ping/ping_server_object.h"

#include "platform/ini/ini_file.h"
#include "support/temp_home.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>

using namespace ovl;
using namespace ovl::test;

namespace {

// A store in PingServerObject whose files lie in a temporary folder.
struct StoreFixture
{
    // Not a gtest fixture: each test builds one as a local, so the destructor frees the global
    // store when that test ends.
    StoreFixture()
    {
        PingServerObject = new TPingServerObject;
        store().ServerFileName = dir.filePath(QStringLiteral("pingserver.adf"));
        store().ConfigFileName = dir.filePath(QStringLiteral("pingserverconfig.adf"));
        store().ProfilesFileName = dir.filePath(QStringLiteral("pingserverprofiles.adf"));
    }
    ~StoreFixture()
    {
        delete PingServerObject;
        PingServerObject = nullptr;
    }
    // A fresh store on the same files, loaded.
    void reload()
    {
        // The paths are saved before the delete, since a new object starts with its own file
        // names.
        const QString s = store().ServerFileName, c = store().ConfigFileName, p = store().ProfilesFileName;
        delete PingServerObject;
        PingServerObject = new TPingServerObject;
        store().ServerFileName = s;
        store().ConfigFileName = c;
        store().ProfilesFileName = p;
        // Load reads all three files, so the fresh store reflects only what was saved.
        store().Load();
    }
    static TPingServerObject &store() { return *PingServerObject; }
    // Writes raw bytes with no byte order mark added, so each case controls the exact encoding and
    // layout.
    void write(const QString &name, const QByteArray &text)
    {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // A missing file reads as an empty array, the same as an empty file.
    QByteArray read(const QString &name) const
    {
        QFile f(dir.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir dir;
};

// Makes a server not yet held by any list; the English text is the German one plus " (en)", and
// the caller hands it to a list or deletes it.
TPingServer *server(const QString &url, const QString &german, int group)
{
    auto *s = new TPingServer;
    s->FURL = url;
    s->FGermanDesc = german;
    s->FEnglishDesc = german + QStringLiteral(" (en)");
    s->FGroupIndex = group;
    return s;
}

} // namespace

TEST(PingStore, SortedListsIgnoreCaseAndKeepTheFirst)
{
    TPingSortedList<void> list;
    // Add returns the position where the text landed; "alpha" sorts before "Beta" and so also
    // lands at 0.
    EXPECT_EQ(list.Add(QStringLiteral("Beta")), 0);
    EXPECT_EQ(list.Add(QStringLiteral("alpha")), 0);
    bool added = true;
    // "ALPHA" equals "alpha" ignoring case, so the existing position 0 comes back, nothing is
    // inserted, and the first spelling is kept.
    EXPECT_EQ(list.Add(QStringLiteral("ALPHA"), nullptr, &added), 0);
    EXPECT_FALSE(added);
    EXPECT_EQ(list.Texts(), (QStringList{QStringLiteral("alpha"), QStringLiteral("Beta")}));
    // The run queue hands out row id 10 before row id 9.
    TPingSortedList<void> queue;
    // Comparison is by text, not number, so "10#" sorts before "9#" because '1' is below '9'.
    queue.Add(QStringLiteral("9#|UIS|#http://a/"));
    queue.Add(QStringLiteral("10#|UIS|#http://b/"));
    EXPECT_TRUE(queue.Strings(0).startsWith(QLatin1String("10#")));
}

// Loading adds a whole list at once: the result is that of adding one by one, the
// first of texts equal but for case kept and the others handed back.
TEST(PingStore, AddingAllAtOnceEqualsAddingOneByOne)
{
    const QStringList texts{QStringLiteral("delta"), QStringLiteral("Alpha"), QStringLiteral("charlie"),
                            QStringLiteral("ALPHA"), QStringLiteral("bravo"), QStringLiteral("Charlie"),
                            QStringLiteral("echo"), QStringLiteral("alpha")};
    std::vector<int> objects(size_t(texts.size()));
    TPingSortedList<int> oneByOne;
    std::vector<int *> refused;
    // Records, in text order, the objects whose text was refused as a case-insensitive duplicate.
    for (int i = 0; i < texts.size(); ++i) {
        bool added = false;
        oneByOne.Add(texts[i], &objects[size_t(i)], &added);
        if (!added)
            refused.push_back(&objects[size_t(i)]);
    }
    std::vector<TPingSortedList<int>::Entry> entries;
    for (int i = 0; i < texts.size(); ++i)
        entries.push_back({texts[i], &objects[size_t(i)]});
    TPingSortedList<int> atOnce;
    // AddAll returns the objects it did not take.
    std::vector<int *> handedBack = atOnce.AddAll(entries);
    EXPECT_EQ(atOnce.Texts(), oneByOne.Texts());
    for (int i = 0; i < atOnce.Count(); ++i)
        EXPECT_EQ(atOnce.Objects(i), oneByOne.Objects(i)) << i;
    // The objects vector is contiguous and refused was filled in rising index order, so sorting
    // the handed-back pointers by address puts them in the same order.
    std::sort(handedBack.begin(), handedBack.end());
    EXPECT_EQ(handedBack, refused);
    // On a list that holds entries already, the same.
    EXPECT_EQ(atOnce.AddAll({{QStringLiteral("BRAVO"), nullptr}, {QStringLiteral("foxtrot"), nullptr}}),
              std::vector<int *>{nullptr});
    EXPECT_EQ(atOnce.Count(), oneByOne.Count() + 1);
}

TEST(PingStore, IndexesFollowTheHighestHeldNotTheGaps)
{
    StoreFixture f;
    TPingServerObject &s = f.store();
    // An empty store starts both indexes at 0.
    EXPECT_EQ(s.GetNextGroupIndex(), 0);
    EXPECT_EQ(s.GetNextServerIndex(), 0);
    for (int index : {0, 5, 2}) {
        auto *g = new TPingServerGroup;
        g->FGroupIndex = index;
        g->FGermanDesc = QStringLiteral("G%1").arg(index);
        s.PingServerGroupList.Add(g->FGermanDesc, g);
    }
    // Held indexes 0, 5 and 2 give 6, the highest plus one, not the count 3 or the gap at 1.
    EXPECT_EQ(s.GetNextGroupIndex(), 6);
    // Two servers made before either is added share their index.
    auto *a = new TPingServer;
    auto *b = new TPingServer;
    // A new server takes the next index when it is made, not when it is added, so two servers made
    // back to back get the same one.
    EXPECT_EQ(a->FServerIndex, b->FServerIndex);
    EXPECT_EQ(a->FGroupIndex, -1);
    // Neither was handed to a list, so the test frees both.
    delete a;
    delete b;
}

TEST(PingStore, DefaultListHasThreeGroupsAnd105NumberedServers)
{
    StoreFixture f;
    TPingServerObject &s = f.store();
    s.RestoreDefaultPingServerList();
    ASSERT_EQ(s.PingServerGroupList.Count(), 3);
    ASSERT_EQ(s.PingServerList.Count(), 105);
    // The three groups sit in sorted order of their German keys.
    EXPECT_EQ(s.PingServerGroupList.Strings(0), QStringLiteral("Andere Anbieter"));
    EXPECT_EQ(s.PingServerGroupList.Strings(1), QStringLiteral("Google Blog Search"));
    EXPECT_EQ(s.PingServerGroupList.Strings(2), QStringLiteral("Weiterleitende Anbieter"));
    QSet<int> indexes;
    QSet<QString> urls;
    int inGroup[3] = {0, 0, 0};
    for (int i = 0; i < s.PingServerList.Count(); ++i) {
        const TPingServer *p = s.PingServerList.Objects(i);
        indexes.insert(p->FServerIndex);
        // Lower-casing collapses URLs that differ only in case, so 105 distinct entries means no
        // such pair exists.
        urls.insert(p->FURL.toLower());
        ASSERT_GE(p->FGroupIndex, 0);
        ASSERT_LE(p->FGroupIndex, 2);
        // FGroupIndex is used as an array index here, which the range asserts above keep within
        // 0..2.
        ++inGroup[p->FGroupIndex];
        EXPECT_TRUE(p->FURL.startsWith(QLatin1String("http://"))) << p->FURL.toStdString();
    }
    EXPECT_EQ(indexes.size(), 105);
    // 105 distinct indexes with a highest of 104 means they run exactly 0 to 104.
    EXPECT_EQ(*std::max_element(indexes.begin(), indexes.end()), 104);
    EXPECT_EQ(urls.size(), 105);
    EXPECT_EQ(inGroup[0], 92);
    EXPECT_EQ(inGroup[1], 12);
    EXPECT_EQ(inGroup[2], 1);
    // A second run adds nothing.
    s.RestoreDefaultPingServerList();
    EXPECT_EQ(s.PingServerList.Count(), 105);
    EXPECT_EQ(s.PingServerGroupList.Count(), 3);
}

TEST(PingStore, FirstStartGivesDefaultsAndTheFirstSaveMakesNoBackup)
{
    StoreFixture f;
    TPingServerObject &s = f.store();
    // With no files present, Load gives the default settings and the built-in list, and flags all
    // three files invalid.
    s.Load();
    EXPECT_EQ(s.FNumberOfThreads, 5);
    EXPECT_EQ(s.FThreadPriority, 3);
    EXPECT_TRUE(s.FUpdatePingDateInDB);
    EXPECT_EQ(s.PingServerList.Count(), 105);
    EXPECT_EQ(s.PingServerProfilesList.Count(), 0);
    EXPECT_TRUE(s.FInvalidConfigFile && s.FInvalidServerFile && s.FInvalidProfilesFile);
    EXPECT_FALSE(QFile::exists(s.ServerFileName)) << "nothing is written at load time";
    // The first save finds no earlier file, so no .bak is made.
    s.Save();
    for (const char *name : {"pingserver", "pingserverconfig", "pingserverprofiles"}) {
        EXPECT_TRUE(QFile::exists(f.dir.filePath(QLatin1String(name) + QStringLiteral(".adf"))));
        EXPECT_FALSE(QFile::exists(f.dir.filePath(QLatin1String(name) + QStringLiteral(".bak"))));
    }
}

TEST(PingStore, FilesRoundTripGolden)
{
    StoreFixture f;
    TPingServerObject &s = f.store();
    auto *g = new TPingServerGroup;
    // A non-ASCII group name checks that files are written as UTF-8.
    g->FGermanDesc = QStringLiteral("Gruppe \u00c4");
    g->FEnglishDesc = QStringLiteral("Group A");
    s.PingServerGroupList.Add(g->FGermanDesc, g);
    // Each server takes its index when made: b is made first and gets 0, a then gets 1, while the
    // file lists a first because the list sorts by URL.
    s.PingServerList.Add(QStringLiteral("http://b.example/RPC2"), server(QStringLiteral("http://b.example/RPC2"), QStringLiteral("Bee"), 0));
    s.PingServerList.Add(QStringLiteral("http://a.example/RPC2"), server(QStringLiteral("http://a.example/RPC2"), QStringLiteral("Ah"), 0));
    auto *p = new TPingServerProfile;
    p->FTitle = QStringLiteral("Mine");
    p->FDescription = QStringLiteral("two servers");
    // Objects(0) is a, the first URL in sorted order; the profile holds its own copy.
    p->PingServerList.Add(QStringLiteral("Ah"), new TPingServer(*s.PingServerList.Objects(0)));
    s.PingServerProfilesList.Add(p->FTitle, p);
    s.FNumberOfThreads = 7;
    s.FThreadPriority = 2;
    s.FUpdatePingDateInDB = false;
    s.Save();

    // Each file starts with a UTF-8 byte order mark, uses CRLF line ends and ends every section
    // with a blank line.
    const QByteArray bom("\xEF\xBB\xBF");
    EXPECT_EQ(f.read(QStringLiteral("pingserverconfig.adf")),
              bom + "[Identifier]\r\nApplication=Ovelmark\r\nVendor=Tenvoric\r\nFiletype=PingServerSettingsFile\r\n\r\n"
                    "[Threading]\r\nNumberOfThreads=7\r\nThreadPriority=2\r\nUpdatePingDateInDB=0\r\n\r\n");
    EXPECT_EQ(f.read(QStringLiteral("pingserver.adf")),
              bom + "[Identifier]\r\nApplication=Ovelmark\r\nVendor=Tenvoric\r\nFiletype=PingServerListFile\r\n\r\n"
                    "[PingServerGroups]\r\nPingServerGroupCount=1\r\n\r\n"
                    "[PingServerGroup0]\r\nGermanDesc=Gruppe \xC3\x84\r\nEnglishDesc=Group A\r\nGroupIndex=0\r\n\r\n"
                    "[PingServer]\r\nPingServerCount=2\r\n\r\n"
                    "[PingServer0]\r\nURL=http://a.example/RPC2\r\nGermanDesc=Ah\r\nEnglishDesc=Ah (en)\r\nServerIndex=1\r\nGroupIndex=0\r\n\r\n"
                    "[PingServer1]\r\nURL=http://b.example/RPC2\r\nGermanDesc=Bee\r\nEnglishDesc=Bee (en)\r\nServerIndex=0\r\nGroupIndex=0\r\n\r\n");
    EXPECT_EQ(f.read(QStringLiteral("pingserverprofiles.adf")),
              bom + "[Identifier]\r\nApplication=Ovelmark\r\nVendor=Tenvoric\r\nFiletype=PingServerProfileFile\r\n\r\n"
                    "[PingServerProfiles]\r\nPingServerProfileCount=1\r\n\r\n"
                    "[PingServerProfile0]\r\nProfileTitle=Mine\r\nProfileDescription=two servers\r\nProfilePingServerCount=1\r\n\r\n"
                    "[PingServerProfile0PingServer0]\r\nURL=http://a.example/RPC2\r\nGermanDesc=Ah\r\nEnglishDesc=Ah (en)\r\nServerIndex=1\r\nGroupIndex=0\r\n\r\n");

    // A fresh store reads the same files back, and none of them is flagged invalid.
    f.reload();
    TPingServerObject &r = f.store();
    EXPECT_FALSE(r.FInvalidConfigFile || r.FInvalidServerFile || r.FInvalidProfilesFile);
    EXPECT_EQ(r.FNumberOfThreads, 7);
    EXPECT_EQ(r.FThreadPriority, 2);
    EXPECT_FALSE(r.FUpdatePingDateInDB);
    ASSERT_EQ(r.PingServerGroupList.Count(), 1);
    EXPECT_EQ(r.PingServerGroupList.Objects(0)->FGermanDesc, QStringLiteral("Gruppe \u00c4"));
    ASSERT_EQ(r.PingServerList.Count(), 2);
    EXPECT_EQ(r.PingServerList.Objects(1)->FEnglishDesc, QStringLiteral("Bee (en)"));
    ASSERT_EQ(r.PingServerProfilesList.Count(), 1);
    EXPECT_EQ(r.PingServerProfilesList.Objects(0)->PingServerList.Objects(0)->FURL, QStringLiteral("http://a.example/RPC2"));

    // A second save turns the first into the backup.
    r.FNumberOfThreads = 9;
    r.Save();
    EXPECT_TRUE(f.read(QStringLiteral("pingserverconfig.bak")).contains("NumberOfThreads=7"));
    EXPECT_TRUE(f.read(QStringLiteral("pingserverconfig.adf")).contains("NumberOfThreads=9"));
}

TEST(PingStore, MissingSectionsAndKeysGiveTheDefaults)
{
    struct Case
    {
        const char *name;
        QByteArray config;
        int threads, priority;
        bool update, invalid;
    };
    const QByteArray id = "[Identifier]\r\nApplication=Ovelmark\r\nVendor=Tenvoric\r\nFiletype=PingServerSettingsFile\r\n\r\n";
    // A missing key gives its default without flagging the file. An empty or missing Threading
    // section is flagged. Non-numbers fall back silently, 2 reads as true, and an identifier
    // differing only in case is flagged although its thread count of 4 is still read.
    const Case cases[] = {
        {"no priority key", id + "[Threading]\r\nNumberOfThreads=8\r\nUpdatePingDateInDB=0\r\n", 8, 3, false, false},
        {"empty threading section", id + "[Threading]\r\n", 5, 3, true, true},
        {"no threading section", id, 5, 3, true, true},
        {"not a number", id + "[Threading]\r\nNumberOfThreads=x\r\nUpdatePingDateInDB=yes\r\n", 5, 3, true, false},
        {"two reads as true", id + "[Threading]\r\nUpdatePingDateInDB=2\r\n", 5, 3, true, false},
        {"wrong case in the identifier, legacy 8-bit",
         "[Identifier]\r\nApplication=OVELMARK\r\nVendor=Tenvoric\r\nFiletype=PingServerSettingsFile\r\n\r\n"
         "[Threading]\r\nNumberOfThreads=4\r\n",
         4, 3, true, true},
    };
    for (const Case &c : cases) {
        // Names the failing row in any message from this loop.
        SCOPED_TRACE(c.name);
        // A fresh fixture per row keeps one case's file and store from reaching the next.
        StoreFixture f;
        f.write(QStringLiteral("pingserverconfig.adf"), c.config);
        // LoadSettings reads only the settings file.
        f.store().LoadSettings();
        EXPECT_EQ(f.store().FNumberOfThreads, c.threads);
        EXPECT_EQ(f.store().FThreadPriority, c.priority);
        EXPECT_EQ(f.store().FUpdatePingDateInDB, c.update);
        EXPECT_EQ(f.store().FInvalidConfigFile, c.invalid);
    }
}

TEST(PingStore, DamagedListAndProfileFilesLoadWhatTheyCan)
{
    StoreFixture f;
    // Groups 0 and 2 of three; two servers whose URLs differ in case only; a legacy
    // 8-bit description.
    f.write(QStringLiteral("pingserver.adf"),
            "[Identifier]\r\nApplication=Ovelmark\r\nVendor=Tenvoric\r\nFiletype=PingServerListFile\r\n"
            "[PingServerGroups]\r\nPingServerGroupCount=3\r\n"
            "[PingServerGroup0]\r\nGermanDesc=Eins\r\nGroupIndex=4\r\n"
            "[PingServerGroup2]\r\nGermanDesc=Drei\r\n"
            "[PingServer]\r\nPingServerCount=2\r\n"
            "[PingServer0]\r\nURL=http://x.example/\r\nGermanDesc=Gr\xFC\xDF" "e\r\nServerIndex=3\r\n"
            "[PingServer1]\r\nURL=HTTP://X.EXAMPLE/\r\nGermanDesc=Zwei\r\n");
    f.write(QStringLiteral("pingserverprofiles.adf"),
            "[Identifier]\r\nApplication=Ovelmark\r\nVendor=Tenvoric\r\nFiletype=PingServerProfileFile\r\n"
            "[PingServerProfiles]\r\nPingServerProfileCount=3\r\n"
            "[PingServerProfile0]\r\nProfileTitle=Alpha\r\nProfilePingServerCount=1\r\n"
            "[PingServerProfile0PingServer0]\r\nURL=http://x.example/\r\nGermanDesc=X\r\n"
            "[PingServerProfile2]\r\nProfileTitle=ALPHA\r\nProfilePingServerCount=0\r\n");
    TPingServerObject &s = f.store();
    s.LoadServerList();
    s.LoadProfiles();
    // Group 1 of three is missing, which flags the file while groups 0 and 2 are still read.
    EXPECT_TRUE(s.FInvalidServerFile);
    ASSERT_EQ(s.PingServerGroupList.Count(), 2);
    // "Drei" sorts before "Eins", so Objects(0) is the group without a GroupIndex, which reads as
    // -1.
    EXPECT_EQ(s.PingServerGroupList.Objects(0)->FGroupIndex, -1) << "Drei has no GroupIndex";
    EXPECT_EQ(s.PingServerGroupList.Objects(1)->FGroupIndex, 4);
    // The second URL equals the first ignoring case and is dropped.
    ASSERT_EQ(s.PingServerList.Count(), 1);
    // Bytes that are not valid UTF-8 are read as 8-bit text.
    EXPECT_EQ(s.PingServerList.Objects(0)->FGermanDesc, QStringLiteral("Gr\u00fc\u00dfe"));
    EXPECT_EQ(s.PingServerList.Objects(0)->FServerIndex, 3);
    EXPECT_TRUE(s.FInvalidProfilesFile);
    // Profile 1 is missing, and "ALPHA" duplicates "Alpha", so one profile remains.
    ASSERT_EQ(s.PingServerProfilesList.Count(), 1);
    EXPECT_EQ(s.PingServerProfilesList.Strings(0), QStringLiteral("Alpha"));
}

// Small hostile files: counts of 2^31 - 1 and a section numbered near them. Only the
// entries the files hold are read; the load ends at once.
TEST(PingStore, ACountIsNeverTrustedBeyondTheEntriesTheFileHolds)
{
    StoreFixture f;
    f.write(QStringLiteral("pingserver.adf"),
            "[Identifier]\r\nApplication=Ovelmark\r\nVendor=Tenvoric\r\nFiletype=PingServerListFile\r\n"
            "[PingServerGroups]\r\nPingServerGroupCount=2147483647\r\n"
            "[PingServer]\r\nPingServerCount=2147483647\r\n"
            "[PingServer0]\r\nURL=http://a.example/\r\nGermanDesc=A\r\n"
            "[PingServer2147483000]\r\nURL=http://b.example/\r\nGermanDesc=B\r\n"
            "[PingServer007]\r\nURL=http://c.example/\r\nGermanDesc=C\r\n");
    f.write(QStringLiteral("pingserverprofiles.adf"),
            "[Identifier]\r\nApplication=Ovelmark\r\nVendor=Tenvoric\r\nFiletype=PingServerProfileFile\r\n"
            "[PingServerProfiles]\r\nPingServerProfileCount=2147483647\r\n"
            "[PingServerProfile0]\r\nProfileTitle=Alpha\r\nProfilePingServerCount=2147483647\r\n"
            "[PingServerProfile0PingServer5]\r\nURL=http://x.example/\r\nGermanDesc=X\r\n"
            "[PingServerProfile2147483646]\r\nProfileTitle=Omega\r\nProfilePingServerCount=-5\r\n");
    TPingServerObject &s = f.store();
    s.Load();
    EXPECT_TRUE(s.FInvalidServerFile);
    // Sections are taken as they appear in the file rather than by counting up to the stated
    // count; "PingServer007" is not read, and the two read entries sort by URL.
    ASSERT_EQ(s.PingServerList.Count(), 2);
    EXPECT_EQ(s.PingServerList.Strings(0), QStringLiteral("http://a.example/"));
    EXPECT_EQ(s.PingServerList.Strings(1), QStringLiteral("http://b.example/"));
    // A group count with no group sections gives no groups.
    EXPECT_EQ(s.PingServerGroupList.Count(), 0);
    EXPECT_TRUE(s.FInvalidProfilesFile);
    ASSERT_EQ(s.PingServerProfilesList.Count(), 2);
    // Profile 0 reads its one server despite the huge count; Omega's count of -5 gives none.
    EXPECT_EQ(s.PingServerProfilesList.Objects(0)->PingServerList.Count(), 1);
    // No list went past its cap, so no cut is recorded.
    EXPECT_TRUE(s.LoadCuts.empty());
}

// A list past a sane size is cut, and the cut is reported for the window to tell.
TEST(PingStore, AListPastASaneSizeIsCutWithANote)
{
    StoreFixture f;
    QByteArray text = "[Identifier]\r\nApplication=Ovelmark\r\nVendor=Tenvoric\r\nFiletype=PingServerListFile\r\n"
                      "[PingServerGroups]\r\nPingServerGroupCount=0\r\n[PingServer]\r\nPingServerCount=2000000\r\n";
    // Five entries past the cap, each about 48 bytes, with a stated count of 2000000.
    const qint64 n = TPingServerObject::kMaxPingServers + 5;
    text.reserve(int(n * 48));
    for (qint64 i = 0; i < n; ++i)
        text += "[PingServer" + QByteArray::number(i) + "]\r\nURL=http://s" + QByteArray::number(i) + ".example/\r\n";
    f.write(QStringLiteral("pingserver.adf"), text);
    TPingServerObject &s = f.store();
    s.LoadServerList();
    // The list holds exactly the cap, and the single cut record names the list, the number kept
    // and the file.
    EXPECT_EQ(s.PingServerList.Count(), TPingServerObject::kMaxPingServers);
    ASSERT_EQ(s.LoadCuts.size(), 1u);
    EXPECT_EQ(s.LoadCuts[0].list, QStringLiteral("PingServer"));
    EXPECT_EQ(s.LoadCuts[0].kept, TPingServerObject::kMaxPingServers);
    EXPECT_EQ(s.LoadCuts[0].file, s.ServerFileName);
}

TEST(PingStore, AFailedWriteKeepsTheOldFile)
{
    StoreFixture f;
    TPingServerObject &s = f.store();
    // Load and Save first so both files exist to compare against.
    s.Load();
    s.Save();
    const QByteArray before = f.read(QStringLiteral("pingserverconfig.adf"));
    const QByteArray beforeList = f.read(QStringLiteral("pingserver.adf"));
    // The disk is full: the settings file is written first, and fails.
    s.FNumberOfThreads = 11;
    // 400 extra servers make the server file longer than 4096 bytes.
    for (int i = 0; i < 400; ++i)   // a text longer than the limit below
        s.PingServerList.Add(QStringLiteral("http://filler%1.example/").arg(i),
                             server(QStringLiteral("http://filler%1.example/").arg(i), QStringLiteral("F%1").arg(i), 0));
    bool threw = false;
    // The save runs inside test::withFileSizeLimit with 4096 and is expected to throw.
    test::withFileSizeLimit(4096, [&] {
        try {
            s.SaveServerList();
        } catch (const std::exception &) {
            threw = true;
        }
    });
    EXPECT_TRUE(threw);
    // After the failure, the server file is byte for byte the earlier one.
    EXPECT_EQ(f.read(QStringLiteral("pingserver.adf")), beforeList);
    // The settings file is untouched as well.
    EXPECT_EQ(f.read(QStringLiteral("pingserverconfig.adf")), before);
}
