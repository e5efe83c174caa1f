#include "crawler/url_normalise.h"

#include "parser/entity_table.h"
#include "texts/char_classes.h"

#include <QStringList>
#include <QUrl>

namespace ovl {

namespace url {

namespace {

bool isSchemeChar(QChar c, bool first)
{
    const char16_t u = c.unicode();
    const bool alpha = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
    if (first)
        return alpha;
    return alpha || (u >= '0' && u <= '9') || u == '+' || u == '-' || u == '.';
}

// Position of the ":" that ends a scheme at the start of text, or -1.
qsizetype schemeEnd(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u':')
            return i > 0 ? i : -1;
        if (!isSchemeChar(c, i == 0))
            return -1;
    }
    return -1;
}

} // namespace

QString TURLParts::origin() const
{
    QString s = scheme + QStringLiteral("://");
    if (!userInfo.isEmpty())
        s += userInfo + u'@';
    s += host;
    if (!port.isEmpty())
        s += u':' + port;
    return s;
}

TURLParts splitURL(const QString &url)
{
    TURLParts p;
    const qsizetype colon = schemeEnd(url);
    if (colon < 0 || !url.mid(colon).startsWith(QStringLiteral("://")))
        return p;
    p.scheme = url.left(colon);
    const qsizetype authStart = colon + 3;
    qsizetype authEnd = authStart;
    while (authEnd < url.size() && url.at(authEnd) != u'/' && url.at(authEnd) != u'?'
           && url.at(authEnd) != u'#')
        ++authEnd;
    QString authority = url.mid(authStart, authEnd - authStart);
    const qsizetype at = authority.lastIndexOf(u'@');
    if (at >= 0) {
        p.userInfo = authority.left(at);
        authority = authority.mid(at + 1);
    }
    if (authority.startsWith(u'[')) {
        const qsizetype close = authority.indexOf(u']');
        if (close < 0) {
            p.host = authority;
        } else {
            p.host = authority.left(close + 1);
            const QString rest = authority.mid(close + 1);
            if (rest.startsWith(u':'))
                p.port = rest.mid(1);
        }
    } else {
        const qsizetype pc = authority.indexOf(u':');
        if (pc >= 0) {
            p.host = authority.left(pc);
            p.port = authority.mid(pc + 1);
        } else {
            p.host = authority;
        }
    }
    QString rest = url.mid(authEnd);
    const qsizetype hash = rest.indexOf(u'#');
    if (hash >= 0) {
        p.fragment = rest.mid(hash);
        rest.truncate(hash);
    }
    const qsizetype q = rest.indexOf(u'?');
    if (q >= 0) {
        p.query = rest.mid(q);
        rest.truncate(q);
    }
    p.path = rest;
    p.valid = true;
    return p;
}

QString urlHost(const QString &url)
{
    const TURLParts p = splitURL(url);
    return p.valid ? p.host.toLower() : QString();
}

QString siteRootURL(const QString &url)
{
    TURLParts p = splitURL(url);
    if (!p.valid)
        return QString();
    p.userInfo.clear();
    // Written the way the crawl keys its URLs, so patterns built on it match them.
    return canonicalAuthority(p.origin() + u'/');
}

bool hasScheme(const QString &text)
{
    return schemeEnd(text) > 0;
}

namespace {

// "%2e" is "." to a browser when it makes up a whole segment: "/a/%2E%2e/b" climbs.
QString decodeDotSegments(const QString &path)
{
    if (!path.contains(QStringLiteral("%2"), Qt::CaseInsensitive))
        return path;
    QStringList segments = path.split(u'/');
    for (QString &seg : segments) {
        if (seg.size() < 3 || seg.size() > 6)
            continue;
        QString d = seg;
        d.replace(QStringLiteral("%2e"), QStringLiteral("."), Qt::CaseInsensitive);
        if (d == QStringLiteral(".") || d == QStringLiteral(".."))
            seg = d;
    }
    return segments.join(u'/');
}

} // namespace

