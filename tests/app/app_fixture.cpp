/*
 * Provides the fakes behind the main-window tests and the fixtures that wire them up. FakeDialogs
 * logs every question it is asked and answers from queues the test fills, with a fixed default
 * once a queue runs dry. FakeEngine records the crawl's start and stop, the upload and the e-mail
 * by name, and moves the crawler's status and window messages as a crawl would. WindowFixture puts
 * these fakes, closures over its own fields and an in-memory secret store into the window's
 * options, then builds the window. GridRows shows a query on a temporary database in a result
 * grid.
 */
#include "app_fixture.h"

#include "crawler/domain_crawler.h"
#include "settings/secret_store.h"

#include <QCoreApplication>

#include <algorithm>

namespace ovl::test {

// The title, instruction, options and preselection are logged before answering, so a test can
// check what was asked even when it queued no answer. With the queue empty the preselection comes
// back, as an OK would.
int FakeDialogs::chooseOption(QWidget *, const QString &title, const QString &instruction,
                              const QStringList &options, int preselected)
{
    choiceTitles << title;
    choiceTexts << instruction;
    choiceOptions.push_back(options);
    preselections.push_back(preselected);
    if (choiceAnswers.empty())
        return preselected;
    const int a = choiceAnswers.front();
    choiceAnswers.pop_front();
    return a;
}

// onConfirm runs after the text is logged and before an answer is taken, so a test can act, or
// queue an answer, at the moment the question appears.
Dialogs::Answer FakeDialogs::confirmYesNoCancel(QWidget *, const QString &text)
{
    confirmations << text;
    if (onConfirm)
        onConfirm();
    if (confirmAnswers.empty())
        return Answer::Cancel;
    const Answer a = confirmAnswers.front();
    confirmAnswers.pop_front();
    return a;
}

void FakeDialogs::taskMessage(QWidget *, TaskIcon icon, const QString &title, const QString &instruction,
                              const QString &content)
{
    // An OK-only message: asked and yesNo are both false and nothing is answered.
    tasks.push_back({icon, title, instruction, content, false, false});
}

bool FakeDialogs::taskConfirm(QWidget *, TaskIcon icon, const QString &title, const QString &instruction,
                              const QString &content, bool yesNo)
{
    // An empty answer queue reads as Cancel or No.
    tasks.push_back({icon, title, instruction, content, true, yesNo});
    if (taskAnswers.empty())
        return false;
    const bool a = taskAnswers.front();
    taskAnswers.pop_front();
    return a;
}

// The default suffix is ignored; an empty name stands for a cancelled dialog.
QString FakeDialogs::openFileName(QWidget *, const QString &filter, const QString &, const QString &initialFolder)
{
    fileFilters << filter;
    fileFolders << initialFolder;
    if (fileNames.empty())
        return {};
    const QString f = fileNames.front();
    fileNames.pop_front();
    return f;
}

// The outcome goes through a shared promise. With holdUpload set the promise is kept in heldUpload
// and the future stays pending until the test calls set_value; otherwise it is fulfilled at once
// with uploadOutcome.
std::future<TUploadOutcome> FakeEngine::SendAnalysisDataToTenvoric(TDomainCrawler &)
{
    record("SendStatistics");
    auto promise = std::make_shared<std::promise<TUploadOutcome>>();
    std::future<TUploadOutcome> result = promise->get_future();
    if (holdUpload)
        heldUpload = promise;
    else
        promise->set_value(uploadOutcome);
    return result;
}

// error is written only on failure and only through a non-null pointer.
bool FakeEngine::SendEMailNotification(TDomainCrawler &, QString *error)
{
    record("SendEMail");
    if (!emailSent && error)
        *error = emailError;
    return emailSent;
}

// The call is appended before onCall runs, so the hook already sees it counted.
void FakeEngine::record(const std::string &what)
{
    calls.push_back(what);
    if (onCall)
        onCall(what);
}

int FakeEngine::count(const std::string &what) const
{
    return int(std::count(calls.begin(), calls.end(), what));
}

// Marks the crawler running (status 1) with resultFile as its database. processEvents delivers the
// posted WM_ANALYSISSTART before Start returns.
void FakeEngine::Start(TDomainCrawler &crawler)
{
    startedURL = crawler.FAnalyseURL;
    crawler.FStatus = 1;
    crawler.FResultDataBaseFileName = resultFile;
    record("Start");
    PostMessage(crawler.FFormHandle, WM_ANALYSISSTART);
    QCoreApplication::processEvents();
}

void FakeEngine::Stop(TDomainCrawler &crawler)
{
    if (crawler.FStatus == 2)
        return;
    // Captured before the stop so a test can tell a cancel from a finish.
    cancelledAtStop = crawler.FCancelled;
    record("Stop");
    crawler.FStatus = 2;
    crawler.FStatus = 0;
    PostMessage(crawler.FFormHandle, WM_ANALYSISSTOP);
    QCoreApplication::processEvents();
}

// adjust runs after every default is set, so it can replace any of them before the window is
// built.
WindowFixture::WindowFixture(bool loadStoredState, const std::function<void(MainWindowOptions &)> &adjust)
{
    MainWindowOptions o;
    o.dialogs = dialogs;
    o.engine = engine;
    o.notifications = notifications;
    o.openWithDesktop = [this](const QString &target) {
        opened << target;
        return desktopOpens;
    };
    o.runBrowser = [this](const QString &program, const QString &url) { browserRuns.emplace_back(program, url); };
    o.secrets = std::make_shared<MemorySecretStore>();
    o.isOnline = [this] { return online; };
    o.screenSize = QSize(1000, 800);
    if (adjust)
        adjust(o);
    window = std::make_unique<TfrmOvelmark>(o);
    if (loadStoredState)
        window->LoadStoredState([this](const QString &line) { splashLines << line; });
}

// The window goes first, while the fakes and the temporary home it uses still exist.
WindowFixture::~WindowFixture()
{
    window.reset();
}

// sendEvent dispatches synchronously, so the window has handled the message when send returns;
// lParam is always 0.
void WindowFixture::send(int msg, WPARAM wParam)
{
    WindowMessageEvent e(msg, wParam, 0);
    QCoreApplication::sendEvent(window.get(), &e);
}

QString WindowFixture::configFile() const
{
    return home.documents() + QStringLiteral("/Tenvoric/Ovelmark/config.adf");
}

// Members are built in declaration order, so the database exists before the connection and the
// query binds to an open connection.
GridRows::GridRows(TResultGrid *grid, const QString &sql, std::vector<GridColumn> columns)
    : connection(database.connect()), query(connection)
{
    model.setQuery(&query);
    query.SQL = sql;
    query.Open();
    grid->showView(&model, std::move(columns), 0, -1, false);
    grid->show(); // the dispatcher hides a grid its view does not use
    QTableView *table = grid->table();
    // With an empty result index(0, 1) is invalid and no cell becomes current.
    table->setCurrentIndex(table->model()->index(0, 1));
}

} // namespace ovl::test
