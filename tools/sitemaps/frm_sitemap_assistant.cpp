/*
 * A Qt wizard that leads through making a sitemap: welcome, choice of type, type options, a
 * background build of the URL list, picking URLs, a summary, the creation run and a done page.
 * Pages follow the Page enum, and goToPage is the single way between them: it refreshes the
 * buttons, fills the summary, shows the page and, for the two progress pages, starts work on the
 * SitemapJob member. The job answers through its progress, listBuilt, finished and failed signals,
 * whose slots move the wizard on. The chosen mode and options live in m_options, which is read
 * when the list build and the run start.
 */
#include "tools/sitemaps/frm_sitemap_assistant.h"

#include "tools/common/wizard_frame.h"

#include "settings/app_settings.h"
#include "texts/text_format.h"
#include "texts/texts.h"

#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>

namespace ovl::sitemaps {

namespace {

using texts::text;

// The values are stack indexes and step numbers, so this order must match the addPage order in
// buildUi and the eight entries of outline().
enum Page { pWelcome, pType, pOptions, pURLListProgress, pURLList, pProcessSUmmary, pProgress, pDone };
// Indexes into tbpSitemapSettings, in the order buildUi adds its pages: text, XML, HTML, an empty
// news page, image, and an empty video page.
enum OptionsPage { pTextSettings, pXMLSettings, pHTMLSettings, pNewsSettings, pImageSettings, pVideoSettings };

// smwmText, smwmNone and any other unlisted mode fall to the text settings page.
int optionsPageOf(TSitemapCreationAssistantWorkMode mode)
{
    switch (mode) {
    case smwmXML: return pXMLSettings;
    case smwmHTML: return pHTMLSettings;
    case smwmVideo: return pVideoSettings;
    case smwmImage: return pImageSettings;
    case smwmNews: return pNewsSettings;
    default: return pTextSettings;
    }
}

// Each page is its own step. The indent nests pages 1 to 6 under welcome and done. Pages 3 and 6
// share the caption txtProgress_4, and SetLanguage then gives each of them a second text through
// setStepCaption.
tools::WizardOutline outline()
{
    tools::WizardOutline o;
    o.stepOfPage = {0, 1, 2, 3, 4, 5, 6, 7};
    o.stepIndent = {0, 1, 1, 1, 1, 1, 1, 0};
    o.stepCaptions = {TextId::txtWelcome_4, TextId::txtType_3,    TextId::txtOptions,    TextId::txtProgress_4,
                      TextId::txtURLList,   TextId::txtSummary_3, TextId::txtProgress_4, TextId::txtDone};
    o.pageTitles = {
        {TextId::txtWelcome_5, TextId::txtWelcomeToTheSitemapCreationAssistant},
        {TextId::txtSitemapType, TextId::txtChooseBetweenThe6PossibleSitemapTypes},
        {TextId::txtSitemapOptions, TextId::txtChooseTheOptionsForTheSelectedSitemapTyp},
        {TextId::txtURLListCreation, TextId::txtURLListCreationProgressView},
        {TextId::txtURLList_2, TextId::txtSelectTheURLSFromTheListWichHaveToBeAdde},
        {TextId::txtVerification_2, TextId::txtVerifyTheURLSAndOptions},
        {TextId::txtSitemapCreation, TextId::txtSitemapCreationProcessProgressView},
        {TextId::txtSummary_4, TextId::txtSummaryOfTheSitemapCreationProcess},
    };
    return o;
}

// Listed in the same order as the English items buildUi puts in cbChangeFreq, so a translated list
// keeps the meaning of the index that options() stores as changeFreq.
const TextId kChangeFreqTexts[] = {TextId::txtAlways, TextId::txtHourly, TextId::txtDaily, TextId::txtWeekly,
                                   TextId::txtMonthly, TextId::txtYearly, TextId::txtNever};

// With ActionsContextMenu, the actions added to the list make up its right-click menu.
QListWidget *mimeListWidget(QWidget *parent)
{
    auto *l = new QListWidget(parent);
    l->setContextMenuPolicy(Qt::ActionsContextMenu);
    return l;
}

// Each type that fits becomes a checkable row, checked at first, in the order of types. Updates
// are off during the fill, so the list repaints once rather than once per row.
void fillMimeList(QListWidget *list, const QStringList &types, bool (*fits)(const QString &))
{
    list->setUpdatesEnabled(false);
    list->clear();
    for (const QString &t : types)
        if (fits(t)) {
            auto *item = new QListWidgetItem(t, list);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Checked);
        }
    list->setUpdatesEnabled(true);
}

// The texts of the checked rows, in list order; an empty list or one with nothing checked gives an
// empty result.
QStringList checkedRows(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            out << list->item(i)->text();
    return out;
}

// Matches the signature of the showFile hook; the last argument (a sitemap mode, or -1 for the
// log) is ignored.
void showFileText(QWidget *parent, const QString &title, const QString &path, int)
{
    tools::ShowTextFileWindow(parent, title, path);
}

} // namespace

