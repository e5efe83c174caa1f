// The profile manager's window: its toolbars, the list page and the fourteen setting
// pages, and their captions in the interface language.
#include "reports/profiles/report_profile_manager.h"

#include "reports/engine/report_framework.h"
#include "reports/engine/report_model.h"
#include "reports/profiles/colour_picker.h"
#include "reports/profiles/report_page_catalogue.h"
#include "settings/gui/global_routines_gui.h"
#include "texts/texts.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFrame>
#include <QGuiApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

namespace ovl {

namespace {

// Dynamic property holding a TextId as an int. SetLanguage collects every child object that has it
// and sets that object's caption from it, so marking a widget here is all it takes for the widget
// to follow the interface language.
const char *kTextIdProperty = "ovlTextId";
// Optional dynamic property whose string SetLanguage appends after the looked-up text, as with "
// 1" and " 2" behind the two highlight colour labels.
const char *kSuffixProperty = "ovlTextSuffix";

// Marks a widget for SetLanguage: its caption is the text of id, then suffix.
template <class W>
W *captioned(W *w, TextId id, const QString &suffix = {})
{
    // Stored as int because the property is a QVariant; SetLanguage turns it back with
    // TextId(toInt()).
    w->setProperty(kTextIdProperty, int(id));
    // An empty suffix sets no property; SetLanguage then reads an invalid QVariant, whose toString
    // is empty, so nothing is appended.
    if (!suffix.isEmpty())
        w->setProperty(kSuffixProperty, suffix);
    return w;
}

// Sets the object name and returns the same pointer, so construction, naming and captioning nest
// in one expression such as captioned(named(new QCheckBox(...), ...), ...).
template <class W>
W *named(W *w, const char *name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

// The italic, word-wrapped label that heads the list page and each setting page; the parent takes
// ownership.
QLabel *descriptionLabel(QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setWordWrap(true);
    QFont f = l->font();
    f.setItalic(true);
    l->setFont(f);
    return l;
}

// A sketch of a cover or introduction design in the highlight colours.
QPixmap designSketch(int design, bool cover)
{
    // A fixed 90 x 120 white card; the border rectangle ends at 89 x 119 so its one-pixel pen
    // stays inside the pixmap.
    QPixmap pm(90, 120);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setPen(QColor(0x43, 0x43, 0x43));
    p.drawRect(0, 0, 89, 119);
    // The colours are constants here, so the sketches do not follow the colour buttons.
    const QColor orange(0xFF, 0x72, 0x00), grey(0x43, 0x43, 0x43);
    // Design 0 is a horizontal band, lower on a cover (y 30) than on an introduction (y 10).
    // Design 1 is a stripe down the left edge. Design 2, and any other value, is a band at the
    // bottom.
    switch (design) {
    case 0:
        p.fillRect(0, cover ? 30 : 10, 90, 14, orange);
        p.fillRect(0, cover ? 44 : 24, 90, 4, grey);
        break;
    case 1:
        p.fillRect(0, 0, 16, 120, orange);
        p.fillRect(16, 0, 4, 120, grey);
        break;
    default:
        p.fillRect(0, 96, 90, 24, grey);
        p.fillRect(0, 90, 90, 6, orange);
        break;
    }
    p.setPen(grey);
    // Five grey lines at y 60, 66, 72, 78 and 84 stand for body text in every design.
    for (int y = 60; y < 88; y += 6)
        p.drawLine(28, y, 80, y);
    return pm;
}

// The limit column of the page trees: only pages with a limit can be edited, and only
// to the infinity sign, nothing or a whole number.
class LimitDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Returning null opens no editor. Column 0 (the title) and limit cells whose text is empty
        // stay read-only, and in the one-column appendix tree no cell can be edited at all.
        if (index.column() != 1 || index.data().toString().isEmpty())
            return nullptr;
        QWidget *w = QStyledItemDelegate::createEditor(parent, option, index);
        // The validator takes only the infinity sign or up to nine digits, or none, so the largest
        // number, 999999999, fits in an int; the edit owns the validator and deletes it with
        // itself.
        if (auto *edit = qobject_cast<QLineEdit *>(w))
            edit->setValidator(new QRegularExpressionValidator(
                QRegularExpression(QStringLiteral("^(\u221E|[0-9]{0,9})$")), edit));
        return w;
    }
};

} // namespace

// ---- colour button -----------------------------------------------------------------

TColorButton::TColorButton(QWidget *parent) : QToolButton(parent)
{
    // Starts on colour value 0 so the face has a style sheet before any profile colour is set.
    setMinimumSize(64, 24);
    setColor(0);
}

void TColorButton::setColor(TColor color)
{
    // m_color keeps the colour as given, system colour ids included, so it comes back unchanged;
    // only the face goes through ColorToRGB to get the value the desktop shows.
    m_color = color;
    // Every face of the button (normal, pressed, hot) shows the colour.
    const QColor c = report::tcolor(quint32(ColorToRGB(color)));
    // QString::arg fills every %1, so all the states share the one colour and only the border
    // width marks hover, press or check.
    setStyleSheet(QStringLiteral("QToolButton { background-color: %1; border: 1px solid #434343; }"
                                 "QToolButton:hover, QToolButton:pressed, QToolButton:checked "
                                 "{ background-color: %1; border: 2px solid #434343; }")
                      .arg(c.name()));
}

// ---- the window --------------------------------------------------------------------

