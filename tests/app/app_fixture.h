#pragma once
// The text table comes first: its declarations name the global TLanguageID, which the
// settings' own TLanguageID would otherwise hide inside namespace ovl.
#include "texts/texts.h"
// A main window on the offscreen platform with a temporary home, dialogs answered by
// the test and a crawl engine the test drives.
#include "app/crawl_engine.h"
#include "app/dialogs.h"
#include "app/frm_ovelmark.h"
#include "support/temp_home.h"

#include <QStringList>

#include <deque>
#include <functional>
#include <memory>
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

    QStringList messages;      // every information text, in order
    QStringList choiceTitles;  // every option dialog's title
    QStringList choiceTexts;   // and its instruction
    std::vector<QStringList> choiceOptions;
    std::vector<int> preselections;
    std::deque<int> choiceAnswers;      // -1: Cancel; empty: OK on the preselection
    QStringList confirmations;
    std::deque<Answer> confirmAnswers;  // empty: Cancel
    std::function<void()> onConfirm;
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
    void SendAnalysisDataToTenvoric(TDomainCrawler &) override { record("SendStatistics"); }
    void SendEMailNotification(TDomainCrawler &) override { record("SendEMail"); }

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
};

struct WindowFixture
{
    explicit WindowFixture(bool loadStoredState = true);
    ~WindowFixture();

    // Delivers a crawl message to the window at once.
    void send(int msg, WPARAM wParam = 0);
    QString configFile() const;

    TempHome home;
    std::shared_ptr<FakeDialogs> dialogs = std::make_shared<FakeDialogs>();
    std::shared_ptr<FakeEngine> engine = std::make_shared<FakeEngine>();
    bool online = true;
    QStringList splashLines;
    std::unique_ptr<TfrmOvelmark> window;
};

} // namespace ovl::test
