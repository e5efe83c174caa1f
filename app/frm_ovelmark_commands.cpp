// The main window's command set: one QAction per named command, the ribbon pages as
// tool bars, the drop-down and context menus, and the caption of each from the text
// table.
// The text table first: its declarations name the global TLanguageID, which the
// settings' own TLanguageID would otherwise hide inside namespace ovl.
#include "texts/texts.h"

#include "app/frm_ovelmark.h"
#include "settings/global_routines.h"

#include <QAction>
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

namespace ovl {
namespace {

// Every named command of the window, in the order of the ribbon pages, then the
// menus, then the commands no control shows.
const char *const kActionNames[] = {
    // pStart
    "acGetSiteStructure", "acStopProcessing", "acReanalyseDummy", "acCloseDB", "acAnalysisWIzzard",
    "acLOGDummy", "acLoadAnalyseDB", "acAnalyserSettings",
    // pAnalysis
    "acSwitchToDashboard", "acSwitchToToDoList", "acShowLinkItemData", "acOpenResultDBFolder", "acEmptyDBFolder",
    // pAdvAnalysis
    "acExportTableDummy", "acPrintTableDummy", "acCopyTableToClipboard", "acTableViewDummy", "acOpenExportFolder",
    "acEmptyExportFolder",
    // pReports
    "acGenerateURLReport", "acGenerateAnalysisReport", "acReportProfileManager", "acAnalysisReportGenerate",
    // pAdvReports
    "acOpenReportFolder", "acEmptyReportsFolder", "acExportReport", "acPrintReport", "acEMailReport", "acLoadReport",
    "acSaveReport",
    // pDownloader
    "acSaveImagesToFolder", "acTextDownloader", "acContentDownloader", "acFileDownloader", "acOpenDownloadFolder",
    "acEmptyDownloadFolder",
    // pSitemap
    "acGenerateXMLSitemap", "acGenerateHTMLSitemap", "acGenerateVideoSitemap", "acGenerateImageSitemap",
    "acGenerateNewsSitemap", "acGenerateTXTSitemap", "acSitemapCreationWizard", "acViewSitemapInEditor",
    "acOpenSitemapFolder", "acEmptySitemapFolder",
    // pPinger
    "acShowPingServerList", "acShowPingServerProfileManager", "acPingURLShowingServerList",
    "acPingURLSelectedServers", "acPingURLAllServer", "acPingURLAssistant", "acShowPingSettings",
    // pHelpExtras
    "acShowWebSite", "acShowProductWebsite", "acShowHelpWebsite", "acLaunchHelp", "acTwitterSite", "acFBSite",
    "acGooglePlusSite", "acEMailContact", "acErrorReportForm", "acContactForm", "acFeatureRequestForm",
    "acLaunchUpdateManager", "acCheckForUpdates", "acLaunchBugTracker",
    // pDetailsViewMenu
    "acBackToMainView", "acShowEditSourceCode", "acOpenInBrowserDummy", "acPingURLDummy", "acSaveImageAsDetailView",
    // menus
    "acViewLOGFile", "acOpenLOGFolder", "acEmptyLOGFolder",
    "acExportToXLS", "acExportToCSV", "acExportToXML", "acExportToJSON", "acExportToASCII", "acExportToPDF",
    "acExportToDoc", "acExportToHTML", "acHTMLExportSettings",
    "acPrintTable", "acPrintTablePreview", "acPrintTableSettings",
    "acAutoFitColumns", "acAutoSizeColumns", "acFitColumnsToWidth",
    "acReportXLSExport", "acReportXLSXExport", "acReportCSVExport", "acReportXMLExport", "acReportSimpleTXTExport",
    "acReportRTFExport", "acReportDOCExport", "acReportODTExport", "acReportODSExport", "acReportPDFExport",
    "acReportHTMLExportDummy", "acReportPPTXExport", "acReportSVGExport", "acReportBMPExport", "acReportGIFExport",
    "acReportTIFFExport", "acReportJPEGExport", "acReportExportSettings",
    "acReportHTMLExport", "acReportHTML4Export", "acReportHTML5Export",
    "acSourceFromDB", "acSourceFromWeb", "acCompareSources",
    "acOpenInDefaultBrowser", "acOpenInAllBrowsers",
    // no control shows these
    "acCloseApp", "acPrintAnalysisReport", "acAnalysisReportDummy", "acURLPinger", "acAnalysisProfileManager",
    "acSitemapOptions", "acCreateToDoList", "acPrinterSetup",
};

// Sentinel for a binding row that has no tooltip text. SetLanguage compares `int(b.hint)` against
// this value, so no real TextId may use -1.
constexpr int kNoHintValue = -1;
// Casts the sentinel to TextId so the rows of the included binding table can write kNoHint in
// their hint slot, where a TextId is expected.
#define kNoHint static_cast<TextId>(kNoHintValue)

// One row of the caption table. SetLanguage first treats the name as a command and looks it up
// with action(). Failing that, it looks for a child widget of that object name, which is how
// ribbon pages get their tab text.
struct CaptionBinding
{
    // Must equal an action's object name or a ribbon page's object name. A name matching neither
    // is skipped silently by SetLanguage.
    const char *name;
    // May point at a text missing in the current language. uiText then tries English, and
    // fallbackCaption is used if that is empty too.
    TextId caption;
    TextId hint;
};

// The rows come from the included file. SetLanguage applies them in this order, so a later row
// with the same name overwrites an earlier one's caption.
const CaptionBinding kCaptionBindings[] = {
#include "app/caption_bindings.inc"
};

// A readable caption for a command the text table has no caption for at all.
QString fallbackCaption(const QString &name)
{
    // Strips the "ac" prefix, or else only the first character (the "p" of page names), then
    // deletes every "Dummy". For example, "acReanalyseDummy" becomes "Reanalyse".
    QString words = name.mid(name.startsWith(QLatin1String("ac")) ? 2 : 1);
    words.remove(QLatin1String("Dummy"));
    QString out;
    // A space goes only where a capital follows a lower-case letter. "AnalysisWIzzard" becomes
    // "Analysis WIzzard", and "OpenLOGFolder" becomes "Open LOGFolder", because the F follows a
    // capital G.
    for (int i = 0; i < words.size(); ++i) {
        if (i > 0 && words[i].isUpper() && words[i - 1].isLower())
            out += QLatin1Char(' ');
        out += words[i];
    }
    return out;
}

} // namespace

// Current-language text first, English second. The result is empty only when both are empty, and
// SetLanguage then falls back to the name-derived caption. The English id is the global one, as
// the include order above arranges.
QString uiText(TextId id)
{
    const QString &current = texts::text(id);
    return current.isEmpty() ? texts::textIn(::lIdEnglish, id) : current;
}

// Each command starts with a caption derived from its name, so menus and buttons read sensibly
// before the first SetLanguage call. The window is the parent, so the action lives as long as the
// window.
QAction *TfrmOvelmark::addAction(const QString &name)
{
    auto *a = new QAction(fallbackCaption(name), this);
    a->setObjectName(name);
    m_actions.insert(name, a);
    return a;
}

// Returns null for a name never passed to addAction. Several callers in this file dereference the
// result directly, so any name used there must appear in kActionNames.
QAction *TfrmOvelmark::action(const QString &name) const
{
    return m_actions.value(name, nullptr);
}

QMenu *TfrmOvelmark::menu(const QString &name) const
{
    return m_menus.value(name, nullptr);
}

// Every item except "-" must already be a created action. An unknown name would pass null to
// addAction, so createActions builds all actions before any menu. One action may sit in several
// menus and stays one command.
QMenu *TfrmOvelmark::createMenu(const QString &name, const QStringList &items)
{
    auto *m = new QMenu(this);
    m->setObjectName(name);
    for (const QString &item : items) {
        if (item == QLatin1String("-"))
            m->addSeparator();
        else
            m->addAction(action(item));
    }
    m_menus.insert(name, m);
    return m;
}

// Order matters: the actions first, then the menus that list them, then the browser items, then
// the signal connections. createRibbon looks up both actions and menus by name, so it relies on
// this having run.
void TfrmOvelmark::createActions()
{
    // Creates every command once, including those no button or menu shows, so action() finds any
    // name used elsewhere.
    for (const char *name : kActionNames)
        addAction(QString::fromLatin1(name));

    const QString sep = QStringLiteral("-");
    createMenu(QStringLiteral("LOGPopUp"), {"acViewLOGFile", "acOpenLOGFolder", "acEmptyLOGFolder"});
    createMenu(QStringLiteral("TableExportPopup"),
               {"acExportToXLS", "acExportToCSV", "acExportToXML", "acExportToJSON", "acExportToASCII",
                "acExportToPDF", "acExportToDoc", "acExportToHTML", sep, "acHTMLExportSettings"});
    createMenu(QStringLiteral("TablePrintPopUp"), {"acPrintTable", "acPrintTablePreview", sep, "acPrintTableSettings"});
    createMenu(QStringLiteral("TableViewSizePopUp"), {"acAutoFitColumns", "acAutoSizeColumns", "acFitColumnsToWidth"});
    // The HTML entry of the export menu opens the three HTML layouts.
    action(QStringLiteral("acReportHTMLExportDummy"))
        ->setMenu(createMenu(QStringLiteral("ReportHTMLExportPopUp"),
                             {"acReportHTMLExport", "acReportHTML4Export", "acReportHTML5Export"}));
    // Built after the HTML submenu was attached to acReportHTMLExportDummy, so that entry appears
    // here as a submenu holding the three HTML layouts.
    createMenu(QStringLiteral("ReportExportPopUp"),
               {"acReportXLSExport", "acReportXLSXExport", "acReportCSVExport", "acReportXMLExport",
                "acReportSimpleTXTExport", "acReportRTFExport", "acReportDOCExport", "acReportODTExport",
                "acReportODSExport", "acReportPDFExport", "acReportHTMLExportDummy", "acReportPPTXExport",
                "acReportSVGExport", "acReportBMPExport", "acReportGIFExport", "acReportTIFFExport",
                "acReportJPEGExport", sep, "acReportExportSettings"});
    createMenu(QStringLiteral("PrintReportPopUp"), {"acPrintReport"});
    createMenu(QStringLiteral("ViewSourcePopUp"), {"acSourceFromDB", "acSourceFromWeb", sep, "acCompareSources"});
    // The trailing separator divides the two fixed entries from the per-browser items appended
    // further down.
    createMenu(QStringLiteral("OpenInBrowserPopUp"), {"acOpenInDefaultBrowser", "acOpenInAllBrowsers", sep});
    createMenu(QStringLiteral("PingURLPopUp"),
               {"acPingURLAssistant", sep, "acPingURLAllServer", "acPingURLShowingServerList",
                "acPingURLSelectedServers", sep, "acShowPingServerList", "acShowPingServerProfileManager", sep,
                "acShowPingSettings"});
    createMenu(QStringLiteral("ResultViewPopUp"), {"acShowLinkItemData", sep, "acGenerateURLReport"});
    // Also ends with a separator, after which the browser submenu is added.
    QMenu *av2 = createMenu(QStringLiteral("AV2PopUp"),
                            {"acShowLinkItemData", sep, "acGenerateURLReport", "acAnalysisReportGenerate", sep,
                             "acPingURLDummy", sep, "acShowEditSourceCode", sep});
    // The browser submenu of the grid's context menu receives one item per browser.
    auto *browsers = new QMenu(this);
    browsers->setObjectName(QStringLiteral("AV2OpenInBrowserMenu"));
    // Copies the current caption of acOpenInBrowserDummy, which here is still the name-derived
    // one. The copy is not linked to the action, so SetLanguage repeats it after every language
    // change.
    browsers->menuAction()->setText(action(QStringLiteral("acOpenInBrowserDummy"))->text());
    av2->addMenu(browsers);
    // Registered by hand because it is not made by createMenu, so that menu() and SetLanguage can
    // find it.
    m_menus.insert(browsers->objectName(), browsers);
    createMenu(QStringLiteral("DetailViewPopUp"), {"acSaveImageAsDetailView"});

    // Browser items, in list order, under both browser menus.
    for (int i = 0; i < int(InstalledBrowsers.size()); ++i) {
        for (QMenu *m : {browsers, menu(QStringLiteral("OpenInBrowserPopUp"))}) {
            QAction *item = m->addAction(InstalledBrowsers[size_t(i)].BrowserName);
            item->setData(i);
            // OpenInBrowserMenuItemClick is connected with the folder commands.
        }
    }
    // "Open in all browsers" is only useful with two or more browsers. With zero or one it stays
    // disabled.
    action(QStringLiteral("acOpenInAllBrowsers"))->setEnabled(InstalledBrowsers.size() >= 2);

    // What the commands of this window do; the others hang here as their tools arrive.
    connect(action(QStringLiteral("acGetSiteStructure")), &QAction::triggered, this,
            [this] { acGetSiteStructureExecute(); });
    connect(action(QStringLiteral("acStopProcessing")), &QAction::triggered, this,
            [this] { acStopProcessingExecute(); });
    connect(action(QStringLiteral("acCloseDB")), &QAction::triggered, this, [this] { acCloseDBExecute(); });
    connect(action(QStringLiteral("acCloseApp")), &QAction::triggered, this, [this] { acCloseAppExecute(); });
    // The remaining commands are connected in grouped helpers. All of them run after the actions
    // exist, because each action() lookup needs the command already created.
    connectStoredCrawlCommands();
    connectFolderCommands();
    connectTableCommands();
    connectUpdateCommands();
    connectSettingsCommands();
    connectReportProfileCommands();
    // Constructed only after every action exists, and handed the whole window, from which its
    // connectCommands can reach the commands.
    m_toolLaunchers = std::make_unique<ToolLaunchers>(*this);
    m_toolLaunchers->connectCommands();
}

// Puts a tool bar inside the page with a trailing stretch, so the buttons stay left-aligned. The
// bar is named after the page plus "ToolBar", and the page is added as a tab with the given title,
// which SetLanguage may later replace.
QToolBar *TfrmOvelmark::ribbonPage(QWidget *page, const QString &title)
{
    auto *layout = new QHBoxLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);
    auto *bar = new QToolBar(page);
    bar->setObjectName(page->objectName() + QStringLiteral("ToolBar"));
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    layout->addWidget(bar);
    layout->addStretch(1);
    tbpMainPager->addTab(page, title);
    return bar;
}

