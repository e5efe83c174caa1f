#include "crawler/robots.h"

#include "crawler/url_normalise.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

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

bool isTokenChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_' || u == '-';
}

QString leadingToken(const QString &s)
{
    qsizetype n = 0;
    while (n < s.size() && isTokenChar(s.at(n)))
        ++n;
    return s.left(n);
}

// The text up to its last line end; all of it when it has none.
QString wholeLines(const QString &text)
{
    const qsizetype lf = std::max(text.lastIndexOf(u'\n'), text.lastIndexOf(u'\r'));
    return lf < 0 ? text : text.left(lf + 1);
}

} // namespace

QString RobotsTxtURL(const QString &startURL) { return siteFile(startURL, QStringLiteral("robots.txt")); }
QString HumansTxtURL(const QString &startURL) { return siteFile(startURL, QStringLiteral("humans.txt")); }
QString SitemapXmlURL(const QString &startURL) { return siteFile(startURL, QStringLiteral("sitemap.xml")); }

QString RobotsProductToken(const QString &userAgent)
{
    return leadingToken(trimControls(userAgent));
}

QString RobotsTxtText(const QByteArray &wholeBody, bool cut)
{
    // A byte-order mark, or the first bytes of one that an editor or a server cut off,
    // would make the first line unreadable and lose its group.
    static const char bom[] = "\xEF\xBB\xBF";
    qsizetype skip = 0;
    while (skip < 3 && skip < wholeBody.size() && wholeBody.at(skip) == bom[skip])
        ++skip;
    const QByteArray body = wholeBody.mid(skip);
    if (!cut && body.size() <= MaxRobotsTxtBytes)
        return QString::fromUtf8(body);
    // A line cut by the cap could turn "Disallow: /private/" into "Disallow: /".
    QByteArray head = body.left(MaxRobotsTxtBytes);
    const qsizetype lf = std::max(head.lastIndexOf('\n'), head.lastIndexOf('\r'));
    if (lf >= 0)
        head.truncate(lf + 1);
    return QString::fromUtf8(head);
}