TfrmReportProfileManager::TfrmReportProfileManager(TReportProfilesObject *store, ProfileManagerPrompts prompts,
                                                   QWidget *parent)
    : QDialog(parent), m_store(store), m_prompts(std::move(prompts))
{
    setObjectName(QStringLiteral("frmReportProfileManager"));
    setModal(true);
    // Each prompt the caller left empty gets a plain Qt dialog, so a caller can replace any subset
    // of them.
    if (!m_prompts.information)
        m_prompts.information = [](QWidget *p, const QString &text) {
            QMessageBox::information(p, QString(), text);
        };
    if (!m_prompts.confirm)
        m_prompts.confirm = [](QWidget *p, const QString &title, const QString &instruction) {
            // A warning box kept above other windows; only OK returns true, so Cancel, Escape or
            // closing the box all mean no.
            QMessageBox box(QMessageBox::Warning, title, instruction, QMessageBox::Ok | QMessageBox::Cancel, p);
            box.setWindowFlag(Qt::WindowStaysOnTopHint);
            return box.exec() == QMessageBox::Ok;
        };
    if (!m_prompts.openPicture)
        m_prompts.openPicture = [](QWidget *p, const QString &title) {
            // Returns the chosen path, or an empty string when the user cancels.
            return QFileDialog::getOpenFileName(
                p, title, QString(), QStringLiteral("*.png *.jpg *.jpeg *.bmp *.gif *.tif *.tiff *.webp"));
        };
    if (!m_prompts.pickColor)
        m_prompts.pickColor = [this](QWidget *p, TColor old) {
            TfrmColorPickerDialog picker(p);
            picker.OpenHelp = m_prompts.openHelp;
            picker.SetOldColor(old);
            picker.exec();
            return picker.CurrentColor;
        };

    auto *root = new QVBoxLayout(this);
    // The order of these calls matters. The list page's popup menu and the logo page's buttons use
    // actions made in createToolbars, and createSettingPages copies the list title's font.
    createToolbars();
    root->addWidget(tbpMainPager);
    // By the order of the two calls below, page 0 of this stack is the profile list and page 1 the
    // setting tabs.
    tbReportProfilePager = named(new QStackedWidget(this), "tbReportProfilePager");
    root->addWidget(tbReportProfilePager, 1);
    createListPage();
    createSettingPages();

    auto *bottom = new QHBoxLayout;
    // Makes a checkable tool button and appends it to the bottom row held by the captured layout.
    auto toggle = [&](QToolButton *&b, const char *name, const char *text) {
        b = named(new QToolButton(this), name);
        b->setText(QLatin1String(text));
        b->setCheckable(true);
        bottom->addWidget(b);
    };
    // These two are not exclusive by themselves; SetLanguage checks the one that matches the
    // language and unchecks the other.
    toggle(btnGerman, "btnGerman", "DE");
    toggle(btnEnglish, "btnEnglish", "EN");
    btnHelp = named(new QToolButton(this), "btnHelp");
    btnHelp->setText(QStringLiteral("?"));
    bottom->addWidget(btnHelp);
    bottom->addStretch(1);
    btnOK = captioned(named(new QPushButton(this), "btnOK"), TextId::txtOK);
    btnCancel = captioned(named(new QPushButton(this), "btnCancel"), TextId::txtCancel);
    btnDefaults = captioned(named(new QPushButton(this), "btnDefaults"), TextId::txtDefaults);
    // With auto-default off, pressing Enter in an edit field presses none of these buttons.
    for (QPushButton *b : {btnOK, btnCancel, btnDefaults})
        b->setAutoDefault(false);
    bottom->addWidget(btnOK);
    bottom->addWidget(btnCancel);
    bottom->addWidget(btnDefaults);   // at the right end
    root->addLayout(bottom);

    // Signals are wired only after every control above exists.
    connectControls();

    // 75 % of the display.
    QSize screen(ScreenWidth, ScreenHeight);
    // ScreenWidth and ScreenHeight are used when both are positive; otherwise the primary screen's
    // size is taken, and with neither the dialog keeps its own size.
    if (screen.width() <= 0 || screen.height() <= 0)
        if (QScreen *s = QGuiApplication::primaryScreen())
            screen = s->size();
    // Example: a 1920 x 1080 screen gives a 1440 x 810 window, each side rounded to the nearest
    // pixel.
    if (screen.width() > 0)
        resize(int(std::lround(screen.width() * 0.75)), int(std::lround(screen.height() * 0.75)));

    // Runs only after every control exists, because it walks all children, the tabs and the page
    // trees; without settings the window starts in English.
    SetLanguage(ApplicationSettings ? ApplicationSettings->FCurrentLanguageID : lIdEnglish);
    // One list row per stored profile, in the store's order; a null store leaves the list empty.
    if (m_store)
        for (int i = 0; i < m_store->count(); ++i)
            addRow(m_store->at(i));
    // Called last, once the list holds its rows.
    UpdateButtons();
}

void TfrmReportProfileManager::createToolbars()
{
    tbpMainPager = named(new QTabWidget(this), "tbpMainPager");
    // The tab bar is hidden, so this single-tab widget only frames the toolbars; SetLanguage still
    // sets its tab text.
    tbpMainPager->tabBar()->hide();
    pReportProfiles = named(new QWidget, "pReportProfiles");
    tbpMainPager->addTab(pReportProfiles, QString());
    auto *l = new QHBoxLayout(pReportProfiles);
    l->setContentsMargins(2, 2, 2, 2);
    // Each toolbar shows text under its icons and joins the row left to right; the stretch added
    // at the end keeps the bars packed to the left.
    auto bar = [&](const char *name) {
        auto *b = named(new QToolBar(pReportProfiles), name);
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        l->addWidget(b);
        return b;
    };
    // Actions get the text-id property directly rather than through captioned; as children of the
    // dialog, they are still found by findChildren in SetLanguage.
    auto act = [&](QToolBar *b, const char *name, TextId text) {
        auto *a = new QAction(this);
        a->setObjectName(QLatin1String(name));
        a->setProperty(kTextIdProperty, int(text));
        b->addAction(a);
        return a;
    };
    tbProfile = bar("tbProfile");
    acAddProfile = act(tbProfile, "acAddProfile", TextId::txtAddReportTemplate);
    acEditProfile = act(tbProfile, "acEditProfile", TextId::txtEditReportTemplate);
    acCopyProfile = act(tbProfile, "acCopyProfile", TextId::txtCopyReportTemplate);
    acDeleteProfile = act(tbProfile, "acDeleteProfile", TextId::txtDeleteReportTemplateS);
    tbSelectionProfileList = bar("tbSelectionProfileList");
    acSelectAll = act(tbSelectionProfileList, "acSelectAll", TextId::txtSelectAll);
    acInvertSelection = act(tbSelectionProfileList, "acInvertSelection", TextId::txtInvertSelection);
    acDeselectAll = act(tbSelectionProfileList, "acDeselectAll", TextId::txtDeselectAll);
    tbSetLimits = bar("tbSetLimits");
    lblLimit = captioned(named(new QLabel(tbSetLimits), "lblLimit"), TextId::txtReportViewTableLimit);
    tbSetLimits->addWidget(lblLimit);
    cbLimit = named(new QComboBox(tbSetLimits), "cbLimit");
    // The first choice stands for all rows, so the box starts on all rows.
    cbLimit->addItems(PageLimitChoices());
    cbLimit->setCurrentIndex(0);
    cbLimit->setStyleSheet(QStringLiteral("QComboBox { border: 1px solid #434343; padding: 2px 4px; }"
                                          "QComboBox::drop-down { background: #FF7200; }"));
    tbSetLimits->addWidget(cbLimit);
    acSetSelectedLimit = act(tbSetLimits, "acSetSelectedLimit", TextId::txtSetLimit);
    l->addStretch(1);
    // Icons come from the current style's standard pixmaps, so no image files are needed.
    const std::pair<QAction *, QStyle::StandardPixmap> icons[] = {
        {acAddProfile, QStyle::SP_FileDialogNewFolder}, {acEditProfile, QStyle::SP_FileDialogDetailedView},
        {acCopyProfile, QStyle::SP_FileDialogContentsView}, {acDeleteProfile, QStyle::SP_TrashIcon},
        {acSelectAll, QStyle::SP_DialogYesButton}, {acInvertSelection, QStyle::SP_BrowserReload},
        {acDeselectAll, QStyle::SP_DialogNoButton}, {acSetSelectedLimit, QStyle::SP_DialogApplyButton}};
    for (const auto &[a, icon] : icons)
        a->setIcon(style()->standardIcon(icon));
    // These two go on no toolbar. createLogoPage gives them to its tool buttons as default
    // actions, which is why they must exist before it runs.
    acLoadLogo = new QAction(this);
    acLoadLogo->setObjectName(QStringLiteral("acLoadLogo"));
    acLoadLogo->setProperty(kTextIdProperty, int(TextId::txtChooseLogoImage));
    acClearLogo = new QAction(this);
    acClearLogo->setObjectName(QStringLiteral("acClearLogo"));
    acClearLogo->setProperty(kTextIdProperty, int(TextId::txtClear));
}