bool MimeKindMatches(const QString &value, const char *needle)
{
    return tools::KindMatches(value, needle);
}

bool MimeTypeFitsImageList(const QString &mimeType)
{
    return MimeKindMatches(mimeType, "image");
}

// A type goes into the page lists when it matches any of these kinds. They are tried in order and
// the first match returns.
bool MimeTypeFitsPageList(const QString &mimeType)
{
    static const char *const kNeedles[] = {
        "html", "image", "application/pdf", "application/postscript", "video", "x-dwf", "text/plain", "text/rtf",
        "application/msexcel", "application/mspowerpoint", "application/msword",
        "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
        "application/vnd.openxmlformats-officedocument.wordprocessingml.document", "application/acad",
        "application/octet-stream", "application/zip"};
    for (const char *n : kNeedles)
        if (MimeKindMatches(mimeType, n))
            return true;
    return false;
}

// buildUi has to run before the fills and before SetLanguage, since both write to widgets it
// creates. All four MIME lists are filled from the same m_input.mimeTypes, and only the image list
// uses the image filter.
TfrmSitemapCreationAssistant::TfrmSitemapCreationAssistant(const SitemapAssistantInput &input, QWidget *parent)
    : WizardFrame(outline(), parent), m_input(input)
{
    setObjectName(QStringLiteral("TfrmSitemapCreationAssistant"));
    helpBase = m_input.helpBase;
    showFile = showFileText;
    buildUi();
    connect(&m_job, &SitemapJob::progress, this, &TfrmSitemapCreationAssistant::onProgress);
    connect(&m_job, &SitemapJob::listBuilt, this, &TfrmSitemapCreationAssistant::onListBuilt);
    connect(&m_job, &SitemapJob::finished, this, &TfrmSitemapCreationAssistant::onFinished);
    connect(&m_job, &SitemapJob::failed, this, &TfrmSitemapCreationAssistant::onFailed);
    fillMimeList(lvTextMIMETypes, m_input.mimeTypes, MimeTypeFitsPageList);
    fillMimeList(lvImageSitemapMimeTypes, m_input.mimeTypes, MimeTypeFitsImageList);
    fillMimeList(lvHTMLMimeTypes, m_input.mimeTypes, MimeTypeFitsPageList);
    fillMimeList(lvXMLMimeTypes, m_input.mimeTypes, MimeTypeFitsPageList);
    m_options.mode = smwmNone;
    goToPage(pWelcome);
    // Falls back to English when no application settings exist.
    SetLanguage(ApplicationSettings ? int(ApplicationSettings->FCurrentLanguageID) : int(lIdEnglish));
}

// Cancelling and then waiting means no job work outlives the form whose slots receive its signals.
TfrmSitemapCreationAssistant::~TfrmSitemapCreationAssistant()
{
    m_job.cancel();
    m_job.wait();
}

