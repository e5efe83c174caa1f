#pragma once
// The names of the hosts a crawl's outside links lead to, looked up once per crawl,
// ahead of their requests and many at a time, on a thread of their own: a URL worker
// never waits for a name. A URL whose host's name is still being looked up waits here
// (no worker holds it) and goes back to the queue when the answer is in.
#include "crawler/url_distributor.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace ovl {

class THostResolver
{
public:
    enum class TState { Pending, Found, Failed };

    // servers: "host[:port]" entries separated by commas; empty: the system's resolvers
    // (and its hosts file). released receives the URLs that waited for a name once its
    // answer is in; it runs on the resolver's thread.
    THostResolver(const QString &servers, std::function<void(std::vector<TURLJob>)> released);
    // Stops the lookups; URLs still waiting are released.
    ~THostResolver();
    THostResolver(const THostResolver &) = delete;
    THostResolver &operator=(const THostResolver &) = delete;

    // Whether a host is looked up here: not an address, not "localhost" (libcurl
    // answers those itself without asking a resolver).
    static bool LooksUp(const QString &host);

    // Starts the lookup of host unless it was started before.
    void Prefetch(const QString &host);
    // Where the lookup of host stands; starts it when needed. Found: addresses gets the
    // addresses, comma-separated, IPv6 in brackets. Failed: error gets the reason. While
    // Pending the job, when given, waits here and is released with the answer.
    TState Ask(const QString &host, const TURLJob *job, QByteArray &addresses, QString &error);

    // Lookups asked of the resolver (each host once); for the benchmark and tests.
    int LookupCount() const;

private:
    struct Entry
    {
        TState state = TState::Pending;
        QByteArray addresses;
        QString error;
        std::vector<TURLJob> waiting;
    };
    struct Lookup; // one lookup under way
    void start(const QString &host); // caller holds m_lock
    void run();
    void finished(const QString &host, bool found, QByteArray addresses, QString error);

    const QByteArray m_servers;
    const std::function<void(std::vector<TURLJob>)> m_released;
    mutable std::mutex m_lock;
    QHash<QString, Entry> m_hosts;
    std::deque<QString> m_queue; // hosts to look up, in the order they were asked for
    int m_lookups = 0;
    bool m_stop = false;
    int m_wake[2] = {-1, -1}; // a pipe that wakes the resolver's thread
    std::thread m_thread;
};

} // namespace ovl
