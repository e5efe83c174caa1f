#pragma once
// The URL ping assistant: ten pages that choose the URLs of the open crawl and the
// ping servers, check the choice, run the ping engine and show its summary. The
// result database is read on a PingReadJob's thread; the engine's threads ping and
// post their window messages here; the end of a run (waiting for the last pings,
// stopping the engine, the last-ping update) runs on a stopper thread of its own,
// so the window never waits.
#include "platform/messages/window_messages.h"
#include "tools/common/wizard_frame.h"
#include "tools/ping/ping_assistant_data.h"

#include <QDialog>

#include <atomic>
#include <functional>
#include <thread>

class QGroupBox;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QTreeWidget;
class QWidget;

namespace ovl {

enum TURLsToPingMode : unsigned char { utpNone = 0, utpGivenList, utpAllURLs, utpMimeType, utpSelection };
enum TURLPingAssistantWorkMode : unsigned char {
    wmNone = 0, wmAssistant, wmPingAll, wmPingUsingProfile, wmPingUsingSelection
};

// What the main window hands the assistant.
struct UrlPingAssistantInput
{
    QString database;               // the open crawl's result database
    db::ConnectionOptions connection;
    QStringList mimeTypes;          // the crawl's MIME types, sorted, each once
    QString logFolder;              // where the save dialog opens
};

class TfrmUrlPingAssistant : public tools::WizardFrame
{
    Q_OBJECT
public:
    enum Page {
        pWelcome, pSelectURLsToPing, pSelectURLs, pSelectMIMEType, pSelectPingMode, pProfileSelection,
        AdvOfficePage1, pProcessSUmmary, pProgress, pDone
    };

    explicit TfrmUrlPingAssistant(const UrlPingAssistantInput &input, QWidget *parent = nullptr);
    ~TfrmUrlPingAssistant() override;

    // Adds a ping queue item "ID#|UIS|#URL" for a direct ping (before SetWorkMode);
    // the list stays sorted and holds each item once.
    void AddGivenURL(const QString &item);
    const QStringList &GivenURLList() const { return m_givenURLList; }
    void SetWorkMode(TURLPingAssistantWorkMode mode);
    void SetLanguage(int languageId) override;

    TURLPingAssistantWorkMode CurrentWorkMode() const { return m_workMode; }
    TURLsToPingMode CurrentPingMode() const { return m_pingMode; }
    int BuildedURLCount() const { return m_buildedURLCount; }
    bool Cancelled() const { return m_cancelled; }
    // Reading the database or ending a run: the window closes only after it.
    bool Working() const;

    // The save dialog, the log viewer and the help page go through these, so tests
    // can answer them.
    std::function<QString(QWidget *, const QString &title, const QString &filter, const QString &folder)> saveFileName;
    std::function<void(QWidget *)> viewLog;
    std::function<void()> openHelp;

    QPushButton *choiceButton(const QString &name) const;
    QTreeWidget *urlList() const { return lvURLSelection; }
    QListWidget *mimeTypeList() const { return lvMIMETypes; }
    QTreeWidget *serverTree() const { return tvPingServerList; }
    QComboBox *profileBox() const { return cbPingServerProfileSelection; }
    QLineEdit *profileDescription() const { return edPingServerProfielDescription; }
    QTreeWidget *profileServers() const { return lvProfileGroupsAndServer; }
    QLabel *summaryLine(int i) const;   // Label1 .. Label4
    QLabel *currentProcess() const { return lblCurrentProcess; }
    QLabel *overall() const { return lblOverall; }
    QProgressBar *overallBar() const { return pbOverall; }
    QPlainTextEdit *summary() const { return memoSummary; }
    QLabel *navLabel(int step) const { return navLabels.value(step); }
    QLabel *title() const { return lblTitle; }

