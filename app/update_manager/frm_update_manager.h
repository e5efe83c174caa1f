#pragma once
// The update manager: shows the newer version the update check found, downloads it
// (off the window's thread, cancellable), verifies it against the maker's signed
// manifest and starts it; the main window then closes the program.
#include "settings/update/update_package.h"
#include "texts/texts.h"

#include <QDialog>
#include <atomic>
#include <thread>

class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;
class QTreeWidget;

namespace ovl {

class TfrmUpdateManager : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmUpdateManager(QWidget *owner = nullptr);
    ~TfrmUpdateManager() override;

    void SetLanguage(TLanguageID language);
    // Where the download goes and what it trusts; the defaults come from the settings.
    update::DownloadOptions options;
    // Starts a checked file; replaceable by tests. Returns false with the reason.
    std::function<bool(const QString &, QString *)> start = update::startInstaller;
    // The maker's web site, below which the online help lies; empty: no help.
    QString helpBase;
    // Opens a web address in the browser; replaceable by tests.
    std::function<void(const QString &)> openUrl;
    // Tells the user that nothing was started, and why; replaceable by tests.
    std::function<void(QWidget *, const QString &)> showRefusal;

    void btnUpdateApplicationClick();
    bool isDownloading() const { return m_worker.joinable(); }

    QTreeWidget *lvUpdates = nullptr;
    QLabel *lblUpdatesAvailable = nullptr, *lblUpdateDescription = nullptr;
    QLabel *lblDownloadStatus = nullptr, *lblDownloadProgress = nullptr;
    QProgressBar *pbDownload = nullptr;
    QPushButton *btnUpdateApplication = nullptr, *btnOK = nullptr;
    QToolButton *btnGerman = nullptr, *btnEnglish = nullptr, *btnHelp = nullptr;

signals:
    void finished(bool started);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void AdvGlowButton41Click();
    void downloadDone(const update::DownloadResult &result);
    void stopWorker();

    std::atomic<bool> m_cancel{false};
    std::thread m_worker;
};

// Creates the window from the settings object, shows it modally and frees it.
void ShowUpdateManager(QWidget *owner);

} // namespace ovl
