// The update check against the maker's update service.
#include "settings/app_settings.h"
#include "settings/global_routines.h"

#include "platform/http/http_client.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QUrl>
#include <QUrlQuery>
#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace ovl {

namespace {

// Maps a product kind number to the name sent as the service's productname query item. Kinds 1 and
// 3 have names of their own, and every other value, unknown ones included, falls back to the third
// name.
const char *productKey(int kind)
{
    switch (kind) {
    case 1: return "Lumbrisk";
    case 3: return "Glimmerset";
    default: return "Ovelmark";
    }
}

} // namespace

// Takes the same mutex that FetchUpdateCheck holds while it registers and clears m_client, so the
// client is aborted only while it still exists. If cancel() runs before the fetch registers, the
// flag alone makes FetchUpdateCheck return "cancelled" without sending anything.
void UpdateCheckCancel::cancel()
{
    std::lock_guard lock(m_mutex);
    m_cancelled = true;
    if (m_client)
        m_client->abort();
}

// Sends the blocking GET for a request built by BeginUpdateCheck and packs the response for
// FinishUpdateCheck. It touches no member of the settings object; all interpretation of the answer
// is left to FinishUpdateCheck.
UpdateCheckReply FetchUpdateCheck(const UpdateCheckRequest &request, UpdateCheckCancel *cancel)
{
    UpdateCheckReply reply;
    http::HttpClient client;
    client.setHttpVersion(http::HttpVersion::Http10);
    client.setUserAgent(QStringLiteral("Tenvoric Ovelmark update check"));
    client.setFollowRedirects(true);
    client.setMaxRedirects(5);
    client.setConnectTimeoutMs(request.timeoutMs);
    client.setReadTimeoutMs(request.timeoutMs);
    // However slowly the service drips its answer, the check ends.
    client.setTotalTimeoutMs(std::max(request.timeoutMs, 0) * 2);
    // Caps the answer at 1 MiB (1024 * 1024 bytes).
    client.setMaxBodySize(1024 * 1024);
    client.clearProxy();
    if (!request.caFile.isEmpty())
        client.setCaFile(request.caFile);
    // The flag test and the registration happen under one lock, so a cancel() either sees the flag
    // set before the send or finds the client to abort; none falls between the two.
    if (cancel) {
        std::lock_guard lock(cancel->m_mutex);
        if (cancel->m_cancelled) {
            reply.error = QStringLiteral("cancelled");
            return reply;
        }
        cancel->m_client = &client;
    }
    // 5. Send.
    const http::Response r = client.get(request.url);
    // Deregisters before the local client is destroyed at return, so a later cancel() never calls
    // abort() on an object that no longer exists.
    if (cancel) {
        std::lock_guard lock(cancel->m_mutex);
        cancel->m_client = nullptr;
    }
    reply.status = r.status;
    // Any response that r.ok() accepts, or any status of 400 or above, counts as an answer from
    // the service. Everything else, such as a failed connection, keeps answered false and passes
    // the client's error message on.
    reply.answered = r.ok() || r.status >= 400;
    reply.body = r.body;
    if (!reply.answered)
        reply.error = r.errorMessage;
    return reply;
}

// BeginUpdateCheck decides whether to check and builds the request, FetchUpdateCheck sends it with
// no cancel object, and FinishUpdateCheck reads the answer. When Begin returns nothing, the code
// it wrote into result (preset to ucrSkipped) is returned.
int TApplicationSettingsObject::CheckUpdates(bool OverrideCheckIntervall)
{
    int result = ucrSkipped;
    const std::optional<UpdateCheckRequest> request = BeginUpdateCheck(OverrideCheckIntervall, &result);
    if (!request)
        return result;
    return FinishUpdateCheck(FetchUpdateCheck(*request));
}

