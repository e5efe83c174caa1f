#include "tools/sitemaps/frm_sitemap_assistant.h"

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

enum Page { pWelcome, pType, pOptions, pURLListProgress, pURLList, pProcessSUmmary, pProgress, pDone };
enum OptionsPage { pTextSettings, pXMLSettings, pHTMLSettings, pNewsSettings, pImageSettings, pVideoSettings };
enum Effect { Check, Uncheck, Invert };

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

QString lowerAscii(const QString &s)
{
    QString out = s;
    for (QChar &ch : out)
        if (ch >= QLatin1Char('A') && ch <= QLatin1Char('Z'))
            ch = QChar(ch.unicode() + 32);
    return out;
}

const TextId kTitles[8][2] = {
    {TextId::txtWelcome_5, TextId::txtWelcomeToTheSitemapCreationAssistant},
    {TextId::txtSitemapType, TextId::txtChooseBetweenThe6PossibleSitemapTypes},
    {TextId::txtSitemapOptions, TextId::txtChooseTheOptionsForTheSelectedSitemapTyp},
    {TextId::txtURLListCreation, TextId::txtURLListCreationProgressView},
    {TextId::txtURLList_2, TextId::txtSelectTheURLSFromTheListWichHaveToBeAdde},
    {TextId::txtVerification_2, TextId::txtVerifyTheURLSAndOptions},
    {TextId::txtSitemapCreation, TextId::txtSitemapCreationProcessProgressView},
    {TextId::txtSummary_4, TextId::txtSummaryOfTheSitemapCreationProcess},
};

// The fourteen selection commands: name, caption, URL list or MIME type list, needle, effect.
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

const TextId kChangeFreqTexts[] = {TextId::txtAlways, TextId::txtHourly, TextId::txtDaily, TextId::txtWeekly,
                                   TextId::txtMonthly, TextId::txtYearly, TextId::txtNever};

QListWidget *mimeListWidget(QWidget *parent)
{
    auto *l = new QListWidget(parent);
    l->setContextMenuPolicy(Qt::ActionsContextMenu);
    return l;
}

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

QStringList checkedRows(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            out << list->item(i)->text();
    return out;
}

// A read-only window with a file's text; line ends of any kind become lines.
void showFileText(QWidget *parent, const QString &title, const QString &path, int)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        QMessageBox::critical(parent, title, path + QStringLiteral(": ") + f.errorString());
        return;
    }
    QString content = QString::fromUtf8(f.readAll());
    content.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QDialog d(parent);
    d.setWindowTitle(title);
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

} // namespace

bool MimeKindMatches(const QString &value, const char *needle)
{
    return lowerAscii(value).contains(QLatin1String(needle));
}

bool MimeTypeFitsImageList(const QString &mimeType)
{
    return MimeKindMatches(mimeType, "image");
}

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

