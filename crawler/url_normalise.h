#pragma once
// Turning link values found on a page into absolute URLs, and absolute URLs into
// the form under which the crawl keys them.
#include <QString>

#include <functional>

namespace ovl {

namespace url {

// The parts of an absolute URL "scheme://userinfo@host:port/path?query#fragment".
// valid is false when the text has no "scheme://" form.
struct TURLParts
{
    bool valid = false;
    QString scheme;    // as written
    QString userInfo;  // without the "@"
    QString host;      // as written; an IPv6 literal keeps its brackets
    QString port;      // digits as written, empty when none
    QString path;      // from the first "/" after the authority, may be empty
    QString query;     // with its "?", empty when none
    QString fragment;  // with its "#", empty when none

    // scheme://[userinfo@]host[:port]
    QString origin() const;
};

TURLParts splitURL(const QString &url);

// The host of an absolute URL, lower-cased, without user information and port;
// an IPv6 literal keeps its brackets. Empty when the text is not absolute.
QString urlHost(const QString &url);

// "scheme://authority/" of an absolute URL: where robots.txt, humans.txt and
// sitemap.xml of a site live, in the crawl's key form (scheme and host lower-case,
// no default port). Empty when the text is not absolute.
QString siteRootURL(const QString &url);

// True when the text begins with an RFC 3986 scheme ("tel:", "ftp:", ...).
bool hasScheme(const QString &text);

// RFC 3986 section 5.2.4 on a path alone.
QString removeDotSegments(const QString &path);

// Resolves a reference against an absolute base as RFC 3986 section 5.2 does.
// A reference with a scheme comes back with its dot segments removed.
QString resolveReference(const QString &base, const QString &reference);

// The base with a "/" appended unless it already ends with one (or is empty),
// followed by the relative value without one leading "/".
QString JoinURLPath(const QString &baseURL, const QString &relativePath);

// Lower-cases scheme and host (a host outside ASCII in its IDNA form), writes the port without leading zeros and drops a
// default one (80 for http, 443 for https), and makes an empty path "/", of an
// absolute http(s) URL; any other text comes back unchanged.
QString canonicalAuthority(const QString &url);

// A host name outside ASCII (as written, or with percent escapes) in its ASCII form
// (IDNA: "müller.de" is "xn--mller-kva.de"); any other host comes back unchanged.
QString asciiHost(const QString &host);

// Decodes the character references of an attribute value as browsers do before they
// resolve it as a URL: "&#038;", "&#x26;", "&amp;", "&quot;", "&apos;" and the other
// named references with their ";". A name without ";" ("?a=1&copy=2") stays.
QString decodeCharacterReferences(const QString &value);

// The port as a number without leading zeros; empty when none is written.
QString effectivePort(const TURLParts &p);

// Same scheme, host (any letter case) and port, a default port counting as written.
bool sameOrigin(const TURLParts &a, const TURLParts &b);

// http, https and ftp: the schemes in which a backslash is a slash.
bool isSpecialScheme(const QString &scheme);

// A link value as a browser reads it before resolving it: blanks and control
// characters at both ends and tabs and line breaks anywhere removed, and, in a web
// address or a relative one, backslashes before the query read as slashes.
QString cleanLinkValue(const QString &value);

} // namespace url

// URL preparation of one URL worker. The fields are the worker's own; the worker
// sets them for each page and calls the methods on its own thread.
class TURLPreparer
{
public:
    QString FRootURL;          // the crawl's start URL
    QString FCurrentRootURL;   // root URL of the current job; filled from FRootURL when empty
    QString FCurrentURL;       // URL of the page being analysed
    QString FParsedURLProtocol; // scheme of the start URL, without "://"
    bool FStripOffParams = false;
    qint64 FThreadID = 0;

    // Records a faulty link of the page: (link source, parent URL, extracted URL).
    std::function<void(const QString &, const QString &, const QString &)> OnFaultyURL;
    // Receives the trace lines; left empty when URL preparation is not logged.
    std::function<void(const QString &)> OnTrace;
    // Receives the "VALIDURL = FALSE" line; same switches as the trace.
    std::function<void(const QString &)> OnValidationFailed;

    // An extracted link value made absolute, or empty when it is dropped.
    QString PrepareURL(const QString &origurl, const QString &urlsource);
    // The form under which the crawl keys a URL.
    QString PrepareURLForAnalysis(const QString &URL) const;
    // The URL, upper-cased by the caller, may be fetched. Only http and https are.
    bool ValidURL(const QString &URL) const;

private:
    void trace(const QString &label, const QString &origurl, const QString &result) const;
    void faulty(const QString &urlsource, const QString &extracted) const;
    QString collapseDoubledSlashes(const QString &s, const QString &urlsource) const;
    QString pageBase() const;
    QString siteJoin(const QString &path) const;
};

} // namespace ovl
