/*
 * Runs TApplicationSettingsObject::CheckUpdates against a local HTTPS LoopbackServer to pin down
 * how the check asks the update service, parses the result element in the reply and turns each
 * outcome into a result code, a failure reason and optional user messages. The Fixture supplies
 * the service address, CA file, time-out, online test, clock and message sink through public
 * members, which makes each check repeatable and observable. Tests then inspect the Web and
 * Installed fields, the server's request log, and the settings file that a check writes.
 */
#include "platform/ini/ini_file.h"
#include "settings/app_settings.h"
#include "settings/global_routines.h"
#include "settings/secret_store.h"
#include "support/loopback_server.h"
#include "support/temp_home.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <gtest/gtest.h>

using namespace ovl;
using ovl::test::LoopbackServer;
using ovl::test::ScriptedResponse;

namespace {

// Members are built in declaration order: the home folder first, so the settings object is created
// inside it, and the server before the constructor body copies its origin and CA file into the
// settings.
struct Fixture
{
    test::TempHome home;
    LoopbackServer server{LoopbackServer::Scheme::Https};
    TApplicationSettingsObject s{asmOvelmark, std::make_shared<MemorySecretStore>()};
    std::vector<TUpdateCheckMessage> messages;
    // The clock is counted in days with a fractional time of day; the tests move it by whole and
    // part days to cross interval limits.
    TDateTime now = 45500.75;

    Fixture()
    {
        // The server is reached over TLS, and its certificate is trusted through
        // UpdateCACertificateFile below.
        s.UpdateServiceURL = server.origin().replace("http://", "https://");
        // The download address only feeds the file names built from a reply, as the expected
        // download file in the first test shows.
        s.UpdateDownloadURL = "https://downloads.invalid";
        s.UpdateCACertificateFile = server.caFile();
        s.UpdateCheckTimeOut = 3000;
        // Stubs make the check believe it is online, read the fixture's own now, and record every
        // message in messages.
        s.UpdateOnlineCheck = [] { return true; };
        s.UpdateClock = [this] { return now; };
        s.UpdateCheckNotify = [this](TUpdateCheckMessage m) { messages.push_back(m); };
        s.InstalledOvelmarkVersion = "1.0.0.0";
    }
    void reply(const QByteArray &body, int status = 200)
    {
        // The check always asks this path; the status defaults to 200.
        server.route("/de/updatecheck", ScriptedResponse::text(body, status));
    }
};

} // namespace

TEST(UpdateCheck, NewerVersionIsRecorded)
{
    Fixture f;
    // The result element sits inside page markup and must be found there; its six pipe-separated
    // fields give status, product, version, size, release date and a free last field.
    f.reply("<html><body><TENVORICRESULT>SUCCESS|Ovelmark|9.1.0.2|123456|2024-05-01|notes</TENVORICRESULT></body>");
    EXPECT_EQ(f.s.CheckUpdates(true), ucrChecked);
    EXPECT_TRUE(f.messages.empty());
    EXPECT_TRUE(f.s.UpdateAvailable);
    EXPECT_TRUE(f.s.OvelmarkUpdateAvailable);
    EXPECT_FALSE(f.s.LumbriskUpdateAvailable);
    EXPECT_EQ(f.s.WebOvelmarkVersion, "9.1.0.2");
    EXPECT_EQ(f.s.WebOvelmarkFileSize, 123456);
    EXPECT_EQ(f.s.WebOvelmarkReleaseDate, "2024-05-01");
    // Built from UpdateDownloadURL plus a per-product path and installer name.
    EXPECT_EQ(f.s.WebOvelmarkFile, "https://downloads.invalid/downloads/Ovelmark/Ovelmark-Installer.run");

    const auto reqs = f.server.requestsFor("/de/updatecheck");
    ASSERT_EQ(reqs.size(), 1u);
    // The product name travels in the query string of a single GET with a fixed User-Agent header.
    EXPECT_EQ(reqs[0].query, "productname=Ovelmark");
    EXPECT_EQ(reqs[0].method, "GET");
    EXPECT_EQ(reqs[0].header("User-Agent"), "Tenvoric Ovelmark update check");

    // The time of the check is saved at once.
    EXPECT_DOUBLE_EQ(f.s.FLastUpdateCheck, 45500.75);
    // Read back from disk through IniFile, proving the check saved the settings file and not only
    // the field; the time is stored as its decimal text.
    EXPECT_EQ(IniFile::load(f.s.SettingsFileName).readString("Ovelmark", "LastUpdateCheck", ""), "45500.75");
}