QString removeDotSegments(const QString &path)
{
    QString in = decodeDotSegments(path);
    QString out;
    while (!in.isEmpty()) {
        if (in.startsWith(QStringLiteral("../"))) {
            in.remove(0, 3);
        } else if (in.startsWith(QStringLiteral("./"))) {
            in.remove(0, 2);
        } else if (in.startsWith(QStringLiteral("/./"))) {
            in.remove(0, 2);
        } else if (in == QStringLiteral("/.")) {
            in = QStringLiteral("/");
        } else if (in.startsWith(QStringLiteral("/../")) || in == QStringLiteral("/..")) {
            in = in.size() == 3 ? QStringLiteral("/") : in.mid(3);
            const qsizetype last = out.lastIndexOf(u'/');
            out.truncate(last < 0 ? 0 : last);
        } else if (in == QStringLiteral(".") || in == QStringLiteral("..")) {
            in.clear();
        } else {
            qsizetype next = in.indexOf(u'/', in.startsWith(u'/') ? 1 : 0);
            if (next < 0)
                next = in.size();
            out += in.left(next);
            in.remove(0, next);
        }
    }
    return out;
}

QString resolveReference(const QString &base, const QString &reference)
{
    if (hasScheme(reference)) {
        TURLParts r = splitURL(reference);
        if (!r.valid)
            return reference;
        return r.origin() + removeDotSegments(r.path) + r.query + r.fragment;
    }
    const TURLParts b = splitURL(base);
    if (!b.valid)
        return JoinURLPath(base, reference);
    if (reference.startsWith(QStringLiteral("//")))
        return resolveReference(QString(), b.scheme + u':' + reference);

    QString rpath = reference;
    QString rquery, rfragment;
    const qsizetype hash = rpath.indexOf(u'#');
    if (hash >= 0) {
        rfragment = rpath.mid(hash);
        rpath.truncate(hash);
    }
    const qsizetype q = rpath.indexOf(u'?');
    if (q >= 0) {
        rquery = rpath.mid(q);
        rpath.truncate(q);
    }

    QString tpath, tquery;
    if (rpath.isEmpty()) {
        tpath = b.path;
        tquery = rquery.isEmpty() ? b.query : rquery;
    } else {
        if (rpath.startsWith(u'/')) {
            tpath = removeDotSegments(rpath);
        } else {
            QString merged;
            if (b.path.isEmpty())
                merged = u'/' + rpath;
            else
                merged = b.path.left(b.path.lastIndexOf(u'/') + 1) + rpath;
            tpath = removeDotSegments(merged);
        }
        tquery = rquery;
    }
    return b.origin() + tpath + tquery + rfragment;
}

QString JoinURLPath(const QString &baseURL, const QString &relativePath)
{
    QString base = baseURL;
    if (!base.isEmpty() && !base.endsWith(u'/'))
        base += u'/';
    return base + (relativePath.startsWith(u'/') ? relativePath.mid(1) : relativePath);
}

QString effectivePort(const TURLParts &p)
{
    // "080" is port 80; an empty port is none. Anything else is kept as written.
    if (p.port.isEmpty())
        return QString();
    bool ok = false;
    const uint n = p.port.toUInt(&ok, 10);
    if (!ok || p.port.startsWith(u'+'))
        return p.port;
    return QString::number(n);
}

bool sameOrigin(const TURLParts &a, const TURLParts &b)
{
    auto port = [](const TURLParts &p) {
        const QString port = effectivePort(p);
        if (!port.isEmpty())
            return port;
        const QString scheme = p.scheme.toLower();
        return scheme == QStringLiteral("https") ? QStringLiteral("443")
               : scheme == QStringLiteral("http") ? QStringLiteral("80")
                                                  : QString();
    };
    return a.valid && b.valid && a.scheme.compare(b.scheme, Qt::CaseInsensitive) == 0
           && a.host.compare(b.host, Qt::CaseInsensitive) == 0 && port(a) == port(b);
}