std::vector<TRobotsEntry> ReadRobotsTxt(const QString &fullText, const QString &startURL, const QString &userAgent)
{
    QString text = fullText;
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    if (text.size() > MaxRobotsTxtChars)
        text = wholeLines(text.left(MaxRobotsTxtChars));
    QString root = url::siteRootURL(startURL);
    if (root.isEmpty())
        root = startURL;
    const QString token = RobotsProductToken(userAgent);

    // The rules of the groups naming this crawl and of the "*" groups, kept apart:
    // which of the two applies is known only at the end of the file.
    std::vector<TRobotsEntry> own, global;
    bool ownGroupSeen = false;
    bool inGroup = false;      // a "User-agent" line has been read
    bool agentLines = false;   // the last group line read was a "User-agent" line
    bool groupIsOwn = false, groupIsGlobal = false;

    qsizetype pos = 0;
    const qsizetype n = text.size();
    while (pos < n) {
        qsizetype end = pos;
        while (end < n && text.at(end) != u'\n' && text.at(end) != u'\r')
            ++end;
        QString line = text.mid(pos, end - pos);
        // A line ends with CR LF, CR or LF.
        pos = end;
        if (pos < n && text.at(pos) == u'\r')
            ++pos;
        if (pos < n && text.at(pos) == u'\n')
            ++pos;

        const qsizetype hash = line.indexOf(u'#');
        if (hash >= 0)
            line.truncate(hash);
        const qsizetype colon = line.indexOf(u':');
        if (colon < 0)
            continue;
        const QString key = trimControls(line.left(colon)).toLower();
        const QString value = trimControls(line.mid(colon + 1));

        if (key == QLatin1String("user-agent")) {
            if (!agentLines) { // a new group begins
                groupIsOwn = groupIsGlobal = false;
                agentLines = true;
            }
            inGroup = true;
            if (value.startsWith(u'*') && (value.size() == 1 || isTrimmed(value.at(1)))) {
                groupIsGlobal = true;
            } else {
                const QString agent = leadingToken(value);
                if (!agent.isEmpty() && agent.compare(token, Qt::CaseInsensitive) == 0) {
                    groupIsOwn = true;
                    ownGroupSeen = true;
                }
            }
            continue;
        }
        const bool allow = key == QLatin1String("allow");
        if (!allow && key != QLatin1String("disallow"))
            continue; // sitemaps, crawl delays and unknown lines belong to no group
        agentLines = false;
        if (!inGroup || value.isEmpty())
            continue;
        TRobotsEntry e;
        e.Allow = allow;
        e.OrigEntry = value;
        e.Pattern = url::JoinURLPath(root, value);
        if (groupIsOwn)
            own.push_back(e);
        if (groupIsGlobal)
            global.push_back(std::move(e));
    }
    return ownGroupSeen ? own : global;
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

// ---------------------------------------------------------------------------
// Matching

namespace {

int hexValue(char16_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isUnreserved(unsigned b)
{
    return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '-' || b == '.'
           || b == '_' || b == '~';
}

bool mustEscape(char16_t c)
{
    return c <= 0x20 || c == 0x7F || c == '"' || c == '<' || c == '>' || c == '\\' || c == '^' || c == '`'
           || c == '{' || c == '|' || c == '}';
}

void appendEscaped(std::u16string &out, unsigned b)
{
    static const char hex[] = "0123456789ABCDEF";
    out += u'%';
    out += char16_t(hex[(b >> 4) & 15]);
    out += char16_t(hex[b & 15]);
}

// The form both a URL and a pattern are compared in: escapes of unreserved
// characters decoded, other escapes in upper case, characters outside ASCII and
// those that may not stand in a URL percent-encoded (UTF-8).
std::u16string matchForm(QStringView s)
{
    std::u16string out;
    out.reserve(size_t(s.size()) + 8);
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i].unicode();
        if (c == '%') {
            const int hi = i + 2 < n ? hexValue(s[i + 1].unicode()) : -1;
            const int lo = hi >= 0 ? hexValue(s[i + 2].unicode()) : -1;
            if (lo < 0) {
                appendEscaped(out, '%');
                continue;
            }
            const unsigned b = unsigned(hi * 16 + lo);
            if (isUnreserved(b))
                out += char16_t(b);
            else
                appendEscaped(out, b);
            i += 2;
        } else if (c < 0x80) {
            if (mustEscape(c))
                appendEscaped(out, c);
            else
                out += c;
        } else {
            qsizetype len = 1;
            if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(s[i + 1].unicode()))
                len = 2;
            for (unsigned char b : s.mid(i, len).toUtf8())
                appendEscaped(out, b);
            i += len - 1;
        }
    }
    return out;
}

// Which ASCII characters a text holds; the match form holds no others.
struct CharSet
{
    std::uint64_t bits[2] = {0, 0};

    void add(std::u16string_view s)
    {
        for (char16_t c : s)
            bits[(c >> 6) & 1] |= std::uint64_t(1) << (c & 63);
    }
    bool within(const CharSet &other) const
    {
        return (bits[0] & ~other.bits[0]) == 0 && (bits[1] & ~other.bits[1]) == 0;
    }
};

// A URL in match form with, for each character, where it occurs: a run of one
// character is then found by a binary search instead of a scan.
struct Subject
{
    std::u16string_view text;
    CharSet chars;
    std::vector<std::uint32_t> positions; // grouped by character, ascending within each
    std::uint32_t start[129] = {};

    explicit Subject(std::u16string_view u) : text(u)
    {
        chars.add(u);
        for (char16_t c : u)
            ++start[(c & 127) + 1];
        for (int c = 0; c < 128; ++c)
            start[c + 1] += start[c];
        positions.resize(u.size());
        std::uint32_t next[128];
        std::copy(start, start + 128, next);
        for (size_t i = 0; i < u.size(); ++i)
            positions[next[u[i] & 127]++] = std::uint32_t(i);
    }

    size_t findChar(char16_t c, size_t from) const
    {
        const auto first = positions.begin() + start[c & 127], last = positions.begin() + start[(c & 127) + 1];
        const auto it = std::lower_bound(first, last, std::uint32_t(from));
        return it == last ? std::u16string_view::npos : size_t(*it);
    }
};

// A literal run of a pattern with its failure table, so that finding it in a URL
// takes time linear in both.
struct Piece
{
    std::u16string text;
    std::vector<int> fail;

    explicit Piece(std::u16string_view t) : text(t), fail(text.size(), 0)
    {
        for (size_t i = 1, k = 0; i < text.size(); ++i) {
            while (k > 0 && text[i] != text[k])
                k = size_t(fail[k - 1]);
            if (text[i] == text[k])
                ++k;
            fail[i] = int(k);
        }
    }