TfrmSitemapCreationAssistant::TfrmSitemapCreationAssistant(const SitemapAssistantInput &input, QWidget *parent)
    : QDialog(parent), m_input(input)
{
    setObjectName(QStringLiteral("TfrmSitemapCreationAssistant"));
    confirm = [](QWidget *p, const QString &t) {
        return QMessageBox::question(p, QString(), t, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    };
    error = [](QWidget *p, const QString &t) { QMessageBox::critical(p, QString(), t); };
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
    SetLanguage(ApplicationSettings ? int(ApplicationSettings->FCurrentLanguageID) : int(lIdEnglish));
}

TfrmSitemapCreationAssistant::~TfrmSitemapCreationAssistant()
{
    m_job.cancel();
    m_job.wait();
}

void TfrmSitemapCreationAssistant::buildUi()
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
    tbpSitemapAssistant = new QStackedWidget(this);
    right->addWidget(tbpSitemapAssistant, 1);

    // 0 welcome
    auto *welcome = new QWidget;
    lblSitemapAssistantIntroText = new QLabel(welcome);
    lblSitemapAssistantIntroText->setWordWrap(true);
    (new QVBoxLayout(welcome))->addWidget(lblSitemapAssistantIntroText, 0, Qt::AlignTop);
    tbpSitemapAssistant->addWidget(welcome);

    // 1 type
    auto *type = new QWidget;
    auto *tl = new QGridLayout(type);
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
    tbpSitemapAssistant->addWidget(type);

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
        for (const char *f : {"always", "hourly", "daily", "weekly", "monthly", "yearly", "never"})
            cbChangeFreq->addItem(QString::fromLatin1(f));
        cbChangeFreq->setCurrentIndex(3);
        cbAddPriority = new QCheckBox(gbXMLGeneral);
        cbPriority = new QComboBox(gbXMLGeneral);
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
    tbpSitemapAssistant->addWidget(tbpSitemapSettings);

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
        tbpSitemapAssistant->addWidget(page);
    }
    // 4 URL list
    {
        auto *page = new QWidget;
        auto *l = new QVBoxLayout(page);
        lblURLSelectionList = new QLabel(page);
        lvURLSelection = new QTreeWidget(page);
        lvURLSelection->setRootIsDecorated(false);
        lvURLSelection->setSelectionMode(QAbstractItemView::ExtendedSelection);
        lvURLSelection->setSelectionBehavior(QAbstractItemView::SelectRows);
        lvURLSelection->setUniformRowHeights(true);
        lvURLSelection->setColumnCount(4);
        lvURLSelection->header()->setSectionsClickable(false);
        lvURLSelection->setColumnWidth(0, 345);
        lvURLSelection->setContextMenuPolicy(Qt::ActionsContextMenu);
        l->addWidget(lblURLSelectionList);
        l->addWidget(lvURLSelection, 1);
        tbpSitemapAssistant->addWidget(page);
    }
    // 5 summary
    {
        auto *page = new QWidget;
        auto *l = new QVBoxLayout(page);
        lblSummaryListDescription = new QLabel(page);
        lblSummaryListDescription->setWordWrap(true);
        gbSummary = new QGroupBox(page);
        auto *g = new QVBoxLayout(gbSummary);
        for (QLabel **lab : {&Label1, &Label6, &Label5, &Label4}) {
            *lab = new QLabel(gbSummary);
            (*lab)->setWordWrap(true);
            g->addWidget(*lab);
        }
        l->addWidget(lblSummaryListDescription);
        l->addWidget(gbSummary);
        l->addStretch(1);
        tbpSitemapAssistant->addWidget(page);
    }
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
        tbpSitemapAssistant->addWidget(page);
    }
    // 7 done
    {
        auto *page = new QWidget;
        auto *l = new QVBoxLayout(page);
        lblDoneText = new QLabel(page);
        memoSummary = new QPlainTextEdit(page);
        memoSummary->setReadOnly(true);
        memoSummary->setLineWrapMode(QPlainTextEdit::NoWrap);
        auto *bar = new QHBoxLayout;
        btnViewSitemapInBrwoser = new QPushButton(page);
        btnViewSitemap = new QPushButton(page);
        btnViewLog = new QPushButton(page);
        bar->addWidget(btnViewSitemapInBrwoser);
        bar->addWidget(btnViewSitemap);
        bar->addWidget(btnViewLog);
        bar->addStretch(1);
        l->addWidget(lblDoneText);
        l->addWidget(memoSummary, 1);
        l->addLayout(bar);
        tbpSitemapAssistant->addWidget(page);
        connect(btnViewLog, &QPushButton::clicked, this, [this] {
            showFile(this, text(TextId::txtViewLOGEditor), m_result.logFileName, -1);
            SetLanguage(ApplicationSettings ? int(ApplicationSettings->FCurrentLanguageID) : int(lIdEnglish));
        });
        connect(btnViewSitemap, &QPushButton::clicked, this, [this] {
            showFile(this, text(TextId::txtViewSitemapEditor), m_result.sitemapFileName, int(m_options.mode));
            SetLanguage(ApplicationSettings ? int(ApplicationSettings->FCurrentLanguageID) : int(lIdEnglish));
        });
        connect(btnViewSitemapInBrwoser, &QPushButton::clicked, this, [this] {
            m_result.sitemapFileName = m_result.files.value(0);
            QDesktopServices::openUrl(QUrl::fromLocalFile(m_result.sitemapFileName));
        });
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
    btnHelp->setEnabled(false);   // no help address is configured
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
    connect(btnNext, &QPushButton::clicked, this, &TfrmSitemapCreationAssistant::onNext);
    connect(btnBack, &QPushButton::clicked, this, &TfrmSitemapCreationAssistant::onBack);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmSitemapCreationAssistant::onCancel);

    // Selection commands, as context menus of the lists.
    for (const SelectionCommand &c : kCommands) {
        auto *a = new QAction(this);
        a->setObjectName(QString::fromLatin1(c.name));
        connect(a, &QAction::triggered, this, [this, &c] { applyToList(c.urlList, c.needle, c.effect); });
        m_actions << a;
    }
    auto addMenu = [this](QWidget *list, bool urls) {
        int n = 0;
        for (int i = 0; i < int(std::size(kCommands)); ++i) {
            if (kCommands[i].urlList != urls)
                continue;
            if (n++ == 3) {
                auto *sep = new QAction(list);
                sep->setSeparator(true);
                list->addAction(sep);
            }
            list->addAction(m_actions[i]);
        }
    };
    addMenu(lvURLSelection, true);
    for (QListWidget *l : {lvTextMIMETypes, lvXMLMimeTypes, lvHTMLMimeTypes, lvImageSitemapMimeTypes})
        addMenu(l, false);
}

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

