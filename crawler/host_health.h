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

private:
    struct Entry
    {
        qint64 pauseMs = 0;
        int unreachable = 0;
    };
    mutable std::mutex m_lock;
    QHash<QString, Entry> m_hosts;
};

} // namespace ovl