void TfrmReportProfileManager::createListPage()
{
    pReportProfileList = named(new QWidget, "pReportProfileList");
    // Added first, so it is page 0 of tbReportProfilePager.
    tbReportProfilePager->addWidget(pReportProfileList);
    auto *l = new QVBoxLayout(pReportProfileList);
    lblReportProfileListTitle = captioned(named(new QLabel(pReportProfileList), "lblReportProfileListTitle"),
                                          TextId::txtReportTemplates);
    QFont big = lblReportProfileListTitle->font();
    // 1.4 times the default point size, in bold; the setting page's title copies this font later.
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setBold(true);
    lblReportProfileListTitle->setFont(big);
    lblReportProfileListDescription = captioned(descriptionLabel(pReportProfileList),
                                                TextId::txtListOfAllReadyToUseReportTemplates);
    l->addWidget(lblReportProfileListTitle);
    l->addWidget(lblReportProfileListDescription);
    // Three columns: name, description and creation date, as SetLanguage labels them.
    lvReportProfiles = named(new QTreeWidget(pReportProfileList), "lvReportProfiles");
    lvReportProfiles->setColumnCount(3);
    lvReportProfiles->setRootIsDecorated(false);
    lvReportProfiles->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvReportProfiles->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Several profiles can be selected at once, but none can be edited in place.
    lvReportProfiles->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // CustomContextMenu makes the tree emit customContextMenuRequested instead of showing a menu
    // of its own.
    lvReportProfiles->setContextMenuPolicy(Qt::CustomContextMenu);
    lvReportProfiles->header()->setStretchLastSection(true);
    lvReportProfiles->setColumnWidth(0, 260);
    lvReportProfiles->setColumnWidth(1, 380);
    l->addWidget(lvReportProfiles, 1);

    // The popup reuses the toolbar actions, so enabling, disabling or retitling an action shows in
    // both places.
    ProfileListPopup = new QMenu(this);
    ProfileListPopup->addAction(acAddProfile);
    ProfileListPopup->addAction(acEditProfile);
    ProfileListPopup->addAction(acDeleteProfile);
    ProfileListPopup->addSeparator();
    ProfileListPopup->addAction(acSelectAll);
    ProfileListPopup->addAction(acInvertSelection);
    ProfileListPopup->addAction(acDeselectAll);
}

// Each call appends one tab to tbpAddProfilePager, so the tab index equals the call order. The
// page gets a QVBoxLayout whose first item is the description label handed back through
// description. Callers rely on that layout type when they cast page->layout().
QWidget *TfrmReportProfileManager::settingPage(const char *name, QLabel *&description)
{
    // The page sits in a resizable, frameless scroll area, so a small window scrolls instead of
    // squeezing the controls.
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *page = named(new QWidget, name);
    scroll->setWidget(page);
    auto *l = new QVBoxLayout(page);
    description = descriptionLabel(page);
    l->addWidget(description);
    // The tab text stays empty until SetLanguage fills it from its list of fourteen ids.
    tbpAddProfilePager->addTab(scroll, QString());
    return page;
}

void TfrmReportProfileManager::createSettingPages()
{
    pReportProfileListAddProfile = named(new QWidget, "pReportProfileListAddProfile");
    // Added second, so it is page 1 of the stack.
    tbReportProfilePager->addWidget(pReportProfileListAddProfile);
    auto *l = new QVBoxLayout(pReportProfileListAddProfile);
    lblReportProfileListAddProfileTitle = named(new QLabel(pReportProfileListAddProfile),
                                                "lblReportProfileListAddProfileTitle");
    // Needs createListPage to have run first, so that both titles share the enlarged bold font.
    lblReportProfileListAddProfileTitle->setFont(lblReportProfileListTitle->font());
    lblReportProfileListAddProfileDescription = descriptionLabel(pReportProfileListAddProfile);
    // descriptionLabel does not name its label, so the name is set here.
    lblReportProfileListAddProfileDescription->setObjectName(QStringLiteral("lblReportProfileListAddProfileDescription"));
    l->addWidget(lblReportProfileListAddProfileTitle);
    l->addWidget(lblReportProfileListAddProfileDescription);
    tbpAddProfilePager = named(new QTabWidget(pReportProfileListAddProfile), "tbpAddProfilePager");
    l->addWidget(tbpAddProfilePager, 1);

    // This order fixes the tab indices 0 to 13: general, cover, cover text, intro, intro text,
    // margins, logo, header, footer, tables, the three page trees and variables. It must match
    // SetLanguage's tabs array and the m_pageDescription slot each page uses.
    createGeneralPage();
    createCoverAndIntroPages();
    createMarginsPage();
    createLogoPage();
    createHeaderPage();
    createFooterPage();
    createTablesPage();
    createTreeAndVariablePages();
}

void TfrmReportProfileManager::createGeneralPage()
{
    // settingPage fills m_pageDescription[0] through the reference, so it can be captioned on the
    // next line.
    QWidget *page = settingPage("pReportProfileGeneralSettings", m_pageDescription[0]);
    captioned(m_pageDescription[0], TextId::txtGeneralSettingsForTheReportTemplate);
    // The cast relies on settingPage having given the page a QVBoxLayout.
    auto *l = static_cast<QVBoxLayout *>(page->layout());
    auto *group = captioned(new QGroupBox(page), TextId::txtGeneral_15);
    auto *g = new QGridLayout(group);
    edProfileName = named(new QLineEdit(group), "edProfileName");
    edProfileDescription = named(new QLineEdit(group), "edProfileDescription");
    g->addWidget(captioned(new QLabel(group), TextId::txtName_3), 0, 0);
    g->addWidget(edProfileName, 0, 1, 1, 2);
    g->addWidget(captioned(new QLabel(group), TextId::txtDescription_7), 1, 0);
    g->addWidget(edProfileDescription, 1, 1, 1, 2);
    auto check = [&](QCheckBox *&c, const char *name, TextId text, int row, int col) {
        c = captioned(named(new QCheckBox(group), name), text);
        g->addWidget(c, row, col);
    };
    check(cbUseHeaderInReport, "cbUseHeaderInReport", TextId::txtUseHeaderInReport, 2, 1);
    check(cbUseHeaderLogo, "cbUseHeaderLogo", TextId::txtUseLogo, 3, 1);
    // The note sits beside the logo check box in column 2, which takes the spare width.
    auto *note = captioned(new QLabel(group), TextId::txtAttentionOnTheLogoPositionTheTextOfTheAc);
    note->setWordWrap(true);
    g->addWidget(note, 3, 2);
    check(cbUseFooterInReport, "cbUseFooterInReport", TextId::txtUseFooterInReport, 4, 1);
    check(cbPrintEmptyReportPages, "cbPrintEmptyReportPages", TextId::txtPrintEmptyReportPages, 5, 1);
    g->setColumnStretch(2, 1);
    l->addWidget(group);

    tbAdresses = named(new QTabWidget(page), "tbAdresses");
    auto *options = named(new QWidget, "pAdressOptions");
    auto *ol = new QVBoxLayout(options);
    ol->addWidget(captioned(descriptionLabel(options), TextId::txtEnableDisableTheCreatorOrCustomerAddress));
    cbShowCustomerAdressOnCoverPage = captioned(named(new QCheckBox(options), "cbShowCustomerAdressOnCoverPage"),
                                                TextId::txtShowCustomerAddressOnCoverPage);
    cbShowCreatorAdressOnIntroPage = captioned(named(new QCheckBox(options), "cbShowCreatorAdressOnIntroPage"),
                                               TextId::txtShowCreatorAddressOnIntroPage);
    cbShowCustomerAdressOnIntroPage = captioned(named(new QCheckBox(options), "cbShowCustomerAdressOnIntroPage"),
                                                TextId::txtShowCustomerAddressOnIntroPage);
    // Defaults leave these alone: a new window starts them as a new profile has them.
    for (QCheckBox *c : {cbShowCustomerAdressOnCoverPage, cbShowCreatorAdressOnIntroPage, cbShowCustomerAdressOnIntroPage}) {
        c->setChecked(true);
        ol->addWidget(c);
    }
    ol->addStretch(1);
    // Tab 0. The creator and customer pages below become tabs 1 and 2, the indices SetLanguage
    // titles.
    tbAdresses->addTab(options, QString());

    // Builds one address tab: row 0 holds the description, rows 1 to 8 a label and an edit each,
    // and row 9 takes the spare height.
    auto addressPage = [&](const char *name, QLineEdit **edits, const char *prefix, TextId description,
                           std::initializer_list<TextId> labels) {
        auto *w = named(new QWidget, name);
        auto *al = new QGridLayout(w);
        al->addWidget(captioned(descriptionLabel(w), description), 0, 0, 1, 2);
        // Object-name endings in the order of the labels. The same counter i indexes labels,
        // kFields and edits, so each labels list must have at most eight entries. Example: prefix
        // Creator with i = 0 gives edCreatorCompany.
        static const char *const kFields[] = {"Company", "ContactPerson", "StreetNumber", "PLZ",
                                              "Country", "Phone", "Website", "EMail"};
        int i = 0;
        for (TextId label : labels) {
            edits[i] = new QLineEdit(w);
            edits[i]->setObjectName(QStringLiteral("ed%1%2").arg(QLatin1String(prefix), QLatin1String(kFields[i])));
            al->addWidget(captioned(new QLabel(w), label), i + 1, 0);
            al->addWidget(edits[i], i + 1, 1);
            ++i;
        }
        al->setRowStretch(9, 1);
        tbAdresses->addTab(w, QString());
    };
    addressPage("pCreatorAdress", edCreator, "Creator", TextId::txtCreatorAddressForUseOnTheIntroAndCoverPa,
                {TextId::txtCompany, TextId::txtContactPerson, TextId::txtStreetNumber, TextId::txtPostCodeCity,
                 TextId::txtCountry, TextId::txtPhone_2, TextId::txtWebsite_2, TextId::txtEMail_2});
    addressPage("pCustomerAdress", edCustomer, "Customer", TextId::txtCustomerAddressForUseOnTheIntroAndCoverP,
                {TextId::txtCompany_2, TextId::txtContactPerson_2, TextId::txtStreetNumber_2,
                 TextId::txtPostCodeCity_2, TextId::txtCountry_2, TextId::txtPhone_3, TextId::txtWebsite_3,
                 TextId::txtEMail_3});
    l->addWidget(tbAdresses, 1);
}

