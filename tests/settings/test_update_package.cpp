// Downloading a new version against a loopback HTTPS server with a test authority:
// only a release whose signed manifest, size and hash all hold is stored and started.
#include "settings/update/update_package.h"
#include "support/loopback_server.h"
#include "support/temp_home.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <openssl/evp.h>

using namespace ovl;
using test::LoopbackServer;
using test::ScriptedResponse;

namespace {

// A fresh Ed25519 key pair: (private key, raw 32-byte public key).
struct KeyPair
{
    // Owned by the pair and released in the destructor.
    EVP_PKEY *key = nullptr;
    QByteArray publicKey;
    // Generates a new Ed25519 key through an EVP key context, then copies out its raw public key,
    // which for Ed25519 is 32 bytes, the form the updater is given.
    KeyPair()
    {
        EVP_PKEY_CTX *ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
        EVP_PKEY_keygen_init(ctx);
        EVP_PKEY_keygen(ctx, &key);
        EVP_PKEY_CTX_free(ctx);
        size_t len = 32;
        publicKey.resize(32);
        EVP_PKEY_get_raw_public_key(key, reinterpret_cast<unsigned char *>(publicKey.data()), &len);
    }
    ~KeyPair() { EVP_PKEY_free(key); }
    // Ed25519 signs the whole message in one step, so no digest is named and the one-shot
    // EVP_DigestSign is used; the 64-byte signature is returned in base64, as served at
    // manifest.txt.sig.
    QByteArray sign(const QByteArray &message) const
    {
        QByteArray sig(64, '\0');
        size_t len = 64;
        EVP_MD_CTX *ctx = EVP_MD_CTX_new();
        EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key);
        EVP_DigestSign(ctx, reinterpret_cast<unsigned char *>(sig.data()), &len,
                       reinterpret_cast<const unsigned char *>(message.constData()), static_cast<size_t>(message.size()));
        EVP_MD_CTX_free(ctx);
        return sig.toBase64();
    }
};

// Builds the key=value manifest for the given bytes, so its size and sha256 describe them exactly;
// for "abc" it gives size=3, which the second test checks.
QByteArray manifestFor(const QByteArray &file, const QByteArray &version)
{
    return "version=" + version + "\nfile=ovelmark-setup.run\nsize=" + QByteArray::number(file.size()) +
           "\nsha256=" + QCryptographicHash::hash(file, QCryptographicHash::Sha256).toHex() + "\n";
}

// One download scenario. setUp runs after the good release has been routed and breaks only the
// paths it routes again, since a later route for a path replaces the earlier one.
struct Case
{
    const char *name;
    std::function<void(LoopbackServer &, const KeyPair &maker, QByteArray &file)> setUp;
    bool cancel = false;
    const char *reason = ""; // part of the refusal; empty for a release that must start
};

