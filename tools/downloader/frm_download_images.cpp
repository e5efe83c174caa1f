/*
 * Runs the downloader wizard: welcome, MIME type choice, destination and options, URL list
 * building, URL choice, verification, the download run and its result. Every page change goes
 * through goToPage, which sets the buttons, shows the page and starts that page's work: building
 * the URL list, filling the summary or starting the run. Both long tasks go to the member
 * DownloadJob. Its progress, listBuilt, finished and failed signals come back to onProgress,
 * onListBuilt, onFinished and onFailed, which fill the lists and bars and move the wizard on. The
 * constructor leaves the mode at dwmNone, so SetWorkMode must be called to fill the mode texts and
 * the MIME type list.
 */
#include "tools/downloader/frm_download_images.h"

#include "tools/common/wizard_frame.h"

#include "settings/app_settings.h"
#include "texts/text_format.h"
#include "texts/texts.h"

#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>

namespace ovl::downloader {

namespace {

using texts::text;

// Page numbers, in the order buildUi adds the pages; goToPage, currentPage, UpdateButtons and the
// outline vectors all index by these values.
enum Page { pWelcome, pSelectMIMEType, pSelectDestination, pURLListProgress, pURLList, pPreSummary, pProgress, pDone };

// Each vector has eight entries, one per Page value. Every page is its own step, and only welcome
// and done sit at the outer indent.
tools::WizardOutline outline()
{
    tools::WizardOutline o;
    o.stepOfPage = {0, 1, 2, 3, 4, 5, 6, 7};
    o.stepIndent = {0, 1, 1, 1, 1, 1, 1, 0};
    o.stepCaptions = {TextId::txtWelcome_4, TextId::txtMIMEType_4, TextId::txtDownload,   TextId::txtProgress_4,
                      TextId::txtURLList,   TextId::txtSummary_3,  TextId::txtProgress_4, TextId::txtDone};
    o.pageTitles = {
        {TextId::txtWelcome_6, TextId::txtWelcomeToTheDownloadAssistant},
        {TextId::txtMIMETypes_6, TextId::txtSelectTheMIMETypesForTheDownloadProcess},
        {TextId::txtGeneralSettings_6, TextId::txtSelectGeneralSettingsLikeThreadingAndDes},
        {TextId::txtURLListProgress, TextId::txtURLListCreationProgressView_2},
        {TextId::txtURLList_3, TextId::txtSelectTheURLSForTheDownloadProcess},
        {TextId::txtVerification_3, TextId::txtVerifyTheMadeSettingsAndSelections},
        {TextId::txtDownloadProcess, TextId::txtDownloadProcessProgressView},
        {TextId::txtSummary_5, TextId::txtDownloadProcessSummary},
    };
    return o;
}

// Lists with an actions context menu, so the selection commands attached by addSelectionMenu
// appear on right-click.
QTreeWidget *listView(QWidget *parent, const QList<int> &widths)
{
    auto *l = tools::CheckList(parent, widths);
    l->setContextMenuPolicy(Qt::ActionsContextMenu);
    return l;
}

void showLogText(QWidget *parent, const QString &path)
{
    tools::ShowTextFileWindow(parent, QString(), path);
}

// Falls back to English while no application settings exist, so the window can be built and given
// texts without them.
int currentLanguage()
{
    return ApplicationSettings ? int(ApplicationSettings->FCurrentLanguageID) : int(lIdEnglish);
}

} // namespace

// goToPage(pWelcome) runs before SetLanguage, and m_mode is still dwmNone, so SetLanguage skips
// the caption and intro text until SetWorkMode gives a mode. The job signals are connected before
// any page can start work, so no listBuilt or progress signal is missed.
TfrmDownloadImages::TfrmDownloadImages(const DownloaderInput &input, QWidget *parent)
    : WizardFrame(outline(), parent), m_input(input)
{
    setObjectName(QStringLiteral("TfrmDownloadImages"));
    helpBase = m_input.helpBase;
    showLog = showLogText;
    buildUi();
    connect(&m_job, &DownloadJob::progress, this, &TfrmDownloadImages::onProgress);
    connect(&m_job, &DownloadJob::listBuilt, this, &TfrmDownloadImages::onListBuilt);
    connect(&m_job, &DownloadJob::finished, this, &TfrmDownloadImages::onFinished);
    connect(&m_job, &DownloadJob::failed, this, &TfrmDownloadImages::onFailed);
    edSelectDestinationDirectory->setText(m_input.downloadFolder);
    btnHelp->setEnabled(!m_input.helpBase.isEmpty());
    goToPage(pWelcome);
    SetLanguage(currentLanguage());
}

// Cancels and then waits, so the job's work has ended before the members its signals update are
// destroyed.
TfrmDownloadImages::~TfrmDownloadImages()
{
    m_job.cancel();
    m_job.wait();
}

// The pages are added in Page order. Adding, removing or moving a page means updating Page,
// outline() and the page switches together.
void TfrmDownloadImages::buildUi()
{
    QFont bold = font();
    bold.setBold(true);

    // Each page is registered with the frame before its layout is made, and the layout belongs to
    // that page's widget.
    auto page = [this](QWidget *w) {
        addPage(w);
        return new QVBoxLayout(w);
    };
    // Object names let label() and findChild locate these labels by name.
    auto named = [](QLabel *l, const char *name) {
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };

    // 0 welcome
    lblDownloadIntroText = addTextPage("lblDownloadIntroText");
    // 1 MIME types
    {
        auto *w = new QWidget;
        auto *l = page(w);
        lblMIMETypeSelectionText = named(new QLabel(w), "lblMIMETypeSelectionText");
        lvMIMETypes = listView(w, {200, 120, 230});
        l->addWidget(lblMIMETypeSelectionText);
        l->addWidget(lvMIMETypes, 1);
    }
    // 2 destination and options
    {
        auto *w = new QWidget;
        auto *l = page(w);
        gbDestinationSettings = new QGroupBox(w);
        auto *g = new QVBoxLayout(gbDestinationSettings);
        lblDestinationSelectionText = named(new QLabel(gbDestinationSettings), "lblDestinationSelectionText");
        auto *row = new QHBoxLayout;
        edSelectDestinationDirectory = new QLineEdit(gbDestinationSettings);
        btnBrowseDestination = new QToolButton(gbDestinationSettings);
        btnBrowseDestination->setText(QStringLiteral("..."));
        row->addWidget(edSelectDestinationDirectory, 1);
        row->addWidget(btnBrowseDestination);
        g->addWidget(lblDestinationSelectionText);
        g->addLayout(row);
        // Adds a checkbox to the group in call order and sets its default state. Only the
        // overwrite option starts unchecked.
        auto option = [&](bool on) {
            auto *c = new QCheckBox(gbDestinationSettings);
            c->setChecked(on);
            g->addWidget(c);
            return c;
        };
        cbCreateOutPutFolderForProject = option(true);
        cbCreateFolderForEachMIMEType = option(true);
        cbCreateWebsiteFolderStructureForDownloads = option(true);
        cbOverwriteExistingFiles = option(false);
        cbIncludeExternalMediaTypes = option(true);
        l->addWidget(gbDestinationSettings);
        l->addStretch(1);
        connect(btnBrowseDestination, &QToolButton::clicked, this, [this] {
            // An empty result means the dialog was cancelled, and the typed path is kept.
            const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("Select Directory"),
                                                                     edSelectDestinationDirectory->text());
            if (!folder.isEmpty())
                edSelectDestinationDirectory->setText(folder);
        });
    }
    // 3 URL list progress
    {
        auto *w = new QWidget;
        auto *l = page(w);
        lblCurrentURLListProcessTitle = named(new QLabel(w), "lblCurrentURLListProcessTitle");
        lblCurrentURLListProcessTitle->setFont(bold);
        pbCurrentURLListProcess = new QProgressBar(w);
        lblCurrentURLListProcess = named(new QLabel(w), "lblCurrentURLListProcess");
        pbCurrentURLListOverallProcess = new QProgressBar(w);
        lblCurrentURLListOverallProcess = named(new QLabel(w), "lblCurrentURLListOverallProcess");
        for (QWidget *x : std::initializer_list<QWidget *>{lblCurrentURLListProcessTitle, pbCurrentURLListProcess,
                                                           lblCurrentURLListProcess, pbCurrentURLListOverallProcess,
                                                           lblCurrentURLListOverallProcess})
            l->addWidget(x);
        l->addStretch(1);
    }
    // 4 URL list
    {
        auto *w = new QWidget;
        auto *l = page(w);
        lblURLSelectionList = named(new QLabel(w), "lblURLSelectionList");
        lvURLSelection = listView(w, {395, 110, 75});
        l->addWidget(lblURLSelectionList);
        l->addWidget(lvURLSelection, 1);
    }
    // 5 verification
    addSummaryPage(lblSummaryListDescription, gbSummary,
                   {{&Label1, "Label1"}, {&Label6, "Label6"}, {&Label5, "Label5"}, {&Label4, "Label4"}});
    // 6 download progress
    {
        auto *w = new QWidget;
        auto *l = page(w);
        lblCurrentProcess = named(new QLabel(w), "lblCurrentProcess");
        lblCurrentProcess->setFont(bold);
        pbCurrentSitemapURLListProcess = new QProgressBar(w);
        lblCurrentSitemapURLListProcess = named(new QLabel(w), "lblCurrentSitemapURLListProcess");
        lblCurrentSitemapURLListProcess->setTextFormat(Qt::PlainText);
        pbCurrentSitemapProcess = new QProgressBar(w);
        lblCurrentSitemapProcess = named(new QLabel(w), "lblCurrentSitemapProcess");
        for (QWidget *x : std::initializer_list<QWidget *>{lblCurrentProcess, pbCurrentSitemapURLListProcess,
                                                           lblCurrentSitemapURLListProcess, pbCurrentSitemapProcess,
                                                           lblCurrentSitemapProcess})
            l->addWidget(x);
        l->addStretch(1);
    }
    // 7 done
    memoSummary = addDonePage(lblDoneDownloadingText, "lblDoneDownloadingText", {&btnViewLog});
    connect(btnViewLog, &QPushButton::clicked, this, &TfrmDownloadImages::btnViewLogClick);

