#pragma once
// The ping server store: the blog ping servers, their groups and profiles, the ping
// engine's settings, and the lists, counters and threads of a ping run. One instance
// lives in PingServerObject from the main window's creation to its close.
#include "platform/ini/ini_file.h"
#include "platform/messages/window_messages.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace ovl {

// A list kept in ascending text order, case ignored; a text already held is not added
// again. Entries may carry an object, which the list never destroys: whoever fills the
// list owns the objects. The monitor guards updates made while other threads read.
template <class T>
class TPingSortedList
{
public:
    struct Entry
    {
        QString text;
        T *object = nullptr;
    };

    // Inserts at the text's place and returns that position; when an equal text is
    // held, stores nothing (the object is not taken) and returns the held position.
    int Add(const QString &text, T *object = nullptr, bool *added = nullptr)
    {
        int pos = 0;
        const bool found = Find(text, &pos);
        if (added)
            *added = !found;
        if (found)
            return pos;
        m_entries.insert(m_entries.begin() + pos, Entry{text, object});
        return pos;
    }
    // Adds the entries as Add does one by one, in their order (of equal texts the
    // first is kept), but sorts once: inserting one at a time moves the list's tail for
    // every entry, which grows with the square of a long file. Returns the objects of
    // the entries not taken.
    std::vector<T *> AddAll(std::vector<Entry> entries)
    {
        std::vector<T *> rejected;
        if (!m_entries.empty()) {
            for (Entry &e : entries) {
                bool added = false;
                Add(e.text, e.object, &added);
                if (!added)
                    rejected.push_back(e.object);
            }
            return rejected;
        }
        std::vector<QString> folded;
        folded.reserve(entries.size());
        for (const Entry &e : entries)
            folded.push_back(e.text.toCaseFolded());
        std::vector<size_t> order(entries.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            return QString::localeAwareCompare(folded[a], folded[b]) < 0;
        });
        m_entries.reserve(entries.size());
        size_t last = 0;
        for (const size_t i : order) {
            if (!m_entries.empty() && QString::localeAwareCompare(folded[last], folded[i]) == 0) {
                rejected.push_back(entries[i].object);
                continue;
            }
            m_entries.push_back(std::move(entries[i]));
            last = i;
        }
        return rejected;
    }
    // True when the text is held; pos is its position, or where it would go.
    bool Find(const QString &text, int *pos) const
    {
        int lo = 0, hi = int(m_entries.size()) - 1;
        while (lo <= hi) {
            const int mid = (lo + hi) / 2;
            const int c = compareTexts(m_entries[size_t(mid)].text, text);
            if (c < 0) {
                lo = mid + 1;
            } else if (c > 0) {
                hi = mid - 1;
            } else {
                *pos = mid;
                return true;
            }
        }
        *pos = lo;
        return false;
    }
    int IndexOf(const QString &text) const
    {
        int pos = 0;
        return Find(text, &pos) ? pos : -1;
    }
    int Count() const { return int(m_entries.size()); }
    const QString &Strings(int i) const { return m_entries[size_t(i)].text; }
    T *Objects(int i) const { return m_entries[size_t(i)].object; }
    void Delete(int i) { m_entries.erase(m_entries.begin() + i); }
    void Clear() { m_entries.clear(); }
    QStringList Texts() const
    {
        QStringList out;
        for (const Entry &e : m_entries)
            out << e.text;
        return out;
    }
    std::mutex &Monitor() const { return m_monitor; }

    // The list's order: locale-aware, case ignored.
    static int compareTexts(const QString &a, const QString &b)
    {
        return QString::localeAwareCompare(a.toCaseFolded(), b.toCaseFolded());
    }

private:
    std::vector<Entry> m_entries;
    mutable std::mutex m_monitor;
};

// Texts appended in order, equal texts kept.
class TPlainStringList
{
public:
    void Add(const QString &text) { m_lines << text; }
    void Clear() { m_lines.clear(); }
    int Count() const { return int(m_lines.size()); }
    const QStringList &Lines() const { return m_lines; }
    std::mutex &Monitor() const { return m_monitor; }

private:
    QStringList m_lines;
    mutable std::mutex m_monitor;
};

class TPingServer
{
public:
    // The server index is the next free one of the store in PingServerObject.
    TPingServer();
    // A server whose index is known (read from a file): the store is not searched.
    explicit TPingServer(int serverIndex) : FServerIndex(serverIndex) {}
    TPingServer(const TPingServer &) = default;   // a profile's own copy

    QString FURL;
    QString FGermanDesc;
    QString FEnglishDesc;
    int FGroupIndex = -1;
    int FServerIndex = 0;
};

class TPingServerGroup
{
public:
    // The group index is the next free one of the store in PingServerObject.
    TPingServerGroup();
    // A group whose index is known (read from a file): the store is not searched.
    explicit TPingServerGroup(int groupIndex) : FGroupIndex(groupIndex) {}

    QString FGermanDesc;
    QString FEnglishDesc;
    int FGroupIndex = 0;
    int FParentGroup = -1;   // carried as data only
    int FHasChildren = 0;    // carried as data only
};

