/*
 * Turns the link texts of one page into URL records and page-to-URL link rows. BeginPage must come
 * first: it sets the root used to tell internal from external links and empties the page's
 * counters and link list. AddURLItem cuts up to six values out of a text by its kind, decodes,
 * filters, prepares and encodes them, and hands each to AddItemToDataBase. That method prepares
 * the URL again, counts it, applies the robots decision, finds or creates its record under the
 * dictionary's lock, and writes a placeholder row for new URLs and one parent row per URL per
 * page. ReleaseNewRecords then marks this worker's new records as waiting.
 */
#include "crawler/link_discovery.h"

#include "crawler/message_throttle.h"
#include "crawler/page_measure.h"
#include "crawler/robots.h"
#include "crawler/url_dictionary.h"
#include "crawler/url_normalise.h"

#include <algorithm>

namespace ovl {

namespace {

// The first occurrence of marker (any letter case) up to the next double quote.
QString extractBetween(const QString &text, const QString &marker)
{
    // The returned value starts right after the marker, so the marker must include the opening
    // quote: for `<a HREF="/x">` and `href="`, p is 3, q is 9, and the text up to the quote at 11
    // gives "/x".
    const qsizetype p = text.indexOf(marker, 0, Qt::CaseInsensitive);
    if (p < 0)
        return QString();
    const qsizetype q = p + marker.size();
    const qsizetype end = text.indexOf(u'"', q);
    // A value with no closing quote gives an empty result, so a cut-off attribute adds nothing.
    if (end < 0)
        return QString();
    return text.mid(q, end - q);
}

// The "data:" prefix is compared after cleanLinkValue and in any letter case.
bool isDataURL(const QString &value)
{
    return url::cleanLinkValue(value).startsWith(QLatin1String("data:"), Qt::CaseInsensitive);
}

// Values that are scripts, inline data, mail addresses or template leftovers, not
// addresses of pages.
bool notAnAddress(const QString &value)
{
    // Upper-cased once, so the prefixes below, written in capitals, match any letter case.
    const QString v = url::cleanLinkValue(value).toUpper();
    static const char *const schemes[] = {"JAVASCRIPT:", "DATA:", "MAILTO:",
                                          "&#109;&#97;&#105;&#X6C;&#X74;&#111;&#58;"};
    for (const char *scheme : schemes)
        if (v.startsWith(QLatin1String(scheme)))
            return true;
    // Also rejects a value that holds "<SCRIPT" or "$(THIS)" anywhere, not only at its start.
    return v.contains(QLatin1String("<SCRIPT")) || v.contains(QLatin1String("$(THIS)"));
}

// Letters, digits, the URL separators and '%'; because '%' is allowed, existing escapes pass
// through without being escaped a second time.
bool allowedInURL(char16_t c)
{
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
        return true;
    switch (c) {
    case '-': case '.': case '_': case '~': case ':': case '/': case '?': case '#': case '[':
    case ']': case '@': case '!': case '$': case '&': case '\'': case '(': case ')': case '*':
    case '+': case ',': case ';': case '=': case '%':
        return true;
    default:
        return false;
    }
}

} // namespace

QString EncodeURL(const QString &original)
{
    bool plain = true;
    for (QChar c : original)
        if (!allowedInURL(c.unicode())) {
            plain = false;
            break;
        }
    if (plain)
        return original;
    // A host outside ASCII is asked for by its IDNA name, not with percent escapes.
    QString url = original;
    const url::TURLParts parts = url::splitURL(original);
    // The host is only rewritten when the URL splits and has a host; otherwise the whole text goes
    // through the escaping loop.
    if (parts.valid && !parts.host.isEmpty()) {
        const QString host = url::asciiHost(parts.host);
        if (host != parts.host) {
            url::TURLParts ascii = parts;
            ascii.host = host;
            // The URL is rebuilt from its origin plus path, query and fragment; whatever is still
            // not allowed there is escaped below.
            url = ascii.origin() + ascii.path + ascii.query + ascii.fragment;
        }
    }
    QString out;
    out.reserve(url.size() + 16);
    static const char hex[] = "0123456789ABCDEF";
    for (qsizetype i = 0; i < url.size(); ++i) {
        const QChar c = url[i];
        if (allowedInURL(c.unicode())) {
            out += c;
            continue;
        }
        // A surrogate pair is joined so toUtf8 sees one whole code point: 'é' gives bytes C3 A9
        // and so "%C3%A9", and a blank gives "%20".
        QString one = c;
        if (c.isHighSurrogate() && i + 1 < url.size())
            one += url[++i];
        for (unsigned char b : one.toUtf8()) {
            out += u'%';
            // High half-byte first, then low, in capital hex digits.
            out += QLatin1Char(hex[b >> 4]);
            out += QLatin1Char(hex[b & 15]);
        }
    }
    return out;
}

// Keeps references to the preparer and the store, so both must outlive this object.
TLinkDiscovery::TLinkDiscovery(const TLinkDiscoveryShared &shared, TURLPreparer &preparer, ILinkStore &store,
                               const QString &urlName, const QString &wwwURLName)
    : m_shared(shared),
      m_preparer(preparer),
      m_store(store)
{
    // Scheme and host alone would lose the start address's port: what is internal
    // is decided from the root URL (BeginPage).
    Q_UNUSED(urlName);
    Q_UNUSED(wwwURLName);
}

// A link is internal when it names the start address's host (with or without
// "www.") under the same scheme and port: a text prefix would count
// "http://host.evil.org" as part of "http://host", and ":9999" as the default port.
bool TLinkDiscovery::isInternal(const QString &url) const
{
    const url::TURLParts p = url::splitURL(url);
    return url::sameOrigin(p, m_root) || url::sameOrigin(p, m_wwwRoot);
}

void TLinkDiscovery::BeginPage(int currentID, int location, const QString &currentRootURL)
{
    m_currentID = currentID;
    m_location = location;
    // An empty root URL falls back to the preparer's FRootURL.
    const QString root = currentRootURL.isEmpty() ? m_preparer.FRootURL : currentRootURL;
    m_root = url::splitURL(root);
    m_wwwRoot = m_root;
    if (m_root.host.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
        m_wwwRoot.host = m_root.host.mid(4);
    else
        m_wwwRoot.host = QLatin1String("www.") + m_root.host;
    // The counters and LinkList belong to the current page, so links are only kept unique within
    // one page.
    CurrentInternalLinks = 0;
    CurrentExternalLinks = 0;
    LinkList.clear();
}

void TLinkDiscovery::AddURLItem(const QString &rawText, TLinkSource kind)
{
    // Every text counts as processed, including those the blocker or location 1 then turn away.
    if (m_shared.Progress)
        m_shared.Progress->Add(m_shared.Progress->FProcessed, 1);
    if (AddBlocker || m_location == 1)
        return;
    QString text = rawText;
    QString U = text.toUpper();
    if (U.contains(QLatin1String("HTTP:///")))
        text.replace(QLatin1String("///"), QLatin1String("//"), Qt::CaseInsensitive);
    if (text.toUpper().contains(QLatin1String("HTP:HTTP://")))
        text.replace(QLatin1String("HTP:HTTP://"), QLatin1String("http://"), Qt::CaseInsensitive);
    // Upper-cased again after the repairs, since the refresh case searches this copy.
    U = text.toUpper();

    // Slots by source: 0 href or refresh target, 1 src, 2 data-src, 3 data-href, 4 style-sheet
    // url(), 5 XML; the slot order is the order in which the values are added.
    QString values[6];
    switch (kind) {
    case lsLinkTag:
        values[0] = extractBetween(text, QStringLiteral("href=\""));
        break;
    case lsImgTag:
        values[1] = extractBetween(text, QStringLiteral("src=\""));
        values[2] = extractBetween(text, QStringLiteral("data-src=\""));
        values[3] = extractBetween(text, QStringLiteral("data-href=\""));
        break;
    case lsATag:
        values[0] = extractBetween(text, QStringLiteral("href=\""));
        values[2] = extractBetween(text, QStringLiteral("data-src=\""));
        values[3] = extractBetween(text, QStringLiteral("data-href=\""));
        break;
    case lsCSSUrl:
        values[4] = text;
        break;
    case lsXMLUrl:
        values[5] = text;
        break;
    case lsRefreshTag: {
        // The target is everything after "URL=" in any case, e.g. "0; url=/next" gives "/next".
        const qsizetype p = U.indexOf(QLatin1String("URL="));
        if (p >= 0)
            values[0] = text.mid(p + 4);
        break;
    }
    }
    for (std::size_t k = 0; k < std::size(values); ++k) {
        QString &slot = values[k];
        if (slot.isEmpty())
            continue;
        // Browsers read an attribute's character references before they resolve the
        // address ("/p?a=1&#038;b=2" asks for "/p?a=1&b=2"); a style sheet's url()
        // has none.
        if (k != 4)
            slot = url::decodeCharacterReferences(slot);
        // The address itself decides, not the rest of the tag: a title or visible
        // text that mentions "mailto:" does not cost the page its link.
        if (notAnAddress(slot)) {
            slot.clear();
            continue;
        }
        // PrepareURL also gets the whole repaired tag; an empty result drops the slot, and data:
        // URLs are not percent-encoded.
        slot = m_preparer.PrepareURL(slot, text);
        if (!slot.isEmpty() && !isDataURL(slot))
            slot = EncodeURL(slot);
    }
    // When two attributes lead to the same URL, the second call stops at the LinkList check and
    // writes no second parent row.
    for (const QString &slot : values)
        if (!slot.isEmpty())
            AddItemToDataBase(slot, text);
}

void TLinkDiscovery::AddItemToDataBase(const QString &currentURL, const QString &linkSource)
{
    // A missing URL or link text is reported as error 100030, with the URL.
    if (currentURL.isEmpty() || linkSource.isEmpty()) {
        if (m_shared.OnError)
            m_shared.OnError(100030, QString(), currentURL);
        return;
    }
    // A URL that preparation for analysis empties is dropped silently and not counted.
    const QString url = m_preparer.PrepareURLForAnalysis(currentURL);
    if (url.isEmpty())
        return;
    // Links are counted before the robots check, so the counts include URLs that the rules keep
    // out.
    if (isInternal(url))
        ++CurrentInternalLinks;
    else
        ++CurrentExternalLinks;

    if ((m_shared.UseRobotsExcludeList || m_shared.UseRobotsIncludeList) && m_shared.Robots) {
        const TRobotsDecision d =
            m_shared.Robots->Decide(url, m_shared.UseRobotsExcludeList, m_shared.UseRobotsIncludeList);
        if (d.RecordExcluded && m_shared.RecordExcludedURL)
            m_shared.RecordExcludedURL(url);
        if (d.RecordIncluded && m_shared.RecordIncludedURL)
            m_shared.RecordIncludedURL(url);
        // A rejected URL still posts a progress message, but gets no record and no link row.
        if (!d.Passes()) {
            if (m_shared.ProgressMessages)
                m_shared.ProgressMessages->Post();
            return;
        }
    }
    if (m_shared.ProgressMessages)
        m_shared.ProgressMessages->Post();

    int id = 0;
    TURLNodeTreeData *added = nullptr;
    {
        // Only the look-up and the new record under the dictionary's lock: the record
        // gets its row ID here, and the row itself is written outside the lock.
        TResultURLDictionary &dict = *m_shared.Dictionary;
        std::lock_guard guard(dict.Lock());
        if (TURLNodeTreeData *known = dict.Find(url)) {
            // A known record supplies its row ID, or 0 when its DataSetID is not yet positive.
            id = known->DataSetID > 0 ? known->DataSetID : 0;
        } else {
            auto record = std::make_unique<TURLNodeTreeData>();
            record->URL = url;
            record->URLStatus = usNotAnalysed;
            record->URLFailureStatus = ufsNotAnalysed;
            record->URLHttpStatus = -1;
            record->URLRetryCount = 0;
            // The ID is taken under the same lock as the Find, so a URL reached by two workers at
            // once gets only one record.
            record->DataSetID = dict.NextDataSetID();
            id = record->DataSetID;
            // Not queued yet: the record is kept in m_newRecords until ReleaseNewRecords.
            added = dict.Add(std::move(record), /*queue=*/false);
            m_shared.Progress->Add(m_shared.Progress->FAdded, 1);
        }
    }
    if (added) {
        m_newRecords.push_back(added);
        // A failed placeholder insert is reported as 100010, but the record stays in the
        // dictionary and in m_newRecords.
        try {
            m_store.InsertPlaceholderRow(id, url);
        } catch (const std::exception &e) {
            if (m_shared.OnError)
                m_shared.OnError(100010, QString::fromUtf8(e.what()), url);
        }
        if (m_shared.AddItemMessages)
            m_shared.AddItemMessages->Post(reinterpret_cast<LPARAM>(added));
    }

    // The key for ID 42 is "42#|LS|#"; LinkList stays sorted case-insensitively, so a binary
    // search finds the place to insert.
    const QString key = QString::number(id) + QLatin1String("#|LS|#");
    auto less = [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; };
    auto it = std::lower_bound(LinkList.begin(), LinkList.end(), key, less);
    if (it != LinkList.end() && it->compare(key, Qt::CaseInsensitive) == 0)
        return;
    LinkList.insert(it, key);
    try {
        // On failure (error 100020) the key stays in LinkList, so the row is not tried again for
        // this page.
        m_store.InsertParentRowOf(m_currentID, id, url);
    } catch (const std::exception &e) {
        if (m_shared.OnError)
            m_shared.OnError(100020, QString::fromUtf8(e.what()), url);
    }
}

void TLinkDiscovery::ReleaseNewRecords()
{
    if (m_newRecords.empty())
        return;
    TResultURLDictionary &dict = *m_shared.Dictionary;
    // The marking happens under the dictionary's lock; only records still not analysed are marked
    // waiting, and the list is emptied either way.
    std::lock_guard guard(dict.Lock());
    for (TURLNodeTreeData *r : m_newRecords)
        if (r->URLStatus == usNotAnalysed)
            dict.MarkWaiting(r);
    m_newRecords.clear();
}

} // namespace ovl
