// The main window's life: creation with its singletons, the loading steps of the
// start-up, the first showing and the close request that saves and frees everything.
#include "app/frm_ovelmark.h"
#include "tools/ping/ping_server_object.h"
#include "crawler/crawl_reload.h"
#include "settings/settings_load_notice.h"

#include "analysis/analysis_data_module.h"
#include "analysis/analysis_object.h"
#include "app/crawl_engine.h"
#include "app/dialogs.h"
#include "app/notify_user.h"
#include "app/progress_windows.h"
#include "app/update_check_job.h"
#include "crawler/domain_crawler.h"
#include "reports/profiles/report_profile_store.h"
#include "settings/global_routines.h"
#include "settings/gui/global_routines_gui.h"
#include "settings/secret_store.h"
#include "texts/text_format.h"
#include "texts/texts.h"
#include "views/result_grid.h"
#include "views/analysis_tree.h"
#include "views/view_dispatcher.h"

#include <QDir>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QScreen>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

namespace ovl {

// DomainCrawler is created in createSingletons and is deleted and reset to null in freeSingletons;
// code elsewhere reaches the controller through this global.
TDomainCrawler *DomainCrawler = nullptr;
TfrmAnalysisProgress *AnalysisProgressForm = nullptr;

namespace {

// Appends an empty named page to pager, which takes ownership of it; because pages are appended,
// the order of calls decides the page indices.
QWidget *namedPage(QStackedWidget *pager, const char *name)
{
    auto *w = new QWidget;
    w->setObjectName(QString::fromLatin1(name));
    pager->addWidget(w);
    return w;
}

} // namespace

// Each missing option gets its default first, so the code below can call dialogs() and engine()
// without checks.
TfrmOvelmark::TfrmOvelmark(MainWindowOptions options) : m_options(std::move(options))
{
    setObjectName(QStringLiteral("frmOvelmark"));
    if (!m_options.dialogs)
        m_options.dialogs = makeWidgetDialogs();
    if (!m_options.engine)
        m_options.engine = makeDomainCrawlerEngine();
    // This needs m_options.dialogs, which is filled just above, because the channels are given a
    // reference to it.
    if (!m_options.notifications)
        m_options.notifications = makeDesktopNotificationChannels(this, *m_options.dialogs);
    // The default test calls IsOnline anew at each call rather than once here.
    if (!m_options.isOnline)
        m_options.isOnline = [] { return IsOnline(); };

    // 1-3: window state.
    ShowDBValue = true;
    AnchorScript.clear();
    ClosingApp = false;
    currentDBColumns = -1;
    currentDBColumnWidth = -1;

    // 7-8: the installed browsers, then the commands that list them.
    LoadInstalledBrowsers();
    // The widgets are built here, before any line below touches lblAnalysisViewTitle,
    // tbpMainPager, ProgressGrid or the result grids.
    createActions();
    createRibbon();
    createWorkArea();
    createReportOutput();
    connectReportOutputCommands();
    lblAnalysisViewTitle->clear();
    lblAnalysisViewDescription->clear();

    // 4: 80 % of the screen.
    QSize screen = m_options.screenSize;
    // The size is chosen in this order: the size passed in the options, then the recorded screen
    // size, then the primary screen, then 1280x1024.
    if (!screen.isValid() && ScreenWidth > 0 && ScreenHeight > 0)
        screen = QSize(ScreenWidth, ScreenHeight); // recorded by the main program
    if (!screen.isValid()) {
        if (QScreen *s = QGuiApplication::primaryScreen())
            screen = s->size();
        else
            screen = QSize(1280, 1024);
    }
    // For example, a 1920x1080 screen gives a window of 1536x864.
    resize(int(std::lround(screen.width() * 0.8)), int(std::lround(screen.height() * 0.8)));

    // 5: the URL detail view's ribbon pages are hidden until it is shown.
    tbpMainPager->setTabVisible(tbpMainPager->indexOf(pDetailsViewMenu), false);
    tbpMainPager->setTabVisible(tbpMainPager->indexOf(pDetailsViewExtras), false);

    // 6.
    CurrentAnalysisView = -1;
    TempWidthCorrection = 20;

    // 9: caption.
    setWindowTitle(QStringLiteral("Ovelmark - Version ") + ProgramVersionText());

    // 10-11: the singletons, then the default language (the settings are not loaded yet).
    createSingletons();
    // ApplicationSettings exists only after createSingletons. At this point it holds its defaults,
    // because LoadStoredState reads the stored settings later.
    SetLanguage(ApplicationSettings->FCurrentLanguageID);

    // 12: first pages.
    tbpMainPager->setCurrentWidget(pStart);
    tbpAnalyserPager->setCurrentWidget(pWelcome);
    AnalysisPager->setCurrentIndex(0);
    DetailsPager->setCurrentIndex(0);

    // 13-14: data module and catalogue.
    if (!AnalysisDataModule) {
        // An existing data module is kept as it is; only a newly created one gets the message
        // callback here.
        AnalysisDataModule = new TAnalysisDataModule;
        AnalysisDataModule->ShowMessage = [this](const QString &text) { dialogs().information(this, text); };
    }
    // Created before loadAnalysisTree, which returns at once when AnalysisObject is null.
    AnalysisObject = new TAnalysisObject;
    AnalysisObject->Initialise();
    loadAnalysisTree();
    AnalysisObject->LoadAnalysisSettings();

    // Wheel steps over any control of the window reach the report previews too.
    qApp->installEventFilter(this);

    // 15.
    UpdateButtons();
    // 17-19.
    ProgressGrid->setColumnWidth(0, 75);
    ProgressGrid->setColumnWidth(2, 150);
    for (TResultGrid *grid : {AV1DBGrid, AV2DBGrid})
        grid->clearGrid();
}

TfrmOvelmark::~TfrmOvelmark()
{
    // Removed first, so no event reaches eventFilter while the window's parts are torn down.
    qApp->removeEventFilter(this);
    cancelTableExport();
    closeBusyWindow();
    // A close that went through FormCloseQuery has already freed and saved; otherwise the
    // singletons are freed here without saving.
    if (!m_singletonsFreed)
        freeSingletons(false);
}

void TfrmOvelmark::createSingletons()
{
    DomainCrawler = new TDomainCrawler;
    ApplicationSettings = new TApplicationSettingsObject(asmOvelmark, m_options.secrets);
    PingServerObject = new TPingServerObject;
    createReportProfiles();
}

// The order is significant. The analysis settings are saved before AnalysisObject is deleted, and
// the views are detached before the data module and controller go. The chosen template id is
// stored before the settings are saved, and DomainCrawler goes last. With save false, nothing is
// written.
void TfrmOvelmark::freeSingletons(bool save)
{
    // Set first, so that FormCloseQuery and the destructor do not free the singletons a second
    // time.
    m_singletonsFreed = true;
    if (AnalysisObject && save)
        AnalysisObject->SaveAnalysisSettings();
    delete AnalysisObject;
    AnalysisObject = nullptr;
    // The views read neither the data module nor the crawl controller after this.
    Views->setSources(nullptr, nullptr);
    Views->tvAnalysis->clearTree();
    // The data module closes its queries and connections as it goes.
    TAnalysisDataModule *dataModule = AnalysisDataModule;
    // The global is set to null before the delete, so any code reached during the deletion sees no
    // data module.
    AnalysisDataModule = nullptr;
    delete dataModule;
    if (ApplicationSettings && save) {
        // This must run before ReportProfiles is deleted below, because the chosen profile lives
        // in that store.
        if (const TReportProfile *chosen = chosenReportProfile())
            ApplicationSettings->ReportTemplateID = chosen->FTemplateID;
    }
    if (ReportProfiles) {
        if (save)
            ReportProfiles->Save();
        // The boxes hold pointers to the profiles: empty them with the store.
        for (QComboBox *box : {cbReportTemplate, cbReportTemplate2}) {
            // The blocker stops clear() from emitting index changes whose handlers could read the
            // profiles about to be freed.
            const QSignalBlocker block(box);
            box->clear();
        }
        delete ReportProfiles;
        ReportProfiles = nullptr;
    }
    if (PingServerObject) {
        if (save) {
            try {
                PingServerObject->Save();
            } catch (const std::exception &e) {
                // The previous files stay as they were; closing goes on.
                qWarning("the ping server files could not be saved: %s", e.what());
            }
        }
        delete PingServerObject;
        PingServerObject = nullptr;
    }
    // A failed save is told to the user and freeing goes on, since the settings object is deleted
    // either way.
    if (ApplicationSettings && save) {
        try {
            ApplicationSettings->SaveSettings();
        } catch (const std::exception &e) {
            dialogs().information(this, texts::formatText(TextId::txtTheSettingsCouldNotBeSavedS,
                                                          {QString::fromLocal8Bit(e.what())}));
        }
    }
    delete ApplicationSettings;
    ApplicationSettings = nullptr;
    InstalledBrowsers.clear();
    AnchorScript.clear();
    delete DomainCrawler;
    DomainCrawler = nullptr;
}

void TfrmOvelmark::loadAnalysisTree()
{
    if (!AnalysisObject)
        return;
    // The lambda reads the global ApplicationSettings at each call, not now, so the thresholds
    // follow later loads; with no settings object it returns a default-built AnalysisThresholds.
    AnalysisObject->ThresholdsSource = [] {
        AnalysisThresholds t;
        if (const TApplicationSettingsObject *s = ApplicationSettings) {
            t.TitleTagMinLength = s->TitleTagMinLength;
            t.TitleTagMaxLength = s->TitleTagMaxLength;
            t.DescriptionTagMinLength = s->DescriptionTagMinLength;
            t.DescriptionTagMaxLength = s->DescriptionTagMaxLength;
            t.KeywordTagMinLength = s->KeywordTagMinLength;
            t.KeywordTagMaxLength = s->KeywordTagMaxLength;
            t.KeywordsMinCount = s->KeywordsMinCount;
            t.KeywordsMaxCount = s->KeywordsMaxCount;
            t.HeaderTagMinLength = s->HeaderTagMinLength;
            t.HeaderTagMaxLength = s->HeaderTagMaxLength;
            t.H1TagMinLength = s->H1TagMinLength;
            t.H1TagMaxLength = s->H1TagMaxLength;
            t.H2TagMinLength = s->H2TagMinLength;
            t.H2TagMaxLength = s->H2TagMaxLength;
            t.H3TagMinLength = s->H3TagMinLength;
            t.H3TagMaxLength = s->H3TagMaxLength;
            t.H4TagMinLength = s->H4TagMinLength;
            t.H4TagMaxLength = s->H4TagMaxLength;
            t.H5TagMinLength = s->H5TagMinLength;
            t.H5TagMaxLength = s->H5TagMaxLength;
            t.H6TagMinLength = s->H6TagMinLength;
            t.H6TagMaxLength = s->H6TagMaxLength;
            t.ImageTitleTagMinLength = s->ImageTitleTagMinLength;
            t.ImageTitleTagMaxLength = s->ImageTitleTagMaxLength;
            t.ImageAltTagMinLength = s->ImageAltTagMinLength;
            t.ImageAltTagMaxLength = s->ImageAltTagMaxLength;
        }
        return t;
    };
    // The sources are set before LoadTree; freeSingletons undoes this with setSources(nullptr,
    // nullptr).
    Views->setSources(AnalysisDataModule, DomainCrawler);
    Views->LoadTree(*AnalysisObject);
    Views->UpdateStatusColours();
}

void TfrmOvelmark::createWorkArea()
{
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tbpMainPager);

