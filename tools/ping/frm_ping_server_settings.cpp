/*
 * Implements the ping-server settings dialog, which edits a shared TPingServerObject store through
 * two stacked widgets. One stack holds two tool bars; the other holds seven pages: three main
 * pages (general options, server list, profile manager) and four form pages for adding or editing
 * a group, a server or a profile, or for picking servers to add to a profile. SetWorkMode picks
 * the main page and its tool bar. A command opens a form page through showPage and records what
 * the form is doing in m_formWorkMode; btnOKClick then validates the form, commits it to the
 * store's sorted lists and returns through backToMainPage. Tree rows find their store objects
 * through kDataRole (a list position) and kTagRole (a group number). The m_filling flag is raised
 * around every refill made by code, so the widgets' change signals do not run the handlers.
 */
#include "texts/texts.h"

#include "tools/ping/frm_ping_server_settings.h"

#include "settings/app_settings.h"
#include "texts/text_format.h"
#include "tools/ping/ping_server_object.h"
#include "tools/ping/ping_server_tree.h"

#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

namespace ovl {

namespace {

using texts::formatText;
using texts::text;

using pingtree::kDataRole;
using pingtree::kTagRole;

using pingtree::Language;
using pingtree::Describe;

// Two texts count as the same when TPingSortedList::compareTexts returns zero for them, so the URL
// checks below use that comparison rather than QString equality.
bool sameText(const QString &a, const QString &b)
{
    return TPingSortedList<void>::compareTexts(a, b) == 0;
}

// The tool bar commands in the order of their bars.
struct Command
{
    // Object name of the QAction; it is also the action's key in m_actions, which every later
    // lookup by name goes through.
    const char *name;
    // Caption that SetLanguage gives the action in the current language.
    TextId caption;
};
// First tool bar page, shown for the server list; buildUi puts separators before entries 3 and 6,
// which splits the bar into group commands, server commands and the restore command.
const Command kServerListCommands[] = {
    {"acAddGroup", TextId::txtAddGroup},       {"acEditGroup", TextId::txtEditGroup},
    {"acDeleteGroup", TextId::txtDeleteGroup}, {"acAddServer", TextId::txtAddServer},
    {"acEditServer", TextId::txtEditServer},   {"acDeleteServer", TextId::txtDeleteServer},
    {"acRestoreDefaultPingServerList", TextId::txtRestoreDefaultPingserverList},
};
// Second tool bar page, for the profile manager; separators before entries 3 and 5 split it into
// profile commands, profile-server commands and check-mark commands.
const Command kProfileCommands[] = {
    {"acAddProfile", TextId::txtAddProfile},
    {"acEditProfile", TextId::txtEditProfile_2},
    {"acDeleteProfile", TextId::txtDeleteProfile_2},
    {"acAddServerToProfile", TextId::txtAddServer_2},
    {"acDeleteServerFromProfile", TextId::txtDeleteServer_2},
    {"acSelectAll", TextId::txtSelectAll},
    {"acInvertSelection", TextId::txtInvertSelection},
    {"acDeselectAll", TextId::txtDeselectAll},
};
// Priority captions in combo index order; the index itself is what Save stores in FThreadPriority,
// so this order must match the seven untranslated names filled in by buildUi.
const TextId kPriorities[] = {TextId::txtIdle,   TextId::txtLowest,  TextId::txtLower,       TextId::txtNormal,
                              TextId::txtHigher, TextId::txtHighest, TextId::txtTimeCritical};

// Fixed captions of labels, by the name the dialog keeps them under.
struct LabelText
{
    // Key in m_labels; a key that is missing there, or that maps to null, is skipped by
    // SetLanguage.
    const char *key;
    TextId id;
};
// SetLanguage walks this table to caption every registered label; the same TextId can serve
// several keys.
const LabelText kLabelTexts[] = {
    {"gbGeneralThreadingOptions", TextId::txtGeneralSettings_3},
    {"lblNumberThreads", TextId::txtNumberOfThreads},
    {"lblThreadPriority", TextId::txtThreadPriorityJustForExperiencedUsers},
    {"gbDatabaseUpdate", TextId::txtDatabaseUpdate},
    {"lblProfileChoice", TextId::txtSelectPingserverProfile},
    {"lblPingServerProfilePingServerSelection", TextId::txtPingserverSelectionPingserverList},
    {"lblProfileDescription", TextId::txtDescription_4},
    {"lblGermanDesc", TextId::txtGermanDescription},
    {"lblEnglishDesc", TextId::txtEnglishDescription},
    {"lblServerURL", TextId::txtPingserverUrl},
    {"lblServerGermanDesc", TextId::txtGermanDescription},
    {"lblServerEnglishDesc", TextId::txtEnglishDescription},
    {"lblServerGroups", TextId::txtPingserverGroup},
    {"lblProfileTitle", TextId::txtTitle_2},
    {"lblProfileDescriptionEdit", TextId::txtDescription_5},
};

// Finds an entry by pointer identity, not by key, with a linear scan; returns -1 when the object
// is not in the list.
template <class T>
int positionOf(const TPingSortedList<T> &list, const T *object)
{
    for (int i = 0; i < list.Count(); ++i)
        if (list.Objects(i) == object)
            return i;
    return -1;
}

// Moves an entry to the place of its new key; false (and nothing moved) when
// another entry holds that key.
template <class T>
bool rekey(TPingSortedList<T> &list, T *object, const QString &key)
{
    // Example with keys A, B, C and the object stored under B (at 1): new key C gives other 2, so
    // it is refused; new key D deletes entry 1 and adds the object under D; new key B gives other
    // equal to at, so the entry is simply re-added.
    const int at = positionOf(list, object);
    const int other = list.IndexOf(key);
    if (other >= 0 && other != at)
        return false;
    // An object that was not in the list (at -1) is only added, as long as the key is free.
    if (at >= 0)
        list.Delete(at);
    list.Add(key, object);
    return true;
}

} // namespace

// The dialog is built fully here; SetWorkMode, Load and SetLanguage fill it in afterwards.
TfrmPingServerSettings::TfrmPingServerSettings(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmPingServerSettings"));
    // confirm and information are members holding callables; every question and notice in the
    // dialog goes through them, so replacing them changes every prompt at once. The question
    // defaults to Yes.
    confirm = [](QWidget *p, const QString &t) {
        return QMessageBox::question(p, QString(), t, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) ==
               QMessageBox::Yes;
    };
    information = [](QWidget *p, const QString &t) { QMessageBox::information(p, QString(), t); };
    buildUi();
    resize(950, 750);
    // Apply stays off until the user changes a general option; Save turns it off again.
    btnApply->setEnabled(false);
}

// Only line edits made by buildUi's lineEdit helper carry object names, so only they can be found
// here; returns null otherwise.
QLineEdit *TfrmPingServerSettings::edit(const QString &name) const
{
    return findChild<QLineEdit *>(name);
}

// Returns null for a name that was never registered by makeAction.
QAction *TfrmPingServerSettings::action(const QString &name) const
{
    return m_actions.value(name);
}

// Returns null for a page outside 0 to 6.
QLabel *TfrmPingServerSettings::pageTitle(int page) const
{
    return m_titles.value(page);
}

int TfrmPingServerSettings::currentPage() const
{
    return tbSettingsPager->currentIndex();
}

// Pages must be added in this order: their position in tbSettingsPager is the page number used by
// SetWorkMode (int(mode)), btnOKClick and the m_titles and m_descriptions lists.
void TfrmPingServerSettings::buildUi()
{
    auto *root = new QVBoxLayout(this);
    lblCaption = new QLabel(this);
    QFont big = lblCaption->font();
    big.setBold(true);
    big.setPointSize(big.pointSize() + 2);
    lblCaption->setFont(big);
    root->addWidget(lblCaption);

    // Each action is registered in m_actions under its object name; the connections, UpdateButtons
    // and SetLanguage all look actions up by that name.
    auto makeAction = [this](const Command &c) {
        auto *a = new QAction(this);
        a->setObjectName(QString::fromLatin1(c.name));
        m_actions.insert(a->objectName(), a);
        return a;
    };
    tbpMainPager = new QStackedWidget(this);
    // Adds a separator before every index listed in breaks; for example {3, 6} puts bars before
    // acAddServer and acRestoreDefaultPingServerList.
    auto toolbarPage = [&](const Command *first, int count, std::initializer_list<int> breaks) {
        auto *bar = new QToolBar(tbpMainPager);
        bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        for (int i = 0; i < count; ++i) {
            if (std::find(breaks.begin(), breaks.end(), i) != breaks.end())
                bar->addSeparator();
            bar->addAction(makeAction(first[i]));
        }
        tbpMainPager->addWidget(bar);
    };
    toolbarPage(kServerListCommands, int(std::size(kServerListCommands)), {3, 6});
    toolbarPage(kProfileCommands, int(std::size(kProfileCommands)), {3, 5});
    root->addWidget(tbpMainPager);

    tbSettingsPager = new QStackedWidget(this);
    root->addWidget(tbSettingsPager, 1);
    // Every page gets a bold title label and a word-wrapped description label, appended in page
    // order, so m_titles[n] and m_descriptions[n] belong to page n; the page's layout is returned
    // for its own widgets.
    auto page = [this](const char *name) {
        auto *w = new QWidget;
        w->setObjectName(QString::fromLatin1(name));
        auto *l = new QVBoxLayout(w);
        auto *title = new QLabel(w);
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
        auto *description = new QLabel(w);
        description->setWordWrap(true);
        l->addWidget(title);
        l->addWidget(description);
        m_titles << title;
        m_descriptions << description;
        tbSettingsPager->addWidget(w);
        return l;
    };
    // Labels registered here receive their text from kLabelTexts in SetLanguage.
    auto label = [this](const char *key, QWidget *parent) {
        auto *l = new QLabel(parent);
        m_labels.insert(QString::fromLatin1(key), l);
        return l;
    };
    // Object names let edit() find these fields by name.
    auto lineEdit = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };

    // 0 general
    {
        QVBoxLayout *l = page("pPingServerGeneral");
        auto *threading = new QGroupBox(this);
        // Maps the group box's key to null so SetLanguage's label loop skips it; the box title is
        // set by findChild in SetLanguage instead.
        m_labels.insert(QStringLiteral("gbGeneralThreadingOptions"), nullptr);
        threading->setObjectName(QStringLiteral("gbGeneralThreadingOptions"));
        auto *f = new QFormLayout(threading);
        seNumberOfThreads = new QSpinBox(threading);
        // Accepts from 1 to 50 threads.
        seNumberOfThreads->setRange(1, 50);
        cbThreadPriority = new QComboBox(threading);
        // Untranslated placeholders; SetLanguage replaces them with the kPriorities texts in the
        // same order, keeping the chosen index. Index 3 is Normal.
        for (const char *p : {"Idle", "Lowest", "Lower", "Normal", "Higher", "Highest", "TimeCritical"})
            cbThreadPriority->addItem(QString::fromLatin1(p));
        cbThreadPriority->setCurrentIndex(3);
        f->addRow(label("lblNumberThreads", threading), seNumberOfThreads);
        f->addRow(label("lblThreadPriority", threading), cbThreadPriority);
        auto *update = new QGroupBox(this);
        update->setObjectName(QStringLiteral("gbDatabaseUpdate"));
        cbUpdateURLLastPingDateInDB = new QCheckBox(update);
        (new QVBoxLayout(update))->addWidget(cbUpdateURLLastPingDateInDB);
        l->addWidget(threading);
        l->addWidget(update);
        l->addStretch(1);
        // A changed value can be applied.
        connect(seNumberOfThreads, &QSpinBox::valueChanged, this, [this] { btnApply->setEnabled(!m_filling); });
        // Unlike valueChanged above, which also fires when Load sets the value (hence the
        // m_filling check), activated and clicked fire only on user action, so these need no
        // check.
        connect(cbThreadPriority, &QComboBox::activated, this, [this] { btnApply->setEnabled(true); });
        connect(cbUpdateURLLastPingDateInDB, &QCheckBox::clicked, this, [this] { btnApply->setEnabled(true); });
    }
    // 1 server list
    {
        QVBoxLayout *l = page("pPingServerManager");
        tvPingServerList = new QTreeWidget(this);
        tvPingServerList->setObjectName(QStringLiteral("tvPingServerList"));
        tvPingServerList->setSelectionMode(QAbstractItemView::ExtendedSelection);
        tvPingServerList->setSelectionBehavior(QAbstractItemView::SelectRows);
        // Mouse releases on the tree's viewport reach eventFilter, which selects the row and opens
        // the context menu.
        tvPingServerList->viewport()->installEventFilter(this);
        l->addWidget(tvPingServerList, 1);
        // Selection changes made while a tree is being refilled are ignored; selectNode updates
        // the command states itself once the fill ends.
        connect(tvPingServerList, &QTreeWidget::itemSelectionChanged, this, [this] {
            if (!m_filling)
                UpdateButtons();
        });
    }
    // 2 profile manager
    {
        QVBoxLayout *l = page("pPingServerProfileManager");
        cbPingServerProfileSelection = new QComboBox(this);
        edPingServerProfielDescription = new QLineEdit(this);
        // Shows the chosen profile's description; it is edited only on the profile form page.
        edPingServerProfielDescription->setReadOnly(true);
        lvProfileGroupsAndServer = new QTreeWidget(this);
        // A flat list of the chosen profile's servers, one checkable row per server.
        lvProfileGroupsAndServer->setRootIsDecorated(false);
        lvProfileGroupsAndServer->setColumnCount(2);
        lvProfileGroupsAndServer->setColumnWidth(0, 300);
        l->addWidget(label("lblProfileChoice", this));
        l->addWidget(cbPingServerProfileSelection);
        l->addWidget(label("lblProfileDescription", this));
        l->addWidget(edPingServerProfielDescription);
        l->addWidget(label("lblPingServerProfilePingServerSelection", this));
        l->addWidget(lvProfileGroupsAndServer, 1);
        connect(cbPingServerProfileSelection, &QComboBox::activated, this, [this] { DisplaySelectedItem(); });
        // itemChanged also fires on check-state changes, which is how ticking a row enables the
        // profile-server delete command.
        connect(lvProfileGroupsAndServer, &QTreeWidget::itemChanged, this, [this] {
            if (!m_filling)
                profileCheckboxClick();
        });
    }
    // 3 group
    {
        QVBoxLayout *l = page("pAddPingServerGroup");
        edGermanDesc = lineEdit("edGermanDesc");
        edEnglishDesc = lineEdit("edEnglishDesc");
        l->addWidget(label("lblGermanDesc", this));
        l->addWidget(edGermanDesc);
        l->addWidget(label("lblEnglishDesc", this));
        l->addWidget(edEnglishDesc);
        l->addStretch(1);
    }
    // 4 server
    {
        QVBoxLayout *l = page("pAddPingServer");
        edServerURL = lineEdit("edServerURL");
        edServerGermanDesc = lineEdit("edServerGermanDesc");
        edServerEnglishDesc = lineEdit("edServerEnglishDesc");
        cbServerGroups = new QComboBox(this);
        l->addWidget(label("lblServerURL", this));
        l->addWidget(edServerURL);
        l->addWidget(label("lblServerGermanDesc", this));
        l->addWidget(edServerGermanDesc);
        l->addWidget(label("lblServerEnglishDesc", this));
        l->addWidget(edServerEnglishDesc);
        l->addWidget(label("lblServerGroups", this));
        l->addWidget(cbServerGroups);
        l->addStretch(1);
    }
    // 5 profile
    {
        QVBoxLayout *l = page("pAddPingServerProfile");
        edPingServerProfileTitle = lineEdit("edPingServerProfileTitle");
        edPingServerProfileDescription = lineEdit("edPingServerProfileDescription");
        l->addWidget(label("lblProfileTitle", this));
        l->addWidget(edPingServerProfileTitle);
        l->addWidget(label("lblProfileDescriptionEdit", this));
        l->addWidget(edPingServerProfileDescription);
        l->addStretch(1);
    }
    // 6 servers to add to the profile
    {
        QVBoxLayout *l = page("pAddServerToProfile");
        tvAddPingServerToProfile = new QTreeWidget(this);
        tvAddPingServerToProfile->setObjectName(QStringLiteral("tvAddPingServerToProfile"));
        l->addWidget(tvAddPingServerToProfile, 1);
    }

    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    root->addWidget(line);
    auto *bottom = new QHBoxLayout;
    auto small = [this](const char *name, const QString &caption) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(caption);
        b->setFixedSize(28, 22);
        return b;
    };
    btnGerman = small("btnGerman", QStringLiteral("DE"));
    btnGerman->setCheckable(true);
    btnEnglish = small("btnEnglish", QStringLiteral("EN"));
    btnEnglish->setCheckable(true);
    // The help button's object name is used as it stands.
    btnHelp = small("AdvGlowButton41", QStringLiteral("?"));
    btnOK = new QPushButton(this);
    btnCancel = new QPushButton(this);
    btnApply = new QPushButton(this);
    btnDefaults = new QPushButton(this);
    bottom->addWidget(btnGerman);
    bottom->addWidget(btnEnglish);
    bottom->addWidget(btnHelp);
    bottom->addStretch(1);
    // autoDefault is off so that Enter in a line edit does not press one of these buttons.
    for (QPushButton *b : {btnOK, btnCancel, btnApply, btnDefaults}) {
        b->setFixedSize(75, 25);
        b->setAutoDefault(false);
        bottom->addWidget(b);
    }
    root->addLayout(bottom);

    connect(btnOK, &QPushButton::clicked, this, &TfrmPingServerSettings::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmPingServerSettings::btnCancelClick);
    connect(btnApply, &QPushButton::clicked, this, [this] {
        // When Save fails, Apply stays enabled so the user can try again.
        if (!Save())
            return;
        btnApply->setEnabled(false);
        UpdateButtons();
    });
    connect(btnDefaults, &QPushButton::clicked, this, [this] {
        // The values a store starts with when it has no settings file.
        seNumberOfThreads->setValue(5);
        // The defaults are only put into the widgets; nothing reaches the store until Apply or OK
        // saves them.
        cbThreadPriority->setCurrentIndex(3);
        cbUpdateURLLastPingDateInDB->setChecked(true);
        btnApply->setEnabled(true);
        UpdateButtons();
    });
    connect(btnHelp, &QToolButton::clicked, this, [this] {
        // openHelp is an optional callable; when it is unset the button does nothing but refresh
        // the command states.
        if (openHelp)
            openHelp();
        UpdateButtons();
    });
    connect(btnGerman, &QToolButton::clicked, this, [this] {
        // The language is written into the application settings here and again inside SetLanguage;
        // with no ApplicationSettings only the dialog's texts change.
        if (ApplicationSettings)
            ApplicationSettings->FCurrentLanguageID = lIdGerman;
        SetLanguage(lIdGerman);
    });
    connect(btnEnglish, &QToolButton::clicked, this, [this] {
        if (ApplicationSettings)
            ApplicationSettings->FCurrentLanguageID = lIdEnglish;
        SetLanguage(lIdEnglish);
    });

    // Connects a named action to a handler without arguments; the name must match one registered
    // by makeAction.
    auto on = [this](const char *name, void (TfrmPingServerSettings::*handler)()) {
        connect(m_actions.value(QString::fromLatin1(name)), &QAction::triggered, this, handler);
    };
    on("acAddGroup", &TfrmPingServerSettings::acAddGroupExecute);
    on("acEditGroup", &TfrmPingServerSettings::acEditGroupExecute);
    on("acDeleteGroup", &TfrmPingServerSettings::acDeleteGroupExecute);
    on("acAddServer", &TfrmPingServerSettings::acAddServerExecute);
    on("acEditServer", &TfrmPingServerSettings::acEditServerExecute);
    on("acDeleteServer", &TfrmPingServerSettings::acDeleteServerExecute);
    on("acRestoreDefaultPingServerList", &TfrmPingServerSettings::acRestoreDefaultPingServerListExecute);
    on("acAddProfile", &TfrmPingServerSettings::acAddProfileExecute);
    on("acEditProfile", &TfrmPingServerSettings::acEditProfileExecute);
    on("acDeleteProfile", &TfrmPingServerSettings::acDeleteProfileExecute);
    on("acAddServerToProfile", &TfrmPingServerSettings::acAddServerToProfileExecute);
    on("acDeleteServerFromProfile", &TfrmPingServerSettings::acDeleteServerFromProfileExecute);
    // setProfileChecks takes 0 to tick all rows, 1 to clear all and 2 to invert each row.
    connect(m_actions.value(QStringLiteral("acSelectAll")), &QAction::triggered, this, [this] { setProfileChecks(0); });
    connect(m_actions.value(QStringLiteral("acDeselectAll")), &QAction::triggered, this,
            [this] { setProfileChecks(1); });
    connect(m_actions.value(QStringLiteral("acInvertSelection")), &QAction::triggered, this,
            [this] { setProfileChecks(2); });

    // The context menu offers the group and server commands only, not the restore command.
    PingServerListPopup = new QMenu(this);
    for (const char *name : {"acAddGroup", "acEditGroup", "acDeleteGroup", "acAddServer", "acEditServer",
                             "acDeleteServer"})
        PingServerListPopup->addAction(m_actions.value(QString::fromLatin1(name)));
}