void TfrmReportProfileManager::createCoverAndIntroPages()
{
    auto designPage = [&](bool cover) {
        // Cover uses description slot 1 and intro uses slot 3; slot 2 belongs to the cover text
        // page made between the two calls.
        QLabel *&description = m_pageDescription[cover ? 1 : 3];
        QWidget *page = settingPage(cover ? "pCoverSheet" : "pIntro", description);
        captioned(description, cover ? TextId::txtCoverPageSettingsAndSelectionForEachRepo
                                     : TextId::txtIntroPageSettingsAndSelectionForEachRepo);
        auto *l = static_cast<QVBoxLayout *>(page->layout());
        auto *general = captioned(new QGroupBox(page), cover ? TextId::txtGeneral_16 : TextId::txtGeneral_17);
        auto *gl = new QGridLayout(general);
        QCheckBox *url = captioned(named(new QCheckBox(general), cover ? "cbUseCoverForURLReport" : "cbUseIntroForURLReport"),
                                   cover ? TextId::txtUseCoverPageForURLReport : TextId::txtUseIntroPageForURLReport);
        QCheckBox *analysis = captioned(
            named(new QCheckBox(general), cover ? "cbUseCoverForAnalysisReport" : "cbUseIntroForAnalysisReport"),
            cover ? TextId::txtUseCoverpageForAnalysisReport : TextId::txtUseIntroPageForAnalysisReport);
        gl->addWidget(url, 0, 0, 1, 2);
        gl->addWidget(analysis, 1, 0, 1, 2);
        // Both colour labels share one text id and differ only in the suffix, so SetLanguage
        // rebuilds them as that text plus " 1" or " 2".
        const TextId highlight = cover ? TextId::txtHighlightColor : TextId::txtHighlightColor_2;
        auto *c1 = named(new TColorButton(general), cover ? "tbCoverPageHighLightColor1" : "tbIntroPageHightLightColor1");
        auto *c2 = named(new TColorButton(general), cover ? "tbCoverPageHighLightColor2" : "tbIntroPageHightLightColor2");
        gl->addWidget(captioned(new QLabel(general), highlight, QStringLiteral(" 1")), 2, 0);
        gl->addWidget(c1, 2, 1, Qt::AlignLeft);
        gl->addWidget(captioned(new QLabel(general), highlight, QStringLiteral(" 2")), 3, 0);
        gl->addWidget(c2, 3, 1, Qt::AlignLeft);
        gl->setColumnStretch(2, 1);
        l->addWidget(general);
        auto *selection = captioned(new QGroupBox(page), cover ? TextId::txtCoverPageSelection : TextId::txtIntroPageSelection);
        auto *sl = new QHBoxLayout(selection);
        // Points at the three-element member array for the kind being built, so the loop fills
        // rbCoverPage or rbIntroPage.
        QRadioButton **radios = cover ? rbCoverPage : rbIntroPage;
        const TextId radioTexts[3] = {cover ? TextId::txtCoverPage1 : TextId::txtIntroPage1,
                                      cover ? TextId::txtCoverPage2 : TextId::txtIntroPage2,
                                      cover ? TextId::txtCoverPage3 : TextId::txtIntroPage3};
        for (int i = 0; i < 3; ++i) {
            auto *panel = new QFrame(selection);
            // Example: the second cover panel is named CoverDesign2, and its radio button
            // rbCoverPage2.
            panel->setObjectName(QStringLiteral("%1Design%2").arg(cover ? QStringLiteral("Cover") : QStringLiteral("Intro")).arg(i + 1));
            auto *pl = new QVBoxLayout(panel);
            auto *picture = new QLabel(panel);
            picture->setPixmap(designSketch(i, cover));
            picture->setAlignment(Qt::AlignCenter);
            radios[i] = captioned(new QRadioButton(panel), radioTexts[i]);
            radios[i]->setObjectName(QStringLiteral("rb%1Page%2").arg(cover ? QStringLiteral("Cover") : QStringLiteral("Intro")).arg(i + 1));
            pl->addWidget(picture);
            pl->addWidget(radios[i], 0, Qt::AlignHCenter);
            sl->addWidget(panel, 1);
        }
        // The first design starts selected, as a new profile's design number is 0.
        radios[0]->setChecked(true);
        l->addWidget(selection);
        l->addStretch(1);
        // The locals are copied into the members of the chosen kind only after the page is
        // complete.
        if (cover) {
            cbUseCoverForURLReport = url;
            cbUseCoverForAnalysisReport = analysis;
            tbCoverPageHighLightColor1 = c1;
            tbCoverPageHighLightColor2 = c2;
        } else {
            cbUseIntroForURLReport = url;
            cbUseIntroForAnalysisReport = analysis;
            tbIntroPageHightLightColor1 = c1;
            tbIntroPageHightLightColor2 = c2;
        }
    };
    designPage(true);
    // Page 2, the cover text, sits between the two designs.
    {
        QWidget *page = settingPage("pCoverSheetText", m_pageDescription[2]);
        captioned(m_pageDescription[2], TextId::txtCoverPageTextForTheBottomAreaOfThePageYo);
        auto *group = captioned(new QGroupBox(page), TextId::txtBottomText);
        auto *gl = new QVBoxLayout(group);
        reCoverSheetDisclaimer = named(new QPlainTextEdit(group), "reCoverSheetDisclaimer");
        gl->addWidget(reCoverSheetDisclaimer);
        page->layout()->addWidget(group);
    }
    designPage(false);
    // Made right after the intro design page, so the intro text page is tab 4.
    createTextPages();
}

