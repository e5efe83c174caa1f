/*
 * A modal settings window: a tree on the left picks which page a stacked pager on the right shows,
 * and a button row below holds the language, help, OK, Cancel, Apply and Defaults buttons. The
 * constructor builds every page from the tables of info pages and settings pages, and then the
 * tree from node specs that name their page by object name. LoadSettings copies the settings
 * object into each page, while Apply and OK validate the pages and copy them back, and OK also
 * stores the settings. ShowSettingsDialog gives the order of calls: construct, set the help
 * callback, load, pick the mode's node, optionally a named node, and then exec.
 */
#include "app/settings_dialog/frm_settings.h"
#include "app/settings_dialog/page_tables.h"
#include "app/settings_dialog/pictures.h"
#include "settings/gui/global_routines_gui.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <exception>

namespace ovl {

using namespace settings_dialog;

namespace {

// Bold, at 1.6 times the widget's default size (a 9 pt font becomes 14.4 pt); callers set the text
// themselves.
QLabel *titleLabel(QWidget *parent)
{
    auto *l = new QLabel(parent);
    QFont f = l->font();
    f.setPointSizeF(f.pointSizeF() * 1.6);
    f.setBold(true);
    l->setFont(f);
    return l;
}

// Enter on the tree shows the selected node's page; the arrow keys only move.
class SettingsTree : public QTreeWidget
{
public:
    using QTreeWidget::QTreeWidget;
    // Set by the dialog to tvSettingsClick; while empty, Enter only does what the tree does by
    // default.
    std::function<void()> onEnter;

protected:
    void keyPressEvent(QKeyEvent *e) override
    {
        // The page is shown before the base handler runs, so it belongs to the item that was
        // current when the key was pressed; with no current item, Enter adds nothing.
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && currentItem() && onEnter)
            onEnter();
        QTreeWidget::keyPressEvent(e);
    }
};

} // namespace