QAction *TfrmSitemapCreationAssistant::selectionAction(const QString &name) const
{
    for (QAction *a : m_actions)
        if (a->objectName() == name)
            return a;
    return nullptr;
}

void TfrmSitemapCreationAssistant::applyToList(bool urlList, const char *needle, int effect)
{
    auto apply = [&](auto state, auto set, const QString &tested) {
        if (needle && !MimeKindMatches(tested, needle))
            return;
        const bool checked = state() == Qt::Checked;
        const bool want = effect == Check ? true : effect == Uncheck ? false : !checked;
        set(want ? Qt::Checked : Qt::Unchecked);
    };
    if (urlList) {
        lvURLSelection->setUpdatesEnabled(false);
        for (int i = 0; i < lvURLSelection->topLevelItemCount(); ++i) {
            QTreeWidgetItem *item = lvURLSelection->topLevelItem(i);
            apply([item] { return item->checkState(0); }, [item](Qt::CheckState s) { item->setCheckState(0, s); },
                  item->text(1));
        }
        lvURLSelection->setUpdatesEnabled(true);
        return;
    }
    QListWidget *list = activeMimeList();
    if (!list)
        return;
    list->setUpdatesEnabled(false);
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem *item = list->item(i);
        apply([item] { return item->checkState(); }, [item](Qt::CheckState s) { item->setCheckState(s); },
              item->text());
    }
    list->setUpdatesEnabled(true);
}

int TfrmSitemapCreationAssistant::currentPage() const
{
    return tbpSitemapAssistant->currentIndex();
}

void TfrmSitemapCreationAssistant::SetWorkMode(TSitemapCreationAssistantWorkMode mode)
{
    if (mode >= smwmXML && mode <= smwmNews) {
        m_options.mode = mode;
        goToPage(pOptions);
        tbpSitemapSettings->setCurrentIndex(optionsPageOf(mode));
    }
    updateButtons();
}

void TfrmSitemapCreationAssistant::chooseType(TSitemapCreationAssistantWorkMode mode)
{
    m_options.mode = mode;
    tbpSitemapSettings->setCurrentIndex(optionsPageOf(mode));
    goToPage(pOptions);
}