// Pages are added in Page order; the comments below give each page's index.
void TfrmSitemapCreationAssistant::buildUi()
{
    QFont bold = font();
    bold.setBold(true);

    // 0 welcome
    lblSitemapAssistantIntroText = addTextPage("lblSitemapAssistantIntroText");

    // 1 type
    auto *type = new QWidget;
    auto *tl = new QGridLayout(type);
    // Each button sets its own mode through chooseType. Only four types get a button, laid out in
    // a 2×2 grid.
    auto typeButton = [&](TSitemapCreationAssistantWorkMode mode, int row, int col) {
        auto *b = new QPushButton(type);
        b->setMinimumHeight(80);
        tl->addWidget(b, row, col);
        connect(b, &QPushButton::clicked, this, [this, mode] { chooseType(mode); });
        return b;
    };
    btnTextSitemap = typeButton(smwmText, 0, 0);
    btnXMLSitemap = typeButton(smwmXML, 0, 1);
    btnHTMLSitemap = typeButton(smwmHTML, 1, 0);
    btnImageSitemap = typeButton(smwmImage, 1, 1);
    addPage(type);

    // 2 options
    tbpSitemapSettings = new QStackedWidget;
    {
        auto *page = new QWidget;
        gbText = new QGroupBox(page);
        lvTextMIMETypes = mimeListWidget(gbText);
        (new QVBoxLayout(gbText))->addWidget(lvTextMIMETypes);
        (new QVBoxLayout(page))->addWidget(gbText);
        tbpSitemapSettings->addWidget(page);
    }
    {
        auto *page = new QWidget;
        auto *l = new QVBoxLayout(page);
        gbXMLGeneral = new QGroupBox(page);
        auto *g = new QGridLayout(gbXMLGeneral);
        cbAddLastModDateIfAvailable = new QCheckBox(gbXMLGeneral);
        cbAddLastModDateIfAvailable->setChecked(true);
        cbAddChangeFreq = new QCheckBox(gbXMLGeneral);
        cbChangeFreq = new QComboBox(gbXMLGeneral);
        // English placeholders, which SetLanguage replaces with translated texts at the same
        // indexes; index 3, "weekly", is the default.
        for (const char *f : {"always", "hourly", "daily", "weekly", "monthly", "yearly", "never"})
            cbChangeFreq->addItem(QString::fromLatin1(f));
        cbChangeFreq->setCurrentIndex(3);
        cbAddPriority = new QCheckBox(gbXMLGeneral);
        cbPriority = new QComboBox(gbXMLGeneral);
        // Builds "0.0" through "1.0" from tenths: i = 5 gives "0.5" and i = 10 gives "1.0". Index
        // 5 is the default, and options() stores the text rather than the index.
        for (int i = 0; i <= 10; ++i)
            cbPriority->addItem(QStringLiteral("%1.%2").arg(i / 10).arg(i % 10));
        cbPriority->setCurrentIndex(5);
        g->addWidget(cbAddLastModDateIfAvailable, 0, 0, 1, 2);
        g->addWidget(cbAddChangeFreq, 1, 0);
        g->addWidget(cbChangeFreq, 1, 1);
        g->addWidget(cbAddPriority, 2, 0);
        g->addWidget(cbPriority, 2, 1);
        gbXMLMime = new QGroupBox(page);
        lvXMLMimeTypes = mimeListWidget(gbXMLMime);
        (new QVBoxLayout(gbXMLMime))->addWidget(lvXMLMimeTypes);
        l->addWidget(gbXMLGeneral);
        l->addWidget(gbXMLMime, 1);
        tbpSitemapSettings->addWidget(page);
    }
    {
        auto *page = new QWidget;
        auto *l = new QVBoxLayout(page);
        lblHTMLSitemapTitle = new QLabel(page);
        edHTMLSitemapTitle = new QLineEdit(QStringLiteral("HTML Sitemap"), page);
        gbHTMLMime = new QGroupBox(page);
        lvHTMLMimeTypes = mimeListWidget(gbHTMLMime);
        (new QVBoxLayout(gbHTMLMime))->addWidget(lvHTMLMimeTypes);
        l->addWidget(lblHTMLSitemapTitle);
        l->addWidget(edHTMLSitemapTitle);
        l->addWidget(gbHTMLMime, 1);
        tbpSitemapSettings->addWidget(page);
    }
    // The empty page keeps the stack indexes in line with OptionsPage.
    tbpSitemapSettings->addWidget(new QWidget);   // news: nothing to choose
    {
        auto *page = new QWidget;
        auto *l = new QVBoxLayout(page);
        gbImageOptions = new QGroupBox(page);
        auto *g = new QGridLayout(gbImageOptions);
        cbUseTitleTag = new QRadioButton(gbImageOptions);
        cbUseTitleTag->setChecked(true);
        cbUseFileName = new QRadioButton(gbImageOptions);
        cbUseFilenameIfNoAltTagAndNoTitleTag = new QCheckBox(gbImageOptions);
        cbUseFilenameIfNoAltTagAndNoTitleTag->setChecked(true);
        cbIncludeImageLicense = new QCheckBox(gbImageOptions);
        edLicenseURL = new QLineEdit(gbImageOptions);
        g->addWidget(cbUseTitleTag, 0, 0, 1, 2);
        g->addWidget(cbUseFileName, 1, 0, 1, 2);
        g->addWidget(cbUseFilenameIfNoAltTagAndNoTitleTag, 2, 0, 1, 2);
        g->addWidget(cbIncludeImageLicense, 3, 0);
        g->addWidget(edLicenseURL, 3, 1);
        gbImageMime = new QGroupBox(page);
        lvImageSitemapMimeTypes = mimeListWidget(gbImageMime);
        (new QVBoxLayout(gbImageMime))->addWidget(lvImageSitemapMimeTypes);
        l->addWidget(gbImageOptions);
        l->addWidget(gbImageMime, 1);
        tbpSitemapSettings->addWidget(page);
    }
    tbpSitemapSettings->addWidget(new QWidget);   // video: nothing to choose
    addPage(tbpSitemapSettings);

    // 3 URL list progress
    {
        auto *page = new QWidget;
        auto *l = new QVBoxLayout(page);
        lblCurrentURLListProcessTitle = new QLabel(page);
        lblCurrentURLListProcessTitle->setFont(bold);
        pbCurrentURLListProcess = new QProgressBar(page);
        lblCurrentURLListProcess = new QLabel(page);
        l->addWidget(lblCurrentURLListProcessTitle);
        l->addWidget(pbCurrentURLListProcess);
        l->addWidget(lblCurrentURLListProcess);
        l->addStretch(1);
        addPage(page);
    }
    // 4 URL list
    {
        auto *page = new QWidget;
        auto *l = new QVBoxLayout(page);
        lblURLSelectionList = new QLabel(page);
        // Four columns, the last one for the image count; startUrlList takes that column away for
        // every mode other than image.
        lvURLSelection = tools::CheckList(page, {345, 100, 100, 100});
        lvURLSelection->setContextMenuPolicy(Qt::ActionsContextMenu);
        l->addWidget(lblURLSelectionList);
        l->addWidget(lvURLSelection, 1);
        addPage(page);
    }
    // 5 summary
    addSummaryPage(lblSummaryListDescription, gbSummary,
                   {{&Label1, "Label1"}, {&Label6, "Label6"}, {&Label5, "Label5"}, {&Label4, "Label4"}});
    // 6 progress
    {
        auto *page = new QWidget;
        auto *l = new QVBoxLayout(page);
        lblCurrentProcess = new QLabel(page);
        lblCurrentProcess->setFont(bold);
        pbCurrentSitemapURLListProcess = new QProgressBar(page);
        lblCurrentSitemapURLListProcess = new QLabel(page);
        pbCurrentSitemapProcess = new QProgressBar(page);
        lblCurrentSitemapProcess = new QLabel(page);
        l->addWidget(lblCurrentProcess);
        l->addWidget(pbCurrentSitemapURLListProcess);
        l->addWidget(lblCurrentSitemapURLListProcess);
        l->addWidget(pbCurrentSitemapProcess);
        l->addWidget(lblCurrentSitemapProcess);
        l->addStretch(1);
        addPage(page);
    }
    // 7 done
    {
        memoSummary = addDonePage(lblDoneText, "lblDoneText", {&btnViewSitemapInBrwoser, &btnViewSitemap, &btnViewLog});
        connect(btnViewLog, &QPushButton::clicked, this, [this] {
            // SetLanguage is applied again once the viewer returns.
            showFile(this, text(TextId::txtViewLOGEditor), m_result.logFileName, -1);
            SetLanguage(ApplicationSettings ? int(ApplicationSettings->FCurrentLanguageID) : int(lIdEnglish));
        });
        connect(btnViewSitemap, &QPushButton::clicked, this, [this] {
            showFile(this, text(TextId::txtViewSitemapEditor), m_result.sitemapFileName, int(m_options.mode));
            SetLanguage(ApplicationSettings ? int(ApplicationSettings->FCurrentLanguageID) : int(lIdEnglish));
        });
        connect(btnViewSitemapInBrwoser, &QPushButton::clicked, this, [this] {
            // Opens the first created file and keeps it as sitemapFileName. With no files,
            // value(0) gives an empty path.
            m_result.sitemapFileName = m_result.files.value(0);
            QDesktopServices::openUrl(QUrl::fromLocalFile(m_result.sitemapFileName));
        });
    }

    // Help can be used only when a help base was given.
    btnHelp->setEnabled(!m_input.helpBase.trimmed().isEmpty());

    // Selection commands, as context menus of the lists.
    createSelectionCommands(tools::kUrlAndMimeSelectionCommands, [this](const tools::SelectionCommand &c) {
        // Commands for list 0 act on the URL tree, and column 1 is passed along with them. All
        // other commands act on the MIME list of the visible options page. The news and video
        // pages have no list, so a command does nothing there.
        if (c.list == 0) {
            tools::ApplySelection(lvURLSelection, 1, c);
        } else if (QListWidget *list = activeMimeList()) {
            tools::ApplySelection(list, c);
        }
    });
    addSelectionMenu(lvURLSelection, 0);
    for (QListWidget *l : {lvTextMIMETypes, lvXMLMimeTypes, lvHTMLMimeTypes, lvImageSitemapMimeTypes})
        addSelectionMenu(l, 1);
}

