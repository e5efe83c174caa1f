#pragma once
// A small SMTP server on 127.0.0.1 for tests: plain, STARTTLS or implicit TLS,
// always advertising AUTH, recording every command line and whether TLS was on
// when it came.
#include <QByteArray>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace ovl::test {

class SmtpStandIn
{
public:
    enum class Mode { Plain, StartTls, ImplicitTls };
    explicit SmtpStandIn(Mode mode);
    ~SmtpStandIn();

    int port() const { return m_port; }
    QString caFile() const; // the server's self-signed certificate (PEM)

    struct Command
    {
        QByteArray line;
        bool tls = false;
    };
    std::vector<Command> commands() const;
    std::vector<QByteArray> messages() const; // DATA contents, without the final dot line

private:
    struct Tls;
    void serve();
    Mode m_mode;
    int m_fd = -1;
    int m_port = 0;
    std::unique_ptr<Tls> m_tls;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_lock;
    std::vector<Command> m_commands;
    std::vector<QByteArray> m_messages;
    std::thread m_thread;
};

} // namespace ovl::test
