// The ping server store, and its three files: the server list, the engine settings
// and the profiles.
#include "tools/ping/ping_server_object.h"

#include "platform/ini/ini_file.h"
#include "settings/app_settings.h"
#include "tools/ping/ping_thread.h"

#include <QFileInfo>

#include <limits>

namespace ovl {

// The default constructors of TPingServer and TPingServerGroup read this pointer to find the next
// free index, so it must point at the store before either of them is used.
TPingServerObject *PingServerObject = nullptr;

namespace {

// These three values are written into the Identifier section by writeIdentifier, and identified
// compares a file's values against them.
const QString kApplication = QStringLiteral("Ovelmark");
const QString kVendor = QStringLiteral("Tenvoric");
const QString kIdentifier = QStringLiteral("Identifier");

// A section counts only when it holds a line.
bool present(const IniFile &ini, const QString &section)
{
    // A section that exists but has no keys counts as missing. For example, an empty "[Threading]"
    // header makes LoadSettings fall back to its defaults and mark the file invalid.
    return ini.sectionExists(section) && !ini.keys(section).isEmpty();
}

// A 32-bit whole number; anything else (no number, out of range) gives def.
int readInt(const IniFile &ini, const QString &section, const QString &key, int def)
{
    // The value is held in 64 bits so that a number beyond int's range can be caught here rather
    // than cut to 32 bits. For example, 3000000000 is above 2147483647, so def comes back.
    const qint64 v = ini.readInteger(section, key, def);
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return def;
    return int(v);
}

// False when the identification differs from what this file must carry.
bool identified(const IniFile &ini, const QString &fileType)
{
    if (!present(ini, kIdentifier))
        return false;
    // All three keys must match. A key that is missing reads as an empty QString, which does not
    // match any of the three constants.
    bool ok = ini.readString(kIdentifier, QStringLiteral("Application"), QString()) == kApplication;
    ok = ini.readString(kIdentifier, QStringLiteral("Vendor"), QString()) == kVendor && ok;
    ok = ini.readString(kIdentifier, QStringLiteral("Filetype"), QString()) == fileType && ok;
    return ok;
}

// This writes the same three keys that identified checks, so a file saved with a given fileType
// passes identified for that same fileType.
void writeIdentifier(IniFile &ini, const QString &fileType)
{
    ini.writeString(kIdentifier, QStringLiteral("Application"), kApplication);
    ini.writeString(kIdentifier, QStringLiteral("Vendor"), kVendor);
    ini.writeString(kIdentifier, QStringLiteral("Filetype"), fileType);
}

// The highest n of the sections named stem + n; -1 when there is none.
// Reads a file that exists; a file that cannot be read counts as missing, so that
// the store stays usable at start-up.
bool readFile(const QString &path, IniFile *ini)
{
    if (!QFileInfo(path).isFile())
        return false;
    try {
        *ini = IniFile::load(path);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

template <class T>
void destroyAll(TPingSortedList<T> &list)
{
    // The list never destroys its objects, so each object is deleted here before Clear drops the
    // entries, which would otherwise hold dangling pointers.
    for (int i = list.Count() - 1; i >= 0; --i)
        delete list.Objects(i);
    list.Clear();
}

} // namespace

// This scans the whole server list through GetNextServerIndex each time. That is why the loaders
// use the explicit constructor with an index read from the file.
TPingServer::TPingServer() : FServerIndex(PingServerObject->GetNextServerIndex()) {}

TPingServerGroup::TPingServerGroup() : FGroupIndex(PingServerObject->GetNextGroupIndex()) {}

// The profile owns the server objects that LoadProfiles put into its list through AddAll.
TPingServerProfile::~TPingServerProfile()
{
    destroyAll(PingServerList);
}

void TPingProgressData::Reset()
{
    // Each of the seven counters is zeroed by its own store, one after another.
    for (std::atomic<int> *c : {&FUrlsToPing, &FPingOk, &FPingFailed, &FActiveThreads, &FProcessedURLs,
                                &FProcessedPings, &FUpdatedDBItems})
        c->store(0);
}

TPingServerObject::TPingServerObject() = default;

TPingServerObject::~TPingServerObject()
{
    // The group, server and profile lists own their objects. A profile's destructor also deletes
    // its own servers. The four lists of void entries carry no objects, so Clear is enough for
    // them.
    destroyAll(PingServerList);
    destroyAll(PingServerProfilesList);
    destroyAll(PingServerGroupList);
    IDsToUpdateList.Clear();
    PingLOG.Clear();
    FPingServerLoadLOG.Clear();
    ToPingURLsList.Clear();
    RPCPingServerToUseList.Clear();
}

int TPingServerObject::GetNextGroupIndex() const
{
    // The result is one more than the highest index held, so gaps are not reused. For example,
    // indexes 0, 2 and 5 give 6, and an empty list gives 0.
    int m = -1;
    for (int i = 0; i < PingServerGroupList.Count(); ++i)
        m = std::max(m, PingServerGroupList.Objects(i)->FGroupIndex);
    return m + 1;
}

int TPingServerObject::GetNextServerIndex() const
{
    int m = -1;
    for (int i = 0; i < PingServerList.Count(); ++i)
        m = std::max(m, PingServerList.Objects(i)->FServerIndex);
    return m + 1;
}

QString TPingServerObject::serverFile() const
{
    // A path set on the store wins over the settings object's path. When neither is set, the
    // result is an empty string.
    return !ServerFileName.isEmpty() ? ServerFileName
                                     : (ApplicationSettings ? ApplicationSettings->PingServerFileName : QString());
}

QString TPingServerObject::configFile() const
{
    return !ConfigFileName.isEmpty() ? ConfigFileName
                                     : (ApplicationSettings ? ApplicationSettings->PingServerConfigFileName : QString());
}

QString TPingServerObject::profilesFile() const
{
    return !ProfilesFileName.isEmpty()
               ? ProfilesFileName
               : (ApplicationSettings ? ApplicationSettings->PingServerProfilesFileName : QString());
}

void TPingServerObject::Load()
{
    // LoadCuts is cleared only here, so after Load it lists the cuts from all three files. The
    // Load* methods add to it without clearing. Load does not empty the lists, and the FInvalid*
    // flags are only ever set to true by these loaders, never back to false.
    LoadCuts.clear();
    LoadSettings();
    LoadServerList();
    LoadProfiles();
}

void TPingServerObject::Save()
{
    // Each file is built in a new IniFile, so it is rewritten whole. Its numbered sections start
    // again at 0 in list order.
    SaveSettings();
    SaveProfiles();
    SaveServerList();
}

// ---- pingserverconfig.adf -----------------------------------------------------------

void TPingServerObject::LoadSettings()
{
    const QString threading = QStringLiteral("Threading");
    IniFile ini;
    if (!readFile(configFile(), &ini)) {
        // When the settings file is missing or unreadable, the defaults are 5 threads, priority 3,
        // and the ping date updated in the database.
        FInvalidConfigFile = true;
        FNumberOfThreads = 5;
        FThreadPriority = 3;
        FUpdatePingDateInDB = true;
        return;
    }
    // A wrong identification marks the file invalid, but its values are still read.
    if (!identified(ini, QStringLiteral("PingServerSettingsFile")))
        FInvalidConfigFile = true;
    if (present(ini, threading)) {
        FNumberOfThreads = readInt(ini, threading, QStringLiteral("NumberOfThreads"), 5);
        FThreadPriority = readInt(ini, threading, QStringLiteral("ThreadPriority"), 3);
        // Any nonzero integer means true. A missing key or an out-of-range value gives the default
        // 1, which is also true.
        FUpdatePingDateInDB = readInt(ini, threading, QStringLiteral("UpdatePingDateInDB"), 1) != 0;
    } else {
        FInvalidConfigFile = true;
        FNumberOfThreads = 5;
        FThreadPriority = 3;
        FUpdatePingDateInDB = true;
    }
}

void TPingServerObject::SaveSettings()
{
    IniFile ini;
    writeIdentifier(ini, QStringLiteral("PingServerSettingsFile"));
    const QString threading = QStringLiteral("Threading");
    ini.writeInteger(threading, QStringLiteral("NumberOfThreads"), FNumberOfThreads);
    ini.writeInteger(threading, QStringLiteral("ThreadPriority"), FThreadPriority);
    ini.writeBool(threading, QStringLiteral("UpdatePingDateInDB"), FUpdatePingDateInDB);
    ini.save(configFile(), true);
}

// ---- pingserverprofiles.adf ---------------------------------------------------------

void TPingServerObject::LoadProfiles()
{
    IniFile ini;
    // Unlike the server list, a missing profiles file adds no built-in profiles; the profile list
    // is left as it was.
    if (!readFile(profilesFile(), &ini)) {
        FInvalidProfilesFile = true;
        return;
    }
    if (!identified(ini, QStringLiteral("PingServerProfileFile")))
        FInvalidProfilesFile = true;
    const QString countSection = QStringLiteral("PingServerProfiles");
    // A missing count section returns without marking the file invalid. In contrast, the server
    // list's readNumbered marks a missing count section as invalid.
    if (!present(ini, countSection))
        return;
    // A missing or out-of-range count reads as -1, which marks the file invalid and reads no
    // profiles.
    const int n = readInt(ini, countSection, QStringLiteral("PingServerProfileCount"), -1);
    if (n < 0) {
        FInvalidProfilesFile = true;
        return;
    }
    const QString stem = QStringLiteral("PingServerProfile");
    // Only the sections the file holds are read, whatever its counts say.
    const IniNumberedNames numbered = IniNumberedNames::ofSections(ini);
    std::vector<qint64> held = numbered.numbers(stem, n);
    if (qint64(held.size()) < n)
        FInvalidProfilesFile = true;
    // Past the cap of 10000, only the first kMaxPingServerProfiles positions of held are kept. The
    // cut is recorded with the file, the stem and the limit so that the window can report it.
    if (held.size() > size_t(kMaxPingServerProfiles)) {
        held.resize(size_t(kMaxPingServerProfiles));
        LoadCuts.push_back({profilesFile(), stem, kMaxPingServerProfiles});
    }
    for (const qint64 i : held) {
        // For example, i = 3 gives section "PingServerProfile3", and that profile's servers are
        // then in "PingServerProfile3PingServer0", "PingServerProfile3PingServer1", and so on.
        const QString section = stem + QString::number(i);
        // A unique_ptr holds the profile, so a profile the list refuses is freed together with its
        // servers at the end of the iteration.
        auto profile = std::make_unique<TPingServerProfile>();
        profile->FTitle = ini.readString(section, QStringLiteral("ProfileTitle"), QString());
        profile->FDescription = ini.readString(section, QStringLiteral("ProfileDescription"), QString());
        const int k = readInt(ini, section, QStringLiteral("ProfilePingServerCount"), 0);
        // A count of zero or less marks the file invalid, but the profile is still read and
        // offered to the list.
        if (k <= 0)
            FInvalidProfilesFile = true;
        std::vector<qint64> numbers = numbered.numbers(section + QStringLiteral("PingServer"), k);
        if (qint64(numbers.size()) < k)
            FInvalidProfilesFile = true;
        if (numbers.size() > size_t(kMaxPingServers)) {
            numbers.resize(size_t(kMaxPingServers));
            LoadCuts.push_back({profilesFile(), section + QStringLiteral("PingServer"), kMaxPingServers});
        }
        std::vector<TPingSortedList<TPingServer>::Entry> servers;
        servers.reserve(numbers.size());
        for (const qint64 j : numbers) {
            const QString serverSection = section + QStringLiteral("PingServer") + QString::number(j);
            // The index comes from the file; searching the store for a free one for
            // every server would make loading grow with the square of the list.
            auto *server = new TPingServer(readInt(ini, serverSection, QStringLiteral("ServerIndex"), -1));
            server->FURL = ini.readString(serverSection, QStringLiteral("URL"), QString());
            server->FGermanDesc = ini.readString(serverSection, QStringLiteral("GermanDesc"), QString());
            server->FEnglishDesc = ini.readString(serverSection, QStringLiteral("EnglishDesc"), QString());
            server->FGroupIndex = readInt(ini, serverSection, QStringLiteral("GroupIndex"), -1);
            // A profile's servers are keyed by their German description, case ignored. Of two
            // servers with an equal description, only the first is kept.
            servers.push_back({server->FGermanDesc, server});
        }
        // AddAll returns the objects it did not take. Deleting them here means only the servers
        // the profile holds are left, and the profile owns those.
        for (TPingServer *dropped : profile->PingServerList.AddAll(std::move(servers)))
            delete dropped;
        bool added = false;
        // A profile whose title equals one already held (case ignored) is not added. Ownership
        // passes to the list only when added is true.
        PingServerProfilesList.Add(profile->FTitle, profile.get(), &added);
        if (added)
            profile.release();
    }
}

void TPingServerObject::SaveProfiles()
{
    IniFile ini;
    writeIdentifier(ini, QStringLiteral("PingServerProfileFile"));
    // Profiles are saved as 0 to Count-1 in list order. For example, a file read with profiles 0,
    // 4 and 9 is saved with 0, 1 and 2.
    ini.writeInteger(QStringLiteral("PingServerProfiles"), QStringLiteral("PingServerProfileCount"),
                     PingServerProfilesList.Count());
    for (int i = 0; i < PingServerProfilesList.Count(); ++i) {
        const TPingServerProfile *p = PingServerProfilesList.Objects(i);
        const QString section = QStringLiteral("PingServerProfile") + QString::number(i);
        ini.writeString(section, QStringLiteral("ProfileTitle"), p->FTitle);
        ini.writeString(section, QStringLiteral("ProfileDescription"), p->FDescription);
        ini.writeInteger(section, QStringLiteral("ProfilePingServerCount"), p->PingServerList.Count());
        for (int j = 0; j < p->PingServerList.Count(); ++j) {
            const TPingServer *s = p->PingServerList.Objects(j);
            const QString serverSection = section + QStringLiteral("PingServer") + QString::number(j);
            ini.writeString(serverSection, QStringLiteral("URL"), s->FURL);
            ini.writeString(serverSection, QStringLiteral("GermanDesc"), s->FGermanDesc);
            ini.writeString(serverSection, QStringLiteral("EnglishDesc"), s->FEnglishDesc);
            ini.writeInteger(serverSection, QStringLiteral("ServerIndex"), s->FServerIndex);
            ini.writeInteger(serverSection, QStringLiteral("GroupIndex"), s->FGroupIndex);
        }
    }
    ini.save(profilesFile(), true);
}

// ---- pingserver.adf -----------------------------------------------------------------

void TPingServerObject::LoadServerList()
{
    IniFile ini;
    if (!readFile(serverFile(), &ini)) {
        // A missing or unreadable server file gives the built-in groups and servers. The file is
        // still marked invalid.
        RestoreDefaultPingServerList();
        FInvalidServerFile = true;
        return;
    }
    if (!identified(ini, QStringLiteral("PingServerListFile")))
        FInvalidServerFile = true;

    // Groups, then servers: a count section and numbered sections below one stem.
    const IniNumberedNames numbered = IniNumberedNames::ofSections(ini);
    // Groups and servers both go through this lambda. It checks the count section and the count,
    // collects the numbered sections that exist, and applies the limit. It then calls readOne once
    // for each section name, for example "PingServerGroup7".
    auto readNumbered = [&](const QString &countSection, const QString &countKey, const QString &stem,
                            qint64 limit, const auto &readOne) {
        if (!present(ini, countSection)) {
            FInvalidServerFile = true;
            return;
        }
        const int n = readInt(ini, countSection, countKey, -1);
        if (n < 0) {
            FInvalidServerFile = true;
            return;
        }
        // Only the sections the file holds are read, whatever the count says.
        std::vector<qint64> held = numbered.numbers(stem, n);
        if (qint64(held.size()) < n)
            FInvalidServerFile = true;
        if (held.size() > size_t(limit)) {
            held.resize(size_t(limit));
            LoadCuts.push_back({serverFile(), stem, limit});
        }
        for (const qint64 i : held)
            readOne(stem + QString::number(i));
    };

    // Each list is sorted once when all its entries are read.
    std::vector<TPingSortedList<TPingServerGroup>::Entry> groups;
    std::vector<TPingSortedList<TPingServer>::Entry> servers;

    readNumbered(QStringLiteral("PingServerGroups"), QStringLiteral("PingServerGroupCount"),
                 QStringLiteral("PingServerGroup"), kMaxPingServerGroups, [&](const QString &section) {
                     // Indexes come from the file (no search of the store for a free one).
                     auto *g = new TPingServerGroup(readInt(ini, section, QStringLiteral("GroupIndex"), -1));
                     g->FGermanDesc = ini.readString(section, QStringLiteral("GermanDesc"), QString());
                     g->FEnglishDesc = ini.readString(section, QStringLiteral("EnglishDesc"), QString());
                     g->FParentGroup = readInt(ini, section, QStringLiteral("ParentGroup"), -1);
                     g->FHasChildren = readInt(ini, section, QStringLiteral("HasChildren"), 0);
                     // Groups are keyed by their German description, case ignored. Later groups
                     // with a text equal to an earlier one are returned by AddAll and deleted.
                     groups.push_back({g->FGermanDesc, g});
                 });
    // When the list already holds entries, as on a second Load, AddAll adds the entries one by
    // one. File entries whose text equals a held one are returned and deleted, so the held objects
    // stay.
    for (TPingServerGroup *dropped : PingServerGroupList.AddAll(std::move(groups)))
        delete dropped;
    // The count and the items share the name "PingServer". The count is the key PingServerCount in
    // section "PingServer", and the items are in "PingServer0", "PingServer1", and so on.
    readNumbered(QStringLiteral("PingServer"), QStringLiteral("PingServerCount"), QStringLiteral("PingServer"),
                 kMaxPingServers, [&](const QString &section) {
                     auto *s = new TPingServer(readInt(ini, section, QStringLiteral("ServerIndex"), -1));
                     s->FURL = ini.readString(section, QStringLiteral("URL"), QString());
                     s->FGermanDesc = ini.readString(section, QStringLiteral("GermanDesc"), QString());
                     s->FEnglishDesc = ini.readString(section, QStringLiteral("EnglishDesc"), QString());
                     s->FGroupIndex = readInt(ini, section, QStringLiteral("GroupIndex"), -1);
                     // Servers are keyed by URL, case ignored. Of two entries with the same URL,
                     // the first is kept and the other is deleted.
                     servers.push_back({s->FURL, s});
                 });
    for (TPingServer *dropped : PingServerList.AddAll(std::move(servers)))
        delete dropped;
    // An empty list after reading, whether from a zero count, missing sections or every entry
    // refused, falls back to the built-in list. This case does not mark the file invalid.
    if (PingServerList.Count() == 0)
        RestoreDefaultPingServerList();
}

void TPingServerObject::SaveServerList()
{
    IniFile ini;
    writeIdentifier(ini, QStringLiteral("PingServerListFile"));
    // Groups are written before servers, and each list is renumbered from 0 in its sorted order.
    ini.writeInteger(QStringLiteral("PingServerGroups"), QStringLiteral("PingServerGroupCount"),
                     PingServerGroupList.Count());
    for (int i = 0; i < PingServerGroupList.Count(); ++i) {
        const TPingServerGroup *g = PingServerGroupList.Objects(i);
        const QString section = QStringLiteral("PingServerGroup") + QString::number(i);
        ini.writeString(section, QStringLiteral("GermanDesc"), g->FGermanDesc);
        ini.writeString(section, QStringLiteral("EnglishDesc"), g->FEnglishDesc);
        ini.writeInteger(section, QStringLiteral("GroupIndex"), g->FGroupIndex);
    }
    ini.writeInteger(QStringLiteral("PingServer"), QStringLiteral("PingServerCount"), PingServerList.Count());
    for (int i = 0; i < PingServerList.Count(); ++i) {
        const TPingServer *s = PingServerList.Objects(i);
        const QString section = QStringLiteral("PingServer") + QString::number(i);
        ini.writeString(section, QStringLiteral("URL"), s->FURL);
        ini.writeString(section, QStringLiteral("GermanDesc"), s->FGermanDesc);
        ini.writeString(section, QStringLiteral("EnglishDesc"), s->FEnglishDesc);
        ini.writeInteger(section, QStringLiteral("ServerIndex"), s->FServerIndex);
        ini.writeInteger(section, QStringLiteral("GroupIndex"), s->FGroupIndex);
    }
    ini.save(serverFile(), true);
}

} // namespace ovl
