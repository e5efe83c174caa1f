#pragma once
// The start command's pre-check: one HEAD request to the entered address, to see
// that the site answers and where it redirects, before a crawl is started.
#include <QString>

namespace ovl {

struct PreCheckOptions
{
    int ConnectTimeOutMs = 0;  // the settings' FHTTPConnectionTimeOut
    int ReadTimeOutMs = 0;     // the settings' FHTTPConnectionReadTimeOut
    bool UseProxy = false;
    QString ProxyServer;
    int ProxyServerPort = 0;
    QString ProxyUserName;
    QString ProxyUserPassword;
    QString CaFile;            // extra certificate authorities; empty: the system's
};

struct PreCheckResult
{
    bool Redirected = false;
    QString RedirectedURL;     // the target of the last redirect
    bool Failure = false;
    int FailureHTTPStatus = -1;
};

// At most this many redirects are followed; one more fails the check.
inline constexpr int kPreCheckMaxRedirects = 15;

// Sends the request and waits for it on the calling thread.
PreCheckResult RunPreCheck(const QString &url, const PreCheckOptions &options);

// Runs RunPreCheck on a thread of its own and lets the events of the calling thread
// run until it has ended, so that a window stays responsive on a silent server.
PreCheckResult RunPreCheckWithMessages(const QString &url, const PreCheckOptions &options);

} // namespace ovl