    // First position at or after from where the piece starts, or npos.
    size_t findIn(const Subject &subject, size_t from) const
    {
        if (text.size() == 1)
            return subject.findChar(text[0], from);
        const std::u16string_view s = subject.text;
        const size_t m = text.size();
        for (size_t i = from, k = 0; i < s.size(); ++i) {
            while (k > 0 && s[i] != text[k])
                k = size_t(fail[k - 1]);
            if (s[i] == text[k])
                ++k;
            if (k == m)
                return i + 1 - m;
        }
        return std::u16string_view::npos;
    }
};

struct Rule
{
    bool allow = false;
    bool wildcard = false;     // has a "*"
    bool anchoredEnd = false;  // ended with "$"
    int length = 0;            // of the pattern in match form: the longest match decides
    std::u16string prefix;     // up to the first "*", anchored at the start
    std::vector<Piece> middle; // the runs between stars, each after the previous
    std::unique_ptr<Piece> last; // the run after the last star when "$" anchors it
    CharSet chars;             // characters the runs after the prefix need

    explicit Rule(const QString &pattern, bool isAllow) : allow(isAllow)
    {
        QStringView p(pattern);
        anchoredEnd = p.endsWith(u'$');
        if (anchoredEnd)
            p.chop(1);
        const auto parts = p.split(u'*');
        wildcard = parts.size() > 1;
        prefix = matchForm(parts[0]);
        length = int(prefix.size()) + int(parts.size()) - 1 + (anchoredEnd ? 1 : 0);
        for (qsizetype i = 1; i < parts.size(); ++i) {
            std::u16string run = matchForm(parts[i]);
            length += int(run.size());
            chars.add(run);
            if (run.empty())
                continue;
            if (anchoredEnd && i == parts.size() - 1)
                last = std::make_unique<Piece>(run);
            else
                middle.emplace_back(run);
        }
    }

    bool matches(const Subject &subject) const
    {
        const std::u16string_view u = subject.text;
        if (u.substr(0, prefix.size()) != prefix)
            return false;
        if (!wildcard)
            return !anchoredEnd || u.size() == prefix.size();
        size_t pos = prefix.size();
        for (const Piece &piece : middle) {
            const size_t at = piece.findIn(subject, pos);
            if (at == std::u16string_view::npos)
                return false;
            pos = at + piece.text.size();
        }
        if (last) {
            const size_t m = last->text.size();
            return u.size() >= pos + m && u.substr(u.size() - m) == last->text;
        }
        return true;
    }

    // The longest run after the prefix: the rarest thing a URL must contain.
    const std::u16string *keyRun() const
    {
        const std::u16string *best = last ? &last->text : nullptr;
        for (const Piece &piece : middle)
            if (!best || piece.text.size() > best->size())
                best = &piece.text;
        return best;
    }
};

// What the filter reads of every candidate before it looks at the rule itself.
struct Brief
{
    int length;
    bool allow;
    CharSet chars;
};

constexpr size_t kKeyLength = 3;

using Bucket = std::vector<int>; // rule numbers, longest rule first
using Index = std::unordered_map<std::u16string_view, Bucket>;

} // namespace

// Rules are found through two indexes, so that a URL meets only the rules that can
// match it and a robots.txt of many patterns costs little per link: by the literal
// prefix (looked up for every prefix length that occurs), and, for patterns with
// runs after a "*", by the first characters of their longest run (looked up for
// every short substring of the URL).
struct TRobotsRules::Impl
{
    std::vector<Rule> rules;
    std::vector<Brief> briefs;
    bool anyAllow = false;
    std::vector<std::u16string> keys; // storage for the views of byRun
    Index byPrefix;
    std::vector<size_t> prefixLengths;
    Index byRun;
    std::vector<size_t> runKeyLengths;
};

TRobotsRules::TRobotsRules() : d(std::make_unique<Impl>()) {}
TRobotsRules::~TRobotsRules() = default;
TRobotsRules::TRobotsRules(TRobotsRules &&) noexcept = default;
TRobotsRules &TRobotsRules::operator=(TRobotsRules &&) noexcept = default;

