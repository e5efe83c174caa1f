/*
 * Sets up the program's one settings object and the interface language it reports. The constructor
 * picks a secret store, builds the folder tree under the documents folder, fills in the defaults,
 * the column ids and the user agents, installs the reference databases and loads the HTML and CSS
 * tag lists; failures in those two loads are only logged. The text table stores the language it
 * shows in an atomic, and CurrentLanguage reads it from any thread. The proxy fields and the user
 * agent are copied and set together under one mutex, so a worker never reads a half-written set.
 */
#include "settings/app_settings.h"

#include "settings/global_routines.h"
#include "settings/secret_store.h"
#include "settings/settings_keys.h"

#include <QDir>
#include <QFileInfo>

#include <atomic>

namespace ovl {

TApplicationSettingsObject *ApplicationSettings = nullptr;

namespace {
// -1 means no text table has reported a language yet; CurrentLanguage matches it to neither
// language and falls back.
std::atomic<int> g_interfaceLanguage{-1};
}

void NoteInterfaceLanguage(TLanguageID language)
{
    // The release pairs with the acquire in CurrentLanguage, so a reader on another thread sees
    // the stored value.
    g_interfaceLanguage.store(int(language), std::memory_order_release);
}

TLanguageID CurrentLanguage()
{
    const int shown = g_interfaceLanguage.load(std::memory_order_acquire);
    // Only English and German count as a shown language. Any other value, including the starting
    // -1, falls through to the settings object's language, or to German while ApplicationSettings
    // is null.
    if (shown == int(lIdEnglish) || shown == int(lIdGerman))
        return TLanguageID(shown);
    return ApplicationSettings ? ApplicationSettings->FCurrentLanguageID : lIdGerman;
}

// The header declares this array with 15 entries, so changing the number of ids means changing
// both places.
const char *const kDefaultSelectedTableItems[15] = {
    "sColumnURL",          "sColumnURLMimeType",      "sColumnHTTPStatus",       "sColumnURLTitleTag",
    "sColumnURLKeywords",  "sColumnURLDescription",   "sColumnSiteRobotsTag",    "sColumnPageRank",
    "sColumnURLInternalLinks", "sColumnURLExternalLinks", "sColumnURLIncomingLinks", "sColumnURLDataSize",
    "sColumnAnalysisTime", "sColumnURLServerInfo",    "sColumnServerRetries",
};

// Entry 0 becomes FCurrentUserAgent, and all 11 entries, entry 0 among them, go into
// FUserAgentList.
const char *const kDefaultUserAgents[11] = {
    "Tenvoric SEO Software",
    "Mozilla/5.0 (compatible; MSIE 10.0; Windows NT 6.2; Trident/6.0)",
    "Mozilla/5.0 (Windows NT 6.1; WOW64; rv:12.0) Gecko/20100101 Firefox/12.0",
    "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1)",
    "Mozilla/5.0 (X11; U; Linux i586; en-US; rv:1.7.3) Gecko/20040924 Epiphany/1.4.4 (Ubuntu)",
    "Mozilla/5.0 (Windows NT 10.0; WOW64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/54.0.2840.71 Safari/537.36",
    "Mozilla/5.0 (Windows NT 6.1; Trident/7.0; rv:11.0) like Gecko",
    "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_11_5) AppleWebKit/601.6.17 (KHTML, like Gecko) Version/9.1.1 "
    "Safari/601.6.17",
    "Mozilla/5.0 (X11; Fedora; Linux x86_64; rv:49.0) Gecko/20100101 Firefox/49.0",
    "Mozilla/5.0 (Windows NT 10.0; WOW64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/54.0.2840.59 "
    "Safari/537.36 OPR/41.0.2353.46",
    "Opera/9.62 (Windows NT 5.1; U; zh-cn) Presto/2.1.1",
};

namespace {

// mkdir makes only the last part of the path; the parent product folder is made earlier in
// buildFolderTree by mkpath.
void makeFolder(const QString &path)
{
    // A folder that cannot be created stays missing; its users fail in their own way.
    QDir().mkdir(path);
}

} // namespace

TApplicationSettingsObject::TApplicationSettingsObject(TApplicationSettingsMode AppSettingsMode,
                                                       std::shared_ptr<SecretStore> secrets)
    : m_secrets(std::move(secrets))
{
    // After this line m_secrets is never null, which secretsInMemoryOnly and secretStore rely on
    // when they dereference it.
    if (!m_secrets)
        m_secrets = makeKeyringSecretStore(QStringLiteral("Ovelmark"));

    // 1. Lists and name.
    tempappname = QStringLiteral("Ovelmark");
    FAppMode = amIdle;
    // This must be set before buildFolderTree, because the mode decides whether Projects and
    // Profiles are created.
    FAppSettingsMode = AppSettingsMode;

    // 2. The folder tree.
    buildFolderTree(true);

    // 3. Language and file names.
    FCurrentLanguageID = lIdGerman;
    // These names are built from SettingsFolder, so they can only be set after buildFolderTree has
    // filled it.
    SettingsFileName = JoinPath(SettingsFolder, QStringLiteral("/config.adf"));
    PingServerFileName = JoinPath(SettingsFolder, QStringLiteral("/pingserver.adf"));
    PingServerConfigFileName = JoinPath(SettingsFolder, QStringLiteral("/pingserverconfig.adf"));
    PingServerProfilesFileName = JoinPath(SettingsFolder, QStringLiteral("/pingserverprofiles.adf"));

    // 4.-6. Every stored setting starts at the value a file without its key gives:
    //       one table holds the defaults, for a first start and for old files alike.
    applyKeyDefaults(*this);
    // It is set after applyKeyDefaults, so this value stands whatever that call left in the field.
    ResultDBUserName = QStringLiteral("Tenvoric");
    // The maker's update service has no built-in address: it is a stored setting
    // ("UpdateServiceURL", "UpdateDownloadURL"), empty until configured.

    // 7. Column lists.
    for (const char *id : kDefaultSelectedTableItems)
        FSelectedTableItems.add(QString::fromLatin1(id));

    // 8. User agents.
    FCurrentUserAgent = QString::fromLatin1(kDefaultUserAgents[0]);
    for (const char *ua : kDefaultUserAgents)
        FUserAgentList << QString::fromLatin1(ua);

    // 10. The reference tag lists (the shipped databases are put in place first).
    installReferenceDatabases();
    //     The reference tag lists. A missing or damaged reference database must not
    //     stop the program: the lists then stay empty and no tags are counted.
    try {
        // An exception derived from std::exception is logged and construction goes on with an
        // empty list; any other kind still leaves the constructor.
        LoadHTMLTagListFromDB();
    } catch (const std::exception &e) {
        qWarning("HTML tag list not loaded: %s", e.what());
    }
    try {
        LoadCSSTagListFromDB();
    } catch (const std::exception &e) {
        qWarning("CSS tag list not loaded: %s", e.what());
    }
}

TApplicationSettingsObject::~TApplicationSettingsObject()
{
    // The global is cleared only when it points at this object, so freeing some other instance
    // leaves the program's one in place.
    if (ApplicationSettings == this)
        ApplicationSettings = nullptr;
}

void TApplicationSettingsObject::buildFolderTree(bool makeVendorFolder)
{
    QString documents = GetSpecialFolderPath(QStandardPaths::DocumentsLocation);
    // If no documents folder is known, the tree goes under the home folder.
    if (documents.isEmpty())
        documents = QDir::homePath();
    const QString vendor = JoinPath(documents, QStringLiteral("/Tenvoric/"));
    if (makeVendorFolder && !QFileInfo::exists(vendor))
        QDir().mkpath(vendor);   // the documents folder itself may be missing on a fresh account
    const QString product = JoinPath(documents, QStringLiteral("/Tenvoric/") + tempappname + QStringLiteral("/"));
    if (!QFileInfo::exists(product))
        QDir().mkpath(product);

    ReportsFolder = product + QStringLiteral("Reports");
    makeFolder(ReportsFolder);
    ProjectFolder = product + QStringLiteral("Projects");
    ProfilesFolder = product + QStringLiteral("Profiles");
    // In every mode the Projects and Profiles paths are set, but the folders are made only in
    // asmOvelmark mode.
    if (FAppSettingsMode == asmOvelmark) {
        makeFolder(ProjectFolder);
        makeFolder(ProfilesFolder);
    }
    SettingsFolder = product;
    makeFolder(SettingsFolder);
    LOGFolder = product + QStringLiteral("LOGs");
    ExportFolder = product + QStringLiteral("Exports");
    SitemapFolder = product + QStringLiteral("Sitemaps");
    DownloadFolder = product + QStringLiteral("Downloads");
    TempFolder = product + QStringLiteral("Temp");
    ResultDBFolder = product + QStringLiteral("Results");
    for (const QString *f : {&LOGFolder, &ExportFolder, &SitemapFolder, &DownloadFolder, &TempFolder, &ResultDBFolder})
        makeFolder(*f);
}

TApplicationSettingsObject::ProxySnapshot TApplicationSettingsObject::proxySnapshot() const
{
    // The lock is held for all six copies, so the snapshot never mixes old and new values written
    // by setProxyAndUserAgent.
    std::lock_guard<std::mutex> lock(m_proxyLock);
    ProxySnapshot s;
    s.UseProxySettings = FUseProxySettings;
    s.ProxyServer = FProxyServer;
    s.ProxyUserName = FProxyUserName;
    s.ProxyUserPassword = FProxyUserPassword;
    s.ProxyServerPort = FProxyServerPort;
    s.CurrentUserAgent = FCurrentUserAgent;
    return s;
}

void TApplicationSettingsObject::setProxyAndUserAgent(const ProxySnapshot &v)
{
    std::lock_guard<std::mutex> lock(m_proxyLock);
    FUseProxySettings = v.UseProxySettings;
    FProxyServer = v.ProxyServer;
    FProxyUserName = v.ProxyUserName;
    FProxyUserPassword = v.ProxyUserPassword;
    FProxyServerPort = v.ProxyServerPort;
    FCurrentUserAgent = v.CurrentUserAgent;
}

bool TApplicationSettingsObject::secretsInMemoryOnly() const
{
    return m_secrets->memoryOnly();
}

bool TApplicationSettingsObject::secretsWarningPending() const
{
    // This is true while at least one clear-text key was kept and no acknowledgement has come.
    // acknowledgeSecretsInMemory sets the flag for good, so the warning is due once per object.
    return !m_secretsKeptInFile.isEmpty() && !m_secretsWarningShown;
}

void TApplicationSettingsObject::acknowledgeSecretsInMemory()
{
    m_secretsWarningShown = true;
}

} // namespace ovl