// Looks the list up by sitemap mode; news, video and none have no MIME list and give nullptr.
QListWidget *TfrmSitemapCreationAssistant::mimeList(TSitemapCreationAssistantWorkMode mode) const
{
    switch (mode) {
    case smwmText: return lvTextMIMETypes;
    case smwmXML: return lvXMLMimeTypes;
    case smwmHTML: return lvHTMLMimeTypes;
    case smwmImage: return lvImageSitemapMimeTypes;
    default: return nullptr;
    }
}

// Looks the list up by the visible settings page rather than by m_options.mode, so it follows
// whatever page the stack shows.
QListWidget *TfrmSitemapCreationAssistant::activeMimeList() const
{
    // The image page's list takes the same commands as the other three.
    switch (tbpSitemapSettings->currentIndex()) {
    case pTextSettings: return lvTextMIMETypes;
    case pXMLSettings: return lvXMLMimeTypes;
    case pHTMLSettings: return lvHTMLMimeTypes;
    case pImageSettings: return lvImageSitemapMimeTypes;
    default: return nullptr;
    }
}

void TfrmSitemapCreationAssistant::SetWorkMode(TSitemapCreationAssistantWorkMode mode)
{
    // Only modes within the enum range smwmXML..smwmNews jump to the options page. Any other mode
    // leaves the current page as it is, and the buttons are refreshed in both cases.
    if (mode >= smwmXML && mode <= smwmNews) {
        m_options.mode = mode;
        goToPage(pOptions);
        tbpSitemapSettings->setCurrentIndex(optionsPageOf(mode));
    }
    updateButtonsFor(currentPage());
}