    tbpAnalyserPager = new QStackedWidget(central);
    tbpAnalyserPager->setObjectName(QStringLiteral("tbpAnalyserPager"));
    layout->addWidget(tbpAnalyserPager, 1);
    setCentralWidget(central);

    // Pages are appended in this order, so their index in tbpAnalyserPager follows the order of
    // these calls.
    pWelcome = namedPage(tbpAnalyserPager, "pWelcome");
    {
        auto *l = new QVBoxLayout(pWelcome);
        auto *logo = new QLabel(QStringLiteral("<h1 style='color:#FF7200'>Ovelmark</h1>"), pWelcome);
        logo->setAlignment(Qt::AlignCenter);
        l->addWidget(logo);
    }
    pWebSiteStructure = namedPage(tbpAnalyserPager, "pWebSiteStructure");
    createAnalysisViewArea();

    pDetailsView = namedPage(tbpAnalyserPager, "pDetailsView");
    {
        auto *l = new QVBoxLayout(pDetailsView);
        DetailsPager = new QStackedWidget(pDetailsView);
        DetailsPager->setObjectName(QStringLiteral("DetailsPager"));
        l->addWidget(DetailsPager);
        // One page per URL detail kind (0 to 33), then the URL report preview.
        for (int kind = 0; kind < 34; ++kind) {
            auto *w = new QWidget;
            w->setObjectName(QStringLiteral("pDetailKind%1").arg(kind));
            DetailsPager->addWidget(w);
        }
        // Added after the 34 kind pages, so it sits at index 34 of DetailsPager.
        pURLReportView = namedPage(DetailsPager, "pURLReportView");
        createDetailView();
    }
    createViewReportAreas();
    createURLReportCommand();
    pAnalysisProgress = namedPage(tbpAnalyserPager, "pAnalysisProgress");
    createProgressPage();
    pAnalysisHistory = namedPage(tbpAnalyserPager, "pAnalysisHistory");
    pReportProgress = namedPage(tbpAnalyserPager, "pReportProgress");
    createFullReportCommand();