// The order matters: the pages must be in the pager before BuildSettingsTree looks them up by
// object name, and the buttons and the tree must exist before retranslateFrame gives them their
// texts.
TfrmSettings::TfrmSettings(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmSettings"));
    setModal(true);
    setFixedSize(950, 700);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *top = new QHBoxLayout;
    top->setContentsMargins(10, 10, 10, 10);
    outer->addLayout(top, 1);

    auto *tree = new SettingsTree(this);
    // Enter, a click and a double click all lead to the same handler.
    tree->onEnter = [this] { tvSettingsClick(); };
    tvSettings = tree;
    tvSettings->setObjectName(QStringLiteral("tvSettings"));
    tvSettings->setHeaderHidden(true);
    tvSettings->setFixedWidth(250);
    tvSettings->setEditTriggers(QAbstractItemView::NoEditTriggers);
    top->addWidget(tvSettings);
    connect(tvSettings, &QTreeWidget::itemClicked, this, [this] { tvSettingsClick(); });
    connect(tvSettings, &QTreeWidget::itemDoubleClicked, this, [this] { tvSettingsClick(); });

    // Pager order: pNothingSelected first, then the info pages, then the settings pages, each in
    // table order; nodes find their index with indexOf and do not count on this order.
    tbSettingsPager = new QStackedWidget(this);
    tbSettingsPager->setObjectName(QStringLiteral("tbSettingsPager"));
    top->addWidget(tbSettingsPager, 1);

    // The page shown for a root of its own and with nothing selected.
    pNothingSelected = new QWidget(tbSettingsPager);
    pNothingSelected->setObjectName(QStringLiteral("pNothingSelected"));
    {
        auto *v = new QVBoxLayout(pNothingSelected);
        lblNothingTitle = titleLabel(pNothingSelected);
        lblNothingSelectedDescription = new QLabel(pNothingSelected);
        lblNothingSelectedDescription->setWordWrap(true);
        imgSettings = new QLabel(pNothingSelected);
        imgSettings->setObjectName(QStringLiteral("imgSettings"));
        imgSettings->setPixmap(pictures::settings());
        imgApplication = new QLabel(pNothingSelected);
        imgApplication->setObjectName(QStringLiteral("imgApplication"));
        imgApplication->setPixmap(pictures::application());
        v->addWidget(lblNothingTitle);
        v->addWidget(lblNothingSelectedDescription);
        v->addWidget(imgSettings, 0, Qt::AlignCenter);
        v->addWidget(imgApplication, 0, Qt::AlignCenter);
        v->addStretch(1);
    }
    tbSettingsPager->addWidget(pNothingSelected);

    for (const InfoPage &ip : infoPages()) {
        auto *w = new QWidget(tbSettingsPager);
        // This name is how a node spec finds the page; the child named "title" gets the node's
        // caption in tvSettingsClick.
        w->setObjectName(QString::fromLatin1(ip.name));
        auto *v = new QVBoxLayout(w);
        auto *title = titleLabel(w);
        title->setObjectName(QStringLiteral("title"));
        auto *desc = new QLabel(w);
        // The text id is kept on the label so that retranslateFrame can fetch its text again in
        // each language.
        desc->setProperty("textId", static_cast<int>(ip.description));
        desc->setWordWrap(true);
        v->addWidget(title);
        v->addWidget(desc);
        auto *picture = new QLabel(w);
        picture->setObjectName(QStringLiteral("picture"));
        picture->setPixmap(ip.picture());
        v->addWidget(picture, 0, Qt::AlignCenter);
        v->addStretch(1);
        m_infoDescriptions.push_back(desc);
        tbSettingsPager->addWidget(w);
    }
    for (const PageSpec &spec : settingsPages()) {
        auto *p = new SettingsPage(spec, tbSettingsPager);
        // Any edit enables Apply; a successful Apply disables it again.
        connect(p, &SettingsPage::edited, this, [this] { btnApply->setEnabled(true); });
        connect(p, &SettingsPage::message, this, [this](const QString &text) {
            // Checked for empty because the callback is only set near the end of the constructor
            // and a caller may replace it.
            if (showInformation)
                showInformation(text);
        });
        connect(p, &SettingsPage::openAddress, this, [this](const QString &address) {
            if (openURL)
                openURL(address);
        });
        m_pages.push_back(p);
        tbSettingsPager->addWidget(p);
    }

    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(3);
    outer->addWidget(line);

    lblError = new QLabel(this);
    lblError->setObjectName(QStringLiteral("lblError"));
    lblError->setStyleSheet(QStringLiteral("color: #b00000; padding-left: 10px"));
    lblError->setWordWrap(true);
    // Stays hidden until a page refuses its values or storing the settings throws.
    lblError->hide();
    outer->addWidget(lblError);

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(10, 4, 10, 6);
    outer->addLayout(bar);
    auto smallButton = [this, bar](const char *name, const QString &text) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        b->setFixedSize(28, 22);
        bar->addWidget(b);
        return b;
    };
    btnGerman = smallButton("btnGerman", QString());
    btnEnglish = smallButton("btnEnglish", QString());
    btnGerman->setIcon(QIcon(LanguageFlag(lIdGerman)));
    btnEnglish->setIcon(QIcon(LanguageFlag(lIdEnglish)));
    btnGerman->setCheckable(true);
    btnEnglish->setCheckable(true);
    btnHelp = smallButton("AdvGlowButton41", QStringLiteral("?"));
    bar->addStretch(1);
    auto button = [this, bar](const char *name) {
        auto *b = new QPushButton(this);
        b->setObjectName(QString::fromLatin1(name));
        // 75 by 25, wider where a caption needs it ("Übernehmen" in German).
        b->setMinimumSize(75, 25);
        b->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
        // None of these buttons becomes the dialog's default when it gets focus.
        b->setAutoDefault(false);
        bar->addWidget(b);
        return b;
    };
    btnOK = button("btnOK");
    btnCancel = button("btnCancel");
    btnApply = button("btnApply");
    btnDefaults = button("btnDefaults");

    connect(btnOK, &QPushButton::clicked, this, &TfrmSettings::btnOKClick);
    connect(btnApply, &QPushButton::clicked, this, &TfrmSettings::btnApplyClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnDefaults, &QPushButton::clicked, this, &TfrmSettings::btnDefaultsClick);
    // The choice goes into the settings object as well as into the window's texts.
    connect(btnGerman, &QToolButton::clicked, this, [this] {
        if (ApplicationSettings)
            ApplicationSettings->FCurrentLanguageID = lIdGerman;
        SetLanguage(lIdGerman);
    });
    connect(btnEnglish, &QToolButton::clicked, this, [this] {
        if (ApplicationSettings)
            ApplicationSettings->FCurrentLanguageID = lIdEnglish;
        SetLanguage(lIdEnglish);
    });
    connect(btnHelp, &QToolButton::clicked, this, [this] {
        if (openHelp)
            openHelp();
    });

    showInformation = [this](const QString &text) {
        QMessageBox box(QMessageBox::Information, QApplication::applicationName(), text, QMessageBox::Ok, this);
        box.exec();
    };
    openURL = [](const QString &address) { OpenURL(address, false); };

    // Apply starts disabled; only an edit or Defaults enables it.
    btnApply->setEnabled(false);
    BuildSettingsTree();
    retranslateFrame();
}

