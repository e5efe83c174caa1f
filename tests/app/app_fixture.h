#pragma once
// The text table comes first: its declarations name the global TLanguageID, which the
// settings' own TLanguageID would otherwise hide inside namespace ovl.
#include "texts/texts.h"
// A main window on the offscreen platform with a temporary home, dialogs answered by
// the test and a crawl engine the test drives.
#include "app/crawl_engine.h"
#include "app/dialogs.h"
#include "app/frm_ovelmark.h"
#include "app/notify_user.h"
#include "analysis/result_query.h"
#include "analysis/result_set_model.h"
#include "support/temp_database.h"
#include "support/temp_home.h"
#include "views/result_grid.h"

#include <QStringList>

#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace ovl::test {

class FakeDialogs : public Dialogs
{
public:
    void information(QWidget *, const QString &text) override { messages << text; }
    int chooseOption(QWidget *, const QString &title, const QString &instruction, const QStringList &options,
                     int preselected) override;
    Answer confirmYesNoCancel(QWidget *, const QString &text) override;
    void taskMessage(QWidget *, TaskIcon icon, const QString &title, const QString &instruction,
                     const QString &content) override;
    bool taskConfirm(QWidget *, TaskIcon icon, const QString &title, const QString &instruction,
                     const QString &content, bool yesNo) override;
    QString openFileName(QWidget *, const QString &filter, const QString &defaultSuffix,
                         const QString &initialFolder) override;
    QString saveFileName(QWidget *, const QString &title, const QString &filter, const QString &,
                         const QString &initialFolder) override
    {
        saveTitles << title;
        saveFilters << filter;
        saveFolders << initialFolder;
        if (saveNames.empty())
            return {};
        const QString name = saveNames.front();
        saveNames.pop_front();
        return name;
    }

    QStringList messages;      // every information text, in order
    QStringList choiceTitles;  // every option dialog's title
    QStringList choiceTexts;   // and its instruction
    std::vector<QStringList> choiceOptions;
    std::vector<int> preselections;
    std::deque<int> choiceAnswers;      // -1: Cancel; empty: OK on the preselection
    QStringList confirmations;
    std::deque<Answer> confirmAnswers;  // empty: Cancel
    std::function<void()> onConfirm;

    struct Task
    {
        TaskIcon icon;
        QString title, instruction, content;
        bool asked; // OK/Cancel or Yes/No rather than OK alone
        bool yesNo;
    };
    std::vector<Task> tasks;          // every task dialog, in order
    std::deque<bool> taskAnswers;     // empty: Cancel / No
    std::deque<QString> fileNames;    // empty: the file dialog is cancelled
    QStringList fileFilters, fileFolders;
    std::deque<QString> saveNames;    // empty: the save dialog is cancelled
    QStringList saveTitles, saveFilters, saveFolders;
};

// Records what each notification channel was asked to show; the message box goes
// to the dialogs, as on screen.
class FakeNotifications : public NotificationChannels
{
public:
    explicit FakeNotifications(FakeDialogs &dialogs) : m_dialogs(dialogs) {}
    void showInfoPanel(const QString &message) override { calls << QStringLiteral("panel:") + message; }
    void showMessageDialog(const QString &message) override
    {
        calls << QStringLiteral("dialog:") + message;
        m_dialogs.information(nullptr, message);
    }
    void playSound() override { calls << QStringLiteral("sound"); }
    void showDesktopNotification(const QString &title, const QString &message) override
    {
        calls << QStringLiteral("desktop:") + title + QLatin1Char('|') + message;
        if (desktopFails)
            throw std::runtime_error("no notification service");
    }
    QStringList calls;
    bool desktopFails = false;

private:
    FakeDialogs &m_dialogs;
};

// Stands in for the crawl engine: Start runs nothing; Stop ends at once and posts
// WM_ANALYSISSTOP, handled before Stop returns, as the real engine does.
class FakeEngine : public CrawlEngine
{
public:
    void Start(TDomainCrawler &crawler) override;
    void Stop(TDomainCrawler &crawler) override;
    std::vector<WorkerProgressCopy> WorkerProgress(const TDomainCrawler &) const override { return workers; }
    bool DomainWorkerProgress(const TDomainCrawler &, int &progress) const override
    {
        progress = domainProgress;
        return hasDomainWorker;
    }
    // The upload's outcome is ready at once unless the test keeps uploadReply unset
    // (then it is ready when the test sets it).
    std::future<TUploadOutcome> SendAnalysisDataToTenvoric(TDomainCrawler &) override;
    bool SendEMailNotification(TDomainCrawler &, QString *error) override;
    // The check and the reload are the library's own, on real files; the re-analysis
    // would crawl the stored addresses, so it is only recorded.
    void ReanalyseFailedURLs(TDomainCrawler &crawler, IReanalysisProgress *progress) override
    {
        record("Reanalyse");
        if (reanalyse)
            reanalyse(crawler, progress);
    }
    // Runs in place of the re-analysis when set (a test that cancels the real rebuild).
    std::function<void(TDomainCrawler &, IReanalysisProgress *)> reanalyse;

    void record(const std::string &what);
    int count(const std::string &what) const;

    std::vector<std::string> calls;
    std::function<void(const std::string &)> onCall; // runs at each recorded call
    QString startedURL;
    bool cancelledAtStop = false;
    QString resultFile = QStringLiteral("/nonexistent/result.fdb");
    std::vector<WorkerProgressCopy> workers;
    bool hasDomainWorker = false;
    int domainProgress = 0;
    TUploadOutcome uploadOutcome;                  // what an upload completes with
    bool holdUpload = false;                       // keep the upload pending
    std::shared_ptr<std::promise<TUploadOutcome>> heldUpload; // complete it with set_value
    bool emailSent = true;
    QString emailError;
};

struct WindowFixture
{
    // adjust changes the window's options before the window is made.
    explicit WindowFixture(bool loadStoredState = true, const std::function<void(MainWindowOptions &)> &adjust = {});
    ~WindowFixture();

    // Delivers a crawl message to the window at once.
    void send(int msg, WPARAM wParam = 0);
    QString configFile() const;

    TempHome home;
    std::shared_ptr<FakeDialogs> dialogs = std::make_shared<FakeDialogs>();
    std::shared_ptr<FakeEngine> engine = std::make_shared<FakeEngine>();
    std::shared_ptr<FakeNotifications> notifications = std::make_shared<FakeNotifications>(*dialogs);
    QStringList opened;                             // what went to the desktop
    std::vector<std::pair<QString, QString>> browserRuns; // program, address
    bool desktopOpens = true;
    bool online = true;
    QStringList splashLines;
    std::unique_ptr<TfrmOvelmark> window;
};

// Rows of a statement shown in a result grid, with the first row's second column
// current, as a user's click leaves it; lives as long as the grid shows them.
struct GridRows
{
    GridRows(TResultGrid *grid, const QString &sql, std::vector<GridColumn> columns);

    TempDatabase database;
    db::Connection connection;
    TResultQuery query;
    ResultSetModel model;
};

} // namespace ovl::test