// ---- frame ------------------------------------------------------------------------

void TfrmPingServerSettings::SetWorkMode(TPingServerWorkMode mode)
{
    // The work mode doubles as the page index (0 to 2) and, in SetLanguage, as the index into the
    // window captions, so its values must stay 0, 1 and 2.
    m_workMode = mode;
    tbSettingsPager->setCurrentIndex(int(mode));
    // The general page has no tool bar; the server list uses bar 0 and the profile manager bar 1.
    tbpMainPager->setVisible(mode != pswmGlobalSettings);
    if (mode != pswmGlobalSettings)
        tbpMainPager->setCurrentIndex(mode == pswmPingServerList ? 0 : 1);
    // Defaults and Apply belong to the general page only; on the other main pages OK saves and
    // closes.
    btnDefaults->setVisible(mode == pswmGlobalSettings);
    btnApply->setVisible(mode == pswmGlobalSettings);
    UpdateButtons();
}

// Switches to a form page and captions it; the OK button keeps the form's caption (Add or Apply)
// until backToMainPage or a cancel resets it.
void TfrmPingServerSettings::showPage(int page, TextId title, TextId description, TextId okCaption)
{
    tbSettingsPager->setCurrentIndex(page);
    m_titles[page]->setText(text(title));
    m_descriptions[page]->setText(text(description));
    btnOK->setText(text(okCaption));
}

// Returns to the main page of the current work mode.
void TfrmPingServerSettings::backToMainPage()
{
    tbSettingsPager->setCurrentIndex(int(m_workMode));
    btnOK->setText(text(TextId::txtOK));
}

