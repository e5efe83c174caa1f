/*
 * Sends one WHOIS request over TCP and returns the reply, picks the registry server and query for
 * a start address, and reads a creation date out of a reply text. WhoisQuery starts one
 * QElapsedTimer on entry, and every step after it (connecting, sending, reading) draws on that
 * single budget, so a slow connect leaves less time for reading. Every failure goes through fail,
 * which throws std::runtime_error with a "WHOIS: " prefix, and the Fd guard closes the socket on
 * each of those exits.
 */
#include "crawler/whois_client.h"

#include "crawler/service_settings.h"

#include <QElapsedTimer>
#include <QStringDecoder>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace ovl {

namespace {

// Upper bound on kept reply bytes; reading stops as soon as it is reached and anything past it is
// dropped.
constexpr qsizetype MaxWhoisReply = 1024 * 1024;

// Owns a socket descriptor and closes it when the scope ends, including when fail throws; -1 means
// nothing is owned yet.
struct Fd
{
    int fd = -1;
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

[[noreturn]] void fail(const std::string &what) { throw std::runtime_error("WHOIS: " + what); }

// Milliseconds left of the whole budget: with timeoutMs 20000 and 19500 ms elapsed it returns 500;
// at 20000 ms or more it throws instead of returning zero.
int remaining(const QElapsedTimer &clock, int timeoutMs)
{
    const qint64 left = timeoutMs - clock.elapsed();
    if (left <= 0)
        fail("time-out");
    return int(left);
}

// Waits for events on fd until the deadline; false on time-out.
void waitFor(int fd, short events, const QElapsedTimer &clock, int timeoutMs)
{
    // A poll interrupted by a signal (EINTR) is retried with the remaining time recomputed, so
    // retries never extend the overall deadline.
    for (;;) {
        pollfd p{fd, events, 0};
        const int rc = ::poll(&p, 1, remaining(clock, timeoutMs));
        if (rc > 0)
            return;
        if (rc == 0)
            fail("time-out");
        if (errno != EINTR)
            fail(std::strerror(errno));
    }
}

} // namespace

QString WhoisQuery(const QString &server, int port, const QString &query, int timeoutMs)
{
    if (server.trimmed().isEmpty())
        fail("no server");
    if (port <= 0 || port > 65535)
        fail("bad port");
    // A zero or negative time-out falls back to 20 seconds.
    if (timeoutMs <= 0)
        timeoutMs = 20000;
    // The clock starts before name resolution, so time spent in getaddrinfo is counted against the
    // budget, although getaddrinfo itself is not bounded by it.
    QElapsedTimer clock;
    clock.start();

    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    const QByteArray host = server.trimmed().toUtf8();
    const QByteArray service = QByteArray::number(port);
    const int gai = ::getaddrinfo(host.constData(), service.constData(), &hints, &found);
    if (gai != 0)
        fail(std::string("cannot resolve ") + host.constData() + ": " + gai_strerror(gai));

    Fd sock;
    std::string lastError = "cannot connect";
    // Addresses are tried in the resolver's order until one connects; lastError keeps the reason
    // from the last address tried.
    for (addrinfo *ai = found; ai && sock.fd < 0; ai = ai->ai_next) {
        // Non-blocking, so connect returns EINPROGRESS at once and poll below bounds the wait.
        const int fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai->ai_protocol);
        if (fd < 0)
            continue;
        if (::connect(fd, ai->ai_addr, ai->ai_addrlen) == 0) {
            sock.fd = fd;
            break;
        }
        if (errno == EINPROGRESS) {
            pollfd p{fd, POLLOUT, 0};
            // The deadline is checked here without remaining(), so running out of time on one
            // address records "time-out" and moves on instead of throwing.
            const qint64 left = timeoutMs - clock.elapsed();
            if (left > 0 && ::poll(&p, 1, int(left)) > 0) {
                int err = 0;
                socklen_t len = sizeof err;
                ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
                if (err == 0) {
                    sock.fd = fd;
                    break;
                }
                lastError = std::strerror(err);
            } else {
                lastError = "time-out";
            }
        } else {
            lastError = std::strerror(errno);
        }
        ::close(fd);
    }
    ::freeaddrinfo(found);
    if (sock.fd < 0)
        fail(lastError);

