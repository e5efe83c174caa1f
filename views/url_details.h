#pragma once
// Everything the result database holds about one URL, read into a plain value that
// any thread may keep: the URL's row, its detail lists parsed from the stored list
// values, the referring and linked URLs and the tag detail rows. The URL detail view
// shows it and the URL report prints it; neither reads the database itself.
//
// No widgets here: the reading runs off the window's thread.
#include "platform/db/database.h"
#include "settings/app_settings.h"
#include "texts/text_ids.h"

#include <QHash>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <atomic>
#include <functional>
#include <vector>

namespace ovl {

// The detail kinds (0 to 33); kind N is page N of the detail pager.
enum TURLDetailKind : int {
    udOverview = 0, udLinkInfo, udExtendedLinkInfo, udMETATags, udKeywords, udHTags, udLinkDistribution,
    udReferringURLs, udLinkedURLs, udContent, udImageInfo, udSocialMedia, udLinkSource, udHTMLTagList,
    udCSSTagList, udRedirections, udConnectionProtocol, udDomainInfo, udExtendedDomainInfo, udDomainStatistics,
    udExtendedDomainStatistics, udRobotsTxt, udHumansTxt, udLINKTags, udATags, udIMGTags, udMobileTouchIcon,
    udSourceCode, udFileInfo, udHTagDistribution, udContentSourceRatio, udContentStatistics,
    udExtendedMETATagInformation, udExtendedLinkListSourceCode,
    kURLDetailKindCount
};

// Which tree of detail kinds (TDetailViewMode) a URL gets: the mode for a MIME type (substring tests, any letter case) and the URL's file name.
TDetailViewMode DetailViewModeFor(const QString &mimeType, const QString &url);
// The kinds of a mode's tree, in tree order.
const std::vector<int> &DetailKindsOfMode(TDetailViewMode mode);

// The crawl's switches that decide whether a tag detail list was stored.
struct TDetailSwitches
{
    bool METATags = false;   // FSaveExtMETATagInfoInDB
    bool HTags = false;      // FSaveExtHTagInfoInDB
    bool LinkTags = false;   // FSaveExtLinkTagInfoInDB
    bool ATags = false;      // FSaveExtATagInfoInDB
    bool IMGTags = false;    // FSaveExtImageInfoInDB
};
// False for the kinds 3, 5, 23, 24 and 25 whose list the crawl did not store.
bool DetailKindHasData(int kind, const TDetailSwitches &switches);

// The language the page source is highlighted in, from the upper-cased URL.
enum class SourceLanguage { JavaScript, Css, Sql, Xml, Php, Perl, Html };
SourceLanguage SourceLanguageForURL(const QString &url);

// --- the stored list values ---------------------------------------------------------
struct TWordCount
{
    QString word;
    QString count;
};
// Pieces of CONNECTIONLIST ("#|CES|#"), empty ones dropped.
QStringList ParseConnectionList(const QString &value);
// REDIRECTLIST: entries at "#|TS|#", each split at "#|TCS|#" (up to three columns).
std::vector<QStringList> ParseRedirectList(const QString &value);
// HTMLTAGDATA / CSSTAGDATA: entries "count#|DTCS|#tag" at "#|DTS|#"; rows (tag, count).
std::vector<QStringList> ParseTagUsage(const QString &value);
// LINKLIST: the ids of the linked URLs ("#|LS|#"); pieces that are no number are skipped.
std::vector<qint64> ParseLinkList(const QString &value);
// A word list ("word#|TCS|#count#|TS|#..."): entries with a word and a count.
std::vector<TWordCount> ParseWordCounts(const QString &value);
// The keywords of a keywords tag split at commas, blanks at a piece's start dropped,
// empty pieces skipped, in the order of the text.
QStringList SplitKeywordsTag(const QString &value);
// The word page of a word: 0 to 25 the letters A to Z (either case), 26 digits, 27 any
// other first character.
int WordPageOf(const QString &word);
constexpr int kWordPageNumbers = 26;
constexpr int kWordPageOther = 27;

// --- the snapshot -------------------------------------------------------------------
// A referring or linked URL: its id and the columns URL, HTTP status, MIME type, title,
// keywords, description, robots and canonical ("-" where nothing is stored).
struct TRelatedURL
{
    qint64 id = 0;
    QStringList columns;
};

// The picture of an image URL, as fetched and decoded.
struct TDetailPicture
{
    bool loaded = false;
    QImage image;
    QString error;   // why there is none (for the log and tests)
};

struct TURLDetails
{
    qint64 requestedID = -1;
    QString requestedURL;
    QString requestedMimeType;
    bool found = false;        // the URL row was read
    bool cancelled = false;    // reading stopped early; nothing below is complete

