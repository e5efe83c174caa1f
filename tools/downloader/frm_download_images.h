#pragma once
// The content downloader: an eight-page wizard in one of four work modes. The
// pages hold the choices; building the URL list and the download run go to a
// DownloadJob off the window's thread, with Cancel asking first while one runs.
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

class TfrmDownloadImages : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmDownloadImages(const DownloaderInput &input, QWidget *parent = nullptr);
    ~TfrmDownloadImages() override;

    // Shows the window's work mode: caption, welcome text, options, MIME types.
    void SetWorkMode(TDownloadWorkMode mode);
    void SetLanguage(int languageId);
    TDownloadWorkMode WorkMode() const { return m_mode; }
    bool Working() const { return m_job.isRunning(); }
    int currentPage() const;
    const DownloadRunResult &lastResult() const { return m_result; }
    // What the pages hold now.
    DownloadOptions options() const;

    // Questions, messages, the log viewer and the help page go through these, so
    // tests can answer and record them.
    std::function<bool(QWidget *, const QString &)> confirm;
    std::function<void(QWidget *, const QString &)> error;
    std::function<void(QWidget *, const QString &file)> showLog;
    std::function<void(const QString &url)> openUrl;

    QPushButton *nextButton() const { return btnNext; }
    QPushButton *backButton() const { return btnBack; }
    QPushButton *cancelButton() const { return btnCancel; }
    QPushButton *viewLogButton() const { return btnViewLog; }
    QToolButton *germanButton() const { return btnGerman; }
    QToolButton *englishButton() const { return btnEnglish; }
    QToolButton *helpButton() const { return btnHelp; }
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
    QAction *selectionAction(const QString &name) const;

signals:
    void pageChanged(int page);

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void buildUi();
    void goToPage(int page);
    void UpdateButtons();
    void btnNextClick();
    void btnBackClick();
    void btnCancelClick();
    void btnHelpClick();
    void btnViewLogClick();
    void BuildMimeTypeList();
    void GetMIMETypeDescriptionFromDB();
    void CreatePreSummary();
    void startUrlList();
    void startRun();
    void closeNow();
    void onProgress(int stage, qint64 position, qint64 maximum, const QString &text);
    void onListBuilt(const std::vector<DownloadUrl> &rows);
    void onFinished(const DownloadRunResult &result);
    void onFailed(const QString &message);
    void applyToList(bool urlList, const char *needle, int effect);
    std::vector<MimeEntry> mimeEntries() const;

    DownloaderInput m_input;
    TDownloadWorkMode m_mode = dwmNone;
    int m_language = lIdEnglish;
    DownloadJob m_job;
    DownloadRunResult m_result;
    bool m_closeWhenDone = false;
    bool m_closing = false;

    QStackedWidget *tbpDownloadImages = nullptr;
    QWidget *pHeader = nullptr;
    QLabel *lblTitle = nullptr, *lblSubTitle = nullptr;
    QList<QLabel *> navLabels;
    QList<QLabel *> navMarkers;
    QToolButton *btnGerman = nullptr, *btnEnglish = nullptr, *btnHelp = nullptr;
    QPushButton *btnBack = nullptr, *btnNext = nullptr, *btnCancel = nullptr;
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
    QList<QAction *> m_actions;
};

} // namespace ovl::downloader