void TfrmSitemapCreationAssistant::SetLanguage(int languageId)
{
    const TLanguageID language = languageId == lIdGerman ? lIdGerman : lIdEnglish;
    if (ApplicationSettings)
        ApplicationSettings->FCurrentLanguageID = language;
    btnGerman->setChecked(language == lIdGerman);
    btnEnglish->setChecked(language == lIdEnglish);
    ApplyLanguageTexts(language);

    setWindowTitle(text(TextId::txtSitemapAssistant));
    lvURLSelection->setHeaderLabels({text(TextId::txtURL_2), text(TextId::txtMIMEType_2), text(TextId::txtHTTPStatus_2),
                                     text(TextId::txtCount_2)});
    lblSitemapAssistantIntroText->setText(text(TextId::txtThisDialogWillGuideYouThruTheSitemapCrea));
    const TextId nav[] = {TextId::txtWelcome_4, TextId::txtType_3, TextId::txtOptions, TextId::txtProgress_4,
                          TextId::txtURLList, TextId::txtSummary_3, TextId::txtProgress_4, TextId::txtDone};
    for (int i = 0; i < 8; ++i)
        navLabels[i]->setText(text(nav[i]));
    navLabels[pURLListProgress]->setText(text(TextId::txtProgress_4) + QStringLiteral("\n(") + text(TextId::txtURLList)
                                         + QLatin1Char(')'));
    navLabels[pProgress]->setText(text(TextId::txtProgress_4) + QStringLiteral("\n(") + text(TextId::txtSitemap_3)
                                  + QLatin1Char(')'));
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
    for (int i = 0; i < m_actions.size(); ++i)
        m_actions[i]->setText(text(kCommands[i].caption));
    const int page = currentPage();
    lblTitle->setText(text(kTitles[page][0]));
    lblSubTitle->setText(text(kTitles[page][1]));
    btnNext->setText(text(TextId::txtNext));
    btnBack->setText(text(TextId::txtBack));
    const int freq = cbChangeFreq->currentIndex();
    cbChangeFreq->clear();
    for (TextId id : kChangeFreqTexts)
        cbChangeFreq->addItem(text(id));
    cbChangeFreq->setCurrentIndex(freq);
    updateButtons();
}

void TfrmSitemapCreationAssistant::goToPage(int page)
{
    tbpSitemapAssistant->setCurrentIndex(page);
    pHeader->setVisible(page > pWelcome && page < pDone);
    for (int i = 0; i < 8; ++i) {
        navMarkers[i]->setStyleSheet(i == page ? QStringLiteral("background-color: #ff7200;")
                                               : QStringLiteral("background-color: #ffffff;"));
        QFont f = navLabels[i]->font();
        f.setBold(i == page);
        navLabels[i]->setFont(f);
    }
    lblTitle->setText(text(kTitles[page][0]));
    lblSubTitle->setText(text(kTitles[page][1]));
    updateButtons();
    if (page == pProcessSUmmary)
        fillSummary();
    emit pageChanged(page);
    if (page == pURLListProgress)
        startUrlList();
    else if (page == pProgress)
        startRun();
}

void TfrmSitemapCreationAssistant::updateButtons()
{
    const int page = currentPage();
    btnBack->setVisible(page == pType || page == pOptions);
    btnNext->setVisible(page == pWelcome || page == pOptions || page == pURLList || page == pProcessSUmmary);
    btnCancel->setText(text(page == pDone ? TextId::txtClose : TextId::txtCancel));
}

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

