// The update manager window offscreen against a loopback HTTPS server.
#include "texts/texts.h"
#include "app/update_manager/frm_update_manager.h"
#include "settings/app_settings.h"
#include "settings/secret_store.h"
#include "support/loopback_server.h"
#include "support/temp_home.h"

#include <QCryptographicHash>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <openssl/evp.h>

using namespace ovl;
using test::LoopbackServer;
using test::ScriptedResponse;

namespace {

// Makes a fresh Ed25519 key pair with OpenSSL, writes the raw public key into *publicKey and
// returns the signature of message in Base64. Each call makes a new key, so the public key given
// to the window must come from the same call that signed the manifest the server hands out.
QByteArray signWithNewKey(const QByteArray &message, QByteArray *publicKey)
{
    EVP_PKEY *key = nullptr;
    EVP_PKEY_CTX *kctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
    EVP_PKEY_keygen_init(kctx);
    EVP_PKEY_keygen(kctx, &key);
    EVP_PKEY_CTX_free(kctx);
    // For EVP_PKEY_get_raw_public_key, len is in and out: the buffer's size on the way in, the
    // bytes written on the way out. An Ed25519 raw public key is 32 bytes and a signature 64,
    // which sets both buffer sizes here.
    size_t len = 32;
    publicKey->resize(32);
    EVP_PKEY_get_raw_public_key(key, reinterpret_cast<unsigned char *>(publicKey->data()), &len);
    QByteArray sig(64, '\0');
    len = 64;
    EVP_MD_CTX *ctx = EVP_MD_CTX_new();
    // Ed25519 signs the message itself with no separate digest step, so the digest type is null
    // and EVP_DigestSign takes the whole message in one call.
    EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key);
    EVP_DigestSign(ctx, reinterpret_cast<unsigned char *>(sig.data()), &len,
                   reinterpret_cast<const unsigned char *>(message.constData()), static_cast<size_t>(message.size()));
    EVP_MD_CTX_free(ctx);
    EVP_PKEY_free(key);
    return sig.toBase64();
}

// Each test gets a temporary home, its own settings object installed as the global
// ApplicationSettings, and an HTTPS loopback server that serves a release, its manifest and the
// manifest's signature under /dl/.
struct UpdateWindow : ::testing::Test
{
    test::TempHome home;
    std::unique_ptr<TApplicationSettingsObject> settings;
    LoopbackServer server{LoopbackServer::Scheme::Https};
    QTemporaryDir work;
    QByteArray publicKey;
    // The bytes served as the download. The manifest's size and sha256 lines are computed from
    // them, so any other body at that path fails the check.
    const QByteArray release = "#!/bin/sh\nexit 0\n";

    void SetUp() override
    {
        ApplyEnglishTexts();
        // A memory secret store keeps the settings from reaching any stored secrets of the
        // machine.
        settings = std::make_unique<TApplicationSettingsObject>(asmOvelmark, std::make_shared<MemorySecretStore>());
        settings->FCurrentLanguageID = lIdEnglish;
        settings->UpdateAvailable = settings->OvelmarkUpdateAvailable = true;
        settings->InstalledOvelmarkVersion = "2.0.0.0";
        settings->WebOvelmarkVersion = "2.1.0.0";
        const QString origin = server.origin().replace("http://", "https://");
        settings->WebOvelmarkFile = origin + "/dl/ovelmark-setup.run";
        settings->UpdateCACertificateFile = server.caFile();
        ApplicationSettings = settings.get();
        // One key=value line each for version, file name, byte count and SHA-256 in hex. For the
        // release above the size line reads size=17.
        const QByteArray manifest = "version=2.1.0.0\nfile=ovelmark-setup.run\nsize=" + QByteArray::number(release.size()) +
                                    "\nsha256=" + QCryptographicHash::hash(release, QCryptographicHash::Sha256).toHex() + "\n";
        server.route("/dl/ovelmark-setup.run.manifest", ScriptedResponse::text(manifest));
        // The signature covers the exact manifest bytes served one line above, and publicKey is
        // filled as a side effect.
        server.route("/dl/ovelmark-setup.run.manifest.sig", ScriptedResponse::text(signWithNewKey(manifest, &publicKey)));
        server.route("/dl/ovelmark-setup.run", ScriptedResponse::text(release));
    }
    // ApplicationSettings points at this fixture's own object, which is destroyed with the
    // fixture, so the global is cleared here.
    void TearDown() override { ApplicationSettings = nullptr; }
};