    // Selection commands, as context menus of the two lists.
    createSelectionCommands(tools::kUrlAndMimeSelectionCommands, [this](const tools::SelectionCommand &c) {
        // List index 0 is the URL list and 1 the MIME list, matching the two addSelectionMenu
        // calls below.
        if (c.list == 0)
            tools::ApplySelection(lvURLSelection, 1, c);
        else
            tools::ApplySelection(lvMIMETypes, 0, c);
    });
    addSelectionMenu(lvURLSelection, 0);
    addSelectionMenu(lvMIMETypes, 1);
}

QLabel *TfrmDownloadImages::label(const QString &name) const
{
    return findChild<QLabel *>(name);
}

// Order matters here. SetLanguage stores m_language, which the MIME lookup uses. Its own lookup
// still sees the previous list, so the fresh list from BuildMimeTypeList needs the explicit lookup
// after it.
void TfrmDownloadImages::SetWorkMode(TDownloadWorkMode mode)
{
    m_mode = mode;
    // Pages and source files are always the site's own: the option for other hosts
    // belongs to the media and files modes.
    cbIncludeExternalMediaTypes->setVisible(mode != dwmContent && mode != dwmSourceCode);
    SetLanguage(currentLanguage());
    BuildMimeTypeList();
    GetMIMETypeDescriptionFromDB();
}