void TfrmSitemapCreationAssistant::chooseType(TSitemapCreationAssistantWorkMode mode)
{
    m_options.mode = mode;
    // The stack switches before the page is shown, so the options page opens on the right
    // settings.
    tbpSitemapSettings->setCurrentIndex(optionsPageOf(mode));
    goToPage(pOptions);
}

void TfrmSitemapCreationAssistant::SetLanguage(int languageId)
{
    applyFrameLanguage(languageId);
    setWindowTitle(text(TextId::txtSitemapAssistant));
    // The count column is there only while the list has it: setting four labels on a
    // three-column list would bring back an empty fourth column.
    QStringList headers{text(TextId::txtURL_2), text(TextId::txtMIMEType_2), text(TextId::txtHTTPStatus_2)};
    if (lvURLSelection->columnCount() > 3)
        headers << text(TextId::txtCount_2);
    lvURLSelection->setHeaderLabels(headers);
    lblSitemapAssistantIntroText->setText(text(TextId::txtThisDialogWillGuideYouThruTheSitemapCrea));
    setStepCaption(pURLListProgress, TextId::txtProgress_4, TextId::txtURLList);
    setStepCaption(pProgress, TextId::txtProgress_4, TextId::txtSitemap_3);
    lblSummaryListDescription->setText(text(TextId::txtPleaseVerifyTheSelectedOptionsBeforeYouS_2));
    btnTextSitemap->setText(text(TextId::txtTextSitemap));
    btnXMLSitemap->setText(text(TextId::txtXMLSitemap_2));
    btnHTMLSitemap->setText(text(TextId::txtHTMLSitemap));
    btnImageSitemap->setText(text(TextId::txtImageSitemap));
    btnViewSitemap->setText(text(TextId::txtViewSitemapEditor));
    btnViewLog->setText(text(TextId::txtViewLOGEditor));
    btnViewSitemapInBrwoser->setText(text(TextId::txtViewSitemapBrowser));
    lblHTMLSitemapTitle->setText(text(TextId::txtSitemapTitle));
    edHTMLSitemapTitle->setPlaceholderText(text(TextId::txtEnterTheSitemapTitleHere));
    gbXMLMime->setTitle(text(TextId::txtMIMETypes_4));
    gbHTMLMime->setTitle(text(TextId::txtMIMETypes_5));
    gbText->setTitle(text(TextId::txtMIMETypes_2));
    gbImageOptions->setTitle(text(TextId::txtGeneralSettings_4));
    gbImageMime->setTitle(text(TextId::txtMIMETypes_3));
    cbUseTitleTag->setText(text(TextId::txtUseURLTITLETag));
    cbUseFilenameIfNoAltTagAndNoTitleTag->setText(text(TextId::txtUseImageFilenameIfURLTITLETagIsNotAvaila));
    cbUseFileName->setText(text(TextId::txtUseImageFilename));
    gbXMLGeneral->setTitle(text(TextId::txtGeneralSettings_5));
    cbAddLastModDateIfAvailable->setText(text(TextId::txtAddLastModificationForEachUrlDateToSitem));
    cbAddChangeFreq->setText(text(TextId::txtAddChangeFrequencyForEachUrlToSitemap));
    cbAddPriority->setText(text(TextId::txtAddPriorityForEachUrlToSitemap));
    cbIncludeImageLicense->setText(text(TextId::txtIncludeURLToTheImageLicense));
    lblURLSelectionList->setText(text(TextId::txtSelectTheURLSFromTheListWichHaveToBeAdde));
    lblDoneText->setText(text(TextId::txtTheSitemapCreationHasBeenFinished));
    // clear() drops the selection, so the index is saved and put back after the items are rebuilt
    // in kChangeFreqTexts order.
    const int freq = cbChangeFreq->currentIndex();
    cbChangeFreq->clear();
    for (TextId id : kChangeFreqTexts)
        cbChangeFreq->addItem(text(id));
    cbChangeFreq->setCurrentIndex(freq);
    updateButtonsFor(currentPage());
}