// Every early exit stores its code through done and returns nullopt; only a fully valid https
// address yields a request.
std::optional<UpdateCheckRequest> TApplicationSettingsObject::BeginUpdateCheck(bool OverrideCheckIntervall,
                                                                               int *result)
{
    UpdateCheckFailure = ucfNone;
    UpdateCheckFailureDetail.clear();
    auto notify = [this](TUpdateCheckMessage m) {
        if (UpdateCheckNotify)
            UpdateCheckNotify(m);
        else
            qWarning("update check: %s",
                     m == ucmNoInternetConnection ? "no internet connection" : "could not retrieve update information");
    };
    auto done = [result](int r) {
        *result = r;
        return std::nullopt;
    };

    // 1. Online?
    const bool online = UpdateOnlineCheck ? UpdateOnlineCheck() : IsOnline();
    if (!online) {
        notify(ucmNoInternetConnection);
        return done(ucrOffline);
    }

    // 2. The interval, in whole days.
    const TDateTime now = UpdateClock ? UpdateClock() : NowAsTDateTime();
    if (!OverrideCheckIntervall) {
        // Both sides are cut to whole days. For a daily check: last check at 100.9 gives 100; now
        // 101.4 gives limit 100.4, cut to 100; 100 > 100 is false, so the check runs. A last check
        // at 101.1 gives 101 > 100, so it is skipped. A stored 0 means never checked and always
        // checks, and uiStartUp checks on every call.
        const double lastDay = std::trunc(FLastUpdateCheck);
        TDateTime limit = 0;
        bool check = true;
        switch (FUpdateIntervall) {
        case uiNone:
            UpdateAvailable = false;
            return done(ucrSkipped);
        case uiStartUp: check = false; break;
        case uiDaily: limit = now - 1; break;
        case uiWeekly: limit = now - 7; break;
        case uiMonthly: limit = DateTimeToTDateTime(TDateTimeToDateTime(now).addMonths(-1)); break;
        }
        if (check && FLastUpdateCheck != 0 && lastDay > std::trunc(limit)) {
            UpdateAvailable = false;
            return done(ucrSkipped);
        }
    }

    // 3. Record the check.
    FLastUpdateCheck = now;
    // The time is saved before the address is validated and before anything is sent, so a refused
    // address or an unanswered check still counts for the interval.
    SaveSettings();

    // 4. The request: https only, to the configured service.
    const QString product = QString::fromLatin1(productKey(RunningProductKind));
    const QString address = UpdateServiceURL.trimmed();
    QUrl url(address);
    // An empty address reports ucfNoAddress. Any other rejection (an invalid URL, a scheme other
    // than https, or no host) reports ucfNotHttps, with the raw address as detail.
    if (address.isEmpty() || !url.isValid() ||
        url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0 || url.host().isEmpty()) {
        UpdateCheckFailure = address.isEmpty() ? ucfNoAddress : ucfNotHttps;
        UpdateCheckFailureDetail = address;
        notify(ucmCouldNotRetrieveUpdateInformation);
        UpdateAvailable = false;
        return done(ucrFailed);
    }
    QString path = url.path();
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path + QStringLiteral("/de/updatecheck"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("productname"), product);
    // setQuery replaces any query the configured address carried, leaving productname as the only
    // item.
    url.setQuery(query);
    return UpdateCheckRequest{QString::fromLatin1(url.toEncoded()), UpdateCheckTimeOut, UpdateCACertificateFile};
}