QString cleanLinkValue(const QString &value)
{
    // Browsers strip C0 controls and blanks at both ends and drop tabs and line
    // breaks anywhere: an href with a trailing line feed is the same address.
    qsizetype b = 0, e = value.size();
    while (b < e && value.at(b).unicode() <= 0x20)
        ++b;
    while (e > b && value.at(e - 1).unicode() <= 0x20)
        --e;
    QString s = value.mid(b, e - b);
    if (s.contains(u'\t') || s.contains(u'\n') || s.contains(u'\r')) {
        s.remove(u'\t');
        s.remove(u'\n');
        s.remove(u'\r');
    }
    // In a web address a backslash is a slash, up to the query.
    const qsizetype colon = schemeEnd(s);
    if (colon > 0 && !isSpecialScheme(s.left(colon)))
        return s;
    qsizetype end = s.size();
    for (QChar stop : {QChar(u'?'), QChar(u'#')}) {
        const qsizetype p = s.indexOf(stop);
        if (p >= 0 && p < end)
            end = p;
    }
    for (qsizetype i = 0; i < end; ++i)
        if (s.at(i) == u'\\')
            s[i] = u'/';
    return s;
}

bool isSpecialScheme(const QString &scheme)
{
    return scheme.compare(QStringLiteral("http"), Qt::CaseInsensitive) == 0
           || scheme.compare(QStringLiteral("https"), Qt::CaseInsensitive) == 0
           || scheme.compare(QStringLiteral("ftp"), Qt::CaseInsensitive) == 0;
}

QString asciiHost(const QString &host)
{
    bool plain = true;
    for (QChar c : host)
        if (c.unicode() > 0x7E || c == u'%') {
            plain = false;
            break;
        }
    if (plain || host.startsWith(u'['))
        return host;
    // A host written with percent escapes is the same name as written out.
    const QString name = host.contains(u'%') ? QUrl::fromPercentEncoding(host.toUtf8()) : host;
    const QByteArray ace = QUrl::toAce(name);
    return ace.isEmpty() ? host : QString::fromLatin1(ace);
}

QString decodeCharacterReferences(const QString &value)
{
    qsizetype amp = value.indexOf(u'&');
    if (amp < 0)
        return value;
    // What a numeric reference to one of these code points means: the character that
    // Windows-1252 has there (0x80 to 0x9F).
    static const char16_t c1[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                    0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
    QString out;
    out.reserve(value.size());
    qsizetype from = 0;
    const qsizetype n = value.size();
    while (amp >= 0) {
        out += QStringView(value).mid(from, amp - from);
        qsizetype i = amp + 1;
        bool done = false;
        if (i < n && value.at(i) == u'#') {
            // &#NNN; or &#xHH; (the ";" may be missing, as browsers allow)
            ++i;
            const bool hex = i < n && (value.at(i) == u'x' || value.at(i) == u'X');
            if (hex)
                ++i;
            const qsizetype digits = i;
            char32_t code = 0;
            bool tooBig = false;
            while (i < n) {
                const char16_t c = value.at(i).unicode();
                int d = -1;
                if (c >= '0' && c <= '9')
                    d = c - '0';
                else if (hex && c >= 'a' && c <= 'f')
                    d = c - 'a' + 10;
                else if (hex && c >= 'A' && c <= 'F')
                    d = c - 'A' + 10;
                if (d < 0)
                    break;
                code = tooBig ? code : code * (hex ? 16 : 10) + char32_t(d);
                if (code > 0x10FFFF)
                    tooBig = true;
                ++i;
            }
            if (i > digits) {
                if (i < n && value.at(i) == u';')
                    ++i;
                if (tooBig || code == 0 || (code >= 0xD800 && code <= 0xDFFF))
                    code = 0xFFFD;
                else if (code >= 0x80 && code <= 0x9F)
                    code = c1[code - 0x80];
                out += QString::fromUcs4(&code, 1);
                done = true;
            }
        } else {
            // A named reference counts only with its ";": "?a=1&copy=2" stays as it is.
            qsizetype j = i;
            while (j < n && j - i < 10 && value.at(j).isLetterOrNumber() && value.at(j).unicode() < 0x80)
                ++j;
            if (j > i && j < n && value.at(j) == u';') {
                const QStringView name = QStringView(value).mid(amp, j + 1 - amp);
                char16_t code = LookUpEntity(name);
                if (!code && name == u"&apos;")
                    code = u'\'';
                if (code) {
                    out += QChar(code);
                    i = j + 1;
                    done = true;
                }
            }
        }
        if (!done) {
            out += u'&';
            i = amp + 1;
        }
        from = i;
        amp = value.indexOf(u'&', from);
    }
    out += QStringView(value).mid(from);
    return out;
}

QString canonicalAuthority(const QString &url)
{
    TURLParts p = splitURL(url);
    if (!p.valid)
        return url;
    const QString scheme = p.scheme.toLower();
    if (scheme != QStringLiteral("http") && scheme != QStringLiteral("https"))
        return url;
    p.scheme = scheme;
    p.host = asciiHost(p.host).toLower();
    p.port = effectivePort(p);
    if ((scheme == QStringLiteral("http") && p.port == QStringLiteral("80"))
        || (scheme == QStringLiteral("https") && p.port == QStringLiteral("443")))
        p.port.clear();
    // The home page has one address: "http://host" is "http://host/".
    if (p.path.isEmpty())
        p.path = QStringLiteral("/");
    return p.origin() + p.path + p.query + p.fragment;
}

} // namespace url

