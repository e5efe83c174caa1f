/*
 * Measures one crawled page and adds the results to crawl-wide counters. AnalysePage runs an
 * Analysis object that picks the parser's XML, HTML or CSS reader by MIME type and URL depth,
 * hands found links to the host and fills TPageMeasures from the parsed tag lists. Between passes
 * it reports progress and returns false as soon as the host says it is terminated. AddPageCounters
 * adds one page's measures, parser counts and link figures into TGlobalAnalysisCounters, and
 * AddFinalCounters adds status-class, location and file-type counts. The pagetext helpers split
 * comma lists, match keywords and keep lists sorted without regard to case.
 */
#include "crawler/page_measure.h"

#include "crawler/crawl_run_settings.h"
#include "parser/parser32.h"

#include <algorithm>

namespace ovl {

namespace pagetext {

namespace {

// Splits on commas and line breaks, skipping leading blanks of each item but keeping inner and
// trailing ones; empty items are dropped. A quoted run is copied whole, commas included, up to its
// matching quote, or to the end when unclosed. Example: a, "b,c" ,d gives a, "b,c" with its
// trailing space, and d.
QStringList splitCommaItems(const QString &text)
{
    QStringList items;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        while (i < n && (text[i] == u' ' || text[i] == u'\r' || text[i] == u'\n' || text[i] == u'\t'))
            ++i;
        QString item;
        // A tab ends nothing here; only comma, CR and LF separate items.
        while (i < n && text[i] != u',' && text[i] != u'\r' && text[i] != u'\n') {
            const QChar c = text[i];
            if (c == u'"' || c == u'\'') {
                const qsizetype close = text.indexOf(c, i + 1);
                const qsizetype end = close < 0 ? n : close + 1;
                item += QStringView(text).mid(i, end - i);
                i = end;
                continue;
            }
            item += c;
            ++i;
        }
        if (!item.isEmpty())
            items << item;
        if (i < n)
            ++i; // the separator
    }
    return items;
}

} // namespace

int CountListItems(const QString &text)
{
    // -1 tells an empty text apart from a text with no items: " , " gives 0.
    if (text.isEmpty())
        return -1;
    return int(splitCommaItems(text).size());
}

int FindKeywordsInText(const QString &keywords, const QString &text, QString &foundText)
{
    // Returns -1 when either side is empty, leaving foundText untouched. Otherwise it returns how
    // many list items occur in text; each item counts once, however often it appears. Example:
    // keywords "Red, red, blue" against "Red and red" give 2 and foundText "Red#|TCS|#2#|TS|#",
    // because found entries merge without regard to case.
    if (keywords.isEmpty() || text.isEmpty())
        return -1;
    foundText.clear();
    QStringList found;
    std::vector<int> counts;
    int hits = 0;
    for (const QString &item : splitCommaItems(keywords)) {
        // The untrimmed item is searched case-sensitively, so a trailing blank kept by the split
        // must also be in the text.
        if (!text.contains(item, Qt::CaseSensitive))
            continue;
        ++hits;
        const QString trimmed = item.trimmed();
        qsizetype at = -1;
        for (qsizetype k = 0; k < found.size(); ++k)
            if (found[k].compare(item, Qt::CaseInsensitive) == 0 ||
                found[k].compare(trimmed, Qt::CaseInsensitive) == 0) {
                at = k;
                break;
            }
        if (at < 0) {
            found << trimmed;
            counts.push_back(1);
        } else {
            ++counts[size_t(at)];
        }
    }
    for (qsizetype k = 0; k < found.size(); ++k)
        foundText += found[k] + QLatin1String("#|TCS|#") + QString::number(counts[size_t(k)]) +
                     QLatin1String("#|TS|#");
    return hits;
}

int CountSubstring(const QString &pattern, const QString &text)
{
    // Unlike the helpers above, empty input gives 0, not -1.
    if (pattern.isEmpty() || text.isEmpty())
        return 0;
    int count = 0;
    qsizetype from = 0;
    // Matches never overlap: "aa" in "aaaa" counts 2.
    while ((from = text.indexOf(pattern, from, Qt::CaseSensitive)) >= 0) {
        ++count;
        from += pattern.size();
    }
    return count;
}

// Every entry, the last included, is followed by CRLF; an empty list gives an empty string.
QString ListText(const QStringList &list)
{
    QString s;
    for (const QString &e : list) {
        s += e;
        s += QLatin1String("\r\n");
    }
    return s;
}

void InsertSorted(QStringList &list, const QString &entry)
{
    // upper_bound keeps the list ordered without regard to case, as long as it already was. An
    // equal entry goes after existing ones, so duplicates keep arrival order.
    auto it = std::upper_bound(list.begin(), list.end(), entry, [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    list.insert(it, entry);
}

} // namespace pagetext

namespace {

// How often the upper-cased source opens the tag named by entry ("<P " or "<P"): with
// or without attributes, never counting a longer name ("<PRE" is no "<P").
int countTagOpenings(const QString &entry, const QString &upperSource)
{
    // Trimming turns "<P " into "<P"; a name shorter than two characters counts nothing.
    const QString name = entry.trimmed().toUpper();
    if (name.size() < 2)
        return 0;
    int n = 0;
    for (qsizetype at = upperSource.indexOf(name); at >= 0; at = upperSource.indexOf(name, at + name.size())) {
        const qsizetype after = at + name.size();
        // A match ending the source counts, having no following character to check.
        if (after >= upperSource.size()) {
            ++n;
            break;
        }
        const QChar c = upperSource.at(after);
        // "<P>", "<P class" and "<P/" count; "<PRE" and "<PARAM" do not.
        if (c.isSpace() || c == u'>' || c == u'/')
            ++n;
    }
    return n;
}

const QString kJoin = QStringLiteral("\n\r"); // joins repeated tags: line feed, carriage return

// The first value is taken as is and later ones follow kJoin: "a" then "b" gives "a\n\rb". An
// empty first value leaves target empty, so the next value replaces it without a separator.
void joinInto(QString &target, const QString &value)
{
    if (target.isEmpty())
        target = value;
    else
        target += kJoin + value;
}

bool containsCI(const QString &s, const char *what)
{
    return s.contains(QLatin1String(what), Qt::CaseInsensitive);
}

// The level of a heading element: 1..6 for H1..H6, 0 for H, -1 for none.
int headingLevel(const QString &tagName)
{
    // Tested by containment from level 1 up, so the first level whose "H<n>" appears anywhere in
    // the name wins.
    for (int l = 1; l <= 6; ++l)
        if (tagName.contains(QStringLiteral("H%1").arg(l), Qt::CaseInsensitive))
            return l;
    // Only a name equal to "H" gives 0.
    if (tagName.toUpper() == QLatin1String("H"))
        return 0;
    return -1;
}

// Binds one page's input, settings, parser, host and output for a single run. AnalysePage builds
// one per call. The parser's counters (StyleCount, KeywordsOccCount) and the output are written as
// the passes go.
class Analysis
{
public:
    Analysis(const TPageInput &page, const TCrawlRunSettings &s, TParser32 &p, IPageAnalysisHost &h,
             TPageMeasures &m)
        : page(page), s(s), p(p), host(h), m(m)
    {
    }

    bool run();

private:
    // Termination is checked before progress is reported; a negative progress only checks.
    bool checkPoint(int progress)
    {
        if (host.Terminated())
            return false;
        if (progress >= 0)
            host.SetProgress(progress);
        return true;
    }
    bool htmlPath();
    bool aPass();
    bool imgPass();
    bool headingPass();
    bool metaPass();
    bool linkPass();
    void majorTags();
    void lengths();
    void htmlTagUse();
    void cssTagUse();
    bool keywordUse();

    const TPageInput &page;
    const TCrawlRunSettings &s;
    TParser32 &p;
    IPageAnalysisHost &host;
    TPageMeasures &m;
    // Upper-cased page copy, filled in htmlPath only for the tag counts and emptied right after
    // them.
    QString upperSource;
};

// Returns true when the page is skipped or fully measured, and false only when the host terminated
// mid-way. m.Completed is set only on the full path.
bool Analysis::run()
{
    const QString &mime = page.MimeType;
    // A page whose MIME names none of css, html, xml or php is left untouched, with Completed
    // unset.
    if (!containsCI(mime, "css") && !containsCI(mime, "html") && !containsCI(mime, "xml") &&
        !containsCI(mime, "php"))
        return true;
    // Pages deeper than MaxURLLevel, and SVG, are skipped the same way.
    if (s.MaxURLLevel < page.URLLevel || containsCI(mime, "svg"))
        return true;

    // Searched without regard to case in place: a lower-cased copy of a large page would
    // cost as much memory as the page, for three ASCII markers.
    const QString &source = page.Source;
    bool xmlPath = false, htmlPathTaken = false;
    if (containsCI(mime, "html")) {
        // An HTML-typed page that opens with an XML declaration and has no doctype is read as XML
        // instead.
        if (source.startsWith(QLatin1String("<?xml"), Qt::CaseInsensitive) &&
            !source.contains(QLatin1String("<!doctype"), Qt::CaseInsensitive))
            xmlPath = true;
        else
            htmlPathTaken = true;
    } else if (containsCI(mime, "xml") || source.contains(QLatin1String("<?xml"), Qt::CaseInsensitive)) {
        xmlPath = true;
    }

    if (xmlPath) {
        if (s.DetectXMLFiles) {
            host.SetProgress(30);
            p.ParseXML(page.Source);
            host.SetProgress(50);
            // The loop stops early on termination, but run carries on; the checkPoint below then
            // returns false.
            if (p.ParserResultStatus == prOK)
                for (qsizetype i = 0; i < p.XMLUrlList.Count() && !host.Terminated(); ++i)
                    host.AddURLItem(p.XMLUrlList.Strings(i), lsXMLUrl);
            host.SetProgress(70);
        }
    } else if (htmlPathTaken) {
        if (!htmlPath())
            return false;
    }

    // Checked apart from the XML/HTML choice, so CSS parsing runs whenever the MIME names css.
    if (containsCI(mime, "css")) {
        host.SetProgress(30);
        p.ParseCSS(page.Source);
        host.SetProgress(50);
        if (p.ParserResultStatus == prOK)
            for (qsizetype i = 0; i < p.CSSUrlList.Count() && !host.Terminated(); ++i)
                host.AddURLItem(p.CSSUrlList.Strings(i), lsCSSUrl);
        host.SetProgress(70);
    }
    if (!checkPoint(80))
        return false;
    // CSS pages never feed the page counters; every other page that gets this far does.
    m.PageCountersDue = !containsCI(mime, "css");
    host.SetProgress(85);
    m.Completed = true;
    return true;
}

bool Analysis::htmlPath()
{
    p.ParseHTML(page.Source);
    host.SetProgress(20);
    // A parse failure still returns true, so run goes on and marks the page Completed with no tag
    // measures.
    if (p.ParserResultStatus != prOK)
        return true;
    // Each pass returns false on termination; the order matters because lengths needs majorTags
    // and metaPass, and keywordUse needs headingPass's HTagList.
    if (!aPass() || !checkPoint(25))
        return false;
    if (!imgPass() || !checkPoint(30))
        return false;
    if (!headingPass() || !checkPoint(35))
        return false;
    if (!metaPass() || !checkPoint(40))
        return false;
    if (!linkPass() || !checkPoint(45))
        return false;
    majorTags();
    if (!checkPoint(50))
        return false;
    lengths();
    if (!checkPoint(55))
        return false;
    // The upper-cased copy is as large as the page: made only when a tag count needs it,
    // and let go as soon as they are done.
    if (s.OvelmarkMode && ((s.HTMLTagAnalysis && !s.HTMLTagList.isEmpty()) ||
                           (s.CSSTagAnalysis && !s.CSSTagList.isEmpty())))
        upperSource = page.Source.toUpper();
    htmlTagUse();
    if (!checkPoint(60))
        return false;
    cssTagUse();
    upperSource = QString();
    if (!checkPoint(65))
        return false;
    if (!keywordUse())
        return false;
    if (!checkPoint(70))
        return false;
    // Share counts come from outside services that a crawl of this build does not ask.
    host.SetProgress(70);
    return checkPoint(75);
}

bool Analysis::aPass()
{
    // Every A tag goes to the host as a link. Rows, and the style tally, happen only in
    // OvelmarkMode with SaveExtATagInfoInDB, because the continue skips the attribute loop.
    const bool rows = s.OvelmarkMode && s.SaveExtATagInfoInDB;
    for (const auto &e : p.ParsedATagList) {
        if (host.Terminated())
            return false;
        host.AddURLItem(e->TagOrig, lsATag);
        if (!rows)
            continue;
        TATagRow r;
        for (const TAttributeItem &a : e->Attrs) {
            // Keys are compared exactly; a repeated attribute keeps its last value.
            if (a.Key == u"title") r.Title = a.Value;
            else if (a.Key == u"lang") r.Lang = a.Value;
            else if (a.Key == u"hreflang") r.HrefLang = a.Value;
            else if (a.Key == u"rel") r.Rel = a.Value;
            else if (a.Key == u"target") r.Target = a.Value;
            else if (a.Key == u"href") r.Href = a.Value;
            else if (a.Key == u"type") r.Type = a.Value;
            else if (a.Key == u"style") ++p.StyleCount;
        }
        r.Source = e->TagOrig;
        r.Content = TParser32::VisibleText(e->TagContent);
        m.ARows.push_back(std::move(r));
    }
    return true;
}

bool Analysis::imgPass()
{
    // As in aPass, the alt/title measures below are only taken when rows are kept; otherwise every
    // image counter stays 0.
    const bool rows = s.OvelmarkMode && s.SaveExtImageInfoInDB;
    for (const auto &e : p.ParsedIMGTagList) {
        if (host.Terminated())
            return false;
        host.AddURLItem(e->TagOrig, lsImgTag);
        if (!rows)
            continue;
        TIMGTagRow r;
        for (const TAttributeItem &a : e->Attrs) {
            if (a.Key == u"alt") r.Alt = a.Value;
            else if (a.Key == u"title") r.Title = a.Value;
            else if (a.Key == u"src") r.Src = a.Value;
            else if (a.Key == u"width") r.Width = a.Value;
            else if (a.Key == u"height") r.Height = a.Value;
            else if (a.Key == u"lang") r.Lang = a.Value;
            else if (a.Key == u"style") ++p.StyleCount;
        }
        // Lengths are in UTF-16 units. Min and max bounds are checked only for attributes that are
        // present.
        const int A = int(r.Alt.size()), T = int(r.Title.size());
        if (A < 1) {
            ++m.ImgWithoutAlt;
        } else {
            ++m.ImgWithAlt;
            if (A < s.ImageAltTagMinLength) ++m.ImgTooShortAlt;
            if (A > s.ImageAltTagMaxLength) ++m.ImgTooLongAlt;
        }
        if (T < 1) {
            ++m.ImgWithoutTitle;
        } else {
            ++m.ImgWithTitle;
            if (T < s.ImageTitleTagMinLength) ++m.ImgTooShortTitle;
            if (T > s.ImageTitleTagMaxLength) ++m.ImgTooLongTitle;
        }
        const QString lower = e->TagOrig.toLower();
        // Both values must be non-empty and both "alt=" and "title=" must appear in the
        // lower-cased markup. The identical test below compares case-sensitively.
        if (A >= 1 && T >= 1 && lower.contains(QLatin1String("alt=")) && lower.contains(QLatin1String("title="))) {
            ++m.ImgWithAltAndTitle;
            if (r.Alt == r.Title)
                ++m.ImgIdenticalAltAndTitle;
        }
        // This test reads the raw markup case-sensitively, unlike the lower-cased test above.
        if (A < 1 && T < 1 && !e->TagOrig.contains(QLatin1String("alt=")) &&
            !e->TagOrig.contains(QLatin1String("title=")))
            ++m.ImgWithoutAltAndTitle;
        r.Source = e->TagOrig;
        r.TitleSize = T;
        r.AltSize = A;
        m.IMGRows.push_back(std::move(r));
    }
    return true;
}

bool Analysis::headingPass()
{
    // Outside OvelmarkMode with SaveExtHTagInfoInDB every heading measure, HTagList and HRows stay
    // empty.
    if (!(s.OvelmarkMode && s.SaveExtHTagInfoInDB))
        return true;
    // One list per level, 0 for H and 1..6 for H1..H6, matching headingLevel.
    QStringList seen[7];
    for (const auto &e : p.ParsedHTagList) {
        if (host.Terminated())
            return false;
        for (const TAttributeItem &a : e->Attrs)
            if (a.Key == u"style")
                ++p.StyleCount;
        const int level = headingLevel(e->TagName);
        // Measured and stored as the reader sees it, not as its markup.
        const QString text = TParser32::VisibleText(e->TagContent);
        const int L = int(text.size());
        // A name with no level (-1) skips the length and duplicate checks but still goes into
        // HTagList and HRows.
        if (level >= 0) {
            if (L < s.HeadingMinLength[level]) {
                ++m.TooShortHeadings[level];
                m.HasTooShortHeading[level] = true;
            }
            if (L > s.HeadingMaxLength[level]) {
                ++m.TooLongHeadings[level];
                m.HasTooLongHeading[level] = true;
            }
            // Duplicates are per level and ignore case: "Intro" and "INTRO" as two H2 set
            // DuplicateHeading[2].
            const bool dup = std::any_of(seen[level].begin(), seen[level].end(), [&](const QString &t) {
                return t.compare(text, Qt::CaseInsensitive) == 0;
            });
            if (dup)
                m.DuplicateHeading[level] = true;
            else
                seen[level] << text;
        }
        // HTagList feeds keywordUse, which searches the headings as one CRLF-joined text.
        if (!text.isEmpty())
            pagetext::InsertSorted(m.HTagList, text);
        m.HRows.push_back({e->TagName, text, e->TagOrig, L});
    }
    return true;
}

bool Analysis::metaPass()
{
    const bool rows = s.OvelmarkMode && s.SaveExtMETATagInfoInDB;
    for (const auto &e : p.ParsedMETATagList) {
        if (host.Terminated())
            return false;
        QString name, content;
        for (const TAttributeItem &a : e->Attrs) {
            // name comes from name or http-equiv, whichever is last. property and charset force a
            // fixed name and take their own value as content.
            if (a.Key == u"name") name = a.Value;
            else if (a.Key == u"content") content = a.Value;
            else if (a.Key == u"http-equiv") name = a.Value;
            else if (a.Key == u"style") ++p.StyleCount;
            else if (a.Key == u"property") { name = QStringLiteral("property"); content = a.Value; }
            else if (a.Key == u"charset") { name = QStringLiteral("charset"); content = a.Value; }
        }
        // Names match exactly and case-sensitively, so "Keywords" is not recognised. Repeated
        // keywords or description tags are joined and tallied on the parser.
        if (name == u"keywords") {
            ++p.KeywordsOccCount;
            joinInto(m.TagKeywords, content);
        } else if (name == u"description") {
            ++p.DescriptionOccCount;
            joinInto(m.TagDescription, content);
        } else if (name == u"refresh") {
            // The refresh content is also offered to the host as a link; a later refresh tag
            // replaces the stored one.
            m.RefreshTag = content;
            host.AddURLItem(m.RefreshTag, lsRefreshTag);
        } else if (name == u"robots") m.RobotsTag = content;
        else if (name == u"expires") m.ExpiresTag = content;
        else if (name == u"revisit-after") m.RevisitTag = content;
        else if (name == u"abstract") m.AbstractTag = content;
        else if (name == u"googlebot") m.GoogleBotTag = content;
        // Rows keep every META, even ones with no recognised name.
        if (rows)
            m.MetaRows.push_back({e->TagOrig, name, content});
    }
    return true;
}

bool Analysis::linkPass()
{
    const bool rows = s.OvelmarkMode && s.SaveExtLinkTagInfoInDB;
    for (const auto &e : p.ParsedLinkTagList) {
        if (host.Terminated())
            return false;
        host.AddURLItem(e->TagOrig, lsLinkTag);
        // Unlike the other passes, attributes are read for every link, so alternate and canonical
        // lists fill whether or not rows are kept.
        TLinkTagRow r;
        for (const TAttributeItem &a : e->Attrs) {
            if (a.Key == u"href") r.Href = a.Value;
            else if (a.Key == u"hreflang") r.HrefLang = a.Value;
            else if (a.Key == u"rel") r.Rel = a.Value;
            else if (a.Key == u"target") r.Target = a.Value;
            else if (a.Key == u"type") r.Type = a.Value;
            else if (a.Key == u"style") ++p.StyleCount;
        }
        // rel must match exactly. Each href gets kJoin appended, and AddPageCounters only tests
        // these lists for emptiness.
        if (r.Rel == u"alternate")
            m.AlternateList << r.Href + kJoin;
        else if (r.Rel == u"canonical")
            m.CanonicalList << r.Href + kJoin;
        if (rows) {
            r.Source = e->TagOrig;
            m.LinkRows.push_back(std::move(r));
        }
    }
    return true;
}

void Analysis::majorTags()
{
    for (const auto &e : p.ParsedMajorTagsList) {
        // doctype and base keep raw content; the title keeps only its visible text.
        if (e->TagName == u"doctype")
            joinInto(m.TagDocType, e->TagContent);
        else if (e->TagName == u"base")
            joinInto(m.TagBase, e->TagContent);
        else if (e->TagName == u"title")
            joinInto(m.TagTitle, TParser32::VisibleText(e->TagContent));
    }
}

void Analysis::lengths()
{
    // Runs after majorTags and metaPass, which fill these fields. KeywordsCount is -1 when there
    // is no keywords tag.
    m.TitleLength = m.TagTitle.size();
    m.KeywordsLength = m.TagKeywords.size();
    m.KeywordsCount = pagetext::CountListItems(m.TagKeywords);
    m.DescriptionLength = m.TagDescription.size();
}

void Analysis::htmlTagUse()
{
    if (!s.OvelmarkMode || s.HTMLTagList.isEmpty() || !s.HTMLTagAnalysis || upperSource.isEmpty())
        return;
    for (const QString &t : s.HTMLTagList) {
        const int n = countTagOpenings(t, upperSource);
        if (n > 0)
            pagetext::InsertSorted(m.HTMLTagList, QString::number(n) + QLatin1String("#|DTCS|#") + t +
                                                      QLatin1String(">#|DTS|#"));
    }
}

void Analysis::cssTagUse()
{
    if (!s.OvelmarkMode || s.CSSTagList.isEmpty() || !s.CSSTagAnalysis || upperSource.isEmpty())
        return;
    for (const QString &t : s.CSSTagList) {
        // A plain substring count on upper-cased text, with none of the name-boundary check used
        // for HTML tags.
        const int n = pagetext::CountSubstring(t.toUpper(), upperSource);
        if (n > 0)
            pagetext::InsertSorted(m.CSSTagList,
                                   QString::number(n) + QLatin1String("#|DTCS|#") + t + QLatin1String("#|DTS|#"));
    }
}

bool Analysis::keywordUse()
{
    if (!s.OvelmarkMode)
        return true;
    // Each result is -1 when the page has no keywords tag or the target is empty, for example a
    // page with no headings kept.
    m.KeywordsInTitleTag = pagetext::FindKeywordsInText(m.TagKeywords, m.TagTitle, m.KeywordsInTitleTagString);
    if (host.Terminated())
        return false;
    m.KeywordsInDescriptionTag =
        pagetext::FindKeywordsInText(m.TagKeywords, m.TagDescription, m.KeywordsInDescriptionTagString);
    if (host.Terminated())
        return false;
    m.KeywordsInHTags =
        pagetext::FindKeywordsInText(m.TagKeywords, pagetext::ListText(m.HTagList), m.KeywordsInHTagsString);
    if (host.Terminated())
        return false;
    m.KeywordsInContent =
        pagetext::FindKeywordsInText(m.TagKeywords, pagetext::ListText(p.Content), m.KeywordsInContentString);
    return !host.Terminated();
}

// "index" (or "follow") counts when its first occurrence starts the tag or its
// second character, or follows a character that is no ASCII letter.
bool robotsWord(const QString &tag, const char *word)
{
    // Only the first, case-sensitive occurrence is judged. In "noindex, follow" the "index" at 2
    // follows the letter 'o' and does not count, while "follow" follows a space and does.
    const qsizetype at = tag.indexOf(QLatin1String(word), 0, Qt::CaseSensitive);
    if (at < 0)
        return false;
    if (at <= 1)
        return true;
    const QChar before = tag[at - 1];
    const bool letter = (before >= u'A' && before <= u'Z') || (before >= u'a' && before <= u'z');
    return !letter;
}

// Pointers to counter fields let one countRobots serve both the robots and googlebot families;
// noimageindex and noimageclick may be null to skip those words.
struct RobotsCounters
{
    using Field = qint64 TGlobalAnalysisCounters::*;
    Field without, with, index, follow, noindex, nofollow, noarchive, nosnippet, noimageindex,
        noimageclick, none, unavailable, noodp;
};

void countRobots(TGlobalAnalysisCounters &g, const QString &tag, const RobotsCounters &c)
{
    // An empty tag adds only to the without counter.
    if (tag.isEmpty()) {
        ++(g.*c.without);
        return;
    }
    ++(g.*c.with);
    if (robotsWord(tag, "index")) ++(g.*c.index);
    if (robotsWord(tag, "follow")) ++(g.*c.follow);
    // Apart from index and follow, words are found as substrings without regard to case.
    auto has = [&](const char *w) { return tag.contains(QLatin1String(w), Qt::CaseInsensitive); };
    if (has("noindex")) ++(g.*c.noindex);
    if (has("nofollow")) ++(g.*c.nofollow);
    if (has("noarchive")) ++(g.*c.noarchive);
    if (has("nosnippet")) ++(g.*c.nosnippet);
    if (c.noimageindex && has("noimageindex")) ++(g.*c.noimageindex);
    if (c.noimageclick && has("noimageclick")) ++(g.*c.noimageclick);
    if (has("none")) ++(g.*c.none);
    if (has("unavailable_after")) ++(g.*c.unavailable);
    if (has("noodp")) ++(g.*c.noodp);
}

} // namespace

bool AnalysePage(const TPageInput &page, const TCrawlRunSettings &settings, TParser32 &parser,
                 IPageAnalysisHost &host, TPageMeasures &out)
{
    Analysis a(page, settings, parser, host, out);
    // Returns run's result: false only on termination.
    return a.run();
}

// Adds one page to the crawl totals. Page-level counters rise by 1 per page, while link, meta,
// image, style and word totals add the page's numbers.
void AddPageCounters(TGlobalAnalysisCounters &g, const TPageMeasures &m, const TParser32 &p,
                     const TPageCounterInput &in, const TCrawlRunSettings &s)
{
    using C = TGlobalAnalysisCounters;
    if (in.InternalLinks > 0 || in.ExternalLinks > 0) {
        ++g.FURLSWITHLINKS;
        if (in.InternalLinks > 0 && in.ExternalLinks > 0)
            ++g.FURLSWITHINTERNALANDEXTERNALLINKS;
    }
    if (in.InternalLinks > 0) {
        ++g.FURLSWITHINTERNALLINKS;
        g.FINTERNALLINKS += in.InternalLinks;
    }
    if (in.ExternalLinks > 0) {
        ++g.FURLSWITHEXTERNALLINKS;
        g.FEXTERNALLINKS += in.ExternalLinks;
    }
    // Link counts of zero or less on both sides make a page count as having no links.
    if (in.InternalLinks <= 0 && in.ExternalLinks <= 0)
        ++g.FURLSWITHOUTLINKS;
    if (!m.CanonicalList.isEmpty()) ++g.FCANONICALURLS; else ++g.FNOCANONICALURLS;
    if (p.MetaCount > 0) {
        ++g.FURLSWITHMETATAGS;
        g.FMETATAGS += p.MetaCount;
    } else {
        ++g.FURLSWITHOUTMETATAGS;
    }
    const QString content = pagetext::ListText(p.Content);
    bool hasContent = false;
    // Content counts only when some character lies above the space, so whitespace-only text is no
    // content.
    for (QChar c : content)
        if (c > u' ') { hasContent = true; break; }
    if (hasContent) ++g.FURLSWITHCONTENT; else ++g.FURLSWITHOUTCONTENT;
    if (p.IMGCount > 0) {
        g.FIMAGELINKS += p.IMGCount;
        // The stored total the dashboard and the reports show; it stayed 0 before.
        g.FIMGLINKS += p.IMGCount;
        ++g.FURLSWITHIMAGES;
    } else {
        ++g.FURLSWITHOUTIMAGES;
    }
    if (in.FaultyLinksInSource > 0) {
        ++g.FURLSWITHFAULTYLINKSINSOURCE;
        g.FFAULTYLINKSINSOURCE += in.FaultyLinksInSource;
    }
    if (p.StyleCount > 0) {
        ++g.FURLSWITHINLINECSS;
        g.FINLINECSS += p.StyleCount;
    }
    if (!m.ExpiresTag.isEmpty()) ++g.FURLSWITHEXPIRESTAG;
    if (!m.RevisitTag.isEmpty()) ++g.FURLSWITHREVISITAFTERTAG;
    if (!m.AbstractTag.isEmpty()) ++g.FURLSWITHABSTRACTTAG;
    if (!m.RefreshTag.isEmpty()) ++g.FURLSWITHREFRESHTAG;
    if (p.WordCount > 0) g.FWORDCOUNT += p.WordCount;
    if (p.CharCount > 0) g.FCHARCOUNT += p.CharCount;
    const qint64 differentWords = p.DifferentWordsList.Count();
    if (differentWords > 0) g.FDIFFERENTWORDCOUNT += differentWords;
    // A page counts as having shares when any one of the three counts is above 0.
    if (m.PinterestCount > 0 || m.LinkedInCount > 0 || m.GPlusCount > 0) ++g.FURLSWITHSOCIALSHARES;
    else ++g.FURLSWITHOUTSOCIALSHARES;
    if (m.PinterestCount > 0) ++g.FURLSWITHPINTERESTSHARES;
    if (m.LinkedInCount > 0) ++g.FURLSWITHLINKEDINSHARES;
    if (m.GPlusCount > 0) ++g.FURLSWITHGOOGLEPLUSSHARES;
    // Feed URLs are spotted by "=RSS", "=ATOM" or "=FEED" anywhere in the URL, ignoring case.
    if (containsCI(in.URL, "=RSS") || containsCI(in.URL, "=ATOM") || containsCI(in.URL, "=FEED"))
        ++g.FNEWSFEEDURLS;
    if (containsCI(in.RawHeader, "set-cookie:"))
        ++g.FURLSUSINGCOOKIES;

    countRobots(g, m.RobotsTag,
                {&C::FURLSWITHOUTROBOTSTAG, &C::FURLSWITHROBOTSTAG, &C::FURLSWITHROBOTSTAGINDEX,
                 &C::FURLSWITHROBOTSTAGFOLLOW, &C::FURLSWITHROBOTSTAGNOINDEX, &C::FURLSWITHROBOTSTAGNOFOLLOW,
                 &C::FURLSWITHROBOTSTAGNOARCHIVE, &C::FURLSWITHROBOTSTAGNOSNIPPET,
                 &C::FURLSWITHROBOTSTAGNOIMAGEINDEX, &C::FURLSWITHROBOTSTAGNOIMAGECLICK,
                 &C::FURLSWITHROBOTSTAGNONE, &C::FURLSWITHROBOTSTAGUNAVAILABLEAFTER, &C::FURLSWITHROBOTSTAGNOODP});
    countRobots(g, m.GoogleBotTag,
                {&C::FURLSWITHOUTGOOGLEBOTSTAG, &C::FURLSWITHGOOGLEBOTSTAG, &C::FURLSWITHGOOGLEBOTSTAGINDEX,
                 &C::FURLSWITHGOOGLEBOTSTAGFOLLOW, &C::FURLSWITHGOOGLEBOTSTAGNOINDEX,
                 &C::FURLSWITHGOOGLEBOTSTAGNOFOLLOW, &C::FURLSWITHGOOGLEBOTSTAGNOARCHIVE,
                 &C::FURLSWITHGOOGLEBOTSTAGNOSNIPPET, nullptr, nullptr, &C::FURLSWITHGOOGLEBOTSTAGNONE,
                 &C::FURLSWITHGOOGLEBOTSTAGUNAVAILABLEAFTER, &C::FURLSWITHGOOGLEBOTSTAGNOODP});

    // Length bounds are checked only when a title exists; the same holds for description and
    // keywords below.
    if (m.TagTitle.isEmpty()) {
        ++g.FURLSWITHOUTTITLETAG;
    } else {
        ++g.FURLSWITHTITLETAG;
        if (m.TitleLength < s.TitleTagMinLength) ++g.FURLSWITHTOSHORTTITLETAG;
        if (m.TitleLength > s.TitleTagMaxLength) ++g.FURLSWITHTOLONGTITLETAG;
    }
    if (m.TagDescription.isEmpty()) {
        ++g.FURLSWITHOUTDESCRIPTIONTAG;
    } else {
        ++g.FURLSWITHDESCRIPTIONTAG;
        if (m.DescriptionLength < s.DescriptionTagMinLength) ++g.FURLSWITHTOSHORTDESCRIPTIONTAG;
        if (m.DescriptionLength > s.DescriptionTagMaxLength) ++g.FURLSWITHTOLONGDESCRIPTIONTAG;
    }
    if (in.Redirected) ++g.FREDIRECTEDURLS;
    if (!m.AlternateList.isEmpty()) ++g.FURLSWITHALTERNATETAG;
    if (m.TagKeywords.isEmpty()) {
        ++g.FURLSWITHOUTKEYWORDSTAG;
    } else {
        ++g.FURLSWITHKEYWORDSTAG;
        if (m.KeywordsInContent > 0) ++g.FURLSWITHKEYWORDSINCONTENT;
        if (m.KeywordsInTitleTag > 0) ++g.FURLSWITHKEYWORDSINTITLETAG;
        if (m.KeywordsInDescriptionTag > 0) ++g.FURLSWITHKEYWORDSINDESCRIPTIONTAG;
        if (m.KeywordsInHTags > 0) ++g.FURLSWITHKEYWORDSINHTAGS;
        // KeywordsCount comes from CountListItems, so "a, b, c" counts 3.
        if (m.KeywordsCount < s.KeywordsMinCount) ++g.FURLSWITHLESSKEYWORDS;
        if (m.KeywordsCount > s.KeywordsMaxCount) ++g.FURLSWITHTOMUCHKEYWORDS;
        if (m.KeywordsLength < s.KeywordTagMinLength) ++g.FURLSWITHTOSHORTKEYWORDSTAG;
        if (m.KeywordsLength > s.KeywordTagMaxLength) ++g.FURLSWITHTOLONGKEYWORDSTAG;
    }

    // Heading families, per level H, H1 .. H6.
    static qint64 C::*const pagesWith[7] = {&C::FURLSWITHHTAG, &C::FURLSWITHH1TAG, &C::FURLSWITHH2TAG,
                                            &C::FURLSWITHH3TAG, &C::FURLSWITHH4TAG, &C::FURLSWITHH5TAG,
                                            &C::FURLSWITHH6TAG};
    static qint64 C::*const pagesWithout[7] = {&C::FURLSWITHOUTHTAG, &C::FURLSWITHOUTH1TAG,
                                               &C::FURLSWITHOUTH2TAG, &C::FURLSWITHOUTH3TAG,
                                               &C::FURLSWITHOUTH4TAG, &C::FURLSWITHOUTH5TAG,
                                               &C::FURLSWITHOUTH6TAG};
    static qint64 C::*const totals[7] = {&C::FHTAGS, &C::FH1TAGS, &C::FH2TAGS, &C::FH3TAGS,
                                         &C::FH4TAGS, &C::FH5TAGS, &C::FH6TAGS};
    static qint64 C::*const duplicates[7] = {
        &C::FURLSWITHDUPLICATEHTAG, &C::FURLSWITHDUPLICATEH1TAG, &C::FURLSWITHDUPLICATEH2TAG,
        &C::FURLSWITHDUPLICATEH3TAG, &C::FURLSWITHDUPLICATEH4TAG, &C::FURLSWITHDUPLICATEH5TAG,
        &C::FURLSWITHDUPLICATEH6TAG};
    // Index 0 is plain H and 1..6 are H1..H6, matching every table above and the per-level arrays
    // in the measures.
    const qint64 levelCounts[7] = {p.HCount, p.H1Count, p.H2Count, p.H3Count, p.H4Count, p.H5Count, p.H6Count};
    // With no headings at all, every level's without counter rises and no duplicate counter is
    // touched.
    if (p.HTotal > 0) {
        ++g.FURLSWITHHTAGS;
        for (int l = 0; l < 7; ++l) {
            if (levelCounts[l] > 0) {
                ++(g.*pagesWith[l]);
                g.*totals[l] += levelCounts[l];
            } else {
                ++(g.*pagesWithout[l]);
            }
        }
        bool any = false;
        for (int l = 0; l < 7; ++l)
            if (m.DuplicateHeading[l]) {
                ++(g.*duplicates[l]);
                any = true;
            }
        if (any)
            ++g.FURLSWITHDUPLICATEHTAGS;
    } else {
        ++g.FURLSWITHOUTHTAGS;
        for (int l = 0; l < 7; ++l)
            ++(g.*pagesWithout[l]);
    }

    // These add per-page tallies from imgPass, which are 0 when image rows were not kept.
    g.FIMAGELINKSWITHIDENTICALALTANDTITLETAG += m.ImgIdenticalAltAndTitle;
    g.FIMAGELINKSWITHOUTALTANDTITLETAG += m.ImgWithoutAltAndTitle;
    g.FIMAGELINKSWITHALTANDTITLETAG += m.ImgWithAltAndTitle;
    g.FIMAGELINKSWITHALTTAG += m.ImgWithAlt;
    g.FIMAGELINKSWITHOUTALTTAG += m.ImgWithoutAlt;
    g.FIMAGELINKSWITHTOSHORTALTTAG += m.ImgTooShortAlt;
    g.FIMAGELINKSWITHTOLONGALTTAG += m.ImgTooLongAlt;
    g.FIMAGELINKSWITHTITLETAG += m.ImgWithTitle;
    g.FIMAGELINKSWITHOUTTITLETAG += m.ImgWithoutTitle;
    g.FIMAGELINKSWITHTOSHORTTITLETAG += m.ImgTooShortTitle;
    g.FIMAGELINKSWITHTOLONGTITLETAG += m.ImgTooLongTitle;

    static qint64 C::*const urlsTooShort[7] = {
        &C::FURLSWITHTOSHORTHTAG, &C::FURLSWITHTOSHORTH1TAG, &C::FURLSWITHTOSHORTH2TAG,
        &C::FURLSWITHTOSHORTH3TAG, &C::FURLSWITHTOSHORTH4TAG, &C::FURLSWITHTOSHORTH5TAG,
        &C::FURLSWITHTOSHORTH6TAG};
    static qint64 C::*const urlsTooLong[7] = {
        &C::FURLSWITHTOLONGHTAG, &C::FURLSWITHTOLONGH1TAG, &C::FURLSWITHTOLONGH2TAG,
        &C::FURLSWITHTOLONGH3TAG, &C::FURLSWITHTOLONGH4TAG, &C::FURLSWITHTOLONGH5TAG,
        &C::FURLSWITHTOLONGH6TAG};
    static qint64 C::*const tooShort[7] = {&C::FTOSHORTHTAGS, &C::FTOSHORTH1TAGS, &C::FTOSHORTH2TAGS,
                                           &C::FTOSHORTH3TAGS, &C::FTOSHORTH4TAGS, &C::FTOSHORTH5TAGS,
                                           &C::FTOSHORTH6TAGS};
    static qint64 C::*const tooLong[7] = {&C::FTOLONGHTAGS, &C::FTOLONGH1TAGS, &C::FTOLONGH2TAGS,
                                          &C::FTOLONGH3TAGS, &C::FTOLONGH4TAGS, &C::FTOLONGH5TAGS,
                                          &C::FTOLONGH6TAGS};
    for (int l = 0; l < 7; ++l) {
        // Each flag adds 1 per page, while the heading counts add how many headings broke the
        // bound.
        g.*urlsTooShort[l] += m.HasTooShortHeading[l] ? 1 : 0;
        g.*urlsTooLong[l] += m.HasTooLongHeading[l] ? 1 : 0;
        g.*tooShort[l] += m.TooShortHeadings[l];
        g.*tooLong[l] += m.TooLongHeadings[l];
    }
    // The average fields receive per-page sums here; no division happens in this function.
    g.FCONTENTSOURCERATIOAVERAGE += p.ContentSourceRatio;
    g.FAVERAGECHARCOUNT += p.CharCount;
    g.FAVERAGEWORDCOUNT += p.WordCount;
    g.FAVERAGEDIFFERENTWORDCOUNT += differentWords;
}

void AddFinalCounters(TGlobalAnalysisCounters &g, int status, int location, const QString &mime,
                      const QString &encoding, double lastUpdated)
{
    // A status outside these ranges, such as 0, adds to no status class.
    if (status >= 100 && status <= 199) ++g.FHTTP1URLS;
    else if (status >= 200 && status <= 299) ++g.FHTTP2URLS;
    else if (status >= 300 && status <= 399) ++g.FHTTP3URLS;
    else if (status >= 400 && status <= 499) ++g.FHTTP4URLS;
    else if (status >= 500 && status <= 599) ++g.FHTTP5URLS;
    else if (status >= 900 && status <= 999) ++g.FHTTP9URLS;
    // A non-zero location counts the URL as external and ends here, so file-type, image,
    // compression and last-updated counts cover internal URLs only.
    if (location != 0) {
        ++g.FEXTERNALURLS;
        return;
    }
    ++g.FINTERNALURLS;
    using C = TGlobalAnalysisCounters;
    // The first matching text in table order wins. "application/xhtml+xml" counts as HTML, and
    // "image/svg+xml" counts as XML before any image family is tried.
    static const struct { const char *text; qint64 C::*counter; } families[] = {
        {"html", &C::FHTMLFILES}, {"css", &C::FCSSFILES}, {"javascript", &C::FJSFILES},
        {"xml", &C::FXMLFILES}, {"pdf", &C::FPDFFILES}, {"image/jpeg", &C::FJPEGFILES},
        {"image/png", &C::FPNGFILES}, {"image/gif", &C::FGIFFILES}, {"bmp", &C::FBMPFILES},
        {"audio/", &C::FAUDIOFILES}, {"video/", &C::FVIDEOFILES}, {"flash", &C::FFLASHFILES},
    };
    bool counted = false;
    for (const auto &f : families)
        if (containsCI(mime, f.text)) {
            ++(g.*f.counter);
            counted = true;
            break;
        }
    if (!counted)
        ++g.FOTHERFILES;
    // Counted apart from the family, so a JPEG adds to both the JPEG and image URL counts.
    if (containsCI(mime, "image/"))
        ++g.FIMAGEURLS;
    // Any non-blank encoding counts as compressed.
    if (!encoding.trimmed().isEmpty())
        ++g.FCOMPRESSEDURLS;
    if (lastUpdated != 0)
        ++g.FURLSWITHLASTUPDATEDTAG;
}

} // namespace ovl
