// The profile manager and the colour picker driven offscreen over a store read from a
// real profile file.
#include "texts/texts.h"

#include "platform/ini/ini_file.h"
#include "reports/profiles/colour_picker.h"
#include "reports/profiles/report_page_catalogue.h"
#include "reports/profiles/report_profile_manager.h"
#include "settings/secret_store.h"
#include "support/temp_home.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace ovl {
namespace {

// Fixture that copies the profile file into a temporary folder and loads it into a store. It wires
// the prompts so no modal dialog opens, then opens the manager on the profile list. Each test
// starts with the file's two profiles and no captured messages.
struct ManagerFixture : ::testing::Test
{
    void SetUp() override
    {
        ApplyEnglishTexts();
        // The window reads ApplicationSettings, so the global pointer must point at these settings
        // before the window is constructed.
        settings = std::make_unique<TApplicationSettingsObject>(asmOvelmark, std::make_shared<MemorySecretStore>());
        settings->FCurrentLanguageID = lIdEnglish;
        ApplicationSettings = settings.get();
        file = dir.filePath("reporttemplates.adf");
        // The store works on a copy in the temporary folder, so a save on OK never changes the
        // fixture file.
        QFile::copy(QStringLiteral(OVL_SOURCE_DIR "/tests/reports/fixtures/profiles/gaps.adf"), file);
        // The copy may inherit the source's permissions, so owner write access is granted; without
        // it the save after OK on the list could not write the file.
        QFile(file).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        store = std::make_unique<TReportProfilesObject>(file);
        store->Load();
        // The tests rely on these two profiles sitting at rows 0 and 1.
        ASSERT_EQ(store->count(), 2);
        // The prompts stand in for dialogs. Information messages are collected in messages,
        // confirm answers confirmAnswer, the colour prompt returns pickedColor, and the picture
        // prompt returns an empty path.
        prompts.information = [this](QWidget *, const QString &text) { messages << text; };
        prompts.confirm = [this](QWidget *, const QString &, const QString &) { return confirmAnswer; };
        prompts.pickColor = [this](QWidget *, TColor) { return pickedColor; };
        prompts.openPicture = [](QWidget *, const QString &) { return QString(); };
        window = std::make_unique<TfrmReportProfileManager>(store.get(), prompts);
        window->SetMode(pwmProfileList);
    }
    void TearDown() override
    {
        // The window goes first while the store and settings it was built on still exist. The
        // global pointer is then cleared so nothing later sees settings that are about to be
        // destroyed.
        window.reset();
        ApplicationSettings = nullptr;
    }
    // Linear search over column 0 of the list; -1 when no row has that name.
    int rowOf(const QString &name) const
    {
        for (int i = 0; i < window->rowCount(); ++i)
            if (window->lvReportProfiles->topLevelItem(i)->text(0) == name)
                return i;
        return -1;
    }
    // Copy and delete act on check boxes, while edit acts on the selection (see select below), so
    // the two helpers are kept apart.
    void check(int row, bool on = true)
    {
        window->lvReportProfiles->topLevelItem(row)->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
    }
    void select(int row)
    {
        window->lvReportProfiles->clearSelection();
        window->lvReportProfiles->topLevelItem(row)->setSelected(true);
    }
    // Searches every node of a tree by page ID and returns nullptr when absent. The tests
    // dereference the result directly, so an ID missing from the tree crashes the test rather than
    // failing it.
    QTreeWidgetItem *node(QTreeWidget *tree, int id) const
    {
        for (QTreeWidgetItem *n : AllTreeNodes(tree))
            if (NodePageID(n) == id)
                return n;
        return nullptr;
    }