void TfrmSitemapCreationAssistant::goToPage(int page)
{
    // The summary is filled before its page is shown. Work starts only after its progress page is
    // visible, and it can report back at once.
    updateButtonsFor(page);
    if (page == pProcessSUmmary)
        fillSummary();
    showPage(page);
    if (page == pURLListProgress)
        startUrlList();
    else if (page == pProgress)
        startRun();
}

void TfrmSitemapCreationAssistant::updateButtonsFor(int page)
{
    // The first flag is true on exactly the pages backClicked handles (type, options). The second
    // is true on exactly the pages nextClicked handles (welcome, options, URL list, summary).
    showButtons(page == pType || page == pOptions,
                page == pWelcome || page == pOptions || page == pURLList || page == pProcessSUmmary);
}

// Reads every control, whatever the mode, and carries the mode over from m_options. Only the image
// MIME list is collected here; the other lists are read in startUrlList.
SitemapOptions TfrmSitemapCreationAssistant::options() const
{
    SitemapOptions o;
    o.mode = m_options.mode;
    o.addLastMod = cbAddLastModDateIfAvailable->isChecked();
    o.addChangeFreq = cbAddChangeFreq->isChecked();
    o.changeFreq = cbChangeFreq->currentIndex();
    o.addPriority = cbAddPriority->isChecked();
    o.priority = cbPriority->currentText();
    o.useTitleTag = cbUseTitleTag->isChecked();
    o.useFileName = cbUseFileName->isChecked();
    o.useFileNameIfNoTitle = cbUseFilenameIfNoAltTagAndNoTitleTag->isChecked();
    o.includeLicense = cbIncludeImageLicense->isChecked();
    o.licenseURL = edLicenseURL->text();
    o.imageMimeTypes = checkedRows(lvImageSitemapMimeTypes);
    o.htmlTitle = edHTMLSitemapTitle->text();
    return o;
}

void TfrmSitemapCreationAssistant::saveOptions()
{
    m_options = options();
}

void TfrmSitemapCreationAssistant::nextClicked()
{
    switch (currentPage()) {
    case pWelcome: goToPage(pType); break;
    case pOptions:
        // The HTML options page can't be left with an empty title. The options are saved before
        // the list build, and startRun later passes m_options to the run.
        if (tbpSitemapSettings->currentIndex() == pHTMLSettings && edHTMLSitemapTitle->text().isEmpty()) {
            error(this, text(TextId::txtYouHaveToEnterASitemapTitleToContinue));
            return;
        }
        saveOptions();
        goToPage(pURLListProgress);
        break;
    case pURLList: goToPage(pProcessSUmmary); break;
    case pProcessSUmmary: goToPage(pProgress); break;
    default: break;
    }
}