    // The URL row, by upper-case column name (NULL: an invalid QVariant).
    QHash<QString, QVariant> row;
    QString text(const char *column) const;
    qint64 number(const char *column, qint64 absent = -1) const;
    double real(const char *column) const;
    QDateTime dateTime(const char *column) const;

    QStringList connectionLog;
    std::vector<QStringList> redirects;
    std::vector<QStringList> cssTags, htmlTags;      // (tag, count)
    std::vector<TRelatedURL> linkedURLs, referringURLs;
    QStringList urlKeywords;
    std::vector<TWordCount> keywordsInTitle, keywordsInDescription, keywordsInHTags, keywordsInContent;
    std::vector<TWordCount> words;
    // Tag detail rows in the columns of their lists; empty when the switch was off.
    std::vector<QStringList> metaTags, hTags, linkTags, aTags, imgTags;
    TDetailPicture picture;
};

// What reading one URL needs; copied into the reading thread.
struct TURLDetailsRequest
{
    QString database;                 // the crawl's result database file
    db::ConnectionOptions options;
    qint64 id = -1;                   // -1: find the row by url
    QString url;
    QString mimeType;
    TDetailSwitches switches;
    // Fetches the picture of an image URL, ending early once cancel is set; none: no
    // picture.
    std::function<TDetailPicture(const QString &url, const std::atomic<bool> *cancel)> fetchPicture;
};

// Steps of the reading, as the progress window counts them (1 to 26; step 1, the tree,
// belongs to the window).
constexpr int kDetailProgressMaximum = 28;
using DetailProgress = std::function<void(int step)>;

// Reads the URL's details. Each step reports itself and then runs only while cancel is
// unset. A missing row gives found false. Database errors are thrown (db::DbError).
TURLDetails ReadURLDetails(const TURLDetailsRequest &request, const std::atomic<bool> *cancel = nullptr,
                           const DetailProgress &progress = {});

// Fetches a picture over http or https only, with the time-outs given, at most
// maxBytes of body and at most maxPixels once decoded. A set cancel ends the transfer.
struct TPictureFetchOptions
{
    int connectTimeoutMs = 10000;
    int readTimeoutMs = 10000;
    QString userAgent;
    qint64 maxBytes = 20 * 1024 * 1024;
    qint64 maxPixels = 40'000'000;
};
TDetailPicture FetchDetailPicture(const QString &url, const TPictureFetchOptions &options,
                                  const std::atomic<bool> *cancel = nullptr);

// The values of the detail pages' labels and single-line fields, by control name, as
// the pages show them ("-" for what is absent). analyseURL is the crawl's start
// address. The URL report prints the same values.
QHash<QString, QString> DetailFieldTexts(const TURLDetails &details, const QString &analyseURL);

// The four pie charts of the detail pages: their points in order, each a label, a value
// and a colour in blue-green-red order; a chart with visible false is hidden.
struct TDetailChartPoint
{
    TextId label;
    qint64 value;
    quint32 bgr;
};
struct TDetailChart
{
    const char *name;   // ChartLinkDistribution, ChartSocialMedia, ChartTagDistribution, ChartContentBalance
    TextId title;
    bool visible = false;
    std::vector<TDetailChartPoint> points;
};
std::vector<TDetailChart> DetailCharts(const TURLDetails &details);

// The text of id in the interface language, the English one where the language has none.
QString DetailUIText(TextId id);

// A piece of an anchor to url, escaped so that the URL text is never read as markup.
QString DetailAnchor(const QString &url);

} // namespace ovl
