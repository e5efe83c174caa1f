#include "tools/downloader/frm_download_images.h"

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

enum Page { pWelcome, pSelectMIMEType, pSelectDestination, pURLListProgress, pURLList, pPreSummary, pProgress, pDone };
enum Effect { Check, Uncheck, Invert };

const TextId kTitles[8][2] = {
    {TextId::txtWelcome_6, TextId::txtWelcomeToTheDownloadAssistant},
    {TextId::txtMIMETypes_6, TextId::txtSelectTheMIMETypesForTheDownloadProcess},
    {TextId::txtGeneralSettings_6, TextId::txtSelectGeneralSettingsLikeThreadingAndDes},
    {TextId::txtURLListProgress, TextId::txtURLListCreationProgressView_2},
    {TextId::txtURLList_3, TextId::txtSelectTheURLSForTheDownloadProcess},
    {TextId::txtVerification_3, TextId::txtVerifyTheMadeSettingsAndSelections},
    {TextId::txtDownloadProcess, TextId::txtDownloadProcessProgressView},
    {TextId::txtSummary_5, TextId::txtDownloadProcessSummary},
};

// The context menu commands of the two lists: name, caption, URL list or MIME type
// list, the kind sought in the MIME type (none: every row), effect.
struct SelectionCommand
{
    const char *name;
    TextId caption;
    bool urlList;
    const char *needle;
    Effect effect;
};
const SelectionCommand kCommands[] = {
    {"acSelectURLsAll", TextId::txtSelectAll_2, true, nullptr, Check},
    {"acInvertSelectionURLs", TextId::txtInvertSelection_2, true, nullptr, Invert},
    {"acDeselectURLsAll", TextId::txtDeselectAll_2, true, nullptr, Uncheck},
    {"acSelectAllImagesUrl", TextId::txtSelectAllImages, true, "image", Check},
    {"acDeselectAllImagesURL", TextId::txtDeselectAllImages, true, "image", Uncheck},
    {"acSelectAllHTMLURLs", TextId::txtSelectAllHTMLURLS, true, "html", Check},
    {"acDeselectAllhtmlURls", TextId::txtDeselectAllHTMLURLS, true, "html", Uncheck},
    {"acSelectMimeTypesAll", TextId::txtSelectAll_3, false, nullptr, Check},
    {"acInvertSelectionMimeTypes", TextId::txtInvertSelection_3, false, nullptr, Invert},
    {"acDeselectMimeTypesAll", TextId::txtDeselectAll_3, false, nullptr, Uncheck},
    {"acSelectAllImageMimeTypes", TextId::txtSelectAllImageMimeTypes, false, "image", Check},
    {"acDeselectAllImageMimeTypes", TextId::txtDeselectAllImageMimeTypes, false, "image", Uncheck},
    {"acSelectAllHtmlMimeTypes", TextId::txtSelectAllHTMLMimeTypes, false, "html", Check},
    {"acDeselectAllHTMLMimeTypes", TextId::txtDeselectAllHTMLMimeTypes, false, "html", Uncheck},
};

QTreeWidget *listView(QWidget *parent, const QList<int> &widths)
{
    auto *l = new QTreeWidget(parent);
    l->setRootIsDecorated(false);
    l->setUniformRowHeights(true);
    l->setSelectionBehavior(QAbstractItemView::SelectRows);
    l->setSelectionMode(QAbstractItemView::ExtendedSelection);
    l->setEditTriggers(QAbstractItemView::NoEditTriggers);
    l->setColumnCount(int(widths.size()));
    l->header()->setSectionsClickable(false);
    for (int i = 0; i < widths.size(); ++i)
        l->setColumnWidth(i, widths[i]);
    l->setContextMenuPolicy(Qt::ActionsContextMenu);
    return l;
}