    attachGridContextMenus();
    // A page change in either pager refreshes the command states.
    connect(tbpAnalyserPager, &QStackedWidget::currentChanged, this, [this] { UpdateButtons(); });
    connect(AnalysisPager, &QStackedWidget::currentChanged, this, [this] { UpdateButtons(); });
}

void TfrmOvelmark::createProgressPage()
{
    auto *layout = new QVBoxLayout(pAnalysisProgress);
    lvlProgressDomainURL = new QLabel(pAnalysisProgress);
    lvlProgressDomainURL->setObjectName(QStringLiteral("lvlProgressDomainURL"));
    QFont big = lvlProgressDomainURL->font();
    // 1.4 times the default point size, and bold.
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setBold(true);
    lvlProgressDomainURL->setFont(big);
    layout->addWidget(lvlProgressDomainURL);

    auto *top = new QHBoxLayout;
    pbProgress = new QProgressBar(pAnalysisProgress);
    pbProgress->setObjectName(QStringLiteral("pbProgress"));
    pbProgress->setRange(0, 100);
    pbProgress->setValue(0);
    pbProgress->setMinimumWidth(220);
    top->addWidget(pbProgress, 0, Qt::AlignTop);

    auto *counters = new QGridLayout;
    // Captures counters and the page by reference. Each call places a caption in column 0 and its
    // value label in column 1 of the given row.
    auto pair = [&](QLabel *&caption, QLabel *&value, const char *captionName, const char *valueName, int row) {
        caption = new QLabel(pAnalysisProgress);
        caption->setObjectName(QString::fromLatin1(captionName));
        value = new QLabel(pAnalysisProgress);
        value->setObjectName(QString::fromLatin1(valueName));
        value->setMinimumWidth(160);
        counters->addWidget(caption, row, 0);
        counters->addWidget(value, row, 1);
    };
    pair(lblThreadsText, lblThreads, "lblThreadsText", "lblThreads", 0);
    pair(lblStatusText, lblStatus, "lblStatusText", "lblStatus", 1);
    pair(lblProcessedTimeText, lblProcessedTime, "lblProcessedTimeText", "lblProcessedTime", 2);
    pair(lblRemainingTimeText, lblRemainingTime, "lblRemainingTimeText", "lblRemainingTime", 3);
    pair(lblItemsProcessedText, ItemsProcessed, "lblItemsProcessedText", "ItemsProcessed", 4);
    pair(lblItemsAnalysedText, ItemsAnalysed, "lblItemsAnalysedText", "ItemsAnalysed", 5);
    pair(lblItemsInDBText, ItemsInDB, "lblItemsInDBText", "ItemsInDB", 6);
    top->addLayout(counters);
    top->addStretch(1);
    layout->addLayout(top);

    // Three columns with no headers. Column 1 stretches; column 2 is drawn by
    // ProgressCellDelegate, and the constructor sets the widths of columns 0 and 2.
    ProgressGrid = new QTableWidget(0, 3, pAnalysisProgress);
    ProgressGrid->setObjectName(QStringLiteral("ProgressGrid"));
    ProgressGrid->horizontalHeader()->setVisible(false);
    ProgressGrid->verticalHeader()->setVisible(false);
    ProgressGrid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    // "Thread 10" and an address stay on one line each.
    ProgressGrid->setWordWrap(false);
    ProgressGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ProgressGrid->setSelectionMode(QAbstractItemView::NoSelection);
    // The delegate is given the grid as parent, which deletes it.
    ProgressGrid->setItemDelegateForColumn(2, new ProgressCellDelegate(ProgressGrid));
    layout->addWidget(ProgressGrid, 1);
}