void TfrmSitemapCreationAssistant::backClicked()
{
    if (currentPage() == pType)
        goToPage(pWelcome);
    else if (currentPage() == pOptions)
        goToPage(pType);
}

// Returns false and leaves the work running when the user declines. True means only that
// cancelling was asked for and the labels now show it; the job may still be ending.
bool TfrmSitemapCreationAssistant::askCancelWork()
{
    if (!confirm(this, text(TextId::txtThereIsASitemapCreationProcessActive) + QStringLiteral("\n")
                           + text(TextId::txtDoYouWantToCancelTheActiveSitemapCreatio)))
        return false;
    m_job.cancel();
    showCancelling({lblCurrentProcess, lblCurrentSitemapProcess, lblCurrentURLListProcess,
                      lblCurrentURLListProcessTitle, lblCurrentSitemapURLListProcess});
    return true;
}

void TfrmSitemapCreationAssistant::startUrlList()
{
    // Next and Back stay off until onListBuilt or onFailed turns them back on.
    btnNext->setEnabled(false);
    btnBack->setEnabled(false);
    lblCurrentURLListProcessTitle->setText(text(TextId::txtBuildingURLList));
    lblCurrentURLListProcess->setText(text(TextId::txtPreparing));
    pbCurrentURLListProcess->setValue(0);
    const bool image = m_options.mode == smwmImage;
    // In non-image modes, the count column's width goes to the URL column and the column is
    // removed. After that the count is 3, so this happens at most once per form.
    if (!image && lvURLSelection->columnCount() > 3) {
        lvURLSelection->setColumnWidth(0, lvURLSelection->columnWidth(0) + lvURLSelection->columnWidth(3));
        lvURLSelection->setColumnCount(3);
    }
    // Text, XML and HTML pass the checked rows of their own list as a filter. Image mode, and any
    // mode without a list, passes an empty list.
    QListWidget *list = mimeList(m_options.mode);
    m_job.startBuildList(m_input.database, m_input.connection, m_options.mode,
                         list && !image ? checkedRows(list) : QStringList());
}

// Every row starts checked. The row id goes into column 0's UserRole, where startRun reads it
// back. Image mode adds the image count as a fourth column.
void TfrmSitemapCreationAssistant::onListBuilt(const std::vector<SitemapUrl> &rows)
{
    lvURLSelection->setUpdatesEnabled(false);
    lvURLSelection->clear();
    const bool image = m_options.mode == smwmImage;
    QList<QTreeWidgetItem *> items;
    items.reserve(int(rows.size()));
    for (const SitemapUrl &r : rows) {
        QStringList cols{r.url, r.mimeType, QString::number(r.httpStatus)};
        if (image)
            cols << QString::number(r.imgCount);
        auto *item = new QTreeWidgetItem(cols);
        item->setData(0, Qt::UserRole, r.id);
        item->setCheckState(0, Qt::Checked);
        item->setTextAlignment(2, Qt::AlignCenter);
        items << item;
    }
    lvURLSelection->addTopLevelItems(items);
    lvURLSelection->setUpdatesEnabled(true);
    lblCurrentURLListProcess->setText(text(TextId::txtFinished_2));
    btnNext->setEnabled(true);
    btnBack->setEnabled(true);
    goToPage(pURLList);
    if (closeWhenWorkEnds())
        closeNow();
}

void TfrmSitemapCreationAssistant::fillSummary()
{
    Label1->setText(text(TextId::txtProjectUrl) + QStringLiteral(": ") + m_input.startURL);
    Label6->setText(text(TextId::txtDatabaseFile) + QStringLiteral(": ") + m_input.database);
    // XML is the default, so smwmXML, smwmNone and any unlisted mode are all shown as an XML
    // sitemap.
    TextId kind = TextId::txtXMLSitemap;
    switch (m_options.mode) {
    case smwmHTML: kind = TextId::txtHTMLSitemap; break;
    case smwmText: kind = TextId::txtTextSitemap; break;
    case smwmVideo: kind = TextId::txtVideoSitemap; break;
    case smwmImage: kind = TextId::txtImageSitemap; break;
    case smwmNews: kind = TextId::txtNewsSitemap; break;
    default: break;
    }
    Label5->setText(text(TextId::txtSitemapType_2) + QStringLiteral(": ") + text(kind));
    Label4->setText(text(TextId::txtPressTheNextButtonToStartTheSitemapCreat));
}