void TfrmSitemapCreationAssistant::onNext()
{
    switch (currentPage()) {
    case pWelcome: goToPage(pType); break;
    case pOptions:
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

void TfrmSitemapCreationAssistant::onBack()
{
    if (currentPage() == pType)
        goToPage(pWelcome);
    else if (currentPage() == pOptions)
        goToPage(pType);
}

bool TfrmSitemapCreationAssistant::askCancel()
{
    if (!confirm(this, text(TextId::txtThereIsASitemapCreationProcessActive) + QStringLiteral("\n")
                           + text(TextId::txtDoYouWantToCancelTheActiveSitemapCreatio)))
        return false;
    m_job.cancel();
    for (QLabel *l : {lblCurrentProcess, lblCurrentSitemapProcess, lblCurrentURLListProcess,
                      lblCurrentURLListProcessTitle, lblCurrentSitemapURLListProcess})
        l->setText(text(TextId::txtCancelling));
    return true;
}

void TfrmSitemapCreationAssistant::onCancel()
{
    if (Working()) {
        // The window closes when the job has stopped; its files are complete by then.
        if (askCancel())
            m_closeWhenDone = true;
        return;
    }
    m_closing = true;
    QDialog::reject();
}

void TfrmSitemapCreationAssistant::reject()
{
    onCancel();
}

void TfrmSitemapCreationAssistant::closeEvent(QCloseEvent *event)
{
    if (m_closing) {
        event->accept();
        return;
    }
    if (Working()) {
        // The close box lets the work end as it would, then the window closes.
        m_closeWhenDone = true;
        event->ignore();
        return;
    }
    event->accept();
}

void TfrmSitemapCreationAssistant::startUrlList()
{
    btnNext->setEnabled(false);
    btnBack->setEnabled(false);
    lblCurrentURLListProcessTitle->setText(text(TextId::txtBuildingURLList));
    lblCurrentURLListProcess->setText(text(TextId::txtPreparing));
    pbCurrentURLListProcess->setValue(0);
    const bool image = m_options.mode == smwmImage;
    if (!image && lvURLSelection->columnCount() > 3) {
        lvURLSelection->setColumnWidth(0, lvURLSelection->columnWidth(0) + lvURLSelection->columnWidth(3));
        lvURLSelection->setColumnCount(3);
    }
    QListWidget *list = mimeList(m_options.mode);
    m_job.startBuildList(m_input.database, m_input.connection, m_options.mode,
                         list && !image ? checkedRows(list) : QStringList());
}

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
    if (m_closeWhenDone) {
        m_closing = true;
        QDialog::reject();
    }
}

void TfrmSitemapCreationAssistant::fillSummary()
{
    Label1->setText(text(TextId::txtProjectUrl) + QStringLiteral(": ") + m_input.startURL);
    Label6->setText(text(TextId::txtDatabaseFile) + QStringLiteral(": ") + m_input.database);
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
    case Stage::UpdatingDatabase:
        if (!m_job.isCancelled())
            lblCurrentProcess->setText(texts::formatText(TextId::txtUpdatingDDatasets, {maximum}));
        set(pbCurrentSitemapProcess, lblCurrentSitemapProcess);
        break;
    }
}

void TfrmSitemapCreationAssistant::onFinished(const SitemapRunResult &result)
{
    m_result = result;
    memoSummary->setPlainText(result.logText);
    btnViewLog->setEnabled(true);
    btnViewSitemap->setEnabled(true);
    goToPage(pDone);
    if (m_closeWhenDone) {
        m_closing = true;
        QDialog::reject();
    }
}

void TfrmSitemapCreationAssistant::onFailed(const QString &message)
{
    // The work ended early: say why, show it on the done page, and offer nothing to view.
    error(this, message);
    memoSummary->setPlainText(message);
    btnViewLog->setEnabled(false);
    btnViewSitemap->setEnabled(false);
    btnViewSitemapInBrwoser->setVisible(false);
    btnNext->setEnabled(true);
    btnBack->setEnabled(true);
    goToPage(pDone);
    if (m_closeWhenDone) {
        m_closing = true;
        QDialog::reject();
    }
}

} // namespace ovl::sitemaps
