#pragma once
// How often one page was shared on three social networks, asked of their public
// count endpoints (addresses are settings).
#include <QString>

namespace ovl {

struct TServiceSettings;

// The HTTP options of the share-count requests (from the settings object).
struct TShareCountOptions
{
    QString UserAgent;
    bool UseProxy = false;
    QString ProxyServer;
    int ProxyServerPort = 0;
    QString ProxyUserName;
    QString ProxyUserPassword;
};

// Pinterest, then LinkedIn, then Google+. An empty URL returns at once and leaves
// the three values as they were; otherwise all three start at 0, and a failed
// request (no answer, status 400 or more) ends the routine there, keeping what was
// found before it. Never throws.
void GetSocialShareCounts(const QString &URL, int &Pinterest, int &LinkedIn, int &GooglePlus,
                          const TShareCountOptions &options, const TServiceSettings &services);

// The three request addresses for a page (the page address percent-encoded as a
// query value, so that its own "&" and "?" stay part of it).
QString PinterestCountRequest(const QString &endpoint, const QString &pageURL);
QString LinkedInCountRequest(const QString &endpoint, const QString &pageURL);
QString GooglePlusCountRequest(const QString &endpoint, const QString &pageURL);

// The count in one reply: 0 unless reply contains `mark` (case-sensitive) and the
// text between `open` and `close` (any case) is a decimal integer.
int ShareCountFromReply(const QString &reply, const QString &mark, const QString &open, const QString &close);

} // namespace ovl
