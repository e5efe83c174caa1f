#pragma once
// Downloading and checking a new version of the program, without any window.
//
// The maker publishes, next to each release, a manifest: lines "key=value" with the
// keys "version", "file", "size" and "sha256" (lower-case hex), and a detached
// Ed25519 signature of the manifest's exact bytes (file "<manifest>.sig", base64).
// Nothing of the manifest is trusted before its signature has been verified with
// the public key compiled into the program. The release file is then fetched over
// HTTPS only, into a folder of the program's own, and checked against the
// manifest's size and SHA-256 before it may be made executable and started.
#include <QByteArray>
#include <QString>
#include <atomic>
#include <functional>
#include <optional>

namespace ovl::update {

struct Manifest
{
    QString version;
    QString fileName;   // a plain file name, no folders
    qint64 size = 0;
    QByteArray sha256;  // 32 raw bytes
};

// The maker's Ed25519 public key (32 raw bytes), compiled in.
QByteArray makerPublicKey();

// Verifies signature (base64 text, or the 64 raw bytes) over manifestBytes with the
// raw 32-byte publicKey, then reads the manifest. nullopt with the reason in *why.
std::optional<Manifest> verifyManifest(const QByteArray &manifestBytes, const QByteArray &signature,
                                       const QByteArray &publicKey, QString *why);

// True when offered is a newer version than installed ("1.2.10" > "1.2.9").
bool isNewer(const QString &offered, const QString &installed);

// The program's private folder for downloaded releases (created, owner-only).
QString privateDownloadFolder();

struct DownloadOptions
{
    QString manifestURL;            // https; the signature is at manifestURL + ".sig"
    QString releaseBaseURL;         // https folder of the release file; empty: next to the manifest
    QString installedVersion;
    QByteArray publicKey = makerPublicKey();
    QString targetFolder = privateDownloadFolder();
    QString caFile;                 // extra trusted authorities (tests); empty: the system's
    int connectTimeoutMs = 15000;
    int readTimeoutMs = 30000;      // a stalled server ends the transfer
    // Every transfer also has a deadline, so that a server dripping a byte now and
    // then cannot hold it open: the time-outs plus the expected size at this rate.
    qint64 minBytesPerSecond = 32 * 1024;
    qint64 maxReleaseSize = 512LL * 1024 * 1024;
    const std::atomic<bool> *cancel = nullptr;
    std::function<void(qint64 done, qint64 total)> progress;
};

struct DownloadResult
{
    bool ok = false;
    QString error;       // why nothing may be started
    Manifest manifest;
    QString filePath;    // the checked file, executable, when ok
};

// Fetches and verifies manifest and release. Runs on any thread; blocking.
DownloadResult downloadRelease(const DownloadOptions &options);

// Starts the checked file without a shell. False with the reason when it did not start.
bool startInstaller(const QString &filePath, QString *why);

} // namespace ovl::update
