// The profile store against hand-made profile files: gaps in the numbering, repeated
// names and identities, both colour forms, both encodings, a German decimal comma; a
// load-save-load round trip, the backup of the previous file and a write that fails.
#include "texts/texts.h"

#include "platform/ini/ini_file.h"
#include "reports/profiles/profile_decoration.h"
#include "reports/profiles/report_page_catalogue.h"
#include "reports/profiles/report_profile_store.h"
#include "settings/secret_store.h"
#include "support/temp_home.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>


namespace ovl {
namespace {

QString fixture(const char *name)
{
    return QStringLiteral(OVL_SOURCE_DIR "/tests/reports/fixtures/profiles/") + QLatin1String(name);
}

// A store over a copy of a fixture, with the errors it shows and the messages it posts.
struct StoreFixture : ::testing::Test
{
    test::TempHome home;
    void SetUp() override
    {
        ApplyEnglishTexts();
        settings = std::make_unique<TApplicationSettingsObject>(asmOvelmark, std::make_shared<MemorySecretStore>());
        ApplicationSettings = settings.get();
        receiver = std::make_unique<QObject>();
        handle = std::make_unique<WindowHandle>(receiver.get());
        receiver->installEventFilter(&counter);
    }
    void TearDown() override { ApplicationSettings = nullptr; }

    std::unique_ptr<TReportProfilesObject> store(const QString &file)
    {
        auto s = std::make_unique<TReportProfilesObject>(file);
        s->NotifyWindow = handle->handle();
        s->ShowError = [this](const QString &text) { errors << text; };
        return s;
    }
    QString copyOf(const char *name)
    {
        const QString to = dir.filePath(QLatin1String(name));
        QFile::remove(to);
        EXPECT_TRUE(QFile::copy(fixture(name), to));
        QFile(to).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        return to;
    }
    int postedMessages()
    {
        QCoreApplication::sendPostedEvents(receiver.get());
        return counter.count;
    }

    struct Counter : QObject
    {
        int count = 0;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == WindowMessageEvent::eventType()
                && static_cast<WindowMessageEvent *>(e)->message == WM_REPORT_TEMPLATES_CHANGED)
                ++count;
            return false;
        }
    } counter;

    QTemporaryDir dir;
    std::unique_ptr<TApplicationSettingsObject> settings;
    std::unique_ptr<QObject> receiver;
    std::unique_ptr<WindowHandle> handle;
    QStringList errors;
};

TEST_F(StoreFixture, GapsInTheNumberingAndTheValueFormsOfTheFile)
{
    auto s = store(copyOf("gaps.adf"));
    s->Load();
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(postedMessages(), 1);
    ASSERT_EQ(s->count(), 2);

    // Sorted by name; both carry the same old identity and both are kept.
    const TReportProfile &a = *s->at(0);
    const TReportProfile &b = *s->at(1);
    EXPECT_EQ(a.FTemplateName, QString::fromUtf8("Agentur S\xC3\xBC" "d"));
    EXPECT_EQ(b.FTemplateName, "Beta");
    EXPECT_EQ(a.FTemplateID, 101500);
    EXPECT_EQ(b.FTemplateID, 101500);
    EXPECT_DOUBLE_EQ(a.FTemplateCreationDate, 45123.5);

    // Colours as names, as "$000072ff" and "$000072FF", a system colour; a malformed
    // one keeps the key's default.
    EXPECT_EQ(a.FHeaderTextColor, 0x800000);
    EXPECT_EQ(a.FHeaderBackGroundColor, 0xFFFFFF);
    EXPECT_EQ(a.FBottomLineInHeaderColor, 0x0072FF);
    EXPECT_EQ(quint32(a.FTableGridColor), 0xFF00000Fu);
    EXPECT_EQ(b.FBottomLineInFooterColor, 0x0072FF);
    EXPECT_EQ(b.FHeaderTextColor, 0x000000);
    // Missing keys take the file's defaults, not those of a new profile.
    EXPECT_EQ(a.FTableHeaderColor, 0x434343);
    EXPECT_EQ(a.FTableHeaderBackgroundColor, 0xFFFFFF);
    EXPECT_DOUBLE_EQ(a.FTopMargin, 1.0);
    EXPECT_DOUBLE_EQ(b.FTopMargin, 12.5);
    EXPECT_EQ(a.FHeaderPositionText[0], "Position 1");
    EXPECT_EQ(a.FHeaderPositionText[1], "|DATE|");
    EXPECT_EQ(a.FFooterPositionText[5], "Position 6");
    EXPECT_TRUE(a.FUseHeaderLogo);
    EXPECT_EQ(a.FCoverSheetDisclaimer, QStringList({"Zeile eins", ""}));

    // The sub-sections of the second profile are those numbered 2, not 1; a repeated
    // page keeps the first item read. Page 2010 has no node but stays in the profile.
    ASSERT_EQ(b.FAnalyseReportPages.size(), 1u);
    EXPECT_EQ(b.FAnalyseReportPages.at(0), (TReportPageItem{true, 0, 25}));
    EXPECT_EQ(a.FAnalyseReportPages.size(), 0u);
    EXPECT_EQ(a.FURLReportPages.at(upExtendedLinkListSourceCode), (TReportPageItem{false, 2010, -2}));
    EXPECT_EQ(a.FURLReportPages.at(upReferringURLs).ViewItemLimit, 50);
    ASSERT_EQ(b.FTemplateVariables.size(), 1);
    EXPECT_EQ(b.FTemplateVariables.find("|ANALYSEURL|")->ItemValue, "https://example.org/");
}