void TfrmSitemapCreationAssistant::startRun()
{
    SitemapRunInput in;
    in.options = m_options;
    in.database = m_input.database;
    in.connection = m_input.connection;
    in.sitemapFolder = m_input.sitemapFolder;
    in.logFolder = m_input.logFolder;
    in.startURL = m_input.startURL;
    in.host = m_input.host;
    in.startTime = QDateTime::currentDateTime();
    // Every row is sent with its checked flag, not only the checked ones. The HTTP status and
    // image count shown in the tree are not sent back.
    const int n = lvURLSelection->topLevelItemCount();
    in.urls.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        const QTreeWidgetItem *item = lvURLSelection->topLevelItem(i);
        SitemapUrl u;
        u.id = item->data(0, Qt::UserRole).toInt();
        u.url = item->text(0);
        u.mimeType = item->text(1);
        u.checked = item->checkState(0) == Qt::Checked;
        in.urls.push_back(std::move(u));
    }
    const bool image = m_options.mode == smwmImage;
    // The image-link bar only appears for image sitemaps, and the browser button only for HTML
    // sitemaps.
    pbCurrentSitemapURLListProcess->setVisible(image);
    lblCurrentSitemapURLListProcess->setVisible(image);
    btnViewSitemapInBrwoser->setVisible(m_options.mode == smwmHTML);
    lblCurrentProcess->setText(text(TextId::txtCreatingSitemap));
    m_job.startRun(in);
}

void TfrmSitemapCreationAssistant::onProgress(int stage, int position, int maximum)
{
    const QString label = texts::formatText(
        Stage(stage) == Stage::UpdatingDatabase ? TextId::txtDatasetDOfD
        : Stage(stage) == Stage::BuildingList   ? TextId::txtURLDOfD
                                                : TextId::txtURLDOfD,
        {position, maximum});
    // The bar's maximum is kept at 0 or above and its value capped at the maximum: position 12
    // with maximum 10 shows 10 of 10. Once the job is cancelled, the labels are left alone so the
    // cancelling text stays.
    auto set = [&](QProgressBar *bar, QLabel *lab) {
        bar->setMaximum(qMax(maximum, 0));
        bar->setValue(qMin(position, maximum));
        if (!m_job.isCancelled())
            lab->setText(label);
    };
    switch (Stage(stage)) {
    case Stage::BuildingList: set(pbCurrentURLListProcess, lblCurrentURLListProcess); break;
    case Stage::ImageLinks: set(pbCurrentSitemapURLListProcess, lblCurrentSitemapURLListProcess); break;
    case Stage::Writing: set(pbCurrentSitemapProcess, lblCurrentSitemapProcess); break;
    // The headline shows the total number of datasets, and the writing stage's bar and label then
    // follow the update.
    case Stage::UpdatingDatabase:
        if (!m_job.isCancelled())
            lblCurrentProcess->setText(texts::formatText(TextId::txtUpdatingDDatasets, {maximum}));
        set(pbCurrentSitemapProcess, lblCurrentSitemapProcess);
        break;
    }
}

void TfrmSitemapCreationAssistant::onFinished(const SitemapRunResult &result)
{
    // Kept for the view buttons on the done page, which read its file names.
    m_result = result;
    memoSummary->setPlainText(result.logText);
    btnViewLog->setEnabled(true);
    btnViewSitemap->setEnabled(true);
    goToPage(pDone);
    if (closeWhenWorkEnds())
        closeNow();
}

void TfrmSitemapCreationAssistant::onFailed(const QString &message)
{
    // The work ended early: say why, show it on the done page, and offer nothing to view.
    error(this, message);
    memoSummary->setPlainText(message);
    btnViewLog->setEnabled(false);
    btnViewSitemap->setEnabled(false);
    btnViewSitemapInBrwoser->setVisible(false);
    // A failure during the list build would otherwise leave Next and Back switched off by
    // startUrlList.
    btnNext->setEnabled(true);
    btnBack->setEnabled(true);
    goToPage(pDone);
    if (closeWhenWorkEnds())
        closeNow();
}

} // namespace ovl::sitemaps
