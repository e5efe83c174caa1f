/*
 * Drives the URL ping wizard. Its ten pages on a shared wizard frame lead from choosing the URLs
 * to ping (a given list, ticked rows, MIME types or the whole database) and the ping servers (all,
 * a profile or ticked ones) to a summary, the run and its log. The URL list, and the URL queue for
 * whole-database and MIME runs, are read by two PingReadJob objects whose signals come back to the
 * onUrlList and onQueue slots. The run belongs to the shared PingServerObject engine:
 * PingMainRoutine fills its URL and server queues and starts it, and the engine reports back
 * through window message events dispatched in event(). Stopping runs on a separate stopper thread
 * that hands back to onStopped, and the flags m_starting, m_stopping, m_cancelled and the
 * close-after flags decide when requestClose may end the dialog.
 */
#include "texts/texts.h"

#include "tools/ping/frm_url_ping_assistant.h"

#include "settings/app_settings.h"
#include "texts/text_format.h"
#include "tools/ping/ping_server_object.h"
#include "tools/ping/ping_server_tree.h"
#include "tools/ping/ping_thread.h"
#include "tools/source_viewer/frm_source_code_editor.h"
#include "tools/common/wizard_frame.h"

#include <QAction>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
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
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>

#include <chrono>

namespace ovl {

namespace {

using texts::formatText;
using texts::text;

using pingtree::kDataRole;
// Row id of a URL row. It is set when the list is read and read back when ticked rows are queued
// as PingQueueItem.
constexpr int kRowIdRole = Qt::UserRole + 2;  // a URL row's row id

// Builds the frame's outline: ten pages mapped onto eight navigation steps, the step captions, and
// a title and description for each page.
tools::WizardOutline outline()
{
    tools::WizardOutline o;
    // The navigation step each page marks (steps 0 to 7).
    o.stepOfPage = {0, 1, 2, 2, 3, 4, 4, 5, 6, 7};
    // No step is indented.
    o.stepIndent = {0, 0, 0, 0, 0, 0, 0, 0};
    // The captions for steps 2 and 4 are only defaults. pageEntry and SetLanguage replace them
    // with the MIME type or ping server caption when that page or mode is chosen.
    o.stepCaptions = {TextId::txtWelcome_4, TextId::txtURLMode,   TextId::txtURLS_2,     TextId::txtPingMode,
                      TextId::txtProfile_2, TextId::txtSummary_2, TextId::txtProgress_4, TextId::txtDone};
    // One title and description pair per page, in page order 0 to 9.
    o.pageTitles = {
        {TextId::txtWelcome_3, TextId::txtWelcomeToTheURLPingAssistant},
        {TextId::txtURLS, TextId::txtChooseBetweenSelectedURLSURLSByMIMETypeO},
        {TextId::txtURLSelection, TextId::txtSelectTheURLTheURLSFromTheList},
        {TextId::txtMIMETypeSelection_2, TextId::txtSelectTheMIMETypeSFromTheList},
        {TextId::txtPingserver, TextId::txtChooseBetweenAllPingserversPingserverPro},
        {TextId::txtPingserverProfile, TextId::txtSelectThePingserverProfile},
        {TextId::txtPingserverSelection, TextId::txtSelectThePingserverSFromTheList},
        {TextId::txtVerification, TextId::txtVerifyTheDataBeforeStartingThePingProces},
        {TextId::txtPingProcess, TextId::txtPingProcessProgressView},
        {TextId::txtSummary, TextId::txtSummaryOfThePingProcess},
    };
    return o;
}

// Which list a selection command acts on. applySelection and the menu building in buildUi branch
// on it.
enum ListKind { Urls, Mimes, Servers };
// The URL and MIME type commands the other wizards have, and the server list's three.
std::vector<tools::SelectionCommand> selectionCommands()
{
    // Starts from the shared URL and MIME command table and appends the three server commands.
    // Their null needle means they act on every server row.
    std::vector<tools::SelectionCommand> c = tools::kUrlAndMimeSelectionCommands;
    c.push_back({"acSelectAllServer", TextId::txtSelectAll_4, Servers, nullptr, tools::CheckEffect::Check});
    c.push_back({"acInverSelectionServer", TextId::txtInvertSelection_4, Servers, nullptr, tools::CheckEffect::Invert});
    c.push_back({"acDeselectAllServer", TextId::txtDeselectAll_4, Servers, nullptr, tools::CheckEffect::Uncheck});
    return c;
}

using pingtree::Language;
using pingtree::Describe;

// A tall choice button. Its object name lets choiceButton find it.
QPushButton *choice(QWidget *parent, const char *name)
{
    auto *b = new QPushButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setMinimumHeight(90);
    return b;
}

// Default for viewLog: a modal source viewer showing the ping log list.
void defaultViewLog(QWidget *owner)
{
    TfrmSourceCodeEditor viewer(owner);
    viewer.ShowPingLOGList();
    viewer.exec();
}

} // namespace

// Sets the defaults for the replaceable save and view functions, builds the pages, wires both read
// jobs, shows the welcome page and fills the server data before the texts are applied.
TfrmUrlPingAssistant::TfrmUrlPingAssistant(const UrlPingAssistantInput &input, QWidget *parent)
    : WizardFrame(outline(), parent), m_input(input)
{
    setObjectName(QStringLiteral("frmUrlPingAssistant"));
    // Default save dialog. It appends the suffix log when none is typed and returns the first
    // chosen file, or an empty string on cancel, which btnSaveLogClick treats as "do nothing".
    saveFileName = [](QWidget *p, const QString &title, const QString &filter, const QString &folder) {
        QFileDialog d(p, title, folder, filter);
        d.setAcceptMode(QFileDialog::AcceptSave);
        d.setDefaultSuffix(QStringLiteral("log"));
        return d.exec() == QDialog::Accepted ? d.selectedFiles().value(0) : QString();
    };
    viewLog = defaultViewLog;
    buildUi();
    // The list job feeds page 2 and the queue job feeds whole-database and MIME runs. Both report
    // failures to onReadFailed.
    connect(&m_urlJob, &PingReadJob::progress, this, &TfrmUrlPingAssistant::onUrlListProgress);
    connect(&m_urlJob, &PingReadJob::urlListRead, this, &TfrmUrlPingAssistant::onUrlListRead);
    connect(&m_urlJob, &PingReadJob::failed, this, &TfrmUrlPingAssistant::onReadFailed);
    connect(&m_queueJob, &PingReadJob::progress, this, &TfrmUrlPingAssistant::onQueueProgress);
    connect(&m_queueJob, &PingReadJob::queueRead, this, &TfrmUrlPingAssistant::onQueueRead);
    connect(&m_queueJob, &PingReadJob::failed, this, &TfrmUrlPingAssistant::onReadFailed);
    // The reading panel is visible only while the URL list is being read.
    urllistbuilderpanel->hide();
    // goToPage ignores the page already shown. Moving off page 0 first makes the welcome page's
    // entry steps (captions, buttons) run.
    pager()->setCurrentIndex(pSelectURLs);
    goToPage(pWelcome);
    // Fills the server tree, the profile box and the MIME list before SetLanguage, which then
    // retexts the tree and refills the box.
    BuildProfileStuff();
    SetLanguage(Language());
}

TfrmUrlPingAssistant::~TfrmUrlPingAssistant()
{
    // Both read jobs are cancelled and any stopper thread is joined first, because that thread's
    // queued call to onStopped targets this window.
    m_urlJob.cancel();
    m_queueJob.cancel();
    if (m_stopper.joinable())
        m_stopper.join();
    // A window gone while the engine still runs (never through the close paths,
    // which wait) must not leave its threads posting to nobody.
    if (PingServerObject && PingServerObject->FFormHandle == m_handle.handle() &&
        PingServerObject->FPingerStatus != psIdle)
        PingServerObject->StopPinging();
}

// ---- building the window -----------------------------------------------------------

void TfrmUrlPingAssistant::buildUi()
{
    // 0 welcome
    lblUrlPingAssistantIntroText = addTextPage("lblUrlPingAssistantIntroText");

    // 1 URL choice
    auto *urlChoice = new QWidget;
    auto *ul = new QHBoxLayout(urlChoice);
    btnURLSelection = choice(urlChoice, "btnURLSelection");
    btnMimeTypeSelection = choice(urlChoice, "btnMimeTypeSelection");
    btnAllURLs = choice(urlChoice, "btnAllURLs");
    for (QPushButton *b : {btnURLSelection, btnMimeTypeSelection, btnAllURLs})
        ul->addWidget(b, 0, Qt::AlignTop);
    // The step is the distance from page 1: +1 reaches the URL list, +2 the MIME types, and +3
    // jumps straight to the server choice on page 4 when all URLs are pinged.
    connect(btnAllURLs, &QPushButton::clicked, this, [this] { chooseURLs(utpAllURLs, 3); });
    connect(btnMimeTypeSelection, &QPushButton::clicked, this, [this] { chooseURLs(utpMimeType, 2); });
    connect(btnURLSelection, &QPushButton::clicked, this, [this] { chooseURLs(utpSelection, 1); });
    addPage(urlChoice);

    buildListPages();
    buildServerPages();

    // 7 pre-summary
    addSummaryPage(lblSummaryListDescription, gbSummary,
                   {{&Label1, "Label1"}, {&Label2, "Label2"}, {&Label3, "Label3"}, {&Label4, "Label4"}});
    // 8 progress
    {
        auto *page = new QWidget;
        auto *l = new QVBoxLayout(page);
        lblCurrentProcess = new QLabel(page);
        pbOverall = new QProgressBar(page);
        pbOverall->setRange(0, 0);
        lblOverall = new QLabel(page);
        imgPingAnimation = new QProgressBar(page);
        imgPingAnimation->setObjectName(QStringLiteral("imgPingAnimation"));
        imgPingAnimation->setTextVisible(false);
        imgPingAnimation->setFixedHeight(8);
        imgPingAnimation->setRange(0, 1);   // still until a run starts
        l->addWidget(lblCurrentProcess);
        l->addWidget(pbOverall);
        l->addWidget(lblOverall);
        l->addStretch(1);
        l->addWidget(imgPingAnimation);
        addPage(page);
    }
    // 9 done
    {
        // The done page holds the summary memo and the Save and View log buttons.
        memoSummary = addDonePage(lblDoneText, "lblDoneText", {&btnSaveLog, &btnViewLog});
        memoSummary->setPlainText(QString());   // one empty line above the summary
        connect(btnSaveLog, &QPushButton::clicked, this, &TfrmUrlPingAssistant::btnSaveLogClick);
        connect(btnViewLog, &QPushButton::clicked, this, &TfrmUrlPingAssistant::btnViewLogClick);
    }

    // The selection commands and their three context menus.
    UrlPopUp = new QMenu(this);
    MimeTypePopUp = new QMenu(this);
    PingServerPopUp = new QMenu(this);
    // The same command list creates the actions and fills the menus, so each action appears in
    // exactly one menu.
    const std::vector<tools::SelectionCommand> commands = selectionCommands();
    createSelectionCommands(commands, [this](const tools::SelectionCommand &c) { applySelection(c); });
    for (const tools::SelectionCommand &c : commands) {
        // Each command goes into the menu of the list it acts on.
        QMenu *menu = c.list == Urls ? UrlPopUp : c.list == Mimes ? MimeTypePopUp : PingServerPopUp;
        // A separator is placed before the check command whose needle is "image", setting that
        // group apart in its menu.
        if (c.needle && qstrcmp(c.needle, "image") == 0 && c.effect == tools::CheckEffect::Check)
            menu->addSeparator();
        menu->addAction(selectionAction(QString::fromLatin1(c.name)));
    }
    // A right click on the URL or MIME list opens its menu at the mouse point, mapped from the
    // viewport to screen coordinates.
    lvURLSelection->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(lvURLSelection, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { UrlPopUp->popup(lvURLSelection->viewport()->mapToGlobal(p)); });
    lvMIMETypes->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(lvMIMETypes, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { MimeTypePopUp->popup(lvMIMETypes->viewport()->mapToGlobal(p)); });
    // A right click makes the row under the mouse the only selected one, then opens
    // the server menu; over no row the selection stays.
    tvPingServerList->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tvPingServerList, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        if (QTreeWidgetItem *item = tvPingServerList->itemAt(p)) {
            tvPingServerList->clearSelection();
            tvPingServerList->setCurrentItem(item);
            item->setSelected(true);
        }
        // The menu opens even over empty space; the server commands act on every server row
        // whatever is selected.
        PingServerPopUp->popup(tvPingServerList->viewport()->mapToGlobal(p));
    });
}