// The default action supplies the button's text, icon, enabled state and click. With a drop-down,
// the main part still triggers the action and only the arrow opens the menu. The holder action
// returned by addWidget is stored, because a widget inside a QToolBar is shown or hidden through
// that action.
QToolButton *TfrmOvelmark::toolButton(QToolBar *bar, const QString &actionName, const QString &buttonName,
                                      QMenu *dropDown)
{
    auto *b = new QToolButton(bar);
    b->setDefaultAction(action(actionName));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // An empty name leaves the object name unset; most ribbon buttons are never looked up by name.
    if (!buttonName.isEmpty())
        b->setObjectName(buttonName);
    if (dropDown) {
        b->setMenu(dropDown);
        b->setPopupMode(QToolButton::MenuButtonPopup);
    }
    QAction *holder = bar->addWidget(b);
    m_buttonHolders.insert(b, holder);
    return b;
}

// A button not made by toolButton has no holder and is ignored.
void TfrmOvelmark::setButtonShown(QToolButton *button, bool shown)
{
    if (QAction *holder = m_buttonHolders.value(button, nullptr))
        holder->setVisible(shown);
}

// False for a button unknown to toolButton. Otherwise it reports the holder's visibility flag, not
// whether the page showing it is the current tab.
bool TfrmOvelmark::isButtonShown(QToolButton *button) const
{
    QAction *holder = m_buttonHolders.value(button, nullptr);
    return holder && holder->isVisible();
}