void TfrmReportProfileManager::createTextPages()
{
    QWidget *page = settingPage("pIntroPageText", m_pageDescription[4]);
    captioned(m_pageDescription[4], TextId::txtIntroPageTextSeparatedIntoHeadlineAndMai);
    // Each text area sits in its own titled group on the page. The stretch factors give the main
    // text three times the headline's height.
    auto memo = [&](QPlainTextEdit *&edit, const char *name, TextId title, int stretch) {
        auto *group = captioned(new QGroupBox(page), title);
        auto *gl = new QVBoxLayout(group);
        edit = named(new QPlainTextEdit(group), name);
        gl->addWidget(edit);
        static_cast<QVBoxLayout *>(page->layout())->addWidget(group, stretch);
    };
    memo(reIntroPageHeadline, "reIntroPageHeadline", TextId::txtHeadline, 1);
    memo(reIntroPageText, "reIntroPageText", TextId::txtMainText, 3);
}

void TfrmReportProfileManager::createMarginsPage()
{
    QWidget *page = settingPage("pPageLayout", m_pageDescription[5]);
    captioned(m_pageDescription[5], TextId::txtPageMarginSettingsForTheReportPages);
    auto *grid = new QGridLayout;
    // Margins take values from 0 to 100 with two decimals, in steps of 0.1. Each field and its
    // label form a centred column in a 3 x 3 grid.
    auto spin = [&](QDoubleSpinBox *&s, const char *name, TextId label, int row, int col) {
        s = named(new QDoubleSpinBox(page), name);
        s->setDecimals(2);
        s->setSingleStep(0.1);
        s->setRange(0, 100);
        auto *box = new QVBoxLayout;
        box->addWidget(captioned(new QLabel(page), label), 0, Qt::AlignHCenter);
        box->addWidget(s, 0, Qt::AlignHCenter);
        grid->addLayout(box, row, col, Qt::AlignCenter);
    };
    // Top, left, right and bottom take the cells above, beside and below the centre cell (1,1),
    // where the sample sheet sits.
    spin(sePageLayoutTopMargin, "sePageLayoutTopMargin", TextId::txtTopMargin, 0, 1);
    spin(sePageLayoutLeftMargin, "sePageLayoutLeftMargin", TextId::txtLeftMargin, 1, 0);
    spin(sePageLayoutRightMargin, "sePageLayoutRightMargin", TextId::txtRightMargin, 1, 2);
    spin(sePageLayoutBottomMargin, "sePageLayoutBottomMargin", TextId::txtBottomMargin, 2, 1);
    auto *sheet = new QFrame(page);
    // A fixed 150 x 210 sample sheet. It only shows where the margins lie and is not sized from
    // them.
    sheet->setFixedSize(150, 210);
    sheet->setStyleSheet(QStringLiteral("QFrame { background: white; border: 1px solid #434343; }"));
    grid->addWidget(sheet, 1, 1, Qt::AlignCenter);
    static_cast<QVBoxLayout *>(page->layout())->addLayout(grid);
    static_cast<QVBoxLayout *>(page->layout())->addStretch(1);
}

void TfrmReportProfileManager::createLogoPage()
{
    QWidget *page = settingPage("pHeaderLogo", m_pageDescription[6]);
    captioned(m_pageDescription[6], TextId::txtLogoSelectionAndLayoutPosition);
    auto *l = static_cast<QVBoxLayout *>(page->layout());
    auto *group = captioned(new QGroupBox(page), TextId::txtLogoImage);
    auto *gl = new QGridLayout(group);
    // A 260 x 120 picture spanning rows 0 to 5 of column 0; the load and clear buttons take row 0
    // beside it, and the five information rows take rows 1 to 5.
    imgLogo = named(new QLabel(group), "imgLogo");
    imgLogo->setFixedSize(260, 120);
    imgLogo->setAlignment(Qt::AlignCenter);
    imgLogo->setFrameShape(QFrame::Box);
    gl->addWidget(imgLogo, 0, 0, 6, 1);
    auto *load = new QToolButton(group);
    load->setDefaultAction(acLoadLogo);
    auto *clear = new QToolButton(group);
    clear->setDefaultAction(acClearLogo);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(load);
    buttons->addWidget(clear);
    buttons->addStretch(1);
    gl->addLayout(buttons, 0, 1, 1, 2);
    // Adds a caption in column 1 and a selectable value label in column 2; values start as "-"
    // until a logo is shown.
    auto info = [&](QLabel *&value, const char *name, TextId caption, int row) {
        gl->addWidget(captioned(new QLabel(group), caption), row, 1);
        value = named(new QLabel(QStringLiteral("-"), group), name);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        gl->addWidget(value, row, 2);
    };
    info(lblLogoFolder, "lblLogoFolder", TextId::txtFolder_2, 1);
    info(lblLogoFile, "lblLogoFile", TextId::txtFile_3, 2);
    info(lblLogoWidth, "lblLogoWidth", TextId::txtWidthPixel, 3);
    info(lblLogoHeight, "lblLogoHeight", TextId::txtHeightPixel, 4);
    info(lblLogoColorDepth, "lblLogoColorDepth", TextId::txtColorDepth_2, 5);
    gl->setColumnStretch(2, 1);
    l->addWidget(group);
    auto *position = captioned(new QGroupBox(page), TextId::txtLogoLayoutPosition);
    auto *pl = new QHBoxLayout(position);
    // The three buttons share one parent and are auto-exclusive, so checking one unchecks the
    // others.
    auto button = [&](QToolButton *&b, const char *name, const QString &arrow) {
        b = named(new QToolButton(position), name);
        b->setCheckable(true);
        b->setAutoExclusive(true);
        b->setText(arrow);
        b->setMinimumSize(48, 48);
        pl->addWidget(b);
    };
    button(btnLeftCenter, "btnLeftCenter", QStringLiteral("\u25E7"));
    button(btnCenter, "btnCenter", QStringLiteral("\u25A3"));
    button(btnRightCenter, "btnRightCenter", QStringLiteral("\u25E8"));
    pl->addStretch(1);
    l->addWidget(position);
    l->addStretch(1);
}

