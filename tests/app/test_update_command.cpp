// The "Check for updates" command against an update service on 127.0.0.1: what the
// user is told for each kind of answer.
#include "app_fixture.h"
#include "tool_window_stubs.h"

#include "settings/app_settings.h"
#include "support/loopback_server.h"
#include "texts/text_format.h"

#include <QAction>
#include <gtest/gtest.h>

using namespace ovl;
using namespace ovl::test;

namespace {

struct UpdateCommandCase
{
    const char *name;
    bool online;
    QByteArray body;
    int status;
    // What the user is told, in order: information texts and task dialog titles.
    std::vector<TextId> messages;
    std::vector<TextId> taskTitles;
    bool questionWithVersion; // the question names the offered version
};

} // namespace

TEST(AppUpdateCommand, TellsTheUserWhatTheServiceAnswered)
{
    const UpdateCommandCase cases[] = {
        {"newer version of this program", true,
         "<TENVORICRESULT>SUCCESS|Ovelmark|9.1.0.2|123456|2024-05-01|notes</TENVORICRESULT>", 200, {},
         {TextId::txtCheckForUpdates}, true},
        {"the installed version", true, "<TENVORICRESULT>SUCCESS|Ovelmark|1.0.0.0|1|d|x</TENVORICRESULT>", 200,
         {TextId::txtYouAreUsingTheLatestVersionOfOvelmarkThe}, {}, false},
        {"only another program of the suite", true,
         "<TENVORICRESULT>SUCCESS|Glimmerset|9.0.0.0|1|d|x</TENVORICRESULT>", 200, {}, {}, false},
        {"service fails", true, "broken", 500, {TextId::txtCouldNotRetrieveUpdateInformation}, {}, false},
        {"an answer of another kind", true, "<TENVORICRESULT>MAINTENANCE</TENVORICRESULT>", 200,
         {TextId::txtCouldNotRetrieveUpdateInformation}, {}, false},
        {"offline", false, "", 200, {}, {TextId::txtNoInternetConnection}, false},
    };
    for (const UpdateCommandCase &c : cases) {
        SCOPED_TRACE(c.name);
        WindowFixture f;
        LoopbackServer server{LoopbackServer::Scheme::Https};
        server.route("/de/updatecheck", ScriptedResponse::text(c.body, c.status));
        TApplicationSettingsObject &s = *ApplicationSettings;
        s.UpdateServiceURL = server.origin().replace("http://", "https://");
        s.UpdateDownloadURL = "https://downloads.invalid";
        s.UpdateCACertificateFile = server.caFile();
        s.UpdateCheckTimeOut = 3000;
        s.UpdateOnlineCheck = [&c] { return c.online; };
        s.InstalledOvelmarkVersion = "1.0.0.0";
        s.InstalledGlimmersetVersion = "1.0.0.0";
        bool managerLaunched = false;
        QObject::connect(f.window->action(QStringLiteral("acLaunchUpdateManager")), &QAction::triggered,
                         [&] { managerLaunched = true; });
        f.dialogs->taskAnswers.push_back(false); // no: not now

        f.window->action(QStringLiteral("acCheckForUpdates"))->trigger();

        QStringList expected;
        for (TextId id : c.messages)
            expected << uiText(id);
        EXPECT_EQ(f.dialogs->messages, expected);
        ASSERT_EQ(f.dialogs->tasks.size(), c.taskTitles.size());
        for (std::size_t i = 0; i < c.taskTitles.size(); ++i)
            EXPECT_EQ(f.dialogs->tasks[i].title, uiText(c.taskTitles[i]));
        if (c.questionWithVersion) {
            EXPECT_TRUE(f.dialogs->tasks[0].yesNo);
            EXPECT_EQ(f.dialogs->tasks[0].instruction,
                      texts::formatText(TextId::txtThereIsAnUpdateForYourSoftwareAvailableW, {"9.1.0.2"}));
        }
        EXPECT_FALSE(managerLaunched) << "the user said no";
        EXPECT_EQ(server.requestsFor("/de/updatecheck").size(), c.online ? 1u : 0u);
        // The check asked for is made whatever the interval says.
        EXPECT_EQ(s.FLastUpdateCheck != 0, c.online);
    }
}

TEST(AppUpdateCommand, YesOpensTheUpdateManager)
{
    AllToolWindows windows;
    WindowFixture f;
    LoopbackServer server{LoopbackServer::Scheme::Https};
    server.route("/de/updatecheck",
                 ScriptedResponse::text("<TENVORICRESULT>SUCCESS|Ovelmark|9.1.0.2|1|d|x</TENVORICRESULT>"));
    TApplicationSettingsObject &s = *ApplicationSettings;
    s.UpdateServiceURL = server.origin().replace("http://", "https://");
    s.UpdateCACertificateFile = server.caFile();
    s.UpdateOnlineCheck = [] { return true; };
    s.InstalledOvelmarkVersion = "1.0.0.0";
    s.FUpdateIntervall = uiNone;
    int launched = 0;
    QObject::connect(f.window->action(QStringLiteral("acLaunchUpdateManager")), &QAction::triggered,
                     [&] { ++launched; });
    f.dialogs->taskAnswers.push_back(true);
    f.window->action(QStringLiteral("acCheckForUpdates"))->trigger();
    // A disabled command does not trigger: the commands were recomputed with the
    // update found before the manager was asked for. (Once the manager closes, the
    // check runs again with its interval, which here turns the command off.)
    EXPECT_EQ(launched, 1);
}
