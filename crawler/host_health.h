#pragma once
// What the crawl has learnt about the hosts it requests: the pause that a host's error
// answers have earned it, and the hosts that could not be reached at all. Shared by all
// URL workers of a crawl, so one host's troubles slow down that host only.
#include <QHash>
#include <QString>

#include <mutex>

namespace ovl {

class THostHealth
{
public:
    // "host:port" of a URL, lower-case, with the scheme's port when none is given;
    // empty for a text that is no http or https URL.
    static QString KeyOf(const QString &url);

    // The pause before the next request to the host, in milliseconds.
    qint64 PauseMs(const QString &key) const;
    // The host answered with an error status: its pause grows by stepMs, up to maxMs.
    void ErrorAnswer(const QString &key, int stepMs, int maxMs);
    // The host answered well: no more pause.
    void GoodAnswer(const QString &key);

    // The failure code that made the host unreachable, 0 while none did.
    int Unreachable(const QString &key) const;
    void MarkUnreachable(const QString &key, int failureCode);

    // A host that has not answered yet is asked one request at a time: while its first
    // request runs, the others wait, so that a host that never answers holds up one
    // worker for its time-out, not all of them. False: another request to the host is
    // under way; ask again later. Every true is followed by EndRequest.
    bool BeginRequest(const QString &key);
    // answered: a response came (any status).
    void EndRequest(const QString &key, bool answered);

private:
    struct Entry
    {
        qint64 pauseMs = 0;
        int unreachable = 0;
        bool answered = false; // the host has sent a response in this crawl
        int running = 0;       // requests under way while it has not
    };
    mutable std::mutex m_lock;
    QHash<QString, Entry> m_hosts;
};

} // namespace ovl
