#pragma once
// Reading a site's robots.txt into entries and prepared patterns, and the filter
// that applies the patterns to the URLs found during a crawl.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ovl {

// Only this much of a robots.txt is read; the rest of a larger file is ignored, as
// search engines do, so that a huge file cannot stall the crawl with patterns. What
// was read up to the cap is obeyed.
constexpr qsizetype MaxRobotsTxtChars = 500 * 1024;
constexpr qint64 MaxRobotsTxtBytes = 500 * 1024;

struct TRobotsEntry
{
    bool Allow = false;  // an ALLOW entry, else DISALLOW
    QString OrigEntry;   // the value as read, e.g. "/private/"
    QString Pattern;     // the prepared pattern the crawl matches URLs against
};

// "scheme://authority/robots.txt" etc. of the site of startURL: these files are read
// at the site root whatever path the start address has.
QString RobotsTxtURL(const QString &startURL);
QString HumansTxtURL(const QString &startURL);
QString SitemapXmlURL(const QString &startURL);

// The name a site owner writes after "User-agent:" for this crawl: the leading
// letters, "_" and "-" of its user agent ("Tenvoric" of "Tenvoric SEO Software",
// "Mozilla" of "Mozilla/5.0 (...)").
QString RobotsProductToken(const QString &userAgent);

// The ALLOW and DISALLOW entries of a robots.txt that apply to a crawl sending
// userAgent, in file order, duplicates included (every entry gets its row; the
// pattern lists keep each pattern once). These are the rules of the groups whose
// "User-agent" names the agent's product token (any letter case), or, when no
// group does, of the "*" groups; several "User-agent" lines share one group and
// rules before the first group are ignored. An entry with an empty value
// restricts nothing and yields no entry. A text of a robots.txt cut at the size
// cap is read up to its last whole line.
std::vector<TRobotsEntry> ReadRobotsTxt(const QString &text, const QString &startURL, const QString &userAgent);

// The text of a robots.txt response body, at most MaxRobotsTxtBytes of it; cut
// marks a body the transfer stopped at the cap, whose last line may be partial.
QString RobotsTxtText(const QByteArray &body, bool cut);

// The addresses that "Sitemap: " lines name, in file order (repeats included). A
// line without a blank after the colon, and a last line without a line feed, are
// not read.
QStringList RobotsSitemapURLs(const QString &text);

struct TRobotsDecision
{
    bool Excluded = false;       // a DISALLOW rule decides: the URL is not crawled
    bool Included = false;       // an ALLOW rule decides
    bool RecordExcluded = false; // keep the URL in the excluded list
    bool RecordIncluded = false; // keep the URL in the included list
    bool Passes() const { return !Excluded; }
};

// The prepared patterns of a crawl, compiled once and then read by every worker
// without a lock. A pattern is an address prefix in which "*" stands for any run of
// characters and a final "$" for the end of the address. Of the patterns that match
// a URL the longest decides; an ALLOW wins a tie. Both sides are compared with
// characters outside ASCII percent-encoded as UTF-8 and escapes of unreserved
// characters decoded, so "/ä" and "/%C3%A4" are one path.
class TRobotsRules
{
public:
    TRobotsRules();
    TRobotsRules(const QStringList &disallowPatterns, const QStringList &allowPatterns);
    ~TRobotsRules();
    TRobotsRules(TRobotsRules &&) noexcept;
    TRobotsRules &operator=(TRobotsRules &&) noexcept;

    bool IsEmpty() const;
    // useExclude and useInclude are the crawl's switches: without the first nothing
    // is excluded, without the second ALLOW patterns are not consulted.
    TRobotsDecision Decide(const QString &url, bool useExclude, bool useInclude) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Whether one prepared pattern matches url, as TRobotsRules reads it.
bool RobotsPatternMatches(const QString &pattern, const QString &url);

} // namespace ovl