// Builds page 2, the checkable URL list with its reading panel, and page 3, the MIME type list.
QWidget *TfrmUrlPingAssistant::buildListPages()
{
    // 2 URL list with its reading panel
    auto *page = new QWidget;
    auto *l = new QVBoxLayout(page);
    lblURLSelectionList = new QLabel(page);
    // The starting widths for the first two columns match the minimums that onUrlListRead restores
    // after fitting the columns.
    lvURLSelection = tools::CheckList(page, {250, 75, 100});
    lvURLSelection->setObjectName(QStringLiteral("lvURLSelection"));
    lvURLSelection->setStyleSheet(QStringLiteral("QTreeView::item:selected { background: #ff7200; }"));
    // A fixed-height panel with a label and a bar. BuildURLListFromDB shows it; the end of a read
    // or a failure hides it.
    urllistbuilderpanel = new QWidget(page);
    urllistbuilderpanel->setFixedHeight(45);
    auto *pl = new QVBoxLayout(urllistbuilderpanel);
    pl->setContentsMargins(0, 0, 0, 0);
    lblURLListProgress = new QLabel(urllistbuilderpanel);
    pburllistbuilding = new QProgressBar(urllistbuilderpanel);
    pburllistbuilding->setFixedHeight(18);
    pl->addWidget(lblURLListProgress);
    pl->addWidget(pburllistbuilding);
    l->addWidget(lblURLSelectionList);
    l->addWidget(lvURLSelection, 1);
    l->addWidget(urllistbuilderpanel);
    addPage(page);

    // 3 MIME types
    auto *mime = new QWidget;
    auto *ml = new QVBoxLayout(mime);
    lblMIMETypeSelectionText = new QLabel(mime);
    // A flat checkable list, filled and ticked by BuildProfileStuff from the input's MIME types.
    lvMIMETypes = new QListWidget(mime);
    lvMIMETypes->setObjectName(QStringLiteral("lvMIMETypes"));
    ml->addWidget(lblMIMETypeSelectionText);
    ml->addWidget(lvMIMETypes, 1);
    addPage(mime);
    return page;
}