// Pages up to pPingServerProfileManager are main pages, so OK there saves and closes the dialog; a
// failed Save keeps it open.
void TfrmPingServerSettings::btnOKClick()
{
    const int page = currentPage();
    if (page <= pPingServerProfileManager) {
        if (Save())
            accept();
        return;
    }
    // m_formWorkMode is tested before the page: acAddServerToProfileExecute sets pspAddServer, and
    // that page needs no field check.
    if (m_formWorkMode == pspAddServer) {
        AddServerToProfile();
        backToMainPage();
        return;
    }
    // CheckAdding is false on any page it does not know, so this also guards a page without a
    // form.
    if (!CheckAdding()) {
        // The message depends on page and mode; for example, editing a server (pAddPingServer with
        // fwmEdit) shows the variant ending in _4, adding one shows _2. Groups and servers use the
        // fwm modes, profiles the psp modes.
        TextId message = TextId::txtPleaseEnterCorrectDataInAllFieldsOtherwi;
        if (page == pAddPingServerGroup)
            message = m_formWorkMode == fwmEdit ? TextId::txtPleaseEnterCorrectDataInAllFieldsOtherwi_3
                                                : TextId::txtPleaseEnterCorrectDataInAllFieldsOtherwi;
        else if (page == pAddPingServer)
            message = m_formWorkMode == fwmEdit ? TextId::txtPleaseEnterCorrectDataInAllFieldsOtherwi_4
                                                : TextId::txtPleaseEnterCorrectDataInAllFieldsOtherwi_2;
        else if (page == pAddPingServerProfile)
            message = m_formWorkMode == pspEdit ? TextId::txtPleaseEnterCorrectDataInAllFieldsOtherwi_6
                                                : TextId::txtPleaseEnterCorrectDataInAllFieldsOtherwi_5;
        information(this, text(message));
        return;
    }
    // A refused duplicate keeps the page, so the user can correct it.
    bool done = true;
    // Add and Replace return false when the key is already taken, having shown their own notice.
    if (page == pAddPingServerGroup)
        done = m_formWorkMode == fwmEdit ? ReplaceGroup() : AddGroup();
    else if (page == pAddPingServer)
        done = m_formWorkMode == fwmEdit ? ReplaceServer() : AddServer();
    else if (page == pAddPingServerProfile)
        done = m_formWorkMode == pspEdit ? ReplaceProfile() : AddProfile();
    if (done)
        backToMainPage();
}

// On a main page Cancel closes the dialog unsaved; on a form page it discards the group and server
// fields and goes back. The profile fields are refilled by the profile commands instead.
void TfrmPingServerSettings::btnCancelClick()
{
    if (currentPage() <= pPingServerProfileManager) {
        reject();
        return;
    }
    tbSettingsPager->setCurrentIndex(int(m_workMode));
    for (QLineEdit *e : {edGermanDesc, edEnglishDesc, edServerGermanDesc, edServerEnglishDesc, edServerURL})
        e->clear();
    cbServerGroups->setCurrentIndex(0);
    btnOK->setText(text(TextId::txtOK));
}

// A group needs both descriptions; a server needs both descriptions, a URL and a real group (index
// 0 of cbServerGroups is the no-group entry); a profile needs a title and a description.
bool TfrmPingServerSettings::CheckAdding()
{
    bool ok = false;
    switch (currentPage()) {
    case pAddPingServerGroup: ok = !edGermanDesc->text().isEmpty() && !edEnglishDesc->text().isEmpty(); break;
    case pAddPingServer:
        ok = !edServerGermanDesc->text().isEmpty() && !edServerEnglishDesc->text().isEmpty() &&
             cbServerGroups->currentIndex() > 0 && !edServerURL->text().isEmpty();
        break;
    case pAddPingServerProfile:
        ok = !edPingServerProfileTitle->text().isEmpty() && !edPingServerProfileDescription->text().isEmpty();
        break;
    default: break;
    }
    UpdateButtons();
    return ok;
}

// ---- loading and saving ---------------------------------------------------------------

void TfrmPingServerSettings::fillServerTree(const void *select)
{
    // Without a store the tree keeps what it shows.
    TPingServerObject *store = PingServerObject;
    if (!store)
        return;
    // m_filling stays raised through the whole rebuild, so selection signals do not run
    // UpdateButtons halfway through it.
    m_filling = true;
    tvPingServerList->setColumnCount(2);
    tvPingServerList->header()->hide();
    tvPingServerList->setColumnWidth(0, 300);
    // Fill returns the row of the object passed as select, if any; selectNode sees m_filling
    // raised and leaves the command states to the caller.
    if (QTreeWidgetItem *chosen = pingtree::Fill(tvPingServerList, *store, false, {}, select))
        selectNode(chosen);
    m_filling = false;
}

void TfrmPingServerSettings::Load()
{
    // Does nothing without a store; otherwise it shows the server tree, the profile choice and the
    // general options.
    TPingServerObject *store = PingServerObject;
    if (!store)
        return;
    fillServerTree();
    m_filling = true;
    cbPingServerProfileSelection->setCurrentIndex(0);
    pingtree::FillProfileChoice(cbPingServerProfileSelection, *store, text(TextId::txtNoProfileSelected));
    seNumberOfThreads->setValue(store->FNumberOfThreads);
    // A stored priority outside 0 to 6 leaves the combo with no choice (-1); Save turns that into
    // Normal.
    cbThreadPriority->setCurrentIndex(store->FThreadPriority >= 0 && store->FThreadPriority <= 6
                                          ? store->FThreadPriority
                                          : -1);
    cbUpdateURLLastPingDateInDB->setChecked(store->FUpdatePingDateInDB);
    // The flag keeps the spin box's valueChanged from enabling Apply for values that came from the
    // store.
    m_filling = false;
    // SetLanguage captions everything and rebuilds the combos, keeping their chosen entries.
    SetLanguage(Language());
    UpdateButtons();
}

bool TfrmPingServerSettings::Save()
{
    // Without a store there is nothing to write, and true lets OK close the dialog.
    TPingServerObject *store = PingServerObject;
    if (!store)
        return true;
    // Only the general options are copied here; the lists are changed in the store directly by the
    // commands.
    store->FNumberOfThreads = seNumberOfThreads->value();
    // No priority chosen (the store held none of the seven): the normal one.
    store->FThreadPriority = cbThreadPriority->currentIndex() >= 0 ? cbThreadPriority->currentIndex() : 3;
    store->FUpdatePingDateInDB = cbUpdateURLLastPingDateInDB->isChecked();
    // A std::exception from the store is shown and reported as false, which keeps the dialog open
    // and Apply enabled.
    try {
        store->Save();
    } catch (const std::exception &e) {
        QMessageBox::critical(this, QString(), QString::fromUtf8(e.what()));
        return false;
    }
    SetLanguage(Language());
    UpdateButtons();
    return true;
}

// ---- command states ---------------------------------------------------------------

void TfrmPingServerSettings::selectNode(QTreeWidgetItem *item)
{
    // The previous flag is restored rather than cleared, so the call works both inside a fill (no
    // command update) and after a user click (update).
    const bool filling = m_filling;
    m_filling = true;
    tvPingServerList->clearSelection();
    tvPingServerList->setCurrentItem(item);
    item->setSelected(true);
    m_filling = filling;
    if (!filling)
        UpdateButtons();
}

// Level 0 is a group (a top-level row), level 1 a server (a child row). With two rows selected,
// for example a group and a server, the result is null, which disables the edit and delete
// commands.
QTreeWidgetItem *TfrmPingServerSettings::focusedNode(int level) const
{
    if (tvPingServerList->selectedItems().size() != 1)
        return nullptr;
    QTreeWidgetItem *node = tvPingServerList->currentItem();
    if (!node)
        return nullptr;
    const int nodeLevel = node->parent() ? 1 : 0;
    return nodeLevel == level ? node : nullptr;
}

// Derives every action's enabled state from the store and the current selections.
void TfrmPingServerSettings::UpdateButtons()
{
    // With no groups, every group and server command except adding a group is off.
    const int groups = PingServerObject ? PingServerObject->PingServerGroupList.Count() : 0;
    const QTreeWidgetItem *group = groups > 0 ? focusedNode(0) : nullptr;
    const QTreeWidgetItem *server = groups > 0 ? focusedNode(1) : nullptr;
    // The name must match an entry of the command tables; an unknown name would give a null
    // action.
    auto set = [this](const char *name, bool on) { m_actions.value(QString::fromLatin1(name))->setEnabled(on); };
    set("acAddGroup", true);
    set("acEditGroup", group);
    set("acDeleteGroup", group);
    set("acAddServer", group);
    set("acEditServer", server);
    set("acDeleteServer", server);

    // Choosing the no-profile entry (index 0), or having no entry, empties the profile description
    // and rows as a side effect.
    if (cbPingServerProfileSelection->currentIndex() <= 0) {
        edPingServerProfielDescription->clear();
        m_filling = true;
        lvProfileGroupsAndServer->clear();
        m_filling = false;
    }
    // A profile is chosen only when the combo has at least one profile after its placeholder and
    // the current entry is not the placeholder.
    const bool profile = cbPingServerProfileSelection->count() >= 2 && cbPingServerProfileSelection->currentIndex() >= 1;
    const bool rows = lvProfileGroupsAndServer->topLevelItemCount() > 0;
    set("acAddProfile", true);
    set("acEditProfile", profile);
    set("acDeleteProfile", profile);
    set("acAddServerToProfile", profile);
    set("acSelectAll", profile && rows);
    set("acDeselectAll", profile && rows);
    set("acInvertSelection", profile && rows);
    // The profile-server delete command depends on the check marks and is set there.
    profileCheckboxClick();
}

