// The main window with a profile file in the settings folder: the store is loaded into
// both profile boxes, the stored choice is selected, the manager's changes reach the
// boxes, and closing stores the choice and writes the file.
#include "app_fixture.h"

#include "platform/ini/ini_file.h"
#include "reports/profiles/report_profile_manager.h"
#include "reports/profiles/report_profile_store.h"
#include "settings/secret_store.h"
#include "texts/texts.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace ovl;
using namespace ovl::test;

TEST(AppReportProfiles, StoreFillsTheBoxesAndTheManagerChangesThem)
{
    TempHome home;
    QString settingsFolder;
    {
        TApplicationSettingsObject s(asmOvelmark, std::make_shared<MemorySecretStore>());
        s.LoadSettings();
        s.ReportTemplateID = 101500;   // both profiles of the file carry it: the first is chosen
        s.FCurrentLanguageID = lIdEnglish;
        s.SaveSettings();
        settingsFolder = s.SettingsFolder;
    }
    const QString file = settingsFolder + QStringLiteral("reporttemplates.adf");
    ASSERT_TRUE(QFile::copy(QStringLiteral(OVL_SOURCE_DIR "/tests/reports/fixtures/profiles/gaps.adf"), file));
    QFile(file).setPermissions(QFile::ReadOwner | QFile::WriteOwner);

    auto dialogs = std::make_shared<FakeDialogs>();
    MainWindowOptions o;
    o.dialogs = dialogs;
    o.engine = std::make_shared<FakeEngine>();
    o.secrets = std::make_shared<MemorySecretStore>();
    o.isOnline = [] { return true; };
    o.screenSize = QSize(1000, 800);
    int shown = 0;
    o.profileManagerShown = [&](TfrmReportProfileManager &m) {
        ++shown;
        EXPECT_EQ(m.rowCount(), 2);
        m.acAddProfileExecute();
        m.edProfileName->setText(QStringLiteral("Aardvark"));
        m.edProfileDescription->setText(QStringLiteral("new"));
        m.btnOKClick();
        m.btnGerman->click();   // the language holds for the whole program
    };
    TfrmOvelmark w(o);
    w.LoadStoredState();
    w.show();
    QCoreApplication::processEvents();

    const QString agentur = QString::fromUtf8("Agentur S\xC3\xBC" "d");
    ASSERT_EQ(w.cbReportTemplate->count(), 3);
    EXPECT_EQ(w.cbReportTemplate->itemText(0), texts::textIn(::lIdEnglish, TextId::txtNoReportTemplateSelected));
    EXPECT_EQ(w.cbReportTemplate->itemText(1), agentur);
    EXPECT_EQ(w.cbReportTemplate2->itemText(2), QStringLiteral("Beta"));
    EXPECT_EQ(w.cbReportTemplate->currentIndex(), 1);
    EXPECT_EQ(w.chosenReportTemplateID(), 101500);
    ASSERT_TRUE(w.chosenReportProfile());
    EXPECT_EQ(w.chosenReportProfile()->FTemplateName, agentur);
    EXPECT_FALSE(ReportProfiles->FIsLoading);
    // The "no profile" item follows the language.
    w.btnGerman->click();
    EXPECT_EQ(w.cbReportTemplate2->itemText(0), texts::textIn(::lIdGerman, TextId::txtNoReportTemplateSelected));
    w.btnEnglish->click();
    EXPECT_EQ(w.cbReportTemplate->itemText(0), texts::textIn(::lIdEnglish, TextId::txtNoReportTemplateSelected));
    EXPECT_EQ(w.cbReportTemplate->currentIndex(), 1);

    // Choose Beta, then add a profile in the manager: the boxes are refilled in the
    // store's order and keep Beta.
    w.cbReportTemplate->setCurrentIndex(2);
    w.action(QStringLiteral("acReportProfileManager"))->trigger();
    EXPECT_EQ(shown, 1);
    QCoreApplication::processEvents();
    ASSERT_EQ(w.cbReportTemplate->count(), 4);
    EXPECT_EQ(w.cbReportTemplate->itemText(1), QStringLiteral("Aardvark"));
    EXPECT_EQ(w.cbReportTemplate->currentText(), QStringLiteral("Beta"));
    EXPECT_EQ(w.cbReportTemplate2->currentText(), QStringLiteral("Beta"));
    EXPECT_EQ(ApplicationSettings->FCurrentLanguageID, lIdGerman);
    EXPECT_EQ(w.cbReportTemplate->itemText(0), texts::textIn(::lIdGerman, TextId::txtNoReportTemplateSelected));

    // Closing stores the choice and writes the file (with the old one as ".bak").
    w.action(QStringLiteral("acCloseApp"))->trigger();
    EXPECT_EQ(ReportProfiles, nullptr);
    EXPECT_TRUE(QFile::exists(settingsFolder + QStringLiteral("reporttemplates.bak")));
    TReportProfilesObject again(file);
    again.Load();
    EXPECT_EQ(again.count(), 3);
    TApplicationSettingsObject s(asmOvelmark, std::make_shared<MemorySecretStore>());
    s.LoadSettings();
    EXPECT_EQ(s.ReportTemplateID, 101500);
}