// A small hostile file: a template count and page and line counts of a million, and
// 20,000 filler sections. Only what the file holds is read, in time linear in its size.
TEST_F(StoreFixture, CountsAreNeverTrustedBeyondWhatTheFileHolds)
{
    QByteArray text = "[Identifier]\r\nApplication=Ovelmark\r\nVendor=Tenvoric\r\nFileType=ReportTemplateList\r\n"
                      "[ReportTemplates]\r\nReportTemplateCount=1000000\r\n";
    for (int i = 0; i < 10; ++i) {
        const QByteArray n = QByteArray::number(i * 1000);
        text += "[ReportTemplate" + n + "]\r\nTemplateID=" + QByteArray::number(100 + i) + "\r\nTemplateName=T" + n +
                "\r\nCoverSheetDisclaimerCount=1000000\r\nCoverSheetDisclaimerLine0=one\r\n"
                "CoverSheetDisclaimerLine999999=last\r\nIntroPageTextCount=1000000\r\n"
                "[ReportTemplate" + n + "AnalyseReportPages]\r\nAnalyseReportPageCount=1000000\r\n"
                "[ReportTemplate" + n + "AnalyseReportPage3]\r\nViewItemNumber=7\r\n"
                "[ReportTemplate" + n + "TemplateVariables]\r\nTemplateVariablesCount=1000000\r\n";
    }
    for (int i = 0; i < 20000; ++i)
        text += "[Filler" + QByteArray::number(i) + "]\r\nX=1\r\n";
    const QString file = dir.filePath(QStringLiteral("hostile.adf"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    auto s = store(file);
    s->Load();
    ASSERT_EQ(s->count(), 10);
    for (int i = 0; i < 10; ++i) {
        const TReportProfile &p = *s->at(i);
        EXPECT_EQ(p.FCoverSheetDisclaimer, QStringList({"one", "last"}));
        EXPECT_TRUE(p.FIntroPageText.isEmpty());
        ASSERT_EQ(p.FAnalyseReportPages.size(), 1u);
        EXPECT_EQ(p.FAnalyseReportPages.begin()->second.ViewItemNumber, 7);
        EXPECT_EQ(p.FTemplateVariables.size(), 0);
    }
    EXPECT_TRUE(s->LoadCuts.empty());
}

TEST_F(StoreFixture, RepeatedNamesAndASectionWithoutIdentity)
{
    auto s = store(copyOf("case.adf"));
    s->Load();
    ASSERT_EQ(s->count(), 2);
    // The section without an identity comes first by its empty name and keeps every
    // default of a new profile, whatever else the section holds.
    const TReportProfile &none = *s->at(0);
    EXPECT_EQ(none.FTemplateID, -1);
    EXPECT_EQ(none.FTemplateName, "");
    EXPECT_DOUBLE_EQ(none.FTopMargin, 0);
    EXPECT_EQ(none.FTableHeaderColor, 0xFFFFFF);
    EXPECT_EQ(none.FTableHeaderBackgroundColor, 0x434343);
    // Of two names that differ only in case the first read is kept.
    EXPECT_EQ(s->at(1)->FTemplateName, "Kunde");
    EXPECT_EQ(s->at(1)->FTemplateID, 1);
    EXPECT_EQ(s->findByName("kUNDE"), s->at(1));
}

TEST_F(StoreFixture, LegacyEightBitFileWithDecimalCommas)
{
    auto s = store(copyOf("legacy.adf"));
    s->Load();
    ASSERT_EQ(s->count(), 1);
    EXPECT_EQ(s->at(0)->FTemplateName, QString::fromUtf8("M\xC3\xBCller & S\xC3\xB6hne"));
    EXPECT_EQ(s->at(0)->FCustomerPostalCity, QString::fromUtf8("12345 K\xC3\xB6ln"));
    EXPECT_DOUBLE_EQ(s->at(0)->FTemplateCreationDate, 45123.25);
    EXPECT_DOUBLE_EQ(s->at(0)->FLeftMargin, 2.5);
}

TEST_F(StoreFixture, InvalidFilesAndMissingFile)
{
    auto s = store(copyOf("gaps.adf"));
    s->Load();
    ASSERT_EQ(s->count(), 2);

    // Another kind of file: the error, and the profiles in memory stay.
    s->FReportProfilesFile = copyOf("wrongtype.adf");
    s->Load();
    EXPECT_EQ(errors, QStringList{txtThereIsNoValidFileIncludingTheReportTemp()});
    EXPECT_EQ(s->count(), 2);

    // No count: the error, and no profiles.
    s->FReportProfilesFile = copyOf("nocount.adf");
    s->Load();
    EXPECT_EQ(errors.size(), 2);
    EXPECT_EQ(s->count(), 0);

    // No file: no error, nothing changes; every load posts the change message.
    s->FReportProfilesFile = dir.filePath("missing.adf");
    s->Load();
    EXPECT_EQ(errors.size(), 2);
    EXPECT_EQ(postedMessages(), 4);
}

TEST_F(StoreFixture, LoadSaveLoadIsEqualAndColoursAreWrittenByName)
{
    auto first = store(copyOf("gaps.adf"));
    first->Load();
    for (const char *name : {"case.adf", "legacy.adf"}) {
        auto more = store(copyOf(name));
        more->Load();
        // (A profile without identity is written back as one and loads as a new
        // profile would, with a new creation date: it is left out here.)
        for (int i = 0; i < more->count(); ++i)
            if (more->at(i)->FTemplateID != -1)
                first->add(std::make_unique<TReportProfile>(*more->at(i)));
    }
    ASSERT_EQ(first->count(), 4);
    const QString out = dir.filePath("out.adf");
    first->FReportProfilesFile = out;
    ASSERT_TRUE(first->SaveNow());

    auto second = store(out);
    second->Load();
    ASSERT_EQ(second->count(), first->count());
    for (int i = 0; i < first->count(); ++i)
        EXPECT_TRUE(*first->at(i) == *second->at(i)) << i;

    const IniFile ini = IniFile::load(out);
    EXPECT_EQ(ini.readString("Identifier", "FileType", ""), "ReportTemplateList");
    EXPECT_EQ(ini.readString("Identifier", "Vendor", ""), "Tenvoric");
    EXPECT_EQ(ini.readString("ReportTemplate0", "HeaderBackGroundColor", ""), "clWhite");
    EXPECT_EQ(ini.readString("ReportTemplate0", "FooterTextColor", ""), "clBlack");
    EXPECT_EQ(ini.readString("ReportTemplate0", "TableGridColor", ""), "clBtnFace");
    EXPECT_EQ(ini.readString("ReportTemplate0", "TableOddRowTextColor", ""), "$00434343");
    EXPECT_EQ(ini.readString("ReportTemplate0", "BottomLineInHeaderColor", ""), "$000072FF");
    EXPECT_EQ(ini.readString("ReportTemplate0", "TemplateCreationDate", ""), "45123.5");

    // An empty store is written with a count of 0 and read back without an error.
    second->clear();
    ASSERT_TRUE(second->SaveNow());
    auto third = store(out);
    third->Load();
    EXPECT_EQ(third->count(), 0);
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(IniFile::load(out).readString("ReportTemplates", "ReportTemplateCount", ""), "0");
}

TEST_F(StoreFixture, SaveOnlyWhenChangedAndKeepOneBackup)
{
    const QString file = copyOf("legacy.adf");
    const QByteArray original = test::readFile(file);
    auto s = store(file);
    s->Load();

    EXPECT_TRUE(s->Save());   // nothing changed: nothing written
    EXPECT_EQ(test::readFile(file), original);
    EXPECT_FALSE(QFile::exists(dir.filePath("legacy.bak")));

    ApplicationSettings->ReportProfilesChanged = true;
    ASSERT_TRUE(s->Save());
    const QByteArray firstSave = test::readFile(file);
    EXPECT_EQ(test::readFile(dir.filePath("legacy.bak")), original);

    s->at(0)->FTemplateDescription = "changed";
    ASSERT_TRUE(s->Save());
    EXPECT_EQ(test::readFile(dir.filePath("legacy.bak")), firstSave);
    EXPECT_TRUE(test::readFile(file).contains("TemplateDescription=changed"));
    EXPECT_EQ(QDir(dir.path()).entryList({"legacy*"}, QDir::Files), QStringList({"legacy.adf", "legacy.bak"}));
}

TEST_F(StoreFixture, AFailedWriteLeavesTheOldFile)
{
    const QString file = copyOf("gaps.adf");
    auto s = store(file);
    s->Load();
    ApplicationSettings->ReportProfilesChanged = true;
    ASSERT_TRUE(s->Save());
    const QByteArray before = test::readFile(file);
    const QByteArray bakBefore = test::readFile(dir.filePath("gaps.bak"));

    s->at(0)->FCoverSheetDisclaimer = QStringList(200, QString(100, QChar('x')));
    bool saved = true;
    test::withFileSizeLimit(4096, [&] { saved = s->Save(); });   // the disk is full

    EXPECT_FALSE(saved);
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(test::readFile(file), before);
    EXPECT_EQ(test::readFile(dir.filePath("gaps.bak")), bakBefore);
}

// A profile file that is there but cannot be read (a folder in its place, a file
// without read right) does not stop the program: the reason is shown, the profiles in
// memory stay, and nothing writes over the file until a later load reads it.
TEST_F(StoreFixture, AnUnreadableFileIsToldAndNeverWrittenOver)
{
    auto s = store(copyOf("gaps.adf"));
    s->Load();
    ASSERT_EQ(s->count(), 2);
    ApplicationSettings->ReportProfilesChanged = true;

    const QString folder = dir.filePath("reporttemplates.adf");
    ASSERT_TRUE(QDir().mkpath(folder + "/inside"));
    s->FReportProfilesFile = folder;
    s->Load();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QDir::toNativeSeparators(folder))) << errors[0].toStdString();
    EXPECT_TRUE(s->fileUnreadable());
    EXPECT_EQ(s->count(), 2);
    EXPECT_EQ(postedMessages(), 2);
    EXPECT_FALSE(s->Save());
    EXPECT_FALSE(s->SaveNow());
    EXPECT_EQ(errors.size(), 3);
    EXPECT_TRUE(QFileInfo(folder + "/inside").isDir());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("reporttemplates.bak")));

    // A file without read right, where the rights are enforced (not for root).
    const QString locked = copyOf("legacy.adf");
    const QByteArray content = test::readFile(locked);
    QFile(locked).setPermissions(QFile::WriteOwner);
    if (!QFile(locked).open(QIODevice::ReadOnly)) {
        s->FReportProfilesFile = locked;
        s->Load();
        EXPECT_EQ(errors.size(), 4);
        EXPECT_FALSE(s->SaveNow());
        QFile(locked).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        EXPECT_EQ(test::readFile(locked), content);
        EXPECT_FALSE(QFileInfo::exists(dir.filePath("legacy.bak")));
    }
    QFile(locked).setPermissions(QFile::ReadOwner | QFile::WriteOwner);

    // Once the file reads again, it is the store's file as before.
    const QString good = copyOf("legacy.adf");
    s->FReportProfilesFile = good;
    s->Load();
    EXPECT_FALSE(s->fileUnreadable());
    EXPECT_EQ(s->count(), 1);
    EXPECT_TRUE(s->SaveNow());
}