void TfrmSettings::BuildSettingsTree()
{
    // Drawing is off while the items are built and turned back on before expandAll.
    tvSettings->setUpdatesEnabled(false);
    tvSettings->clear();
    m_nodes.clear();
    for (const NodeSpec &n : settingsNodes()) {
        int pageIndex = -1;
        // An empty page name makes a header node (page -1) that shows pNothingSelected with its
        // own caption.
        if (*n.page) {
            QWidget *w = tbSettingsPager->findChild<QWidget *>(QString::fromLatin1(n.page), Qt::FindDirectChildrenOnly);
            if (!w)
                continue; // a page this build does not have
            pageIndex = tbSettingsPager->indexOf(w);
        }
        // A parent that was skipped, or that comes later in the table, is not found, so the item
        // becomes a root.
        QTreeWidgetItem *parent = *n.parent ? node(QString::fromLatin1(n.parent)) : nullptr;
        auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tvSettings);
        // The item's text is set later, from caption, by retranslateFrame.
        m_nodes.push_back({QString::fromLatin1(n.name), n.caption, item, pageIndex});
    }
    tvSettings->setUpdatesEnabled(true);
    tvSettings->expandAll();
    // The first node only becomes current here; its page appears once tvSettingsClick runs, from
    // SetSettingsMode or SetLanguage.
    if (!m_nodes.empty())
        tvSettings->setCurrentItem(m_nodes.front().item);
}

// A linear search in table order, so with duplicate names the first node wins.
QTreeWidgetItem *TfrmSettings::node(const QString &nodeName) const
{
    for (const NodeEntry &n : m_nodes)
        if (n.name == nodeName)
            return n.item;
    return nullptr;
}

SettingsPage *TfrmSettings::page(const QString &name) const
{
    for (SettingsPage *p : m_pages)
        if (p->objectName() == name)
            return p;
    return nullptr;
}

QWidget *TfrmSettings::currentPage() const
{
    return tbSettingsPager->currentWidget();
}

void TfrmSettings::tvSettingsClick()
{
    // A current item that is not selected, for example after clearSelection in SetSettingsMode,
    // counts as no selection.
    QTreeWidgetItem *selected = tvSettings->currentItem();
    if (selected && !selected->isSelected())
        selected = nullptr;
    // The title and description show only for a selected header node; with no selection the page
    // shows just the settings picture.
    lblNothingTitle->setVisible(selected != nullptr);
    lblNothingSelectedDescription->setVisible(selected != nullptr);
    imgSettings->setVisible(true);
    imgApplication->setVisible(false);
    if (!selected) {
        tbSettingsPager->setCurrentWidget(pNothingSelected);
        return;
    }
    for (const NodeEntry &n : m_nodes) {
        if (n.item != selected)
            continue;
        if (n.page < 0) {
            tbSettingsPager->setCurrentWidget(pNothingSelected);
            lblNothingTitle->setText(selected->text(0));
            // The analyser header shows the application picture in place of the settings picture;
            // every other header keeps the settings picture and the general description.
            if (n.name == QLatin1String("AnalyserNode")) {
                lblNothingSelectedDescription->setText(texts::text(TextId::txtAnalyserSettingsUsedAPISThreadingEtc));
                imgSettings->setVisible(false);
                imgApplication->setVisible(true);
            } else {
                lblNothingSelectedDescription->setText(texts::text(TextId::txtOvelmarkSettingsUpodateCycleLanguageEtc));
            }
        } else {
            QWidget *w = tbSettingsPager->widget(n.page);
            tbSettingsPager->setCurrentWidget(w);
            // A settings page gets the caption through setTitle; an info page gets it on its child
            // label named "title".
            if (auto *sp = qobject_cast<SettingsPage *>(w))
                sp->setTitle(selected->text(0));
            else if (auto *title = w->findChild<QLabel *>(QStringLiteral("title")))
                title->setText(selected->text(0));
        }
        return;
    }
}

