#pragma once
// The DNS records the domain worker keeps about a site's host, asked of a
// recursive resolver with c-ares.
#include <QByteArray>
#include <QString>

namespace ovl {

// The values kept from the answers; of several answers of one kind the last wins.
struct TDnsRecords
{
    QString IPv4;             // last A
    QString IPv6;             // last AAAA
    QString NameServer;       // last NS
    QString CPU, OS;          // last HINFO
    QString ResponsibleMail;  // last MINFO: responsible mailbox
    QString ErrorMail;        // last MINFO: error mailbox
    QString ExchangeServer;   // last MX (its preference is not kept)
};

// Asks servers ("host[:port],..."; empty: the system's resolvers) for the A, NS,
// HINFO, MINFO, MX, AAAA and ANY records of host, class IN, all at once, and walks
// the answers in that order. Takes at most timeoutMs. Throws std::runtime_error
// when no query got an answer (time-out, refused, unreachable, bad server list).
TDnsRecords LookupDnsRecords(const QString &host, const QString &servers, int timeoutMs);

// Reads the answer section of one DNS reply into records (later answers overwrite
// earlier ones). Returns false for a reply that cannot be read.
bool ReadDnsAnswers(const QByteArray &reply, TDnsRecords &records);

} // namespace ovl