TEST_F(StoreFixture, NewIdentitiesAreUniqueAndSnapshotsAreCopies)
{
    auto s = store(copyOf("gaps.adf"));
    s->Load();
    EXPECT_EQ(s->uniqueTemplateID(101500), 101501);
    EXPECT_EQ(s->uniqueTemplateID(7), 7);

    auto p = std::make_unique<TReportProfile>(QDateTime(QDate(2026, 12, 17), QTime(10, 15, 0)));
    EXPECT_EQ(p->FTemplateID, 101500);
    p->FTemplateName = "BETA";
    EXPECT_EQ(s->add(std::move(p)), nullptr);   // the name is taken
    EXPECT_EQ(s->count(), 2);

    std::optional<TReportProfile> copy = s->snapshot(101500);
    ASSERT_TRUE(copy);
    s->at(0)->FHeaderPositionText[1] = "changed";
    EXPECT_EQ(copy->FHeaderPositionText[1], "|DATE|");

    const report::ProfileDecoration d = decorationOf(*copy);
    EXPECT_EQ(d.FHeaderTextColor, 0x800000u);
    EXPECT_EQ(d.FHeaderPositionText[1], "|DATE|");
    EXPECT_TRUE(d.FUseHeaderLogo);
    EXPECT_FALSE(s->snapshot(424242));
}


