#include "crawler/crawl_types.h"

#include <cstring>

namespace ovl {

void TProgressData::Reset()
{
    std::lock_guard guard(Lock);
    FAdded = 0;
    FAnalysed = 0;
    FActiveThreads = 0;
    FProcessed = 0;
}

void TProgressData::Add(std::atomic<qint64> &counter, qint64 delta)
{
    std::lock_guard guard(Lock);
    counter += delta;
}

void TProgressData::DecrementActiveThreads()
{
    std::lock_guard guard(Lock);
    if (FActiveThreads > 0)
        --FActiveThreads;
}

const std::vector<TGlobalAnalysisCounters::FieldInfo> &TGlobalAnalysisCounters::Fields()
{
    using C = TGlobalAnalysisCounters;
    static const std::vector<FieldInfo> fields = {
#define OVL_INFO_I64(name) {#name, FieldType::Int64, &C::name, nullptr, nullptr},
#define OVL_INFO_DBL(name) {#name, FieldType::Double, nullptr, &C::name, nullptr},
#define OVL_INFO_I32(name) {#name, FieldType::Int32, nullptr, nullptr, &C::name},
        OVL_GLOBAL_ANALYSIS_FIELDS(OVL_INFO_I64, OVL_INFO_DBL, OVL_INFO_I32)
#undef OVL_INFO_I64
#undef OVL_INFO_DBL
#undef OVL_INFO_I32
    };
    return fields;
}

const TGlobalAnalysisCounters::FieldInfo *TGlobalAnalysisCounters::FindField(const char *name)
{
    for (const FieldInfo &f : Fields())
        if (std::strcmp(f.name, name) == 0)
            return &f;
    return nullptr;
}

void TGlobalAnalysisData::Reset()
{
    std::lock_guard guard(Lock);
    static_cast<TGlobalAnalysisCounters &>(*this) = TGlobalAnalysisCounters{};
}

TGlobalAnalysisCounters TGlobalAnalysisData::Snapshot()
{
    std::lock_guard guard(Lock);
    return static_cast<const TGlobalAnalysisCounters &>(*this);
}

void TGlobalAnalysisData::Assign(const TGlobalAnalysisCounters &values)
{
    std::lock_guard guard(Lock);
    static_cast<TGlobalAnalysisCounters &>(*this) = values;
}

QString TransferFailureText(int code)
{
    switch (code) {
    case tfNotResolved: return QStringLiteral("host name not resolved");
    case tfRefused: return QStringLiteral("connection refused");
    case tfTimedOut: return QStringLiteral("timed out");
    case tfTLSRefused: return QStringLiteral("TLS refused");
    case tfTooLarge: return QStringLiteral("too large");
    case tfBrokenTransfer: return QStringLiteral("transfer broken");
    case tfTooManyRedirects: return QStringLiteral("too many redirects");
    case tfRefusedRedirect: return QStringLiteral("redirect refused");
    default: return QString();
    }
}

} // namespace ovl