// Builds page 4 with its three server-mode buttons, page 5 for the profile and page 6 with the
// server tree.
QWidget *TfrmUrlPingAssistant::buildServerPages()
{
    // 4 server choice
    auto *mode = new QWidget;
    auto *ml = new QHBoxLayout(mode);
    btnAllServer = choice(mode, "btnAllServer");
    btnProfile = choice(mode, "btnProfile");
    btnSelection = choice(mode, "btnSelection");
    for (QPushButton *b : {btnAllServer, btnProfile, btnSelection})
        ml->addWidget(b, 0, Qt::AlignTop);
    // Steps from page 4: +1 goes to the profile page, +2 to the server tree, and +3 straight to
    // the summary when every server is used.
    connect(btnAllServer, &QPushButton::clicked, this, [this] { chooseServers(wmPingAll, 3); });
    connect(btnProfile, &QPushButton::clicked, this, [this] { chooseServers(wmPingUsingProfile, 1); });
    connect(btnSelection, &QPushButton::clicked, this, [this] { chooseServers(wmPingUsingSelection, 2); });
    addPage(mode);

    // 5 profile
    auto *profile = new QWidget;
    auto *pl = new QVBoxLayout(profile);
    lblProfileSelectionDescription = new QLabel(profile);
    lblProfileBox = new QLabel(profile);
    cbPingServerProfileSelection = new QComboBox(profile);
    cbPingServerProfileSelection->setMaxVisibleItems(12);
    lblProfileDescription = new QLabel(profile);
    edPingServerProfielDescription = new QLineEdit(profile);
    // It shows the chosen profile's description, written by cbPingServerProfileSelectionChange, so
    // it is not editable.
    edPingServerProfielDescription->setReadOnly(true);
    lblPingServerProfilePingServerSelection = new QLabel(profile);
    // Shows the profile's servers only, with a description and URL column and no selection.
    lvProfileGroupsAndServer = new QTreeWidget(profile);
    lvProfileGroupsAndServer->setRootIsDecorated(false);
    lvProfileGroupsAndServer->setSelectionMode(QAbstractItemView::NoSelection);
    lvProfileGroupsAndServer->setColumnCount(2);
    lvProfileGroupsAndServer->setColumnWidth(0, 188);
    for (QWidget *w : std::initializer_list<QWidget *>{lblProfileSelectionDescription, lblProfileBox,
                                                       cbPingServerProfileSelection, lblProfileDescription,
                                                       edPingServerProfielDescription,
                                                       lblPingServerProfilePingServerSelection})
        pl->addWidget(w);
    pl->addWidget(lvProfileGroupsAndServer, 1);
    // activated fires only on a user's choice, so refilling the box in SetLanguage does not
    // rebuild the list.
    connect(cbPingServerProfileSelection, &QComboBox::activated, this,
            &TfrmUrlPingAssistant::cbPingServerProfileSelectionChange);
    addPage(profile);

    // 6 server tree
    auto *servers = new QWidget;
    auto *sl = new QVBoxLayout(servers);
    lblPingServerSelectionDescription = new QLabel(servers);
    tvPingServerList = new QTreeWidget(servers);
    tvPingServerList->setObjectName(QStringLiteral("tvPingServerList"));
    // Row selection serves the right-click handling. Which servers ping is decided by the checks,
    // not the selection.
    tvPingServerList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tvPingServerList->setSelectionBehavior(QAbstractItemView::SelectRows);
    tvPingServerList->setStyleSheet(QStringLiteral("QTreeView::item:selected { background: #ff8000; }"));
    sl->addWidget(lblPingServerSelectionDescription);
    sl->addWidget(tvPingServerList, 1);
    addPage(servers);
    return profile;
}

QPushButton *TfrmUrlPingAssistant::choiceButton(const QString &name) const
{
    return findChild<QPushButton *>(name);
}

// The index is 1-based: 1 gives Label1, and any value outside 1 to 4 gives nullptr.
QLabel *TfrmUrlPingAssistant::summaryLine(int i) const
{
    const QLabel *const labels[] = {Label1, Label2, Label3, Label4};
    return i >= 1 && i <= 4 ? const_cast<QLabel *>(labels[i - 1]) : nullptr;
}

// True while a read job runs or the engine is being started or stopped. The pending-close paths
// call finishClose only once this is false.
bool TfrmUrlPingAssistant::Working() const
{
    return m_urlJob.isRunning() || m_queueJob.isRunning() || m_stopping || m_starting;
}

// ---- the server choice data -------------------------------------------------------

void TfrmUrlPingAssistant::BuildProfileStuff()
{
    // Without the shared engine, the tree, the profile box and the MIME list stay empty.
    TPingServerObject *store = PingServerObject;
    if (!store)
        return;
    // Three columns with the header hidden; column 1 stretches between the fixed widths of columns
    // 0 and 2.
    tvPingServerList->setColumnCount(3);
    tvPingServerList->header()->hide();
    tvPingServerList->header()->setStretchLastSection(false);
    tvPingServerList->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    tvPingServerList->setColumnWidth(0, 300);
    tvPingServerList->setColumnWidth(2, 80);
    pingtree::Fill(tvPingServerList, *store, true);
    // The placeholder is passed as the box's no-choice entry, which CheckIfProfileSelected rejects
    // by requiring an index above 0.
    pingtree::FillProfileChoice(cbPingServerProfileSelection, *store, text(TextId::txtNoProfileSelected));

    // Each MIME type from the input starts ticked. With none given, the list keeps its current
    // rows.
    if (!m_input.mimeTypes.isEmpty()) {
        lvMIMETypes->clear();
        for (const QString &m : m_input.mimeTypes) {
            auto *item = new QListWidgetItem(m, lvMIMETypes);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Checked);
        }
    }
}