class TPingServerProfile
{
public:
    TPingServerProfile() = default;
    ~TPingServerProfile();   // destroys its own servers
    TPingServerProfile(const TPingServerProfile &) = delete;
    TPingServerProfile &operator=(const TPingServerProfile &) = delete;

    QString FTitle;
    QString FDescription;
    TPingSortedList<TPingServer> PingServerList;
};

// The counters of a ping run. Ping threads change them under Monitor(), a pair at a
// time; the window reads each on its own.
class TPingProgressData
{
public:
    TPingProgressData() { Reset(); }
    void Reset();

    std::atomic<int> FUrlsToPing{0};
    std::atomic<int> FPingOk{0};
    std::atomic<int> FPingFailed{0};
    std::atomic<int> FActiveThreads{0};
    std::atomic<int> FProcessedURLs{0};
    std::atomic<int> FProcessedPings{0};
    std::atomic<int> FUpdatedDBItems{0};

    std::mutex &Monitor() { return m_monitor; }

private:
    std::mutex m_monitor;
};

enum TPingerStatus : unsigned char { psBusy = 0, psIdle = 1, psCancelling = 2 };

class TPingThread;
class TPingDistributorThread;

class TPingServerObject
{
public:
    TPingServerObject();
    ~TPingServerObject();
    TPingServerObject(const TPingServerObject &) = delete;
    TPingServerObject &operator=(const TPingServerObject &) = delete;

    int GetNextGroupIndex() const;
    int GetNextServerIndex() const;

    // The three files (paths from the settings object, or the ones set below).
    void Load();
    void Save();
    void LoadSettings();
    void SaveSettings();
    void LoadProfiles();
    void SaveProfiles();
    void LoadServerList();
    void SaveServerList();
    // Adds the built-in groups and servers; adds only.
    void RestoreDefaultPingServerList();

    // A ping run (ping_run.cpp).
    void ResetPinger();
    void StartPinging();
    void StopPinging();
    void UpdatePingDateInDatabase();

    // The files' paths; empty ones are taken from ApplicationSettings.
    QString ServerFileName, ConfigFileName, ProfilesFileName;
    // The result database of the last-ping update: the open crawl's, which the window
    // that starts a run sets from the crawl controller.
    QString ResultDatabaseFileName;
    // The result database login; empty user: the settings object's.
    QString DatabaseUser, DatabasePassword;

    bool FNoConfigFile = false;
    bool FNoServerFile = false;
    bool FNoProfilesFile = false;
    bool FInvalidConfigFile = false;
    bool FInvalidServerFile = false;
    bool FInvalidProfilesFile = false;
    // Lists of the files past a sane size, cut by the last Load (the window tells the user).
    std::vector<IniListCut> LoadCuts;
    static constexpr qint64 kMaxPingServers = 100000;
    static constexpr qint64 kMaxPingServerGroups = 10000;
    static constexpr qint64 kMaxPingServerProfiles = 10000;
    TPlainStringList FPingServerLoadLOG;
    std::atomic<int> FPingerStatus{psIdle};
    int FNumberOfThreads = 0;
    int FThreadPriority = 0;
    TPingProgressData FPingProgressData;
    HWND FFormHandle = 0;
    bool FUpdatePingDateInDB = false;
    std::atomic<bool> FCancelled{false};
    std::unique_ptr<TPingDistributorThread> DistributorThread;
    std::vector<std::unique_ptr<TPingThread>> PingThreadPool;
    TPingSortedList<void> IDsToUpdateList;
    TPingSortedList<void> ToPingURLsList;
    TPingSortedList<void> RPCPingServerToUseList;
    TPlainStringList PingLOG;
    TPingSortedList<TPingServerGroup> PingServerGroupList;
    TPingSortedList<TPingServer> PingServerList;
    TPingSortedList<TPingServerProfile> PingServerProfilesList;

    // A ping thread that becomes idle, and a distributor told to end, wake the
    // distributor waiting for an idle thread.
    void NotifyPingThreadIdle();
    template <class Pred> void WaitForPingThreadIdle(Pred ready)
    {
        std::unique_lock lock(m_idleLock);
        // The time-out covers a cancel, which is set without a notification.
        m_idleSignal.wait_for(lock, std::chrono::milliseconds(25), ready);
    }

    // Per-request limits of the ping threads (milliseconds): a server that accepts the
    // connection and never answers must not hold the run.
    int PingConnectTimeOut = 10000;
    int PingTotalTimeOut = 30000;
    // A PEM file of extra certificate authorities for https pings; empty: the system's.
    QString PingCAFile;

private:
    QString serverFile() const;
    QString configFile() const;
    QString profilesFile() const;
    // Bumped by every StopPinging, so that a StartPinging still creating threads
    // learns that its run has ended.
    std::atomic<int> m_runGeneration{0};
    std::mutex m_idleLock;
    std::condition_variable m_idleSignal;
    friend class TPingDistributorThread;
};

extern TPingServerObject *PingServerObject;

} // namespace ovl
