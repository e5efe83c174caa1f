/*
 * Runs the update manager dialog: it lists the newer release the settings object reports,
 * downloads it on a worker thread and then either starts the downloaded file or reports why it did
 * not. The settings object supplies the manifest address, installed version, CA file, help site
 * and language, and the dialog writes the language and the CloseApp flag back to it. The worker
 * and the dialog share only the atomic m_cancel flag and the m_worker thread handle. Progress and
 * the final result come back to the dialog's thread as queued calls, and stopWorker always sets
 * the flag before it joins.
 */
#include "app/update_manager/frm_update_manager.h"

#include "app/settings_dialog/pictures.h"
#include "settings/app_settings.h"
#include "settings/gui/global_routines_gui.h"
#include "texts/text_format.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QMessageBox>
#include <QPointer>
#include <climits>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace ovl {

// Builds the whole widget tree before SetLanguage runs at the end, because SetLanguage writes text
// into nearly every widget and would dereference null members if called earlier.
TfrmUpdateManager::TfrmUpdateManager(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmUpdateManager"));
    setFixedSize(750, 480);
    auto *v = new QVBoxLayout(this);
    // The top band: the picture at its left, the headline and the description beside it.
    auto *top = new QHBoxLayout;
    auto *image = new QLabel(this);
    image->setObjectName(QStringLiteral("Image1"));
    image->setPixmap(settings_dialog::pictures::update());
    top->addWidget(image, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    lblUpdatesAvailable = new QLabel(this);
    QFont bold = lblUpdatesAvailable->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    lblUpdatesAvailable->setFont(bold);
    lblUpdateDescription = new QLabel(this);
    lblUpdateDescription->setWordWrap(true);
    texts->addWidget(lblUpdatesAvailable);
    texts->addWidget(lblUpdateDescription);
    texts->addStretch(1);
    top->addLayout(texts, 1);
    v->addLayout(top);
    lvUpdates = new QTreeWidget(this);
    lvUpdates->setColumnCount(3);
    lvUpdates->setRootIsDecorated(false);
    // The name column 235 wide, the two versions at least 120 and right-aligned.
    lvUpdates->header()->setMinimumSectionSize(120);
    lvUpdates->header()->setStretchLastSection(false);
    lvUpdates->header()->setSectionResizeMode(0, QHeaderView::Interactive);
    lvUpdates->header()->resizeSection(0, 235);
    lvUpdates->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    lvUpdates->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    v->addWidget(lvUpdates, 1);
    btnUpdateApplication = new QPushButton(this);
    btnUpdateApplication->setObjectName(QStringLiteral("btnUpdateApplication"));
    btnUpdateApplication->setMinimumSize(150, 75);
    btnUpdateApplication->setIcon(QIcon(settings_dialog::pictures::update().scaled(48, 48, Qt::KeepAspectRatio,
                                                                                  Qt::SmoothTransformation)));
    btnUpdateApplication->setIconSize(QSize(48, 48));
    v->addWidget(btnUpdateApplication, 0, Qt::AlignHCenter);
    pbDownload = new QProgressBar(this);
    pbDownload->setRange(0, 100);
    pbDownload->setValue(0);
    v->addWidget(pbDownload);
    lblDownloadStatus = new QLabel(this);
    lblDownloadStatus->setWordWrap(true);
    lblDownloadProgress = new QLabel(this);
    v->addWidget(lblDownloadStatus);
    v->addWidget(lblDownloadProgress);
    auto *bar = new QHBoxLayout;
    btnGerman = new QToolButton(this);
    btnGerman->setIcon(QIcon(LanguageFlag(lIdGerman)));
    btnGerman->setCheckable(true);
    btnEnglish = new QToolButton(this);
    btnEnglish->setIcon(QIcon(LanguageFlag(lIdEnglish)));
    btnEnglish->setCheckable(true);
    // The help button right of the flags: the online help in the current language.
    btnHelp = new QToolButton(this);
    btnHelp->setObjectName(QStringLiteral("AdvGlowButton41"));
    btnHelp->setText(QStringLiteral("?"));
    bar->addWidget(btnGerman);
    bar->addWidget(btnEnglish);
    bar->addWidget(btnHelp);
    bar->addStretch(1);
    btnOK = new QPushButton(this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setFixedSize(75, 25);
    bar->addWidget(btnOK);
    v->addLayout(bar);

    connect(btnUpdateApplication, &QPushButton::clicked, this, &TfrmUpdateManager::btnUpdateApplicationClick);
    // btnOK is labelled with the cancel text, so it goes through reject(), which stops a running
    // download before closing.
    connect(btnOK, &QPushButton::clicked, this, &TfrmUpdateManager::reject);
    connect(btnGerman, &QToolButton::clicked, this, [this] { SetLanguage(lIdGerman); });
    connect(btnEnglish, &QToolButton::clicked, this, [this] { SetLanguage(lIdEnglish); });
    connect(btnHelp, &QToolButton::clicked, this, &TfrmUpdateManager::AdvGlowButton41Click);
    // Default hooks for the browser and the refusal box; tests assign their own after
    // construction.
    openUrl = [](const QString &address) { QDesktopServices::openUrl(QUrl(address)); };
    showRefusal = [](QWidget *parent, const QString &text) {
        QMessageBox::warning(parent, texts::text(TextId::txtUpdateManager), text);
    };

    if (ApplicationSettings) {
        const TApplicationSettingsObject &s = *ApplicationSettings;
        // The signed manifest lies next to the release the update check named.
        options.manifestURL = s.WebOvelmarkFile.isEmpty() ? QString() : s.WebOvelmarkFile + QStringLiteral(".manifest");
        options.installedVersion = s.InstalledOvelmarkVersion;
        options.caFile = s.UpdateCACertificateFile;
        helpBase = s.MakerWebURL;
    }
    // Without a settings object the dialog shows German and stores nothing.
    SetLanguage(ApplicationSettings ? ApplicationSettings->FCurrentLanguageID : lIdGerman);
}

TfrmUpdateManager::~TfrmUpdateManager()
{
    stopWorker();
}

// Stores the language in the shared settings object, so a flag click here also changes the
// language for the rest of the program; the header labels are rebuilt on every call.
void TfrmUpdateManager::SetLanguage(TLanguageID language)
{
    if (ApplicationSettings)
        ApplicationSettings->FCurrentLanguageID = language;
    btnGerman->setChecked(language == lIdGerman);
    btnEnglish->setChecked(language == lIdEnglish);
    ApplyLanguageTexts(language);
    using texts::text;
    setWindowTitle(text(TextId::txtUpdateManager));
    btnOK->setText(text(TextId::txtCancel));
    lblUpdatesAvailable->setText(QStringLiteral("Ovelmark - ") + text(TextId::txtUpdateManager));
    btnUpdateApplication->setText(text(TextId::txtUpdateNow));
    btnUpdateApplication->setToolTip(text(TextId::txtClickHereToDoStartTheUpdateProcessNow));
    lvUpdates->setHeaderLabels({text(TextId::txtName), text(TextId::txtOldVersion), text(TextId::txtNewVersion)});
    lblUpdateDescription->setText(text(TextId::txtThereIsANewUpdatesAvailable) + QLatin1Char(' ') +
                                  text(TextId::txtUpdatesSolveErrorsIncludeNewDatasetsAndN));
}

void TfrmUpdateManager::AdvGlowButton41Click()
{
    // The help pages of the maker's crawler, in the language the window shows.
    if (!ApplicationSettings || !openUrl)
        return;
    // Trims spaces and every trailing slash, so " site// " becomes "site" before the language path
    // is appended; a base that ends up empty opens nothing.
    QString base = helpBase.trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    if (base.isEmpty())
        return;
    const TLanguageID language = ApplicationSettings->FCurrentLanguageID;
    // Only German and English map to a help page; any other language ID opens nothing.
    if (language == lIdGerman)
        openUrl(base + QStringLiteral("/de/produkte/Lumbrisk/Lumbrisk-online-hilfe"));
    else if (language == lIdEnglish)
        openUrl(base + QStringLiteral("/en/products/Lumbrisk/Lumbrisk-online-help"));
}

void TfrmUpdateManager::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The list is rebuilt on every show, so it reflects the settings as they are at that moment.
    lvUpdates->clear();
    const TApplicationSettingsObject *s = ApplicationSettings;
    // A row appears only when all four settings agree; otherwise the list stays empty and the
    // update button is disabled below.
    if (s && s->UpdateAvailable && s->FAppSettingsMode == asmOvelmark && s->OvelmarkUpdateAvailable) {
        auto *row = new QTreeWidgetItem(lvUpdates, {QStringLiteral("Ovelmark"), s->InstalledOvelmarkVersion,
                                                    s->WebOvelmarkVersion});
        row->setCheckState(0, Qt::Checked);
        row->setTextAlignment(1, Qt::AlignRight);
        row->setTextAlignment(2, Qt::AlignRight);
    }
    btnUpdateApplication->setEnabled(lvUpdates->topLevelItemCount() > 0);
}

void TfrmUpdateManager::btnUpdateApplicationClick()
{
    // A joinable worker means a download or its result is still pending; a second click is ignored
    // until downloadDone joins it.
    if (m_worker.joinable())
        return;
    QTreeWidgetItem *row = lvUpdates->topLevelItem(0);
    // Only the single top row is considered; if the user unchecks it, nothing downloads.
    if (!row || row->checkState(0) != Qt::Checked)
        return;
    btnUpdateApplication->setEnabled(false);
    // Resets the flag a previous cancel left set, before the new worker can read it.
    m_cancel = false;
    pbDownload->setValue(0);
    // Shows the manifest's file name minus ".manifest", for example "a/setup.exe.manifest" shows
    // as "setup.exe".
    lblDownloadStatus->setText(texts::text(TextId::txtDownloading) + QLatin1Char(' ') + row->text(0) + QStringLiteral(" (") +
                               QUrl(options.manifestURL).fileName().remove(QStringLiteral(".manifest")) +
                               QLatin1Char(')'));
    // The worker gets its own copy of the options; only the cancel pointer and the progress
    // callback lead back to the dialog.
    update::DownloadOptions o = options;
    o.cancel = &m_cancel;
    // The QPointer turns null once the dialog is destroyed, so a progress call that is still
    // queued returns without touching freed widgets.
    QPointer<TfrmUpdateManager> self(this);
    o.progress = [self](qint64 done, qint64 total) {
        QMetaObject::invokeMethod(
            self, [self, done, total] {
                if (!self)
                    return;
                // QProgressBar takes int, so both values are clamped; a total of 3 GB shows as
                // INT_MAX, and the label repeats the clamped figures read back from the bar.
                self->pbDownload->setMaximum(static_cast<int>(std::min<qint64>(total, INT_MAX)));
                self->pbDownload->setValue(static_cast<int>(std::min<qint64>(done, INT_MAX)));
                self->lblDownloadProgress->setText(texts::formatText(
                    TextId::txtDBytesOfDBytesHaveBeenDownloaded,
                    {QString::number(self->pbDownload->value()), QString::number(self->pbDownload->maximum())}));
            },
            Qt::QueuedConnection);
    };
    // The thread captures this; the destructor's stopWorker joins it before the dialog's members
    // are destroyed.
    m_worker = std::thread([this, o] {
        const update::DownloadResult r = update::downloadRelease(o);
        QMetaObject::invokeMethod(this, [this, r] { downloadDone(r); }, Qt::QueuedConnection);
    });
}

void TfrmUpdateManager::downloadDone(const update::DownloadResult &result)
{
    // By now the worker has finished its work, so this join returns quickly and leaves m_worker
    // non-joinable for the next click.
    if (m_worker.joinable())
        m_worker.join();
    QString why = result.error;
    bool started = false;
    // A successful transfer is still not started if the user cancelled meanwhile.
    if (result.ok && !m_cancel)
        started = start(result.filePath, &why);
    if (started) {
        // CloseApp asks the main window to close the program now that the new version is running.
        if (ApplicationSettings)
            ApplicationSettings->CloseApp = true;
        lblDownloadStatus->setText(texts::text(TextId::txtTheDownloadHasBeenFinishedSuccesfully));
        lblDownloadProgress->setText(lblDownloadStatus->text());
        pbDownload->setValue(pbDownload->maximum());
        emit finished(true);
        accept();
        return;
    }
    // Nothing was started: the program keeps running and the reason is shown.
    pbDownload->setValue(0);
    // A cancel shows its own message and no box; any other failure appends the reason from the
    // download or from start.
    if (m_cancel) {
        lblDownloadStatus->setText(texts::text(TextId::txtTheDownloadHasBeenCancelled));
    } else {
        lblDownloadStatus->setText(texts::text(TextId::txtTheNewVersionHasNotBeenStartedItCouldNot) + QLatin1Char(' ') + why);
    }
    lblDownloadProgress->clear();
    btnUpdateApplication->setEnabled(true);
    // A refusal is told in a message box, not only in the status line under the bar.
    if (!m_cancel && showRefusal)
        showRefusal(this, lblDownloadStatus->text());
    emit finished(false);
}

void TfrmUpdateManager::stopWorker()
{
    // The flag is set before the join so the transfer can stop instead of running to its end; it
    // stays set, so a result still queued reports a cancel and starts nothing.
    m_cancel = true;
    if (m_worker.joinable())
        m_worker.join();
}

void TfrmUpdateManager::reject()
{
    // Cancel aborts a running transfer; nothing is started.
    stopWorker();
    QDialog::reject();
}

void TfrmUpdateManager::closeEvent(QCloseEvent *event)
{
    stopWorker();
    QDialog::closeEvent(event);
}

void ShowUpdateManager(QWidget *owner)
{
    // The dialog lives on the stack, so when exec returns its destructor stops and joins any
    // worker still running.
    TfrmUpdateManager window(owner);
    window.exec();
}

} // namespace ovl