    void btnSaveLogClick();
    void btnViewLogClick();

protected:
    bool event(QEvent *e) override;
    void closeEvent(QCloseEvent *event) override;
    void nextClicked() override;
    void backClicked() override;
    void cancelClicked() override;
    void helpClicked() override;
    bool isWorking() const override { return Working(); }
    bool askCancelWork() override { return askCancelRun(); }

private:
    void buildUi();
    QWidget *buildListPages();
    QWidget *buildServerPages();
    void goToPage(int page);
    void pageEntry(int page);
    void UpdateButtonsAndStuff();
    void CreatePreSummary();
    void chooseURLs(TURLsToPingMode mode, int step);
    void chooseServers(TURLPingAssistantWorkMode mode, int step);
    void BuildProfileStuff();
    void cbPingServerProfileSelectionChange();
    bool CheckIfURLsSelected();
    bool CheckIfMimeTypeSelected();
    bool CheckIfProfileSelected();
    bool CheckIfPingServerSelected();
    void BuildURLListFromDB();
    void onUrlListProgress(int position, int maximum);
    void onUrlListRead(const std::vector<PingUrlRow> &rows);
    void PingMainRoutine();
    void onQueueProgress(int position, int maximum);
    void onQueueRead(const QStringList &items);
    void onReadFailed(const QString &message);
    void finishQueuesAndStart();
    void fillServerQueue();
    void applySelection(const tools::SelectionCommand &command);

    // Window messages of the engine.
    void StopPingingMessageReceiver();
    void PingProgressMessageReceiver();
    void NoURLsLeftMessageReceiver();
    void StartUpdateDBMessageReceiver();
    void UpdateDBProgressMessageReceiver();
    void StopUpdateDBMessageReceiver();
    void writeCountLine();

    // Closing and cancelling.
    bool askCancelRun();
    void stopRun(bool waitForPings);
    void onStopped();
    void requestClose(bool closeBox);
    void finishClose();

    UrlPingAssistantInput m_input;
    QStringList m_givenURLList;
    TURLPingAssistantWorkMode m_workMode = wmNone;
    TURLsToPingMode m_pingMode = utpNone;
    int m_buildedURLCount = -1;
    int m_selectedURLs = 0, m_selectedMimeTypes = 0, m_selectedPingServer = 0;
    bool m_cancelled = false;
    bool m_starting = false;         // inside the engine's start, which lets messages run
    bool m_closeAfterStop = false;
    bool m_closeAfterStart = false, m_closeBoxAfterStart = false;
    bool m_noSummary = false;        // closed by the close box: the run ends without one
    bool m_allowClose = false;
    PingReadJob m_urlJob;
    PingReadJob m_queueJob;
    std::thread m_stopper;
    std::atomic_bool m_stopping{false};

    QLabel *lblUrlPingAssistantIntroText = nullptr;
    QPushButton *btnAllURLs = nullptr, *btnMimeTypeSelection = nullptr, *btnURLSelection = nullptr;
    QLabel *lblURLSelectionList = nullptr;
    QTreeWidget *lvURLSelection = nullptr;
    QWidget *urllistbuilderpanel = nullptr;
    QLabel *lblURLListProgress = nullptr;
    QProgressBar *pburllistbuilding = nullptr;
    QLabel *lblMIMETypeSelectionText = nullptr;
    QListWidget *lvMIMETypes = nullptr;
    QPushButton *btnAllServer = nullptr, *btnProfile = nullptr, *btnSelection = nullptr;
    QLabel *lblProfileSelectionDescription = nullptr, *lblProfileBox = nullptr, *lblProfileDescription = nullptr;
    QComboBox *cbPingServerProfileSelection = nullptr;
    QLineEdit *edPingServerProfielDescription = nullptr;
    QLabel *lblPingServerProfilePingServerSelection = nullptr;
    QTreeWidget *lvProfileGroupsAndServer = nullptr;
    QLabel *lblPingServerSelectionDescription = nullptr;
    QTreeWidget *tvPingServerList = nullptr;
    QLabel *lblSummaryListDescription = nullptr;
    QGroupBox *gbSummary = nullptr;
    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr;
    QLabel *lblCurrentProcess = nullptr, *lblOverall = nullptr;
    QProgressBar *pbOverall = nullptr, *imgPingAnimation = nullptr;
    QLabel *lblDoneText = nullptr;
    QPlainTextEdit *memoSummary = nullptr;
    QPushButton *btnSaveLog = nullptr, *btnViewLog = nullptr;
    QMenu *UrlPopUp = nullptr, *MimeTypePopUp = nullptr, *PingServerPopUp = nullptr;

    WindowHandle m_handle{this};   // last: unregistered before the rest goes
};

} // namespace ovl