void TfrmSettings::SetSettingsMode(TSettingsMode mode)
{
    const char *nodeName = nullptr;
    // A mode without a node here keeps whatever node is current before the page is shown.
    switch (mode) {
    case smAnalyser: nodeName = "AnalyserNode"; break;
    case smApplication: nodeName = "ApplicationNode"; break;
    case smExportTable: nodeName = "ExportTableNode"; break;
    case smExportReport: nodeName = "ExportReportNode"; break;
    case smPrintTable: nodeName = "PrintTableNode"; break;
    case smPrintReport: nodeName = "PrintReportNode"; break;
    default: break;
    }
    if (nodeName) {
        QTreeWidgetItem *item = node(QString::fromLatin1(nodeName));
        if (item) {
            tvSettings->setCurrentItem(item);
        } else {
            // A node the tree does not hold: nothing is selected.
            tvSettings->setCurrentItem(nullptr);
            tvSettings->clearSelection();
        }
    }
    tvSettingsClick();
}

bool TfrmSettings::ShowNode(const QString &nodeName)
{
    QTreeWidgetItem *item = node(nodeName);
    if (!item)
        return false;
    tvSettings->setCurrentItem(item);
    tvSettingsClick();
    return true;
}

void TfrmSettings::LoadSettings()
{
    // Without a settings object the pages keep the values they already hold.
    if (!ApplicationSettings)
        return;
    for (SettingsPage *p : m_pages)
        p->load(*ApplicationSettings);
}

void TfrmSettings::SaveSettings()
{
    if (!ApplicationSettings)
        return;
    T &s = *ApplicationSettings;
    for (SettingsPage *p : m_pages)
        p->save(s);
    // Derived flags: SocialMediaAnalysis is on when any of the four network flags is on (only
    // LinkedInAnalysis on still gives true), and FSendStatisticData likewise over the fourteen
    // send flags.
    s.SocialMediaAnalysis = s.GPlusAnalysis || s.LinkedInAnalysis || s.PInterestAnalysis || s.FBAnalysis;
    s.FSendStatisticData = s.FSendAnalysedItems || s.FSendItemsInDB || s.FSendHTTPStatusData || s.FSendInternalLinks ||
                           s.FSendExternalLinks || s.FSendHTagData || s.FSendProcessedItems || s.FSendImageItems ||
                           s.FSendRobotsData || s.FSendMETATagStatistics || s.FSendTitleTagStatistics ||
                           s.FSendDescriptionTagStatistics || s.FSendKeywordStatistics || s.FSendContentStatistics;
    // The crawl threads read the proxy and the user agent through one lock.
    T::ProxySnapshot snap = s.proxySnapshot();
    // Snapshot fields not set here keep the values proxySnapshot returned.
    snap.UseProxySettings = s.FUseProxySettings;
    snap.ProxyServer = s.FProxyServer;
    snap.ProxyUserName = s.FProxyUserName;
    snap.ProxyUserPassword = s.FProxyUserPassword;
    snap.ProxyServerPort = s.FProxyServerPort;
    snap.CurrentUserAgent = s.FCurrentUserAgent;
    s.setProxyAndUserAgent(snap);
}

bool TfrmSettings::validateAll()
{
    // Pages are checked in order and the first refusal ends the loop, so the later pages are not
    // validated on this pass.
    for (SettingsPage *p : m_pages) {
        const QString why = p->validate();
        if (why.isEmpty())
            continue;
        // Show the first page that refuses, with the reason.
        for (const NodeEntry &n : m_nodes)
            if (n.page >= 0 && tbSettingsPager->widget(n.page) == p) {
                // The node whose page index leads to the refusing page is selected and its page
                // shown; if no node leads there, the current page stays.
                tvSettings->setCurrentItem(n.item);
                tvSettingsClick();
                break;
            }
        lblError->setText(why);
        lblError->show();
        return false;
    }
    // The error line is hidden only when every page accepted its values.
    lblError->hide();
    return true;
}