// Rebuilds the list from OfferedMimeTypes for the current mode, with every row checked and the
// extension and description columns left empty until the lookup fills them. Updates are paused so
// the list repaints once.
void TfrmDownloadImages::BuildMimeTypeList()
{
    lvMIMETypes->setUpdatesEnabled(false);
    lvMIMETypes->clear();
    QList<QTreeWidgetItem *> items;
    for (const QString &t : OfferedMimeTypes(m_mode, m_input.mimeTypes)) {
        auto *item = new QTreeWidgetItem(QStringList{t, QString(), QString()});
        item->setCheckState(0, Qt::Checked);
        items << item;
    }
    lvMIMETypes->addTopLevelItems(items);
    lvMIMETypes->setUpdatesEnabled(true);
}

// Looks up extensions and descriptions in the current language for the listed types. Row i takes
// refs[i], so the lookup's results must be in the order of the names passed. If fewer refs come
// back, the rows after them keep their texts. Empty fields never overwrite a row's text.
void TfrmDownloadImages::GetMIMETypeDescriptionFromDB()
{
    QStringList types;
    for (int i = 0; i < lvMIMETypes->topLevelItemCount(); ++i)
        types << lvMIMETypes->topLevelItem(i)->text(0);
    // With no rows, the reference database is not opened at all.
    if (types.isEmpty())
        return;
    std::vector<MimeTypeReference> refs;
    try {
        refs = LookUpMimeTypes(m_input.referenceDatabase, m_input.connection, types,
                               TLanguageID(m_language));
    } catch (const std::exception &e) {
        error(this, QString::fromUtf8(e.what()));
        return;
    }
    for (int i = 0; i < int(refs.size()); ++i) {
        QTreeWidgetItem *item = lvMIMETypes->topLevelItem(i);
        if (!refs[size_t(i)].extensions.isEmpty())
            item->setText(1, refs[size_t(i)].extensions);
        if (!refs[size_t(i)].description.isEmpty())
            item->setText(2, refs[size_t(i)].description);
    }
}