// Depends on createActions having built all commands and menus. Every button looks up its action
// and drop-down by name.
void TfrmOvelmark::createRibbon()
{
    tbpMainPager = new QTabWidget(this);
    tbpMainPager->setObjectName(QStringLiteral("tbpMainPager"));
    tbpMainPager->setDocumentMode(true);
    // Creates the page into the member pointer passed by reference and names it. It uses the name
    // without its first character as the provisional tab title, so "pStart" becomes "Start".
    auto page = [this](QWidget *&p, const char *name) {
        p = new QWidget;
        p->setObjectName(QString::fromLatin1(name));
        return ribbonPage(p, QString::fromLatin1(name).mid(1));
    };
    // "|" adds a separator. Any other string becomes a button for that command, with no object
    // name and no drop-down.
    auto plain = [this](QToolBar *bar, std::initializer_list<const char *> names) {
        for (const char *n : names) {
            if (n[0] == '|')
                bar->addSeparator();
            else
                toolButton(bar, QString::fromLatin1(n));
        }
    };

    // pStart: start button, address box, stop, re-analyse, close; wizard; log; open; settings.
    QToolBar *bar = page(pStart, "pStart");
    // The four start-page buttons are kept in members so other code can reach them, for example
    // through setButtonShown.
    btnStart = toolButton(bar, QStringLiteral("acGetSiteStructure"), QStringLiteral("btnStart"));
    auto *urlBox = new QWidget(bar);
    auto *urlLayout = new QVBoxLayout(urlBox);
    urlLayout->setContentsMargins(4, 0, 4, 0);
    lblURLCombo = new QLabel(urlBox);
    lblURLCombo->setObjectName(QStringLiteral("lblURLCombo"));
    cbURL = new QComboBox(urlBox);
    cbURL->setObjectName(QStringLiteral("cbURL"));
    cbURL->setEditable(true);
    // Typed addresses are not added to the list by the box itself.
    cbURL->setInsertPolicy(QComboBox::NoInsert);
    // The address box is grouped with its caption label in a small vertical layout, so the label
    // sits above the box inside the tool bar.
    cbURL->setMinimumWidth(420);
    urlLayout->addWidget(lblURLCombo);
    urlLayout->addWidget(cbURL);
    bar->addWidget(urlBox);
    btnStop = toolButton(bar, QStringLiteral("acStopProcessing"), QStringLiteral("btnStop"));
    btnReanalyse = toolButton(bar, QStringLiteral("acReanalyseDummy"), QStringLiteral("btnReanalyse"));
    btnCloseDB = toolButton(bar, QStringLiteral("acCloseDB"), QStringLiteral("btnCloseDB"));
    bar->addSeparator();
    plain(bar, {"acAnalysisWIzzard", "|"});
    // The LOG entry opens the log menu from its arrow. Its own click triggers acLOGDummy.
    toolButton(bar, QStringLiteral("acLOGDummy"), {}, menu(QStringLiteral("LOGPopUp")));
    plain(bar, {"|", "acLoadAnalyseDB", "|", "acAnalyserSettings"});

    bar = page(pAnalysis, "pAnalysis");
    // acLoadAnalyseDB also has a button on pStart. Both buttons share the one action, and with it
    // its enabled state.
    plain(bar, {"acSwitchToDashboard", "acSwitchToToDoList", "|", "acShowLinkItemData", "|", "acLoadAnalyseDB",
                "acOpenResultDBFolder", "acEmptyDBFolder"});

    bar = page(pAdvAnalysis, "pAdvAnalysis");
    toolButton(bar, QStringLiteral("acExportTableDummy"), {}, menu(QStringLiteral("TableExportPopup")));
    toolButton(bar, QStringLiteral("acPrintTableDummy"), {}, menu(QStringLiteral("TablePrintPopUp")));
    plain(bar, {"acCopyTableToClipboard", "|"});
    toolButton(bar, QStringLiteral("acTableViewDummy"), {}, menu(QStringLiteral("TableViewSizePopUp")));
    plain(bar, {"|", "acOpenExportFolder", "acEmptyExportFolder"});

    bar = page(pReports, "pReports");
    plain(bar, {"acGenerateURLReport", "acGenerateAnalysisReport", "acReportProfileManager"});
    lblReportTemplateCombo = new QLabel(bar);
    lblReportTemplateCombo->setObjectName(QStringLiteral("lblReportTemplateCombo"));
    bar->addWidget(lblReportTemplateCombo);
    cbReportTemplate = new QComboBox(bar);
    cbReportTemplate->setObjectName(QStringLiteral("cbReportTemplate"));
    cbReportTemplate->setMinimumWidth(220);
    bar->addWidget(cbReportTemplate);
    plain(bar, {"acAnalysisReportGenerate"});

    bar = page(pAdvReports, "pAdvReports");
    plain(bar, {"acOpenReportFolder", "acEmptyReportsFolder"});
    toolButton(bar, QStringLiteral("acExportReport"), {}, menu(QStringLiteral("ReportExportPopUp")));
    toolButton(bar, QStringLiteral("acPrintReport"), {}, menu(QStringLiteral("PrintReportPopUp")));
    plain(bar, {"acEMailReport", "acLoadReport", "acSaveReport"});
    lblZoomMode = new QLabel(bar);
    lblZoomMode->setObjectName(QStringLiteral("lblZoomMode"));
    bar->addWidget(lblZoomMode);
    cbZoomMode = new QComboBox(bar);
    cbZoomMode->setObjectName(QStringLiteral("cbZoomMode"));
    // Four empty entries hold the places that SetLanguage names by index 0 to 3. The count must
    // stay in step with those four setItemText calls.
    cbZoomMode->addItems({QString(), QString(), QString(), QString()});
    bar->addWidget(cbZoomMode);

    bar = page(pDownloader, "pDownloader");
    plain(bar, {"acSaveImagesToFolder", "acTextDownloader", "acContentDownloader", "acFileDownloader",
                "acOpenDownloadFolder", "acEmptyDownloadFolder"});

    bar = page(pSitemap, "pSitemap");
    plain(bar, {"acGenerateXMLSitemap", "acGenerateHTMLSitemap", "acGenerateVideoSitemap", "acGenerateImageSitemap",
                "acGenerateNewsSitemap", "acGenerateTXTSitemap", "acSitemapCreationWizard", "acViewSitemapInEditor",
                "acOpenSitemapFolder", "acEmptySitemapFolder"});

    bar = page(pPinger, "pPinger");
    plain(bar, {"acShowPingServerList", "acShowPingServerProfileManager", "acPingURLShowingServerList",
                "acPingURLSelectedServers", "acPingURLAllServer", "acPingURLAssistant", "acShowPingSettings"});

    bar = page(pHelpExtras, "pHelpExtras");
    plain(bar, {"acShowWebSite", "acShowProductWebsite", "acShowHelpWebsite", "acLaunchHelp", "acTwitterSite",
                "acFBSite", "acGooglePlusSite", "acEMailContact", "acErrorReportForm", "acContactForm",
                "acFeatureRequestForm", "acLaunchUpdateManager", "acCheckForUpdates", "acLaunchBugTracker"});

    bar = page(pDetailsViewMenu, "pDetailsViewMenu");
    plain(bar, {"acBackToMainView"});
    toolButton(bar, QStringLiteral("acShowEditSourceCode"), {}, menu(QStringLiteral("ViewSourcePopUp")));
    toolButton(bar, QStringLiteral("acOpenInBrowserDummy"), {}, menu(QStringLiteral("OpenInBrowserPopUp")));
    toolButton(bar, QStringLiteral("acPingURLDummy"), {}, menu(QStringLiteral("PingURLPopUp")));
    plain(bar, {"acSaveImageAsDetailView"});

    // Repeats the report controls of pReports with a second label and template box. SetLanguage
    // and the style loop treat the second box separately.
    bar = page(pDetailsViewExtras, "pDetailsViewExtras");
    plain(bar, {"acAnalysisReportGenerate"});
    lblReportTemplateCombo2 = new QLabel(bar);
    lblReportTemplateCombo2->setObjectName(QStringLiteral("lblReportTemplateCombo2"));
    bar->addWidget(lblReportTemplateCombo2);
    cbReportTemplate2 = new QComboBox(bar);
    cbReportTemplate2->setObjectName(QStringLiteral("cbReportTemplate2"));
    cbReportTemplate2->setMinimumWidth(220);
    bar->addWidget(cbReportTemplate2);
    plain(bar, {"acReportProfileManager", "acGenerateURLReport"});
    // The URL report is exported and printed from here, where its preview is.
    toolButton(bar, QStringLiteral("acExportReport"), {}, menu(QStringLiteral("ReportExportPopUp")));
    toolButton(bar, QStringLiteral("acPrintReport"), {}, menu(QStringLiteral("PrintReportPopUp")));
    plain(bar, {"acBackToMainView"});

    // The language buttons of the quick-access bar.
    auto *corner = new QWidget(tbpMainPager);
    auto *cornerLayout = new QHBoxLayout(corner);
    cornerLayout->setContentsMargins(0, 0, 4, 0);
    // Checkable, so the pair shows the active language. SetLanguage sets both check states and
    // leaves them alone for any other language id.
    btnGerman = new QToolButton(corner);
    btnGerman->setObjectName(QStringLiteral("btnGerman"));
    btnGerman->setText(QStringLiteral("DE"));
    btnGerman->setCheckable(true);
    btnEnglish = new QToolButton(corner);
    btnEnglish->setObjectName(QStringLiteral("btnEnglish"));
    btnEnglish->setText(QStringLiteral("EN"));
    btnEnglish->setCheckable(true);
    cornerLayout->addWidget(btnGerman);
    cornerLayout->addWidget(btnEnglish);
    btnMainPagerHelp = new QToolButton(corner);
    btnMainPagerHelp->setObjectName(QStringLiteral("btnMainPagerHelp"));
    btnMainPagerHelp->setText(QStringLiteral("?"));
    cornerLayout->addWidget(btnMainPagerHelp);
    // The language and help buttons sit in the tab bar's top-right corner rather than on any page.
    tbpMainPager->setCornerWidget(corner, Qt::TopRightCorner);
    connect(btnMainPagerHelp, &QToolButton::clicked, this, [this] { tbpMainPagerHelpClick(); });

    // The three boxes in the program's colours: a dark grey border, an orange button.
    for (QComboBox *box : {cbURL, cbReportTemplate, cbReportTemplate2})
        box->setStyleSheet(QStringLiteral(
            "QComboBox { border: 1px solid #434343; padding: 2px 4px; } "
            "QComboBox:hover { border-color: #434343; } "
            "QComboBox::drop-down { background: #FF7200; border-left: 1px solid #434343; width: 18px; } "
            "QComboBox::drop-down:hover, QComboBox::drop-down:pressed, QComboBox::drop-down:on "
            "{ background: #FF7200; } "
            "QComboBox::down-arrow { width: 8px; height: 8px; }"));
    connect(btnGerman, &QToolButton::clicked, this, [this] {
        // While a view is being built the click does nothing, so neither the setting nor the view
        // marker changes.
        if (viewBusy())
            return;
        // The setting object may be absent; only then is the stored language left unset, and the
        // switch still happens.
        if (ApplicationSettings)
            ApplicationSettings->FCurrentLanguageID = lIdGerman;
        m_viewsLanguage = -1; // the user's switch builds the open view again, also in the same language
        SetLanguage(lIdGerman);
    });
    connect(btnEnglish, &QToolButton::clicked, this, [this] {
        if (viewBusy())
            return;
        if (ApplicationSettings)
            ApplicationSettings->FCurrentLanguageID = lIdEnglish;
        m_viewsLanguage = -1; // the user's switch builds the open view again, also in the same language
        SetLanguage(lIdEnglish);
    });

    // Each edit of the address text re-evaluates the buttons, for example the start button's
    // state.
    connect(cbURL, &QComboBox::editTextChanged, this, [this] { UpdateButtons(); });
    // Installed on both the box and its line edit, since typing in an editable combo box goes to
    // the line edit. The line edit exists because the box was made editable above.
    cbURL->installEventFilter(this);
    if (cbURL->lineEdit())
        cbURL->lineEdit()->installEventFilter(this);
}

