// The close request: refusals, the question during a crawl, and the order of the
// stop and the saves.
#include "app_fixture.h"

#include "analysis/analysis_data_module.h"
#include "analysis/analysis_object.h"
#include "crawler/domain_crawler.h"
#include "settings/gui/global_routines_gui.h"
#include "texts/texts.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>

#include <gtest/gtest.h>

using namespace ovl;
using namespace ovl::test;

namespace {
// Puts the window into the state of a running crawl without starting one. The address is typed and
// moved into the box's history, which is kept to 25 entries. The stored history and the app mode
// are set the way a real start sets them. The crawler's status is forced to 1, which the close
// path reads as a crawl in progress.
void runningCrawl(WindowFixture &f, const QString &url)
{
    f.window->cbURL->setEditText(url);
    AddComboHistory(f.window->cbURL, 25);
    ApplicationSettings->OvelmarkURLHistory = QStringList{url};
    ApplicationSettings->FAppMode = amAnalysing;
    DomainCrawler->FFormHandle = f.window->handle();
    DomainCrawler->FStatus = 1;
    DomainCrawler->FResultDataBaseFileName = QStringLiteral("/tmp/none.fdb");
}
// Reads the settings file as UTF-8 and looks for the text. It tells whether the settings had been
// written yet at the moment it is called.
bool configHolds(const WindowFixture &f, const QString &text)
{
    return QString::fromUtf8(readFile(f.configFile())).contains(text);
}
} // namespace

TEST(AppShutdown, ClosingDuringACrawlAsksStopsAndSavesInOrder)
{
    WindowFixture f;
    f.window->show();
    const QString url = QStringLiteral("http://shutdown.example/");
    runningCrawl(f, url);

    // No: the crawl runs on and the window stays.
    f.dialogs->confirmAnswers = {Dialogs::Answer::No};
    // close() returns false when the close event is refused, and the window stays open.
    EXPECT_FALSE(f.window->close());
    EXPECT_EQ(f.dialogs->confirmations,
              QStringList{texts::textIn(::lIdGerman, TextId::txtThereIsAnAnalysisInProcessDoYouWantToCan)});
    // A No answer leaves the crawler untouched: the status is still 1 and the engine never
    // received Stop.
    EXPECT_EQ(DomainCrawler->FStatus, 1);
    EXPECT_EQ(f.engine->count("Stop"), 0);
    // Cancel likewise.
    f.dialogs->confirmAnswers = {Dialogs::Answer::Cancel};
    EXPECT_FALSE(f.window->close());
    // Cancel also keeps the singletons alive, since nothing of the shut-down ran.
    ASSERT_NE(DomainCrawler, nullptr);

    // Yes: stopped as cancelled, the end-of-crawl steps run, and only then are the
    // settings saved and the singletons freed.
    std::vector<bool> savedAtCall;
    // Each engine call records whether the settings file already holds the URL at that moment.
    // This places the save relative to all three calls.
    f.engine->onCall = [&](const std::string &) { savedAtCall.push_back(configHolds(f, url)); };
    // Both flags are switched on so that the end-of-crawl steps send statistics and e-mail, which
    // makes them visible as engine calls.
    ApplicationSettings->FSendStatisticData = true;
    ApplicationSettings->FSendEMailNotification = true;
    f.dialogs->confirmAnswers = {Dialogs::Answer::Yes};
    EXPECT_TRUE(f.window->close());
    EXPECT_EQ(f.engine->calls, (std::vector<std::string>{"Stop", "SendStatistics", "SendEMail"}));
    EXPECT_TRUE(f.engine->cancelledAtStop);
    // All three entries are false: the settings were written only after Stop, SendStatistics and
    // SendEMail had all run.
    EXPECT_EQ(savedAtCall, (std::vector<bool>{false, false, false}));
    EXPECT_TRUE(configHolds(f, url));
    // An accepted close frees the global singletons and resets each pointer to null.
    EXPECT_EQ(DomainCrawler, nullptr);
    EXPECT_EQ(ApplicationSettings, nullptr);
    EXPECT_EQ(AnalysisObject, nullptr);
    EXPECT_EQ(AnalysisDataModule, nullptr);
}

TEST(AppShutdown, RefusedWhileACrawlStartsOrStopsOrAReportIsBuilt)
{
    WindowFixture f;
    f.window->show();
    // Three states refuse the close: the crawler initialising, a status of 2, and a report being
    // built. None of them asks a question, as the empty confirmation list below shows.
    DomainCrawler->FInit = true;
    EXPECT_FALSE(f.window->close());
    DomainCrawler->FInit = false;
    DomainCrawler->FStatus = 2;
    EXPECT_FALSE(f.window->close());
    DomainCrawler->FStatus = 0;
    f.window->ReportProgress = true;
    EXPECT_FALSE(f.window->close());
    EXPECT_TRUE(f.dialogs->confirmations.isEmpty());
    ASSERT_NE(ApplicationSettings, nullptr);
    f.window->ReportProgress = false;
    EXPECT_TRUE(f.window->close());
    EXPECT_EQ(ApplicationSettings, nullptr);
}

TEST(AppShutdown, ClosingIdleAsksNothingAndSaves)
{
    WindowFixture f;
    f.window->show();
    ApplicationSettings->OvelmarkURLHistory = QStringList{QStringLiteral("http://idle.example/")};
    ApplicationSettings->FCurrentLanguageID = lIdEnglish;
    // Triggering the close command goes through the same close path. With no crawl running,
    // nothing is asked and the settings are saved.
    f.window->action(QStringLiteral("acCloseApp"))->trigger();
    EXPECT_TRUE(f.dialogs->confirmations.isEmpty());
    EXPECT_EQ(ApplicationSettings, nullptr);
    EXPECT_TRUE(configHolds(f, QStringLiteral("http://idle.example/")));
    EXPECT_FALSE(f.window->isVisible());
}