void TfrmDownloadImages::SetLanguage(int languageId)
{
    m_language = applyFrameLanguage(languageId);

    struct ModeTexts { TextId caption, intro, guide; };
    // Ordered images, content, sources, files, and indexed by m_mode - 1. This relies on those
    // four modes being consecutive with dwmImages at one.
    const ModeTexts modes[] = {
        {TextId::txtDownloadImages_2, TextId::txtWithThisAssistantYouCanDownloadAllTypesO,
         TextId::txtTheAssistantWillGuideYouThruTheDownloadP},
        {TextId::txtDownloadContent, TextId::txtWithThisAssistantYouCanDownloadAllTextBa,
         TextId::txtTheAssistantWillGuideYouThruTheDownloadP_2},
        {TextId::txtDownloadSources, TextId::txtWithThisAssistantYouCanDownloadAllTypesO_2,
         TextId::txtTheAssistantWillGuideYouThruTheDownloadP_3},
        {TextId::txtDownloadFiles_2, TextId::txtWithThisAssistantYouCanDownloadAllTypesO_3,
         TextId::txtTheAssistantWillGuideYouThruTheDownloadP_4},
    };
    // Outside the four modes (for example dwmNone), the caption and welcome text are left as they
    // are.
    if (m_mode >= dwmImages && m_mode <= dwmFiles) {
        const ModeTexts &m = modes[m_mode - 1];
        setWindowTitle(text(m.caption));
        lblDownloadIntroText->setText(text(m.intro) + QStringLiteral("\n\n") + text(m.guide));
    }
    // These two pages share their wording with the URL ping assistant's in the text
    // table, where it speaks of pinging; here they speak of downloading.
    lblSummaryListDescription->setText(text(TextId::txtPleaseVerifyTheSelectedOptionsBeforeYouS_3));
    lblURLSelectionList->setText(text(TextId::txtPleaseSelectOneOrMoreURLSYouWantToDownlo));
    lblMIMETypeSelectionText->setText(text(TextId::txtMIMETypeS));
    lvMIMETypes->setHeaderLabels({text(TextId::txtMIMEType), text(TextId::txtFileExtension_2),
                                  text(TextId::txtDescription)});
    // The user's choice of MIME types stays; only the descriptions change language.
    GetMIMETypeDescriptionFromDB();
    lvURLSelection->setHeaderLabels({text(TextId::txtURL_2), text(TextId::txtMIMEType_2),
                                     text(TextId::txtHTTPStatus_2)});
    btnViewLog->setText(text(TextId::txtViewLOGEditor));
    // The URL list progress step and the download progress step both use the Progress caption with
    // a second text to tell them apart.
    setStepCaption(pURLListProgress, TextId::txtProgress_4, TextId::txtURLList);
    setStepCaption(pProgress, TextId::txtProgress_4, TextId::txtDownload_3);
    gbDestinationSettings->setTitle(text(TextId::txtGeneralSettings_4));
    lblDoneDownloadingText->setText(text(TextId::txtTheDownloadingHasBeenFinishedCheckTheLOG));
    cbCreateOutPutFolderForProject->setText(text(TextId::txtCreateOutputFolderForTheDownloadsOfThePr));
    cbIncludeExternalMediaTypes->setText(text(TextId::txtIncludeMediaFilesFormExternalURLSIntoThe));
    cbOverwriteExistingFiles->setText(text(TextId::txtOverwriteExistingFiles));
    cbCreateFolderForEachMIMEType->setText(text(TextId::txtCreateSeparateFoldersForEachMIMEType));
    cbCreateWebsiteFolderStructureForDownloads->setText(text(TextId::txtCreateWebLikeOutputFolderStructure));
    lblDestinationSelectionText->setText(text(TextId::txtDestinationFolder));
    // The summary labels are built from texts, so they are rebuilt only when that page is showing;
    // otherwise goToPage builds them on arrival.
    if (currentPage() == pPreSummary)
        CreatePreSummary();
}