// Switches every caption, tooltip and tab text to one language. It dereferences the status labels
// and combo boxes without a check, so createRibbon and the creation of those labels must come
// before the first call.
void TfrmOvelmark::SetLanguage(TLanguageID LanguageID)
{
    // The switch rebuilds the view on screen: never inside a view being built.
    if (viewBusy())
        return;
    if (ApplicationSettings)
        ApplicationSettings->FCurrentLanguageID = LanguageID;
    // Qt's own dialogs and buttons (file dialog, message box buttons) in the language too.
    static QTranslator *qtTexts = nullptr;
    if (qtTexts) {
        QCoreApplication::removeTranslator(qtTexts);
        delete qtTexts;
        qtTexts = nullptr;
    }
    // Only German loads the Qt base translation; English uses Qt's built-in texts. If loading
    // fails, the translator is kept but not installed, and the next call deletes it.
    if (LanguageID == lIdGerman) {
        qtTexts = new QTranslator;
        if (qtTexts->load(QLocale(QLocale::German), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(qtTexts);
    }
    // Any language id other than these two applies no text set and leaves the buttons' check
    // states unchanged.
    if (LanguageID == lIdGerman) {
        btnGerman->setChecked(true);
        btnEnglish->setChecked(false);
        ApplyGermanTexts();
    } else if (LanguageID == lIdEnglish) {
        btnGerman->setChecked(false);
        btnEnglish->setChecked(true);
        ApplyEnglishTexts();
    }

    // A name that is an action gets its text and tooltip. Otherwise a child widget of that name is
    // looked up, and if it is a tab of the pager, that tab's text and tooltip change. A widget
    // outside the pager is skipped.
    for (const CaptionBinding &b : kCaptionBindings) {
        const QString name = QString::fromLatin1(b.name);
        // A text the table does not hold in this language yet keeps a readable name.
        const QString text = uiText(b.caption);
        // With no text in either language, a row named "acSaveImageAsDetailView" gets the caption
        // "Save Image As Detail View".
        const QString caption = text.isEmpty() ? fallbackCaption(name) : text;
        // An empty hint leaves any earlier tooltip in place rather than clearing it.
        const QString hint = int(b.hint) == kNoHintValue ? QString() : uiText(b.hint);
        if (QAction *a = action(name)) {
            a->setText(caption);
            if (!hint.isEmpty())
                a->setToolTip(hint);
        } else if (QWidget *page = findChild<QWidget *>(name)) {
            const int tab = tbpMainPager->indexOf(page);
            if (tab >= 0) {
                tbpMainPager->setTabText(tab, caption);
                if (!hint.isEmpty())
                    tbpMainPager->setTabToolTip(tab, hint);
            }
        }
    }
    // The submenu's caption is a copy, not tied to the action, so it is set again from the
    // action's new text.
    if (QMenu *browsers = menu(QStringLiteral("AV2OpenInBrowserMenu")))
        browsers->menuAction()->setText(action(QStringLiteral("acOpenInBrowserDummy"))->text());

    lblURLCombo->setText(uiText(TextId::txtURLWithOrWithoutHttpWithOrWithoutWww));
    lblZoomMode->setText(uiText(TextId::txtZoomMode));
    lblThreadsText->setText(uiText(TextId::txtThreads_2));
    lblStatusText->setText(uiText(TextId::txtStatus_2));
    lblProcessedTimeText->setText(uiText(TextId::txtElapsedTime));
    // The table has no wording for this label's own id yet; the general one says the same.
    const QString remaining = uiText(TextId::txtRemainingTime_2);
    lblRemainingTimeText->setText(remaining.isEmpty() ? uiText(TextId::txtRemainingTime) : remaining);
    lblItemsProcessedText->setText(uiText(TextId::txtProcessedURLS));
    lblItemsAnalysedText->setText(uiText(TextId::txtAnalysedURLS));
    lblItemsInDBText->setText(uiText(TextId::txtURLSInDatabase));
    // The current selection is saved before renaming the four entries and restored afterwards, so
    // the chosen zoom mode survives the switch.
    const int zoom = cbZoomMode->currentIndex();
    cbZoomMode->setItemText(0, uiText(TextId::txtDefault));
    cbZoomMode->setItemText(1, uiText(TextId::txtManyPages));
    cbZoomMode->setItemText(2, uiText(TextId::txtPageWidth));
    cbZoomMode->setItemText(3, uiText(TextId::txtWholePage));
    cbZoomMode->setCurrentIndex(zoom);
    applyLanguageBindings(LanguageID);
    markNotBuiltCommands();   // their tooltips in the new language
}

} // namespace ovl
