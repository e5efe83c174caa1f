#include "crawler/robots.h"

#include "crawler/url_normalise.h"

namespace ovl {

namespace {

bool isTrimmed(QChar c)
{
    return c.unicode() <= 32;
}

// Trims blanks and control characters at both ends.
QString trimControls(const QString &s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && isTrimmed(s.at(b)))
        ++b;
    while (e > b && isTrimmed(s.at(e - 1)))
        --e;
    return s.mid(b, e - b);
}

QString siteFile(const QString &startURL, const QString &name)
{
    const QString root = url::siteRootURL(startURL);
    return url::JoinURLPath(root.isEmpty() ? startURL : root, name);
}

} // namespace

QString RobotsTxtURL(const QString &startURL) { return siteFile(startURL, QStringLiteral("robots.txt")); }
QString HumansTxtURL(const QString &startURL) { return siteFile(startURL, QStringLiteral("humans.txt")); }
QString SitemapXmlURL(const QString &startURL) { return siteFile(startURL, QStringLiteral("sitemap.xml")); }

std::vector<TRobotsEntry> ReadRobotsTxt(const QString &fullText, const QString &startURL)
{
    std::vector<TRobotsEntry> entries;
    QString text = fullText;
    if (text.size() > MaxRobotsTxtChars) {
        // Stop at the last whole line within the limit.
        const qsizetype lf = text.lastIndexOf(u'\n', MaxRobotsTxtChars - 1);
        text.truncate(lf < 0 ? MaxRobotsTxtChars : lf);
    }
    QString root = url::siteRootURL(startURL);
    if (root.isEmpty())
        root = startURL;

    const QStringList lines = text.split(u'\n');
    for (QString line : lines) {
        if (line.isEmpty())
            continue;
        const qsizetype hash = line.indexOf(u'#');
        if (hash >= 0)
            line.truncate(hash);
        line = trimControls(line);
        line.remove(u'$');
        if (line.isEmpty())
            continue;
        if (line.contains(QStringLiteral("USER-AGENT:"), Qt::CaseInsensitive)
            || line.contains(QStringLiteral("SITEMAP:"), Qt::CaseInsensitive)
            || line.contains(QStringLiteral("CRAWL-DELAY:"), Qt::CaseInsensitive))
            continue;

        const qsizetype dis = line.indexOf(QStringLiteral("DISALLOW:"), 0, Qt::CaseInsensitive);
        const qsizetype allow = line.indexOf(QStringLiteral("ALLOW:"), 0, Qt::CaseInsensitive);
        TRobotsEntry e;
        if (dis >= 0) {
            e.OrigEntry = trimControls(line.mid(dis + 9));
        } else if (allow >= 0) {
            e.Allow = true;
            e.OrigEntry = trimControls(line.mid(allow + 6));
        } else {
            continue;
        }
        if (e.OrigEntry.isEmpty())
            continue;
        e.Pattern = url::JoinURLPath(root, e.OrigEntry);
        entries.push_back(std::move(e));
    }
    return entries;
}

QStringList RobotsSitemapURLs(const QString &text)
{
    static const QString marker = QStringLiteral("SITEMAP: ");
    QStringList urls;
    qsizetype pos = text.indexOf(marker, 0, Qt::CaseInsensitive);
    while (pos >= 0) {
        const qsizetype start = pos + marker.size();
        const qsizetype lf = text.indexOf(u'\n', start);
        if (lf < 0)
            break;
        const QString address = trimControls(text.mid(start, lf - start));
        if (!address.isEmpty())
            urls << address;
        pos = text.indexOf(marker, lf + 1, Qt::CaseInsensitive);
    }
    return urls;
}

bool RobotsPatternMatches(const QString &pattern, const QString &url)
{
    if (pattern.isEmpty())
        return false;
    if (!pattern.contains(u'*'))
        return url.startsWith(pattern);
    QStringList pieces = pattern.split(u'*');
    if (pieces.size() > 1 && pieces.last().isEmpty())
        pieces.removeLast(); // a final "*" adds no piece
    QString copy = url;
    for (const QString &piece : pieces) {
        if (piece.isEmpty())
            return false;
        const qsizetype at = copy.indexOf(piece);
        if (at < 0)
            return false;
        copy.remove(at, piece.size());
    }
    return true;
}

TRobotsDecision RobotsFilter(const QString &url, const QStringList &excludePatterns,
                             const QStringList &includePatterns, bool useExclude, bool useInclude)
{
    TRobotsDecision d;
    auto apply = [&url](const QStringList &patterns, bool &matched, bool &record) {
        for (const QString &p : patterns) {
            if (!RobotsPatternMatches(p, url))
                continue;
            matched = true;
            if (!p.contains(u'*'))
                record = true;
        }
    };
    if (useExclude)
        apply(excludePatterns, d.Excluded, d.RecordExcluded);
    if (useInclude)
        apply(includePatterns, d.Included, d.RecordIncluded);
    return d;
}

} // namespace ovl