namespace {

bool germanTexts()
{
    // With no settings object, the texts are German.
    return !ApplicationSettings || ApplicationSettings->FCurrentLanguageID == lIdGerman;
}

QString settingsKeptAsideText(const QString &file, const QString &keptAs)
{
    // Only German or English is chosen here; any other language set gives the English text.
    return texts::formatPattern(
        texts::textIn(germanTexts() ? lIdGerman : lIdEnglish, TextId::txtTheSettingsFileSHeldNoSettingsThatCouldB),
        {file, keptAs});
}

QString listCutText(const QString &list, const QString &file, qint64 kept)
{
    return texts::formatPattern(
        texts::textIn(germanTexts() ? lIdGerman : lIdEnglish, TextId::txtTheListSOfTheFileSIsLongerThanTheProgram),
        {list, file, QString::number(kept)});
}

} // namespace

// Runs after the constructor. splashLine may be empty, in which case the steps report nothing.
void TfrmOvelmark::LoadStoredState(const std::function<void(const QString &)> &splashLine)
{
    auto line = [&](const QString &text) {
        if (splashLine)
            splashLine(text);
    };
    // Viewing copies of stored crawls that a crashed or killed run of ours left behind.
    RemoveStaleStoredCrawlCopies();
    // The stored settings, then the tree again so that its thresholds are the stored ones.
    // A file that cannot be read (or a folder that cannot be written) is told and the
    // program goes on with the defaults; the file itself is left alone.
    std::vector<IniListCut> cuts;
    // A load that throws leaves the defaults in place. The message names the settings file and the
    // error text, and every step below still runs.
    try {
        ApplicationSettings->LoadSettings();
        // Read as far as it could be: the settings are usable; the user hears why.
        const SettingsLoadNotice &notice = ApplicationSettings->LoadNotice;
        // The cuts of the settings file come first; those of the ping server and the report
        // profiles are added after their own loads.
        cuts = notice.Cuts;
        if (!notice.KeptAs.isEmpty())
            dialogs().information(this, settingsKeptAsideText(QDir::toNativeSeparators(notice.SettingsFile),
                                                              QDir::toNativeSeparators(notice.KeptAs)));
    } catch (const std::exception &e) {
        dialogs().information(this, texts::formatText(TextId::txtTheSettingsFileSCouldNotBeReadSTheProgra,
                                                      {ApplicationSettings->SettingsFileName,
                                                       QString::fromLocal8Bit(e.what())}));
    }
    // Checked even after a failed load, and acknowledged right after the notice.
    if (ApplicationSettings->secretsWarningPending()) {
        dialogs().information(this, texts::formatText(TextId::txtNoKeyringCouldBeReachedThePasswordsOfThe,
                                                      {ApplicationSettings->SettingsFileName}));
        ApplicationSettings->acknowledgeSecretsInMemory();
    }
    loadAnalysisTree();
    AnalysisObject->LoadAnalysisSettings();
    ApplicationSettings->FExtendedURLFormType = efdtNormal;
    SetLanguage(ApplicationSettings->FCurrentLanguageID);
    line(txtLoadingApplicationSettings());

    // The address box gets the stored history, newest first.
    cbURL->clear();
    cbURL->clearEditText();
    if (QLineEdit *edit = cbURL->lineEdit())
        edit->setModified(false);
    cbURL->addItems(ApplicationSettings->OvelmarkURLHistory);
    cbURL->setCurrentIndex(-1);
    cbURL->clearEditText();

    line(txtLoadingPingserverListsAndSettings());
    if (PingServerObject)
        PingServerObject->Load();

    line(txtLoadingReportTemplates());
    // Posts WM_REPORT_TEMPLATES_CHANGED, which fills the profile boxes.
    if (ReportProfiles) {
        ReportProfiles->FReportProfilesFile = JoinPath(ApplicationSettings->SettingsFolder,
                                                       QString::fromLatin1(kReportProfilesFileName));
        ReportProfiles->Load();
    }

    // Lists cut for their size are told once, after every file was read.
    if (PingServerObject)
        cuts.insert(cuts.end(), PingServerObject->LoadCuts.begin(), PingServerObject->LoadCuts.end());
    if (ReportProfiles)
        cuts.insert(cuts.end(), ReportProfiles->LoadCuts.begin(), ReportProfiles->LoadCuts.end());
    if (!cuts.empty()) {
        QStringList lines;
        for (const IniListCut &c : cuts)
            lines << listCutText(c.list, QDir::toNativeSeparators(c.file), c.kept);
        // At most ten lines are shown, followed by a count of the rest; 13 cuts give 10 lines and
        // "(+3)".
        if (lines.size() > 10) {
            const qsizetype more = lines.size() - 10;
            lines = lines.mid(0, 10);
            lines << QStringLiteral("(+%1)").arg(more);
        }
        dialogs().information(this, lines.join(QLatin1Char('\n')));
    }

    line(txtCheckingOtherTenvoricApplications());
    ApplicationSettings->GetInstalledApps();
    // Enabled from UpdateAvailable as it stands after GetInstalledApps.
    action(QStringLiteral("acLaunchUpdateManager"))->setEnabled(ApplicationSettings->UpdateAvailable);
}