// Buttons are set before the page shows, and the work starts after, so the progress page is
// already visible when the job begins.
void TfrmDownloadImages::goToPage(int page)
{
    UpdateButtons(page);
    showPage(page);
    if (page == pURLListProgress)
        startUrlList();
    else if (page == pPreSummary)
        CreatePreSummary();
    else if (page == pProgress)
        startRun();
}

void TfrmDownloadImages::UpdateButtons(int page)
{
    // The first flag is set on exactly the pages backClicked handles, and the second on the pages
    // nextClicked moves away from. Progress and done pages get neither flag.
    showButtons(page == pSelectMIMEType || page == pSelectDestination,
                page == pWelcome || page == pSelectMIMEType || page == pSelectDestination || page == pURLList
                    || page == pPreSummary);
}

void TfrmDownloadImages::nextClicked()
{
    switch (currentPage()) {
    case pWelcome: goToPage(pSelectMIMEType); break;
    case pSelectMIMEType: goToPage(pSelectDestination); break;
    // The folder text is only checked for being non-empty; this page does not check that the
    // folder exists.
    case pSelectDestination:
        if (edSelectDestinationDirectory->text().isEmpty()) {
            error(this, text(TextId::txtYouHaveToSelectADestinationBaseFolderToC));
            return;
        }
        goToPage(pURLListProgress);
        break;
    // An empty URL list ends the wizard after the message, since there is nothing left to choose
    // or download.
    case pURLList:
        if (lvURLSelection->topLevelItemCount() == 0) {
            error(this, text(TextId::txtThereAreNoURLSInTheUrlList));
            closeNow();
            return;
        }
        goToPage(pPreSummary);
        break;
    // Any other page, including both progress pages and done, ignores Next.
    case pPreSummary: goToPage(pProgress); break;
    default: break;
    }
}