TEST_F(UpdateWindow, AVerifiedReleaseIsStartedAndTheProgramAskedToClose)
{
    TfrmUpdateManager w;
    w.options.publicKey = publicKey;
    w.options.targetFolder = work.filePath("updates");
    QStringList started;
    // start is replaced by a lambda that records the path and reports success, so no downloaded
    // file is run.
    w.start = [&started](const QString &path, QString *) {
        started << path;
        return true;
    };
    w.show();
    // Column 2 of the single row holds the offered version.
    ASSERT_EQ(w.lvUpdates->topLevelItemCount(), 1);
    EXPECT_EQ(w.lvUpdates->topLevelItem(0)->text(2), QStringLiteral("2.1.0.0"));
    // The spy is made before the click so a finished signal sent early is not missed.
    QSignalSpy done(&w, &TfrmUpdateManager::finished);
    w.btnUpdateApplication->click();
    ASSERT_TRUE(done.wait(15000));
    EXPECT_TRUE(done.at(0).at(0).toBool());
    ASSERT_EQ(started.size(), 1);
    // The started path lies under options.targetFolder, where the download is kept.
    EXPECT_TRUE(started[0].startsWith(work.filePath("updates")));
    EXPECT_TRUE(settings->CloseApp);
}

TEST_F(UpdateWindow, ARefusedReleaseStartsNothingAndShowsWhy)
{
    // This body is also 17 bytes long, so the size line of the signed manifest still fits and only
    // the SHA-256 differs.
    server.route("/dl/ovelmark-setup.run", ScriptedResponse::text("#!/bin/sh\nexit 1\n")); // not what was signed
    TfrmUpdateManager w;
    w.options.publicKey = publicKey;
    w.options.targetFolder = work.filePath("updates");
    bool started = false;
    // Returns true only if it is called at all; the test expects it never is.
    w.start = [&started](const QString &, QString *) { return started = true; };
    QStringList boxes;
    // The refusal box is captured as text instead of being shown modally.
    w.showRefusal = [&boxes](QWidget *, const QString &text) { boxes << text; };
    w.show();
    QSignalSpy done(&w, &TfrmUpdateManager::finished);
    w.btnUpdateApplication->click();
    ASSERT_TRUE(done.wait(15000));
    EXPECT_FALSE(done.at(0).at(0).toBool());
    EXPECT_FALSE(started);
    EXPECT_FALSE(settings->CloseApp);
    EXPECT_TRUE(w.lblDownloadStatus->text().contains("does not match")) << w.lblDownloadStatus->text().toStdString();
    // The button is enabled again so the user can retry after a refusal.
    EXPECT_TRUE(w.btnUpdateApplication->isEnabled());
    // The user is told in a message box, with the reason.
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith(texts::text(TextId::txtTheNewVersionHasNotBeenStartedItCouldNot)));
    EXPECT_TRUE(boxes[0].contains("does not match"));
}

TEST_F(UpdateWindow, HelpButtonOpensTheOnlineHelpInTheWindowsLanguage)
{
    settings->MakerWebURL = "https://maker.invalid/";
    TfrmUpdateManager w;
    QStringList opened;
    w.openUrl = [&opened](const QString &address) { opened << address; };
    ASSERT_TRUE(w.btnHelp);
    // The button is looked up by its object name as well as by the member, so both must stay in
    // step.
    EXPECT_EQ(w.btnHelp->objectName(), QStringLiteral("AdvGlowButton41"));
    w.show();
    w.btnHelp->click();
    // The German button switches the window's language and the stored language setting, so the
    // second help click opens the German help path.
    w.btnGerman->click(); // the language buttons switch the window and the setting
    w.btnHelp->click();
    EXPECT_EQ(opened, QStringList({"https://maker.invalid/en/products/Lumbrisk/Lumbrisk-online-help",
                                   "https://maker.invalid/de/produkte/Lumbrisk/Lumbrisk-online-hilfe"}));
    EXPECT_EQ(settings->FCurrentLanguageID, lIdGerman);
}

} // namespace