void TfrmOvelmark::showEvent(QShowEvent *e)
{
    QMainWindow::showEvent(e);
    // FormShow runs only on the first show; later shows go only to QMainWindow.
    if (!m_shownOnce) {
        m_shownOnce = true;
        FormShow();
    }
}

void TfrmOvelmark::FormShow()
{
    lblAnalysisViewTitle->setText(uiText(TextId::txtURLList_4));
    lblAnalysisViewDescription->setText(QStringLiteral("0"));
    // HOOK(views): the summary chart's title and colour, the grids' export settings.
    if (ReportProfiles)
        ReportProfiles->FIsLoading = false;
    if (ApplicationSettings)
        SetLanguage(ApplicationSettings->FCurrentLanguageID);
    UpdateButtons();
    // The profile store's load has posted the message that fills the template box.
    QElapsedTimer waited;
    waited.start();
    // Runs the event loop in 20 ms slices until the posted template message has filled the box or
    // 5 seconds have passed; after a timeout, the code goes on with an empty box.
    while (cbReportTemplate->count() < 1 && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // The address box takes the keyboard: typing an address and Enter starts a crawl.
    cbURL->setFocus();
    if (ApplicationSettings)
        for (int i = 1; i < cbReportTemplate->count(); ++i)
            if (cbReportTemplate->itemData(i, Qt::UserRole + 1).toInt() == ApplicationSettings->ReportTemplateID) {
                cbReportTemplate->setCurrentIndex(i);
                cbReportTemplate2->setCurrentIndex(i);
                break;
            }
    // HOOK(dashboard): ClearDashBoard.
}

bool TfrmOvelmark::event(QEvent *e)
{
    // Every window message is consumed, and an unknown one is dropped; all other events go to
    // QMainWindow.
    if (e->type() == WindowMessageEvent::eventType()) {
        const auto &msg = static_cast<const WindowMessageEvent &>(*e);
        switch (msg.message) {
        case WM_ADDITEM: AddItemMessageReceiver(msg); break;
        case WM_PROGRESS: ProgressMessageReceiver(msg); break;
        case WM_ANALYSISSTART: AnalysisStartMessageReceiver(msg); break;
        case WM_ANALYSISSTOP: AnalysisStopMessageReceiver(msg); break;
        case WM_CHECKIFTHREADINGISDONE: CheckIfThreadingIsDoneMessageReceiver(msg); break;
        case WM_DATABASELOADED: DataBaseLoadedMessageReceiver(msg); break;
        case WM_DATABASENOTLOADED: DataBaseNotLoadedMessageReceiver(msg); break;
        case WM_DATABASELOADINGCANCELLED: DataBaseLoadingCancelledMessageReceiver(msg); break;
        case WM_REPORT_TEMPLATES_CHANGED: UpdateReportTemplateCombobox(); break;
        default: break;
        }
        return true;
    }
    return QMainWindow::event(e);
}

bool TfrmOvelmark::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::Wheel) {
        FormMouseWheel(watched, static_cast<QWheelEvent *>(e));
        return false; // the control under the mouse scrolls as well
    }
    // Both the combo box and its line edit are watched, since the key press can reach either of
    // them.
    if ((watched == cbURL || watched == cbURL->lineEdit()) && e->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(e);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            cbURLKeyPress();
            // Enter is consumed, so the combo box does not also handle the key itself.
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, e);
}

