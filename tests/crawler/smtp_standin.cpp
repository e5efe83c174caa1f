#include "crawler/smtp_standin.h"

#include "crawler/service_standins.h"

#include <QDir>
#include <QTemporaryDir>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

namespace ovl::test {

struct SmtpStandIn::Tls
{
    QTemporaryDir dir;
    QString caFile;
    SSL_CTX *ctx = nullptr;
    ~Tls()
    {
        if (ctx)
            SSL_CTX_free(ctx);
    }
};

namespace {

// Adds one v3 extension given in OpenSSL's config-string form; subject and issuer are both cert
// because the certificate signs itself.
void addExt(X509 *cert, int nid, const char *value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION *ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    // X509_add_ext stores its own copy, so the local extension is freed right after.
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

// One connection: reads and writes lines, in plain text or through TLS.
class Conn
{
public:
    // Takes ownership of fd: the destructor closes it on every path out of a connection, including
    // the early continue after a failed implicit-TLS handshake.
    explicit Conn(int fd) : m_fd(fd) {}
    ~Conn()
    {
        if (m_ssl) {
            SSL_shutdown(m_ssl);
            SSL_free(m_ssl);
        }
        ::close(m_fd);
    }
    // Server-side handshake, run before the greeting for implicit TLS or after the 220 reply to
    // STARTTLS; m_ssl stays set even if SSL_accept fails, so the destructor still frees it.
    bool startTls(SSL_CTX *ctx)
    {
        m_ssl = SSL_new(ctx);
        SSL_set_fd(m_ssl, m_fd);
        return SSL_accept(m_ssl) == 1;
    }
    bool tls() const { return m_ssl != nullptr; }
    void send(const QByteArray &text)
    {
        if (m_ssl)
            SSL_write(m_ssl, text.constData(), int(text.size()));
        else
            ::send(m_fd, text.constData(), size_t(text.size()), MSG_NOSIGNAL);
    }
    // One line without its CR LF; false when the peer closed or went silent.
    bool readLine(QByteArray &line)
    {
        line.clear();
        char c;
        for (;;) {
            // Reads a single byte at a time so nothing past the CR LF is consumed; after STARTTLS
            // the client's handshake bytes must reach SSL_accept, not a plain read. The 3-second
            // SO_RCVTIMEO set in serve() makes a silent peer return -1 here.
            const int n = m_ssl ? SSL_read(m_ssl, &c, 1) : int(::recv(m_fd, &c, 1, 0));
            if (n != 1)
                return false;
            line.append(c);
            // Only CR LF ends a line; a bare LF stays inside it.
            if (line.endsWith("\r\n")) {
                line.chop(2);
                return true;
            }
        }
    }

private:
    int m_fd;
    SSL *m_ssl = nullptr;
};

} // namespace

SmtpStandIn::SmtpStandIn(Mode mode) : m_mode(mode), m_tls(std::make_unique<Tls>())
{
    EVP_PKEY *key = EVP_EC_gen("prime256v1");
    X509 *cert = X509_new();
    // The value 2 selects X.509 version 3, which the extensions below require.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 7);
    // Valid from one hour back to one day ahead, so small clock differences do not make it not yet
    // valid.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 86400);
    X509_set_pubkey(cert, key);
    X509_NAME *name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("127.0.0.1"), -1, -1,
                               0);
    X509_set_issuer_name(cert, name);
    addExt(cert, NID_basic_constraints, "critical,CA:TRUE");
    addExt(cert, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
    X509_sign(cert, key, EVP_sha256());

    m_tls->caFile = m_tls->dir.filePath(QStringLiteral("smtp-ca.pem"));
    FILE *f = std::fopen(QFile::encodeName(m_tls->caFile).constData(), "w");
    if (!f)
        throw std::runtime_error("cannot write the certificate");
    PEM_write_X509(f, cert);
    std::fclose(f);
    m_tls->ctx = SSL_CTX_new(TLS_server_method());
    SSL_CTX_use_certificate(m_tls->ctx, cert);
    SSL_CTX_use_PrivateKey(m_tls->ctx, key);
    // The context holds its own references to the certificate and key, so the local ones can be
    // released.
    X509_free(cert);
    EVP_PKEY_free(key);

    m_fd = bindLoopback(SOCK_STREAM, m_port);
    // Started last, so serve() sees the context, socket and mode already set.
    m_thread = std::thread([this] { serve(); });
}

SmtpStandIn::~SmtpStandIn()
{
    // serve() checks m_stop every 20 ms while idle, but a connection blocked in a read can hold
    // the join for up to its 3-second receive timeout.
    m_stop = true;
    m_thread.join();
    ::close(m_fd);
}

QString SmtpStandIn::caFile() const { return m_tls->caFile; }

std::vector<SmtpStandIn::Command> SmtpStandIn::commands() const
{
    std::lock_guard g(m_lock);
    return m_commands;
}

std::vector<QByteArray> SmtpStandIn::messages() const
{
    std::lock_guard g(m_lock);
    return m_messages;
}

void SmtpStandIn::serve()
{
    while (!m_stop) {
        pollfd p{m_fd, POLLIN, 0};
        // The 20 ms poll timeout is what lets the loop notice m_stop when no client connects.
        if (::poll(&p, 1, 20) <= 0)
            continue;
        const int fd = ::accept(m_fd, nullptr, nullptr);
        if (fd < 0)
            continue;
        timeval tv{3, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        Conn c(fd);
        if (m_mode == Mode::ImplicitTls && !c.startTls(m_tls->ctx))
            continue;
        c.send("220 standin ESMTP\r\n");
        QByteArray line;
        while (!m_stop && c.readLine(line)) {
            {
                std::lock_guard g(m_lock);
                // Every line is recorded before it is interpreted, unknown verbs included,
                // together with whether TLS was active when it arrived.
                m_commands.push_back({line, c.tls()});
            }
            const qsizetype space = line.indexOf(' ');
            // The verb is the text before the first space, upper-cased: "ehlo client" gives
            // "EHLO".
            const QByteArray verb = (space < 0 ? line : line.left(space)).toUpper();
            if (verb == "EHLO" || verb == "HELO") {
                QByteArray r = "250-standin\r\n";
                if (m_mode == Mode::StartTls && !c.tls())
                    r += "250-STARTTLS\r\n";
                r += "250-AUTH PLAIN LOGIN\r\n250 8BITMIME\r\n";
                c.send(r);
            } else if (verb == "STARTTLS" && m_mode == Mode::StartTls && !c.tls()) {
                c.send("220 go ahead\r\n");
                if (!c.startTls(m_tls->ctx))
                    break;
            } else if (verb == "AUTH") {
                // "AUTH PLAIN <data>" has three parts and gets no prompt; "AUTH PLAIN" or "AUTH
                // LOGIN" gets one prompt and one answer, and LOGIN then a second. Any credentials
                // get 235, and each answer is recorded as a command.
                const QList<QByteArray> parts = line.split(' ');
                QByteArray answer;
                if (parts.size() < 3) {
                    // parts.value(1) is empty for a bare "AUTH", which therefore gets the empty
                    // 334 prompt.
                    c.send(parts.value(1).toUpper() == "LOGIN" ? "334 VXNlcm5hbWU6\r\n" : "334 \r\n");
                    if (!c.readLine(answer))
                        break;
                    std::lock_guard g(m_lock);
                    m_commands.push_back({answer, c.tls()});
                }
                if (parts.value(1).toUpper() == "LOGIN") {
                    c.send("334 UGFzc3dvcmQ6\r\n");
                    if (!c.readLine(answer))
                        break;
                    std::lock_guard g(m_lock);
                    m_commands.push_back({answer, c.tls()});
                }
                c.send("235 accepted\r\n");
            } else if (verb == "MAIL" || verb == "RCPT" || verb == "RSET" || verb == "NOOP") {
                c.send("250 ok\r\n");
            } else if (verb == "DATA") {
                c.send("354 go on\r\n");
                QByteArray message;
                // Collects lines until one that is exactly ".", restoring CR LF after each; a
                // dot-stuffed line is stored as received, and a connection that ends first still
                // stores what came.
                while (c.readLine(line) && line != ".")
                    message += line + "\r\n";
                {
                    std::lock_guard g(m_lock);
                    m_messages.push_back(message);
                }
                c.send("250 queued\r\n");
            } else if (verb == "QUIT") {
                c.send("221 bye\r\n");
                break;
            } else {
                c.send("502 not here\r\n");
            }
        }
    }
}

} // namespace ovl::test