namespace {

bool isPathStarter(QChar c)
{
    return inCharSet(LetterChars, c.unicode()) || inCharSet(DigitChars, c.unicode()) || c == u'?'
           || c == u'#';
}

QString label(int n)
{
    return QStringLiteral("PrepareURL Result %1 - [").arg(n, 2, 10, QChar(u' '));
}

const QString kExitLabel = QStringLiteral("PrepareURL Exit       - [");

// An absolute URL whose scheme is one the crawl treats as a full address.
bool isAbsoluteWebURL(const QString &s)
{
    const qsizetype colon = s.indexOf(u':');
    if (colon <= 0 || !url::hasScheme(s))
        return false;
    const QString scheme = s.left(colon).toLower();
    return scheme == QStringLiteral("http") || scheme == QStringLiteral("https")
           || scheme == QStringLiteral("ftp");
}

} // namespace

void TURLPreparer::trace(const QString &lbl, const QString &origurl, const QString &result) const
{
    if (!OnTrace)
        return;
    const QString head = lbl + QString::number(FThreadID);
    OnTrace(head + QStringLiteral("] - OrigURL    : ") + origurl);
    OnTrace(head + QStringLiteral("] - ResultURL  : ") + result);
    OnTrace(head + QStringLiteral("] - CurrentURL : ") + FCurrentURL);
}

void TURLPreparer::faulty(const QString &urlsource, const QString &extracted) const
{
    if (OnFaultyURL)
        OnFaultyURL(urlsource, FCurrentURL, extracted);
}

QString TURLPreparer::collapseDoubledSlashes(const QString &value, const QString &urlsource) const
{
    QString s = value;
    bool recorded = false;
    qsizetype pos = s.indexOf(QStringLiteral("//"));
    while (pos >= 0) {
        if (pos > 0 && s.at(pos - 1) == u':') {
            pos = s.indexOf(QStringLiteral("//"), pos + 1);
            continue;
        }
        if (!recorded) {
            faulty(urlsource, s);
            recorded = true;
        }
        s.remove(pos, 1);
        pos = s.indexOf(QStringLiteral("//"), pos);
    }
    return s;
}

// The address relative links of the page resolve against: the page itself when it
// is an absolute URL, else the job's root URL.
QString TURLPreparer::pageBase() const
{
    if (url::splitURL(FCurrentURL).valid)
        return FCurrentURL;
    return FCurrentRootURL;
}

// An absolute path ("/x") on the page's site.
QString TURLPreparer::siteJoin(const QString &path) const
{
    const QString base = pageBase();
    if (url::splitURL(base).valid)
        return url::resolveReference(base, path.startsWith(u'/') ? path : u'/' + path);
    return url::JoinURLPath(FCurrentRootURL, path);
}