TEST(UpdatePackage, OnlyAVerifiedReleaseIsStarted)
{
    test::TempHome home;
    QTemporaryDir work;
    const QString marker = work.filePath("installer-ran");
    // The stand-in installer leaves a marker when it runs.
    const QByteArray installer = "#!/bin/sh\necho ran > '" + marker.toUtf8() + "'\n";

    const std::vector<Case> cases = {
        {"good", [](LoopbackServer &, const KeyPair &, QByteArray &) {}, false, ""},
        {"flipped byte",
         [](LoopbackServer &s, const KeyPair &, QByteArray &file) {
             QByteArray bad = file;
             // Flipping one bit keeps the length, so the size still matches and only the hash
             // comparison against the signed manifest can refuse the file.
             bad[5] = char(bad[5] ^ 1);
             s.route("/rel/ovelmark-setup.run", ScriptedResponse::text(bad));
         },
         false, "does not match"},
        {"other key",
         [](LoopbackServer &s, const KeyPair &, QByteArray &file) {
             // A well-formed manifest signed by a key the updater was not given.
             KeyPair other;
             const QByteArray m = manifestFor(file, "9.0.0");
             s.route("/rel/manifest.txt", ScriptedResponse::text(m));
             s.route("/rel/manifest.txt.sig", ScriptedResponse::text(other.sign(m)));
         },
         false, "signature"},
        {"older version",
         [](LoopbackServer &s, const KeyPair &maker, QByteArray &file) {
             // Properly signed, but 1.0.0 is below the installed 2.1.0, so only the version check
             // can refuse it.
             const QByteArray m = manifestFor(file, "1.0.0");
             s.route("/rel/manifest.txt", ScriptedResponse::text(m));
             s.route("/rel/manifest.txt.sig", ScriptedResponse::text(maker.sign(m)));
         },
         false, "not newer"},
        {"redirect to http",
         [](LoopbackServer &s, const KeyPair &, QByteArray &) {
             // Sends the client from the https file path to plain http on the same port.
             s.route("/rel/ovelmark-setup.run",
                     ScriptedResponse::redirect(302, "http://127.0.0.1:" + QByteArray::number(s.port()) + "/x"));
         },
         false, "not an https address"},
        {"stalled server",
         [](LoopbackServer &s, const KeyPair &, QByteArray &file) {
             ScriptedResponse r = ScriptedResponse::text(file);
             // Three seconds of silence is longer than the one-second read time-out set below.
             r.delay = std::chrono::milliseconds(3000);
             s.route("/rel/ovelmark-setup.run", r);
         },
         false, "failed"},
        {"manifest dripping a byte now and then",
         [](LoopbackServer &s, const KeyPair &maker, QByteArray &file) {
             // Each byte comes before the read time-out, so only the transfer's
             // deadline can end it (the whole manifest would take over 40 s).
             ScriptedResponse r = ScriptedResponse::text(manifestFor(file, "9.0.0"));
             r.dripBytes = 1;
             r.dripInterval = std::chrono::milliseconds(300);
             s.route("/rel/manifest.txt", r);
             s.route("/rel/manifest.txt.sig", ScriptedResponse::text(maker.sign(manifestFor(file, "9.0.0"))));
         },
         false, "failed"},
        {"cancel",
         [](LoopbackServer &s, const KeyPair &, QByteArray &file) {
             ScriptedResponse r = ScriptedResponse::text(file);
             // Four bytes every 200 ms keeps the transfer running long enough for the progress
             // callback to see bytes and ask for cancellation.
             r.dripBytes = 4;
             r.dripInterval = std::chrono::milliseconds(200);
             s.route("/rel/ovelmark-setup.run", r);
         },
         true, "cancelled"},
    };

    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Leftovers from the previous case are removed; otherwise a refused case could find the
        // marker or file that a passing case left.
        QFile::remove(marker);
        QFile::remove(work.filePath("updates/ovelmark-setup.run"));
        // A new server per case, so routes and certificates never carry over; its destructor stops
        // it at the end of the iteration, ending any delay or drip.
        LoopbackServer server(LoopbackServer::Scheme::Https);
        const QString origin = server.origin().replace("http://", "https://");
        KeyPair maker;
        QByteArray file = installer;
        const QByteArray m = manifestFor(file, "9.0.0");
        server.route("/rel/manifest.txt", ScriptedResponse::text(m));
        server.route("/rel/manifest.txt.sig", ScriptedResponse::text(maker.sign(m)));
        server.route("/rel/ovelmark-setup.run", ScriptedResponse::text(file));
        c.setUp(server, maker, file);

        std::atomic<bool> cancel{false};
        update::DownloadOptions o;
        o.manifestURL = origin + "/rel/manifest.txt";
        // Against 2.1.0, the default 9.0.0 counts as newer and the 1.0.0 case does not.
        o.installedVersion = "2.1.0";
        o.publicKey = maker.publicKey;
        o.targetFolder = work.filePath("updates");
        // The server's certificate is signed by its own test authority, which this file names.
        o.caFile = server.caFile();
        o.connectTimeoutMs = 1000;
        o.readTimeoutMs = 1000;
        o.cancel = &cancel;
        if (c.cancel)
            o.progress = [&cancel](qint64 done, qint64) {
                if (done > 0)
                    cancel = true;
            };
        QElapsedTimer took;
        took.start();
        const update::DownloadResult r = update::downloadRelease(o);
        // No case may wait on the server for longer than its deadlines allow.
        EXPECT_LT(took.elapsed(), 20000);
        // An empty reason means the release must be stored, executable and started.
        if (!*c.reason) {
            ASSERT_TRUE(r.ok) << r.error.toStdString();
            EXPECT_TRUE(QFileInfo(r.filePath).isExecutable());
            QString why;
            ASSERT_TRUE(update::startInstaller(r.filePath, &why)) << why.toStdString();
            // The marker may appear only after startInstaller returns, so it is polled every 20 ms
            // for up to 10 s.
            QDeadlineTimer deadline(10000);
            while (!QFile::exists(marker) && !deadline.hasExpired())
                QThread::msleep(20);
            EXPECT_TRUE(QFile::exists(marker));
        } else {
            EXPECT_FALSE(r.ok);
            EXPECT_TRUE(r.error.contains(QLatin1String(c.reason))) << r.error.toStdString();
            // A refused release must leave nothing in the target folder and must never run.
            EXPECT_FALSE(QFile::exists(work.filePath("updates/ovelmark-setup.run")));
            EXPECT_FALSE(QFile::exists(marker));
        }
    }
}

TEST(UpdatePackage, ManifestFieldsAreReadOnlyAfterTheSignatureHolds)
{
    KeyPair maker;
    const QByteArray good = manifestFor("abc", "3.0.1");
    QString why;
    // Fields come back only when verification succeeds; otherwise why receives the reason.
    auto m = update::verifyManifest(good, maker.sign(good), maker.publicKey, &why);
    ASSERT_TRUE(m.has_value()) << why.toStdString();
    EXPECT_EQ(m->version, "3.0.1");
    EXPECT_EQ(m->size, 3);
    // One changed character of the signed text, a path for a file name, a missing hash.
    const QByteArray cases[] = {
        QByteArray(good).replace("3.0.1", "3.0.2"),
        QByteArray(good).replace("ovelmark-setup.run", "../../.bashrc"),
        QByteArray("version=3.0.1\nfile=a.run\nsize=3\n"),
    };
    // Text changed after signing: the old signature no longer covers it.
    EXPECT_FALSE(update::verifyManifest(cases[0], maker.sign(good), maker.publicKey, &why).has_value());
    // Signed correctly, so the refusal must come from the file name holding a path.
    EXPECT_FALSE(update::verifyManifest(cases[1], maker.sign(cases[1]), maker.publicKey, &why).has_value());
    // Also signed correctly; refused because the sha256 line is absent.
    EXPECT_FALSE(update::verifyManifest(cases[2], maker.sign(cases[2]), maker.publicKey, &why).has_value());
    // Versions compare part by part as numbers: 10 is above 9, although "1.2.10" sorts before
    // "1.2.9" as text. Equal versions are not newer.
    EXPECT_TRUE(update::isNewer("1.2.10", "1.2.9"));
    EXPECT_FALSE(update::isNewer("1.2.9", "1.2.9"));
}

} // namespace
