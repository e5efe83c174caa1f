/*
 * Resolves host names with c-ares on a thread of its own. Ask and Prefetch record a host as
 * Pending under m_lock, queue it and wake the thread through a pipe. run keeps at most eight
 * lookups in flight and waits with select. finished stores each answer and passes the jobs that
 * waited to the released callback. Each host is looked up once, and its result is kept for later
 * asks.
 */
#include "crawler/host_resolver.h"

#include <ares.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

namespace ovl {

namespace {

// A recursive resolver may drop a burst of queries; a few lookups at a time, each
// tried again soon when its answer does not come, finish sooner than many at once
// waiting out long time-outs.
constexpr int kLookupsAtATime = 8;
// With four tries the waits are 500, 1000, 2000 and 4000 ms.
constexpr int kFirstTryMs = 500; // doubled at each further try
constexpr int kTries = 4;

void initLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] { ares_library_init(ARES_LIB_INIT_ALL); });
}

// The addresses of an answer as libcurl takes them: comma-separated, IPv6 in brackets,
// each once, in the order of the answer.
QByteArray addressList(const ares_addrinfo *result)
{
    QByteArray list;
    std::vector<QByteArray> seen;
    for (const ares_addrinfo_node *n = result ? result->nodes : nullptr; n; n = n->ai_next) {
        char text[INET6_ADDRSTRLEN] = {};
        QByteArray address;
        if (n->ai_family == AF_INET && n->ai_addr &&
            inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in *>(n->ai_addr)->sin_addr, text, sizeof text))
            address = text;
        else if (n->ai_family == AF_INET6 && n->ai_addr &&
                 inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6 *>(n->ai_addr)->sin6_addr, text,
                           sizeof text))
            address = QByteArray("[") + text + "]";
        if (address.isEmpty() || std::find(seen.begin(), seen.end(), address) != seen.end())
            continue;
        seen.push_back(address);
        if (!list.isEmpty())
            list += ',';
        list += address;
    }
    return list;
}

} // namespace

// Allocated per lookup as the c-ares callback argument and deleted by that callback; inFlight
// points at run's local counter, which outlives every callback because ares_destroy ends the
// pending ones before run returns.
struct THostResolver::Lookup
{
    THostResolver *self;
    QString host;
    int *inFlight;
};

// The thread starts last, so the pipe and settings are ready for run. Without a pipe, new hosts
// and the stop are only seen at the thread's one-second select time-out.
THostResolver::THostResolver(const QString &servers, std::function<void(std::vector<TURLJob>)> released)
    : m_servers(servers.trimmed().toLatin1()), m_released(std::move(released))
{
    initLibrary();
    if (::pipe2(m_wake, O_NONBLOCK | O_CLOEXEC) != 0)
        m_wake[0] = m_wake[1] = -1;
    m_thread = std::thread([this] { run(); });
}

// m_stop is set under the lock and the pipe written, so the thread leaves select at once; after
// join no answer can arrive, and the jobs of hosts still Pending go to released on the destroying
// thread.
THostResolver::~THostResolver()
{
    {
        std::lock_guard guard(m_lock);
        m_stop = true;
    }
    if (m_wake[1] >= 0)
        (void)!::write(m_wake[1], "x", 1);
    if (m_thread.joinable())
        m_thread.join();
    std::vector<TURLJob> left;
    {
        std::lock_guard guard(m_lock);
        for (Entry &e : m_hosts)
            for (TURLJob &job : std::exchange(e.waiting, {}))
                left.push_back(std::move(job));
    }
    if (!left.empty() && m_released)
        m_released(std::move(left));
    for (int fd : m_wake)
        if (fd >= 0)
            ::close(fd);
}

// Examples: "[::1]" and "127.1" give false, "a.localhost" gives false, and "Example.COM." gives
// true after lower-casing and dropping the final dot.
bool THostResolver::LooksUp(const QString &host)
{
    QString h = host.toLower();
    if (h.startsWith(u'[') || h.isEmpty())
        return false;
    if (h.endsWith(u'.'))
        h.chop(1);
    if (h == QLatin1String("localhost") || h.endsWith(QLatin1String(".localhost")))
        return false;
    const QByteArray latin = h.toLatin1();
    in_addr v4{};
    in6_addr v6{};
    // Every form the system's address parser takes ("127.1", "0x7f.0.0.1") is an address.
    return inet_aton(latin.constData(), &v4) == 0 && inet_pton(AF_INET6, latin.constData(), &v6) != 1;
}

void THostResolver::start(const QString &host)
{
    m_hosts.insert(host, Entry());
    m_queue.push_back(host);
    ++m_lookups;
    if (m_wake[1] >= 0)
        (void)!::write(m_wake[1], "x", 1);
}

void THostResolver::Prefetch(const QString &host)
{
    std::lock_guard guard(m_lock);
    if (!m_stop && !m_hosts.contains(host))
        start(host);
}

// The outputs are written only for Found or Failed. The state is read under the same lock, so it
// always matches them.
THostResolver::TState THostResolver::Ask(const QString &host, const TURLJob *job, QByteArray &addresses,
                                         QString &error)
{
    std::lock_guard guard(m_lock);
    auto it = m_hosts.find(host);
    if (it == m_hosts.end()) {
        start(host);
        it = m_hosts.find(host);
    }
    switch (it->state) {
    case TState::Found: addresses = it->addresses; break;
    case TState::Failed: error = it->error; break;
    case TState::Pending:
        if (job)
            it->waiting.push_back(*job);
        break;
    }
    return it->state;
}