QString TURLPreparer::PrepareURL(const QString &origurl, const QString &urlsource)
{
    if (FCurrentRootURL.isEmpty())
        FCurrentRootURL = FRootURL;
    QString s = url::cleanLinkValue(origurl);
    QString result;

    // 1: nothing to resolve.
    if (s.isEmpty() || s == QStringLiteral("/./") || s == QStringLiteral("/../"))
        return QString();
    // 2: markup fragments and in-page anchors.
    if (s == QStringLiteral("./") || s.contains(u'<') || s.contains(u'>') || s.startsWith(u'#')) {
        trace(label(1), origurl, result);
        return QString();
    }
    // 3: "/ x": a blank after the leading slash.
    if (s.size() >= 2 && s.at(0) == u'/' && s.at(1) == u' ') {
        s.remove(0, 2);
        faulty(urlsource, origurl);
    }
    // 4: "/www.host/...": a host written as a path.
    if (s.startsWith(QStringLiteral("/www."), Qt::CaseInsensitive)) {
        s.remove(0, 1);
        faulty(urlsource, origurl);
    }
    // 5: "/./x"
    if (s.startsWith(QStringLiteral("/./"))) {
        faulty(urlsource, s);
        s.remove(0, 3);
        result = siteJoin(s);
        trace(label(0), origurl, result);
        return result;
    }
    // 6: a host without a scheme.
    if (s.startsWith(QStringLiteral("www."), Qt::CaseInsensitive)) {
        result = FParsedURLProtocol + QStringLiteral("://") + s;
        trace(label(2), origurl, result);
        return result;
    }
    // 7: escaped quotes and a leading tab.
    s.remove(QStringLiteral("%5C%22"));
    if (s.startsWith(u'\t'))
        s.remove(0, 1);
    // 8: values that are not addresses to resolve.
    {
        // The scheme of the value decides: "/p?next=mailto:x" is a page like any other.
        const QString u = s.toUpper();
        if (u.startsWith(QStringLiteral("MAILTO:")) || u.startsWith(QStringLiteral("DATA:"))
            || u.contains(QStringLiteral("DOCUMENT.REFERRER")) || u.contains(QStringLiteral("<SCRIPT "))
            || u.startsWith(QStringLiteral("JAVASCRIPT:")) || s.startsWith(u'+') || s.isEmpty()
            || s == FCurrentRootURL) {
            trace(label(3), origurl, s);
            return s;
        }
    }
    // A web scheme without "//" ("http:x", "https:/x"): a browser reads it relative to
    // the page when the page has that scheme, else as a host after the scheme.
    if (const qsizetype colon = url::hasScheme(s) ? s.indexOf(u':') : -1;
        colon > 0 && url::isSpecialScheme(s.left(colon)) && !s.mid(colon + 1).startsWith(QStringLiteral("//"))) {
        const QString scheme = s.left(colon);
        QString rest = s.mid(colon + 1);
        const url::TURLParts base = url::splitURL(pageBase());
        if (!(base.valid && base.scheme.compare(scheme, Qt::CaseInsensitive) == 0)) {
            while (rest.startsWith(u'/'))
                rest.remove(0, 1);
            rest = scheme + QStringLiteral("://") + rest;
        }
        if (rest.isEmpty()) {
            trace(label(1), origurl, result);
            return QString();
        }
        s = rest;
    }
    // 9: an absolute address. Only a real "http:", "https:" or "ftp:" scheme counts,
    // so a relative "http-guide.html" is resolved like any other relative path.
    if (isAbsoluteWebURL(s)) {
        result = url::resolveReference(QString(), collapseDoubledSlashes(s, urlsource));
        trace(label(4), origurl, result);
        return result;
    }
    // 10: "/~/x": the site root, as server-side frameworks write it.
    if (s.startsWith(QStringLiteral("/~/"))) {
        s.remove(0, 3);
        result = url::JoinURLPath(FCurrentRootURL, s);
        trace(label(5), origurl, result);
        return result;
    }
    // 11: an anchor left after the repairs above.
    if (s.startsWith(u'#')) {
        result = url::JoinURLPath(FCurrentRootURL, s);
        trace(label(6), origurl, result);
        return result;
    }
    // 12: "~x"
    if (s.startsWith(u'~')) {
        s.remove(0, 1);
        result = url::JoinURLPath(FCurrentRootURL, s);
        trace(label(7), origurl, result);
        return result;
    }
    // 13: a protocol-relative address takes the page's scheme.
    if (s.startsWith(QStringLiteral("//"))) {
        result = url::resolveReference(pageBase(), s);
        trace(kExitLabel, origurl, result);
        return result;
    }
    // 14: the site root.
    if (s == QStringLiteral("/")) {
        result = siteJoin(s);
        trace(label(8), origurl, result);
        return result;
    }
    // Another scheme ("tel:", "skype:", ...): passed on unchanged; it is never fetched.
    if (url::hasScheme(s)) {
        trace(kExitLabel, origurl, s);
        return s;
    }
    // 15 to 20: a relative reference, resolved against the page as RFC 3986 does.
    const QString P = FParsedURLProtocol.toUpper();
    const bool containsProtocol = !P.isEmpty() && s.toUpper().contains(P);
    QString lbl = kExitLabel;
    if (isPathStarter(s.at(0)) && !containsProtocol)
        lbl = label(9);
    else if (s.size() > 1 && s.at(0) == u'/' && isPathStarter(s.at(1)))
        lbl = containsProtocol ? label(12) : label(11);
    else if (s.size() > 2 && s.startsWith(QStringLiteral("./")) && isPathStarter(s.at(2)))
        lbl = label(13);
    else if (s.startsWith(QStringLiteral("../")))
        lbl = label(15);
    if (s.startsWith(u'/'))
        result = siteJoin(s);
    else
        result = url::resolveReference(pageBase(), s);
    trace(lbl, origurl, result);
    return result;
}

