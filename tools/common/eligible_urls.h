#pragma once
// Which rows of a crawl's URLTable the webmaster tools offer. A row the crawl never
// analysed keeps the status 0, one it could not fetch -1: neither is a page the site
// serves, so neither is pinged, downloaded or put into a sitemap.
#include <QString>

namespace ovl::tools {

// Analysed and answered without an error (redirects included): pings and downloads.
inline QString AnalysedReachableCondition()
{
    return QStringLiteral("HTTPSTATUS > 0 AND HTTPSTATUS < 400");
}

// A sitemap lists only what answered 200: search engines report an entry that
// redirects as an error.
inline QString SitemapEntryCondition()
{
    return QStringLiteral("HTTPSTATUS = 200");
}

} // namespace ovl::tools