void TfrmDownloadImages::backClicked()
{
    if (currentPage() == pSelectMIMEType)
        goToPage(pWelcome);
    else if (currentPage() == pSelectDestination)
        goToPage(pSelectMIMEType);
}

bool TfrmDownloadImages::askCancelWork()
{
    // Returning false leaves the job running and the window open.
    if (!confirm(this, text(TextId::txtThereIsADownloadProcessActive) + QLatin1Char('\n')
                           + text(TextId::txtDoYouWantToCancelTheActiveDownloadProces)))
        return false;
    // The job stops at once; the window closes when it has ended, its log written.
    m_job.cancel();
    // onProgress stops overwriting labels once the job reports it is cancelled, so these labels
    // keep the text showCancelling gives them.
    showCancelling({lblCurrentProcess, lblCurrentSitemapProcess, lblCurrentURLListProcess,
                      lblCurrentURLListProcessTitle, lblCurrentURLListOverallProcess, lblCurrentSitemapURLListProcess});
    return true;
}

void TfrmDownloadImages::btnViewLogClick()
{
    // Uses the log file name from the last finished run. The button is only enabled after
    // onFinished, and it is disabled again by onFailed.
    showLog(this, m_result.logFileName);
    SetLanguage(currentLanguage());
}

// Reads the checkboxes as they are now; the run takes its own copy in startRun.
DownloadOptions TfrmDownloadImages::options() const
{
    DownloadOptions o;
    o.destination = edSelectDestinationDirectory->text();
    o.projectFolder = cbCreateOutPutFolderForProject->isChecked();
    o.folderPerMimeType = cbCreateFolderForEachMIMEType->isChecked();
    o.websiteStructure = cbCreateWebsiteFolderStructureForDownloads->isChecked();
    o.overwrite = cbOverwriteExistingFiles->isChecked();
    o.includeExternal = cbIncludeExternalMediaTypes->isChecked();
    return o;
}

// One entry per row in list order, unchecked rows included with a false flag, so the job sees the
// whole list and which types were chosen.
std::vector<MimeEntry> TfrmDownloadImages::mimeEntries() const
{
    std::vector<MimeEntry> out;
    for (int i = 0; i < lvMIMETypes->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = lvMIMETypes->topLevelItem(i);
        out.push_back({item->text(0), item->text(1), item->checkState(0) == Qt::Checked});
    }
    return out;
}

// For dwmNone, Label5 keeps its previous text. The other labels are always rewritten, so calling
// this again after a language change is enough.
void TfrmDownloadImages::CreatePreSummary()
{
    Label1->setText(text(TextId::txtProjectUrl) + QStringLiteral(": ") + m_input.run.startURL);
    Label6->setText(text(TextId::txtDatabaseFile) + QStringLiteral(": ") + m_input.database);
    switch (m_mode) {
    case dwmImages: Label5->setText(text(TextId::txtDownloadMediaFilesMode)); break;
    case dwmContent: Label5->setText(text(TextId::txtDownloadContentMode)); break;
    case dwmSourceCode: Label5->setText(text(TextId::txtDownloadSourceCodesMode)); break;
    case dwmFiles: Label5->setText(text(TextId::txtDownloadFilesMode)); break;
    default: break;
    }
    Label4->setText(text(TextId::txtPressTheNextButtonToStartTheDownloadProc));
}

void TfrmDownloadImages::startUrlList()
{
    // Navigation stays off until onListBuilt turns it back on. On failure it stays off, and only
    // Cancel is left.
    btnNext->setEnabled(false);
    btnBack->setEnabled(false);
    lblCurrentURLListProcessTitle->setText(text(TextId::txtBuildingURLList));
    lblCurrentURLListProcess->setText(text(TextId::txtPreparing));
    lblCurrentURLListOverallProcess->setText(text(TextId::txtPreparing));
    pbCurrentURLListProcess->setValue(0);
    pbCurrentURLListOverallProcess->setValue(0);
    // Passes the database, the mode, the external option and the MIME entries; the job reports
    // back through listBuilt or failed.
    m_job.startBuildList(m_input.database, m_input.connection, m_mode, cbIncludeExternalMediaTypes->isChecked(),
                         mimeEntries());
}

