#pragma once
// Loopback stand-ins for the crawl engine's outside services that are not HTTP:
// a UDP DNS responder with canned answers and a WHOIS server. Each listens on
// 127.0.0.1 on an ephemeral port from construction to destruction.
#include <QByteArray>
#include <QString>

#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace ovl::test {

// One canned resource record: its type and its RDATA already encoded.
struct DnsRecord
{
    int type = 1;
    QByteArray rdata;

    static DnsRecord A(const char *dotted);
    static DnsRecord AAAA(const char *text);
    static DnsRecord NS(const char *name);
    static DnsRecord MX(int preference, const char *name);
    static DnsRecord HINFO(const char *cpu, const char *os);
    static DnsRecord MINFO(const char *responsible, const char *error);
};

class DnsStandIn
{
public:
    enum class Mode { Answer, Silent, Garbage };
    explicit DnsStandIn(Mode mode = Mode::Answer);
    ~DnsStandIn();

    // The answers for a query type (255 for ANY); types without answers get an
    // empty NOERROR reply.
    void answer(int type, std::vector<DnsRecord> records);
    int port() const { return m_port; }
    QString server() const; // "127.0.0.1:<port>"
    // The names and types asked, in order; a query sent again (same id) counts once.
    std::vector<std::pair<QByteArray, int>> queries() const;
    // Names that begin with prefix do not exist (NXDOMAIN), whatever the type.
    void notFound(const QByteArray &prefix);
    // While held, queries are taken but answered only when the hold ends.
    void hold(bool on);

private:
    void serve();
    Mode m_mode;
    int m_fd = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_lock;
    std::map<int, std::vector<DnsRecord>> m_answers;
    std::vector<std::pair<QByteArray, int>> m_queries;
    std::vector<QByteArray> m_missing;
    std::atomic<bool> m_held{false};
    std::map<int, std::pair<QByteArray, std::vector<char>>> m_heldReplies; // id: reply, peer
    std::set<std::vector<char>> m_seen; // id, name and type of each query taken
    std::thread m_thread;
};

// Answers every query line with `reply` and closes; in Hang mode it reads the
// query and then says nothing until it is destroyed.
class WhoisStandIn
{
public:
    enum class Mode { Answer, Hang };
    explicit WhoisStandIn(QByteArray reply, Mode mode = Mode::Answer);
    ~WhoisStandIn();
    int port() const { return m_port; }
    std::vector<QByteArray> queries() const; // the lines received, without CR LF

private:
    void serve();
    QByteArray m_reply;
    Mode m_mode;
    int m_fd = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_lock;
    std::vector<QByteArray> m_queries;
    std::thread m_thread;
};

// Binds a socket of the given type to 127.0.0.1 on an ephemeral port; returns
// the descriptor and sets port. Throws on failure.
int bindLoopback(int type, int &port);

} // namespace ovl::test
