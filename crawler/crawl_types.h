#pragma once
// The data that every thread of a crawl shares: one record per known URL, the
// progress counters and the site-wide counters.
#include "crawler/global_analysis_fields.h"

#include <QString>
#include <QtGlobal>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

namespace ovl {

// Stored as a number in URLTable.STATUS.
enum TURLStatus : quint8 { usNotAnalysed = 0, usPending = 1, usAnalysed = 2 };

// Stored as a number in URLTable.FAILURESTATUS.
enum TURLFailureStatus : quint8 {
    ufsNotAnalysed = 0,
    ufsNoFailure = 1,
    ufsEmbeddedData = 2,
    ufsFaultyLink = 3,
    // A link whose scheme the crawl does not request (ftp:, news:, file:, ...): listed,
    // never counted as a failure of the crawl.
    ufsNotChecked = 4,
};

// The crawl engine's own status codes, stored in URLTable.HTTPSTATUS in place of an HTTP
// status for a URL whose request got no usable answer; the 900-999 views list them.
// Such a URL is final at once: asking again would fail the same way.
enum TTransferFailure : int {
    tfNotResolved = 901,      // the host name could not be resolved
    tfRefused = 902,          // the connection was refused or the host is unreachable
    tfTimedOut = 903,         // no answer in time, or the transfer passed its deadline
    tfTLSRefused = 904,       // TLS handshake failed or the certificate was refused
    tfTooLarge = 905,         // the body passed the size cap; what came is kept
    tfBrokenTransfer = 906,   // the connection broke, or the answer was not valid HTTP
    tfTooManyRedirects = 907, // more redirects than the settings allow
    tfRefusedRedirect = 908,  // a redirect to something other than http or https
};
// Short English reason of a code, for the connection trace and the log; empty when the
// code is none of the above.
QString TransferFailureText(int code);
// The same reason in the interface language, for what the user reads.
QString TransferFailureReason(int code);
// A stored HTTPSTATUS as the user reads it: one of our codes with its reason beside
// it ("901 (host name not resolved)"), any other value as it stands.
QString StatusTextWithReason(const QString &status);
// The scheme of an address the crawl does not request ("ftp", "news", "file"), in
// lower case; empty for http, https, data and for text without a scheme.
QString UncheckedScheme(const QString &url);
// What the status column says of a row: the status with its reason, or for a link the
// crawl does not check, "not checked (ftp)".
QString StatusTextOfRow(const QString &status, const QString &url);

// Stored as its ordinal in SettingsTable.ANALYSERMODE; this program always crawls
// in amOvelmark (1 belongs to the suite's other product and is never set here).
enum TAnalyserMode : int { amNone = 0, amOvelmark = 2 };

// One known URL of the crawl; also the dictionary's value type.
struct TURLNodeTreeData
{
    static constexpr int MaxMimeTypeLength = 100;

    QString URL;                                  // the dictionary key; never changes
    TURLStatus URLStatus = usNotAnalysed;
    TURLFailureStatus URLFailureStatus = ufsNotAnalysed;
    int URLHttpStatus = 0;
    int URLRetryCount = 0;
    QString URLMimeType;                          // at most MaxMimeTypeLength characters
    int DataSetID = 0;

    // The MIME type of the last response, cut to the field's size.
    void setMimeType(const QString &mimeType) { URLMimeType = mimeType.left(MaxMimeTypeLength); }
};

// Progress of a crawl. The counters are atomic so the main window can read them
// at any time; `Lock` guards the updates that must see a value and change it
// together (lowering FActiveThreads only while it is above 0, say).
class TProgressData
{
public:
    TProgressData() { Reset(); }
    TProgressData(const TProgressData &) = delete;
    TProgressData &operator=(const TProgressData &) = delete;

    std::atomic<qint64> FAdded{0};         // URLs added to the dictionary
    std::atomic<qint64> FAnalysed{0};      // URLs whose analysis is final
    std::atomic<qint64> FActiveThreads{0}; // threads busy with a job
    std::atomic<qint64> FProcessed{0};     // link texts offered to link insertion

    std::mutex Lock;

    void Reset();
    // Adds delta to a counter under the lock.
    void Add(std::atomic<qint64> &counter, qint64 delta);
    // Lowers FActiveThreads by one when it is above 0.
    void DecrementActiveThreads();
};

// The counter values alone: copyable, so writers and readers can take a snapshot.
struct TGlobalAnalysisCounters
{
#define OVL_DECLARE_I64(name) qint64 name = 0;
#define OVL_DECLARE_DBL(name) double name = 0.0;
#define OVL_DECLARE_I32(name) qint32 name = 0;
    OVL_GLOBAL_ANALYSIS_FIELDS(OVL_DECLARE_I64, OVL_DECLARE_DBL, OVL_DECLARE_I32)
#undef OVL_DECLARE_I64
#undef OVL_DECLARE_DBL
#undef OVL_DECLARE_I32

    enum class FieldType { Int64, Double, Int32 };
    struct FieldInfo
    {
        const char *name; // "FMETATAGS"
        FieldType type;
        qint64 TGlobalAnalysisCounters::*i64;
        double TGlobalAnalysisCounters::*dbl;
        qint32 TGlobalAnalysisCounters::*i32;
    };
    // Every field in its declared order (186 Int64, one Double, one Int32).
    static const std::vector<FieldInfo> &Fields();
    static const FieldInfo *FindField(const char *name);
};

// The site-wide counters of one crawl, with the lock under which they change.
class TGlobalAnalysisData : public TGlobalAnalysisCounters
{
public:
    TGlobalAnalysisData() { Reset(); }
    TGlobalAnalysisData(const TGlobalAnalysisData &) = delete;
    TGlobalAnalysisData &operator=(const TGlobalAnalysisData &) = delete;

    std::mutex Lock;

    // Every counter to 0 (takes the lock).
    void Reset();
    // A consistent copy of all counters, taken under the lock.
    TGlobalAnalysisCounters Snapshot();
    // Replaces all counters (the reload of a stored crawl), under the lock.
    void Assign(const TGlobalAnalysisCounters &values);
};

} // namespace ovl