// Results: no answer gives ucrNoAnswer with no message; a status of 400 or above and malformed
// content give ucrFailed with a message; content without SUCCESS gives ucrOtherReply; an unmatched
// product gives ucrUnknownProduct; otherwise ucrChecked. UpdateAvailable is set to true only on a
// newer version and is not cleared on the ucrChecked path.
int TApplicationSettingsObject::FinishUpdateCheck(const UpdateCheckReply &reply)
{
    UpdateCheckFailure = ucfNone;
    UpdateCheckFailureDetail.clear();
    auto notify = [this](TUpdateCheckMessage m) {
        if (UpdateCheckNotify)
            UpdateCheckNotify(m);
        else
            qWarning("update check: %s",
                     m == ucmNoInternetConnection ? "no internet connection" : "could not retrieve update information");
    };
    // An answer that is not the service's form; the status failure sets its own reason.
    auto fail = [&]() {
        // The status branch has already set ucfStatus, which is kept; every other caller reaches
        // this point with ucfNone, which becomes ucfUnreadable.
        if (UpdateCheckFailure == ucfNone)
            UpdateCheckFailure = ucfUnreadable;
        notify(ucmCouldNotRetrieveUpdateInformation);
        UpdateAvailable = false;
        return ucrFailed;
    };
    if (!reply.answered) {
        // No connection, TLS failure, time-out: no message here; the caller says why.
        UpdateCheckFailure = ucfNoAnswer;
        UpdateCheckFailureDetail = reply.error;
        return ucrNoAnswer;
    }
    if (reply.status >= 400) {
        UpdateCheckFailure = ucfStatus;
        UpdateCheckFailureDetail = QString::number(reply.status);
        return fail();
    }
    const QString body = QString::fromUtf8(reply.body);

    // 6. The reply element, found without regard to case; the content keeps its case.
    const QString open = QStringLiteral("<TENVORICRESULT>");
    const QString close = QStringLiteral("</TENVORICRESULT>");
    const qsizetype p = body.indexOf(open, 0, Qt::CaseInsensitive);
    if (p < 0)
        return fail();
    const qsizetype start = p + open.size();
    // An opening tag at the very end of the body leaves nothing to read, and an empty element is
    // rejected just below.
    if (start >= body.size())
        return fail();
    const qsizetype end = body.indexOf(close, start, Qt::CaseInsensitive);
    if (end < 0)
        return fail();
    const QString content = body.mid(start, end - start);
    if (content.isEmpty())
        return fail();

    // 7. The kind of reply.
    if (content == QLatin1String("INVALID REQUEST"))
        return fail();
    if (!content.contains(QLatin1String("SUCCESS")))
        return ucrOtherReply;

    // 8. The five fields of a success reply.
    const QStringList fields = SplitListItems(content.mid(7), QLatin1Char('|'));
    if (fields.size() != 5)
        return fail();

    // 9. The product.
    const QString named = fields[0].toUpper();
    struct P { const char *key; QString *webFile, *webVersion, *webDate, *instVersion, *instFile; qint64 *webSize, *instSize;
               bool *available; };
    const P products[] = {
        {"Lumbrisk", &WebLumbriskFile, &WebLumbriskVersion, &WebLumbriskReleaseDate, &InstalledLumbriskVersion,
         &InstalledLumbriskFile, &WebLumbriskFileSize, &InstalledLumbriskFileSize, &LumbriskUpdateAvailable},
        {"Ovelmark", &WebOvelmarkFile, &WebOvelmarkVersion, &WebOvelmarkReleaseDate, &InstalledOvelmarkVersion,
         &InstalledOvelmarkFile, &WebOvelmarkFileSize, &InstalledOvelmarkFileSize, &OvelmarkUpdateAvailable},
        {"Glimmerset", &WebGlimmersetFile, &WebGlimmersetVersion, &WebGlimmersetReleaseDate,
         &InstalledGlimmersetVersion, &InstalledGlimmersetFile, &WebGlimmersetFileSize, &InstalledGlimmersetFileSize,
         &GlimmersetUpdateAvailable},
    };
    const P *found = nullptr;
    // The match is upper-cased and by substring, and the first hit in table order wins. A field
    // containing two keys therefore selects the earlier entry.
    for (const P &pr : products) {
        if (named.contains(QString::fromLatin1(pr.key).toUpper())) {
            found = &pr;
            break;
        }
    }
    if (!found)
        return ucrUnknownProduct;

    // A size that is no 32-bit number, or a version that is not four numbers, is an
    // unusable reply: the failure message, not an error thrown at the caller.
    bool sizeOk = false;
    // "12345" gives 12345. "3000000000" does not fit an int and, like any non-number, ends in
    // fail().
    const int size = fields[2].trimmed().toInt(&sizeOk);
    if (!sizeOk)
        return fail();

    const QString key = QString::fromLatin1(found->key);
    QString base = UpdateDownloadURL.trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    *found->webFile = key == QLatin1String("Ovelmark")
                          ? base + QStringLiteral("/downloads/Ovelmark/Ovelmark-Installer.run")
                          : base + QStringLiteral("/downloads/") + key + QLatin1Char('/') + key +
                                QStringLiteral("-Installer.exe");
    *found->webVersion = fields[1];
    *found->webSize = size;
    *found->webDate = fields[3];

    // Uses RunningProgramFile when it is set, otherwise the application's executable if an
    // application object exists, and otherwise an empty path. Installed data is filled only for
    // the product whose key appears in that file name, and only when its version is still empty.
    const QString program = RunningProgramFile.isEmpty() && QCoreApplication::instance()
                                ? QCoreApplication::applicationFilePath()
                                : RunningProgramFile;
    if (found->instVersion->isEmpty() && QFileInfo(program).fileName().toUpper().contains(key.toUpper())) {
        *found->instVersion = GetFileVersionText(program);
        *found->instFile = QFileInfo(program).absoluteFilePath();
        *found->instSize = GetFileSize64(program);
    }
    bool newer = false;
    // The web fields are already written before the comparison, so a throwing comparison returns
    // ucrFailed with those fields updated.
    try {
        newer = IsNewerVersion(*found->instVersion, *found->webVersion);
    } catch (const std::exception &) {
        return fail();
    }
    if (newer) {
        UpdateAvailable = true;
        *found->available = true;
    }
    return ucrChecked;
}

} // namespace ovl