int THostResolver::LookupCount() const
{
    std::lock_guard guard(m_lock);
    return m_lookups;
}

// The callback runs after the lock is released, so it may call Ask or Prefetch, which take the
// same non-recursive mutex.
void THostResolver::finished(const QString &host, bool found, QByteArray addresses, QString error)
{
    std::vector<TURLJob> waiting;
    {
        std::lock_guard guard(m_lock);
        Entry &e = m_hosts[host];
        e.state = found ? TState::Found : TState::Failed;
        e.addresses = std::move(addresses);
        e.error = std::move(error);
        waiting = std::exchange(e.waiting, {});
    }
    if (!waiting.empty() && m_released)
        m_released(std::move(waiting));
}

void THostResolver::run()
{
    ares_options options{};
    options.timeout = kFirstTryMs;
    options.tries = kTries;
    ares_channel channel = nullptr;
    // Resolvers named here are asked after the hosts file; else the system's order holds.
    char lookups[] = "fb";
    options.lookups = lookups;
    int rc = ares_init_options(&channel, &options,
                               ARES_OPT_TIMEOUTMS | ARES_OPT_TRIES | (m_servers.isEmpty() ? 0 : ARES_OPT_LOOKUPS));
    // If init or the server setting fails, setupError is set, and every host taken from the queue
    // fails at once with the usual message instead of being sent.
    if (rc != ARES_SUCCESS)
        channel = nullptr;
    if (rc == ARES_SUCCESS && !m_servers.isEmpty())
        rc = ares_set_servers_ports_csv(channel, m_servers.constData());
    const QString setupError = rc == ARES_SUCCESS ? QString() : QString::fromLatin1(ares_strerror(rc));

    // Used only on this thread: callbacks run inside ares_getaddrinfo, ares_process or
    // ares_destroy, all of which are called here.
    int inFlight = 0;
    auto onAnswer = [](void *arg, int status, int /*timeouts*/, ares_addrinfo *result) {
        auto *lookup = static_cast<Lookup *>(arg);
        --*lookup->inFlight;
        const QByteArray addresses = status == ARES_SUCCESS ? addressList(result) : QByteArray();
        if (result)
            ares_freeaddrinfo(result);
        // ARES_EDESTRUCTION comes from ares_destroy at shutdown; finished is skipped, so those
        // hosts stay Pending and the destructor releases their jobs. A successful answer with no
        // printable address counts as failed.
        if (status != ARES_EDESTRUCTION)
            lookup->self->finished(lookup->host, !addresses.isEmpty(), addresses,
                                   QStringLiteral("Could not resolve host: ") + lookup->host);
        delete lookup;
    };

    for (;;) {
        std::vector<QString> starting;
        {
            std::lock_guard guard(m_lock);
            if (m_stop)
                break;
            // Example: with 5 lookups in flight and 10 hosts queued, 3 are taken now and 7 wait
            // for later passes.
            while (inFlight + int(starting.size()) < kLookupsAtATime && !m_queue.empty()) {
                starting.push_back(m_queue.front());
                m_queue.pop_front();
            }
        }
        for (const QString &host : starting) {
            if (!setupError.isEmpty()) {
                finished(host, false, {}, QStringLiteral("Could not resolve host: ") + host);
                continue;
            }
            ares_addrinfo_hints hints{};
            hints.ai_family = AF_UNSPEC;
            hints.ai_socktype = SOCK_STREAM;
            // Raised before the call because a hosts-file answer runs the callback, which lowers
            // it, inside ares_getaddrinfo.
            ++inFlight;
            // An answer from the hosts file comes at once, inside this call.
            ares_getaddrinfo(channel, host.toUtf8().constData(), nullptr, &hints, onAnswer,
                             new Lookup{this, host, &inFlight});
        }

        fd_set readers, writers;
        FD_ZERO(&readers);
        FD_ZERO(&writers);
        int nfds = channel ? ares_fds(channel, &readers, &writers) : 0;
        if (m_wake[0] >= 0) {
            FD_SET(m_wake[0], &readers);
            nfds = std::max(nfds, m_wake[0] + 1);
        }
        timeval idle{1, 0};
        timeval wait{};
        // While lookups are in flight, ares_timeout shortens the one-second wait to the next
        // retry; otherwise the loop still wakes each second to check m_stop and the queue.
        timeval *tv = inFlight > 0 && channel ? ares_timeout(channel, &idle, &wait) : &idle;
        ::select(nfds, &readers, &writers, nullptr, tv);
        // Drains the non-blocking pipe until read fails, so one wake-up does not leave select
        // returning at once on every later pass.
        if (m_wake[0] >= 0 && FD_ISSET(m_wake[0], &readers)) {
            char drain[64];
            while (::read(m_wake[0], drain, sizeof drain) > 0) {
            }
        }
        if (channel)
            ares_process(channel, &readers, &writers);
    }
    if (channel)
        ares_destroy(channel); // the lookups under way end without an answer
}

} // namespace ovl