void TfrmReportProfileManager::createHeaderPage()
{
    QWidget *page = settingPage("pHeader", m_pageDescription[7]);
    captioned(m_pageDescription[7], TextId::txtHeaderSettingsLikeTextBreakingLineAndBac);
    auto *l = static_cast<QVBoxLayout *>(page->layout());
    auto *previewGroup = captioned(new QGroupBox(page), TextId::txtPreview_2);
    auto *vl = new QVBoxLayout(previewGroup);
    // The preview has three columns (left, centre, right), each holding a picture slot and a panel
    // of three position labels.
    HeaderPreview = named(new QFrame(previewGroup), "HeaderPreview");
    HeaderPreview->setAutoFillBackground(true);
    HeaderPreview->setMinimumHeight(70);
    auto *hl = new QHBoxLayout(HeaderPreview);
    hl->setContentsMargins(4, 4, 4, 4);
    // Filled in the loop, then copied to HeaderImgLeft, HeaderImgCenter and HeaderImgRight.
    QLabel *pictureSlots[3];
    static const char *const kSlots[] = {"HeaderImgLeft", "HeaderImgCenter", "HeaderImgRight"};
    for (int col = 0; col < 3; ++col) {
        auto *column = new QWidget(HeaderPreview);
        auto *cl = new QHBoxLayout(column);
        cl->setContentsMargins(0, 0, 0, 0);
        pictureSlots[col] = named(new QLabel(column), kSlots[col]);
        pictureSlots[col]->setAlignment(col == 0 ? Qt::AlignLeft : col == 1 ? Qt::AlignCenter : Qt::AlignRight);
        pictureSlots[col]->setAutoFillBackground(true);
        pictureSlots[col]->setMinimumHeight(54);
        cl->addWidget(pictureSlots[col], 1);
        HeaderTextPanel[col] = new QWidget(column);
        HeaderTextPanel[col]->setObjectName(QStringLiteral("HeaderTextPanel%1").arg(col + 1));
        auto *tl = new QVBoxLayout(HeaderTextPanel[col]);
        tl->setContentsMargins(0, 0, 0, 0);
        tl->setSpacing(0);
        for (int row = 0; row < 3; ++row) {
            // Labels are numbered column first, at index col*3+row: column 0 holds Positions 1 to
            // 3, column 1 Positions 4 to 6, column 2 Positions 7 to 9. For example, col 1, row 2
            // is index 5, Position 6.
            QLabel *&label = HeaderPositionLabel[col * 3 + row];
            label = new QLabel(QStringLiteral("Position %1").arg(col * 3 + row + 1), HeaderTextPanel[col]);
            label->setObjectName(QStringLiteral("lblHeaderPosition%1").arg(col * 3 + row + 1));
            // Text aligns to its column's side, as the picture slot above does.
            label->setAlignment((col == 0 ? Qt::AlignLeft : col == 1 ? Qt::AlignHCenter : Qt::AlignRight) | Qt::AlignVCenter);
            tl->addWidget(label);
        }
        cl->addWidget(HeaderTextPanel[col], 1);
        hl->addWidget(column, 1);
    }
    HeaderImgLeft = pictureSlots[0];
    HeaderImgCenter = pictureSlots[1];
    HeaderImgRight = pictureSlots[2];
    vl->addWidget(HeaderPreview);
    // A 3-pixel strip under the header preview; autoFillBackground lets its palette colour show as
    // the line.
    HeaderLinePanel = named(new QFrame(previewGroup), "HeaderLinePanel");
    HeaderLinePanel->setFixedHeight(3);
    HeaderLinePanel->setAutoFillBackground(true);
    vl->addWidget(HeaderLinePanel);
    l->addWidget(previewGroup);

    auto *colours = captioned(new QGroupBox(page), TextId::txtColorsAndLine);
    auto *cgl = new QGridLayout(colours);
    tbHeaderTextColor = named(new TColorButton(colours), "tbHeaderTextColor");
    tbHeaderBackGroundColor = named(new TColorButton(colours), "tbHeaderBackGroundColor");
    tbBottomLineCOlor = named(new TColorButton(colours), "tbBottomLineCOlor");
    cbShowBottomLineInHeader = captioned(named(new QCheckBox(colours), "cbShowBottomLineInHeader"),
                                         TextId::txtShowBottomBreakingLineInHeader);
    cgl->addWidget(captioned(new QLabel(colours), TextId::txtTextColor), 0, 0);
    cgl->addWidget(tbHeaderTextColor, 0, 1);
    cgl->addWidget(captioned(new QLabel(colours), TextId::txtBackgroundColor), 1, 0);
    cgl->addWidget(tbHeaderBackGroundColor, 1, 1);
    cgl->addWidget(cbShowBottomLineInHeader, 2, 0, 1, 2);
    cgl->addWidget(captioned(new QLabel(colours), TextId::txtLineColor), 3, 0);
    cgl->addWidget(tbBottomLineCOlor, 3, 1);
    cgl->setColumnStretch(2, 1);
    auto *texts = captioned(new QGroupBox(page), TextId::txtTextAndPositions);
    auto *tgl = new QGridLayout(texts);
    const TextId positionTexts[9] = {TextId::txtPosition1, TextId::txtPosition2, TextId::txtPosition3,
                                     TextId::txtPosition4, TextId::txtPosition5, TextId::txtPosition6,
                                     TextId::txtPosition7, TextId::txtPosition8, TextId::txtPosition9};
    for (int i = 0; i < 9; ++i) {
        edPosition[i] = new QLineEdit(texts);
        edPosition[i]->setObjectName(QStringLiteral("edPosition%1").arg(i + 1));
        // Same numbering as the preview: edit i goes in column i/3, its label on row (i%3)*2 and
        // the edit on the row below. For example, i = 4 has its label on row 2 and its edit on row
        // 3 of column 1.
        tgl->addWidget(captioned(new QLabel(texts), positionTexts[i]), (i % 3) * 2, i / 3);
        tgl->addWidget(edPosition[i], (i % 3) * 2 + 1, i / 3);
    }
    auto *row = new QHBoxLayout;
    row->addWidget(colours);
    // The text grid gets twice the width share of the colour group.
    row->addWidget(texts, 2);
    l->addLayout(row);
    l->addStretch(1);
}

void TfrmReportProfileManager::createFooterPage()
{
    QWidget *page = settingPage("pFooter", m_pageDescription[8]);
    captioned(m_pageDescription[8], TextId::txtFooterSettingsLikeTextBreakingLineAndBac);
    auto *l = static_cast<QVBoxLayout *>(page->layout());
    auto *previewGroup = captioned(new QGroupBox(page), TextId::txtPreview_3);
    auto *vl = new QVBoxLayout(previewGroup);
    // In the footer the line strip sits above the preview, whereas the header's sits below it.
    FooterLinePanel = named(new QFrame(previewGroup), "FooterLinePanel");
    FooterLinePanel->setFixedHeight(3);
    FooterLinePanel->setAutoFillBackground(true);
    vl->addWidget(FooterLinePanel);
    FooterPreview = named(new QFrame(previewGroup), "FooterPreview");
    FooterPreview->setAutoFillBackground(true);
    auto *gl = new QGridLayout(FooterPreview);
    for (int i = 0; i < 6; ++i) {
        // Two labels per column: i/2 picks left, centre or right and i%2 picks the row. So
        // Positions 1 and 2 are left, 3 and 4 centre, 5 and 6 right; for example, i = 3 is column
        // 1, row 1, Position 4.
        const int col = i / 2;
        FooterPositionLabel[i] = new QLabel(QStringLiteral("Position %1").arg(i + 1), FooterPreview);
        FooterPositionLabel[i]->setObjectName(QStringLiteral("lblFooterPosition%1").arg(i + 1));
        FooterPositionLabel[i]->setAlignment((col == 0 ? Qt::AlignLeft : col == 1 ? Qt::AlignHCenter : Qt::AlignRight)
                                             | Qt::AlignVCenter);
        gl->addWidget(FooterPositionLabel[i], i % 2, col);
    }
    vl->addWidget(FooterPreview);
    l->addWidget(previewGroup);

    auto *colours = captioned(new QGroupBox(page), TextId::txtTopBreakingLine);
    auto *cgl = new QGridLayout(colours);
    tbFooterTextColor = named(new TColorButton(colours), "tbFooterTextColor");
    tbFooterBackGroundColor = named(new TColorButton(colours), "tbFooterBackGroundColor");
    tbFooterLineColor = named(new TColorButton(colours), "tbFooterLineColor");
    cbShowTopLineInFooter = captioned(named(new QCheckBox(colours), "cbShowTopLineInFooter"),
                                      TextId::txtShowTopBreakingLineInFooter);
    // Starts checked, as a new profile's footer line setting is true.
    cbShowTopLineInFooter->setChecked(true);
    cgl->addWidget(captioned(new QLabel(colours), TextId::txtTextColor_2), 0, 0);
    cgl->addWidget(tbFooterTextColor, 0, 1);
    cgl->addWidget(captioned(new QLabel(colours), TextId::txtBackgroundColor_2), 1, 0);
    cgl->addWidget(tbFooterBackGroundColor, 1, 1);
    cgl->addWidget(cbShowTopLineInFooter, 2, 0, 1, 2);
    cgl->addWidget(captioned(new QLabel(colours), TextId::txtLineColor_2), 3, 0);
    cgl->addWidget(tbFooterLineColor, 3, 1);
    cgl->setColumnStretch(2, 1);
    auto *texts = captioned(new QGroupBox(page), TextId::txtTextAndPositions_2);
    auto *tgl = new QGridLayout(texts);
    const TextId positionTexts[6] = {TextId::txtPosition1_2, TextId::txtPosition2_2, TextId::txtPosition3_2,
                                     TextId::txtPosition4_2, TextId::txtPosition5_2, TextId::txtPosition6_2};
    for (int i = 0; i < 6; ++i) {
        edFooterPosition[i] = new QLineEdit(texts);
        edFooterPosition[i]->setObjectName(QStringLiteral("edPosition%12").arg(i + 1));
        // Same layout as the preview: column i/2, the label on row (i%2)*2 and the edit on the row
        // below.
        tgl->addWidget(captioned(new QLabel(texts), positionTexts[i]), (i % 2) * 2, i / 2);
        tgl->addWidget(edFooterPosition[i], (i % 2) * 2 + 1, i / 2);
    }
    auto *row = new QHBoxLayout;
    row->addWidget(colours);
    row->addWidget(texts, 2);
    l->addLayout(row);
    l->addStretch(1);
}