void TfrmSettings::btnOKClick()
{
    if (!validateAll())
        return;
    // Apply stops after this copy into the settings object; OK also stores the settings and
    // closes.
    SaveSettings();
    // Without a settings object the dialog is still accepted.
    if (ApplicationSettings) {
        try {
            ApplicationSettings->SaveSettings();
        } catch (const std::exception &e) {
            // The values stay in the settings object; the dialog stays open.
            lblError->setText(QString::fromLocal8Bit(e.what()));
            lblError->show();
            return;
        }
    }
    accept();
}

void TfrmSettings::btnApplyClick()
{
    if (!validateAll())
        return;
    SaveSettings();
    btnApply->setEnabled(false);
}

void TfrmSettings::btnDefaultsClick()
{
    // Only the current page is reset, and only when it is a settings page whose spec has defaults;
    // fields listed in alsoDefaults on other pages are then refilled from the settings object.
    if (auto *p = qobject_cast<SettingsPage *>(currentPage()); p && p->spec().hasDefaults && ApplicationSettings) {
        p->defaults(*ApplicationSettings);
        for (const auto &[pageName, field] : p->spec().alsoDefaults)
            if (SettingsPage *other = page(QString::fromLatin1(pageName)))
                other->setFieldFrom(field, *ApplicationSettings);
    }
    // Apply is enabled even when no page was reset.
    btnApply->setEnabled(true);
}

void TfrmSettings::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    btnOK->setFocus();
    // Every time the window is shown, the texts are set again for the stored language (German
    // without a settings object), which also shows the current node's page.
    SetLanguage(ApplicationSettings ? ApplicationSettings->FCurrentLanguageID : lIdGerman);
}

void TfrmSettings::SetLanguage(TLanguageID language)
{
    if (ApplicationSettings)
        ApplicationSettings->FCurrentLanguageID = language;
    // Only German and English switch the text set; any other id is still stored, and the texts are
    // rebuilt from the set already in use.
    if (language == lIdGerman) {
        btnGerman->setChecked(true);
        btnEnglish->setChecked(false);
        ApplyGermanTexts();
    } else if (language == lIdEnglish) {
        btnGerman->setChecked(false);
        btnEnglish->setChecked(true);
        ApplyEnglishTexts();
    }
    // These run after the switch, so the frame, the pages and the tree captions all take their
    // texts from the chosen set.
    retranslateFrame();
    for (SettingsPage *p : m_pages)
        p->retranslate();
    tvSettingsClick();
}

void TfrmSettings::retranslateFrame()
{
    // The title starts with a space.
    setWindowTitle(QLatin1Char(' ') + texts::text(TextId::txtSettings));
    btnOK->setText(texts::text(TextId::txtOK));
    btnCancel->setText(texts::text(TextId::txtCancel));
    btnApply->setText(texts::text(TextId::txtApply));
    btnDefaults->setText(texts::text(TextId::txtDefaults));
    btnDefaults->setToolTip(texts::text(TextId::txtResetThisSettingsPageToItsDefaults));
    btnApply->setToolTip(texts::text(TextId::txtApplyAllChangedSettings));
    for (QLabel *l : m_infoDescriptions)
        l->setText(texts::text(static_cast<TextId>(l->property("textId").toInt())));
    for (const NodeEntry &n : m_nodes)
        n.item->setText(0, texts::text(n.caption));
}

void ShowSettingsDialog(QWidget *owner, TSettingsMode mode, const QString &nodeName, std::function<void()> openHelp)
{
    TfrmSettings dialog(owner);
    dialog.openHelp = std::move(openHelp);
    dialog.LoadSettings();
    // The mode picks a node first; a non-empty node name then overrides it, and a name the tree
    // does not hold leaves the mode's node shown.
    dialog.SetSettingsMode(mode);
    if (!nodeName.isEmpty())
        dialog.ShowNode(nodeName);
    // Runs modally; the dialog lives on the stack and is gone when exec returns, after OK or
    // Cancel.
    dialog.exec();
}

} // namespace ovl
