/*
 * Downloads a release. It fetches a manifest (at most 64 KiB) and its ".sig" file (at most 4 KiB)
 * over https and checks the Ed25519 signature against the given public key. It then parses the
 * manifest's key=value lines and requires a newer version and an allowed size. Next it fetches the
 * named file, capped at the manifest's size, and compares its size and SHA-256. Only then is the
 * file stored in the target folder and made executable. Each fetch uses its own client without
 * proxy, follows redirects itself and can be cancelled from another thread.
 */
#include "settings/update/update_package.h"

#include "platform/http/http_client.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <QVersionNumber>

#include <openssl/evp.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <thread>

namespace ovl::update {

namespace {

QString tr(const char *text)
{
    return QString::fromUtf8(text);
}

bool ed25519Verify(const QByteArray &message, const QByteArray &signature, const QByteArray &publicKey)
{
    // Ed25519 public keys are 32 bytes and signatures 64, so any other size fails before OpenSSL
    // is called.
    if (publicKey.size() != 32 || signature.size() != 64)
        return false;
    EVP_PKEY *key = EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                                reinterpret_cast<const unsigned char *>(publicKey.constData()), 32);
    if (!key)
        return false;
    EVP_MD_CTX *ctx = EVP_MD_CTX_new();
    bool ok = false;
    // ok stays false unless the context is created, initialised and the signature verifies; the
    // context and key are freed on every path after the key exists.
    if (ctx && EVP_DigestVerifyInit(ctx, nullptr, nullptr, nullptr, key) == 1)
        ok = EVP_DigestVerify(ctx, reinterpret_cast<const unsigned char *>(signature.constData()),
                              static_cast<size_t>(signature.size()),
                              reinterpret_cast<const unsigned char *>(message.constData()),
                              static_cast<size_t>(message.size())) == 1;
    EVP_MD_CTX_free(ctx);
    EVP_PKEY_free(key);
    return ok;
}

// Only https, with a host; redirects are checked hop by hop with the same rule.
bool isHttps(const QString &url)
{
    const QUrl u(url, QUrl::StrictMode);
    return u.isValid() && u.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 && !u.host().isEmpty();
}

struct Fetch
{
    QByteArray body;
    QString error;
};

// The longest one transfer of at most cap bytes may take, redirects included.
int transferDeadlineMs(const DownloadOptions &o, qint64 cap)
{
    // For example, connect 10000 ms, read 30000 ms, cap 65536 bytes and 1024 bytes/s give 10000 +
    // 60000 + 64000 = 134000 ms. A rate below 1 is raised to 1 to avoid dividing by zero, and the
    // result is kept between 1000 ms and INT_MAX.
    const qint64 rate = std::max<qint64>(o.minBytesPerSecond, 1);
    const qint64 ms = std::max(o.connectTimeoutMs, 0) + 2LL * std::max(o.readTimeoutMs, 0) + cap * 1000 / rate;
    return static_cast<int>(std::clamp<qint64>(ms, 1000, std::numeric_limits<int>::max()));
}

Fetch fetchHttps(const DownloadOptions &o, const QString &url, qint64 cap)
{
    http::HttpClient client;
    client.clearProxy();
    client.setConnectTimeoutMs(o.connectTimeoutMs);
    client.setReadTimeoutMs(o.readTimeoutMs);
    client.setTotalTimeoutMs(transferDeadlineMs(o, cap));
    // Automatic redirects are off so that the loop below can check every Location with isHttps and
    // count the hops.
    client.setFollowRedirects(false);
    client.setMaxBodySize(cap);
    if (!o.caFile.isEmpty())
        client.setCaFile(o.caFile);
    if (o.progress)
        client.setTraceHook([&o, cap](const http::TraceEvent &e) {
            if (e.kind == http::TraceKind::DataIn)
                o.progress(e.bytes, cap);
        });
    // A cancel from another thread ends the running transfer promptly.
    std::atomic<bool> done{false};
    std::thread watcher;
    if (o.cancel)
        watcher = std::thread([&] {
            while (!done.load()) {
                if (o.cancel->load()) {
                    client.abort();
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
    Fetch out;
    QString current = url;
    for (int hop = 0;; ++hop) {
        if (!isHttps(current)) {
            out.error = tr("The update address is not an https address: %1").arg(current);
            break;
        }
        // Hops 0 to 5 each make a request, so the first address plus five redirects are followed,
        // and a sixth redirect ends with this error.
        if (hop > 5) {
            out.error = tr("Too many redirections.");
            break;
        }
        http::Response r = client.get(current);
        // Checked after the request so that a transfer ended by the watcher's abort reports the
        // cancellation instead of a transfer failure.
        if (o.cancel && o.cancel->load()) {
            out.error = tr("The download has been cancelled.");
            break;
        }
        if (!r.ok()) {
            // TooLarge comes from the body cap: the server sent more than the manifest or the
            // fixed cap allowed.
            out.error = r.error == http::ErrorKind::TooLarge ? tr("The download is larger than announced.")
                                                             : tr("The download failed: %1").arg(r.errorMessage);
            break;
        }
        if (r.status >= 300 && r.status < 400) {
            const QString location = QString::fromUtf8(r.headers.value("Location"));
            // A relative Location is resolved against the current address, and the result is
            // checked again at the top of the loop.
            current = QUrl(current).resolved(QUrl(location)).toString();
            continue;
        }
        if (r.status != 200) {
            out.error = tr("The server answered %1.").arg(r.status);
            break;
        }
        out.body = r.body;
        break;
    }
    done = true;
    if (watcher.joinable())
        watcher.join();
    return out;
}

} // namespace

// The raw 32-byte Ed25519 public key in the form ed25519Verify expects.
QByteArray makerPublicKey()
{
    static const unsigned char key[32] = {0x07, 0x66, 0x1b, 0x23, 0x84, 0xc9, 0xc1, 0x83, 0xb6, 0xd1, 0x2b,
                                          0xab, 0x89, 0x66, 0xd0, 0x9d, 0x8c, 0x4f, 0xf9, 0x47, 0x4f, 0xd3,
                                          0xc8, 0x2b, 0xa9, 0x3c, 0x52, 0x40, 0x2e, 0xd2, 0x29, 0x94};
    return QByteArray(reinterpret_cast<const char *>(key), 32);
}

std::optional<Manifest> verifyManifest(const QByteArray &manifestBytes, const QByteArray &signature,
                                       const QByteArray &publicKey, QString *why)
{
    // The signature is accepted as 64 raw bytes or as base64 text. Invalid base64 decodes to an
    // empty array, which then fails the size check.
    QByteArray sig = signature;
    if (sig.size() != 64)
        sig = QByteArray::fromBase64(signature.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!ed25519Verify(manifestBytes, sig, publicKey)) {
        *why = tr("The update's signature is not the maker's.");
        return std::nullopt;
    }
    Manifest m;
    bool haveSize = false;
    // The signed bytes are parsed only after verification. Lines without '=' or starting with it
    // are skipped, unknown keys are ignored, and a repeated key keeps its last value.
    for (const QByteArray &raw : manifestBytes.split('\n')) {
        const QByteArray line = raw.trimmed();
        const int eq = line.indexOf('=');
        if (line.isEmpty() || eq <= 0)
            continue;
        const QByteArray key = line.left(eq).trimmed(), value = line.mid(eq + 1).trimmed();
        if (key == "version")
            m.version = QString::fromUtf8(value);
        else if (key == "file")
            m.fileName = QString::fromUtf8(value);
        else if (key == "size")
            m.size = value.toLongLong(&haveSize);
        else if (key == "sha256")
            m.sha256 = QByteArray::fromHex(value);
    }
    // The file name must stay inside the download folder.
    const bool plainName = !m.fileName.isEmpty() && !m.fileName.contains(QLatin1Char('/')) &&
                           !m.fileName.contains(QLatin1Char('\\')) && m.fileName != QLatin1String("..") &&
                           m.fileName != QLatin1String(".");
    // Needs a parseable version, a plain file name, a size that parsed and is positive, and a
    // sha256 of exactly 32 bytes (64 hex digits).
    if (m.version.isEmpty() || QVersionNumber::fromString(m.version).isNull() || !plainName || !haveSize ||
        m.size <= 0 || m.sha256.size() != 32) {
        *why = tr("The update's manifest is incomplete.");
        return std::nullopt;
    }
    return m;
}

bool isNewer(const QString &offered, const QString &installed)
{
    // Segments are compared as numbers, so "1.10" is newer than "1.9".
    return QVersionNumber::compare(QVersionNumber::fromString(offered), QVersionNumber::fromString(installed)) > 0;
}

QString privateDownloadFolder()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    // Used when Qt reports no writable location. Either way the folder is created and limited to
    // its owner.
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share/Ovelmark");
    const QString folder = base + QStringLiteral("/updates");
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return folder;
}

DownloadResult downloadRelease(const DownloadOptions &o)
{
    DownloadResult result;
    const Fetch manifest = fetchHttps(o, o.manifestURL, 64 * 1024);
    if (!manifest.error.isEmpty()) {
        result.error = manifest.error;
        return result;
    }
    const Fetch signature = fetchHttps(o, o.manifestURL + QStringLiteral(".sig"), 4 * 1024);
    if (!signature.error.isEmpty()) {
        result.error = signature.error;
        return result;
    }
    const std::optional<Manifest> m = verifyManifest(manifest.body, signature.body, o.publicKey, &result.error);
    if (!m)
        return result;
    result.manifest = *m;
    if (!isNewer(m->version, o.installedVersion)) {
        result.error = tr("The offered version %1 is not newer than the installed version %2.")
                           .arg(m->version, o.installedVersion);
        return result;
    }
    if (m->size > o.maxReleaseSize) {
        result.error = tr("The download is larger than allowed.");
        return result;
    }
    QString base = o.releaseBaseURL;
    if (base.isEmpty())
        base = QUrl(o.manifestURL).resolved(QUrl(QStringLiteral("."))).toString();
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    // The name is percent-encoded so that it stays a single path segment, and the cap is the
    // manifest's size, so a longer body fails as TooLarge.
    const Fetch file = fetchHttps(o, base + QString::fromUtf8(QUrl::toPercentEncoding(m->fileName)), m->size);
    if (!file.error.isEmpty()) {
        result.error = file.error;
        return result;
    }
    if (file.body.size() != m->size ||
        QCryptographicHash::hash(file.body, QCryptographicHash::Sha256) != m->sha256) {
        result.error = tr("The downloaded file does not match the signed manifest.");
        return result;
    }
    QDir().mkpath(o.targetFolder);
    const QString path = QDir(o.targetFolder).filePath(m->fileName);
    // Any file already at the path is replaced, and a failed write removes the partial file.
    QFile::remove(path);
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(file.body) != file.body.size() || !out.flush()) {
        result.error = tr("The download could not be stored: %1").arg(out.errorString());
        out.close();
        QFile::remove(path);
        return result;
    }
    out.close();
    // Executable only now that size and hash are those of the signed manifest.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    result.filePath = path;
    result.ok = true;
    return result;
}

bool startInstaller(const QString &filePath, QString *why)
{
    qint64 pid = 0;
    // Started detached with no arguments, in its own folder as working directory.
    if (!QProcess::startDetached(filePath, {}, QFileInfo(filePath).absolutePath(), &pid)) {
        *why = tr("The new version could not be started.");
        return false;
    }
    return true;
}

} // namespace ovl::update
