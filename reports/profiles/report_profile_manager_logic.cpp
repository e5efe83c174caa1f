// What the profile manager does: the list commands, OK and Cancel, the form filled
// from a profile and put back into one, the defaults, the previews and the page trees.
#include "reports/profiles/report_profile_manager.h"

#include "reports/engine/report_framework.h"
#include "reports/engine/report_model.h"
#include "reports/profiles/report_page_catalogue.h"
#include "settings/global_routines.h"
#include "texts/texts.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFrame>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QTreeWidget>

namespace ovl {

namespace {

// The list rows and the page-tree items use different widgets, so this role and kProfileRole can
// share the same value. The page id is kept under it in column 0 of each page-tree item.
constexpr int kPageIdRole = Qt::UserRole;
// Group nodes have no check box, so their checked state is kept as a bool under this role instead.
// NodeChecked and SetNodeChecked read and write it.
constexpr int kGroupCheckRole = Qt::UserRole + 1;
// Column 0 of each profile-list row holds the row's TReportProfile pointer under this role, cast
// to quintptr.
constexpr int kProfileRole = Qt::UserRole;

// Converts a TColor to a QColor through its RGB value, so the colour previews match the colour
// buttons.
QColor qcolor(TColor c)
{
    return report::tcolor(quint32(ColorToRGB(c)));
}

// Sets the Window role of the palette and turns on auto-fill. Without auto-fill, a plain QWidget
// or QLabel would not paint the new background.
void setBackground(QWidget *w, TColor c)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, qcolor(c));
    w->setPalette(pal);
    w->setAutoFillBackground(true);
}

// Only the WindowText role changes, so the label's background keeps whatever setBackground gave
// it.
void setTextColour(QLabel *label, TColor c)
{
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, qcolor(c));
    label->setPalette(pal);
}

// Shows only the date part, in the system locale's short format, for the list's date column.
QString shortDate(TDateTime value)
{
    return QLocale::system().toString(TDateTimeToDateTime(value).date(), QLocale::ShortFormat);
}

// The profile's string list becomes one text with a line per entry; linesOf reverses this.
void setLines(QPlainTextEdit *memo, const QStringList &lines)
{
    memo->clear();
    memo->setPlainText(lines.join(QLatin1Char('\n')));
}

// An empty memo gives an empty list, not a list holding one empty string. A trailing newline still
// gives a final empty entry.
QStringList linesOf(const QPlainTextEdit *memo)
{
    const QString text = memo->toPlainText();
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

// Maps the image's pixel format to a localized colour-depth text. Formats not listed here give an
// empty string, and showLogo then leaves the depth label as it was.
QString pixelFormatText(const QImage &image)
{
    switch (image.format()) {
    case QImage::Format_Invalid: return txtUnknown_2();
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB: return txtGrayScaleBlackWhite();
    case QImage::Format_Indexed8: return txtColorPalette();
    case QImage::Format_Grayscale8:
    case QImage::Format_Alpha8: return txtGrayScale256Levels();
    case QImage::Format_Grayscale16: return txtGrayScale65536Levels();
    case QImage::Format_RGB888:
    case QImage::Format_BGR888: return txtRGB24Bit8BitPerChannel();
    case QImage::Format_RGBX64:
    case QImage::Format_RGBA64:
    case QImage::Format_RGBA64_Premultiplied: return txtRGB48Bit16BitPerChannel();
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
    case QImage::Format_RGBX8888:
    case QImage::Format_RGBA8888:
    case QImage::Format_RGBA8888_Premultiplied: return txtRGB32Bit8BitPerChannel();
    default: return QString();
    }
}

} // namespace

// ---- the page trees ----------------------------------------------------------------

static void buildTree(QTreeWidget *tree, std::span<const ReportPageNode> nodes)
{
    // Updates are paused while the tree is cleared and refilled, and turned back on at the end.
    tree->setUpdatesEnabled(false);
    tree->clear();
    // The entry at index k is the most recent node of level k+1. Cutting the vector to level-1
    // entries leaves exactly the new node's ancestors. For example, a level-3 node after a level-2
    // node keeps two entries and hangs under the level-2 node; a following level-1 node empties
    // the vector and becomes top-level.
    std::vector<QTreeWidgetItem *> parents;   // the last node of each level
    for (const ReportPageNode &n : nodes) {
        parents.resize(size_t(n.level - 1));
        // The parent is the last remaining ancestor; with none, the item is top-level in the tree.
        auto *item = parents.empty() ? new QTreeWidgetItem(tree) : new QTreeWidgetItem(parents.back());
        parents.push_back(item);
        // The node's id is stored on the item so that pagesToTree and treeToPages can match items
        // to profile entries by id, not by position.
        item->setText(0, ReportPageTitle(n));
        item->setData(0, kPageIdRole, n.id);
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        // Pages with a check box start checked. Group nodes start with the unchecked flag under
        // kGroupCheckRole.
        if (n.hasCheckBox) {
            flags |= Qt::ItemIsUserCheckable;
            item->setCheckState(0, Qt::Checked);
        } else {
            item->setData(0, kGroupCheckRole, false);
        }
        // Only pages with a limit get text in column 1 and become editable.
        // acSetSelectedLimitExecute relies on this, writing only to items whose column 1 is not
        // empty.
        if (n.hasLimit) {
            flags |= Qt::ItemIsEditable;
            item->setText(1, PageLimitText(kPageLimitAll));
        }
        item->setFlags(flags);
    }
    // Groups are expanded; a page with the summary title and no children is not.
    for (QTreeWidgetItem *node : AllTreeNodes(tree))
        node->setExpanded(node->childCount() > 0);
    tree->setUpdatesEnabled(true);
}

// Rebuilds the tree from the page nodes for the given mode. Every check is reset to its default
// and every limit to "all".
void AddReportPagesToTreeView(QTreeWidget *AddTreeView, int PagesMode)
{
    buildTree(AddTreeView, ReportPageNodes(PagesMode));
}

// Same as AddReportPagesToTreeView, but for the fixed list of analysis-report appendix nodes.
void AddReportAppendixPagesToTreeView(QTreeWidget *AddTreeView)
{
    buildTree(AddTreeView, AnalysisReportAppendixNodes());
}

