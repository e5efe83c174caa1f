/*
 * Keeps every crawl record in a hash map keyed by URL text and owning each record, plus two lists
 * of raw pointers into those records: a FIFO of records waiting for analysis and a time-ordered
 * multimap of records held back until a due time. Adding, marking or queueing a record signals the
 * condition variable, and TakeWaiting sleeps on it until a record is queued, a delayed one falls
 * due, or Wake is called. A single counter hands out the row IDs.
 */
#include "crawler/url_dictionary.h"

#include <QHashFunctions>

namespace ovl {

std::size_t TResultURLDictionary::KeyHash::operator()(const QString &s) const noexcept
{
    return qHash(s);
}

TResultURLDictionary::TResultURLDictionary() = default;
TResultURLDictionary::~TResultURLDictionary() = default;

TResultURLDictionary &TResultURLDictionary::operator=(TResultURLDictionary &&other)
{
    if (this == &other)
        return *this;
    // scoped_lock takes both mutexes without deadlock, whichever order two threads pass them in.
    std::scoped_lock guard(m_lock, other.m_lock);
    m_records = std::move(other.m_records);
    m_waiting = std::move(other.m_waiting);
    m_delayed = std::move(other.m_delayed);
    m_nextID = other.m_nextID;
    // A Wake pending on either side is dropped.
    m_wake = false;
    other.m_records.clear();
    other.m_waiting.clear();
    other.m_delayed.clear();
    other.m_nextID = 2;
    return *this;
}

std::size_t TResultURLDictionary::count(const QString &key) const
{
    std::lock_guard guard(m_lock);
    return m_records.count(key);
}

const std::unique_ptr<TURLNodeTreeData> &TResultURLDictionary::at(const QString &key) const
{
    std::lock_guard guard(m_lock);
    return m_records.at(key);
}

bool TResultURLDictionary::empty() const
{
    std::lock_guard guard(m_lock);
    return m_records.empty();
}

void TResultURLDictionary::emplace(const QString &key, std::unique_ptr<TURLNodeTreeData> record)
{
    std::lock_guard guard(m_lock);
    if (record->URL.isEmpty())
        record->URL = key;
    // Example: a stored record with DataSetID 57 while m_nextID is 10 makes the next ID 58; a
    // lower ID leaves the counter as it is.
    if (record->DataSetID >= m_nextID)
        m_nextID = record->DataSetID + 1;
    Add(std::move(record));
}

TURLNodeTreeData *TResultURLDictionary::Find(const QString &url) const
{
    auto it = m_records.find(url);
    return it == m_records.end() ? nullptr : it->second.get();
}

TURLNodeTreeData *TResultURLDictionary::Add(std::unique_ptr<TURLNodeTreeData> record, bool queue)
{
    QString key = record->URL;
    // try_emplace creates a null slot only for a new key, so a duplicate URL keeps its record and
    // the argument is destroyed on return.
    auto [it, inserted] = m_records.try_emplace(std::move(key), nullptr);
    if (!inserted)
        return it->second.get();
    it->second = std::move(record);
    // The record lives on the heap, so this pointer survives rehashing and stays valid until the
    // record is removed.
    TURLNodeTreeData *r = it->second.get();
    if (queue && r->URLStatus == usNotAnalysed) {
        m_waiting.push_back(r);
        m_waitingCv.notify_one();
    }
    return r;
}

void TResultURLDictionary::MarkWaiting(TURLNodeTreeData *record)
{
    record->URLStatus = usNotAnalysed;
    m_waiting.push_back(record);
    m_waitingCv.notify_one();
}

void TResultURLDictionary::MarkWaitingAt(TURLNodeTreeData *record, std::chrono::steady_clock::time_point notBefore)
{
    record->URLStatus = usNotAnalysed;
    m_delayed.emplace(notBefore, record);
    // The distributor may sleep until a later time: let it look again.
    m_waitingCv.notify_one();
}

void TResultURLDictionary::takeDue(std::chrono::steady_clock::time_point now)
{
    // The multimap is sorted by due time, so the loop stops at the first record not yet due.
    while (!m_delayed.empty() && m_delayed.begin()->first <= now) {
        m_waiting.push_back(m_delayed.begin()->second);
        m_delayed.erase(m_delayed.begin());
    }
}

void TResultURLDictionary::ForEach(const std::function<void(TURLNodeTreeData &)> &fn) const
{
    for (const auto &entry : m_records)
        fn(*entry.second);
}

void TResultURLDictionary::QueueAllWaiting()
{
    std::lock_guard guard(m_lock);
    // The queue is rebuilt from the statuses alone: earlier entries are dropped, and a delayed
    // usNotAnalysed record is queued at once without its pause.
    m_waiting.clear();
    m_delayed.clear();
    for (const auto &entry : m_records)
        if (entry.second->URLStatus == usNotAnalysed)
            m_waiting.push_back(entry.second.get());
    if (!m_waiting.empty())
        m_waitingCv.notify_one();
}

std::vector<TURLNodeTreeData *> TResultURLDictionary::TakeWaiting(std::chrono::milliseconds timeout)
{
    using Clock = std::chrono::steady_clock;
    std::unique_lock guard(m_lock);
    // The deadline is fixed once, so repeated wake-ups inside the loop never stretch the total
    // wait past timeout.
    const Clock::time_point deadline = Clock::now() + timeout;
    takeDue(Clock::now());
    while (m_waiting.empty() && !m_wake) {
        Clock::time_point until = deadline;
        if (!m_delayed.empty())
            until = std::min(until, m_delayed.begin()->first);
        if (until <= Clock::now())
            break;
        // Woken by a new record, a new delayed one (which may be due earlier), or Wake().
        const std::size_t delayedBefore = m_delayed.size();
        m_waitingCv.wait_until(guard, until, [&] {
            return !m_waiting.empty() || m_wake || m_delayed.size() != delayedBefore;
        });
        takeDue(Clock::now());
    }
    takeDue(Clock::now());
    m_wake = false;
    // MarkWaiting never checks for an entry already queued, so the same record can appear more
    // than once in the result.
    std::vector<TURLNodeTreeData *> taken(m_waiting.begin(), m_waiting.end());
    m_waiting.clear();
    return taken;
}

void TResultURLDictionary::Wake()
{
    {
        std::lock_guard guard(m_lock);
        m_wake = true;
    }
    // notify_all comes after the lock is released, and every waiter sees m_wake.
    m_waitingCv.notify_all();
}

void TResultURLDictionary::Clear()
{
    std::lock_guard guard(m_lock);
    m_waiting.clear();
    m_delayed.clear();
    // The queues hold pointers into m_records, so all three are emptied under the same lock.
    m_records.clear();
    m_wake = false;
    m_nextID = 2;
}

} // namespace ovl