TEST(UpdateCheck, ReplyCases)
{
    // Rows cover these rules: element and product names match case-insensitively; exactly six
    // fields, a numeric size and a four-part version are needed; any status other than 200 fails
    // even with a valid body.
    struct Case
    {
        const char *name;
        QByteArray body;
        int status;
        int result;
        bool failureMessage;
        bool availableAfter;   // with UpdateAvailable true before the check
    };
    // Content other than SUCCESS or INVALID REQUEST gives ucrOtherReply, and a product the check
    // does not know gives ucrUnknownProduct.
    const Case cases[] = {
        {"lower-case element", "<tenvoricresult>SUCCESS|ovelmark|2.0.0.0|1|d|x</tenvoricresult>", 200, ucrChecked,
         false, true},
        {"same version", "<TENVORICRESULT>SUCCESS|Ovelmark|1.0.0.0|1|d|x</TENVORICRESULT>", 200, ucrChecked, false,
         true},
        {"four fields", "<TENVORICRESULT>SUCCESS|Ovelmark|2.0.0.0|1|d</TENVORICRESULT>", 200, ucrFailed, true, false},
        {"six fields", "<TENVORICRESULT>SUCCESS|Ovelmark|2.0.0.0|1|d|x|y</TENVORICRESULT>", 200, ucrFailed, true, false},
        {"invalid request", "<TENVORICRESULT>INVALID REQUEST</TENVORICRESULT>", 200, ucrFailed, true, false},
        {"other content", "<TENVORICRESULT>MAINTENANCE</TENVORICRESULT>", 200, ucrOtherReply, false, true},
        {"no element", "<html>down for maintenance</html>", 200, ucrFailed, true, false},
        {"no closing tag", "<TENVORICRESULT>SUCCESS|Ovelmark|2.0.0.0|1|d|x", 200, ucrFailed, true, false},
        {"nothing after the tag", "<TENVORICRESULT>", 200, ucrFailed, true, false},
        {"empty content", "<TENVORICRESULT></TENVORICRESULT>", 200, ucrFailed, true, false},
        {"server error", "<TENVORICRESULT>SUCCESS|Ovelmark|2.0.0.0|1|d|x</TENVORICRESULT>", 500, ucrFailed, true,
         false},
        {"not found", "nope", 404, ucrFailed, true, false},
        {"size not a number", "<TENVORICRESULT>SUCCESS|Ovelmark|2.0.0.0|big|d|x</TENVORICRESULT>", 200, ucrFailed,
         true, false},
        {"version not four numbers", "<TENVORICRESULT>SUCCESS|Ovelmark|2.0|1|d|x</TENVORICRESULT>", 200, ucrFailed,
         true, false},
        {"unknown product", "<TENVORICRESULT>SUCCESS|Other|2.0.0.0|1|d|x</TENVORICRESULT>", 200, ucrUnknownProduct,
         false, true},
    };
    // Every ucrFailed row expects the flag cleared and exactly one could-not-retrieve message;
    // every other row leaves the flag as set and sends nothing.
    for (const Case &c : cases) {
        Fixture f;
        f.reply(c.body, c.status);
        f.s.UpdateAvailable = true;
        EXPECT_EQ(f.s.CheckUpdates(true), c.result) << c.name;
        EXPECT_EQ(f.messages.size(), c.failureMessage ? 1u : 0u) << c.name;
        if (!f.messages.empty()) {
            EXPECT_EQ(f.messages[0], ucmCouldNotRetrieveUpdateInformation) << c.name;
        }
        EXPECT_EQ(f.s.UpdateAvailable, c.availableAfter) << c.name;
    }
}