void TfrmUrlPingAssistant::cbPingServerProfileSelectionChange()
{
    // Updates stay off while the rows are rebuilt. With no profile chosen, the description and the
    // list are left empty.
    lvProfileGroupsAndServer->setUpdatesEnabled(false);
    lvProfileGroupsAndServer->clear();
    const TPingServerProfile *p = pingtree::ChosenProfile(cbPingServerProfileSelection);
    edPingServerProfielDescription->setText(p ? p->FDescription : QString());
    if (p) {
        for (int i = 0; i < p->PingServerList.Count(); ++i) {
            const TPingServer *s = p->PingServerList.Objects(i);
            // One row per server of the profile, in the profile's order.
            new QTreeWidgetItem(lvProfileGroupsAndServer, {Describe(s->FGermanDesc, s->FEnglishDesc), s->FURL});
        }
    }
    lvProfileGroupsAndServer->setUpdatesEnabled(true);
}

// ---- pages and buttons ------------------------------------------------------------

void TfrmUrlPingAssistant::SetWorkMode(TURLPingAssistantWorkMode mode)
{
    // Used when a URL list is given: a ping mode skips pages 1 to 3, lands on page 4, then moves
    // on as that mode's button would. Other modes are only stored.
    m_workMode = mode;
    if (mode == wmPingAll || mode == wmPingUsingProfile || mode == wmPingUsingSelection) {
        goToPage(pSelectPingMode);
        m_pingMode = utpGivenList;
        chooseServers(mode, mode == wmPingAll ? 3 : mode == wmPingUsingProfile ? 1 : 2);
    }
}

void TfrmUrlPingAssistant::AddGivenURL(const QString &item)
{
    // Keeps m_givenURLList sorted and free of duplicates. With {a, c}, adding b inserts it between
    // them; adding c again finds c at the lower bound and is skipped.
    const auto at = std::lower_bound(m_givenURLList.begin(), m_givenURLList.end(), item);
    if (at == m_givenURLList.end() || *at != item)
        m_givenURLList.insert(at, item);
}

void TfrmUrlPingAssistant::goToPage(int page)
{
    // A request for the current page, or for a page outside 0 to pDone, does nothing, so pageEntry
    // runs once per real page change.
    if (page == currentPage() || page < 0 || page > pDone)
        return;
    pager()->setCurrentIndex(page);
    pageEntry(page);
}

void TfrmUrlPingAssistant::pageEntry(int page)
{
    // Pages 2 and 3 share step 2, and pages 5 and 6 share step 4, so the step's caption follows
    // the page entered.
    if (page == pSelectURLs)
        setStepCaption(2, text(TextId::txtURLS_2));
    else if (page == pSelectMIMEType)
        setStepCaption(2, text(TextId::txtMIMEType_4));
    else if (page == pProfileSelection)
        setStepCaption(4, text(TextId::txtProfile_2));
    else if (page == AdvOfficePage1)
        setStepCaption(4, text(TextId::txtPingserver_2));
    UpdateButtonsAndStuff();
    // The pre-summary is written before the page shows, so its labels reflect the latest choices.
    if (page == pProcessSUmmary)
        CreatePreSummary();
    showPage(page);
    // m_buildedURLCount stays -1 until a read reports, so the database is read only on the first
    // visit to page 2. Entering page 8 starts the run.
    if (page == pSelectURLs && m_buildedURLCount == -1)
        BuildURLListFromDB();
    else if (page == pProgress)
        PingMainRoutine();
}

void TfrmUrlPingAssistant::UpdateButtonsAndStuff()
{
    const int page = currentPage();
    btnBack->setVisible(true);
    bool back = true, next = true;
    switch (page) {
    case pWelcome: back = false; break;
    // Next is hidden on page 1 and page 4, because their choice buttons move the wizard on.
    case pSelectURLsToPing: next = false; break;
    case pSelectPingMode:
        // Back from page 4 is offered only without a given list. With one, pages 1 to 3 were
        // skipped, and backClicked has no target for utpGivenList.
        back = m_givenURLList.isEmpty();
        next = false;   // the page is left through its three buttons
        break;
    case pProgress:
    case pDone: back = next = false; break;
    default: break;
    }
    showButtons(back, next);
    // Next waits while the URL list is read: it would count an unfinished list.
    btnNext->setEnabled(!(page == pSelectURLs && m_urlJob.isRunning()));
    // Cancel becomes Close on the done page; both captions lead to cancelClicked.
    btnCancel->setText(text(page == pDone ? TextId::txtClose : TextId::txtCancel));
}

void TfrmUrlPingAssistant::CreatePreSummary()
{
    // Label1 and Label4 are fixed. Label2 names the servers by work mode and Label3 the URLs by
    // ping mode. In profile mode with no profile, the title is empty.
    Label1->setText(text(TextId::txtYouHaveMadeAllNecessarySettingsForThePin));
    switch (m_workMode) {
    case wmPingAll: Label2->setText(text(TextId::txtPingUsingAllPingserverS)); break;
    case wmPingUsingProfile: {
        const TPingServerProfile *p = pingtree::ChosenProfile(cbPingServerProfileSelection);
        Label2->setText(formatText(TextId::txtPingUsingPingserverProfileS, {p ? p->FTitle : QString()}));
        break;
    }
    case wmPingUsingSelection:
        Label2->setText(formatText(TextId::txtPingUsingDSelectedPingserverS, {m_selectedPingServer}));
        break;
    default: Label2->clear(); break;
    }
    switch (m_pingMode) {
    // The counts are the given list's size or the ticked counts stored by the Check functions when
    // pages 2, 3 and 6 were left.
    case utpGivenList: Label3->setText(formatText(TextId::txtPingDSelectedURLS, {int(m_givenURLList.size())})); break;
    case utpAllURLs: Label3->setText(text(TextId::txtPingAllURLSFromTheDatabase)); break;
    case utpMimeType: Label3->setText(formatText(TextId::txtPingURLSByDSelectedMIMETypeS, {m_selectedMimeTypes})); break;
    case utpSelection: Label3->setText(formatText(TextId::txtPingDSelectedURLS_2, {m_selectedURLs})); break;
    default: Label3->clear(); break;
    }
    Label4->setText(text(TextId::txtPressTheNextButtonToStartThePingProcessD));
}

void TfrmUrlPingAssistant::nextClicked()
{
    // Next checks the page's choice before moving on. Page 7 starts the run by entering page 8.
    switch (currentPage()) {
    case pWelcome: goToPage(pSelectURLsToPing); break;
    case pSelectURLs:
        if (CheckIfURLsSelected())
            goToPage(pSelectPingMode);
        break;
    case pSelectMIMEType:
        if (CheckIfMimeTypeSelected())
            goToPage(pSelectPingMode);
        break;
    case pProfileSelection:
        if (CheckIfProfileSelected())
            goToPage(pProcessSUmmary);
        break;
    case AdvOfficePage1:
        if (CheckIfPingServerSelected())
            goToPage(pProcessSUmmary);
        break;
    case pProcessSUmmary: goToPage(pProgress); break;
    default: break;
    }
}

