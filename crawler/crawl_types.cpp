/*
 * Provides the locked updates of the progress counters and of the site-wide counters, and the
 * helpers that turn a stored HTTPSTATUS into text. The field table of the counters is built from
 * the same field-list macro that declares the fields, so it keeps their order. Assign and Snapshot
 * move all counters at once under the lock. The engine's codes 901 to 908 get a reason in the
 * interface language, falling back to English. An empty status on a link whose scheme is other
 * than http, https or data becomes the not-checked text.
 */
#include "crawler/crawl_types.h"

#include "texts/texts.h"

#include <cstring>

namespace ovl {

void TProgressData::Reset()
{
    // Taking the lock keeps Reset from interleaving with an Add or DecrementActiveThreads that is
    // in progress.
    std::lock_guard guard(Lock);
    FAdded = 0;
    FAnalysed = 0;
    FActiveThreads = 0;
    FProcessed = 0;
}

void TProgressData::Add(std::atomic<qint64> &counter, qint64 delta)
{
    std::lock_guard guard(Lock);
    // counter should be one of this object's own atomics. The += is already indivisible; the lock
    // only orders it against Reset and DecrementActiveThreads.
    counter += delta;
}

void TProgressData::DecrementActiveThreads()
{
    std::lock_guard guard(Lock);
    // The check and the decrement share one lock, so two callers cannot both see 1 and drive the
    // count to -1.
    if (FActiveThreads > 0)
        --FActiveThreads;
}

const std::vector<TGlobalAnalysisCounters::FieldInfo> &TGlobalAnalysisCounters::Fields()
{
    using C = TGlobalAnalysisCounters;
    // Each entry sets only the pointer that matches its type. Example: an Int64 field FMETATAGS
    // gives {"FMETATAGS", Int64, &C::FMETATAGS, nullptr, nullptr}. The table is built once, at the
    // first call.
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
    // A linear strcmp search, so name must be null-terminated. An unknown name gives null.
    for (const FieldInfo &f : Fields())
        if (std::strcmp(f.name, name) == 0)
            return &f;
    return nullptr;
}

void TGlobalAnalysisData::Reset()
{
    std::lock_guard guard(Lock);
    // Assigning to the base part zeroes every counter while leaving the mutex, which cannot be
    // copied, in place.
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
    // Fixed English texts. Any other code, such as 200 or 404, gives an empty string.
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

QString TransferFailureReason(int code)
{
    const auto localised = [](TextId id) {
        const QString &current = texts::text(id);
        // An empty text in the interface language falls back to the English one.
        return current.isEmpty() ? texts::textIn(::lIdEnglish, id) : current;
    };
    switch (code) {
    case tfNotResolved: return localised(TextId::txtHostNameNotResolved);
    case tfRefused: return localised(TextId::txtConnectionRefused);
    case tfTimedOut: return localised(TextId::txtTimedOut);
    case tfTLSRefused: return localised(TextId::txtTLSRefused);
    case tfTooLarge: return localised(TextId::txtTooLarge);
    case tfBrokenTransfer: return localised(TextId::txtTransferBroken);
    case tfTooManyRedirects: return localised(TextId::txtTooManyRedirects);
    case tfRefusedRedirect: return localised(TextId::txtRedirectRefused);
    default: return QString();
    }
}

QString StatusTextWithReason(const QString &status)
{
    bool ok = false;
    // Only a status that reads as a whole number after trimming can get a reason. Example: "901"
    // becomes "901 (host name not resolved)"; "404" and "abc" come back unchanged.
    const int code = status.trimmed().toInt(&ok);
    if (!ok)
        return status;
    const QString reason = TransferFailureReason(code);
    return reason.isEmpty() ? status : status + QStringLiteral(" (") + reason + QLatin1Char(')');
}

QString UncheckedScheme(const QString &url)
{
    const QString u = url.trimmed();
    const qsizetype colon = u.indexOf(u':');
    // One letter before the colon is a drive, not a scheme.
    if (colon < 2)
        return QString();
    for (qsizetype i = 0; i < colon; ++i) {
        const QChar ch = u.at(i);
        const bool letter = (ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z');
        // The first character must be a letter; later ones may also be digits, '+', '-' or '.'.
        // Anything else means the text before the colon is no scheme.
        if (!letter && (i == 0 || !((ch >= u'0' && ch <= u'9') || ch == u'+' || ch == u'-' || ch == u'.')))
            return QString();
    }
    const QString scheme = u.left(colon).toLower();
    // The comparison comes after lowering, so "HTTPS:" also gives empty.
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("data"))
        return QString();
    return scheme;
}

QString StatusTextOfRow(const QString &status, const QString &url)
{
    const QString s = status.trimmed();
    if (s.isEmpty() || s == QLatin1String("-1") || s == QLatin1String("-")) {
        const QString scheme = UncheckedScheme(url);
        if (!scheme.isEmpty()) {
            QString text = texts::text(TextId::txtNotCheckedS);
            if (text.isEmpty())
                text = texts::textIn(::lIdEnglish, TextId::txtNotCheckedS);
            // replace works in place on the copy and fills every "%s".
            return text.replace(QLatin1String("%s"), scheme);
        }
        return status;
    }
    // Any other status gets the engine's reason beside it when it is one of the engine's codes.
    return StatusTextWithReason(status);
}

} // namespace ovl
