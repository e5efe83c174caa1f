/*
 * Looks up one host's DNS records with c-ares and reads the raw replies into a TDnsRecords.
 * LookupDnsRecords initialises the library once, opens a channel and sends one query per type in
 * QueryTypes. It then drives the channel with select until every query ends or the overall time
 * runs out, while onReply fills each query's QueryState. ReadDnsAnswers parses each reply: it
 * checks the header, skips the questions and reads the answers, using expandName, expandString and
 * u16 for the wire format.
 */
#include "crawler/dns_lookup.h"

#include <ares.h>
#include <arpa/inet.h>
#include <arpa/nameser.h>
#include <sys/select.h>

#include <QElapsedTimer>

#include <array>
#include <mutex>
#include <stdexcept>

namespace ovl {

namespace {

constexpr int TypeA = 1, TypeNS = 2, TypeHINFO = 13, TypeMINFO = 14, TypeMX = 15, TypeAAAA = 28,
              TypeANY = 255;
// Replies are read in this order, so a field filled by more than one reply takes the later one: if
// the ANY reply also holds an A record, its value replaces the A reply's.
constexpr std::array<int, 7> QueryTypes{TypeA, TypeNS, TypeHINFO, TypeMINFO, TypeMX, TypeAAAA, TypeANY};

void initLibrary()
{
    static std::once_flag once;
    // If the lambda throws, call_once leaves the flag unset, so the next lookup tries the
    // initialisation again.
    std::call_once(once, [] {
        const int rc = ares_library_init(ARES_LIB_INIT_ALL);
        if (rc != ARES_SUCCESS)
            throw std::runtime_error(std::string("DNS library: ") + ares_strerror(rc));
    });
}

// A name at p inside the reply; advances p. Empty optional-like: ok false.
bool expandName(const unsigned char *&p, const unsigned char *abuf, int alen, QString &out)
{
    char *name = nullptr;
    long len = 0;
    // len counts the bytes the name takes in the reply, not the length of the text: a name made
    // only of a compression pointer takes 2 bytes, so p moves past exactly the encoded form.
    if (ares_expand_name(p, abuf, alen, &name, &len) != ARES_SUCCESS)
        return false;
    out = QString::fromUtf8(name);
    ares_free_string(name);
    p += len;
    return true;
}

bool expandString(const unsigned char *&p, const unsigned char *abuf, int alen, QString &out)
{
    unsigned char *text = nullptr;
    long len = 0;
    if (ares_expand_string(p, abuf, alen, &text, &len) != ARES_SUCCESS)
        return false;
    out = QString::fromUtf8(reinterpret_cast<const char *>(text));
    ares_free_string(text);
    p += len;
    return true;
}

// Reads a big-endian 16-bit field: the bytes 0x00 0x1C give 28, TypeAAAA.
int u16(const unsigned char *p) { return (p[0] << 8) | p[1]; }

// One slot per query; done stays false and status ARES_ENOTINITIALIZED until onReply is called for
// it.
struct QueryState
{
    bool done = false;
    int status = ARES_ENOTINITIALIZED;
    QByteArray reply;
};

void onReply(void *arg, int status, int /*timeouts*/, unsigned char *abuf, int alen)
{
    auto *q = static_cast<QueryState *>(arg);
    q->done = true;
    q->status = status;
    // The reply is kept as a copy so it can be parsed after the event loop ends; a failed query
    // leaves it empty.
    if (status == ARES_SUCCESS && abuf && alen > 0)
        q->reply = QByteArray(reinterpret_cast<const char *>(abuf), alen);
}

// Destroys the channel on every way out of LookupDnsRecords, the throws after ares_init_options
// included.
struct Channel
{
    ares_channel ch = nullptr;
    ~Channel()
    {
        if (ch)
            ares_destroy(ch);
    }
};

} // namespace

bool ReadDnsAnswers(const QByteArray &reply, TDnsRecords &records)
{
    const auto *abuf = reinterpret_cast<const unsigned char *>(reply.constData());
    const int alen = int(reply.size());
    // 12 bytes is the fixed header; the question count sits at offset 4, the answer count at
    // offset 6.
    if (alen < 12)
        return false;
    const int qdcount = u16(abuf + 4);
    const int ancount = u16(abuf + 6);
    const unsigned char *p = abuf + 12;
    const unsigned char *end = abuf + alen;
    for (int i = 0; i < qdcount; ++i) {
        QString ignored;
        // Each question is a name plus 4 bytes of type and class, all skipped.
        if (!expandName(p, abuf, alen, ignored) || end - p < 4)
            return false;
        p += 4;
    }
    for (int i = 0; i < ancount; ++i) {
        QString owner;
        // After the owner name come 10 fixed bytes: type, class, a 4-byte TTL and the data length
        // at offset 8.
        if (!expandName(p, abuf, alen, owner) || end - p < 10)
            return false;
        const int type = u16(p);
        const int cls = u16(p + 2);
        const int rdlength = u16(p + 8);
        p += 10;
        if (end - p < rdlength)
            return false;
        const unsigned char *rdata = p;
        const unsigned char *rdend = p + rdlength;
        // p moves to the next record before parsing, so a record of another class or an unread
        // type is skipped by its declared length.
        p = rdend;
        if (cls != 1)
            continue;
        const unsigned char *r = rdata;
        char text[INET6_ADDRSTRLEN] = {};
        switch (type) {
        case TypeA:
            if (rdlength == 4 && inet_ntop(AF_INET, rdata, text, sizeof text))
                records.IPv4 = QString::fromLatin1(text);
            break;
        case TypeAAAA:
            if (rdlength == 16 && inet_ntop(AF_INET6, rdata, text, sizeof text))
                records.IPv6 = QString::fromLatin1(text);
            break;
        case TypeNS: {
            QString name;
            // r <= rdend keeps the name inside this record's data; expandName only checks it
            // against the whole reply.
            if (expandName(r, abuf, alen, name) && r <= rdend)
                records.NameServer = name;
            break;
        }
        case TypeHINFO: {
            QString cpu, os;
            if (expandString(r, abuf, alen, cpu) && r <= rdend && expandString(r, abuf, alen, os) && r <= rdend) {
                records.CPU = cpu;
                records.OS = os;
            }
            break;
        }
        case TypeMINFO: {
            QString responsible, error;
            if (expandName(r, abuf, alen, responsible) && r <= rdend && expandName(r, abuf, alen, error) &&
                r <= rdend) {
                records.ResponsibleMail = responsible;
                records.ErrorMail = error;
            }
            break;
        }
        case TypeMX: {
            // MX data is a 2-byte preference plus at least one byte of name, so fewer than 3 bytes
            // hold no exchange.
            if (rdlength < 3)
                break;
            r += 2; // preference
            QString exchange;
            if (expandName(r, abuf, alen, exchange) && r <= rdend)
                records.ExchangeServer = exchange;
            break;
        }
        default:
            break;
        }
    }
    return true;
}

TDnsRecords LookupDnsRecords(const QString &host, const QString &servers, int timeoutMs)
{
    initLibrary();
    if (host.isEmpty())
        throw std::runtime_error("DNS: no host name");
    if (timeoutMs <= 0)
        timeoutMs = 30000;

    ares_options opts{};
    opts.timeout = timeoutMs; // per try, in milliseconds with ARES_OPT_TIMEOUTMS
    opts.tries = 1;
    // NOSEARCH sends host as given, without the resolver's search domains; tries = 1 sends each
    // query once.
    opts.flags = ARES_FLAG_NOSEARCH;
    Channel channel;
    int rc = ares_init_options(&channel.ch, &opts, ARES_OPT_TIMEOUTMS | ARES_OPT_TRIES | ARES_OPT_FLAGS);
    if (rc != ARES_SUCCESS)
        throw std::runtime_error(std::string("DNS: ") + ares_strerror(rc));
    if (!servers.trimmed().isEmpty()) {
        rc = ares_set_servers_ports_csv(channel.ch, servers.trimmed().toLatin1().constData());
        if (rc != ARES_SUCCESS)
            throw std::runtime_error(std::string("DNS server list: ") + ares_strerror(rc));
    }

    const QByteArray name = host.toUtf8();
    std::array<QueryState, QueryTypes.size()> states;
    for (size_t i = 0; i < QueryTypes.size(); ++i)
        ares_query(channel.ch, name.constData(), 1 /* IN */, QueryTypes[i], onReply, &states[i]);

    QElapsedTimer clock;
    clock.start();
    bool timedOut = false;
    for (;;) {
        fd_set readers, writers;
        FD_ZERO(&readers);
        FD_ZERO(&writers);
        const int nfds = ares_fds(channel.ch, &readers, &writers);
        if (nfds == 0)
            break; // every query has ended
        const qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0) {
            timedOut = true;
            ares_cancel(channel.ch);
            break;
        }
        // maxWait is what is left of the overall budget: left = 2500 gives 2 s and 500000 µs;
        // ares_timeout returns the shorter of that and the channel's own next deadline, so select
        // never sleeps past the budget.
        timeval maxWait{left / 1000, long((left % 1000) * 1000)};
        timeval wait{};
        timeval *tv = ares_timeout(channel.ch, &maxWait, &wait);
        select(nfds, &readers, &writers, nullptr, tv);
        ares_process(channel.ch, &readers, &writers);
    }

    TDnsRecords records;
    int answered = 0;
    int firstError = ARES_SUCCESS;
    // A query counts as answered when its reply parsed or the server said the name or record does
    // not exist; the first other outcome is kept as the error, a query not done counting as a
    // time-out.
    for (const QueryState &q : states) {
        if (q.done && q.status == ARES_SUCCESS && ReadDnsAnswers(q.reply, records))
            ++answered;
        else if (q.done && (q.status == ARES_ENODATA || q.status == ARES_ENOTFOUND))
            ++answered; // the server answered: there is no such record
        else if (firstError == ARES_SUCCESS)
            firstError = q.done ? q.status : ARES_ETIMEOUT;
    }
    // One answered query is enough to return records; the throw comes only when none answered,
    // reported as a time-out when the deadline passed.
    if (answered == 0 && timedOut)
        throw std::runtime_error(std::string("DNS query for ") + name.constData() + " timed out");
    if (answered == 0)
        throw std::runtime_error(std::string("DNS query for ") + name.constData() + " failed: " +
                                 ares_strerror(firstError == ARES_SUCCESS ? ARES_ENODATA : firstError));
    return records;
}

} // namespace ovl