void TfrmUrlPingAssistant::backClicked()
{
    // Back retraces the forward path. Page 4 goes back by the URL mode and page 7 by the server
    // mode, because pages were skipped on the way forward.
    switch (currentPage()) {
    case pSelectURLsToPing: goToPage(pWelcome); break;
    case pSelectURLs:
    case pSelectMIMEType: goToPage(pSelectURLsToPing); break;
    case pSelectPingMode:
        if (m_pingMode == utpAllURLs)
            goToPage(pSelectURLsToPing);
        else if (m_pingMode == utpMimeType)
            goToPage(pSelectMIMEType);
        else if (m_pingMode == utpSelection)
            goToPage(pSelectURLs);
        break;
    case pProfileSelection:
    case AdvOfficePage1: goToPage(pSelectPingMode); break;
    case pProcessSUmmary:
        if (m_workMode == wmPingAll)
            goToPage(pSelectPingMode);
        else if (m_workMode == wmPingUsingProfile)
            goToPage(pProfileSelection);
        else if (m_workMode == wmPingUsingSelection)
            goToPage(AdvOfficePage1);
        break;
    default: break;
    }
}

void TfrmUrlPingAssistant::chooseURLs(TURLsToPingMode mode, int step)
{
    // The mode is stored before the move, so pageEntry and the pre-summary see it.
    m_pingMode = mode;
    goToPage(currentPage() + step);
}

void TfrmUrlPingAssistant::chooseServers(TURLPingAssistantWorkMode mode, int step)
{
    m_workMode = mode;
    goToPage(currentPage() + step);
}

bool TfrmUrlPingAssistant::CheckIfURLsSelected()
{
    // Counts ticked rows. The count is kept for the summary only when at least one row is ticked;
    // otherwise an error is shown and the page stays.
    int n = 0;
    for (int i = 0; i < lvURLSelection->topLevelItemCount(); ++i)
        n += lvURLSelection->topLevelItem(i)->checkState(0) == Qt::Checked;
    if (n > 0) {
        m_selectedURLs = n;
        return true;
    }
    error(this, text(TextId::txtThereAreNoURLSSelectedFromTheListPleaseS));
    return false;
}

bool TfrmUrlPingAssistant::CheckIfMimeTypeSelected()
{
    int n = 0;
    for (int i = 0; i < lvMIMETypes->count(); ++i)
        n += lvMIMETypes->item(i)->checkState() == Qt::Checked;
    if (n > 0) {
        m_selectedMimeTypes = n;
        return true;
    }
    error(this, text(TextId::txtThereIsNoMIMETypeSelectedFromTheListPlea));
    return false;
}

bool TfrmUrlPingAssistant::CheckIfProfileSelected()
{
    // Index 0 is the no-profile entry, so only a higher index counts as a choice.
    if (cbPingServerProfileSelection->currentIndex() > 0)
        return true;
    error(this, text(TextId::txtThereIsNoPingserverProfileSelectedFromTh));
    return false;
}

bool TfrmUrlPingAssistant::CheckIfPingServerSelected()
{
    int n = 0;
    // Only server rows, the children of group rows, are counted; checks on group rows are ignored.
    for (int g = 0; g < tvPingServerList->topLevelItemCount(); ++g) {
        const QTreeWidgetItem *group = tvPingServerList->topLevelItem(g);
        for (int s = 0; s < group->childCount(); ++s)
            n += group->child(s)->checkState(0) == Qt::Checked;
    }
    if (n > 0) {
        m_selectedPingServer = n;
        return true;
    }
    error(this, text(TextId::txtThereIsNoPingserverSelectedFromTheListPl));
    return false;
}

void TfrmUrlPingAssistant::applySelection(const tools::SelectionCommand &c)
{
    if (c.list == Urls) {
        tools::ApplySelection(lvURLSelection, 1, c);
        return;
    }
    if (c.list == Mimes) {
        tools::ApplySelection(lvMIMETypes, c);
        return;
    }
    // Server commands touch only server rows, never group rows, with updates paused while they
    // run.
    tvPingServerList->setUpdatesEnabled(false);
    for (int g = 0; g < tvPingServerList->topLevelItemCount(); ++g) {
        QTreeWidgetItem *group = tvPingServerList->topLevelItem(g);
        for (int s = 0; s < group->childCount(); ++s) {
            QTreeWidgetItem *server = group->child(s);
            const bool checked = server->checkState(0) == Qt::Checked;
            // Check and Uncheck force the state and Invert flips it. The state is written only
            // when it changes, e.g. Check leaves ticked rows alone.
            const bool on = c.effect == tools::CheckEffect::Check     ? true
                            : c.effect == tools::CheckEffect::Uncheck ? false
                                                                      : !checked;
            if (checked != on)
                server->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
        }
    }
    tvPingServerList->setUpdatesEnabled(true);
}

// ---- the URL list -----------------------------------------------------------------

void TfrmUrlPingAssistant::BuildURLListFromDB()
{
    // A read already running is not started again. Without the database file, the wizard closes at
    // once, as a cancel would.
    if (m_urlJob.isRunning())
        return;
    if (!QFileInfo(m_input.database).isFile()) {
        requestClose(false);
        return;
    }
    // A 0 to 0 range shows a busy bar until the first progress report brings the maximum.
    pburllistbuilding->setRange(0, 0);
    lblURLListProgress->setText(text(TextId::txtPreparing));
    urllistbuilderpanel->show();
    m_urlJob.startURLList(m_input.database, m_input.connection);
    // Refreshing the buttons disables Next while the read runs.
    UpdateButtonsAndStuff();
}

void TfrmUrlPingAssistant::onUrlListProgress(int position, int maximum)
{
    // The first report's maximum sets m_buildedURLCount, which also marks the list as read for
    // pageEntry.
    if (m_buildedURLCount == -1)
        m_buildedURLCount = maximum;
    // A negative maximum becomes 0, and the position is capped at the maximum.
    pburllistbuilding->setRange(0, qMax(maximum, 0));
    pburllistbuilding->setValue(qMin(position, maximum));
    lblURLListProgress->setText(formatText(TextId::txtURLDOfD, {position, maximum}));
}