TEST(UpdateCheck, SiblingProductAndInstalledVersionOfTheRunningProgram)
{
    Fixture f;
    // The sibling product's reply matches although its name has a suffix and different case; its
    // installer name ends in .exe while the running product's ends in .run.
    f.reply("<TENVORICRESULT>SUCCESS|LUMBRISK 64|3.0.0.0|10|d|x</TENVORICRESULT>");
    EXPECT_EQ(f.s.CheckUpdates(true), ucrChecked);
    EXPECT_EQ(f.s.WebLumbriskVersion, "3.0.0.0");
    EXPECT_EQ(f.s.WebLumbriskFile, "https://downloads.invalid/downloads/Lumbrisk/Lumbrisk-Installer.exe");
    // Not installed, and the running program is not the sibling: no update for it.
    EXPECT_FALSE(f.s.LumbriskUpdateAvailable);
    EXPECT_FALSE(f.s.UpdateAvailable);

    // The running program's file carries the product's name: its version is taken.
    Fixture g;
    const QString link = g.home.path() + "/Ovelmark";
    // ASSERT ends the test where a symbolic link cannot be made, since the rest depends on it.
    ASSERT_TRUE(QFile::link(QCoreApplication::applicationFilePath(), link));
    g.s.RunningProgramFile = link;
    // Clearing the version makes the recorded value come from the running program, not from the
    // fixture.
    g.s.InstalledOvelmarkVersion.clear();
    g.reply("<TENVORICRESULT>SUCCESS|Ovelmark|999.0.0.0|10|d|x</TENVORICRESULT>");
    EXPECT_EQ(g.s.CheckUpdates(true), ucrChecked);
    EXPECT_EQ(g.s.InstalledOvelmarkVersion, ProgramVersionText());
    EXPECT_EQ(g.s.InstalledOvelmarkFile, link);
    // The size is read from the file the program path names, so it must be positive.
    EXPECT_GT(g.s.InstalledOvelmarkFileSize, 0);
    EXPECT_TRUE(g.s.OvelmarkUpdateAvailable);
}

TEST(UpdateCheck, IntervalAndOverride)
{
    Fixture f;
    f.reply("<TENVORICRESULT>SUCCESS|Ovelmark|1.0.0.0|1|d|x</TENVORICRESULT>");

    f.s.FUpdateIntervall = uiNone;
    f.s.UpdateAvailable = true;
    // uiNone skips an unforced check without contacting the server and clears UpdateAvailable;
    // passing true bypasses the interval.
    EXPECT_EQ(f.s.CheckUpdates(false), ucrSkipped);
    EXPECT_FALSE(f.s.UpdateAvailable);
    EXPECT_EQ(f.server.requestCount(), 0);
    EXPECT_EQ(f.s.CheckUpdates(true), ucrChecked);
    EXPECT_EQ(f.server.requestCount(), 1);

    f.s.FUpdateIntervall = uiDaily;
    f.s.FLastUpdateCheck = f.now - 1;   // yesterday
    EXPECT_EQ(f.s.CheckUpdates(false), ucrChecked);
    EXPECT_EQ(f.server.requestCount(), 2);
    f.now += 0.1;                        // later the same day
    f.s.UpdateAvailable = true;
    // The forced check just before saved now as the last check, so only 0.1 day has passed, which
    // is less than a day.
    EXPECT_EQ(f.s.CheckUpdates(false), ucrSkipped);
    EXPECT_FALSE(f.s.UpdateAvailable);
    EXPECT_EQ(f.s.CheckUpdates(true), ucrChecked);
    EXPECT_EQ(f.server.requestCount(), 3);

    f.s.FUpdateIntervall = uiWeekly;
    f.s.FLastUpdateCheck = f.now - 6;
    // The weekly limit lies between these rows: 6 days skips, 7 days checks.
    EXPECT_EQ(f.s.CheckUpdates(false), ucrSkipped);
    f.s.FLastUpdateCheck = f.now - 7;
    EXPECT_EQ(f.s.CheckUpdates(false), ucrChecked);

    f.s.FUpdateIntervall = uiMonthly;
    f.s.FLastUpdateCheck = f.now - 20;
    // 20 days skips and 40 days checks under the monthly setting.
    EXPECT_EQ(f.s.CheckUpdates(false), ucrSkipped);
    f.s.FLastUpdateCheck = f.now - 40;
    EXPECT_EQ(f.s.CheckUpdates(false), ucrChecked);

    f.s.FUpdateIntervall = uiStartUp;
    // uiStartUp checks on every call, whatever the last check time.
    EXPECT_EQ(f.s.CheckUpdates(false), ucrChecked);
    // A first check (no earlier one recorded) always goes on.
    f.s.FUpdateIntervall = uiDaily;
    f.s.FLastUpdateCheck = 0;
    EXPECT_EQ(f.s.CheckUpdates(false), ucrChecked);
}