// Fills the URL table in the job's row order, all checked. The group has no column, so it is kept
// in UserRole on column 0, where startRun reads it back.
void TfrmDownloadImages::onListBuilt(const std::vector<DownloadUrl> &rows)
{
    lvURLSelection->setUpdatesEnabled(false);
    lvURLSelection->clear();
    QList<QTreeWidgetItem *> items;
    items.reserve(int(rows.size()));
    for (const DownloadUrl &r : rows) {
        // The HTTP status is kept as text. startRun parses it back with toInt, so a non-numeric
        // text would become 0.
        auto *item = new QTreeWidgetItem(QStringList{r.url, r.mimeType, QString::number(r.httpStatus)});
        item->setData(0, Qt::UserRole, r.group);
        item->setCheckState(0, Qt::Checked);
        item->setTextAlignment(2, Qt::AlignCenter);
        items << item;
    }
    lvURLSelection->addTopLevelItems(items);
    lvURLSelection->setUpdatesEnabled(true);
    lblCurrentURLListProcessTitle->setText(text(TextId::txtBuildingURLList));
    lblCurrentURLListProcess->setText(text(TextId::txtFinished_2));
    lblCurrentURLListOverallProcess->setText(text(TextId::txtFinished_2));
    // Both bars are set to full, since the last progress signal may not have reached its maximum.
    for (QProgressBar *bar : {pbCurrentURLListProcess, pbCurrentURLListOverallProcess})
        bar->setValue(bar->maximum());
    btnNext->setEnabled(true);
    btnBack->setEnabled(true);
    goToPage(pURLList);
    // A close asked for while the list was being built takes effect only now, after the table is
    // filled and the page has changed.
    if (closeWhenWorkEnds())
        closeNow();
}

void TfrmDownloadImages::startRun()
{
    // Starts from the main window's request settings, then overrides the mode, options, MIME
    // entries, start time and URL rows with what the pages hold now.
    DownloadRunInput in = m_input.run;
    in.mode = m_mode;
    in.options = options();
    in.mimeTypes = mimeEntries();
    in.startTime = QDateTime::currentDateTime();
    const int n = lvURLSelection->topLevelItemCount();
    in.urls.clear();
    in.urls.reserve(size_t(n));
    // Every row goes to the job, unchecked ones with checked false, in table order.
    for (int i = 0; i < n; ++i) {
        const QTreeWidgetItem *item = lvURLSelection->topLevelItem(i);
        DownloadUrl u;
        u.url = item->text(0);
        u.mimeType = item->text(1);
        u.httpStatus = item->text(2).toInt();
        u.group = item->data(0, Qt::UserRole).toInt();
        u.checked = item->checkState(0) == Qt::Checked;
        in.urls.push_back(std::move(u));
    }
    const QString downloading = text(TextId::txtDownloading) + QStringLiteral(" ...");
    lblCurrentProcess->setText(downloading);
    lblCurrentSitemapURLListProcess->setText(downloading);
    // The run bar counts URLs, so with 40 rows it runs 0..40 and its label starts from {0, 40}.
    // The per-file bar counts thousandths of a file.
    pbCurrentSitemapProcess->setRange(0, n);
    pbCurrentSitemapProcess->setValue(0);
    pbCurrentSitemapURLListProcess->setRange(0, 1000);
    pbCurrentSitemapURLListProcess->setValue(0);
    lblCurrentSitemapProcess->setText(texts::formatText(TextId::txtURLDOfD, {0, n}));
    m_job.startRun(in);
}

