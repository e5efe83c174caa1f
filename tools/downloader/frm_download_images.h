#pragma once
// The content downloader: an eight-page wizard in one of four work modes. The
// pages hold the choices; building the URL list and the download run go to a
// DownloadJob off the window's thread, with Cancel asking first while one runs.
#include "tools/common/wizard_frame.h"
#include "tools/downloader/download_job.h"

#include <QDialog>
#include <functional>

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QTreeWidget;

namespace ovl::downloader {

// What the main window hands the downloader: the open crawl, where files go, and
// how to fetch (the run's request settings, log folder, start URL and host).
struct DownloaderInput
{
    QString database;
    db::ConnectionOptions connection;
    QStringList mimeTypes;         // the crawl's MIME types, sorted, each once
    QString downloadFolder;        // where the destination starts
    QString referenceDatabase;     // MIMETypeDB.db
    QString helpBase;              // the maker's web site; empty: no help
    DownloadRunInput run;          // logFolder, startURL, host, userAgent, proxy, time-outs, cap
};

class TfrmDownloadImages : public tools::WizardFrame
{
    Q_OBJECT
public:
    explicit TfrmDownloadImages(const DownloaderInput &input, QWidget *parent = nullptr);
    ~TfrmDownloadImages() override;

    // Shows the window's work mode: caption, welcome text, options, MIME types.
    void SetWorkMode(TDownloadWorkMode mode);
    void SetLanguage(int languageId) override;
    TDownloadWorkMode WorkMode() const { return m_mode; }
    bool Working() const { return m_job.isRunning(); }
    const DownloadRunResult &lastResult() const { return m_result; }
    // What the pages hold now.
    DownloadOptions options() const;

    // Questions, messages, the log viewer and the help page go through these, so
    // tests can answer and record them.
    std::function<void(QWidget *, const QString &file)> showLog;

    QPushButton *viewLogButton() const { return btnViewLog; }
    QTreeWidget *mimeTypeList() const { return lvMIMETypes; }
    QTreeWidget *urlList() const { return lvURLSelection; }
    QLineEdit *destinationEdit() const { return edSelectDestinationDirectory; }
    QCheckBox *projectFolderOption() const { return cbCreateOutPutFolderForProject; }
    QCheckBox *mimeFolderOption() const { return cbCreateFolderForEachMIMEType; }
    QCheckBox *websiteStructureOption() const { return cbCreateWebsiteFolderStructureForDownloads; }
    QCheckBox *overwriteOption() const { return cbOverwriteExistingFiles; }
    QCheckBox *externalOption() const { return cbIncludeExternalMediaTypes; }
    QPlainTextEdit *summary() const { return memoSummary; }
    QLabel *label(const QString &name) const;

protected:
    void nextClicked() override;
    void backClicked() override;
    bool isWorking() const override { return Working(); }
    bool askCancelWork() override;

private:
    void buildUi();
    void goToPage(int page);
    void UpdateButtons(int page);
    void btnViewLogClick();
    void BuildMimeTypeList();
    void GetMIMETypeDescriptionFromDB();
    void CreatePreSummary();
    void startUrlList();
    void startRun();
    void onProgress(int stage, qint64 position, qint64 maximum, const QString &text);
    void onListBuilt(const std::vector<DownloadUrl> &rows);
    void onFinished(const DownloadRunResult &result);
    void onFailed(const QString &message);
    std::vector<MimeEntry> mimeEntries() const;

    DownloaderInput m_input;
    TDownloadWorkMode m_mode = dwmNone;
    int m_language = lIdEnglish;
    DownloadJob m_job;
    DownloadRunResult m_result;
    QLabel *lblDownloadIntroText = nullptr;
    QLabel *lblMIMETypeSelectionText = nullptr;
    QTreeWidget *lvMIMETypes = nullptr;
    QGroupBox *gbDestinationSettings = nullptr;
    QLabel *lblDestinationSelectionText = nullptr;
    QLineEdit *edSelectDestinationDirectory = nullptr;
    QToolButton *btnBrowseDestination = nullptr;
    QCheckBox *cbCreateOutPutFolderForProject = nullptr, *cbCreateFolderForEachMIMEType = nullptr,
              *cbCreateWebsiteFolderStructureForDownloads = nullptr, *cbOverwriteExistingFiles = nullptr,
              *cbIncludeExternalMediaTypes = nullptr;
    QLabel *lblCurrentURLListProcessTitle = nullptr, *lblCurrentURLListProcess = nullptr,
           *lblCurrentURLListOverallProcess = nullptr;
    QProgressBar *pbCurrentURLListProcess = nullptr, *pbCurrentURLListOverallProcess = nullptr;
    QLabel *lblURLSelectionList = nullptr;
    QTreeWidget *lvURLSelection = nullptr;
    QLabel *lblSummaryListDescription = nullptr;
    QGroupBox *gbSummary = nullptr;
    QLabel *Label1 = nullptr, *Label6 = nullptr, *Label5 = nullptr, *Label4 = nullptr;
    QLabel *lblCurrentProcess = nullptr, *lblCurrentSitemapProcess = nullptr,
           *lblCurrentSitemapURLListProcess = nullptr;
    QProgressBar *pbCurrentSitemapProcess = nullptr, *pbCurrentSitemapURLListProcess = nullptr;
    QLabel *lblDoneDownloadingText = nullptr;
    QPlainTextEdit *memoSummary = nullptr;
    QPushButton *btnViewLog = nullptr;
};

} // namespace ovl::downloader
