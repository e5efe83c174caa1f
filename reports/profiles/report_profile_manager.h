#pragma once
// The report profile manager: the list of the store's profiles with add, edit, copy
// and delete, and the fourteen setting pages of one profile. It edits the store in
// place; the form is a working copy until OK puts it into a profile.
#include "reports/profiles/report_profile_store.h"

#include <QDialog>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTabWidget;
class QTableWidget;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace ovl {

enum TProfileFormWorkMode { pwmNone = 0, pwmProfileList = 1, pwmAddProfile = 2, pwmEditProfile = 3 };

// A button whose face shows its colour.
class TColorButton : public QToolButton
{
    Q_OBJECT
public:
    explicit TColorButton(QWidget *parent = nullptr);
    TColor color() const { return m_color; }
    void setColor(TColor color);

private:
    TColor m_color = 0;
};

// The preview grid draws its own lines, so that horizontal and vertical lines can be
// switched apart and take the grid colour.
class GridLineDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    bool grid = true, horizontal = true, vertical = false;
    QColor color = QColor(0x43, 0x43, 0x43);
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        p->fillRect(option.rect, index.data(Qt::BackgroundRole).value<QBrush>());
        QStyleOptionViewItem o = option;
        o.state &= ~QStyle::State_Selected;
        o.state &= ~QStyle::State_HasFocus;
        QStyledItemDelegate::paint(p, o, index);
        if (!grid)
            return;
        p->save();
        p->setPen(color);
        if (horizontal)
            p->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        if (vertical)
            p->drawLine(option.rect.topRight(), option.rect.bottomRight());
        p->restore();
    }
};

// The questions the window asks and the windows it opens, so that a test can answer
// them; every member has a working default.
struct ProfileManagerPrompts
{
    std::function<void(QWidget *, const QString &)> information;
    // OK / Cancel with the warning icon; true for OK.
    std::function<bool(QWidget *, const QString &title, const QString &instruction)> confirm;
    // A picture file to open; empty when cancelled.
    std::function<QString(QWidget *, const QString &title)> openPicture;
    // The colour picker, shown modally: the colour it gives back.
    std::function<TColor(QWidget *, TColor old)> pickColor;
    std::function<void()> openHelp;
};

class TfrmReportProfileManager : public QDialog
{
    Q_OBJECT
public:
    TfrmReportProfileManager(TReportProfilesObject *store, ProfileManagerPrompts prompts, QWidget *parent = nullptr);

    void SetMode(TProfileFormWorkMode WorkMode);
    void ProfileToForm(const TReportProfile *profile);
    void FormToProfile(TReportProfile *profile);
    void SetDefaultProfileValues();
    void SetDefaultProfileVariables();
    bool CheckProfile();
    void SetLanguage(TLanguageID LanguageID);
    void UpdateButtons();
    void ShowTablePreviewContent();

    // The commands.
    void acAddProfileExecute();
    void acEditProfileExecute();
    void acCopyProfileExecute();
    void acDeleteProfileExecute();
    void acSelectAllExecute();
    void acDeselectAllExecute();
    void acInvertSelectionExecute();
    void acSetSelectedLimitExecute();
    void acLoadLogoExecute();
    void acClearLogoExecute();
    void btnOKClick();
    void btnCancelClick();
    void btnDefaultsClick();

    // The profile of a list row.
    TReportProfile *rowProfile(int row) const;
    int rowCount() const;
    // The page tree shown, or null on the other setting pages.
    QTreeWidget *currentPageTree() const;

    TProfileFormWorkMode CurrentWorkMode = pwmNone;
    int EditProfileID = -1;
    QString NewLogoFileName;
    bool CanResizeStuff = false;

    // --- controls ----------------------------------------------------------------------
    QTabWidget *tbpMainPager = nullptr;
    QWidget *pReportProfiles = nullptr;
    QToolBar *tbProfile = nullptr, *tbSelectionProfileList = nullptr, *tbSetLimits = nullptr;
    QAction *acAddProfile = nullptr, *acEditProfile = nullptr, *acCopyProfile = nullptr, *acDeleteProfile = nullptr,
            *acSelectAll = nullptr, *acInvertSelection = nullptr, *acDeselectAll = nullptr,
            *acSetSelectedLimit = nullptr, *acLoadLogo = nullptr, *acClearLogo = nullptr;
    QComboBox *cbLimit = nullptr;
    QLabel *lblLimit = nullptr;
    QStackedWidget *tbReportProfilePager = nullptr;
    QWidget *pReportProfileList = nullptr, *pReportProfileListAddProfile = nullptr;
    QLabel *lblReportProfileListTitle = nullptr, *lblReportProfileListDescription = nullptr;
    QTreeWidget *lvReportProfiles = nullptr;
    QMenu *ProfileListPopup = nullptr;
    QLabel *lblReportProfileListAddProfileTitle = nullptr, *lblReportProfileListAddProfileDescription = nullptr;
    QTabWidget *tbpAddProfilePager = nullptr;
    QPushButton *btnOK = nullptr, *btnCancel = nullptr, *btnDefaults = nullptr;
    QToolButton *btnGerman = nullptr, *btnEnglish = nullptr, *btnHelp = nullptr;

