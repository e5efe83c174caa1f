#pragma once
// The GUI-free sitemap creation: the URL list read from a crawl's result database,
// the XML, image, text and HTML writers, the update of LASTADDEDTOSITEMAP and the
// run's log. The assistant window fills a SitemapRunInput once and runs it as a
// SitemapJob off its thread.
#include "platform/db/database.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <vector>

namespace ovl::sitemaps {

enum TSitemapCreationAssistantWorkMode {
    smwmNone = 0, smwmAssistant, smwmXML, smwmHTML, smwmText, smwmVideo, smwmImage, smwmNews
};

// One row of the URL list: the URLTable row it came from and whether it is checked.
struct SitemapUrl
{
    qint32 id = -1;
    QString url;
    QString mimeType;
    int httpStatus = 0;
    int imgCount = 0;
    bool checked = true;
};

// What the options pages set. The change frequency is kept by position, so a
// language switch of its list never changes what is written.
struct SitemapOptions
{
    TSitemapCreationAssistantWorkMode mode = smwmXML;
    bool addLastMod = true;
    bool addChangeFreq = false;
    int changeFreq = 3;                  // 0 always .. 6 never
    bool addPriority = false;
    QString priority = QStringLiteral("0.5");
    bool useTitleTag = true;
    bool useFileName = false;
    bool useFileNameIfNoTitle = true;
    bool includeLicense = false;
    QString licenseURL;
    QStringList imageMimeTypes;          // the checked image MIME types
    QString htmlTitle;
};

struct SitemapRunInput
{
    SitemapOptions options;
    std::vector<SitemapUrl> urls;
    QString database;                    // the result database file
    db::ConnectionOptions connection;
    QString sitemapFolder;
    QString logFolder;
    QString startURL;                    // the crawl's start URL
    QString host;                        // its host
    QDateTime startTime;                 // stamps the names; invalid: now
};

struct SitemapRunResult
{
    QStringList files;                   // every sitemap file, in order (the index first when there is one)
    QString sitemapFileName;             // the file to show in the editor
    QString logFileName;
    QString logText;                     // the log as written, lines joined by "\n"
    int urlsAdded = 0;
    int imagesAdded = 0;
    int imagesNotAdded = 0;
    QStringList notAddedImages;          // sorted, each once (case-insensitive)
    QStringList failedItems;             // URLs left out: not writable, or not valid in a sitemap
    bool cancelled = false;
    bool split = false;                  // more files than one, with an index
};

// Stages of the progress reports.
enum class Stage { BuildingList, Writing, ImageLinks, UpdatingDatabase };
using ProgressFn = std::function<void(Stage stage, int position, int maximum)>;

// The protocol's limits for one XML or image sitemap file.
struct SitemapLimits
{
    int maxUrls = 50000;
    qint64 maxBytes = 52428800;
};

// The crawl's own reachable URLs of the given MIME types (each a CONTAINING filter,
// one after another in the given order), or, for an image sitemap, its pages with
// images; every row checked. Stops at a cancel and then returns nothing.
std::vector<SitemapUrl> BuildURLList(const QString &database, const db::ConnectionOptions &connection,
                                     TSitemapCreationAssistantWorkMode mode, const QStringList &mimeTypes,
                                     const std::atomic_bool &cancel, const ProgressFn &progress = {});

// The stamp of the file names: short date "_" long time of the default locale, with
// ":", "/" and "." made "-".
QString SitemapStamp(const QDateTime &when);
// The host up to its last dot ("a.b.c" gives "a.b"); empty without a dot.
QString SitemapHostPart(const QString &host);
// The extension of a kind, dot included.
QString SitemapExtension(TSitemapCreationAssistantWorkMode mode);

// The protocol's limit: a sitemap URL is less than this many characters long.
inline constexpr int kMaxSitemapUrlLength = 2048;
// Whether XML 1.0 allows the character (C0 controls but TAB, LF and CR, lone
// surrogates, U+FFFE and U+FFFF are forbidden; one of them makes a file malformed).
bool IsXmlCharacter(char32_t ch);
// The text without the characters XML 1.0 forbids.
QString XmlCharactersOnly(const QString &text);
// Whether a URL can stand in a sitemap as it is: no character XML forbids, no white
// space and shorter than kMaxSitemapUrlLength. One that cannot is left out and listed.
bool IsSitemapUrl(const QString &url);

// Text escaped for XML content: & < > ' ".
QString XmlEscape(const QString &text);
// Plain text escaped for HTML: & < > ".
QString HtmlEscape(const QString &text);

// One whole run: the files named and written (each under a temporary name, renamed
// when complete), the sitemap dates recorded, the log written. A cancel ends the
// writing after the URL in hand with complete files of what was written. Throws
// std::runtime_error (db::DbError included) on a failure; no half-written file is
// left behind then.
SitemapRunResult RunSitemapCreation(const SitemapRunInput &input, const std::atomic_bool &cancel,
                                    const ProgressFn &progress = {}, const SitemapLimits &limits = {});

} // namespace ovl::sitemaps