// The three catalogues: node counts, nesting, limit columns, and a title for every node
// in both languages.
TEST(ReportPageCatalogue, TreesAndTitles)
{
    const auto analysis = AnalysisReportPageNodes();
    ASSERT_EQ(analysis.size(), 186u);
    QList<int> roots, parents, noLimit;
    for (size_t i = 0; i < analysis.size(); ++i) {
        const ReportPageNode &n = analysis[i];
        if (n.level == 1)
            roots << n.id;
        if (i + 1 < analysis.size() && analysis[i + 1].level == n.level + 1)
            parents << n.id;
        if (i > 0) {
            EXPECT_LE(n.level, analysis[i - 1].level + 1) << n.id;
        }
        if (!n.hasLimit)
            noLimit << n.id;
        EXPECT_TRUE(n.hasCheckBox);
    }
    EXPECT_EQ(roots, QList<int>({1, 125, 0, 3, 2, 191, 200, 51, 100, 111, 108, 47, 103}));
    EXPECT_EQ(parents.size(), 26);
    for (int id : {1, 47, 105, 106, 107, 185, 186, 149})
        EXPECT_TRUE(noLimit.contains(id)) << id;
    EXPECT_EQ(noLimit.size(), 26 + 8);   // the parents and those eight

    const auto appendix = AnalysisReportAppendixNodes();
    ASSERT_EQ(appendix.size(), 16u);
    EXPECT_FALSE(appendix[0].hasCheckBox);
    EXPECT_FALSE(appendix[7].hasCheckBox);
    EXPECT_EQ(appendix[7].id, apMIMETypesGroup);
    const auto url = URLReportPageNodes();
    ASSERT_EQ(url.size(), 23u);
    EXPECT_EQ(FindReportPageNode(upExtendedLinkListSourceCode), nullptr);
    EXPECT_TRUE(ReportPageNodes(1).empty());

    ApplyGermanTexts();
    EXPECT_EQ(GetNodeTitle(11), QString::fromUtf8("URL's mit 'ROBOTS' Tag 'noarchive'"));
    ApplyEnglishTexts();
    EXPECT_EQ(GetNodeTitle(1), "Summary/Overview");
    EXPECT_EQ(GetNodeTitle(11), "URL's with 'ROBOTS' tag 'noarchive'");
    EXPECT_EQ(GetNodeTitle(96), "with 'H' tag's");
    EXPECT_EQ(GetNodeTitle(3), "HTTP Status code (Summary)");
    EXPECT_EQ(GetNodeTitle(apHTTPStatusCodesGroup), "HTTP Status Codes");
    EXPECT_EQ(GetNodeTitle(apMIMETypesGroup), "MIME Types");
    EXPECT_EQ(GetNodeTitle(4242), "");
    for (TLanguageID language : {lIdGerman, lIdEnglish}) {
        ApplyLanguageTexts(language);
        for (auto nodes : {analysis, appendix, url}) {
            for (const ReportPageNode &n : nodes) {
                EXPECT_FALSE(GetNodeTitle(n.id).trimmed().isEmpty()) << n.id;
            }
        }
    }
}

TEST(ReportPageCatalogue, LimitTexts)
{
    ApplyEnglishTexts();
    struct Case { const char *text; bool ok; int limit; };
    const Case cases[] = {
        {"", true, -2}, {"  ", true, -2}, {"\xE2\x88\x9E", true, -1}, {"50", true, 50}, {" 75 ", true, 75},
        {"0", true, 0}, {"-1", false, -2}, {"+5", false, -2}, {"1.5", false, -2}, {"abc", false, -2},
        {"12x", false, -2}, {"99999999999", false, -2},
    };
    for (const Case &c : cases) {
        bool ok = !c.ok;
        EXPECT_EQ(ParsePageLimit(QString::fromUtf8(c.text), &ok), c.limit) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
    EXPECT_EQ(PageLimitText(-2), "");
    EXPECT_EQ(PageLimitText(-1), QString::fromUtf8("\xE2\x88\x9E"));
    EXPECT_EQ(PageLimitText(50), "50");
    EXPECT_EQ(PageLimitChoices().size(), 19);
    EXPECT_EQ(PageLimitChoices().first(), PageLimitText(-1));
}

} // namespace
} // namespace ovl
