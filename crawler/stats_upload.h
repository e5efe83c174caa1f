#pragma once
// The crawl's key figures sent to the maker's web service after a crawl, as far
// as the user's switches allow. Only over HTTPS with a verified certificate, and
// off the user-interface thread.
#include <QDateTime>
#include <QString>

#include <future>

namespace ovl {

class TDomainCrawler;
struct TServiceSettings;

// The upload switches of the settings object.
struct TStatisticsSwitches
{
    bool FSendStatisticData = false; // master switch
    bool FSendAnalysedItems = false;
    bool FSendItemsInDB = false;
    bool FSendHTTPStatusData = false;
    bool FSendInternalLinks = false;
    bool FSendExternalLinks = false;
    bool FSendHTagData = false;
    bool FSendProcessedItems = false;
    bool FSendImageItems = false;
    bool FSendRobotsData = false;
    bool FSendMETATagStatistics = false;
    bool FSendTitleTagStatistics = false;
    bool FSendDescriptionTagStatistics = false;
    bool FSendKeywordStatistics = false;
    bool FSendContentStatistics = false;
    bool OvelmarkMode = true;  // FAppSettingsMode is asmOvelmark
    QString ApplicationTitle;  // "softc"
    QString VersionText;       // "softw"
};

// The query of the request ("url=...&dbfaulty=..."), every value percent-encoded.
// Reads the controller's counters and lists; call it while no crawl thread runs.
QString StatisticsQuery(TDomainCrawler &crawler, const TStatisticsSwitches &switches);

struct TUploadOutcome
{
    bool Attempted = false;  // a request was sent
    int Status = -1;         // the reply's status; -1 without a reply
    // Non-empty when the user is to be told: the refusal text, two line breaks and
    // the reply's status line (a status of 400 or more). Failures without a status
    // stay silent.
    QString Message;
};

// Sends one GET of <StatisticsServiceURL>/de/adddbresult?<query>. Refuses
// (sends nothing) when the service address is empty or not https. Any thread.
TUploadOutcome SendStatistics(const QString &query, const TServiceSettings &services);

// Does nothing (a ready, empty outcome) when the master switch is off. Otherwise
// builds the query on the calling thread and sends it on a thread of its own; the
// caller shows the outcome's message, if any, when the future is ready.
std::future<TUploadOutcome> SendAnalysisDataToTenvoric(TDomainCrawler &crawler, const TStatisticsSwitches &switches,
                                                       const TServiceSettings &services);

} // namespace ovl