void TfrmUrlPingAssistant::onUrlListRead(const std::vector<PingUrlRow> &rows)
{
    // When no progress report came, the row count marks the list as read.
    if (m_buildedURLCount == -1)
        m_buildedURLCount = int(rows.size());
    // An empty result leaves the list as it was. Otherwise all rows are added in one batch with
    // updates off, each ticked and carrying its row id.
    if (!rows.empty() && !m_cancelled) {
        lvURLSelection->setUpdatesEnabled(false);
        lvURLSelection->clear();
        QList<QTreeWidgetItem *> items;
        items.reserve(int(rows.size()));
        for (const PingUrlRow &r : rows) {
            auto *item = new QTreeWidgetItem({r.url, r.mimeType, QString::number(r.httpStatus)});
            item->setData(0, kRowIdRole, r.id);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            item->setCheckState(0, Qt::Checked);
            items << item;
        }
        lvURLSelection->addTopLevelItems(items);
        lvURLSelection->setUpdatesEnabled(true);
        for (int c = 0; c < 3; ++c)
            lvURLSelection->resizeColumnToContents(c);
        // Columns are fitted to their contents, but columns 0 and 1 keep at least 250 and 75
        // pixels. A 180-pixel URL fit becomes 250.
        lvURLSelection->setColumnWidth(0, qMax(250, lvURLSelection->columnWidth(0)));
        lvURLSelection->setColumnWidth(1, qMax(75, lvURLSelection->columnWidth(1)));
    }
    // A read that ends after a cancel leaves no rows.
    if (m_cancelled)
        lvURLSelection->clear();
    urllistbuilderpanel->hide();
    UpdateButtonsAndStuff();
    // A close that was waiting for this read goes ahead once nothing else runs.
    if (m_closeAfterStop && !Working())
        finishClose();
}

void TfrmUrlPingAssistant::onReadFailed(const QString &message)
{
    urllistbuilderpanel->hide();
    UpdateButtonsAndStuff();
    // A waiting close wins over the error: the window ends without showing the message.
    if (m_closeAfterStop && !Working()) {
        finishClose();
        return;
    }
    error(this, message);
    // A run whose queue could not be read stays prepared and unstarted: Cancel asks
    // and stops the engine, which then writes the summary.
}

// ---- the run ------------------------------------------------------------------------

void TfrmUrlPingAssistant::PingMainRoutine()
{
    // The animation turns busy even when the engine is missing or not idle and nothing starts.
    imgPingAnimation->setRange(0, 0);   // runs from here on
    TPingServerObject *engine = PingServerObject;
    if (!engine || engine->FPingerStatus != psIdle)
        return;
    // Busy is set before the queues are filled. From then on requestClose treats this as a running
    // run, and FFormHandle sends the engine's messages to this window.
    engine->FPingerStatus = psBusy;
    pbOverall->setRange(0, 0);
    pbOverall->setValue(0);
    lblCurrentProcess->setText(text(TextId::txtPreparing));
    lblOverall->setText(text(TextId::txtPreparing));
    engine->ResetPinger();
    engine->FFormHandle = m_handle.handle();
    engine->ResultDatabaseFileName = m_input.database;

    // Sets the preparing bar and count; 12 given URLs show 0 of 12.
    auto begin = [this](int maximum, TextId counting) {
        pbOverall->setRange(0, maximum);
        pbOverall->setValue(0);
        lblOverall->setText(formatText(counting, {0, maximum}));
    };
    switch (m_pingMode) {
    case utpGivenList:
        begin(int(m_givenURLList.size()), TextId::txtURLDOfD);
        for (const QString &item : m_givenURLList)
            engine->ToPingURLsList.Add(item);
        break;
    case utpSelection: {
        // Ticked rows are queued with their row id and URL. The bar counts every row, ticked or
        // not.
        const int n = lvURLSelection->topLevelItemCount();
        begin(n, TextId::txtURLDOfD);
        for (int i = 0; i < n; ++i) {
            const QTreeWidgetItem *item = lvURLSelection->topLevelItem(i);
            if (item->checkState(0) == Qt::Checked)
                engine->ToPingURLsList.Add(PingQueueItem(item->data(0, kRowIdRole).toLongLong(), item->text(0)));
        }
        break;
    }
    // A maximum of 0 keeps the bar busy until the queue job reports. The run continues in
    // onQueueRead.
    case utpAllURLs:
        begin(0, TextId::txtURLDOfD);
        m_queueJob.startAllURLs(m_input.database, m_input.connection);
        return;   // goes on in onQueueRead
    case utpMimeType: {
        // Every MIME type is passed with its ticked state; the bar counts types, not URLs.
        std::vector<MimeChoice> types;
        for (int i = 0; i < lvMIMETypes->count(); ++i)
            types.push_back({lvMIMETypes->item(i)->text(), lvMIMETypes->item(i)->checkState() == Qt::Checked});
        begin(int(types.size()), TextId::txtMIMETypeDOfD);
        m_queueJob.startMimeTypes(m_input.database, m_input.connection, types);
        return;
    }
    default: break;
    }
    finishQueuesAndStart();
}

void TfrmUrlPingAssistant::onQueueProgress(int position, int maximum)
{
    // After a cancel, progress reports are dropped, so the cancelling texts stay.
    if (m_cancelled)
        return;
    pbOverall->setRange(0, qMax(maximum, 0));
    pbOverall->setValue(qMin(position, maximum));
    lblOverall->setText(
        formatText(m_pingMode == utpMimeType ? TextId::txtMIMETypeDOfD : TextId::txtURLDOfD, {position, maximum}));
}

void TfrmUrlPingAssistant::onQueueRead(const QStringList &items)
{
    // A cancelled run adds nothing and does not start; it only completes a close that waited for
    // this read.
    if (m_cancelled) {
        if (m_closeAfterStop && !Working())
            finishClose();
        return;
    }
    for (const QString &item : items)
        PingServerObject->ToPingURLsList.Add(item);
    finishQueuesAndStart();
}

void TfrmUrlPingAssistant::fillServerQueue()
{
    // The engine is used without a null check. Its callers run only after PingMainRoutine found it
    // present.
    TPingServerObject &engine = *PingServerObject;
    // Both modes walk the tree; all mode takes every server row and selection mode only ticked
    // ones. Each row's kDataRole value indexes the engine's PingServerList, and an index outside
    // that list is skipped.
    if (m_workMode == wmPingAll || m_workMode == wmPingUsingSelection) {
        const bool ticked = m_workMode == wmPingUsingSelection;
        for (int g = 0; g < tvPingServerList->topLevelItemCount(); ++g) {
            const QTreeWidgetItem *group = tvPingServerList->topLevelItem(g);
            for (int s = 0; s < group->childCount(); ++s) {
                const QTreeWidgetItem *server = group->child(s);
                if (ticked && server->checkState(0) != Qt::Checked)
                    continue;
                const int at = server->data(0, kDataRole).toInt();
                if (at >= 0 && at < engine.PingServerList.Count())
                    engine.RPCPingServerToUseList.Add(engine.PingServerList.Objects(at)->FURL);
            }
        }
        // The label shows all groups as done, n of n.
        lblOverall->setText(formatText(TextId::txtPingserverGroupDOfD, {tvPingServerList->topLevelItemCount(),
                                                                         tvPingServerList->topLevelItemCount()}));
    } else if (m_workMode == wmPingUsingProfile) {
        // Profile mode queues the chosen profile's servers in their order. With no profile,
        // nothing is queued.
        if (const TPingServerProfile *p = pingtree::ChosenProfile(cbPingServerProfileSelection)) {
            for (int i = 0; i < p->PingServerList.Count(); ++i)
                engine.RPCPingServerToUseList.Add(p->PingServerList.Objects(i)->FURL);
            lblOverall->setText(formatText(TextId::txtPingserverDOfD, {p->PingServerList.Count(),
                                                                       p->PingServerList.Count()}));
        }
    }
}

