#pragma once
// Measuring one fetched page: which parser runs, the passes over its elements, the
// texts and lengths of title, description and keywords, keyword use, the use of the
// reference HTML tags and CSS names, the detail rows of the five tag kinds, and the
// page's share of the site-wide counters.
#include "crawler/crawl_types.h"
#include "crawler/link_source.h"

#include <QString>
#include <QStringList>

#include <vector>

class TParser32;

namespace ovl {

struct TCrawlRunSettings;

struct TATagRow { QString Source, Title, Lang, HrefLang, Rel, Target, Href, Type, Content; };
struct TIMGTagRow { QString Source, Alt, Title, Src, Width, Height, Lang; int TitleSize = 0, AltSize = 0; };
struct THTagRow { QString Type, Content, Source; int Size = 0; };
struct TMetaTagRow { QString Source, Name, Content; };
struct TLinkTagRow { QString Source, Href, HrefLang, Rel, Target, Type; };

// What the page analysis learns of one page; default values are those of a page
// that was not analysed.
struct TPageMeasures
{
    QString TagTitle, TagDescription, TagKeywords, TagDocType, TagBase;
    QString RobotsTag, RefreshTag, ExpiresTag, RevisitTag, GoogleBotTag, AbstractTag;
    QStringList HTagList;      // heading texts, sorted without regard to case
    QStringList HTMLTagList;   // "<count>#|DTCS|#<tag>>#|DTS|#", sorted
    QStringList CSSTagList;    // "<count>#|DTCS|#<name>#|DTS|#", sorted
    QStringList AlternateList; // href + LF CR, document order
    QStringList CanonicalList;

    qint64 TitleLength = -1, DescriptionLength = -1, KeywordsLength = -1, KeywordsCount = -1;
    qint64 KeywordsInTitleTag = -1, KeywordsInDescriptionTag = -1, KeywordsInHTags = -1,
           KeywordsInContent = -1;
    QString KeywordsInTitleTagString, KeywordsInDescriptionTagString, KeywordsInHTagsString,
        KeywordsInContentString;
    int PinterestCount = 0, LinkedInCount = 0, GPlusCount = 0;

    // Per-page image counts, in the order of the site-wide counters they feed.
    qint64 ImgIdenticalAltAndTitle = 0, ImgWithoutAltAndTitle = 0, ImgWithAlt = 0,
           ImgWithoutAlt = 0, ImgTooShortAlt = 0, ImgTooLongAlt = 0, ImgWithTitle = 0,
           ImgWithoutTitle = 0, ImgWithAltAndTitle = 0, ImgTooShortTitle = 0, ImgTooLongTitle = 0;
    // Per level (0 = H, 1..6 = H1..H6).
    qint64 TooShortHeadings[7] = {}, TooLongHeadings[7] = {};
    bool HasTooShortHeading[7] = {}, HasTooLongHeading[7] = {}, DuplicateHeading[7] = {};

    std::vector<TATagRow> ARows;
    std::vector<TIMGTagRow> IMGRows;
    std::vector<THTagRow> HRows;
    std::vector<TMetaTagRow> MetaRows;
    std::vector<TLinkTagRow> LinkRows;

    bool PageCountersDue = false; // the page counters are to be added (not for style sheets)
    bool Completed = false;       // the analysis ran to its end: the URL has no failure
};

// The worker side of the analysis: link insertion, check points, progress.
class IPageAnalysisHost
{
public:
    virtual ~IPageAnalysisHost() = default;
    virtual void AddURLItem(const QString &text, TLinkSource kind) = 0;
    virtual bool Terminated() const = 0;
    virtual void SetProgress(int progress) = 0;
};

struct TPageInput
{
    QString URL;
    QString MimeType;
    QString Source;
    int URLLevel = -1;
};

// Runs the analysis of a fetched page of the crawled site with `parser` (reset before).
// False when the thread was asked to end at a check point: the job is then abandoned.
bool AnalysePage(const TPageInput &page, const TCrawlRunSettings &settings, TParser32 &parser,
                 IPageAnalysisHost &host, TPageMeasures &out);

// What the page counters need besides the measures and the parser.
struct TPageCounterInput
{
    QString URL;
    QString RawHeader;
    int InternalLinks = 0, ExternalLinks = 0;
    qint64 FaultyLinksInSource = 0;
    bool Redirected = false;
};

// Adds one analysed page to the site-wide counters (the caller holds their lock).
void AddPageCounters(TGlobalAnalysisCounters &g, const TPageMeasures &m, const TParser32 &parser,
                     const TPageCounterInput &in, const TCrawlRunSettings &settings);

// Adds one URL whose attempt is final and that got a response (status != -1).
void AddFinalCounters(TGlobalAnalysisCounters &g, int httpStatus, int location,
                      const QString &mimeType, const QString &encoding, double lastUpdated);

// Text helpers of the measurement (exposed for tests).
namespace pagetext {
// -1 for an empty text, else the number of comma-separated items.
int CountListItems(const QString &text);
// Hits of the keywords in text; -1 when either is empty. `foundText` gets the
// "keyword#|TCS|#count#|TS|#" form of the keywords found.
int FindKeywordsInText(const QString &keywords, const QString &text, QString &foundText);
// Non-overlapping occurrences of pattern in text (case-sensitive).
int CountSubstring(const QString &pattern, const QString &text);
// The entries, each followed by CR LF.
QString ListText(const QStringList &list);
// Inserts keeping the list sorted without regard to case (duplicates kept).
void InsertSorted(QStringList &list, const QString &entry);
} // namespace pagetext

} // namespace ovl
