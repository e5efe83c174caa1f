// The "Check for updates" command against an update service on 127.0.0.1: what the
// user is told for each kind of answer.
#include "app_fixture.h"
#include "tool_window_stubs.h"

#include "settings/app_settings.h"
#include "support/loopback_server.h"
#include "texts/text_format.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDeadlineTimer>
#include <QThread>
#include <QTimer>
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

// Lets the window's events run until the condition holds or the time is up.
bool waitUntil(const std::function<bool()> &condition, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!condition() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return condition();
}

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
        ASSERT_TRUE(waitUntil([&f] { return !f.window->updateCheckRunning(); }, 20000));

        // The first line of each message; a failure says on the next why.
        QStringList expected, firstLines;
        for (TextId id : c.messages)
            expected << uiText(id);
        for (const QString &m : f.dialogs->messages)
            firstLines << m.section(QLatin1Char('\n'), 0, 0);
        EXPECT_EQ(firstLines, expected);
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
    ASSERT_TRUE(waitUntil([&f] { return !f.window->updateCheckRunning(); }, 20000));
    // A disabled command does not trigger: the commands were recomputed with the
    // update found before the manager was asked for. (Once the manager closes, the
    // check runs again with its interval, which here turns the command off.)
    EXPECT_EQ(launched, 1);
}

TEST(AppUpdateCommand, SaysWhatFailedAndTheWindowStaysLiveWhileItWaits)
{
    struct Case
    {
        const char *name;
        QString address;        // empty: the loopback service
        int delayMs;            // the service's silence before it answers
        int status;
        TextId reason;          // what the message's second line begins with
        const char *detail;     // its placeholder's value; nullptr: a text without one
    };
    const Case cases[] = {
        {"no address", "-", 0, 200, TextId::txtNoAddressOfTheUpdateServiceIsSetEnterItI, nullptr},
        {"not https", "http://127.0.0.1:9/", 0, 200, TextId::txtTheAddressOfTheUpdateServiceIsNoHttpsAdd,
         "http://127.0.0.1:9/"},
        {"error status", "", 0, 503, TextId::txtTheUpdateServiceAnsweredWithTheStatusS, "503"},
        {"never answers", "", 8000, 200, TextId::txtTheUpdateServiceDidNotAnswerS, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WindowFixture f;
        LoopbackServer server{LoopbackServer::Scheme::Https};
        ScriptedResponse answer = ScriptedResponse::text("<TENVORICRESULT>SUCCESS|Ovelmark|1.0.0.0|1|d|x</TENVORICRESULT>",
                                                         c.status);
        answer.delay = std::chrono::milliseconds(c.delayMs);
        server.route("/de/updatecheck", answer);
        TApplicationSettingsObject &s = *ApplicationSettings;
        s.UpdateServiceURL = c.address == "-" ? QString()
                             : c.address.isEmpty() ? server.origin().replace("http://", "https://")
                                                   : c.address;
        s.UpdateCACertificateFile = server.caFile();
        s.UpdateCheckTimeOut = 1500;
        s.UpdateOnlineCheck = [] { return true; };
        s.InstalledOvelmarkVersion = "1.0.0.0";

        QAction *check = f.window->action(QStringLiteral("acCheckForUpdates"));
        check->trigger();
        if (c.delayMs > 0) {
            // The request waits elsewhere: the window's events run, the cursor says
            // that it waits, and the command cannot be given twice.
            ASSERT_TRUE(f.window->updateCheckRunning());
            EXPECT_FALSE(check->isEnabled());
            ASSERT_NE(QApplication::overrideCursor(), nullptr);
            EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
            bool ticked = false;
            QTimer::singleShot(50, [&ticked] { ticked = true; });
            EXPECT_TRUE(waitUntil([&ticked] { return ticked; }, 1000));
            EXPECT_TRUE(f.window->updateCheckRunning());
        }
        ASSERT_TRUE(waitUntil([&f] { return !f.window->updateCheckRunning(); }, 20000));
        EXPECT_TRUE(check->isEnabled());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        ASSERT_EQ(f.dialogs->messages.size(), 1);
        const QString message = f.dialogs->messages[0];
        EXPECT_EQ(message.section(QLatin1Char('\n'), 0, 0), uiText(TextId::txtCouldNotRetrieveUpdateInformation));
        const QString why = message.section(QLatin1Char('\n'), 1);
        const QString reason = c.detail ? texts::formatText(c.reason, {QString::fromUtf8(c.detail)}) : uiText(c.reason);
        EXPECT_TRUE(why.startsWith(reason)) << why.toStdString();
        EXPECT_GT(why.size(), 5);
    }
}
