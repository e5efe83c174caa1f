#pragma once
// What the crawl has learnt about the hosts it requests: the hosts that could not be
// reached at all, and the URLs that wait while a host's first request runs. Shared by
// all URL workers of a crawl, so one host's troubles hold up that host's URLs only.
#include "crawler/url_distributor.h"

#include <QHash>
#include <QString>

#include <mutex>
#include <vector>

namespace ovl {

class THostHealth
{
public:
    // "host:port" of a URL, lower-case, with the scheme's port when none is given;
    // empty for a text that is no http or https URL.
    static QString KeyOf(const QString &url);

    // The failure code that made the host unreachable, 0 while none did.
    int Unreachable(const QString &key) const;
    // True when this call made it unreachable (it was not before).
    bool MarkUnreachable(const QString &key, int failureCode);

    // A host that has not answered yet is asked one request at a time: while its first
    // request runs, the others wait, so that a host that never answers holds up one
    // worker for its time-out, not all of them. False: another request to the host is
    // under way; the job is kept here (no worker waits for it) and EndRequest of that
    // request gives it back. Every true is followed by EndRequest.
    bool BeginRequest(const QString &key, const TURLJob &job);
    // answered: a response came (any status). Returns the jobs kept meanwhile; when the
    // host is unreachable, they end at once without a request of their own.
    std::vector<TURLJob> EndRequest(const QString &key, bool answered);

private:
    struct Entry
    {
        int unreachable = 0;
        bool answered = false; // the host has sent a response in this crawl
        int running = 0;       // requests under way while it has not
        std::vector<TURLJob> waiting;
    };
    mutable std::mutex m_lock;
    QHash<QString, Entry> m_hosts;
};

} // namespace ovl
