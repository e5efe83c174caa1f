/*
 * Collects crawl statistics into a URL query string and sends it as one HTTPS GET to the
 * configured statistics service. The query is built on the caller's thread from the crawler's
 * counters, and switches decide which groups of keys appear. The upload then runs in a separate
 * asynchronous task that holds only copies of the query text and the settings. Its outcome says
 * whether a request was made, its status, and a message for error statuses.
 */
#include "crawler/stats_upload.h"

#include "crawler/crawl_log.h"
#include "crawler/domain_crawler.h"
#include "crawler/service_settings.h"
#include "platform/http/http_client.h"
#include "texts/text_ids.h"

#include <QLocale>
#include <QUrl>

namespace ovl {

namespace {

// Joins pairs as "key=value" with "&". Keys are written as given and values are percent-encoded;
// add("url","a b") followed by add("tc",4) gives "url=a%20b&tc=4".
class QueryBuilder
{
public:
    void add(const char *key, const QString &value)
    {
        if (!m_text.isEmpty())
            m_text += QLatin1Char('&');
        m_text += QLatin1String(key) + QLatin1Char('=') + QString::fromLatin1(QUrl::toPercentEncoding(value));
    }
    void add(const char *key, qint64 value) { add(key, QString::number(value)); }
    QString text() const { return m_text; }

private:
    QString m_text;
};

} // namespace

// A single Snapshot supplies every global counter, so these values are consistent with each other,
// while each progress counter is loaded separately. The keys url, dbfaulty, tc, mi, ast, reana,
// nsecs and sttim are always present, and every other key depends on its switch. Keys appear in
// the order of the code.
QString StatisticsQuery(TDomainCrawler &c, const TStatisticsSwitches &s)
{
    const TGlobalAnalysisCounters g = c.FGlobalAnalysisData.Snapshot();
    QueryBuilder q;
    q.add("url", c.FAnalyseURL);
    if (s.FSendAnalysedItems)
        q.add("ai", c.FProgressData.FAnalysed.load());
    if (s.FSendItemsInDB)
        q.add("dbi", c.FProgressData.FAdded.load());
    q.add("dbfaulty", g.FFAULTYLINKSINSOURCE);
    if (s.FSendHTTPStatusData) {
        q.add("http1xx", g.FHTTP1URLS);
        q.add("http2xx", g.FHTTP2URLS);
        q.add("http3xx", g.FHTTP3URLS);
        q.add("http4xx", g.FHTTP4URLS);
        q.add("http5xx", g.FHTTP5URLS);
        q.add("http9xx", g.FHTTP9URLS);
    }
    if (s.FSendInternalLinks)
        q.add("il", g.FINTERNALLINKS);
    if (s.FSendExternalLinks)
        q.add("el", g.FEXTERNALLINKS);
    if (s.FSendHTagData) {
        q.add("htagh0", g.FHTAGS);
        q.add("htagh1", g.FH1TAGS);
        q.add("htagh2", g.FH2TAGS);
        q.add("htagh3", g.FH3TAGS);
        q.add("htagh4", g.FH4TAGS);
        q.add("htagh5", g.FH5TAGS);
        q.add("htagh6", g.FH6TAGS);
    }
    if (s.FSendProcessedItems)
        q.add("pi", c.FProgressData.FProcessed.load());
    if (s.FSendImageItems)
        q.add("ii", g.FIMGLINKS);
    q.add("tc", c.FMaxThreadPoolCount);
    q.add("mi", c.FMaxAnalysisItems);
    if (s.FSendRobotsData) {
        // "true" if either robots list switch is on.
        q.add("ur", (c.FUseRobotsExcludeList || c.FUseRobotsIncludeList) ? QStringLiteral("true")
                                                                          : QStringLiteral("false"));
        // A list that does not exist counts as 0.
        q.add("excl", c.RobotsExcludeURLList ? c.RobotsExcludeURLList->Count() : 0);
        q.add("incl", c.RobotsIncludeURLList ? c.RobotsIncludeURLList->Count() : 0);
    }
    if (s.FSendMETATagStatistics)
        q.add("mtc", g.FMETATAGS);
    if (s.FSendTitleTagStatistics) {
        q.add("uwtt", g.FURLSWITHOUTTITLETAG);
        q.add("uwtts", g.FURLSWITHTOSHORTTITLETAG);
        q.add("uwttl", g.FURLSWITHTOLONGTITLETAG);
    }
    if (s.FSendDescriptionTagStatistics) {
        q.add("uwdt", g.FURLSWITHOUTDESCRIPTIONTAG);
        q.add("uwdts", g.FURLSWITHTOSHORTDESCRIPTIONTAG);
        q.add("uwdtl", g.FURLSWITHTOLONGDESCRIPTIONTAG);
    }
    if (s.FSendKeywordStatistics) {
        q.add("uwkt", g.FURLSWITHOUTKEYWORDSTAG);
        q.add("uwkts", g.FURLSWITHTOSHORTKEYWORDSTAG);
        q.add("uwktl", g.FURLSWITHTOLONGKEYWORDSTAG);
        q.add("uwlk", g.FURLSWITHLESSKEYWORDS);
        q.add("uwtmk", g.FURLSWITHTOMUCHKEYWORDS);
    }
    if (s.FSendContentStatistics)
        q.add("cwc", g.FWORDCOUNT);
    // "-1" means the crawl was cancelled and "1" that it was not.
    q.add("ast", c.FCancelled ? QStringLiteral("-1") : QStringLiteral("1"));
    if (s.OvelmarkMode) {
        q.add("softc", s.ApplicationTitle);
        q.add("softw", s.VersionText);
    }
    q.add("reana", c.FReanalysis ? QStringLiteral("1") : QStringLiteral("0"));
    q.add("nsecs", c.FNeededSeconds);
    const QLocale loc = QLocale::system();
    // The date uses the system locale's short format, followed by the time; an invalid start time
    // still sends the key, with an empty value.
    const QString started = c.FStartTime.isValid()
                                ? loc.toString(c.FStartTime.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
                                      c.FStartTime.time().toString(LocaleLongTimeFormat())
                                : QString();
    q.add("sttim", started);
    return q.text();
}

TUploadOutcome SendStatistics(const QString &query, const TServiceSettings &services)
{
    TUploadOutcome out;
    QString base = services.StatisticsServiceURL.trimmed();
    if (!base.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        return out;
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    try {
        http::HttpClient client;
        client.clearProxy();
        client.setFollowRedirects(true);
        client.setHttpVersion(http::HttpVersion::Http10);
        client.setUserAgent(QStringLiteral("Tenvoric SEO Software"));
        client.setConnectTimeoutMs(services.StatisticsTimeOut);
        client.setReadTimeoutMs(services.StatisticsTimeOut);
        client.setMaxBodySize(1024 * 1024);
        if (!services.CaFile.isEmpty())
            client.setCaFile(services.CaFile);
        // Set before the request, so an exception thrown by the request still reports an attempt,
        // with no Message.
        out.Attempted = true;
        const http::Response r = client.get(base + QStringLiteral("/de/adddbresult?") + query);
        out.Status = r.status;
        // Only a status of 400 or more produces a message; any lower status, including a negative
        // one, leaves Message empty.
        if (r.status >= 400)
            out.Message = txtTheStatisticalDataCouldNotBeSendToTheTen() + QStringLiteral("\n\r\n\r") +
                          QString::fromLatin1(r.statusLine);
    } catch (...) {
        // a failure without a status is not reported
    }
    return out;
}

std::future<TUploadOutcome> SendAnalysisDataToTenvoric(TDomainCrawler &crawler, const TStatisticsSwitches &switches,
                                                       const TServiceSettings &services)
{
    // With sending switched off, the function returns a ready future holding the default outcome,
    // and no crawler state is read.
    if (!switches.FSendStatisticData) {
        std::promise<TUploadOutcome> none;
        none.set_value({});
        return none.get_future();
    }
    // The query is built here, before the task starts, so the task never touches the crawler. The
    // lambda copies the query and the settings, so neither has to outlive this call. Destroying
    // the returned future waits until the upload has finished.
    const QString query = StatisticsQuery(crawler, switches);
    return std::async(std::launch::async, [query, services] { return SendStatistics(query, services); });
}

} // namespace ovl