// The stage number is cast to Stage to pick which bar and label to update. Bars keep moving after
// a cancel, but labels do not, so the cancelling texts stay visible.
void TfrmDownloadImages::onProgress(int stage, qint64 position, qint64 maximum, const QString &value)
{
    const bool cancelled = m_job.isCancelled();
    auto set = [&](QProgressBar *bar, QLabel *lab, TextId format) {
        // A negative maximum gives a range of 0..0, and one above INT_MAX is cut to INT_MAX. For
        // position 5 and maximum 12, the range is 0..12, the value 5, and the label is formatted
        // with {5, 12}.
        bar->setRange(0, int(std::min<qint64>(std::max<qint64>(maximum, 0), INT_MAX)));
        bar->setValue(int(std::min(position, maximum)));
        if (!cancelled)
            lab->setText(texts::formatText(format, {position, maximum}));
    };
    switch (Stage(stage)) {
    case Stage::ListEntries:
        set(pbCurrentURLListOverallProcess, lblCurrentURLListOverallProcess, TextId::txtMIMETypeDOfD);
        break;
    case Stage::ListRows: set(pbCurrentURLListProcess, lblCurrentURLListProcess, TextId::txtURLDOfD); break;
    case Stage::Rows: set(pbCurrentSitemapProcess, lblCurrentSitemapProcess, TextId::txtURLDOfD); break;
    // A new file name resets the per-file bar to 0 of 1000 before the file's byte progress
    // arrives.
    case Stage::FileName:
        pbCurrentSitemapURLListProcess->setRange(0, 1000);
        pbCurrentSitemapURLListProcess->setValue(0);
        if (!cancelled)
            lblCurrentSitemapURLListProcess->setText(value);
        break;
    case Stage::File:
        // Sizes beyond an int's range: the bar counts thousandths; unknown: it runs on.
        if (maximum > 0) {
            pbCurrentSitemapURLListProcess->setRange(0, 1000);
            // For example, 750 bytes of 3000 gives 750*1000/3000 = 250. The min keeps a position
            // past the maximum at 1000.
            pbCurrentSitemapURLListProcess->setValue(int(std::min<qint64>(position * 1000 / maximum, 1000)));
        } else {
            pbCurrentSitemapURLListProcess->setRange(0, 0);
        }
        break;
    }
}

// The result is kept for lastResult and for the log viewer's file name.
void TfrmDownloadImages::onFinished(const DownloadRunResult &result)
{
    m_result = result;
    const QString done = text(TextId::txtTheDownloadHasBeenFinishedSuccesfully);
    for (QLabel *l : {lblCurrentProcess, lblCurrentSitemapProcess, lblCurrentSitemapURLListProcess})
        l->setText(done);
    // The run bar is set to full, since the last Rows signal may have stopped short of it.
    pbCurrentSitemapProcess->setValue(pbCurrentSitemapProcess->maximum());
    memoSummary->setPlainText(result.logText);
    btnViewLog->setEnabled(true);
    goToPage(pDone);
    // A stop reason is shown after the done page is showing, so the run still counts as finished,
    // with its log.
    if (!result.stopReason.isEmpty())
        error(this, result.stopReason);
    // A close asked for during the run takes effect only after the done page holds the log text.
    if (closeWhenWorkEnds())
        closeNow();
}

void TfrmDownloadImages::onFailed(const QString &message)
{
    error(this, message);
    if (currentPage() == pURLListProgress) {
        // The list could not be read: the page stays, and Cancel closes the window.
        if (closeWhenWorkEnds())
            closeNow();
        return;
    }
    // A failed run still ends on the done page, with the message in place of the log. The log
    // button is disabled because m_result holds no file name from this run.
    memoSummary->setPlainText(message);
    btnViewLog->setEnabled(false);
    goToPage(pDone);
    if (closeWhenWorkEnds())
        closeNow();
}

} // namespace ovl::downloader
