#pragma once
// The crawl's URL dictionary: every URL met in a crawl, keyed by its exact text,
// with the record that tracks its analysis. It is the crawl's frontier as well:
// records that wait for analysis are kept in a queue, so the distributor takes
// the waiting ones without walking every known URL and sleeps while none waits.
#include "crawler/crawl_types.h"

#include <QString>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace ovl {

class TResultURLDictionary
{
public:
    TResultURLDictionary();
    ~TResultURLDictionary();
    TResultURLDictionary(const TResultURLDictionary &) = delete;
    TResultURLDictionary &operator=(const TResultURLDictionary &) = delete;
    // Takes over the other's records (a reset assigns a new, empty dictionary).
    // Only while no crawl thread uses either.
    TResultURLDictionary &operator=(TResultURLDictionary &&other);

    // Takes the lock itself.
    bool empty() const;
    // The slot of key, made empty when missing; only while no crawl thread runs
    // (the start URL's record). Records put there wait once a distributor starts.
    std::unique_ptr<TURLNodeTreeData> &operator[](const QString &key) { return m_records[key]; }
    // Map-like look-ups (take the lock): 1 when key is known, else 0; the record of a
    // known key (throws std::out_of_range for an unknown one).
    std::size_t count(const QString &key) const;
    const std::unique_ptr<TURLNodeTreeData> &at(const QString &key) const;
    // Takes the lock itself: adds a record under key (a rebuild from a stored crawl).
    void emplace(const QString &key, std::unique_ptr<TURLNodeTreeData> record);

    // The dictionary's lock. Record fields (status above all) are read and changed
    // only while it is held; the methods below marked "locked" expect it held.
    std::mutex &Lock() { return m_lock; }

    // locked: the record of url, or nullptr.
    TURLNodeTreeData *Find(const QString &url) const;
    // locked: adds a record under its URL and returns it; when a record of that URL
    // exists already, the new one is dropped and the existing one returned. A record
    // added as usNotAnalysed waits for the distributor, unless `queue` is false (then
    // MarkWaiting hands it over later).
    TURLNodeTreeData *Add(std::unique_ptr<TURLNodeTreeData> record, bool queue = true);
    // locked: the URLTable row ID for the next new URL. The crawl's rows get their IDs
    // here rather than from a database round trip under this lock.
    int NextDataSetID() { return m_nextID++; }
    // locked: the highest ID handed out so far.
    int LastDataSetID() const { return m_nextID - 1; }
    // locked: IDs continue after `last` (1 after a new crawl's start URL row).
    void SetLastDataSetID(int last) { m_nextID = last + 1; }
    // locked: sets the record back to usNotAnalysed and queues it for a later pass.
    void MarkWaiting(TURLNodeTreeData *record);
    // locked: as MarkWaiting, but the record is handed out no earlier than notBefore
    // (a retry's pause); the records queued meanwhile do not wait for it.
    void MarkWaitingAt(TURLNodeTreeData *record, std::chrono::steady_clock::time_point notBefore);
    // locked
    std::size_t Count() const { return m_records.size(); }
    // locked: every record, in no particular order.
    void ForEach(const std::function<void(TURLNodeTreeData &)> &fn) const;

    // Takes the lock itself: makes the waiting queue hold every usNotAnalysed record
    // (after a rebuild from a stored crawl, or before a distributor starts).
    void QueueAllWaiting();

    // Takes the lock itself: moves the waiting queue out, oldest first, with the
    // delayed records whose time has come. When none is due, waits up to `timeout`
    // for a record to arrive or come due, or for Wake().
    std::vector<TURLNodeTreeData *> TakeWaiting(std::chrono::milliseconds timeout);
    // Ends a wait in TakeWaiting (used when a distributor is asked to stop).
    void Wake();

    // Drops every record. Only while no crawl thread uses the dictionary.
    void Clear();

private:
    struct KeyHash
    {
        std::size_t operator()(const QString &s) const noexcept;
    };

    mutable std::mutex m_lock;
    std::condition_variable m_waitingCv;
    // The key shares its characters with the record's URL (implicitly shared text).
    std::unordered_map<QString, std::unique_ptr<TURLNodeTreeData>, KeyHash> m_records;
    std::deque<TURLNodeTreeData *> m_waiting;
    std::multimap<std::chrono::steady_clock::time_point, TURLNodeTreeData *> m_delayed;
    // locked: moves the delayed records that are due into m_waiting.
    void takeDue(std::chrono::steady_clock::time_point now);
    bool m_wake = false;
    int m_nextID = 2;
};

} // namespace ovl