QString TURLPreparer::PrepareURLForAnalysis(const QString &URL) const
{
    if (URL.isEmpty())
        return QString();
    QString s = URL;
    s.replace(QStringLiteral("%25"), QStringLiteral("%"), Qt::CaseInsensitive);
    s.replace(QStringLiteral("%20"), QStringLiteral(" "), Qt::CaseInsensitive);
    s.replace(QStringLiteral("&amp;"), QStringLiteral("&"), Qt::CaseInsensitive);
    s.replace(QStringLiteral("%2B"), QStringLiteral("+"), Qt::CaseInsensitive);
    const qsizetype hash = s.indexOf(u'#');
    if (hash >= 0)
        s.truncate(hash);
    if (FStripOffParams) {
        const qsizetype q = s.indexOf(u'?');
        if (q >= 0)
            s.truncate(q);
    }
    // One key per address: scheme and host compare without case, a default port is
    // the same address as none.
    s = url::canonicalAuthority(s);
    if (OnTrace) {
        const QString head = QStringLiteral("PrepareURLForAnalysis Exit       - [") + QString::number(FThreadID);
        OnTrace(head + QStringLiteral("] - OrigURL    : ") + URL);
        OnTrace(head + QStringLiteral("] - ResultURL  : ") + s);
        OnTrace(head + QStringLiteral("] - CurrentURL : ") + FCurrentURL);
    }
    return s;
}

bool TURLPreparer::ValidURL(const QString &URL) const
{
    // Inline data is no address and not worth a log line; an address that merely
    // mentions "data:" in its query is judged like any other.
    const bool hasData = URL.trimmed().startsWith(QStringLiteral("DATA:"));
    bool valid = !URL.startsWith(u'+') && !hasData && URL != QStringLiteral("HTTP://")
                 && URL != QStringLiteral("HTTPS://");
    // Only web addresses with a host are fetched.
    if (valid) {
        const url::TURLParts p = url::splitURL(URL);
        const QString scheme = p.scheme.toUpper();
        valid = p.valid && !p.host.isEmpty()
                && (scheme == QStringLiteral("HTTP") || scheme == QStringLiteral("HTTPS"));
    }
    if (!valid && !hasData && OnValidationFailed)
        OnValidationFailed(QStringLiteral("CoreEngine Error - VALIDURL = FALSE - ") + URL);
    return valid;
}

} // namespace ovl