// Returns every item of the tree in depth-first pre-order: each parent comes before its children,
// and top-level items keep their order.
QList<QTreeWidgetItem *> AllTreeNodes(QTreeWidget *tree)
{
    QList<QTreeWidgetItem *> out;
    // A std::function is needed so the lambda can call itself on each child.
    std::function<void(QTreeWidgetItem *)> walk = [&](QTreeWidgetItem *item) {
        out << item;
        for (int i = 0; i < item->childCount(); ++i)
            walk(item->child(i));
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        walk(tree->topLevelItem(i));
    return out;
}

// Returns the page id stored by buildTree. An item without one gives 0.
int NodePageID(const QTreeWidgetItem *node)
{
    return node->data(0, kPageIdRole).toInt();
}

// Checkable pages report true only when fully Checked, so a partial state counts as unchecked.
// Group nodes report the bool kept under kGroupCheckRole.
bool NodeChecked(const QTreeWidgetItem *node)
{
    if (node->flags() & Qt::ItemIsUserCheckable)
        return node->checkState(0) == Qt::Checked;
    return node->data(0, kGroupCheckRole).toBool();
}

// Writes the state to the same place NodeChecked reads it from, so the two always agree for both
// kinds of node.
void SetNodeChecked(QTreeWidgetItem *node, bool checked)
{
    if (node->flags() & Qt::ItemIsUserCheckable)
        node->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    else
        node->setData(0, kGroupCheckRole, checked);
}

// ---- wiring ------------------------------------------------------------------------

void TfrmReportProfileManager::connectControls()
{
    // Each action and button is routed to its handler through a lambda, which drops the signal's
    // arguments.
    connect(acAddProfile, &QAction::triggered, this, [this] { acAddProfileExecute(); });
    connect(acEditProfile, &QAction::triggered, this, [this] { acEditProfileExecute(); });
    connect(acCopyProfile, &QAction::triggered, this, [this] { acCopyProfileExecute(); });
    connect(acDeleteProfile, &QAction::triggered, this, [this] { acDeleteProfileExecute(); });
    connect(acSelectAll, &QAction::triggered, this, [this] { acSelectAllExecute(); });
    connect(acDeselectAll, &QAction::triggered, this, [this] { acDeselectAllExecute(); });
    connect(acInvertSelection, &QAction::triggered, this, [this] { acInvertSelectionExecute(); });
    connect(acSetSelectedLimit, &QAction::triggered, this, [this] { acSetSelectedLimitExecute(); });
    connect(acLoadLogo, &QAction::triggered, this, [this] { acLoadLogoExecute(); });
    connect(acClearLogo, &QAction::triggered, this, [this] { acClearLogoExecute(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
    connect(btnDefaults, &QPushButton::clicked, this, [this] { btnDefaultsClick(); });
    // After switching the language, UpdateButtons runs again, because it sets the visibility of
    // the tool bars and buttons.
    connect(btnGerman, &QToolButton::clicked, this, [this] {
        SetLanguage(lIdGerman);
        UpdateButtons();
    });
    connect(btnEnglish, &QToolButton::clicked, this, [this] {
        SetLanguage(lIdEnglish);
        UpdateButtons();
    });
    connect(btnHelp, &QToolButton::clicked, this, [this] {
        if (m_prompts.openHelp)
            m_prompts.openHelp();
    });
    // A double-click edits only when exactly one row is selected. acEditProfileExecute would
    // otherwise show its hint.
    connect(lvReportProfiles, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (lvReportProfiles->selectedItems().size() == 1)
            acEditProfileExecute();
    });
    // The popup position comes in viewport coordinates, so it is mapped to the screen before the
    // menu opens.
    connect(lvReportProfiles, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { ProfileListPopup->popup(lvReportProfiles->viewport()->mapToGlobal(pos)); });
    // Changing a settings tab can bring a page tree into view or take one out, which changes the
    // tool bars UpdateButtons shows.
    connect(tbpAddProfilePager, &QTabWidget::currentChanged, this, [this] {
        ResizeStuff();
        UpdateButtons();
    });
    connect(tbAdresses, &QTabWidget::currentChanged, this, [this] {
        ResizeStuff();
        UpdateButtons();
    });
    // Switching between the list page and the settings page changes which commands are offered.
    connect(tbReportProfilePager, &QStackedWidget::currentChanged, this, [this] { UpdateButtons(); });

    // Only colour buttons that already exist as children when this runs are connected. Each click
    // opens the picker for that button.
    for (TColorButton *b : findChildren<TColorButton *>())
        connect(b, &QToolButton::clicked, this, [this, b] { colorButtonClicked(b); });
    // The line previews follow their check boxes directly. ProfileToForm and
    // SetDefaultProfileValues also set them explicitly, after changing the boxes.
    connect(cbShowBottomLineInHeader, &QCheckBox::toggled, HeaderLinePanel, &QWidget::setVisible);
    connect(cbShowTopLineInFooter, &QCheckBox::toggled, FooterLinePanel, &QWidget::setVisible);
    // Any of the three grid switches repaints the table preview with the new settings.
    for (QCheckBox *c : {cbShowTableGrid, cbShowHorizontalGridLines, cbShowVerticalGridLines})
        connect(c, &QCheckBox::toggled, this, [this] { applyGridSwitches(); });
    // Each header and footer position edit mirrors its text into the matching preview label as the
    // user types. There are 9 header slots and 6 footer slots.
    for (int i = 0; i < 9; ++i)
        connect(edPosition[i], &QLineEdit::textChanged, HeaderPositionLabel[i], &QLabel::setText);
    for (int i = 0; i < 6; ++i)
        connect(edFooterPosition[i], &QLineEdit::textChanged, FooterPositionLabel[i], &QLabel::setText);
    // The three logo buttons pick the logo column, which also switches the header preview.
    connect(btnLeftCenter, &QToolButton::clicked, this, [this] { setLogoPosition(taLeftJustify); });
    connect(btnCenter, &QToolButton::clicked, this, [this] { setLogoPosition(taCenter); });
    connect(btnRightCenter, &QToolButton::clicked, this, [this] { setLogoPosition(taRightJustify); });
}

// CanResizeStuff is set only here, so resize events that come before the first show do not call
// ResizeStuff.
void TfrmReportProfileManager::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    CanResizeStuff = true;
    ResizeStuff();
}

// Resize events keep the logo buttons square once the dialog has been shown.
void TfrmReportProfileManager::resizeEvent(QResizeEvent *e)
{
    QDialog::resizeEvent(e);
    if (CanResizeStuff)
        ResizeStuff();
}

// Each logo button's width is set to its current height, which makes it square.
void TfrmReportProfileManager::ResizeStuff()
{
    for (QToolButton *b : {btnLeftCenter, btnCenter, btnRightCenter})
        b->setFixedWidth(b->height());
}

// The form is not stored on close. Switching back to the list also clears the edit target, so a
// later show starts in list mode.
void TfrmReportProfileManager::closeEvent(QCloseEvent *e)
{
    // Closing from the setting pages discards the form, as Cancel does.
    if (CurrentWorkMode == pwmAddProfile || CurrentWorkMode == pwmEditProfile)
        returnToList();
    // The base handler runs after the page switch, so the close itself is still accepted.
    QDialog::closeEvent(e);
}

// Edit mode only sets the mode here; acEditProfileExecute moves to the settings page itself.
void TfrmReportProfileManager::SetMode(TProfileFormWorkMode WorkMode)
{
    CurrentWorkMode = WorkMode;
    if (WorkMode == pwmProfileList) {
        tbpMainPager->setCurrentIndex(0);
        tbReportProfilePager->setCurrentWidget(pReportProfileList);
    } else if (WorkMode == pwmAddProfile) {
        tbpMainPager->setCurrentIndex(0);
        tbpAddProfilePager->setCurrentIndex(0);
    }
    // UpdateButtons always runs after the mode changes, because the commands offered depend on the
    // visible page.
    UpdateButtons();
}

// There are three states. The list page shows the profile tool bar. A settings tab with a page
// tree shows the selection tool bar, plus the limit tool bar except on the appendix tree. Any
// other settings tab hides the tool pager and shrinks it to 28 pixels.
void TfrmReportProfileManager::UpdateButtons()
{
    // The page shown in the stacked widget decides whether the settings page is active, not
    // CurrentWorkMode.
    const bool settings = tbReportProfilePager->currentWidget() == pReportProfileListAddProfile;
    // The page tree is only active when the settings page is showing and its tab is one of the
    // three tree tabs.
    const bool tree = settings && currentPageTree() != nullptr;
    if (!settings) {
        tbpMainPager->setFixedHeight(123);
        tbProfile->show();
        tbSelectionProfileList->hide();
        tbSetLimits->hide();
    } else if (tree) {
        tbpMainPager->setFixedHeight(123);
        tbProfile->hide();
        tbSelectionProfileList->show();
        tbSetLimits->setVisible(currentPageTree() != tvAnalysisReportAppendix);
    } else {
        tbpMainPager->setFixedHeight(28);
        tbProfile->hide();
        tbSelectionProfileList->hide();
        tbSetLimits->hide();
    }
    tbpMainPager->setVisible(!settings || tree);
    // The selection commands act on the current tree, so they are disabled when no tree is shown.
    for (QAction *a : {acSelectAll, acInvertSelection, acDeselectAll})
        a->setEnabled(tree);
    // The appendix tree has no limits, so setting a limit is only offered on the other two trees.
    acSetSelectedLimit->setEnabled(tree && currentPageTree() != tvAnalysisReportAppendix);
    btnDefaults->setVisible(settings);
    // The list commands act on the list; on the setting pages they are not offered.
    const bool hasRows = lvReportProfiles->topLevelItemCount() > 0;
    acAddProfile->setEnabled(!settings);
    acEditProfile->setEnabled(!settings && hasRows);
    acCopyProfile->setEnabled(!settings && hasRows);
    acDeleteProfile->setEnabled(!settings && hasRows);
}

// The tree tabs are found by fixed tab index: 10 for analysis pages, 11 for the appendix and 12
// for URL pages. Moving these tabs would require changing this switch.
QTreeWidget *TfrmReportProfileManager::currentPageTree() const
{
    switch (tbpAddProfilePager->currentIndex()) {
    case 10: return tvAnalysisReportPages;
    case 11: return tvAnalysisReportAppendix;
    case 12: return tvURLReportPages;
    default: return nullptr;
    }
}

// ---- the list ----------------------------------------------------------------------

int TfrmReportProfileManager::rowCount() const
{
    // One top-level item per profile; the list has no nesting.
    return lvReportProfiles->topLevelItemCount();
}

// Reads back the pointer stored by addRow. A row out of range gives null. The profile itself
// belongs to the store, not to the list item.
TReportProfile *TfrmReportProfileManager::rowProfile(int row) const
{
    QTreeWidgetItem *item = lvReportProfiles->topLevelItem(row);
    return item ? reinterpret_cast<TReportProfile *>(item->data(0, kProfileRole).value<quintptr>()) : nullptr;
}

// Appends a row for a profile that the store already holds. The row starts unchecked, for the copy
// and delete commands, and its texts are filled by refreshRow.
void TfrmReportProfileManager::addRow(TReportProfile *profile)
{
    auto *item = new QTreeWidgetItem(lvReportProfiles);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(0, Qt::Unchecked);
    item->setData(0, kProfileRole, QVariant::fromValue(reinterpret_cast<quintptr>(profile)));
    // The new item is the last top-level item, so its index is the count minus one.
    refreshRow(lvReportProfiles->topLevelItemCount() - 1);
}

// Fills the name, description and creation-date columns from the row's profile. A missing row or
// profile leaves nothing to do.
void TfrmReportProfileManager::refreshRow(int row)
{
    QTreeWidgetItem *item = lvReportProfiles->topLevelItem(row);
    const TReportProfile *p = rowProfile(row);
    if (!item || !p)
        return;
    item->setText(0, p->FTemplateName);
    item->setText(1, p->FTemplateDescription);
    item->setText(2, shortDate(p->FTemplateCreationDate));
}

// Each change to the profiles is reported to the store, if there is one, and flagged in the
// application settings, if they exist.
void TfrmReportProfileManager::changed()
{
    if (m_store)
        m_store->postChanged();
    if (ApplicationSettings)
        ApplicationSettings->ReportProfilesChanged = true;
}

// Goes back to the list page and resets every tab to its first page. It also clears the edit
// target, with -1 as the edit id. The form's contents are left as they are and are overwritten the
// next time add or edit runs.
void TfrmReportProfileManager::returnToList()
{
    tbReportProfilePager->setCurrentWidget(pReportProfileList);
    tbpAddProfilePager->setCurrentIndex(0);
    tbAdresses->setCurrentIndex(0);
    tbpMainPager->setCurrentIndex(0);
    CurrentWorkMode = pwmProfileList;
    EditProfileID = -1;
    m_editProfile = nullptr;
    UpdateButtons();
}

// Prepares the settings page for a new profile. Nothing is added to the store until OK passes
// CheckProfile.
void TfrmReportProfileManager::acAddProfileExecute()
{
    CurrentWorkMode = pwmAddProfile;
    dlgTitles();
    tbReportProfilePager->setCurrentWidget(pReportProfileListAddProfile);
    tbpAddProfilePager->setCurrentIndex(0);
    tbAdresses->setCurrentIndex(0);
    // An empty logo file name here is replaced with the built-in logo by SetDefaultProfileValues.
    NewLogoFileName.clear();
    // A null edit target tells CheckProfile that no profile is being edited when it checks names.
    m_editProfile = nullptr;
    // A new profile starts from the seven built-in variables, not from the rows of a
    // profile shown before.
    lvReportVariables->clear();
    // Fills every field with its default and rebuilds the three page trees, with all pages checked
    // and no limits.
    SetDefaultProfileValues();
    UpdateButtons();
}

// Editing needs exactly one selected row; checked rows are not used here.
void TfrmReportProfileManager::acEditProfileExecute()
{
    const QList<QTreeWidgetItem *> selected = lvReportProfiles->selectedItems();
    if (selected.size() != 1) {
        m_prompts.information(this, txtYouHaveToSelectAReportTemplateToEditItOr());
        return;
    }
    TReportProfile *profile = rowProfile(lvReportProfiles->indexOfTopLevelItem(selected.first()));
    if (!profile)
        return;
    CurrentWorkMode = pwmEditProfile;
    dlgTitles();
    tbReportProfilePager->setCurrentWidget(pReportProfileListAddProfile);
    tbpAddProfilePager->setCurrentIndex(0);
    tbAdresses->setCurrentIndex(0);
    NewLogoFileName.clear();
    // The defaults are set first. This rebuilds the page trees, so pagesToTree starts from a fresh
    // tree, and any tree node that the profile does not mention keeps its default.
    SetDefaultProfileValues();
    // The row's profile itself is edited: identities of older profiles can repeat.
    m_editProfile = profile;
    EditProfileID = profile->FTemplateID;
    ProfileToForm(profile);
    UpdateButtons();
}

// Collects the indices of checked rows in ascending order. It returns false only when there is
// neither a checked nor a selected row, after telling the user how to choose.
bool TfrmReportProfileManager::checkedRows(QList<int> &rows)
{
    rows.clear();
    for (int i = 0; i < rowCount(); ++i)
        if (lvReportProfiles->topLevelItem(i)->checkState(0) == Qt::Checked)
            rows << i;
    // Copy and delete act on the checked rows; with neither a checked nor a selected
    // row they tell the user how to choose.
    if (rows.isEmpty() && lvReportProfiles->selectedItems().isEmpty()) {
        m_prompts.information(this, txtYouHaveToSelectOneOrMoreReportTemplatesT());
        return false;
    }
    return true;
}

// Copies every checked row and unchecks it. Each copy is added to the store and appended as a new
// row, so the indices of the rows still to be copied do not change.
void TfrmReportProfileManager::acCopyProfileExecute()
{
    QList<int> checked;
    if (!checkedRows(checked))
        return;
    for (int row : checked) {
        lvReportProfiles->topLevelItem(row)->setCheckState(0, Qt::Unchecked);
        const TReportProfile *source = rowProfile(row);
        // Without a source profile or a store, the row is only unchecked.
        if (!source || !m_store)
            continue;
        const TReportProfile fresh;   // a new identity and today's date
        // The copy starts from every field of the source. Only the identity, the date, the name
        // and the description are changed afterwards.
        auto copy = std::make_unique<TReportProfile>(*source);
        // The id of the default-constructed profile is passed as a starting point, and the store
        // returns one that no profile holds yet.
        copy->FTemplateID = m_store->uniqueTemplateID(fresh.FTemplateID);
        copy->FTemplateCreationDate = fresh.FTemplateCreationDate;
        const QString suffix = QLatin1Char(' ') + txtCopy_2();
        // The copy of a copy gets a number, so that no copy is lost to a taken name.
        QString name = source->FTemplateName + suffix;
        // The loop starts at 2 when the plain copy name is taken. For "Report" with a copy suffix
        // of " Copy" this tries "Report Copy", then "Report Copy 2", "Report Copy 3" and so on,
        // until the store finds no profile with that name.
        for (int n = 2; m_store->findByName(name); ++n)
            name = source->FTemplateName + suffix + QStringLiteral(" %1").arg(n);
        copy->FTemplateName = name;
        // The description gets the suffix only once, without a number.
        copy->FTemplateDescription += suffix;
        if (TReportProfile *added = m_store->add(std::move(copy)))
            addRow(added);
    }
    changed();
    UpdateButtons();
}

// Removes every checked row and its profile from the store, then reports the change.
void TfrmReportProfileManager::acDeleteProfileExecute()
{
    QList<int> checked;
    if (!checkedRows(checked))
        return;
    // The rows are taken from the highest index down, so removing a row never shifts the index of
    // a row still to be removed. For example, with rows 1 and 3 checked, row 3 goes first and row
    // 1 keeps its index.
    for (auto it = checked.rbegin(); it != checked.rend(); ++it) {
        // The pointer is read before the item is taken, because once the item is deleted the row
        // no longer holds it.
        TReportProfile *profile = rowProfile(*it);
        delete lvReportProfiles->takeTopLevelItem(*it);
        if (m_store)
            m_store->remove(profile);
    }
    changed();
    UpdateButtons();
}

// Checks the form before OK stores it. Name and description must not be empty after trimming, the
// name must be free, and every page limit must parse. Any failure shows one shared message.
bool TfrmReportProfileManager::CheckProfile()
{
    const QString name = edProfileName->text().trimmed();
    bool ok = !name.isEmpty() && !edProfileDescription->text().trimmed().isEmpty();
    // A name another profile has (without regard to case) would not be stored.
    if (ok && m_store && m_store->findByName(name, m_editProfile))
        ok = false;
    // Every limit must be one the profile can hold.
    for (QTreeWidget *tree : {tvAnalysisReportPages, tvURLReportPages})
        for (QTreeWidgetItem *node : AllTreeNodes(tree)) {
            bool valid = true;
            ParsePageLimit(node->text(1), &valid);
            ok = ok && valid;
        }
    if (!ok)
        m_prompts.information(this, txtTheGivenDataOfTheReportTemplateAreNotCor());
    return ok;
}

// OK has three roles: it stores a new profile, it stores the edited one, or, from the list, it
// saves all profiles and closes the dialog.
void TfrmReportProfileManager::btnOKClick()
{
    switch (CurrentWorkMode) {
    case pwmAddProfile: {
        if (!CheckProfile())
            return;
        // A new profile gets a free id before the form is copied into it.
        auto profile = std::make_unique<TReportProfile>();
        if (m_store)
            profile->FTemplateID = m_store->uniqueTemplateID(profile->FTemplateID);
        FormToProfile(profile.get());
        // Ownership moves to the store, and the row keeps the pointer that the store returns.
        // Without a store, the new profile is dropped when the unique_ptr goes out of scope.
        if (TReportProfile *added = m_store ? m_store->add(std::move(profile)) : nullptr)
            addRow(added);
        returnToList();
        changed();
        return;
    }
    case pwmEditProfile: {
        if (!CheckProfile())
            return;
        // The form is written back only if the edited profile is still in the store.
        if (m_editProfile && m_store && m_store->indexOf(m_editProfile) >= 0) {
            FormToProfile(m_editProfile);
            // The store is resorted after the edit. Every list row that shows this profile is then
            // refreshed, found by pointer rather than by index.
            m_store->resort();
            for (int i = 0; i < rowCount(); ++i)
                if (rowProfile(i) == m_editProfile)
                    refreshRow(i);
        }
        returnToList();
        changed();
        return;
    }
    default:
        // The profiles are written when the window closes with OK, not only at the
        // program's end: a crash later loses nothing of this session.
        if (m_store)
            m_store->Save();
        accept();
    }
}

// On the settings page, Cancel drops the form and goes back to the list. On the list, it closes
// the dialog without saving.
void TfrmReportProfileManager::btnCancelClick()
{
    if (CurrentWorkMode == pwmAddProfile || CurrentWorkMode == pwmEditProfile)
        returnToList();
    else
        reject();
}

// After the user confirms, this resets the form and the page trees. It does not touch the store or
// the profile being edited until OK.
void TfrmReportProfileManager::btnDefaultsClick()
{
    if (m_prompts.confirm(this, txtDefaults(), txtResetToDefaults()))
        SetDefaultProfileValues();
}

// ---- selection commands ------------------------------------------------------------

void TfrmReportProfileManager::acSelectAllExecute()
{
    // Every node in the current tree is checked, including group nodes, whose state is kept under
    // kGroupCheckRole.
    if (QTreeWidget *tree = currentPageTree())
        for (QTreeWidgetItem *node : AllTreeNodes(tree))
            SetNodeChecked(node, true);
    UpdateButtons();
}

void TfrmReportProfileManager::acDeselectAllExecute()
{
    // Every node in the current tree is unchecked, including group nodes.
    if (QTreeWidget *tree = currentPageTree())
        for (QTreeWidgetItem *node : AllTreeNodes(tree))
            SetNodeChecked(node, false);
    UpdateButtons();
}

void TfrmReportProfileManager::acInvertSelectionExecute()
{
    // Each node flips on its own state, so a mixed tree stays mixed but reversed.
    if (QTreeWidget *tree = currentPageTree())
        for (QTreeWidgetItem *node : AllTreeNodes(tree))
            SetNodeChecked(node, !NodeChecked(node));
    UpdateButtons();
}

// Copies the limit chosen in the combo box into every selected node that has a limit. Selected
// nodes without one are only deselected.
void TfrmReportProfileManager::acSetSelectedLimitExecute()
{
    QTreeWidget *tree = currentPageTree();
    // Nothing happens without a page tree, on the appendix tree, or when the combo box has no
    // current entry.
    if (!tree || tree == tvAnalysisReportAppendix || cbLimit->currentIndex() < 0)
        return;
    for (QTreeWidgetItem *node : tree->selectedItems()) {
        if (!node->text(1).isEmpty())
            node->setText(1, cbLimit->currentText());
        // Every selected node is deselected, whether or not its limit changed.
        node->setSelected(false);
    }
}

// ---- logo --------------------------------------------------------------------------

void TfrmReportProfileManager::showLogo(const QString &fileName)
{
    // An empty name keeps the current picture and file labels, and only refreshes the previews.
    // The built-in name loads the built-in logo. A missing file gives a null image.
    if (!fileName.isEmpty()) {
        if (fileName == QLatin1String(kBuiltInLogoName))
            m_logo = report::builtInProfileLogo();
        else if (QFileInfo::exists(fileName))
            m_logo = QImageReader(fileName).read();
        else
            m_logo = QImage();
        const QFileInfo info(fileName);
        const bool builtIn = fileName == QLatin1String(kBuiltInLogoName);
        // The built-in logo has no folder or file to show, so both labels get a dash.
        lblLogoFolder->setText(builtIn ? QStringLiteral("-") : info.absolutePath());
        lblLogoFile->setText(builtIn ? QStringLiteral("-") : info.fileName());
    }
    const QString pixel = QLatin1Char(' ') + txtPixel();
    // With no picture, the previews are cleared and setLogoPosition shows the header texts in
    // every column. The size and depth labels get dashes only when a file name was given.
    if (m_logo.isNull()) {
        imgLogo->clear();
        for (QLabel *slot : {HeaderImgLeft, HeaderImgCenter, HeaderImgRight})
            slot->clear();
        setLogoPosition(m_logoPosition);
        if (!fileName.isEmpty())
            for (QLabel *l : {lblLogoWidth, lblLogoHeight, lblLogoColorDepth})
                l->setText(QStringLiteral("-"));
        return;
    }
    // The large preview keeps the aspect ratio within imgLogo's size.
    imgLogo->setPixmap(QPixmap::fromImage(m_logo.scaled(imgLogo->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    for (QLabel *slot : {HeaderImgLeft, HeaderImgCenter, HeaderImgRight})
        slot->setPixmap(QPixmap::fromImage(m_logo.scaledToHeight(std::max(20, slot->minimumHeight()), Qt::SmoothTransformation)));
    lblLogoWidth->setText(QString::number(m_logo.width()) + pixel);
    lblLogoHeight->setText(QString::number(m_logo.height()) + pixel);
    const QString depth = pixelFormatText(m_logo);
    if (!depth.isEmpty())
        lblLogoColorDepth->setText(depth);
    // The position is applied again because whether the picture is null decides which header
    // column hides its texts.
    setLogoPosition(m_logoPosition);
}

// Keeps the chosen file as an absolute path, so the profile does not depend on the current folder.
// Cancelling the picker leaves the logo unchanged.
void TfrmReportProfileManager::acLoadLogoExecute()
{
    const QString file = m_prompts.openPicture(this, txtOpenLogoFile());
    if (file.isEmpty())
        return;
    NewLogoFileName = QFileInfo(file).absoluteFilePath();
    showLogo(NewLogoFileName);
}

// Removes the logo from the form. Every logo label gets a dash, and setLogoPosition brings back
// the texts in all three header columns.
void TfrmReportProfileManager::acClearLogoExecute()
{
    NewLogoFileName.clear();
    m_logo = QImage();
    imgLogo->clear();
    for (QLabel *slot : {HeaderImgLeft, HeaderImgCenter, HeaderImgRight})
        slot->clear();
    for (QLabel *l : {lblLogoFolder, lblLogoFile, lblLogoWidth, lblLogoHeight, lblLogoColorDepth})
        l->setText(QStringLiteral("-"));
    setLogoPosition(m_logoPosition);
}

// Stores the position and marks exactly one of the three logo buttons as checked; an unknown value
// leaves none checked. It then sets which header preview column shows the picture.
void TfrmReportProfileManager::setLogoPosition(int position)
{
    m_logoPosition = position;
    btnLeftCenter->setChecked(position == taLeftJustify);
    btnCenter->setChecked(position == taCenter);
    btnRightCenter->setChecked(position == taRightJustify);
    // The logo's column shows the picture in place of its texts; without a picture the
    // texts stay, as the printed header has them.
    const int column = m_logo.isNull() ? -1 : position == taLeftJustify ? 0 : position == taCenter ? 1 : 2;
    QLabel *pictureSlots[3] = {HeaderImgLeft, HeaderImgCenter, HeaderImgRight};
    for (int c = 0; c < 3; ++c) {
        pictureSlots[c]->setVisible(c == column);
        HeaderTextPanel[c]->setVisible(c != column);
    }
}

// ---- colours and previews ----------------------------------------------------------

void TfrmReportProfileManager::colorButtonClicked(TColorButton *button)
{
    // Stores the colour the picker returns and refreshes every preview from the buttons.
    const TColor chosen = m_prompts.pickColor(this, button->color());
    button->setColor(chosen);
    applyColorPreviews();
    // The picker may have switched the language.
    SetLanguage(ApplicationSettings ? ApplicationSettings->FCurrentLanguageID : lIdEnglish);
    UpdateButtons();
}

void TfrmReportProfileManager::applyColorPreviews()
{
    // Header labels take the text colour. The header preview, its three text panels and the three
    // picture slots all take the header background, so the preview matches the printed header
    // whichever column holds the logo.
    for (QLabel *l : HeaderPositionLabel)
        setTextColour(l, tbHeaderTextColor->color());
    for (QWidget *w : {static_cast<QWidget *>(HeaderPreview), HeaderTextPanel[0], HeaderTextPanel[1], HeaderTextPanel[2],
                       static_cast<QWidget *>(HeaderImgLeft), static_cast<QWidget *>(HeaderImgCenter),
                       static_cast<QWidget *>(HeaderImgRight)})
        setBackground(w, tbHeaderBackGroundColor->color());
    setBackground(HeaderLinePanel, tbBottomLineCOlor->color());
    for (QLabel *l : FooterPositionLabel)
        setTextColour(l, tbFooterTextColor->color());
    setBackground(FooterPreview, tbFooterBackGroundColor->color());
    setBackground(FooterLinePanel, tbFooterLineColor->color());

    // The preview table is 5 by 5. Row 0 is the table header, rows 2 and 4 use the even-row
    // colours, and rows 1 and 3 use the odd-row colours. Missing cells are skipped.
    for (int col = 0; col < 5; ++col)
        for (int row = 0; row < 5; ++row) {
            QTableWidgetItem *item = sgTablePreview->item(row, col);
            if (!item)
                continue;
            const bool even = row == 2 || row == 4;
            item->setBackground(qcolor(row == 0 ? tbTableHeaderColor->color()
                                       : even   ? tbEvenTableRowBackGroundColor->color()
                                                : tbOddTableRowBackGroundColor->color()));
            item->setForeground(qcolor(row == 0 ? tbTableHeaderTextColor->color()
                                       : even   ? tbEvenTableRowTextColor->color()
                                                : tbOddTableRowTextColor->color()));
        }
    // The grid colour is a button colour too, so the grid settings are applied again here.
    applyGridSwitches();
}

// Copies the three grid switches and the grid colour into the preview's delegate, then repaints
// the viewport so the change shows. Without a GridLineDelegate, only the repaint happens.
void TfrmReportProfileManager::applyGridSwitches()
{
    if (auto *d = dynamic_cast<GridLineDelegate *>(sgTablePreview->itemDelegate())) {
        d->grid = cbShowTableGrid->isChecked();
        d->horizontal = cbShowHorizontalGridLines->isChecked();
        d->vertical = cbShowVerticalGridLines->isChecked();
        d->color = qcolor(tbTableGridColor->color());
    }
    sgTablePreview->viewport()->update();
}

// ---- form and profile --------------------------------------------------------------

namespace {

// Pairs a form check box with a profile bool field through member pointers. ProfileToForm and
// FormToProfile walk the same table in opposite directions, so one entry covers both.
struct CheckField { QCheckBox *TfrmReportProfileManager::*box; bool TReportProfile::*field; };
// Pairs a colour button with a profile colour field, in the same way as CheckField.
struct ColorField { TColorButton *TfrmReportProfileManager::*button; TColor TReportProfile::*field; };

// Each entry links one check box to one bool field. Adding a pair here is enough for it to be
// loaded and stored.
const CheckField kChecks[] = {
    {&TfrmReportProfileManager::cbUseHeaderInReport, &TReportProfile::FUseHeaderInReport},
    {&TfrmReportProfileManager::cbUseFooterInReport, &TReportProfile::FUseFooterInReport},
    {&TfrmReportProfileManager::cbUseHeaderLogo, &TReportProfile::FUseHeaderLogo},
    {&TfrmReportProfileManager::cbPrintEmptyReportPages, &TReportProfile::FPrintEmptyReportPages},
    {&TfrmReportProfileManager::cbShowCustomerAdressOnCoverPage, &TReportProfile::FShowCustomerAdressOnCoverPage},
    {&TfrmReportProfileManager::cbShowCreatorAdressOnIntroPage, &TReportProfile::FShowCreatorAdressOnIntroPage},
    {&TfrmReportProfileManager::cbShowCustomerAdressOnIntroPage, &TReportProfile::FShowCustomerAdressOnIntroPage},
    {&TfrmReportProfileManager::cbUseCoverForAnalysisReport, &TReportProfile::FUseCoverForAnalyseReport},
    {&TfrmReportProfileManager::cbUseCoverForURLReport, &TReportProfile::FUseCoverForURLReport},
    {&TfrmReportProfileManager::cbUseIntroForAnalysisReport, &TReportProfile::FUseIntroForAnalyseReport},
    {&TfrmReportProfileManager::cbUseIntroForURLReport, &TReportProfile::FUseIntroForURLReport},
    {&TfrmReportProfileManager::cbShowBottomLineInHeader, &TReportProfile::FShowBottomLineInHeader},
    {&TfrmReportProfileManager::cbShowTopLineInFooter, &TReportProfile::FShowBottomLineInFooter},
    {&TfrmReportProfileManager::cbShowTableGrid, &TReportProfile::FShowTableGrid},
    {&TfrmReportProfileManager::cbShowVerticalGridLines, &TReportProfile::FShowVerticalGridLines},
    {&TfrmReportProfileManager::cbShowHorizontalGridLines, &TReportProfile::FShowHorizontalGridLines},
};

// Each entry links one colour button to one colour field of the profile.
const ColorField kColors[] = {
    {&TfrmReportProfileManager::tbCoverPageHighLightColor1, &TReportProfile::FCoverPageHighlightColor1},
    {&TfrmReportProfileManager::tbCoverPageHighLightColor2, &TReportProfile::FCoverPageHighlightColor2},
    {&TfrmReportProfileManager::tbIntroPageHightLightColor1, &TReportProfile::FIntroPageHighlightColor1},
    {&TfrmReportProfileManager::tbIntroPageHightLightColor2, &TReportProfile::FIntroPageHighlightColor2},
    {&TfrmReportProfileManager::tbHeaderTextColor, &TReportProfile::FHeaderTextColor},
    {&TfrmReportProfileManager::tbHeaderBackGroundColor, &TReportProfile::FHeaderBackGroundColor},
    {&TfrmReportProfileManager::tbBottomLineCOlor, &TReportProfile::FBottomLineInHeaderColor},
    {&TfrmReportProfileManager::tbFooterTextColor, &TReportProfile::FFooterTextColor},
    {&TfrmReportProfileManager::tbFooterBackGroundColor, &TReportProfile::FFooterBackGroundColor},
    {&TfrmReportProfileManager::tbFooterLineColor, &TReportProfile::FBottomLineInFooterColor},
    {&TfrmReportProfileManager::tbTableGridColor, &TReportProfile::FTableGridColor},
    {&TfrmReportProfileManager::tbTableHeaderColor, &TReportProfile::FTableHeaderBackgroundColor},
    {&TfrmReportProfileManager::tbTableHeaderTextColor, &TReportProfile::FTableHeaderColor},
    {&TfrmReportProfileManager::tbOddTableRowTextColor, &TReportProfile::FTableOddRowTextColor},
    {&TfrmReportProfileManager::tbOddTableRowBackGroundColor, &TReportProfile::FTableOddRowBackgroundColor},
    {&TfrmReportProfileManager::tbEvenTableRowTextColor, &TReportProfile::FTableEvenRowTextColor},
    {&TfrmReportProfileManager::tbEvenTableRowBackGroundColor, &TReportProfile::FTableEvenRowBackgroundColor},
};

// Index i matches edCreator[i], so the order of these fields must follow the order of the edits.
QString TReportProfile::*const kCreatorFields[8] = {
    &TReportProfile::FCreatorCompany, &TReportProfile::FCreatorContactPerson, &TReportProfile::FCreatorStreetNumber,
    &TReportProfile::FCreatorPostalCity, &TReportProfile::FCreatorCountry, &TReportProfile::FCreatorPhone,
    &TReportProfile::FCreatorWebsite, &TReportProfile::FCreatorEMail};
// Index i matches edCustomer[i], in the same order as the creator fields.
QString TReportProfile::*const kCustomerFields[8] = {
    &TReportProfile::FCustomerCompany, &TReportProfile::FCustomerContactPerson, &TReportProfile::FCustomerStreetNumber,
    &TReportProfile::FCustomerPostalCity, &TReportProfile::FCustomerCountry, &TReportProfile::FCustomerPhone,
    &TReportProfile::FCustomerWebsite, &TReportProfile::FCustomerEMail};

// Finds the tree node for each stored page by id, then sets its check and limit text. Stored ids
// with no node are ignored, and nodes with no stored entry keep their current state.
void pagesToTree(QTreeWidget *tree, const TReportPages &pages)
{
    const QList<QTreeWidgetItem *> nodes = AllTreeNodes(tree);
    for (const auto &[id, item] : pages)
        for (QTreeWidgetItem *node : nodes)
            if (NodePageID(node) == id) {
                SetNodeChecked(node, item.ViewItemSelected);
                node->setText(1, PageLimitText(item.ViewItemLimit));
                break;
            }
}

// The map is rebuilt from the tree, with one entry per node, group nodes included, keyed by page
// id.
void treeToPages(QTreeWidget *tree, TReportPages &pages)
{
    pages.clear();
    for (QTreeWidgetItem *node : AllTreeNodes(tree)) {
        bool ok = true;
        const int limit = ParsePageLimit(node->text(1), &ok);
        // A limit text that does not parse is stored as kPageLimitAll.
        pages[NodePageID(node)] = TReportPageItem{NodeChecked(node), NodePageID(node), ok ? limit : kPageLimitAll};
    }
}

} // namespace

// Loads a profile into every part of the form, then brings the previews in line with the loaded
// values. A null profile leaves the form unchanged.
void TfrmReportProfileManager::ProfileToForm(const TReportProfile *p)
{
    if (!p)
        return;
    edProfileName->setText(p->FTemplateName);
    edProfileDescription->setText(p->FTemplateDescription);
    for (const CheckField &c : kChecks)
        (this->*c.box)->setChecked(p->*c.field);
    for (const ColorField &c : kColors)
        (this->*c.button)->setColor(p->*c.field);
    for (int i = 0; i < 8; ++i) {
        edCreator[i]->setText(p->*kCreatorFields[i]);
        edCustomer[i]->setText(p->*kCustomerFields[i]);
    }
    // A cover or intro index outside 0 to 2 leaves the radio buttons as they are.
    if (p->FCoverPage >= 0 && p->FCoverPage <= 2)
        rbCoverPage[p->FCoverPage]->setChecked(true);
    if (p->FIntroPage >= 0 && p->FIntroPage <= 2)
        rbIntroPage[p->FIntroPage]->setChecked(true);
    setLines(reCoverSheetDisclaimer, p->FCoverSheetDisclaimer);
    setLines(reIntroPageHeadline, p->FIntroPageHeadLine);
    setLines(reIntroPageText, p->FIntroPageText);
    sePageLayoutTopMargin->setValue(p->FTopMargin);
    sePageLayoutBottomMargin->setValue(p->FBottomMargin);
    sePageLayoutLeftMargin->setValue(p->FLeftMargin);
    sePageLayoutRightMargin->setValue(p->FRightMargin);
    for (int i = 0; i < 9; ++i)
        edPosition[i]->setText(p->FHeaderPositionText[i]);
    for (int i = 0; i < 6; ++i)
        edFooterPosition[i]->setText(p->FFooterPositionText[i]);
    // A logo position outside 0 to 2 keeps the current position.
    if (p->FLogoLayoutPosition >= 0 && p->FLogoLayoutPosition <= 2)
        setLogoPosition(p->FLogoLayoutPosition);

    NewLogoFileName = p->FLogoFileName;
    // The old picture is dropped first, so a profile without a logo cannot show the previous
    // profile's picture.
    m_logo = QImage();
    // With no file name, the logo labels are set to dashes. Otherwise the file is loaded, or the
    // built-in logo is shown.
    if (NewLogoFileName.isEmpty()) {
        acClearLogoExecute();
    } else {
        showLogo(NewLogoFileName);
    }

    // Each tree is updated by page id on top of the tree that SetDefaultProfileValues just
    // rebuilt.
    pagesToTree(tvAnalysisReportPages, p->FAnalyseReportPages);
    pagesToTree(tvAnalysisReportAppendix, p->FAnalyseReportAppendixPages);
    pagesToTree(tvURLReportPages, p->FURLReportPages);

    // The variable rows come only from the profile. Any default rows that were there before are
    // replaced.
    lvReportVariables->clear();
    for (const TTemplateVariableItem &v : p->FTemplateVariables)
        new QTreeWidgetItem(lvReportVariables, {v.ItemVariable, v.ItemValue, v.ItemDescription});
    // The previews are redrawn from the loaded colours. The line panels follow their check boxes,
    // which were set above.
    ShowTablePreviewContent();
    applyColorPreviews();
    HeaderLinePanel->setVisible(cbShowBottomLineInHeader->isChecked());
    FooterLinePanel->setVisible(cbShowTopLineInFooter->isChecked());
}

// Writes every part of the form into the profile, the reverse of ProfileToForm. A null profile is
// ignored.
void TfrmReportProfileManager::FormToProfile(TReportProfile *p)
{
    if (!p)
        return;
    // Only the name is trimmed, matching the check in CheckProfile; the description is stored as
    // typed.
    p->FTemplateName = edProfileName->text().trimmed();
    p->FTemplateDescription = edProfileDescription->text();
    for (const CheckField &c : kChecks)
        p->*c.field = (this->*c.box)->isChecked();
    for (const ColorField &c : kColors)
        p->*c.field = (this->*c.button)->color();
    for (int i = 0; i < 8; ++i) {
        p->*kCreatorFields[i] = edCreator[i]->text();
        p->*kCustomerFields[i] = edCustomer[i]->text();
    }
    // If no radio button in a group is checked, the profile keeps its previous cover or intro
    // index.
    for (int i = 0; i < 3; ++i) {
        if (rbCoverPage[i]->isChecked())
            p->FCoverPage = i;
        if (rbIntroPage[i]->isChecked())
            p->FIntroPage = i;
    }
    p->FCoverSheetDisclaimer = linesOf(reCoverSheetDisclaimer);
    p->FIntroPageHeadLine = linesOf(reIntroPageHeadline);
    p->FIntroPageText = linesOf(reIntroPageText);
    p->FTopMargin = sePageLayoutTopMargin->value();
    p->FBottomMargin = sePageLayoutBottomMargin->value();
    p->FLeftMargin = sePageLayoutLeftMargin->value();
    p->FRightMargin = sePageLayoutRightMargin->value();
    for (int i = 0; i < 9; ++i)
        p->FHeaderPositionText[i] = edPosition[i]->text();
    for (int i = 0; i < 6; ++i)
        p->FFooterPositionText[i] = edFooterPosition[i]->text();
    // The logo position is written only when one of the three buttons is checked; otherwise the
    // profile keeps its value.
    if (btnLeftCenter->isChecked() || btnCenter->isChecked() || btnRightCenter->isChecked())
        p->FLogoLayoutPosition = m_logoPosition;
    // The file name stored is the one the form holds: a loaded absolute path, the built-in name,
    // or empty after clearing.
    p->FLogoFileName = NewLogoFileName;
    // Each page map is rebuilt from scratch by treeToPages.
    treeToPages(tvAnalysisReportPages, p->FAnalyseReportPages);
    treeToPages(tvAnalysisReportAppendix, p->FAnalyseReportAppendixPages);
    treeToPages(tvURLReportPages, p->FURLReportPages);
    // The variables are rebuilt in list order from the three columns.
    p->FTemplateVariables.clear();
    for (int i = 0; i < lvReportVariables->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *row = lvReportVariables->topLevelItem(i);
        p->FTemplateVariables.add({row->text(0), row->text(1), row->text(2)});
    }
}

// Resets the name, description, listed check boxes, addresses, colours, margins, logo, header and
// footer texts, grid switches and page trees. Fields not named here keep what the form held, for
// example the address check boxes on the cover and intro pages, the cover and intro radios, the
// disclaimer and intro texts, and the footer-line check box.
void TfrmReportProfileManager::SetDefaultProfileValues()
{
    edProfileName->setText(txtDefaultReportTemplate());
    edProfileDescription->clear();
    for (QCheckBox *c : {cbUseHeaderInReport, cbUseFooterInReport, cbUseHeaderLogo, cbPrintEmptyReportPages,
                         cbUseCoverForURLReport, cbUseCoverForAnalysisReport, cbUseIntroForURLReport,
                         cbUseIntroForAnalysisReport})
        c->setChecked(true);
    for (int i = 0; i < 8; ++i) {
        edCreator[i]->clear();
        edCustomer[i]->clear();
    }
    // Values are given in TColor form, as the colour buttons expect.
    const TColor orange = 0x0072FF, darkGrey = 0x434343, lightGrey = 0xCACACA, white = 0xFFFFFF, black = 0;
    tbCoverPageHighLightColor1->setColor(orange);
    tbCoverPageHighLightColor2->setColor(darkGrey);
    tbIntroPageHightLightColor1->setColor(orange);
    tbIntroPageHightLightColor2->setColor(darkGrey);
    // All four page margins are set to 1.
    for (QDoubleSpinBox *s : {sePageLayoutTopMargin, sePageLayoutBottomMargin, sePageLayoutLeftMargin,
                              sePageLayoutRightMargin})
        s->setValue(1);
    // The built-in logo is chosen by name, so a new profile stores that name instead of a file
    // path.
    NewLogoFileName = QString::fromLatin1(kBuiltInLogoName);
    showLogo(NewLogoFileName);
    // The position is set after showLogo, so the header preview hides the texts in the left
    // column.
    setLogoPosition(taLeftJustify);
    tbHeaderTextColor->setColor(black);
    tbHeaderBackGroundColor->setColor(white);
    cbShowBottomLineInHeader->setChecked(true);
    tbBottomLineCOlor->setColor(orange);
    // Each position field gets "Position" followed by its 1-based number, and the preview labels
    // follow through their textChanged connection.
    for (int i = 0; i < 9; ++i)
        edPosition[i]->setText(QStringLiteral("Position %1").arg(i + 1));
    tbFooterTextColor->setColor(black);
    tbFooterLineColor->setColor(orange);
    tbFooterBackGroundColor->setColor(white);
    for (int i = 0; i < 6; ++i)
        edFooterPosition[i]->setText(QStringLiteral("Position %1").arg(i + 1));
    cbShowTableGrid->setChecked(true);
    cbShowHorizontalGridLines->setChecked(true);
    cbShowVerticalGridLines->setChecked(false);
    tbTableGridColor->setColor(darkGrey);
    tbTableHeaderColor->setColor(darkGrey);
    tbTableHeaderTextColor->setColor(white);
    tbEvenTableRowBackGroundColor->setColor(lightGrey);
    tbEvenTableRowTextColor->setColor(darkGrey);
    tbOddTableRowBackGroundColor->setColor(white);
    tbOddTableRowTextColor->setColor(darkGrey);
    // The previews are refreshed once, after all colours and switches have been set.
    ShowTablePreviewContent();
    applyColorPreviews();
    HeaderLinePanel->setVisible(cbShowBottomLineInHeader->isChecked());
    FooterLinePanel->setVisible(cbShowTopLineInFooter->isChecked());
    // Default variables are added only when the list is empty, which is why acAddProfileExecute
    // clears it first.
    SetDefaultProfileVariables();
    // Rebuilding the trees checks every page and sets each limit to "all".
    AddReportPagesToTreeView(tvAnalysisReportPages, pmAnalyseReport);
    AddReportAppendixPagesToTreeView(tvAnalysisReportAppendix);
    AddReportPagesToTreeView(tvURLReportPages, pmURLReport);
}

// Adds the seven built-in variables, with empty values and localized descriptions, but only to an
// empty list. Existing rows are left alone.
void TfrmReportProfileManager::SetDefaultProfileVariables()
{
    if (lvReportVariables->topLevelItemCount() > 0)
        return;
    // The description refers to a localized string, which each new item copies when it is created.
    const std::pair<const char *, const QString &> rows[] = {
        {"|REPORTTYPE|", txtTheCreatedReportType()},
        {"|DATE|", txtReportCreationDate()},
        {"|ANALYSEDATE|", txtAnalyseCreationDate()},
        {"|ANALYSEURL|", txtAnalysedURL_2()},
        {"|PAGENR|", txtCurrentPageNumber()},
        {"|PAGEXOFYPAGES|", txtCurrentPageNumberWithTheCompleteAmountOf()},
        {"|CREATEDWITH|", txtCreatedWithTenvoricOvelmarkMark()},
    };
    for (const auto &[variable, description] : rows)
        new QTreeWidgetItem(lvReportVariables, {QLatin1String(variable), QString(), description});
    // All three columns are sized to their new contents.
    for (int c = 0; c < 3; ++c)
        lvReportVariables->resizeColumnToContents(c);
}

} // namespace ovl