void TfrmReportProfileManager::createTablesPage()
{
    QWidget *page = settingPage("pTables", m_pageDescription[9]);
    captioned(m_pageDescription[9], TextId::txtTableLayoutSettingsLikeGridHeaderColorsA);
    auto *l = static_cast<QVBoxLayout *>(page->layout());
    auto *previewGroup = captioned(new QGroupBox(page), TextId::txtPreview_4);
    auto *pl = new QVBoxLayout(previewGroup);
    // A 5 x 5 sample table without headers; the built-in grid is off and the cells are drawn
    // through GridLineDelegate.
    sgTablePreview = named(new QTableWidget(5, 5, previewGroup), "sgTablePreview");
    sgTablePreview->horizontalHeader()->hide();
    sgTablePreview->verticalHeader()->hide();
    sgTablePreview->setShowGrid(false);
    // No selection, editing or focus, so the preview works only as a picture.
    sgTablePreview->setSelectionMode(QAbstractItemView::NoSelection);
    sgTablePreview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgTablePreview->setFocusPolicy(Qt::NoFocus);
    sgTablePreview->verticalHeader()->setDefaultSectionSize(22);
    sgTablePreview->setItemDelegate(new GridLineDelegate(sgTablePreview));
    // 114 pixels: five rows of 22 plus 4, so all five rows fit.
    sgTablePreview->setFixedHeight(5 * 22 + 4);
    pl->addWidget(sgTablePreview);
    l->addWidget(previewGroup);

    auto *grid = captioned(new QGroupBox(page), TextId::txtGrid);
    auto *gl = new QGridLayout(grid);
    cbShowTableGrid = captioned(named(new QCheckBox(grid), "cbShowTableGrid"), TextId::txtShowGrid);
    cbShowVerticalGridLines = captioned(named(new QCheckBox(grid), "cbShowVerticalGridLines"),
                                        TextId::txtShowVerticalGridLines);
    cbShowHorizontalGridLines = captioned(named(new QCheckBox(grid), "cbShowHorizontalGridLines"),
                                          TextId::txtShowHorizontalGridLines);
    tbTableGridColor = named(new TColorButton(grid), "tbTableGridColor");
    gl->addWidget(cbShowTableGrid, 0, 0, 1, 2);
    gl->addWidget(cbShowVerticalGridLines, 1, 0, 1, 2);
    gl->addWidget(cbShowHorizontalGridLines, 2, 0, 1, 2);
    gl->addWidget(captioned(new QLabel(grid), TextId::txtGridColor), 3, 0);
    gl->addWidget(tbTableGridColor, 3, 1);
    auto *header = captioned(new QGroupBox(page), TextId::txtHeader_3);
    auto *hl = new QGridLayout(header);
    tbTableHeaderTextColor = named(new TColorButton(header), "tbTableHeaderTextColor");
    tbTableHeaderColor = named(new TColorButton(header), "tbTableHeaderColor");
    hl->addWidget(captioned(new QLabel(header), TextId::txtTextColor_3), 0, 0);
    hl->addWidget(tbTableHeaderTextColor, 0, 1);
    hl->addWidget(captioned(new QLabel(header), TextId::txtBackgroundColor_3), 1, 0);
    hl->addWidget(tbTableHeaderColor, 1, 1);
    hl->setRowStretch(2, 1);
    auto *rows = captioned(new QGroupBox(page), TextId::txtRows);
    auto *rl = new QGridLayout(rows);
    // Adds one labelled colour button on the given row of the rows group.
    auto rowColour = [&](TColorButton *&b, const char *name, TextId label, int row) {
        b = named(new TColorButton(rows), name);
        rl->addWidget(captioned(new QLabel(rows), label), row, 0);
        rl->addWidget(b, row, 1);
    };
    rowColour(tbOddTableRowTextColor, "tbOddTableRowTextColor", TextId::txtTextColorOddRows, 0);
    rowColour(tbOddTableRowBackGroundColor, "tbOddTableRowBackGroundColor", TextId::txtBackgroundColorOddRows, 1);
    rowColour(tbEvenTableRowTextColor, "tbEvenTableRowTextColor", TextId::txtTextColorEvenRows, 2);
    rowColour(tbEvenTableRowBackGroundColor, "tbEvenTableRowBackGroundColor", TextId::txtBackgroundColorEvenRows, 3);
    auto *row = new QHBoxLayout;
    row->addWidget(grid);
    row->addWidget(header);
    row->addWidget(rows);
    l->addLayout(row);
    l->addStretch(1);
}

void TfrmReportProfileManager::createTreeAndVariablePages()
{
    // Builds one page-tree tab; the calls below pass description slots 10, 11 and 12, matching
    // their tab positions.
    auto treePage = [&](QTreeWidget *&tree, const char *pageName, const char *treeName, TextId description, int index,
                        int columns) {
        QWidget *page = settingPage(pageName, m_pageDescription[index]);
        captioned(m_pageDescription[index], description);
        tree = named(new QTreeWidget(page), treeName);
        tree->setColumnCount(columns);
        tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
        // Limits are edited in place by double click, the platform edit key or a click on a
        // selected item; LimitDelegate decides which cells actually open an editor.
        tree->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                              | QAbstractItemView::SelectedClicked);
        // In a one-column tree such as the appendix, every index is column 0, so this delegate
        // opens no editor there.
        tree->setItemDelegate(new LimitDelegate(tree));
        tree->header()->setStretchLastSection(false);
        tree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
        // The title column stretches, and the limit column keeps 140 pixels.
        if (columns > 1)
            tree->header()->resizeSection(1, 140);
        static_cast<QVBoxLayout *>(page->layout())->addWidget(tree, 1);
    };
    treePage(tvAnalysisReportPages, "pAnalyseReportPages", "tvAnalysisReportPages",
             TextId::txtAnalyseReportPageSelection, 10, 2);
    treePage(tvAnalysisReportAppendix, "pAnalyseReportAppendix", "tvAnalysisReportAppendix",
             TextId::txtAppendixPageSelectionForTheAnalyseReport, 11, 1);
    treePage(tvURLReportPages, "pURLReportPages", "tvURLReportPages", TextId::txtURLReportPageSelection, 12, 2);
    // The trees are filled only after all three exist, with pages mode 0 for the analysis report
    // and 2 for the URL report.
    AddReportPagesToTreeView(tvAnalysisReportPages, pmAnalyseReport);
    AddReportAppendixPagesToTreeView(tvAnalysisReportAppendix);
    AddReportPagesToTreeView(tvURLReportPages, pmURLReport);

    QWidget *page = settingPage("pSystemVariables", m_pageDescription[13]);
    captioned(m_pageDescription[13], TextId::txtTemplateVariablesForTheUseOnTheTextPosit);
    // Three columns: variable, value and description; rows cannot be edited in place.
    lvReportVariables = named(new QTreeWidget(page), "lvReportVariables");
    lvReportVariables->setColumnCount(3);
    lvReportVariables->setRootIsDecorated(false);
    lvReportVariables->setEditTriggers(QAbstractItemView::NoEditTriggers);
    static_cast<QVBoxLayout *>(page->layout())->addWidget(lvReportVariables, 1);
}