void TfrmUrlPingAssistant::finishQueuesAndStart()
{
    TPingServerObject &engine = *PingServerObject;
    fillServerQueue();
    const int urls = engine.ToPingURLsList.Count(), servers = engine.RPCPingServerToUseList.Count();
    lblCurrentProcess->setText(formatText(TextId::txtPingingDURLSToDPingserverS, {urls, servers}));
    // The bar's maximum is URLs times servers. With 20 URLs and 3 servers it is 60, compared
    // against the engine's processed ping count.
    pbOverall->setRange(0, urls * servers);
    pbOverall->setValue(0);
    writeCountLine();
    // A cancel during the queue read stops here: the queues are filled but the engine is never
    // started.
    if (m_cancelled)
        return;
    // The engine lets messages run while it starts its threads: a stop now would
    // race the start, so Cancel and closing wait until it has returned.
    m_starting = true;
    // Cancel is off during the start. m_starting makes requestClose defer and
    // NoURLsLeftMessageReceiver ignore its message.
    btnCancel->setEnabled(false);
    engine.StartPinging();
    m_starting = false;
    btnCancel->setEnabled(true);
    // A close requested during the start is replayed now with the same close-box flag.
    if (m_closeAfterStart) {
        m_closeAfterStart = false;
        requestClose(m_closeBoxAfterStart);
    }
}

void TfrmUrlPingAssistant::writeCountLine()
{
    // Shows "n of m" from the bar itself, so it follows whatever range the current phase has set.
    lblOverall->setText(formatText(TextId::txtDOfDPingsProcessed, {pbOverall->value(), pbOverall->maximum()}));
}

bool TfrmUrlPingAssistant::event(QEvent *e)
{
    // Engine messages arrive as WindowMessageEvent. Each one is consumed here, known or not; other
    // events go to QDialog.
    if (e->type() != WindowMessageEvent::eventType())
        return QDialog::event(e);
    switch (static_cast<WindowMessageEvent *>(e)->message) {
    // The wait cursor stays until StopPingingMessageReceiver unsets it.
    case WM_STARTPINGING: setCursor(Qt::WaitCursor); break;
    case WM_STOPPINGING: StopPingingMessageReceiver(); break;
    case WM_PINGPROGRESS: PingProgressMessageReceiver(); break;
    case WM_NOURLSLEFT: NoURLsLeftMessageReceiver(); break;
    case WM_STARTUPDATEDB: StartUpdateDBMessageReceiver(); break;
    case WM_UPDATEDBPROGRESS: UpdateDBProgressMessageReceiver(); break;
    case WM_STOPUPDATEDB: StopUpdateDBMessageReceiver(); break;
    default: break;
    }
    return true;
}

void TfrmUrlPingAssistant::PingProgressMessageReceiver()
{
    if (!PingServerObject)
        return;
    // The processed count is capped at the bar's maximum.
    pbOverall->setValue(qMin(int(PingServerObject->FPingProgressData.FProcessedPings), pbOverall->maximum()));
    writeCountLine();
}

void TfrmUrlPingAssistant::NoURLsLeftMessageReceiver()
{
    // Acts only on a busy run whose start has returned. Setting psCancelling turns away repeats of
    // this message.
    if (!PingServerObject || PingServerObject->FPingerStatus != psBusy || m_starting)
        return;
    PingServerObject->FPingerStatus = psCancelling;
    // Waits for the handed-over pings to finish before stopping.
    stopRun(true);
}

void TfrmUrlPingAssistant::StartUpdateDBMessageReceiver()
{
    // The database update phase reuses the bar, with a range equal to the number of IDs to update
    // (0 without an engine).
    const int n = PingServerObject ? PingServerObject->IDsToUpdateList.Count() : 0;
    lblCurrentProcess->setText(formatText(TextId::txtUpdatingDDatasets, {n}));
    pbOverall->setRange(0, n);
    pbOverall->setValue(0);
    writeCountLine();
}

void TfrmUrlPingAssistant::UpdateDBProgressMessageReceiver()
{
    if (!PingServerObject)
        return;
    pbOverall->setValue(qMin(int(PingServerObject->FPingProgressData.FUpdatedDBItems), pbOverall->maximum()));
    writeCountLine();
}

void TfrmUrlPingAssistant::StopUpdateDBMessageReceiver()
{
    // The update phase ends with a full bar.
    pbOverall->setValue(pbOverall->maximum());
    writeCountLine();
}

void TfrmUrlPingAssistant::StopPingingMessageReceiver()
{
    pbOverall->setValue(pbOverall->maximum());
    writeCountLine();
    // m_noSummary is set when the close box cancelled the run. Otherwise the engine's summary
    // lines are appended to the memo, one per line, and written to the log with the cancel flag.
    if (!m_noSummary && PingServerObject) {
        QString memo = memoSummary->toPlainText();
        for (const QString &line : PingSummaryLines(*PingServerObject, m_cancelled))
            memo += QLatin1Char('\n') + line;
        memoSummary->setPlainText(memo);
        InsertPingSummaryIntoLog(*PingServerObject, m_cancelled);
    }
    // From the progress page, the end of the run moves on to the done page.
    if (currentPage() < pDone)
        goToPage(currentPage() + 1);
    unsetCursor();
}

// ---- the log ------------------------------------------------------------------------

void TfrmUrlPingAssistant::btnSaveLogClick()
{
    if (!PingServerObject)
        return;
    // The file filter's caption follows the current language.
    const QString filter = Language() == lIdGerman ? QStringLiteral("LOG Datei (*.log)")
                                                          : QStringLiteral("LOG file (*.log)");
    QString file = saveFileName(this, text(TextId::txtSaveLOG), filter, m_input.logFolder);
    if (file.isEmpty())
        return;
    // A name without a suffix gets one: "run" becomes "run.log", while "run.txt" is kept.
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".log");
    // Write errors thrown by SavePingLog are shown as a message and not passed on.
    try {
        SavePingLog(*PingServerObject, file);
    } catch (const std::exception &e) {
        error(this, QString::fromUtf8(e.what()));
    }
}

void TfrmUrlPingAssistant::btnViewLogClick()
{
    viewLog(this);
    // The texts are applied again from the current language once the viewer closes.
    SetLanguage(Language());
}

// ---- cancelling and closing -------------------------------------------------------

bool TfrmUrlPingAssistant::askCancelRun()
{
    // True when the user agrees to cancel the active ping process.
    return confirm(this, text(TextId::txtThereIsAPingProcessActive) + QStringLiteral("\n") +
                             text(TextId::txtDoYouWantToCancelTheActivePingProcess));
}

