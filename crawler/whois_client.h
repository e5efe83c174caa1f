#pragma once
// A WHOIS query over plain TCP (port 43 by default), the choice of the registry
// for a crawl's start address, and the creation date read from the reply.
#include <QDate>
#include <QString>

#include <optional>

namespace ovl {

struct TServiceSettings;

// Sends query and a CR LF to server:port and returns everything the server sends
// until it closes the connection, decoded as UTF-8 (Latin-1 when that fails). The
// whole exchange takes at most timeoutMs; replies are cut at 1 MiB. Throws
// std::runtime_error on a failure or time-out.
QString WhoisQuery(const QString &server, int port, const QString &query, int timeoutMs);

struct TWhoisTarget
{
    QString Server;
    QString Query;
};

// The DENIC server with "-T dn <host>" when the upper-cased start address holds
// ".DE" anywhere; otherwise the InterNIC server with the host alone.
TWhoisTarget ChooseWhoisTarget(const QString &analyseURL, const QString &parsedHost,
                               const TServiceSettings &services);

// The date after "Creation Date: " (any case) up to the next "T": "1997-09-15T04:00:00Z"
// gives 15 September 1997. Nothing when the reply has no such line or the text
// before the "T" is no date.
std::optional<QDate> WhoisCreationDate(const QString &reply);

} // namespace ovl