// A read-only window with the log's text; line ends of any kind become lines.
void showLogText(QWidget *parent, const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        QMessageBox::critical(parent, QString(), path + QStringLiteral(": ") + f.errorString());
        return;
    }
    QString content = QString::fromUtf8(f.readAll());
    content.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QDialog d(parent);
    d.resize(760, 520);
    auto *edit = new QPlainTextEdit(&d);
    edit->setReadOnly(true);
    edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    edit->setPlainText(content);
    auto *close = new QPushButton(text(TextId::txtClose), &d);
    QObject::connect(close, &QPushButton::clicked, &d, &QDialog::accept);
    auto *l = new QVBoxLayout(&d);
    l->addWidget(edit);
    l->addWidget(close, 0, Qt::AlignRight);
    d.exec();
}

int currentLanguage()
{
    return ApplicationSettings ? int(ApplicationSettings->FCurrentLanguageID) : int(lIdEnglish);
}

} // namespace

TfrmDownloadImages::TfrmDownloadImages(const DownloaderInput &input, QWidget *parent)
    : QDialog(parent), m_input(input)
{
    setObjectName(QStringLiteral("TfrmDownloadImages"));
    confirm = [](QWidget *p, const QString &t) {
        return QMessageBox::question(p, QString(), t, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    };
    error = [](QWidget *p, const QString &t) { QMessageBox::critical(p, QString(), t); };
    showLog = showLogText;
    openUrl = [](const QString &url) { QDesktopServices::openUrl(QUrl(url)); };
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

TfrmDownloadImages::~TfrmDownloadImages()
{
    m_job.cancel();
    m_job.wait();
}

void TfrmDownloadImages::buildUi()
{
    setModal(true);
    resize(815, 490);
    auto *root = new QVBoxLayout(this);
    auto *body = new QHBoxLayout;
    root->addLayout(body, 1);

    // Navigation: one marker and label per page.
    auto *nav = new QWidget(this);
    nav->setFixedWidth(200);
    auto *navLayout = new QGridLayout(nav);
    for (int i = 0; i < 8; ++i) {
        auto *marker = new QLabel(nav);
        marker->setFixedSize(15, 15);
        marker->setFrameShape(QFrame::Box);
        auto *label = new QLabel(nav);
        navLayout->addWidget(marker, i, (i == 0 || i == 7) ? 0 : 1);
        navLayout->addWidget(label, i, 2);
        navMarkers << marker;
        navLabels << label;
    }
    navLayout->setRowStretch(8, 1);
    body->addWidget(nav);

    auto *right = new QVBoxLayout;
    body->addLayout(right, 1);
    pHeader = new QWidget(this);
    auto *hl = new QVBoxLayout(pHeader);
    lblTitle = new QLabel(pHeader);
    QFont bold = lblTitle->font();
    bold.setBold(true);
    lblTitle->setFont(bold);
    lblSubTitle = new QLabel(pHeader);
    hl->addWidget(lblTitle);
    hl->addWidget(lblSubTitle);
    right->addWidget(pHeader);
    tbpDownloadImages = new QStackedWidget(this);
    right->addWidget(tbpDownloadImages, 1);

    auto page = [this](QWidget *w) {
        tbpDownloadImages->addWidget(w);
        return new QVBoxLayout(w);
    };
    auto named = [](QLabel *l, const char *name) {
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };

    // 0 welcome
    {
        auto *w = new QWidget;
        auto *l = page(w);
        lblDownloadIntroText = named(new QLabel(w), "lblDownloadIntroText");
        lblDownloadIntroText->setWordWrap(true);
        l->addWidget(lblDownloadIntroText, 0, Qt::AlignTop);
        l->addStretch(1);
    }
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
    {
        auto *w = new QWidget;
        auto *l = page(w);
        lblSummaryListDescription = named(new QLabel(w), "lblSummaryListDescription");
        lblSummaryListDescription->setWordWrap(true);
        gbSummary = new QGroupBox(w);
        auto *g = new QVBoxLayout(gbSummary);
        const char *names[] = {"Label1", "Label6", "Label5", "Label4"};
        QLabel **labels[] = {&Label1, &Label6, &Label5, &Label4};
        for (int i = 0; i < 4; ++i) {
            *labels[i] = named(new QLabel(gbSummary), names[i]);
            (*labels[i])->setWordWrap(true);
            g->addSpacing(i == 3 ? 30 : 20);
            g->addWidget(*labels[i]);
        }
        l->addWidget(lblSummaryListDescription);
        l->addWidget(gbSummary);
        l->addStretch(1);
    }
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
    {
        auto *w = new QWidget;
        auto *l = page(w);
        lblDoneDownloadingText = named(new QLabel(w), "lblDoneDownloadingText");
        memoSummary = new QPlainTextEdit(w);
        memoSummary->setReadOnly(true);
        memoSummary->setLineWrapMode(QPlainTextEdit::NoWrap);
        btnViewLog = new QPushButton(w);
        l->addWidget(lblDoneDownloadingText);
        l->addWidget(memoSummary, 1);
        l->addWidget(btnViewLog, 0, Qt::AlignRight);
        connect(btnViewLog, &QPushButton::clicked, this, &TfrmDownloadImages::btnViewLogClick);
    }

    // Bottom bar.
    auto *bottom = new QHBoxLayout;
    btnGerman = new QToolButton(this);
    btnGerman->setText(QStringLiteral("DE"));
    btnGerman->setCheckable(true);
    btnEnglish = new QToolButton(this);
    btnEnglish->setText(QStringLiteral("EN"));
    btnEnglish->setCheckable(true);
    btnHelp = new QToolButton(this);
    btnHelp->setText(QStringLiteral("?"));
    btnBack = new QPushButton(this);
    btnNext = new QPushButton(this);
    btnCancel = new QPushButton(this);
    btnNext->setDefault(true);
    bottom->addWidget(btnGerman);
    bottom->addWidget(btnEnglish);
    bottom->addWidget(btnHelp);
    bottom->addStretch(1);
    bottom->addWidget(btnBack);
    bottom->addWidget(btnNext);
    bottom->addWidget(btnCancel);
    root->addLayout(bottom);
    connect(btnGerman, &QToolButton::clicked, this, [this] { SetLanguage(lIdGerman); });
    connect(btnEnglish, &QToolButton::clicked, this, [this] { SetLanguage(lIdEnglish); });
    connect(btnHelp, &QToolButton::clicked, this, &TfrmDownloadImages::btnHelpClick);
    connect(btnNext, &QPushButton::clicked, this, &TfrmDownloadImages::btnNextClick);
    connect(btnBack, &QPushButton::clicked, this, &TfrmDownloadImages::btnBackClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmDownloadImages::btnCancelClick);

    // Selection commands, as context menus of the two lists.
    for (const SelectionCommand &c : kCommands) {
        auto *a = new QAction(this);
        a->setObjectName(QString::fromLatin1(c.name));
        connect(a, &QAction::triggered, this, [this, &c] { applyToList(c.urlList, c.needle, c.effect); });
        m_actions << a;
    }
    for (QTreeWidget *list : {lvURLSelection, lvMIMETypes}) {
        int n = 0;
        for (int i = 0; i < int(std::size(kCommands)); ++i) {
            if (kCommands[i].urlList != (list == lvURLSelection))
                continue;
            if (n++ == 3) {
                auto *sep = new QAction(list);
                sep->setSeparator(true);
                list->addAction(sep);
            }
            list->addAction(m_actions[i]);
        }
    }
}

QLabel *TfrmDownloadImages::label(const QString &name) const
{
    return findChild<QLabel *>(name);
}

QAction *TfrmDownloadImages::selectionAction(const QString &name) const
{
    for (QAction *a : m_actions)
        if (a->objectName() == name)
            return a;
    return nullptr;
}

void TfrmDownloadImages::applyToList(bool urlList, const char *needle, int effect)
{
    QTreeWidget *list = urlList ? lvURLSelection : lvMIMETypes;
    const int typeColumn = urlList ? 1 : 0;
    list->setUpdatesEnabled(false);
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = list->topLevelItem(i);
        QString type = item->text(typeColumn);
        for (QChar &ch : type)
            if (ch >= QLatin1Char('A') && ch <= QLatin1Char('Z'))
                ch = QChar(ch.unicode() + 32);
        if (needle && !type.contains(QLatin1String(needle)))
            continue;
        const bool checked = item->checkState(0) == Qt::Checked;
        const bool want = effect == Check ? true : effect == Uncheck ? false : !checked;
        item->setCheckState(0, want ? Qt::Checked : Qt::Unchecked);
    }
    list->setUpdatesEnabled(true);
}

int TfrmDownloadImages::currentPage() const
{
    return tbpDownloadImages->currentIndex();
}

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

void TfrmDownloadImages::GetMIMETypeDescriptionFromDB()
{
    QStringList types;
    for (int i = 0; i < lvMIMETypes->topLevelItemCount(); ++i)
        types << lvMIMETypes->topLevelItem(i)->text(0);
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
    m_language = languageId;
    if (ApplicationSettings)
        ApplicationSettings->FCurrentLanguageID = TLanguageID(languageId);
    if (languageId == lIdGerman || languageId == lIdEnglish) {
        btnGerman->setChecked(languageId == lIdGerman);
        btnEnglish->setChecked(languageId == lIdEnglish);
        ApplyLanguageTexts(TLanguageID(languageId));
    }

    struct ModeTexts { TextId caption, intro, guide; };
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
    const TextId nav[] = {TextId::txtWelcome_4, TextId::txtMIMEType_4, TextId::txtDownload, TextId::txtProgress_4,
                          TextId::txtURLList, TextId::txtSummary_3, TextId::txtProgress_4, TextId::txtDone};
    for (int i = 0; i < 8; ++i)
        navLabels[i]->setText(text(nav[i]));
    navLabels[pURLListProgress]->setText(text(TextId::txtProgress_4) + QStringLiteral("\n(") + text(TextId::txtURLList)
                                         + QLatin1Char(')'));
    navLabels[pProgress]->setText(text(TextId::txtProgress_4) + QStringLiteral("\n(") + text(TextId::txtDownload_3)
                                  + QLatin1Char(')'));
    gbDestinationSettings->setTitle(text(TextId::txtGeneralSettings_4));
    lblDoneDownloadingText->setText(text(TextId::txtTheDownloadingHasBeenFinishedCheckTheLOG));
    cbCreateOutPutFolderForProject->setText(text(TextId::txtCreateOutputFolderForTheDownloadsOfThePr));
    cbIncludeExternalMediaTypes->setText(text(TextId::txtIncludeMediaFilesFormExternalURLSIntoThe));
    cbOverwriteExistingFiles->setText(text(TextId::txtOverwriteExistingFiles));
    cbCreateFolderForEachMIMEType->setText(text(TextId::txtCreateSeparateFoldersForEachMIMEType));
    cbCreateWebsiteFolderStructureForDownloads->setText(text(TextId::txtCreateWebLikeOutputFolderStructure));
    lblDestinationSelectionText->setText(text(TextId::txtDestinationFolder));
    for (int i = 0; i < m_actions.size(); ++i)
        m_actions[i]->setText(text(kCommands[i].caption));
    const int page = currentPage();
    lblTitle->setText(text(kTitles[page][0]));
    lblSubTitle->setText(text(kTitles[page][1]));
    btnNext->setText(text(TextId::txtNext));
    btnBack->setText(text(TextId::txtBack));
    btnCancel->setText(text(page == pDone ? TextId::txtClose : TextId::txtCancel));
    if (page == pPreSummary)
        CreatePreSummary();
}

void TfrmDownloadImages::goToPage(int page)
{
    tbpDownloadImages->setCurrentIndex(page);
    pHeader->setVisible(page > pWelcome && page < pDone);
    UpdateButtons();
    for (int i = 0; i < 8; ++i) {
        navMarkers[i]->setStyleSheet(i == page ? QStringLiteral("background-color: #ff7200;")
                                               : QStringLiteral("background-color: #ffffff;"));
        QFont f = navLabels[i]->font();
        f.setBold(i == page);
        navLabels[i]->setFont(f);
    }
    lblTitle->setText(text(kTitles[page][0]));
    lblSubTitle->setText(text(kTitles[page][1]));
    btnNext->setText(text(TextId::txtNext));
    btnBack->setText(text(TextId::txtBack));
    emit pageChanged(page);
    if (page == pURLListProgress)
        startUrlList();
    else if (page == pPreSummary)
        CreatePreSummary();
    else if (page == pProgress)
        startRun();
}

void TfrmDownloadImages::UpdateButtons()
{
    const int page = currentPage();
    btnBack->setVisible(page == pSelectMIMEType || page == pSelectDestination);
    btnNext->setVisible(page == pWelcome || page == pSelectMIMEType || page == pSelectDestination || page == pURLList
                        || page == pPreSummary);
    btnCancel->setText(text(page == pDone ? TextId::txtClose : TextId::txtCancel));
}

void TfrmDownloadImages::btnNextClick()
{
    switch (currentPage()) {
    case pWelcome: goToPage(pSelectMIMEType); break;
    case pSelectMIMEType: goToPage(pSelectDestination); break;
    case pSelectDestination:
        if (edSelectDestinationDirectory->text().isEmpty()) {
            error(this, text(TextId::txtYouHaveToSelectADestinationBaseFolderToC));
            return;
        }
        goToPage(pURLListProgress);
        break;
    case pURLList:
        if (lvURLSelection->topLevelItemCount() == 0) {
            error(this, text(TextId::txtThereAreNoURLSInTheUrlList));
            closeNow();
            return;
        }
        goToPage(pPreSummary);
        break;
    case pPreSummary: goToPage(pProgress); break;
    default: break;
    }
}

void TfrmDownloadImages::btnBackClick()
{
    if (currentPage() == pSelectMIMEType)
        goToPage(pWelcome);
    else if (currentPage() == pSelectDestination)
        goToPage(pSelectMIMEType);
}

void TfrmDownloadImages::closeNow()
{
    m_closing = true;
    QDialog::reject();
}

void TfrmDownloadImages::btnCancelClick()
{
    if (!Working()) {
        closeNow();
        return;
    }
    if (!confirm(this, text(TextId::txtThereIsADownloadProcessActive) + QLatin1Char('\n')
                           + text(TextId::txtDoYouWantToCancelTheActiveDownloadProces)))
        return;
    // The job stops at once; the window closes when it has ended, its log written.
    m_job.cancel();
    for (QLabel *l : {lblCurrentProcess, lblCurrentSitemapProcess, lblCurrentURLListProcess,
                      lblCurrentURLListProcessTitle, lblCurrentURLListOverallProcess, lblCurrentSitemapURLListProcess})
        l->setText(text(TextId::txtCancelling));
    m_closeWhenDone = true;
}

void TfrmDownloadImages::reject()
{
    btnCancelClick();
}

void TfrmDownloadImages::closeEvent(QCloseEvent *event)
{
    if (m_closing || !Working()) {
        event->accept();
        return;
    }
    // The close box lets the work end as it would, then the window closes.
    m_closeWhenDone = true;
    event->ignore();
}

void TfrmDownloadImages::btnHelpClick()
{
    const int language = m_language;
    QString path;
    if (language == lIdGerman)
        path = QStringLiteral("/de/produkte/Lumbrisk/Lumbrisk-online-hilfe");
    else if (language == lIdEnglish)
        path = QStringLiteral("/en/products/Lumbrisk/Lumbrisk-online-help");
    QString base = m_input.helpBase.trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    if (!path.isEmpty() && !base.isEmpty())
        openUrl(base + path);
}

void TfrmDownloadImages::btnViewLogClick()
{
    showLog(this, m_result.logFileName);
    SetLanguage(currentLanguage());
}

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

std::vector<MimeEntry> TfrmDownloadImages::mimeEntries() const
{
    std::vector<MimeEntry> out;
    for (int i = 0; i < lvMIMETypes->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = lvMIMETypes->topLevelItem(i);
        out.push_back({item->text(0), item->text(1), item->checkState(0) == Qt::Checked});
    }
    return out;
}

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
    btnNext->setEnabled(false);
    btnBack->setEnabled(false);
    lblCurrentURLListProcessTitle->setText(text(TextId::txtBuildingURLList));
    lblCurrentURLListProcess->setText(text(TextId::txtPreparing));
    lblCurrentURLListOverallProcess->setText(text(TextId::txtPreparing));
    pbCurrentURLListProcess->setValue(0);
    pbCurrentURLListOverallProcess->setValue(0);
    m_job.startBuildList(m_input.database, m_input.connection, m_mode, cbIncludeExternalMediaTypes->isChecked(),
                         mimeEntries());
}

