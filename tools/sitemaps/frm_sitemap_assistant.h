#pragma once
// The sitemap assistant: eight pages over one SitemapOptions value. The pages fill
// the value on Next; building the URL list and writing the sitemap run as a
// SitemapJob off the window's thread, with Cancel asking first while one runs.
#include "tools/common/wizard_frame.h"
#include "tools/sitemaps/sitemap_job.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QToolButton;
class QTreeWidget;
class QAction;
class QGroupBox;

namespace ovl::sitemaps {

// What the main window hands the assistant: the open crawl and where files go.
struct SitemapAssistantInput
{
    QString database;
    db::ConnectionOptions connection;
    QString startURL;
    QString host;
    QStringList mimeTypes;       // the crawl's MIME types, sorted, each once
    QString sitemapFolder;
    QString logFolder;
    QString helpBase;            // the maker's web site; empty: no help
};

// Which MIME type list offers a crawl's MIME type: the image list its image types,
// the three others its pages, images, videos and documents.
bool MimeTypeFitsImageList(const QString &mimeType);
bool MimeTypeFitsPageList(const QString &mimeType);
// The kind test of the selection commands: ASCII capitals lowered, needle anywhere.
bool MimeKindMatches(const QString &text, const char *needle);

class TfrmSitemapCreationAssistant : public tools::WizardFrame
{
    Q_OBJECT
public:
    explicit TfrmSitemapCreationAssistant(const SitemapAssistantInput &input, QWidget *parent = nullptr);
    ~TfrmSitemapCreationAssistant() override;

    void SetWorkMode(TSitemapCreationAssistantWorkMode mode);
    void SetLanguage(int languageId) override;
    TSitemapCreationAssistantWorkMode CurrentWorkMode() const { return m_options.mode; }
    bool Working() const { return m_job.isRunning(); }
    const SitemapRunResult &lastResult() const { return m_result; }
    // The options the pages hold now (what Next saves).
    SitemapOptions options() const;

    // Shows the log (work mode -1) or a sitemap; by default in a read-only text window.
    std::function<void(QWidget *, const QString &title, const QString &file, int workMode)> showFile;
    QTreeWidget *urlList() const { return lvURLSelection; }
    QListWidget *mimeList(TSitemapCreationAssistantWorkMode mode) const;
    QLineEdit *htmlTitleEdit() const { return edHTMLSitemapTitle; }
    QPlainTextEdit *summary() const { return memoSummary; }

protected:
    void nextClicked() override;
    void backClicked() override;
    bool isWorking() const override { return Working(); }
    bool askCancelWork() override;

private:
    void buildUi();
    void goToPage(int page);
    void updateButtonsFor(int page);
    void chooseType(TSitemapCreationAssistantWorkMode mode);
    void saveOptions();
    void startUrlList();
    void startRun();
    void fillSummary();
    void onProgress(int stage, int position, int maximum);
    void onListBuilt(const std::vector<SitemapUrl> &rows);
    void onFinished(const SitemapRunResult &result);
    void onFailed(const QString &message);
    QListWidget *activeMimeList() const;

    SitemapAssistantInput m_input;
    SitemapOptions m_options;
    SitemapJob m_job;
    SitemapRunResult m_result;

    QStackedWidget *tbpSitemapSettings = nullptr;
    QLabel *lblSitemapAssistantIntroText = nullptr;
    QPushButton *btnTextSitemap = nullptr, *btnXMLSitemap = nullptr, *btnHTMLSitemap = nullptr,
                *btnImageSitemap = nullptr;
    QListWidget *lvTextMIMETypes = nullptr, *lvXMLMimeTypes = nullptr, *lvHTMLMimeTypes = nullptr,
                *lvImageSitemapMimeTypes = nullptr;
    QGroupBox *gbText = nullptr, *gbXMLGeneral = nullptr, *gbXMLMime = nullptr, *gbHTMLMime = nullptr,
              *gbImageOptions = nullptr, *gbImageMime = nullptr;
    QCheckBox *cbAddLastModDateIfAvailable = nullptr, *cbAddChangeFreq = nullptr, *cbAddPriority = nullptr;
    QComboBox *cbChangeFreq = nullptr, *cbPriority = nullptr;
    QLabel *lblHTMLSitemapTitle = nullptr;
    QLineEdit *edHTMLSitemapTitle = nullptr, *edLicenseURL = nullptr;
    QRadioButton *cbUseTitleTag = nullptr, *cbUseFileName = nullptr;
    QCheckBox *cbUseFilenameIfNoAltTagAndNoTitleTag = nullptr, *cbIncludeImageLicense = nullptr;
    QLabel *lblCurrentURLListProcessTitle = nullptr, *lblCurrentURLListProcess = nullptr;
    QProgressBar *pbCurrentURLListProcess = nullptr;
    QLabel *lblURLSelectionList = nullptr;
    QTreeWidget *lvURLSelection = nullptr;
    QLabel *lblSummaryListDescription = nullptr;
    QGroupBox *gbSummary = nullptr;
    QLabel *Label1 = nullptr, *Label6 = nullptr, *Label5 = nullptr, *Label4 = nullptr;
    QLabel *lblCurrentProcess = nullptr, *lblCurrentSitemapProcess = nullptr, *lblCurrentSitemapURLListProcess = nullptr;
    QProgressBar *pbCurrentSitemapProcess = nullptr, *pbCurrentSitemapURLListProcess = nullptr;
    QLabel *lblDoneText = nullptr;
    QPlainTextEdit *memoSummary = nullptr;
    QPushButton *btnViewSitemapInBrwoser = nullptr, *btnViewSitemap = nullptr, *btnViewLog = nullptr;
};

} // namespace ovl::sitemaps
