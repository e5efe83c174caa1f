/*
 * Implements loopback DNS and WHOIS servers, each served by its own thread on a socket from
 * bindLoopback. The test thread sets answers and reads recorded queries under the shared mutex.
 * Meanwhile the server thread polls its socket every 20 ms so it notices the stop flag.
 * Destructors set that flag, join the thread and only then close the socket. DnsRecord factories
 * encode RDATA in DNS wire form, which serve() copies into replies after echoing the query's id
 * and question.
 */
#include "crawler/service_standins.h"

#include <QList>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace ovl::test {

namespace {

// Each dot-separated label is written as its length byte followed by its bytes, ending with a zero
// byte. For example, "mail.test" becomes \x04mail\x04test\x00. Empty labels, such as one left by a
// trailing dot, are skipped.
QByteArray encodeName(const char *name)
{
    QByteArray out;
    for (const QByteArray &label : QByteArray(name).split('.')) {
        if (label.isEmpty())
            continue;
        out.append(char(label.size()));
        out.append(label);
    }
    out.append('\0');
    return out;
}

// A single length byte, then the text: "x86" becomes \x03x86.
QByteArray characterString(const char *text)
{
    QByteArray t(text);
    return QByteArray(1, char(t.size())) + t;
}

// Big-endian, high byte first: 300 becomes 0x01 0x2C.
void put16(QByteArray &b, int v)
{
    b.append(char((v >> 8) & 0xff));
    b.append(char(v & 0xff));
}

} // namespace

// Port 0 lets the kernel choose a free port, and getsockname reads back the one it chose.
int bindLoopback(int type, int &port)
{
    const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw std::runtime_error("socket");
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0)
        throw std::runtime_error("bind");
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len);
    port = ntohs(addr.sin_port);
    // Only stream sockets need listen(); a datagram socket can receive as soon as it is bound.
    if (type == SOCK_STREAM)
        ::listen(fd, 16);
    return fd;
}

DnsRecord DnsRecord::A(const char *dotted)
{
    // inet_pton writes the four address bytes, in network order, into the zeroed buffer.
    DnsRecord r{1, QByteArray(4, '\0')};
    inet_pton(AF_INET, dotted, r.rdata.data());
    return r;
}

DnsRecord DnsRecord::AAAA(const char *text)
{
    DnsRecord r{28, QByteArray(16, '\0')};
    inet_pton(AF_INET6, text, r.rdata.data());
    return r;
}

DnsRecord DnsRecord::NS(const char *name) { return {2, encodeName(name)}; }

DnsRecord DnsRecord::MX(int preference, const char *name)
{
    // MX RDATA is the 16-bit preference followed by the encoded name; a preference of 10 starts
    // with 00 0A.
    QByteArray rd;
    put16(rd, preference);
    return {15, rd + encodeName(name)};
}

DnsRecord DnsRecord::HINFO(const char *cpu, const char *os) { return {13, characterString(cpu) + characterString(os)}; }

DnsRecord DnsRecord::MINFO(const char *responsible, const char *error)
{
    return {14, encodeName(responsible) + encodeName(error)};
}

DnsStandIn::DnsStandIn(Mode mode) : m_mode(mode)
{
    m_fd = bindLoopback(SOCK_DGRAM, m_port);
    // The thread starts last, once m_fd and m_port are set, because serve() reads them.
    m_thread = std::thread([this] { serve(); });
}

DnsStandIn::~DnsStandIn()
{
    // The join comes before close(), so the thread never polls a descriptor that is already
    // closed.
    m_stop = true;
    m_thread.join();
    ::close(m_fd);
}

void DnsStandIn::answer(int type, std::vector<DnsRecord> records)
{
    std::lock_guard g(m_lock);
    m_answers[type] = std::move(records);
}

QString DnsStandIn::server() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }

std::vector<std::pair<QByteArray, int>> DnsStandIn::queries() const
{
    std::lock_guard g(m_lock);
    return m_queries;
}

void DnsStandIn::notFound(const QByteArray &prefix)
{
    std::lock_guard g(m_lock);
    m_missing.push_back(prefix);
}

void DnsStandIn::hold(bool on)
{
    m_held = on;
}