    // A line break inside the query would start a second one.
    QString line = query;
    line.remove(QLatin1Char('\r'));
    line.remove(QLatin1Char('\n'));
    const QByteArray request = line.toUtf8() + "\r\n";
    qsizetype sent = 0;
    // send may accept only part of the request, so the loop continues from the offset until every
    // byte has gone.
    while (sent < request.size()) {
        waitFor(sock.fd, POLLOUT, clock, timeoutMs);
        // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE error rather than a SIGPIPE
        // signal.
        const ssize_t n = ::send(sock.fd, request.constData() + sent, size_t(request.size() - sent), MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EAGAIN || errno == EINTR)
                continue;
            fail(std::strerror(errno));
        }
        sent += n;
    }

    QByteArray reply;
    char buffer[8192];
    for (;;) {
        waitFor(sock.fd, POLLIN, clock, timeoutMs);
        const ssize_t n = ::recv(sock.fd, buffer, sizeof buffer, 0);
        // Zero means the server closed the connection, which marks the end of a WHOIS reply.
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EAGAIN || errno == EINTR)
                continue;
            fail(std::strerror(errno));
        }
        reply.append(buffer, qsizetype(n));
        if (reply.size() >= MaxWhoisReply) {
            reply.truncate(MaxWhoisReply);
            break;
        }
    }

    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(reply);
    // Latin-1 maps every byte to a character, so the fallback always yields text.
    if (utf8.hasError())
        text = QString::fromLatin1(reply);
    return text;
}

TWhoisTarget ChooseWhoisTarget(const QString &analyseURL, const QString &parsedHost,
                               const TServiceSettings &services)
{
    if (analyseURL.toUpper().contains(QLatin1String(".DE")))
        return {services.DenicWhoisServer, QStringLiteral("-T dn ") + parsedHost};
    return {services.InternicWhoisServer, parsedHost};
}

std::optional<QDate> WhoisCreationDate(const QString &reply)
{
    static const QString marker = QStringLiteral("CREATION DATE: ");
    // The position is found in an upper-cased copy and then used to index the original reply.
    const qsizetype p = reply.toUpper().indexOf(marker);
    if (p < 0)
        return std::nullopt;
    const qsizetype start = p + marker.size();
    // The marker must be followed by a line break somewhere in the reply, or there is no date.
    if (reply.indexOf(QLatin1Char('\n'), start) < 0)
        return std::nullopt;
    // The first "T" or "t" after the marker ends the date text.
    const qsizetype e = reply.indexOf(QLatin1Char('T'), start, Qt::CaseInsensitive);
    if (e < 0)
        return std::nullopt;
    QString text = reply.mid(start, e - start);
    // Dashes and line breaks become spaces so that "1997-09-15" splits into "1997", "09" and "15".
    for (QChar &c : text)
        if (c == QLatin1Char('-') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            c = QLatin1Char(' ');
    const QStringList parts = text.simplified().split(QLatin1Char(' '));
    // Exactly three numbers are required, read as year, month and day in that order.
    if (parts.size() != 3)
        return std::nullopt;
    bool okY = false, okM = false, okD = false;
    const int y = parts[0].toInt(&okY), m = parts[1].toInt(&okM), d = parts[2].toInt(&okD);
    if (!okY || !okM || !okD)
        return std::nullopt;
    const QDate date(y, m, d);
    // QDate rejects impossible dates such as 2023-02-30.
    if (!date.isValid())
        return std::nullopt;
    return date;
}

} // namespace ovl