    // Declared first, so it is destroyed after everything that might still use it.
    test::TempHome home;
    QTemporaryDir dir;
    QString file;
    std::unique_ptr<TApplicationSettingsObject> settings;
    std::unique_ptr<TReportProfilesObject> store;
    ProfileManagerPrompts prompts;
    QStringList messages;
    bool confirmAnswer = true;
    TColor pickedColor = 0x00FF00;
    // Declared last, so even without TearDown the window would be destroyed before the store and
    // settings.
    std::unique_ptr<TfrmReportProfileManager> window;
};

// Copy makes one new profile per checked row and appends it after the existing rows in row order.
// Each copy is named after its source with " (Copy)", and the checks are cleared afterwards;
// delete removes only the checked rows.
TEST_F(ManagerFixture, CopyTwoCheckedProfilesThenDeleteACopy)
{
    TfrmReportProfileManager &w = *window;
    ASSERT_EQ(w.rowCount(), 2);
    // Nothing chosen: the message, nothing else.
    w.acCopyProfileExecute();
    EXPECT_EQ(messages, QStringList{txtYouHaveToSelectOneOrMoreReportTemplatesT()});
    EXPECT_EQ(store->count(), 2);

    check(0);
    check(1);
    w.acCopyProfileExecute();
    // Two originals plus one copy for each of the two checked rows gives 4.
    ASSERT_EQ(w.rowCount(), 4);
    EXPECT_EQ(store->count(), 4);
    EXPECT_TRUE(settings->ReportProfilesChanged);
    // The literal is split after the escapes so the trailing d is not read as one more hex digit
    // of the last escape.
    const QString agentur = QString::fromUtf8("Agentur S\xC3\xBC" "d");
    const int copyRow = rowOf(agentur + " (Copy)");
    ASSERT_EQ(copyRow, 2);
    EXPECT_EQ(rowOf("Beta (Copy)"), 3);
    EXPECT_EQ(w.lvReportProfiles->topLevelItem(0)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(w.lvReportProfiles->topLevelItem(1)->checkState(0), Qt::Unchecked);

    const TReportProfile &source = *w.rowProfile(0);
    const TReportProfile &copy = *w.rowProfile(copyRow);
    EXPECT_EQ(copy.FTemplateDescription, source.FTemplateDescription + " (Copy)");
    EXPECT_EQ(copy.FURLReportPages, source.FURLReportPages);
    EXPECT_EQ(copy.FHeaderPositionText[1], "|DATE|");
    EXPECT_EQ(w.rowProfile(3)->FTemplateVariables, w.rowProfile(1)->FTemplateVariables);
    // Two copies made in one second still get identities of their own.
    QSet<int> ids;
    // Rows 2 and 3 are the two copies made by the single command above.
    for (int i = 2; i < 4; ++i)
        ids << w.rowProfile(i)->FTemplateID;
    EXPECT_EQ(ids.size(), 2);
    EXPECT_FALSE(ids.contains(101500));

    // Copying the source again gives a name of its own rather than losing the copy.
    check(0);
    w.acCopyProfileExecute();
    EXPECT_EQ(w.rowProfile(4)->FTemplateName, agentur + " (Copy) 2");
    EXPECT_EQ(store->count(), 5);

    // Deleting a copy leaves its source complete.
    const TReportProfile before = source;
    // Only the copy is checked here, because the previous copy cleared row 0's check.
    check(copyRow);
    w.acDeleteProfileExecute();
    EXPECT_EQ(w.rowCount(), 4);
    EXPECT_EQ(store->count(), 4);
    EXPECT_EQ(rowOf(agentur + " (Copy)"), -1);
    EXPECT_TRUE(*store->findByName(agentur) == before);
}

// Both profiles carry the same template ID from the file. Editing by selection must change only
// the selected row, so edits cannot be matched to profiles by ID.
TEST_F(ManagerFixture, EditOneOfTwoProfilesThatShareAnOldIdentity)
{
    TfrmReportProfileManager &w = *window;
    const int beta = rowOf("Beta");
    const TReportProfile agenturBefore = *w.rowProfile(0);
    ASSERT_EQ(w.rowProfile(0)->FTemplateID, w.rowProfile(beta)->FTemplateID);

    // Edit works on the selection, not on the checks; with nothing selected only a message
    // appears.
    window->lvReportProfiles->clearSelection();
    w.acEditProfileExecute();
    EXPECT_EQ(messages, QStringList{txtYouHaveToSelectAReportTemplateToEditItOr()});

    select(beta);
    w.acEditProfileExecute();
    EXPECT_EQ(w.CurrentWorkMode, pwmEditProfile);
    EXPECT_EQ(w.edProfileName->text(), "Beta");
    // The top margin comes from the profile in the fixture file.
    EXPECT_DOUBLE_EQ(w.sePageLayoutTopMargin->value(), 12.5);
    EXPECT_TRUE(w.btnDefaults->isVisibleTo(&w));
    // An empty name is refused; the same profile stays under edit.
    w.edProfileName->clear();
    w.btnOKClick();
    EXPECT_EQ(messages.last(), txtTheGivenDataOfTheReportTemplateAreNotCor());
    EXPECT_EQ(w.CurrentWorkMode, pwmEditProfile);
    // So is the name of the other profile in another case.
    w.edProfileName->setText(QString::fromUtf8("AGENTUR S\xC3\x9C" "D"));
    w.btnOKClick();
    EXPECT_EQ(w.CurrentWorkMode, pwmEditProfile);
    w.edProfileName->setText("Beta 2");
    w.edProfileDescription->setText("edited");
    w.btnOKClick();
    EXPECT_EQ(w.CurrentWorkMode, pwmProfileList);
    EXPECT_EQ(w.rowProfile(beta)->FTemplateName, "Beta 2");
    EXPECT_EQ(w.rowProfile(beta)->FTemplateDescription, "edited");
    EXPECT_EQ(w.lvReportProfiles->topLevelItem(beta)->text(1), "edited");
    EXPECT_DOUBLE_EQ(w.rowProfile(beta)->FTopMargin, 12.5);
    // The whole untouched profile, compared with operator==, shows the edit did not spill over
    // through the shared ID.
    EXPECT_TRUE(*w.rowProfile(0) == agenturBefore);
}

TEST_F(ManagerFixture, AddStartsFromDefaultsAndBuiltInVariablesAndDefaultsKeepTheDesign)
{
    TfrmReportProfileManager &w = *window;
    // Show a profile with one variable of its own first.
    select(rowOf("Beta"));
    w.acEditProfileExecute();
    EXPECT_EQ(w.lvReportVariables->topLevelItemCount(), 1);
    w.btnCancelClick();
    EXPECT_EQ(w.CurrentWorkMode, pwmProfileList);

    w.acAddProfileExecute();
    EXPECT_EQ(w.CurrentWorkMode, pwmAddProfile);
    EXPECT_EQ(w.lblReportProfileListAddProfileTitle->text(), txtCreateNewReportTemplate());
    ASSERT_EQ(w.lvReportVariables->topLevelItemCount(), 7);
    EXPECT_EQ(w.lvReportVariables->topLevelItem(0)->text(0), "|REPORTTYPE|");
    EXPECT_EQ(w.lvReportVariables->topLevelItem(6)->text(0), "|CREATEDWITH|");
    EXPECT_EQ(w.edProfileName->text(), txtDefaultReportTemplate());
    EXPECT_EQ(w.NewLogoFileName, "Tenvoric");
    EXPECT_EQ(w.tbEvenTableRowBackGroundColor->color(), 0xCACACA);

    // Change things, then Defaults: the defaults come back, the design and texts stay.
    w.rbCoverPage[2]->setChecked(true);
    w.reCoverSheetDisclaimer->setPlainText("legal");
    w.cbUseHeaderLogo->setChecked(false);
    w.tbHeaderTextColor->setColor(0x123456);
    w.edPosition[4]->setText("mine");
    // With confirm answering no, Defaults changes nothing.
    confirmAnswer = false;
    w.btnDefaultsClick();
    EXPECT_EQ(w.edPosition[4]->text(), "mine");
    confirmAnswer = true;
    // With yes, position texts, the header logo switch and the header text colour return to their
    // defaults. The cover page choice and the disclaimer text, set above, are kept.
    w.btnDefaultsClick();
    EXPECT_EQ(w.edPosition[4]->text(), "Position 5");
    EXPECT_TRUE(w.cbUseHeaderLogo->isChecked());
    EXPECT_EQ(w.tbHeaderTextColor->color(), 0);
    EXPECT_TRUE(w.rbCoverPage[2]->isChecked());
    EXPECT_EQ(w.reCoverSheetDisclaimer->toPlainText(), "legal");

    // A name differing only in case from a stored one is refused, not dropped.
    w.edProfileName->setText("BETA");
    w.edProfileDescription->setText("d");
    w.btnOKClick();
    EXPECT_EQ(w.CurrentWorkMode, pwmAddProfile);
    EXPECT_EQ(store->count(), 2);
    w.edProfileName->setText("Gamma");
    w.btnOKClick();
    EXPECT_EQ(w.CurrentWorkMode, pwmProfileList);
    ASSERT_EQ(store->count(), 3);
    const TReportProfile *gamma = store->findByName("Gamma");
    ASSERT_TRUE(gamma);
    EXPECT_EQ(gamma->FCoverPage, 2);
    EXPECT_EQ(gamma->FCoverSheetDisclaimer, QStringList{"legal"});
    EXPECT_EQ(gamma->FTemplateVariables.size(), 7);
    // The page maps of a new profile come from the defaults, not from the profile shown before
    // Add.
    EXPECT_EQ(gamma->FAnalyseReportPages.size(), 186u);
    EXPECT_EQ(gamma->FAnalyseReportAppendixPages.at(apHTTPStatusCodesGroup), (TReportPageItem{false, 4998, -2}));
    EXPECT_EQ(gamma->FURLReportPages.at(upLinkInfo), (TReportPageItem{true, 2000, -2}));
    EXPECT_EQ(gamma->FURLReportPages.at(upReferringURLs), (TReportPageItem{true, 2008, -1}));
    EXPECT_EQ(gamma->FLogoFileName, "Tenvoric");
    // A new profile is given a real identity rather than -1.
    EXPECT_NE(gamma->FTemplateID, -1);
    EXPECT_EQ(w.rowProfile(w.rowCount() - 1), gamma);

    // OK on the list closes the window and writes the file.
    w.btnOKClick();
    TReportProfilesObject again(file);
    again.Load();
    EXPECT_EQ(again.count(), 3);
}

TEST_F(ManagerFixture, LimitsRoundTripAndBadLimitsAreRefused)
{
    TfrmReportProfileManager &w = *window;
    select(0);
    w.acEditProfileExecute();
    QTreeWidget *tree = w.tvURLReportPages;
    // Column 1 shows a limit as a number, a special glyph for no limit (stored as -1, see below),
    // and nothing for pages without a limit.
    EXPECT_EQ(node(tree, upReferringURLs)->text(1), "50");
    EXPECT_EQ(node(tree, upLinkedURLs)->text(1), QString::fromUtf8("\xE2\x88\x9E"));
    EXPECT_EQ(node(tree, upLinkInfo)->text(1), "");

    // Set limit with three selected nodes, one without a limit column.
    w.tbpAddProfilePager->setCurrentIndex(12);
    EXPECT_TRUE(w.acSetSelectedLimit->isEnabled());
    for (int id : {upReferringURLs, upATags, upLinkInfo})
        node(tree, id)->setSelected(true);
    // Index 0 means all rows. The node without a limit column keeps its empty text, and the
    // selection is cleared after the command.
    w.cbLimit->setCurrentIndex(0);   // all rows
    w.acSetSelectedLimit->trigger();
    EXPECT_EQ(node(tree, upReferringURLs)->text(1), QString::fromUtf8("\xE2\x88\x9E"));
    EXPECT_EQ(node(tree, upLinkInfo)->text(1), "");
    EXPECT_TRUE(tree->selectedItems().isEmpty());
    node(tree, upATags)->setSelected(true);
    w.cbLimit->setCurrentText("50");
    w.acSetSelectedLimit->trigger();
    EXPECT_EQ(node(tree, upATags)->text(1), "50");

    // The in-place editor opens only on a limit and takes only a limit.
    w.show();
    // Asking to edit column 1 of a node without a limit opens no editor.
    tree->editItem(node(tree, upLinkInfo), 1);
    EXPECT_EQ(tree->findChild<QLineEdit *>(), nullptr);
    tree->setCurrentItem(node(tree, upLinkedURLs), 1);
    tree->editItem(node(tree, upLinkedURLs), 1);
    auto *editor = tree->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    // The editor's input filter drops the letter: "12a5" becomes "125".
    QTest::keyClicks(editor, "12a5");
    EXPECT_EQ(editor->text(), "125");

    // A limit that is no limit (set from outside the editor) is refused by OK.
    node(tree, upIMGTags)->setText(1, "lots");
    w.btnOKClick();
    EXPECT_EQ(messages.last(), txtTheGivenDataOfTheReportTemplateAreNotCor());
    EXPECT_EQ(w.rowProfile(0)->FURLReportPages.at(upReferringURLs).ViewItemLimit, 50);
    // An empty limit text is saved as -2, the same value the page without a limit column gets.
    node(tree, upIMGTags)->setText(1, "");
    w.btnOKClick();
    ASSERT_EQ(w.CurrentWorkMode, pwmProfileList);
    const TReportPages &pages = w.rowProfile(0)->FURLReportPages;
    // The all-rows choice is saved as -1.
    EXPECT_EQ(pages.at(upReferringURLs).ViewItemLimit, -1);
    EXPECT_EQ(pages.at(upATags).ViewItemLimit, 50);
    EXPECT_EQ(pages.at(upIMGTags).ViewItemLimit, -2);
    EXPECT_EQ(pages.at(upLinkInfo).ViewItemLimit, -2);
    // The page without a node stays out of the tree; the form's pages replace the
    // profile's.
    EXPECT_EQ(pages.count(upExtendedLinkListSourceCode), 0u);
    EXPECT_EQ(pages.size(), 23u);
}

TEST_F(ManagerFixture, PageTreesFollowTheCatalogueAndTheSelectionCommands)
{
    TfrmReportProfileManager &w = *window;
    w.acAddProfileExecute();
    // Structure: every node's parent is the nearest earlier node one level up.
    for (auto [tree, nodes] : {std::pair{w.tvAnalysisReportPages, AnalysisReportPageNodes()},
                               std::pair{w.tvAnalysisReportAppendix, AnalysisReportAppendixNodes()},
                               std::pair{w.tvURLReportPages, URLReportPageNodes()}}) {
        const QList<QTreeWidgetItem *> all = AllTreeNodes(tree);
        ASSERT_EQ(size_t(all.size()), nodes.size());
        for (size_t i = 0; i < nodes.size(); ++i) {
            QTreeWidgetItem *n = all[qsizetype(i)];
            EXPECT_EQ(NodePageID(n), nodes[i].id);
            int depth = 1;
            for (QTreeWidgetItem *p = n->parent(); p; p = p->parent())
                ++depth;
            EXPECT_EQ(depth, nodes[i].level) << nodes[i].id;
            EXPECT_EQ(n->text(1).isEmpty(), !nodes[i].hasLimit) << nodes[i].id;
            EXPECT_EQ(bool(n->flags() & Qt::ItemIsUserCheckable), nodes[i].hasCheckBox) << nodes[i].id;
            EXPECT_EQ(NodeChecked(n), nodes[i].hasCheckBox) << nodes[i].id;
            EXPECT_EQ(n->isExpanded(), n->childCount() > 0) << nodes[i].id;
        }
    }
    // By the expansion rule checked above, node 47 has no children.
    EXPECT_EQ(w.tvAnalysisReportPages->topLevelItemCount(), 13);
    EXPECT_FALSE(node(w.tvAnalysisReportPages, 47)->isExpanded());

    // The appendix: select all checks the fourteen pages, the groups get no check box.
    w.tbpAddProfilePager->setCurrentIndex(11);
    EXPECT_TRUE(w.acSelectAll->isEnabled());
    EXPECT_FALSE(w.acSetSelectedLimit->isEnabled());
    // Deselecting first makes the count below depend on select all, not on the default states.
    w.acDeselectAllExecute();
    w.acSelectAllExecute();
    int checkedPages = 0;
    for (QTreeWidgetItem *n : AllTreeNodes(w.tvAnalysisReportAppendix)) {
        checkedPages += (n->flags() & Qt::ItemIsUserCheckable) && n->checkState(0) == Qt::Checked;
        if (!(n->flags() & Qt::ItemIsUserCheckable)) {
            // Group nodes carry no check-state data at all, not even Unchecked, so no check box is
            // drawn for them.
            EXPECT_FALSE(n->data(0, Qt::CheckStateRole).isValid());
        }
    }
    EXPECT_EQ(checkedPages, 14);

    // Invert twice restores the states.
    w.tbpAddProfilePager->setCurrentIndex(10);
    node(w.tvAnalysisReportPages, 11)->setCheckState(0, Qt::Unchecked);
    QList<bool> before;
    for (QTreeWidgetItem *n : AllTreeNodes(w.tvAnalysisReportPages))
        before << NodeChecked(n);
    // Inversion flips each checkable node: node 11 becomes checked and node 0, checked by default,
    // becomes unchecked.
    w.acInvertSelectionExecute();
    EXPECT_TRUE(NodeChecked(node(w.tvAnalysisReportPages, 11)));
    EXPECT_FALSE(NodeChecked(node(w.tvAnalysisReportPages, 0)));
    w.acInvertSelectionExecute();
    QList<bool> after;
    for (QTreeWidgetItem *n : AllTreeNodes(w.tvAnalysisReportPages))
        after << NodeChecked(n);
    EXPECT_EQ(after, before);

    // On other pages the selection commands are off.
    w.tbpAddProfilePager->setCurrentIndex(3);
    EXPECT_FALSE(w.acSelectAll->isEnabled());
    EXPECT_FALSE(w.tbpMainPager->isVisibleTo(&w));
}

TEST_F(ManagerFixture, LanguageSwitchRetitlesEveryNodeAndVariable)
{
    TfrmReportProfileManager &w = *window;
    w.acAddProfileExecute();
    // German, English, German switches in both directions and ends on German for the checks after
    // the loop.
    for (TLanguageID language : {lIdGerman, lIdEnglish, lIdGerman}) {
        (language == lIdGerman ? w.btnGerman : w.btnEnglish)->click();
        EXPECT_EQ(settings->FCurrentLanguageID, language);
        for (QTreeWidget *tree : {w.tvAnalysisReportPages, w.tvAnalysisReportAppendix, w.tvURLReportPages}) {
            for (QTreeWidgetItem *n : AllTreeNodes(tree)) {
                // Each node title must equal the catalogue title in the language now active.
                EXPECT_EQ(n->text(0), GetNodeTitle(NodePageID(n)));
            }
        }
        EXPECT_EQ(w.lvReportVariables->topLevelItem(1)->text(2), texts::textIn(language, TextId::txtReportCreationDate));
        EXPECT_EQ(w.tbpAddProfilePager->tabText(9), texts::textIn(language, TextId::txtTables));
        EXPECT_EQ(w.btnCancel->text(), texts::textIn(language, TextId::txtCancel));
        EXPECT_EQ(w.lblReportProfileListAddProfileTitle->text(),
                  texts::textIn(language, TextId::txtCreateNewReportTemplate));
    }
    // The loop ended on German, so this is the German title of node 11.
    EXPECT_EQ(node(w.tvAnalysisReportPages, 11)->text(0), QString::fromUtf8("URL's mit 'ROBOTS' Tag 'noarchive'"));
    EXPECT_EQ(node(w.tvAnalysisReportAppendix, apMIMETypesGroup)->text(0), "MIME Types");
}

TEST_F(ManagerFixture, ColourButtonsUpdateTheirPreviewOnly)
{
    TfrmReportProfileManager &w = *window;
    w.acAddProfileExecute();
    const QColor headerBefore = w.HeaderPreview->palette().color(QPalette::Window);
    // TColor keeps red in the low byte: 0x0000FF is shown as QColor(255, 0, 0).
    pickedColor = 0x0000FF;   // red
    // A cover page colour must not touch the header preview.
    w.tbCoverPageHighLightColor1->click();
    EXPECT_EQ(w.tbCoverPageHighLightColor1->color(), 0x0000FF);
    EXPECT_EQ(w.HeaderPreview->palette().color(QPalette::Window), headerBefore);
    w.tbHeaderBackGroundColor->click();
    EXPECT_EQ(w.HeaderPreview->palette().color(QPalette::Window), QColor(255, 0, 0));
    // Preview row 1 takes the odd row colour; row 2 keeps the even default 0xCACACA set by Add.
    w.tbOddTableRowBackGroundColor->click();
    EXPECT_EQ(w.sgTablePreview->item(1, 0)->background().color(), QColor(255, 0, 0));
    EXPECT_EQ(w.sgTablePreview->item(2, 0)->background().color(), QColor(0xCA, 0xCA, 0xCA));
    // The footer line switch follows the profile and stays off through OK.
    w.cbShowTopLineInFooter->setChecked(false);
    w.edProfileDescription->setText("d");
    w.btnOKClick();
    // Add keeps the default template name, so the new profile is found under it.
    const TReportProfile *p = store->findByName(txtDefaultReportTemplate());
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->FShowBottomLineInFooter);
    // The header background picked by the earlier click was saved.
    EXPECT_EQ(p->FHeaderBackGroundColor, 0x0000FF);
    select(w.rowCount() - 1);
    w.acEditProfileExecute();
    EXPECT_FALSE(w.cbShowTopLineInFooter->isChecked());
}

TEST_F(ManagerFixture, LogoLoadClearAndAMissingLogoFile)
{
    const QString logo = dir.filePath("logo.png");
    // A 120 by 40 RGB32 picture gives the expected size and colour depth labels.
    QImage picture(120, 40, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(logo));
    // The window is rebuilt because the prompts are handed to it at construction; changing the
    // fixture's prompts alone would not reach the existing window.
    prompts.openPicture = [&](QWidget *, const QString &) { return logo; };
    window = std::make_unique<TfrmReportProfileManager>(store.get(), prompts);
    TfrmReportProfileManager &m = *window;
    m.acAddProfileExecute();
    m.acLoadLogoExecute();
    EXPECT_EQ(m.NewLogoFileName, logo);
    EXPECT_EQ(m.lblLogoFile->text(), "logo.png");
    EXPECT_EQ(m.lblLogoWidth->text(), "120 " + txtPixel());
    EXPECT_EQ(m.lblLogoHeight->text(), "40 " + txtPixel());
    EXPECT_EQ(m.lblLogoColorDepth->text(), txtRGB32Bit8BitPerChannel());
    EXPECT_FALSE(m.imgLogo->pixmap().isNull());
    // The right position shows the picture in the right column, the texts elsewhere.
    m.btnRightCenter->click();
    EXPECT_FALSE(m.HeaderImgRight->isHidden());
    EXPECT_TRUE(m.HeaderTextPanel[2]->isHidden());
    EXPECT_FALSE(m.HeaderTextPanel[0]->isHidden());
    EXPECT_TRUE(m.HeaderImgLeft->isHidden());
    m.edProfileDescription->setText("with logo");
    m.btnOKClick();
    const TReportProfile *p = store->findByName(txtDefaultReportTemplate());
    ASSERT_TRUE(p);
    EXPECT_EQ(p->FLogoFileName, logo);
    EXPECT_EQ(p->FLogoLayoutPosition, taRightJustify);

    // The file is gone: the pictures stay empty, the path's parts are still shown.
    QFile::remove(logo);
    // The new profile's row is found by pointer, since several rows may share names with defaults.
    for (int i = 0; i < m.rowCount(); ++i)
        if (m.rowProfile(i) == p)
            select(i);
    m.acEditProfileExecute();
    // With the file gone no picture loads, yet the labels still show the stored path split into
    // name and folder.
    EXPECT_TRUE(m.imgLogo->pixmap().isNull());
    EXPECT_EQ(m.lblLogoFile->text(), "logo.png");
    EXPECT_EQ(m.lblLogoFolder->text(), dir.path());
    // Clearing shows "-" and OK saves an empty logo file name.
    m.acClearLogoExecute();
    EXPECT_EQ(m.lblLogoFile->text(), "-");
    m.btnOKClick();
    EXPECT_EQ(p->FLogoFileName, "");
}

TEST(ColourPicker, OldColourHtmlCodeComponentsAndClosing)
{
    test::TempHome home;
    ApplyEnglishTexts();
    // Local settings replace the fixture's; the global pointer is cleared at the end so it does
    // not outlive them.
    TApplicationSettingsObject settings(asmOvelmark, std::make_shared<MemorySecretStore>());
    settings.FCurrentLanguageID = lIdEnglish;
    ApplicationSettings = &settings;
    {
        TfrmColorPickerDialog d;
        EXPECT_EQ(d.windowTitle(), "Color selector");
        // SetOldColor fills the HTML field as #RRGGBB from the TColor value.
        d.SetOldColor(0x434343);
        EXPECT_EQ(d.edHTML->text(), "#434343");
        // Qt::red from the picker becomes 0x0000FF because TColor stores red in the low byte.
        d.SLHColorPicker->setSelectedColor(Qt::red);
        EXPECT_EQ(d.CurrentColor, 0x0000FF);
        // Cancel puts the old colour back.
        d.btnCancel->click();
        EXPECT_EQ(d.CurrentColor, 0x434343);
    }
    {
        TfrmColorPickerDialog d;
        d.SetOldColor(0x434343);
        // The dialog is shown and the field focused so the key events reach the editor.
        d.show();
        d.edHTML->setFocus();
        d.edHTML->clear();
        QTest::keyClicks(d.edHTML, "#FF7200");
        EXPECT_EQ(d.CurrentColor, 0x434343);   // taken on Enter, not while typing
        QTest::keyClick(d.edHTML, Qt::Key_Return);
        // "#FF7200" has red FF, green 72 and blue 00, stored as 0x0072FF with red in the low byte.
        EXPECT_EQ(d.CurrentColor, 0x0072FF);
        EXPECT_EQ(d.mbCurrentColorPreview->color(), QColor(0xFF, 0x72, 0x00));
        EXPECT_TRUE(d.isVisible());   // Enter did not close the dialog
        d.edHTML->clear();
        QTest::keyClicks(d.edHTML, "nocolour");
        // An HTML code that cannot be parsed gives 0.
        QTest::keyClick(d.edHTML, Qt::Key_Return);
        EXPECT_EQ(d.CurrentColor, 0);
        // A paste is taken at once.
        d.edHTML->clear();
        // The pasted code has no leading # and is still taken.
        QGuiApplication::clipboard()->setText("00ff00");
        QTest::keyClick(d.edHTML, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(d.edHTML->text(), "00ff00");
        EXPECT_EQ(d.CurrentColor, 0x00FF00);
        // One component: only red changes.
        d.SetOldColor(0x306090);   // R 0x90, G 0x60, B 0x30
        // Setting red to 255 replaces only the low byte: 0x306090 becomes 0x3060FF.
        d.edR->setValue(255);
        EXPECT_EQ(d.CurrentColor, 0x3060FF);
        // The close box keeps the last picked colour; OK takes the picker's.
        d.close();
        EXPECT_EQ(d.CurrentColor, 0x3060FF);
        // With web-safe on, OK takes the picker's colour snapped to multiples of 0x33 per channel:
        // 0x30 to 0x33, 0x60 to 0x66, and 0xFF stays, giving 0x3366FF.
        d.SLHColorPicker->setWebSafe(true);
        d.btnOK->click();
        EXPECT_EQ(d.CurrentColor, 0x3366FF);
    }
    {
        TfrmColorPickerDialog d;
        // The language button changes the shared settings and retitles the open dialog.
        d.btnGerman->click();
        EXPECT_EQ(settings.FCurrentLanguageID, lIdGerman);
        EXPECT_EQ(d.windowTitle(), "Farbauswahl");
        EXPECT_EQ(d.btnCancel->text(), "Abbrechen");
    }
    ApplicationSettings = nullptr;
    // English texts are restored so later tests start from English.
    ApplyEnglishTexts();
}

} // namespace
} // namespace ovl