// Each pass first sends any held replies if the hold is off, then waits up to 20 ms for one
// datagram, parses its question, and either replies, stays silent or stores the reply.
void DnsStandIn::serve()
{
    while (!m_stop) {
        if (!m_held) {
            std::map<int, std::pair<QByteArray, std::vector<char>>> due;
            {
                std::lock_guard g(m_lock);
                // The held replies are swapped out under the lock, so the sendto calls run without
                // holding it.
                due.swap(m_heldReplies);
            }
            for (const auto &[id, held] : due)
                ::sendto(m_fd, held.first.constData(), size_t(held.first.size()), 0,
                         reinterpret_cast<const sockaddr *>(held.second.data()), socklen_t(held.second.size()));
        }
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0)
            continue;
        unsigned char buf[1500];
        sockaddr_in from{};
        socklen_t fromLen = sizeof from;
        const ssize_t n = ::recvfrom(m_fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr *>(&from), &fromLen);
        // Anything shorter than the 12-byte DNS header is dropped without a reply.
        if (n < 12)
            continue;
        // The question: labels up to the root, then type and class.
        qsizetype pos = 12;
        QByteArray name;
        while (pos < n && buf[pos] != 0) {
            const int len = buf[pos];
            if (!name.isEmpty())
                name.append('.');
            name.append(reinterpret_cast<const char *>(buf + pos + 1), len);
            pos += len + 1;
        }
        // Skips the terminating zero. Two bytes of type and two of class must follow, or the
        // datagram is dropped.
        pos += 1;
        if (pos + 4 > n)
            continue;
        const int qtype = (buf[pos] << 8) | buf[pos + 1];
        const qsizetype questionEnd = pos + 4;
        std::vector<DnsRecord> records;
        bool missing = false;
        const int id = (buf[0] << 8) | buf[1];
        {
            std::lock_guard g(m_lock);
            // A query tried again comes with the same id, name and type.
            std::vector<char> key(reinterpret_cast<const char *>(buf), reinterpret_cast<const char *>(buf) + 2);
            key.insert(key.end(), reinterpret_cast<const char *>(buf + 12),
                       reinterpret_cast<const char *>(buf + questionEnd));
            // The key is the id plus the raw question bytes. The set insert succeeds only the
            // first time, so a retried query is recorded once.
            if (m_seen.insert(key).second)
                m_queries.emplace_back(name, qtype);
            auto it = m_answers.find(qtype);
            if (it != m_answers.end())
                records = it->second;
            // Prefixes are matched against the dotted name; any match turns the reply into
            // NXDOMAIN with no records.
            for (const QByteArray &prefix : m_missing)
                missing = missing || name.startsWith(prefix);
        }
        if (missing)
            records.clear();
        // Silent mode still records the query but never replies, so the client runs into its own
        // timeout.
        if (m_mode == Mode::Silent)
            continue;
        QByteArray reply;
        if (m_mode == Mode::Garbage) {
            reply = QByteArray(reinterpret_cast<const char *>(buf), 2) + QByteArray("\x81\x80\x00\x01\x00\x05garbage!", 15);
        } else {
            reply.append(reinterpret_cast<const char *>(buf), 2); // id
            put16(reply, missing ? 0x8183 : 0x8180);               // response, recursion, NXDOMAIN
            put16(reply, 1);
            put16(reply, int(records.size()));
            put16(reply, 0);
            put16(reply, 0);
            reply.append(reinterpret_cast<const char *>(buf + 12), questionEnd - 12);
            for (const DnsRecord &r : records) {
                put16(reply, 0xC00C); // the question's name
                put16(reply, r.type);
                // Class 1, then the 32-bit TTL written as two 16-bit halves, 0 and 300, which
                // makes 300 seconds.
                put16(reply, 1);
                put16(reply, 0);
                put16(reply, 300);
                put16(reply, int(r.rdata.size()));
                reply.append(r.rdata);
            }
        }
        // A held reply is stored by query id together with the sender's address, so a later query
        // with the same id replaces the earlier reply.
        if (m_held) {
            std::lock_guard g(m_lock);
            const char *peer = reinterpret_cast<const char *>(&from);
            m_heldReplies[id] = {reply, std::vector<char>(peer, peer + fromLen)};
            continue;
        }
        ::sendto(m_fd, reply.constData(), size_t(reply.size()), 0, reinterpret_cast<sockaddr *>(&from), fromLen);
    }
}

WhoisStandIn::WhoisStandIn(QByteArray reply, Mode mode) : m_reply(std::move(reply)), m_mode(mode)
{
    m_fd = bindLoopback(SOCK_STREAM, m_port);
    m_thread = std::thread([this] { serve(); });
}

WhoisStandIn::~WhoisStandIn()
{
    m_stop = true;
    m_thread.join();
    ::close(m_fd);
}

std::vector<QByteArray> WhoisStandIn::queries() const
{
    std::lock_guard g(m_lock);
    return m_queries;
}

void WhoisStandIn::serve()
{
    std::vector<int> held; // connections kept open in Hang mode
    while (!m_stop) {
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0)
            continue;
        // Connections are handled one at a time. The query is read byte by byte until CR LF, so a
        // second client waits until the first is done.
        const int c = ::accept(m_fd, nullptr, nullptr);
        if (c < 0)
            continue;
        QByteArray line;
        char ch;
        // The stop flag is checked inside this loop as well, so a client that never sends CR LF
        // cannot hold up the destructor.
        while (!m_stop && !line.endsWith("\r\n")) {
            pollfd q{c, POLLIN, 0};
            if (::poll(&q, 1, 20) <= 0)
                continue;
            // A closed or failed peer ends the read; whatever was read so far is still recorded as
            // the query.
            if (::recv(c, &ch, 1, 0) != 1)
                break;
            line.append(ch);
        }
        line.chop(line.endsWith("\r\n") ? 2 : 0);
        {
            std::lock_guard g(m_lock);
            m_queries.push_back(line);
        }
        if (m_mode == Mode::Hang) {
            held.push_back(c);
            continue;
        }
        ::send(c, m_reply.constData(), size_t(m_reply.size()), MSG_NOSIGNAL);
        ::close(c);
    }
    // Connections kept open in Hang mode are closed only when the loop ends, during destruction.
    for (int c : held)
        ::close(c);
}

} // namespace ovl::test