void TfrmOvelmark::cbURLKeyPress()
{
    // As a click on the start button: only when the command is enabled.
    if (tvAnalysis->currentItem() == nullptr)
        return;
    // Reached only when the tree has a current item; with no analysis chosen, Enter does nothing.
    QAction *start = action(QStringLiteral("acGetSiteStructure"));
    if (start->isEnabled())
        start->trigger();
}

void TfrmOvelmark::acCloseAppExecute()
{
    close();
}

void TfrmOvelmark::closeEvent(QCloseEvent *e)
{
    // Once a close has been accepted, later close events pass without asking again.
    if (m_closeAccepted || FormCloseQuery()) {
        m_closeAccepted = true;
        e->accept();
    } else {
        e->ignore();
    }
}

bool TfrmOvelmark::CloseWithoutQuestions()
{
    // Set only for the duration of close(), so FormCloseQuery answers the running-crawl question
    // with Yes. The return value tells whether the window closed.
    m_closeWithoutQuestions = true;
    const bool closed = close();
    m_closeWithoutQuestions = false;
    return closed;
}

bool TfrmOvelmark::viewBusy() const { return Views && Views->AnalysisInProgress; }

bool TfrmOvelmark::FormCloseQuery()
{
    // After the singletons were freed, the window closes at once.
    if (m_singletonsFreed)
        return true;
    // A view being built holds the data module: close once it is done.
    if (viewBusy()) {
        // The refused request is recorded in m_closeDeferred.
        m_closeDeferred = true;
        return false;
    }
    // A second request while the first waits for the crawl to stop changes nothing.
    if (m_closing)
        return false;
    // Refused while a crawl is being set up or stopped, or while a report is built:
    // their nested message loops still use the singletons.
    if ((DomainCrawler && (DomainCrawler->FInit || DomainCrawler->FStatus == 2)) || ReportProgress)
        return false;
    if (DomainCrawler && DomainCrawler->FStatus == 1) {
        const Dialogs::Answer a = m_closeWithoutQuestions
                                      ? Dialogs::Answer::Yes
                                      : dialogs().confirmYesNoCancel(this, txtThereIsAnAnalysisInProcessDoYouWantToCan());
        if (a != Dialogs::Answer::Yes)
            return false;
        DomainCrawler->FCancelled = true;
        // The loop below waits until this count differs from its value here, that is, until a stop
        // message has been handled.
        const int stopsBefore = m_analysisStops;
        // Set while waiting, so a second close request stops at the m_closing test and returns
        // false.
        m_closing = true;
        engine().Stop(*DomainCrawler);
        // The end-of-crawl handling (statistics, notice) runs before anything is
        // saved or freed: wait for the stop and for its message to be handled, however
        // long the workers take; freeing the controller under them would crash.
        while (DomainCrawler->FStatus != 0 || m_analysisStops == stopsBefore)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
        m_closing = false;
    }
    // ClosingApp is true only while the singletons are being freed.
    ClosingApp = true;
    if (ReportProfiles)
        ReportProfiles->FIsClosing = true;
    freeSingletons(true);
    ClosingApp = false;
    return true;
}

} // namespace ovl