TEST(UpdateCheck, OfflineSilentAndUntrustedServers)
{
    {
        Fixture f;
        f.s.UpdateOnlineCheck = [] { return false; };
        EXPECT_EQ(f.s.CheckUpdates(true), ucrOffline);
        ASSERT_EQ(f.messages.size(), 1u);
        EXPECT_EQ(f.messages[0], ucmNoInternetConnection);
        EXPECT_EQ(f.server.requestCount(), 0);
        // Offline is decided before any request: no request is sent, one no-internet message goes
        // out, and the last check time is not saved.
        EXPECT_DOUBLE_EQ(f.s.FLastUpdateCheck, 0);
    }
    {
        Fixture f;
        ScriptedResponse silent = ScriptedResponse::text("<TENVORICRESULT>SUCCESS|Ovelmark|2.0.0.0|1|d|x</TENVORICRESULT>");
        // The 10 s delay far exceeds the 500 ms time-out; the 5 s bound on elapsed time shows the
        // check gives up at its own time-out.
        silent.delay = std::chrono::milliseconds(10000);
        f.server.route("/de/updatecheck", silent);
        f.s.UpdateCheckTimeOut = 500;
        f.s.UpdateAvailable = true;
        QElapsedTimer t;
        t.start();
        EXPECT_EQ(f.s.CheckUpdates(true), ucrNoAnswer);
        EXPECT_LT(t.elapsed(), 5000);
        EXPECT_TRUE(f.messages.empty());
        // A silent service counts as no answer, not a failure: no message, the flag is kept, and
        // the reason and a non-empty detail are recorded.
        EXPECT_TRUE(f.s.UpdateAvailable);
        EXPECT_EQ(f.s.UpdateCheckFailure, ucfNoAnswer);
        EXPECT_FALSE(f.s.UpdateCheckFailureDetail.isEmpty());
        f.server.stop();
    }
    {
        // A service that drips its answer a byte at a time, each before the time-out:
        // the check still ends, at its deadline.
        Fixture f;
        ScriptedResponse drip = ScriptedResponse::text(QByteArray(200, ' ') +
                                                       "<TENVORICRESULT>SUCCESS|Ovelmark|2.0.0.0|1|d|x</TENVORICRESULT>");
        // About 270 bytes at one byte per 200 ms takes over 50 s, and every byte arrives well
        // inside the 1 s time-out, so only an overall deadline can end the check.
        drip.dripBytes = 1;
        drip.dripInterval = std::chrono::milliseconds(200);
        f.server.route("/de/updatecheck", drip);
        f.s.UpdateCheckTimeOut = 1000;
        QElapsedTimer t;
        t.start();
        EXPECT_EQ(f.s.CheckUpdates(true), ucrNoAnswer);
        EXPECT_LT(t.elapsed(), 20000); // the whole answer would take over 50 s
        EXPECT_EQ(f.s.UpdateCheckFailure, ucfNoAnswer);
        f.server.stop();
    }
    {
        // A certificate from an authority we do not trust: no answer, no message.
        Fixture f;
        f.reply("<TENVORICRESULT>SUCCESS|Ovelmark|2.0.0.0|1|d|x</TENVORICRESULT>");
        f.s.UpdateCACertificateFile.clear();
        // Without the CA file the server's certificate is not trusted, which gives the same result
        // as a silent server.
        EXPECT_EQ(f.s.CheckUpdates(true), ucrNoAnswer);
        EXPECT_TRUE(f.messages.empty());
        EXPECT_FALSE(f.s.OvelmarkUpdateAvailable);
    }
    {
        // Only https is asked; an empty or plain-http address is a failure.
        Fixture f;
        f.s.UpdateServiceURL = f.server.origin().replace("https://", "http://");
        EXPECT_EQ(f.s.CheckUpdates(true), ucrFailed);
        EXPECT_EQ(f.s.UpdateCheckFailure, ucfNotHttps);
        f.s.UpdateServiceURL.clear();
        EXPECT_EQ(f.s.CheckUpdates(true), ucrFailed);
        EXPECT_EQ(f.s.UpdateCheckFailure, ucfNoAddress);
        // Neither refused address produced a request.
        EXPECT_EQ(f.server.requestCount(), 0);
    }
}