    // 0 general
    QLineEdit *edProfileName = nullptr, *edProfileDescription = nullptr;
    QCheckBox *cbUseHeaderInReport = nullptr, *cbUseFooterInReport = nullptr, *cbUseHeaderLogo = nullptr,
              *cbPrintEmptyReportPages = nullptr;
    QTabWidget *tbAdresses = nullptr;
    QCheckBox *cbShowCustomerAdressOnCoverPage = nullptr, *cbShowCreatorAdressOnIntroPage = nullptr,
              *cbShowCustomerAdressOnIntroPage = nullptr;
    QLineEdit *edCreator[8] = {};    // Company, ContactPerson, StreetNumber, PLZ, Country, Phone, Website, EMail
    QLineEdit *edCustomer[8] = {};
    // 1, 3 cover and intro
    QCheckBox *cbUseCoverForAnalysisReport = nullptr, *cbUseCoverForURLReport = nullptr,
              *cbUseIntroForAnalysisReport = nullptr, *cbUseIntroForURLReport = nullptr;
    TColorButton *tbCoverPageHighLightColor1 = nullptr, *tbCoverPageHighLightColor2 = nullptr,
                 *tbIntroPageHightLightColor1 = nullptr, *tbIntroPageHightLightColor2 = nullptr;
    QRadioButton *rbCoverPage[3] = {}, *rbIntroPage[3] = {};
    // 2, 4 texts
    QPlainTextEdit *reCoverSheetDisclaimer = nullptr, *reIntroPageHeadline = nullptr, *reIntroPageText = nullptr;
    // 5 margins
    QDoubleSpinBox *sePageLayoutTopMargin = nullptr, *sePageLayoutBottomMargin = nullptr,
                   *sePageLayoutLeftMargin = nullptr, *sePageLayoutRightMargin = nullptr;
    // 6 logo
    QLabel *imgLogo = nullptr, *lblLogoFolder = nullptr, *lblLogoFile = nullptr, *lblLogoWidth = nullptr,
           *lblLogoHeight = nullptr, *lblLogoColorDepth = nullptr;
    QToolButton *btnLeftCenter = nullptr, *btnCenter = nullptr, *btnRightCenter = nullptr;
    // 7 header
    QFrame *HeaderPreview = nullptr, *HeaderLinePanel = nullptr;
    QWidget *HeaderTextPanel[3] = {};
    QLabel *HeaderImgLeft = nullptr, *HeaderImgCenter = nullptr, *HeaderImgRight = nullptr;
    QLabel *HeaderPositionLabel[9] = {};
    TColorButton *tbHeaderTextColor = nullptr, *tbHeaderBackGroundColor = nullptr, *tbBottomLineCOlor = nullptr;
    QCheckBox *cbShowBottomLineInHeader = nullptr;
    QLineEdit *edPosition[9] = {};   // edPosition1 ... edPosition9
    // 8 footer
    QFrame *FooterPreview = nullptr, *FooterLinePanel = nullptr;
    QLabel *FooterPositionLabel[6] = {};
    TColorButton *tbFooterTextColor = nullptr, *tbFooterBackGroundColor = nullptr, *tbFooterLineColor = nullptr;
    QCheckBox *cbShowTopLineInFooter = nullptr;
    QLineEdit *edFooterPosition[6] = {};   // edPosition12 ... edPosition62
    // 9 tables
    QTableWidget *sgTablePreview = nullptr;
    QCheckBox *cbShowTableGrid = nullptr, *cbShowVerticalGridLines = nullptr, *cbShowHorizontalGridLines = nullptr;
    TColorButton *tbTableGridColor = nullptr, *tbTableHeaderColor = nullptr, *tbTableHeaderTextColor = nullptr,
                 *tbOddTableRowTextColor = nullptr, *tbOddTableRowBackGroundColor = nullptr,
                 *tbEvenTableRowTextColor = nullptr, *tbEvenTableRowBackGroundColor = nullptr;
    // 10 - 13
    QTreeWidget *tvAnalysisReportPages = nullptr, *tvAnalysisReportAppendix = nullptr, *tvURLReportPages = nullptr;
    QTreeWidget *lvReportVariables = nullptr;

protected:
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void createToolbars();
    void createListPage();
    void createSettingPages();
    QWidget *settingPage(const char *name, QLabel *&description);
    void createGeneralPage();
    void createCoverAndIntroPages();
    void createTextPages();
    void createMarginsPage();
    void createLogoPage();
    void createHeaderPage();
    void createFooterPage();
    void createTablesPage();
    void createTreeAndVariablePages();
    void connectControls();

    void returnToList();
    bool checkedRows(QList<int> &rows);
    void addRow(TReportProfile *profile);
    void refreshRow(int row);
    void changed();
    void colorButtonClicked(TColorButton *button);
    void applyColorPreviews();
    void applyGridSwitches();
    void setLogoPosition(int position);
    void showLogo(const QString &fileName);
    void ResizeStuff();
    void dlgTitles();

    TReportProfilesObject *m_store;
    ProfileManagerPrompts m_prompts;
    TReportProfile *m_editProfile = nullptr;
    QImage m_logo;
    int m_logoPosition = 0;
    QLabel *m_pageDescription[14] = {};
};

// The page trees: built from the catalogue, every page checked, every limit "all rows".
void AddReportPagesToTreeView(QTreeWidget *AddTreeView, int PagesMode);
void AddReportAppendixPagesToTreeView(QTreeWidget *AddTreeView);
// Every node of a tree in tree order (depth first).
QList<QTreeWidgetItem *> AllTreeNodes(QTreeWidget *tree);
int NodePageID(const QTreeWidgetItem *node);
bool NodeChecked(const QTreeWidgetItem *node);
void SetNodeChecked(QTreeWidgetItem *node, bool checked);

} // namespace ovl