TRobotsRules::TRobotsRules(const QStringList &disallowPatterns, const QStringList &allowPatterns)
    : d(std::make_unique<Impl>())
{
    d->rules.reserve(size_t(disallowPatterns.size() + allowPatterns.size()));
    for (const QString &p : disallowPatterns)
        if (!p.isEmpty())
            d->rules.emplace_back(p, false);
    for (const QString &p : allowPatterns)
        if (!p.isEmpty())
            d->rules.emplace_back(p, true);

    d->keys.reserve(d->rules.size());
    d->briefs.reserve(d->rules.size());
    for (size_t i = 0; i < d->rules.size(); ++i) {
        const Rule &r = d->rules[i];
        d->briefs.push_back({r.length, r.allow, r.chars});
        d->anyAllow = d->anyAllow || r.allow;
        if (const std::u16string *run = r.keyRun()) {
            d->keys.push_back(run->substr(0, kKeyLength));
            d->byRun[d->keys.back()].push_back(int(i));
        } else {
            d->byPrefix[r.prefix].push_back(int(i));
        }
    }
    const std::vector<Brief> &briefs = d->briefs;
    for (Index *index : {&d->byPrefix, &d->byRun})
        for (auto &[key, bucket] : *index)
            std::stable_sort(bucket.begin(), bucket.end(),
                             [&briefs](int a, int b) { return briefs[size_t(a)].length > briefs[size_t(b)].length; });
    for (const auto &[key, bucket] : d->byPrefix)
        d->prefixLengths.push_back(key.size());
    for (const auto &[key, bucket] : d->byRun)
        d->runKeyLengths.push_back(key.size());
    for (std::vector<size_t> *v : {&d->prefixLengths, &d->runKeyLengths}) {
        std::sort(v->begin(), v->end());
        v->erase(std::unique(v->begin(), v->end()), v->end());
    }
}

bool TRobotsRules::IsEmpty() const
{
    return d->rules.empty();
}

TRobotsDecision TRobotsRules::Decide(const QString &url, bool useExclude, bool useInclude) const
{
    TRobotsDecision result;
    if (d->rules.empty() || !(useExclude || useInclude))
        return result;
    const std::u16string form = matchForm(url);
    const Subject subject(form);
    const std::u16string_view u(form);

    int bestDisallow = -1, bestAllow = -1;
    const bool allowsCount = useInclude && d->anyAllow;
    auto consider = [&](const Bucket &bucket) {
        for (int i : bucket) {
            const Brief &b = d->briefs[size_t(i)];
            // Longest first: a shorter rule can no longer change the outcome, and one of
            // the same length as the best DISALLOW only as an ALLOW (which wins a tie).
            if (b.length <= bestAllow || b.length < bestDisallow || (b.length == bestDisallow && !allowsCount))
                break;
            if (!(b.allow ? useInclude : useExclude) || (b.length == bestDisallow && !b.allow)
                || !b.chars.within(subject.chars) || !d->rules[size_t(i)].matches(subject))
                continue;
            (b.allow ? bestAllow : bestDisallow) = b.length;
        }
    };
    for (size_t len : d->prefixLengths) {
        if (len > u.size())
            break;
        const auto it = d->byPrefix.find(u.substr(0, len));
        if (it != d->byPrefix.end())
            consider(it->second);
    }
    if (!d->byRun.empty()) {
        // Each rule sits in one bucket; a bucket met at several places is read once.
        std::vector<const Bucket *> met;
        for (size_t at = 0; at < u.size(); ++at)
            for (size_t len : d->runKeyLengths) {
                if (at + len > u.size())
                    break;
                const auto it = d->byRun.find(u.substr(at, len));
                if (it != d->byRun.end())
                    met.push_back(&it->second);
            }
        std::sort(met.begin(), met.end());
        met.erase(std::unique(met.begin(), met.end()), met.end());
        for (const Bucket *bucket : met)
            consider(*bucket);
    }

    if (bestDisallow >= 0 && bestDisallow > bestAllow) {
        result.Excluded = result.RecordExcluded = true;
    } else if (bestAllow >= 0) {
        result.Included = result.RecordIncluded = true;
    }
    return result;
}

bool RobotsPatternMatches(const QString &pattern, const QString &url)
{
    if (pattern.isEmpty())
        return false;
    const std::u16string form = matchForm(url);
    return Rule(pattern, false).matches(Subject(form));
}

} // namespace ovl