void TfrmUrlPingAssistant::stopRun(bool waitForPings)
{
    // Only one stop runs at a time; a call while stopping, or without an engine, does nothing.
    if (m_stopping || !PingServerObject)
        return;
    m_stopping = true;
    // A finished earlier stopper thread is joined before m_stopper is reused.
    if (m_stopper.joinable())
        m_stopper.join();
    TPingServerObject *engine = PingServerObject;
    // StopPinging runs off the GUI thread. The engine pointer is taken at call time.
    m_stopper = std::thread([this, engine, waitForPings] {
        using namespace std::chrono_literals;
        if (waitForPings) {
            // The last items may be handed over but not yet taken up: wait until
            // every thread is idle again, so no queued URL is dropped.
            auto busy = [engine] {
                // The engine counts as busy while any thread is active or any pool thread's work
                // status is nonzero, polled every 10 ms.
                if (engine->FPingProgressData.FActiveThreads > 0)
                    return true;
                for (const auto &t : engine->PingThreadPool)
                    if (t && t->FWorkStatus != 0)
                        return true;
                return false;
            };
            while (busy())
                std::this_thread::sleep_for(10ms);
        }
        engine->StopPinging();
        // The end of the stop returns to the GUI thread as a queued call, where onStopped joins
        // this thread.
        QMetaObject::invokeMethod(this, [this] { onStopped(); }, Qt::QueuedConnection);
    });
}

void TfrmUrlPingAssistant::onStopped()
{
    if (m_stopper.joinable())
        m_stopper.join();
    m_stopping = false;
    // A close that waited for the stop goes ahead once no read job or start is left.
    if (m_closeAfterStop && !Working())
        finishClose();
}

void TfrmUrlPingAssistant::cancelClicked()
{
    // Cancel and Close take the same path as the close box, but without suppressing the summary.
    requestClose(false);
}

void TfrmUrlPingAssistant::helpClicked()
{
    if (openHelp)
        openHelp();
}

void TfrmUrlPingAssistant::closeEvent(QCloseEvent *event)
{
    // Only finishClose lets a close through. Any other close, such as the close box, is turned
    // into requestClose(true).
    if (m_allowClose) {
        event->accept();
        return;
    }
    event->ignore();
    requestClose(true);
}

void TfrmUrlPingAssistant::requestClose(bool closeBox)
{
    // The flag tells finishQueuesAndStart to repeat this request once the start returns.
    if (m_starting) {
        // The engine is still starting its threads; the close follows its start.
        m_closeAfterStart = true;
        m_closeBoxAfterStart = closeBox;
        return;
    }
    TPingServerObject *engine = PingServerObject;
    // Only a busy run started by this window counts as running.
    const bool running = engine && engine->FPingerStatus == psBusy && engine->FFormHandle == m_handle.handle();
    if (running) {
        if (!askCancelRun())
            return;
        // After the user agrees, the run is marked cancelled, and a close-box cancel also skips
        // the summary. The queue read is cancelled, the stop does not wait for pings, and the
        // window closes after onStopped.
        m_cancelled = true;
        m_noSummary = closeBox;
        showCancelling({lblCurrentProcess, lblOverall});
        m_queueJob.cancel();
        m_closeAfterStop = true;
        stopRun(false);
        return;
    }
    // A stop already under way or a queue still being read delays the close until its end.
    if (m_stopping || m_queueJob.isRunning()) {
        // A run is ending by itself: the window closes once the engine has stopped.
        m_closeAfterStop = true;
        return;
    }
    finishClose();
}

void TfrmUrlPingAssistant::finishClose()
{
    // Setting m_allowClose lets closeEvent accept; done(Rejected) ends the dialog's exec.
    m_allowClose = true;
    m_urlJob.cancel();
    QDialog::done(QDialog::Rejected);
}

// ---- texts --------------------------------------------------------------------------

void TfrmUrlPingAssistant::SetLanguage(int languageId)
{
    // The frame's texts come first; the step captions that depend on the chosen modes then
    // override its defaults.
    applyFrameLanguage(languageId);
    setWindowTitle(text(TextId::txtURLPingAssistant));
    if (m_workMode == wmPingAll || m_workMode == wmPingUsingSelection)
        setStepCaption(4, text(TextId::txtPingserver_2));
    if (m_pingMode == utpMimeType)
        setStepCaption(2, text(TextId::txtMIMEType_4));

    lvURLSelection->setHeaderLabels({text(TextId::txtURL_2), text(TextId::txtMIMEType_2), text(TextId::txtHTTPStatus_2)});
    lblProfileBox->setText(text(TextId::txtSelectPingserverProfile));
    lblProfileDescription->setText(text(TextId::txtDescription_4));
    lblPingServerProfilePingServerSelection->setText(text(TextId::txtPingserverSelectionPingserverList));
    lvProfileGroupsAndServer->setHeaderLabels({text(TextId::txtDescription_3), text(TextId::txtURL_2)});
    lblUrlPingAssistantIntroText->setText(text(TextId::txtThisDialogWillGuideYouThruThePingingProc));
    btnAllServer->setText(text(TextId::txtPingAllServer));
    btnProfile->setText(text(TextId::txtPingUsingProfile));
    btnSelection->setText(text(TextId::txtPingUsingServerSelectionList));
    btnURLSelection->setText(text(TextId::txtSelectURLS));
    btnMimeTypeSelection->setText(text(TextId::txtSelectMIMETypes));
    btnAllURLs->setText(text(TextId::txtAllURLS));

    // The profile box: the same entries again, the choice kept, no change event.
    if (PingServerObject)
        pingtree::FillProfileChoice(cbPingServerProfileSelection, *PingServerObject,
                                    text(TextId::txtNoProfileSelected));


    lblURLSelectionList->setText(text(TextId::txtPleaseSelectOneOrMoreURLSYouWantToPingFr));
    lblMIMETypeSelectionText->setText(text(TextId::txtPleaseSelectOneOrMoreMIMETypesYouWantToP));
    lblProfileSelectionDescription->setText(text(TextId::txtPleaseSelectThePingserverProfileYouWantT));
    lblPingServerSelectionDescription->setText(text(TextId::txtPleaseSelectOneOrMorePingserverYouWantTo));
    lblSummaryListDescription->setText(text(TextId::txtPleaseVerifyTheSelectedOptionsBeforeYouS));
    lblDoneText->setText(text(TextId::txtPingSummaryPingLOG));

    // The server tree's texts are rewritten in place from the engine's store.
    if (PingServerObject)
        pingtree::Retext(tvPingServerList, *PingServerObject);
    btnSaveLog->setText(text(TextId::txtSaveLOG));
    btnViewLog->setText(text(TextId::txtViewLOG));
    // Refreshes the buttons, including the Cancel or Close caption for the new language.
    UpdateButtonsAndStuff();
}

} // namespace ovl