void TfrmDownloadImages::onListBuilt(const std::vector<DownloadUrl> &rows)
{
    lvURLSelection->setUpdatesEnabled(false);
    lvURLSelection->clear();
    QList<QTreeWidgetItem *> items;
    items.reserve(int(rows.size()));
    for (const DownloadUrl &r : rows) {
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
    for (QProgressBar *bar : {pbCurrentURLListProcess, pbCurrentURLListOverallProcess})
        bar->setValue(bar->maximum());
    btnNext->setEnabled(true);
    btnBack->setEnabled(true);
    goToPage(pURLList);
    if (m_closeWhenDone)
        closeNow();
}

void TfrmDownloadImages::startRun()
{
    DownloadRunInput in = m_input.run;
    in.mode = m_mode;
    in.options = options();
    in.mimeTypes = mimeEntries();
    in.startTime = QDateTime::currentDateTime();
    const int n = lvURLSelection->topLevelItemCount();
    in.urls.clear();
    in.urls.reserve(size_t(n));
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
    pbCurrentSitemapProcess->setRange(0, n);
    pbCurrentSitemapProcess->setValue(0);
    pbCurrentSitemapURLListProcess->setRange(0, 1000);
    pbCurrentSitemapURLListProcess->setValue(0);
    lblCurrentSitemapProcess->setText(texts::formatText(TextId::txtURLDOfD, {0, n}));
    m_job.startRun(in);
}

void TfrmDownloadImages::onProgress(int stage, qint64 position, qint64 maximum, const QString &value)
{
    const bool cancelled = m_job.isCancelled();
    auto set = [&](QProgressBar *bar, QLabel *lab, TextId format) {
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
            pbCurrentSitemapURLListProcess->setValue(int(std::min<qint64>(position * 1000 / maximum, 1000)));
        } else {
            pbCurrentSitemapURLListProcess->setRange(0, 0);
        }
        break;
    }
}

void TfrmDownloadImages::onFinished(const DownloadRunResult &result)
{
    m_result = result;
    const QString done = text(TextId::txtTheDownloadHasBeenFinishedSuccesfully);
    for (QLabel *l : {lblCurrentProcess, lblCurrentSitemapProcess, lblCurrentSitemapURLListProcess})
        l->setText(done);
    pbCurrentSitemapProcess->setValue(pbCurrentSitemapProcess->maximum());
    memoSummary->setPlainText(result.logText);
    btnViewLog->setEnabled(true);
    goToPage(pDone);
    if (m_closeWhenDone)
        closeNow();
}

void TfrmDownloadImages::onFailed(const QString &message)
{
    error(this, message);
    if (currentPage() == pURLListProgress) {
        // The list could not be read: the page stays, and Cancel closes the window.
        if (m_closeWhenDone)
            closeNow();
        return;
    }
    memoSummary->setPlainText(message);
    btnViewLog->setEnabled(false);
    goToPage(pDone);
    if (m_closeWhenDone)
        closeNow();
}

} // namespace ovl::downloader