// Enables removing servers from the profile when at least one row is ticked; the loop stops at the
// first ticked row.
void TfrmPingServerSettings::profileCheckboxClick()
{
    bool checked = false;
    for (int i = 0; i < lvProfileGroupsAndServer->topLevelItemCount() && !checked; ++i)
        checked = lvProfileGroupsAndServer->topLevelItem(i)->checkState(0) == Qt::Checked;
    m_actions.value(QStringLiteral("acDeleteServerFromProfile"))->setEnabled(checked);
}

bool TfrmPingServerSettings::eventFilter(QObject *watched, QEvent *event)
{
    // The event is never consumed, so the tree still handles the click as usual.
    if (watched == tvPingServerList->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto *me = static_cast<QMouseEvent *>(event);
        tvPingServerListMouseUp(me->button(), me->position().toPoint());
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmPingServerSettings::tvPingServerListMouseUp(Qt::MouseButton button, const QPoint &pos)
{
    // A click on an empty area keeps the current selection; a right click then opens the menu at
    // the cursor.
    if (QTreeWidgetItem *item = tvPingServerList->itemAt(pos))
        selectNode(item);
    UpdateButtons();
    if (button == Qt::RightButton)
        PingServerListPopup->popup(QCursor::pos());
}

// ---- groups -----------------------------------------------------------------------

void TfrmPingServerSettings::acAddGroupExecute()
{
    // m_formWorkMode is set before the page is shown because SetLanguage captions the form pages
    // by it.
    m_formWorkMode = fwmAdd;
    showPage(pAddPingServerGroup, TextId::txtAddPingserverGroup, TextId::txtAddANewPingserverGroupToThePingserverLis,
             TextId::txtAdd);
    edGermanDesc->clear();
    edEnglishDesc->clear();
    UpdateButtons();
}

void TfrmPingServerSettings::acEditGroupExecute()
{
    // kDataRole holds the group's position in PingServerGroupList. With no single group selected,
    // the fields keep what they held.
    if (const QTreeWidgetItem *node = focusedNode(0)) {
        const TPingServerGroup *g = PingServerObject->PingServerGroupList.Objects(node->data(0, kDataRole).toInt());
        edGermanDesc->setText(g->FGermanDesc);
        edEnglishDesc->setText(g->FEnglishDesc);
    }
    m_formWorkMode = fwmEdit;
    showPage(pAddPingServerGroup, TextId::txtEditGroup_2, TextId::txtEditTheSelectedPingServerGroup, TextId::txtApply);
    UpdateButtons();
}

bool TfrmPingServerSettings::AddGroup()
{
    TPingServerObject &store = *PingServerObject;
    const QString german = edGermanDesc->text();
    // Groups are keyed by their German description; a taken description is refused and false keeps
    // the form open.
    if (store.PingServerGroupList.IndexOf(german) >= 0) {
        information(this, formatText(TextId::txtAGroupWithTheGermanDescriptionSAlreadyEx, {german}));
        return false;
    }
    auto *g = new TPingServerGroup;
    g->FGermanDesc = german;
    g->FEnglishDesc = edEnglishDesc->text();
    bool added = false;
    // When the list refuses the entry, the failure is logged, the object freed and the tree
    // rebuilt with nothing selected; the form still closes.
    store.PingServerGroupList.Add(g->FGermanDesc, g, &added);
    if (!added) {
        store.FPingServerLoadLOG.Add(QStringLiteral("Server list file failure -> add group -> ") +
                                     QString::number(g->FGroupIndex));
        delete g;
        g = nullptr;
    }
    fillServerTree(g);
    edGermanDesc->clear();
    edEnglishDesc->clear();
    SetLanguage(Language());
    UpdateButtons();
    return true;
}

// Returns true when no group is selected, so the form closes without a change.
bool TfrmPingServerSettings::ReplaceGroup()
{
    if (const QTreeWidgetItem *node = focusedNode(0)) {
        TPingServerObject &store = *PingServerObject;
        TPingServerGroup *g = store.PingServerGroupList.Objects(node->data(0, kDataRole).toInt());
        // The entry moves to its new description's place; another group's
        // description is refused, as the list file would keep only one of them.
        if (!rekey(store.PingServerGroupList, g, edGermanDesc->text())) {
            information(this, formatText(TextId::txtAGroupWithTheGermanDescriptionSAlreadyEx, {edGermanDesc->text()}));
            return false;
        }
        // The fields change only after the key moved, so the list key and FGermanDesc stay equal.
        g->FGermanDesc = edGermanDesc->text();
        g->FEnglishDesc = edEnglishDesc->text();
        // Servers refer to their group by FGroupIndex, not by description, so they stay under the
        // renamed group.
        fillServerTree(g);
    }
    SetLanguage(Language());
    UpdateButtons();
    return true;
}

// Deletes the selected group and, after confirmation, all servers whose FGroupIndex equals the
// group's tag; a group without servers is deleted without asking.
void TfrmPingServerSettings::acDeleteGroupExecute()
{
    if (const QTreeWidgetItem *node = focusedNode(0)) {
        TPingServerObject &store = *PingServerObject;
        const int n = node->childCount();
        const int tag = node->data(0, kTagRole).toInt();
        const int position = node->data(0, kDataRole).toInt();
        bool go = true;
        // The singular text is used for one server, the plural for more; n fills both
        // placeholders.
        if (n > 0)
            go = confirm(this, formatText(n == 1 ? TextId::txtThereExistsDPingServerInThisGroupDoYouWa
                                                 : TextId::txtThereExistDPingServerInThisGroupDoYouWan,
                                          {n, n}));
        if (go) {
            // The scan runs backwards so that Delete does not shift entries not yet visited: with
            // matches at 2 and 3, 3 goes first, then 2.
            if (n > 0)
                for (int i = store.PingServerList.Count() - 1; i >= 0; --i)
                    if (store.PingServerList.Objects(i)->FGroupIndex == tag) {
                        delete store.PingServerList.Objects(i);
                        store.PingServerList.Delete(i);
                    }
            // The position is range-checked before the group object is freed and its entry
            // removed.
            if (position >= 0 && position < store.PingServerGroupList.Count()) {
                delete store.PingServerGroupList.Objects(position);
                store.PingServerGroupList.Delete(position);
            }
            fillServerTree();
            SetLanguage(Language());
        }
    }
    UpdateButtons();
}

// ---- servers ----------------------------------------------------------------------

void TfrmPingServerSettings::acAddServerExecute()
{
    // A server needs a group, so with none the form is not opened.
    if (!PingServerObject || PingServerObject->PingServerGroupList.Count() == 0) {
        information(this, text(TextId::txtThereAreNoPingserverGroupsAvailableYouHa));
        return;
    }
    m_formWorkMode = fwmAdd;
    for (QLineEdit *e : {edServerURL, edServerGermanDesc, edServerEnglishDesc})
        e->clear();
    cbServerGroups->setCurrentIndex(0);
    // When a group row is selected, that group is preselected by matching its tag with the
    // FGroupIndex of the group pointer stored in each combo entry; entry 0, the no-group entry, is
    // skipped.
    if (const QTreeWidgetItem *node = focusedNode(0)) {
        const int tag = node->data(0, kTagRole).toInt();
        for (int i = 1; i < cbServerGroups->count(); ++i) {
            const auto *g = reinterpret_cast<const TPingServerGroup *>(cbServerGroups->itemData(i).value<quintptr>());
            if (g && g->FGroupIndex == tag) {
                cbServerGroups->setCurrentIndex(i);
                break;
            }
        }
    }
    showPage(pAddPingServer, TextId::txtAddPingserver, TextId::txtAddANewPingserverToAPingserverGroup, TextId::txtAdd);
    UpdateButtons();
}

void TfrmPingServerSettings::acEditServerExecute()
{
    // A server whose group is not found leaves the combo on the no-group entry, so CheckAdding
    // refuses the form until a group is chosen.
    if (const QTreeWidgetItem *node = focusedNode(1)) {
        const TPingServer *s = PingServerObject->PingServerList.Objects(node->data(0, kDataRole).toInt());
        edServerURL->setText(s->FURL);
        edServerGermanDesc->setText(s->FGermanDesc);
        edServerEnglishDesc->setText(s->FEnglishDesc);
        cbServerGroups->setCurrentIndex(0);
        for (int i = 1; i < cbServerGroups->count(); ++i) {
            const auto *g = reinterpret_cast<const TPingServerGroup *>(cbServerGroups->itemData(i).value<quintptr>());
            if (g && g->FGroupIndex == s->FGroupIndex) {
                cbServerGroups->setCurrentIndex(i);
                break;
            }
        }
    }
    m_formWorkMode = fwmEdit;
    showPage(pAddPingServer, TextId::txtEditServer_2, TextId::txtEditTheSelectedPingServer, TextId::txtApply);
    UpdateButtons();
}

// Linear scan comparing every server's FURL with sameText, skipping except so that an edited
// server does not clash with itself.
static const TPingServer *serverWithURL(const TPingServerObject &store, const QString &url, const TPingServer *except)
{
    for (int i = 0; i < store.PingServerList.Count(); ++i) {
        const TPingServer *s = store.PingServerList.Objects(i);
        if (s != except && sameText(s->FURL, url))
            return s;
    }
    return nullptr;
}

bool TfrmPingServerSettings::AddServer()
{
    TPingServerObject &store = *PingServerObject;
    const QString url = edServerURL->text();
    // Both the URL field of every server and the list's own key lookup must be free; otherwise the
    // notice is shown and the form stays open.
    if (serverWithURL(store, url, nullptr) || store.PingServerList.IndexOf(url) >= 0) {
        information(this, formatText(TextId::txtAPingserverWithTheURLSAlreadyExists, {url}));
        return false;
    }
    auto *s = new TPingServer;
    s->FURL = url;
    s->FGermanDesc = edServerGermanDesc->text();
    s->FEnglishDesc = edServerEnglishDesc->text();
    // The combo entry carries the group pointer as a quintptr; with no pointer the server gets
    // group number -1.
    const auto *g = reinterpret_cast<const TPingServerGroup *>(cbServerGroups->currentData().value<quintptr>());
    s->FGroupIndex = g ? g->FGroupIndex : -1;
    bool added = false;
    // As in AddGroup, a refused entry is logged and freed, and the form still closes.
    store.PingServerList.Add(s->FURL, s, &added);
    if (!added) {
        store.FPingServerLoadLOG.Add(QStringLiteral("Server list file failure -> add server -> ") + url);
        delete s;
        s = nullptr;
    }
    fillServerTree(s);
    for (QLineEdit *e : {edServerURL, edServerGermanDesc, edServerEnglishDesc})
        e->clear();
    cbServerGroups->setCurrentIndex(0);
    SetLanguage(Language());
    UpdateButtons();
    return true;
}

// Returns true when no server is selected, so the form closes without a change.
bool TfrmPingServerSettings::ReplaceServer()
{
    if (const QTreeWidgetItem *node = focusedNode(1)) {
        TPingServerObject &store = *PingServerObject;
        TPingServer *s = store.PingServerList.Objects(node->data(0, kDataRole).toInt());
        const QString url = edServerURL->text();
        // The entry moves to its new URL's place; another server's URL is refused.
        if (serverWithURL(store, url, s) || !rekey(store.PingServerList, s, url)) {
            information(this, formatText(TextId::txtAPingserverWithTheURLSAlreadyExists, {url}));
            return false;
        }
        // The fields change only after the key moved, so the list key and FURL stay equal.
        s->FURL = url;
        s->FGermanDesc = edServerGermanDesc->text();
        s->FEnglishDesc = edServerEnglishDesc->text();
        // The group changes only when the combo holds a group pointer.
        if (const auto *g = reinterpret_cast<const TPingServerGroup *>(cbServerGroups->currentData().value<quintptr>()))
            s->FGroupIndex = g->FGroupIndex;
        fillServerTree(s);   // under its new group at once
    }
    SetLanguage(Language());
    UpdateButtons();
    return true;
}

void TfrmPingServerSettings::acDeleteServerExecute()
{
    if (const QTreeWidgetItem *node = focusedNode(1)) {
        TPingServerObject &store = *PingServerObject;
        const int at = node->data(0, kDataRole).toInt();
        // The object is freed before its entry is removed; profiles keep their own copies (see
        // AddServerToProfile), so they are not affected.
        delete store.PingServerList.Objects(at);
        store.PingServerList.Delete(at);
        fillServerTree();
    }
    UpdateButtons();
}

// ---- profiles ---------------------------------------------------------------------

TPingServerProfile *TfrmPingServerSettings::chosenProfile() const
{
    // Callers treat a null result as no profile chosen.
    return pingtree::ChosenProfile(cbPingServerProfileSelection);
}

void TfrmPingServerSettings::DisplaySelectedItem()
{
    // Raising m_filling keeps the setCheckState calls from reaching profileCheckboxClick for each
    // row; painting is paused while rows are added.
    m_filling = true;
    lvProfileGroupsAndServer->setUpdatesEnabled(false);
    lvProfileGroupsAndServer->clear();
    const TPingServerProfile *p = chosenProfile();
    edPingServerProfielDescription->setText(p ? p->FDescription : QString());
    if (p) {
        for (int i = 0; i < p->PingServerList.Count(); ++i) {
            const TPingServer *s = p->PingServerList.Objects(i);
            // Rows are added in list order, so row i is entry i of the profile's server list;
            // deleting servers from a profile depends on this.
            auto *row = new QTreeWidgetItem(lvProfileGroupsAndServer, {Describe(s->FGermanDesc, s->FEnglishDesc), s->FURL});
            row->setCheckState(0, Qt::Unchecked);
        }
    }
    lvProfileGroupsAndServer->setUpdatesEnabled(true);
    m_filling = false;
    UpdateButtons();
}

void TfrmPingServerSettings::acAddProfileExecute()
{
    m_formWorkMode = pspAdd;
    // Adding a profile starts from empty fields.
    showPage(pAddPingServerProfile, TextId::txtAddPingserverProfile, TextId::txtAddAPingserverProfileToTheProfilesListAn,
             TextId::txtAdd);
    edPingServerProfileTitle->clear();
    edPingServerProfileDescription->clear();
    UpdateButtons();
}

void TfrmPingServerSettings::acEditProfileExecute()
{
    // Without a chosen profile the fields keep what they held.
    if (const TPingServerProfile *p = chosenProfile()) {
        edPingServerProfileTitle->setText(p->FTitle);
        edPingServerProfileDescription->setText(p->FDescription);
    }
    m_formWorkMode = pspEdit;
    showPage(pAddPingServerProfile, TextId::txtEditProfile, TextId::txtEditTheSelectedPingServerProfile,
             TextId::txtApply);
    UpdateButtons();
}

bool TfrmPingServerSettings::AddProfile()
{
    TPingServerObject &store = *PingServerObject;
    const QString title = edPingServerProfileTitle->text();
    // Profiles are keyed by title; a taken title is refused and false keeps the form open.
    if (store.PingServerProfilesList.IndexOf(title) >= 0) {
        information(this, formatText(TextId::txtAProfileWithTheTitleSAlreadyExists, {title}));
        return false;
    }
    // The unique_ptr frees the profile when the list refuses it; ownership is released only once
    // the list holds it.
    auto profile = std::make_unique<TPingServerProfile>();
    profile->FTitle = title;
    profile->FDescription = edPingServerProfileDescription->text();
    bool added = false;
    store.PingServerProfilesList.Add(title, profile.get(), &added);
    TPingServerProfile *p = nullptr;
    if (added)
        p = profile.release();
    else
        store.FPingServerLoadLOG.Add(QStringLiteral("Server list file failure -> add profile -> ") + title);
    // SetLanguage refills the profile combo, so the new profile has an entry there.
    SetLanguage(Language());
    // The entry is found by its stored pointer; when it is missing (-1), or the profile was
    // refused, qMax falls back to the placeholder.
    const int item = p ? cbPingServerProfileSelection->findData(QVariant::fromValue(quintptr(p))) : 0;
    cbPingServerProfileSelection->setCurrentIndex(qMax(item, 0));
    DisplaySelectedItem();
    return true;
}

// Returns true when no profile is chosen.
bool TfrmPingServerSettings::ReplaceProfile()
{
    if (TPingServerProfile *p = chosenProfile()) {
        TPingServerObject &store = *PingServerObject;
        const QString title = edPingServerProfileTitle->text();
        // The entry moves to its new title's place; another profile's title is
        // refused, as the profile file would keep only one of them.
        if (!rekey(store.PingServerProfilesList, p, title)) {
            information(this, formatText(TextId::txtAProfileWithTheTitleSAlreadyExists, {title}));
            return false;
        }
        p->FTitle = title;
        p->FDescription = edPingServerProfileDescription->text();
        // Shows the new description at once; the combo's text is refreshed by SetLanguage.
        edPingServerProfielDescription->setText(p->FDescription);
    }
    SetLanguage(Language());
    UpdateButtons();
    return true;
}

void TfrmPingServerSettings::acDeleteProfileExecute()
{
    if (TPingServerProfile *p = chosenProfile()) {
        TPingServerObject &store = *PingServerObject;
        // The profile is found by pointer, since its key could have changed while editing.
        const int at = positionOf(store.PingServerProfilesList, static_cast<const TPingServerProfile *>(p));
        if (at >= 0)
            store.PingServerProfilesList.Delete(at);
        // The current combo entry is the deleted profile's own entry, because chosenProfile read
        // it.
        cbPingServerProfileSelection->removeItem(cbPingServerProfileSelection->currentIndex());
        cbPingServerProfileSelection->setCurrentIndex(0);
        delete p;
    }
    UpdateButtons();
}

void TfrmPingServerSettings::acAddServerToProfileExecute()
{
    // pspAddServer routes the next OK to AddServerToProfile, with no field check.
    m_formWorkMode = pspAddServer;
    showPage(pAddServerToProfile, TextId::txtAddPingserverToProfile, TextId::txtAddOneOrMorePingserverToAPingserverProfi,
             TextId::txtAdd);
    LoadServerListForAdding();
    UpdateButtons();
}

void TfrmPingServerSettings::LoadServerListForAdding()
{
    TPingServerObject *store = PingServerObject;
    const TPingServerProfile *profile = chosenProfile();
    tvAddPingServerToProfile->setColumnCount(2);
    tvAddPingServerToProfile->header()->hide();
    tvAddPingServerToProfile->setColumnWidth(0, 300);
    // Servers are offered in the same group tree as the server list, with check boxes; the filter
    // hides every server already in the profile. Without a store or a chosen profile the tree is
    // only emptied.
    if (store && profile)
        // A server the profile holds (by its number) is not offered again.
        pingtree::Fill(tvAddPingServerToProfile, *store, true, [profile](const TPingServer &server) {
            // Matching is by FServerIndex, not by URL.
            for (int i = 0; i < profile->PingServerList.Count(); ++i)
                if (profile->PingServerList.Objects(i)->FServerIndex == server.FServerIndex)
                    return true;
            return false;
        });
    else
        tvAddPingServerToProfile->clear();
}

// Copies each ticked server of the offer tree into the chosen profile; group rows themselves are
// not copied.
void TfrmPingServerSettings::AddServerToProfile()
{
    TPingServerObject *store = PingServerObject;
    TPingServerProfile *profile = chosenProfile();
    if (!store || !profile)
        return;
    bool changed = false;
    for (int g = 0; g < tvAddPingServerToProfile->topLevelItemCount(); ++g) {
        const QTreeWidgetItem *group = tvAddPingServerToProfile->topLevelItem(g);
        for (int c = 0; c < group->childCount(); ++c) {
            const QTreeWidgetItem *node = group->child(c);
            // kDataRole is the server's position in the store's list; a position out of range is
            // skipped.
            const int at = node->data(0, kDataRole).toInt();
            if (node->checkState(0) != Qt::Checked || at < 0 || at >= store->PingServerList.Count())
                continue;
            // The profile gets its own copy, so later edits or deletes in the store do not touch
            // it.
            auto *copy = new TPingServer(*store->PingServerList.Objects(at));
            bool added = false;
            // The copy is keyed by the row's displayed description; a key the list refuses frees
            // the copy.
            profile->PingServerList.Add(node->text(0), copy, &added);
            if (!added)
                delete copy;
            // A refused copy also counts as a change, so the profile is shown again either way.
            changed = true;
        }
    }
    if (changed)
        DisplaySelectedItem();
}

// Removes every ticked row and the profile entry at the same position.
void TfrmPingServerSettings::acDeleteServerFromProfileExecute()
{
    TPingServerProfile *profile = chosenProfile();
    if (!profile)
        return;
    m_filling = true;
    // Running backwards keeps the lower positions valid: with rows 1 and 3 ticked, 3 goes first,
    // then 1.
    for (int i = lvProfileGroupsAndServer->topLevelItemCount() - 1; i >= 0; --i) {
        if (lvProfileGroupsAndServer->topLevelItem(i)->checkState(0) != Qt::Checked)
            continue;
        // Row i matches entry i because DisplaySelectedItem builds rows in list order.
        if (i < profile->PingServerList.Count()) {
            delete profile->PingServerList.Objects(i);
            profile->PingServerList.Delete(i);
        }
        // The row is taken out of the view and freed whether or not a list entry matched.
        delete lvProfileGroupsAndServer->takeTopLevelItem(i);
    }
    m_filling = false;
    UpdateButtons();
}

// Sets every row's check mark: 0 ticks all, 1 clears all, 2 inverts each row (ticked and clear
// become clear and ticked).
void TfrmPingServerSettings::setProfileChecks(int effect)
{
    // The flag stops per-row itemChanged calls; UpdateButtons checks the marks once at the end.
    m_filling = true;
    lvProfileGroupsAndServer->setUpdatesEnabled(false);
    for (int i = 0; i < lvProfileGroupsAndServer->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = lvProfileGroupsAndServer->topLevelItem(i);
        const bool checked = row->checkState(0) == Qt::Checked;
        const bool want = effect == 0 ? true : effect == 1 ? false : !checked;
        row->setCheckState(0, want ? Qt::Checked : Qt::Unchecked);
    }
    lvProfileGroupsAndServer->setUpdatesEnabled(true);
    m_filling = false;
    UpdateButtons();
}

// ---- the default list -------------------------------------------------------------

void TfrmPingServerSettings::acRestoreDefaultPingServerListExecute()
{
    // The notice has three lines: what will happen, that list changes are lost, and that profiles
    // stay as they are.
    const QString message = text(TextId::txtThisWillRestoreTheDefaultPingserverList) + QStringLiteral("\n") +
                            text(TextId::txtAllChangesMadeToThePingserverListAndCust) + QStringLiteral("\n") +
                            text(TextId::txtProfilesWillNotBeAffectedFromThisProcess);
    if (confirm(this, message))
        RestoreDefaultPingServer();
    UpdateButtons();
}

void TfrmPingServerSettings::RestoreDefaultPingServer()
{
    // Frees and clears the groups and servers, refills them from the store's defaults, saves and
    // reloads the dialog; profiles are not touched.
    TPingServerObject *store = PingServerObject;
    if (!store)
        return;
    for (int i = store->PingServerList.Count() - 1; i >= 0; --i)
        delete store->PingServerList.Objects(i);
    store->PingServerList.Clear();
    for (int i = store->PingServerGroupList.Count() - 1; i >= 0; --i)
        delete store->PingServerGroupList.Objects(i);
    store->PingServerGroupList.Clear();
    // Tree rows refer to list positions that no longer exist, so the tree is emptied under the
    // flag before the store refills.
    m_filling = true;
    tvPingServerList->clear();
    m_filling = false;
    store->RestoreDefaultPingServerList();
    // Save also writes the general options currently shown; its result is not checked, and Load
    // shows the restored list.
    Save();
    Load();
    SetLanguage(Language());
    UpdateButtons();
}

// ---- texts ------------------------------------------------------------------------

void TfrmPingServerSettings::refillGroupChoice()
{
    // Rebuilds the group choice in the current language: entry 0 is the no-group text, then one
    // entry per group in list order, each with its pointer as data.
    QComboBox *box = cbServerGroups;
    const int before = box->currentIndex();
    const QVariant object = box->currentData();
    box->clear();
    // Example of keeping the choice: before 2 with group pointer p; after the refill findData(p)
    // gives p's new entry, or -1 when the group is gone, which becomes 0. Before 0 stays 0 and
    // before -1 stays -1.
    box->addItem(text(TextId::txtNoGroupSelected));
    if (const TPingServerObject *store = PingServerObject)
        for (int i = 0; i < store->PingServerGroupList.Count(); ++i) {
            const TPingServerGroup *g = store->PingServerGroupList.Objects(i);
            box->addItem(Describe(g->FGermanDesc, g->FEnglishDesc), QVariant::fromValue(quintptr(g)));
        }
    // The group chosen before stays chosen while it exists.
    if (before < 0)
        box->setCurrentIndex(-1);
    else
        box->setCurrentIndex(before > 0 && object.isValid() ? qMax(box->findData(object), 0) : 0);
}

// Any id other than German is treated as English.
void TfrmPingServerSettings::SetLanguage(int languageId)
{
    const TLanguageID language = languageId == lIdGerman ? lIdGerman : lIdEnglish;
    if (ApplicationSettings)
        ApplicationSettings->FCurrentLanguageID = language;
    btnGerman->setChecked(language == lIdGerman);
    btnEnglish->setChecked(language == lIdEnglish);
    ApplyLanguageTexts(language);

    const TextId captions[] = {TextId::txtSettings_5, TextId::txtPingserverList_3, TextId::txtPingserverProfileManager};
    // The window title gets a leading space; the big caption shows it trimmed. The caption array
    // is indexed by the work mode.
    setWindowTitle(QStringLiteral(" ") + text(captions[m_workMode]));
    lblCaption->setText(windowTitle().trimmed());

    btnOK->setText(text(TextId::txtOK));
    btnCancel->setText(text(TextId::txtCancel));
    btnApply->setText(text(TextId::txtApply));
    btnApply->setToolTip(text(TextId::txtApplyAllChangedSettings));
    btnDefaults->setText(text(TextId::txtDefaults));
    btnDefaults->setToolTip(text(TextId::txtResetThisSettingsPageToItsDefaults));
    for (const Command &c : kServerListCommands)
        m_actions.value(QString::fromLatin1(c.name))->setText(text(c.caption));
    for (const Command &c : kProfileCommands)
        m_actions.value(QString::fromLatin1(c.name))->setText(text(c.caption));
    m_titles[pPingServerManager]->setText(text(TextId::txtPingserverList_3));
    m_descriptions[pPingServerManager]->setText(text(TextId::txtPingserverList));
    m_titles[pPingServerProfileManager]->setText(text(TextId::txtPingserverProfileManager_2));
    m_descriptions[pPingServerProfileManager]->setText(text(TextId::txtPingserverProfileManagerForManagingAndAr));
    lvProfileGroupsAndServer->setHeaderLabels({text(TextId::txtDescription_3), text(TextId::txtURL_2)});
    // Keys mapped to null, such as the threading group box, are skipped here.
    for (const LabelText &l : kLabelTexts)
        if (QLabel *label = m_labels.value(QString::fromLatin1(l.key)))
            label->setText(text(l.id));
    edGermanDesc->setPlaceholderText(text(TextId::txtEnterTheGermanDescriptionHere));
    edEnglishDesc->setPlaceholderText(text(TextId::txtEnterTheEnglishDescriptionHere));
    edServerURL->setPlaceholderText(text(TextId::txtEnterThePingserverUrlHere));
    edServerGermanDesc->setPlaceholderText(text(TextId::txtEnterTheGermanDescriptionHere));
    edServerEnglishDesc->setPlaceholderText(text(TextId::txtEnterTheEnglishDescriptionHere));
    edPingServerProfileTitle->setPlaceholderText(text(TextId::txtEnterTheTitleHere));
    edPingServerProfileDescription->setPlaceholderText(text(TextId::txtEnterTheDescriptionHere));

    // The add and edit pages by what they do now.
    if (m_formWorkMode == fwmAdd) {
        m_titles[pAddPingServerGroup]->setText(text(TextId::txtAddPingserverGroup));
        m_descriptions[pAddPingServerGroup]->setText(text(TextId::txtAddANewPingserverGroupToThePingserverLis));
    } else if (m_formWorkMode == fwmEdit) {
        m_titles[pAddPingServerGroup]->setText(text(TextId::txtEditGroup_2));
        m_descriptions[pAddPingServerGroup]->setText(text(TextId::txtEditTheSelectedPingServerGroup));
    }
    // Every mode except fwmEdit shows the add texts on the server page; the group page above keeps
    // its texts while a profile mode is active.
    const bool editServer = m_formWorkMode == fwmEdit;
    m_titles[pAddPingServer]->setText(text(editServer ? TextId::txtEditServer_2 : TextId::txtAddPingserver));
    m_descriptions[pAddPingServer]->setText(
        text(editServer ? TextId::txtEditTheSelectedPingServer : TextId::txtAddANewPingserverToAPingserverGroup));
    const bool editProfile = m_formWorkMode == pspEdit;
    m_titles[pAddPingServerProfile]->setText(text(editProfile ? TextId::txtEditProfile : TextId::txtAddPingserverProfile));
    m_descriptions[pAddPingServerProfile]->setText(text(
        editProfile ? TextId::txtEditTheSelectedPingServerProfile : TextId::txtAddAPingserverProfileToTheProfilesListAn));
    m_titles[pAddServerToProfile]->setText(text(TextId::txtAddPingserverToProfile));
    m_descriptions[pAddServerToProfile]->setText(text(TextId::txtAddOneOrMorePingserverToAPingserverProfi));

    // The group choice, the profile choice and the server tree are rebuilt so their descriptions
    // follow the language; chosen entries are kept.
    refillGroupChoice();
    if (PingServerObject)
        pingtree::FillProfileChoice(cbPingServerProfileSelection, *PingServerObject,
                                    text(TextId::txtNoProfileSelected));

    if (PingServerObject)
        pingtree::Retext(tvPingServerList, *PingServerObject);

    m_titles[pPingServerGeneral]->setText(text(TextId::txtPingserverSettings));
    m_descriptions[pPingServerGeneral]->setText(text(TextId::txtPingSettingsLike));
    if (auto *gb = findChild<QGroupBox *>(QStringLiteral("gbGeneralThreadingOptions")))
        gb->setTitle(text(TextId::txtGeneralSettings_3));
    if (auto *gb = findChild<QGroupBox *>(QStringLiteral("gbDatabaseUpdate")))
        gb->setTitle(text(TextId::txtDatabaseUpdate));
    cbUpdateURLLastPingDateInDB->setText(text(TextId::txtUpdateLastPingDateForEachPingedURLInTheD));
    // The priority is kept by index, so a combo with no choice (-1) keeps none.
    const int priority = cbThreadPriority->currentIndex();
    cbThreadPriority->clear();
    for (TextId id : kPriorities)
        cbThreadPriority->addItem(text(id));
    cbThreadPriority->setCurrentIndex(priority);
    UpdateButtons();
}

} // namespace ovl