void TfrmReportProfileManager::SetLanguage(TLanguageID LanguageID)
{
    // The choice is written to the shared settings when there are any; without them, only this
    // window changes language.
    if (ApplicationSettings)
        ApplicationSettings->FCurrentLanguageID = LanguageID;
    btnGerman->setChecked(LanguageID == lIdGerman);
    btnEnglish->setChecked(LanguageID == lIdEnglish);
    // Runs before any text below is fetched.
    ApplyLanguageTexts(LanguageID);

    setWindowTitle(txtReportTemplateManager());
    tbpMainPager->setTabText(0, txtReportTemplateManager());
    // Every control marked with a text id.
    QList<QObject *> marked;
    // Marked objects are collected first and captioned afterwards. findChildren searches
    // recursively, so widgets on every page and the actions owned by the dialog are all found.
    for (QObject *o : findChildren<QObject *>())
        if (o->property(kTextIdProperty).isValid())
            marked << o;
    for (QObject *o : marked) {
        const QString text = texts::text(TextId(o->property(kTextIdProperty).toInt()))
                             + o->property(kSuffixProperty).toString();
        // QGroupBox is tested first. QAbstractButton covers check boxes and radio, push and tool
        // buttons. A marked object of any other type keeps its text.
        if (auto *g = qobject_cast<QGroupBox *>(o))
            g->setTitle(text);
        else if (auto *b = qobject_cast<QAbstractButton *>(o))
            b->setText(text);
        else if (auto *lbl = qobject_cast<QLabel *>(o))
            lbl->setText(text);
        else if (auto *a = qobject_cast<QAction *>(o))
            a->setText(text);
    }
    // Indexed by tab position, so this order must match the order of the settingPage calls.
    const TextId tabs[14] = {TextId::txtGeneral_14, TextId::txtCoverPage, TextId::txtCoverPageText,
                             TextId::txtIntroPage, TextId::txtIntroPageText, TextId::txtPageMargins,
                             TextId::txtLogo, TextId::txtHeader_2, TextId::txtFooter, TextId::txtTables,
                             TextId::txtAnalyseReportPages, TextId::txtAnalyseReportAppendix,
                             TextId::txtURLReportPages, TextId::txtTemplateVariables};
    for (int i = 0; i < 14; ++i)
        tbpAddProfilePager->setTabText(i, texts::text(tabs[i]));
    tbAdresses->setTabText(0, txtAddressSettings());
    tbAdresses->setTabText(1, txtCreatorAddress());
    tbAdresses->setTabText(2, txtCustomerAddress());
    const QString blank = QStringLiteral(" ");
    // A leading space pads each header text.
    lvReportProfiles->setHeaderLabels({blank + txtName_2(), blank + txtDescription_6(), blank + txtCreationDate_2()});
    tvAnalysisReportPages->setHeaderLabels({blank + txtAnalysis_4(), blank + txtDisplayLimit()});
    tvAnalysisReportAppendix->setHeaderLabels({blank + txtAnalysis_4()});
    tvURLReportPages->setHeaderLabels({blank + txtAnalysis_4(), blank + txtDisplayLimit()});
    lvReportVariables->setHeaderLabels({txtVariable(), txtValue(), txtDescription_3()});
    // Retitles the setting page for the current work mode.
    dlgTitles();

    // The page trees and the built-in variables take the new language.
    for (QTreeWidget *tree : {tvAnalysisReportPages, tvAnalysisReportAppendix, tvURLReportPages})
        for (QTreeWidgetItem *node : AllTreeNodes(tree))
            node->setText(0, GetNodeTitle(NodePageID(node)));
    // Only rows whose variable equals one of these names get a new description in column 2; user
    // variables and every value column stay as they are.
    const std::pair<const char *, TextId> builtIns[] = {
        {"|REPORTTYPE|", TextId::txtTheCreatedReportType},
        {"|DATE|", TextId::txtReportCreationDate},
        {"|ANALYSEDATE|", TextId::txtAnalyseCreationDate},
        {"|ANALYSEURL|", TextId::txtAnalysedURL_2},
        {"|PAGENR|", TextId::txtCurrentPageNumber},
        {"|PAGEXOFYPAGES|", TextId::txtCurrentPageNumberWithTheCompleteAmountOf},
        {"|CREATEDWITH|", TextId::txtCreatedWithTenvoricOvelmarkMark},
    };
    for (int i = 0; i < lvReportVariables->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = lvReportVariables->topLevelItem(i);
        for (const auto &[name, text] : builtIns)
            if (row->text(0) == QLatin1String(name))
                row->setText(2, texts::text(text));
    }
    if (!m_logo.isNull())
        showLogo(QString());   // the colour depth text
    // The sample table's texts follow the interface language too.
    ShowTablePreviewContent();
}

void TfrmReportProfileManager::dlgTitles()
{
    // Only the add and edit modes set a title; in any other mode both labels keep their last text.
    if (CurrentWorkMode == pwmAddProfile) {
        lblReportProfileListAddProfileTitle->setText(txtCreateNewReportTemplate());
        lblReportProfileListAddProfileDescription->setText(txtCreateANewReportTemplateWithHeaderFooter());
    } else if (CurrentWorkMode == pwmEditProfile) {
        lblReportProfileListAddProfileTitle->setText(txtEditReportTemplate_2());
        lblReportProfileListAddProfileDescription->setText(txtEditTheSettingsOfAReportTemplateWithHead());
    }
}

void TfrmReportProfileManager::ShowTablePreviewContent()
{
    for (int col = 0; col < 5; ++col) {
        for (int row = 0; row < 5; ++row) {
            QTableWidgetItem *item = sgTablePreview->item(row, col);
            // Items are made on the first call and reused later, so a language change only
            // retitles them.
            if (!item) {
                item = new QTableWidgetItem;
                sgTablePreview->setItem(row, col, item);
            }
            // Row 0 reads as the header, and rows 1 to 4 as the row text plus the number; row 3,
            // for example, gives the row text and " 3". Every column shows the same texts.
            item->setText(row == 0 ? txtHeader() : txtRow() + QStringLiteral(" %1").arg(row));
        }
    }
    // Widths are recomputed from the contents before the 16-pixel padding is added, so repeated
    // calls do not pile the padding up.
    sgTablePreview->resizeColumnsToContents();
    for (int col = 0; col < 5; ++col)
        sgTablePreview->setColumnWidth(col, sgTablePreview->columnWidth(col) + 16);
}

} // namespace ovl
