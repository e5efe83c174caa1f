#pragma once
// Reading a site's robots.txt into entries and prepared patterns, and the filter
// that applies the patterns to the URLs found during a crawl.
#include <QString>
#include <QStringList>

#include <vector>

namespace ovl {

// Only this much of a robots.txt is read; the rest of a larger file is ignored, as
// search engines do, so that a huge file cannot stall the crawl with patterns.
constexpr qsizetype MaxRobotsTxtChars = 500 * 1024;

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

// The ALLOW and DISALLOW entries of a robots.txt, in file order, duplicates
// included (every entry gets its row; the pattern lists keep each pattern once).
// User-agent groups are not told apart. An entry with an empty value restricts
// nothing and yields no entry.
std::vector<TRobotsEntry> ReadRobotsTxt(const QString &text, const QString &startURL);

// The addresses that "Sitemap: " lines name, in file order (repeats included). A
// line without a blank after the colon, and a last line without a line feed, are
// not read.
QStringList RobotsSitemapURLs(const QString &text);

// Whether one prepared pattern matches url: a pattern without "*" is a prefix; a
// pattern with "*" matches when each piece between the stars is found, each found
// piece removed from a working copy before the next is sought.
bool RobotsPatternMatches(const QString &pattern, const QString &url);

struct TRobotsDecision
{
    bool Excluded = false;
    bool Included = false;
    bool RecordExcluded = false; // a prefix DISALLOW pattern matched: keep the URL in the excluded list
    bool RecordIncluded = false; // a prefix ALLOW pattern matched: keep the URL in the included list
    bool Passes() const { return !(Excluded && !Included); }
};

TRobotsDecision RobotsFilter(const QString &url, const QStringList &excludePatterns,
                             const QStringList &includePatterns, bool useExclude, bool useInclude);

} // namespace ovl
