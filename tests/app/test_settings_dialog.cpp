// The settings dialog offscreen over a real settings file in a temporary home.
#include "texts/texts.h"
#include "app/settings_dialog/frm_settings.h"
#include "app/settings_dialog/page_tables.h"
#include "settings/app_settings.h"
#include "settings/global_routines.h"
#include "settings/secret_store.h"
#include "support/temp_home.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLayout>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QApplication>
#include <QKeyEvent>
#include <QTemporaryFile>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <set>

using namespace ovl;
using namespace ovl::settings_dialog;

namespace {

// Each test gets its own temporary home, so the dialog starts without a settings file unless a
// test writes one. The fixture owns the settings object the dialog reads and writes through the
// global ApplicationSettings. The two lists collect what the dialog reports through its callbacks,
// so no test shows a message box or opens a browser.
struct DialogFixture : ::testing::Test
{
    test::TempHome home;
    // The same store goes to every settings object the fixture makes, including the one from
    // reread(). Because of this, passwords the dialog wrote are found again; a fresh store would
    // read them back empty.
    std::shared_ptr<MemorySecretStore> store = std::make_shared<MemorySecretStore>();
    std::unique_ptr<TApplicationSettingsObject> settings;
    QStringList messages; // what the dialog told the user
    QStringList opened;   // the addresses it opened

    void SetUp() override
    {
        // Loading over an empty home gives the built-in values, which the first-start test
        // compares against. English is forced so the tests can compare texts with English
        // literals.
        settings = std::make_unique<TApplicationSettingsObject>(asmOvelmark, store);
        settings->LoadSettings();
        settings->FCurrentLanguageID = lIdEnglish;
        // ApplicationSettings is a plain pointer into the unique_ptr. TearDown resets it so that
        // no later test reaches a destroyed object.
        ApplicationSettings = settings.get();
    }
    void TearDown() override { ApplicationSettings = nullptr; }

    // A fresh object that reads what the dialog had written.
    std::unique_ptr<TApplicationSettingsObject> reread()
    {
        // A separate object loaded from the file on disk. A value shows up here only if OK or a
        // save actually wrote it, not merely if it was taken over in memory.
        auto again = std::make_unique<TApplicationSettingsObject>(asmOvelmark, store);
        again->LoadSettings();
        return again;
    }

    // The callbacks are installed before LoadSettings, so anything the dialog reports while
    // loading is caught; one test checks that loading reports nothing. The mode is set after
    // loading and before show, and it decides the first page.
    std::unique_ptr<TfrmSettings> open(TSettingsMode mode = smAnalyser)
    {
        auto d = std::make_unique<TfrmSettings>();
        d->showInformation = [this](const QString &text) { messages << text; };
        d->openURL = [this](const QString &address) { opened << address; };
        d->LoadSettings();
        d->SetSettingsMode(mode);
        d->show();
        return d;
    }
};

// Builds a distinct, repeatable input for a field from the running counter n. Passwords end in
// "-secret" so the test can search the written file for them.
QString textOf(const Field &f, int n)
{
    if (f.kind == Kind::Password)
        return QStringLiteral("pw-%1-secret").arg(n);
    // A one-character field cycles through its allowed characters. For example, with three
    // typeable characters and n = 4, 4 % 3 = 1 picks the second one.
    if (f.maxTyped == 1)
        return f.typeable.mid(n % f.typeable.size(), 1);
    // Numbers for the edits that take digits or a whole number.
    const QString number = QString::number(10 + n % 80);
    // A field that only takes listed characters gets the number, and so does one whose check
    // returns no error text for it. Any other field falls through to an address.
    if (!f.typeable.isEmpty() || (f.check && f.check(number).isEmpty()))
        return number;
    // Passes every other check of the edits (addresses and user agents).
    return QStringLiteral("https://h%1.example/x").arg(n);
}

// Changes the control of field f as a user would and returns what the settings field
// must hold afterwards (as an int, or as text in *text).
int changeAsUser(QWidget *ctl, const Field &f, const T &before, int n, QString *text)
{
    switch (f.kind) {
    case Kind::Check: {
        auto *cb = static_cast<QCheckBox *>(ctl);
        // A disabled or hidden box cannot take a mouse click, so it is toggled directly. A visible
        // one is clicked near its left edge, halfway down.
        if (!cb->isEnabled() || !cb->isVisible())
            cb->setChecked(!cb->isChecked());
        else
            QTest::mouseClick(cb, Qt::LeftButton, {}, QPoint(5, cb->height() / 2));
        // The expected value is the inverse of the stored one: any non-zero stored value expects
        // 0. The caller may replace this after the page's own rules have run.
        return f.getInt(before) ? 0 : 1;
    }
    case Kind::Option: {
        // Choosing an option clears its neighbours; each ends up as shown.
        static_cast<QRadioButton *>(ctl)->click();
        // Placeholder only; the caller overwrites it with what the page shows once all of the
        // page's fields are changed.
        return -1;
    }
    case Kind::Button:
        // A button stores nothing; the final comparison skips it.
        return -1;
    case Kind::Spin: {
        // One more than stored: inside the ranges the settings file holds values to.
        auto *sb = static_cast<QSpinBox *>(ctl);
        // Stored plus one is expected back unchanged. This relies on that value lying inside the
        // spin box's range, since QSpinBox clamps whatever falls outside it.
        sb->setValue(f.getInt(before) + 1);
        return f.getInt(before) + 1;
    }
    case Kind::Edit:
    case Kind::Password: {
        auto *ed = static_cast<QLineEdit *>(ctl);
        // Enabling first lets key clicks reach an edit that a page rule disabled, such as a proxy
        // field while its switch is off. Clearing makes the typed text replace the old value
        // rather than add to it.
        ed->setEnabled(true);
        ed->clear();
        QTest::keyClicks(ed, textOf(f, n));
        *text = textOf(f, n);
        return 0;
    }
    case Kind::Combo: {
        auto *cb = static_cast<QComboBox *>(ctl);
        // Moves to the next entry and wraps after the last one; for example, stored 4 with 5
        // entries gives 0. The larger of the two item lists is used because a combo is filled from
        // one of them.
        const int pos = (f.getInt(before) + 1) % std::max(static_cast<int>(f.items.size()),
                                                           static_cast<int>(f.literalItems.size()));
        cb->setCurrentIndex(pos);
        return pos;
    }
    case Kind::Radio: {
        // Finds the button whose value equals the stored one (or, without values, whose index
        // does) and picks the next one. For example, with values {0, 2, 5} and 2 stored, k = 1,
        // pos = 2, and 5 is expected. If no value matches, the first button is chosen.
        auto *group = ctl->findChild<QButtonGroup *>();
        const int count = static_cast<int>(f.items.size());
        int pos = 0;
        for (int k = 0; k < count; ++k)
            if ((f.values.empty() ? k : f.values[static_cast<size_t>(k)]) == f.getInt(before))
                pos = (k + 1) % count;
        group->button(pos)->click();
        return f.values.empty() ? pos : f.values[static_cast<size_t>(pos)];
    }
    case Kind::List: {
        // Adds one entry through the insert edit and the add button. The later check compares only
        // the last entry of the list.
        auto *edit = ctl->findChild<QLineEdit *>(QStringLiteral("edInsertLine"));
        QTest::keyClicks(edit, textOf(f, n));
        ctl->findChild<QPushButton *>(QStringLiteral("btnAddEntry"))->click();
        *text = textOf(f, n);
        return 0;
    }
    case Kind::Info:
        break;
    }
    return 0;
}

// The tree node that shows the page of the given name.
QString nodeOf(const char *page)
{
    // Maps a page name to its tree node name. An unknown page gives an empty name, which makes
    // ShowNode fail.
    for (const NodeSpec &n : settingsNodes())
        if (QLatin1String(n.page) == QLatin1String(page))
            return QString::fromLatin1(n.name);
    return {};
}

// Every field of every page: changed through its control, taken over by OK, written to
// config.adf and read back by a new settings object. Secrets never reach the file.
TEST_F(DialogFixture, EveryFieldRoundTripsThroughTheSettingsFile)
{
    auto d = open();
    struct Expect
    {
        const Field *field;
        int value;
        QString text;
    };
    std::vector<Expect> expected;
    // One counter spans all pages, so no two fields receive the same input.
    int n = 0;
    for (const PageSpec &spec : settingsPages()) {
        SettingsPage *page = d->page(QString::fromLatin1(spec.name));
        ASSERT_NE(page, nullptr) << spec.name;
        // The page must be shown so that its controls are visible and take real clicks and key
        // presses.
        ASSERT_TRUE(d->ShowNode(nodeOf(spec.name))) << spec.name;
        for (size_t i = 0; i < spec.fields.size(); ++i) {
            const Field &f = spec.fields[i];
            if (f.kind == Kind::Info)
                continue;
            QString text;
            // The settings object is still unchanged at this point, because nothing is taken over
            // before OK; so it holds the values from before the edits.
            const int v = changeAsUser(page->control(static_cast<int>(i)), f, *settings, ++n, &text);
            expected.push_back({&f, v, text});
        }
        // Switches and options are saved as the page shows them after all its changes
        // (a page's rules may have moved some: the log groups, the exclusive options).
        for (Expect &e : expected)
            if (e.field->kind == Kind::Option || e.field->kind == Kind::Check)
                for (size_t i = 0; i < spec.fields.size(); ++i)
                    if (&spec.fields[i] == e.field)
                        e.value = page->isChecked(static_cast<int>(i)) ? 1 : 0;
    }
    // OK takes every page over and writes the file. A visible error label means one of the typed
    // values was refused, and its text is printed with the failure.
    QTest::mouseClick(d->btnOK, Qt::LeftButton);
    ASSERT_FALSE(d->lblError->isVisible()) << d->lblError->text().toStdString();
    EXPECT_EQ(d->result(), QDialog::Accepted);

    const auto again = reread();
    for (const Expect &e : expected) {
        const Field &f = *e.field;
        // The caption names the field in a failure message. A field without a caption is reported
        // under txtSettings.
        const std::string what = texts::idName(f.caption == kNoText ? TextId::txtSettings : f.caption);
        switch (f.kind) {
        case Kind::Edit:
        case Kind::Password:
            EXPECT_EQ(f.getText(*again), e.text) << what;
            break;
        case Kind::List:
            // value() returns an empty string for an empty list, so a list that lost its entry
            // fails the comparison instead of reading out of range.
            EXPECT_EQ(f.getList(*again).value(f.getList(*again).size() - 1), e.text) << what;
            break;
        case Kind::Button:
            break;
        default:
            EXPECT_EQ(f.getInt(*again), e.value) << what;
            break;
        }
    }
    // The passwords typed end in "-secret". The file must not hold them, but the shared store must
    // hold the proxy one.
    const QByteArray bytes = test::readFile(settings->SettingsFileName);
    EXPECT_FALSE(bytes.contains("-secret")) << "a secret reached config.adf";
    EXPECT_TRUE(store->read(QStringLiteral("ProxyUserPassword")).value_or(QString()).endsWith("-secret"));
}

TEST_F(DialogFixture, ApplyTakesOverWithoutWritingAndCancelUndoesNothing)
{
    // Neither Apply nor Cancel may write the file, so its bytes are compared before and after.
    const QByteArray fileBefore = test::readFile(settings->SettingsFileName);
    auto d = open();
    // Apply starts disabled. Any edit of a control that enables Apply turns it on, and taking the
    // values over turns it off again.
    EXPECT_FALSE(d->btnApply->isEnabled());
    ASSERT_TRUE(d->ShowNode(QStringLiteral("ThreadingNode")));
    auto *threads = static_cast<QSpinBox *>(d->page("pThreading")->control(0));
    threads->setValue(42);
    EXPECT_TRUE(d->btnApply->isEnabled());
    QTest::mouseClick(d->btnApply, Qt::LeftButton);
    EXPECT_FALSE(d->btnApply->isEnabled());
    EXPECT_EQ(settings->FNumberOfThreads, 42);
    QTest::mouseClick(d->btnCancel, Qt::LeftButton);
    // Cancel leaves the values that Apply already took over in place.
    EXPECT_EQ(settings->FNumberOfThreads, 42);
    EXPECT_EQ(test::readFile(settings->SettingsFileName), fileBefore);
}

TEST_F(DialogFixture, SpinEditsKeepValuesOutsideTheirDeclaredRange)
{
    // Both values lie outside the spin boxes' ranges, and a save without edits must keep them as
    // they are.
    settings->FMaxURLsToAnalyse = 0; // below the declared 1: "no limit"
    settings->FHTTPConnectionRedirections = 99;
    auto d = open();
    d->SaveSettings();
    EXPECT_EQ(settings->FMaxURLsToAnalyse, 0);
    EXPECT_EQ(settings->FHTTPConnectionRedirections, 99);
    // Control 6 of the connection page is the redirections spin box.
    auto *redirections = static_cast<QSpinBox *>(d->page("pHTTPConnection")->control(6));
    redirections->clear(); // an empty spin edit is saved as 0
    d->SaveSettings();
    EXPECT_EQ(settings->FHTTPConnectionRedirections, 0);
}

TEST_F(DialogFixture, DefaultsActOnThePageShownOnly)
{
    settings->FMaxURLsToAnalyse = 500;
    settings->FMaxURLLevel = 7;
    settings->FDetectH1toH6Tags = false;
    settings->FAnalyseOnlyFirstURL = true;
    settings->FNumberOfThreads = 33;
    auto d = open();
    // Control 1 is unticked and the threads spin box is set before Defaults runs, so the test can
    // tell which edits Defaults reverts.
    SettingsPage *scope = d->page("pProjectAnalyseNode");
    // A user's edits of two switches that come from the settings object.
    static_cast<QCheckBox *>(scope->control(1))->setChecked(false);
    static_cast<QSpinBox *>(d->page("pThreading")->control(0))->setValue(9);

    ASSERT_TRUE(d->ShowNode(QStringLiteral("ProjectAnalyseNode")));
    // Defaults works only on the page shown. The results below show it sets some fields to
    // built-in values, puts the edited switch back to its stored value and leaves another page's
    // edit alone.
    QTest::mouseClick(d->btnDefaults, Qt::LeftButton);
    // Defaults counts as a change, so Apply becomes available.
    EXPECT_TRUE(d->btnApply->isEnabled());
    d->SaveSettings();
    EXPECT_EQ(settings->FMaxURLsToAnalyse, 0);
    EXPECT_EQ(settings->FMaxURLLevel, 7);             // unchanged by Defaults
    EXPECT_TRUE(settings->FDetectH1toH6Tags);         // ticked by Defaults
    EXPECT_TRUE(settings->FAnalyseOnlyFirstURL);      // back to the stored value
    EXPECT_EQ(settings->FNumberOfThreads, 9);         // another page: left alone

    // The user agent page: the list back to the eleven, the current agent stays.
    ASSERT_TRUE(d->ShowNode(QStringLiteral("UserAgentNode")));
    auto *agent = static_cast<QLineEdit *>(d->page("pUserAgent")->control(0));
    agent->setText(QStringLiteral("mine"));
    auto *list = d->page("pUserAgent")->control(1)->findChild<QListWidget *>();
    list->addItem(QStringLiteral("extra"));
    QTest::mouseClick(d->btnDefaults, Qt::LeftButton);
    // Defaults refills the agent list with its eleven built-in entries, dropping the added one;
    // the agent edit keeps the user's text.
    EXPECT_EQ(list->count(), 11);
    EXPECT_EQ(agent->text(), QStringLiteral("mine"));

    // The update cycle goes to "on start-up" whatever is stored.
    settings->FUpdateIntervall = uiMonthly;
    ASSERT_TRUE(d->ShowNode(QStringLiteral("UpdateNode")));
    QTest::mouseClick(d->btnDefaults, Qt::LeftButton);
    d->SaveSettings();
    EXPECT_EQ(settings->FUpdateIntervall, uiStartUp);
}

TEST_F(DialogFixture, ProxyFieldsFollowTheSwitch)
{
    settings->FUseProxySettings = false;
    settings->FProxyServer = QStringLiteral("proxy.local");
    auto d = open();
    SettingsPage *proxy = d->page("pProxySettings");
    // The proxy fields load disabled because the switch was stored off.
    EXPECT_FALSE(proxy->control(1)->isEnabled());
    ASSERT_TRUE(d->ShowNode(QStringLiteral("ProxySettingsNode")));
    auto *sw = static_cast<QCheckBox *>(proxy->control(0));
    // Clicking the switch enables the dependent field and marks the dialog changed.
    QTest::mouseClick(sw, Qt::LeftButton, {}, QPoint(5, sw->height() / 2));
    EXPECT_TRUE(proxy->control(1)->isEnabled());
    EXPECT_TRUE(d->btnApply->isEnabled());
    d->SaveSettings();
    // The snapshot has to reflect the save, and the server loaded from the settings survives
    // unchanged.
    EXPECT_TRUE(settings->proxySnapshot().UseProxySettings); // what the crawl threads read
    EXPECT_EQ(settings->proxySnapshot().ProxyServer, QStringLiteral("proxy.local"));
}

TEST_F(DialogFixture, ARefusedUserAgentOrAddressShowsItsPageAndWritesNothing)
{
    const QByteArray fileBefore = test::readFile(settings->SettingsFileName);
    // Each case gets a fresh dialog, so an error left over from one case cannot hide the next. The
    // cases are a line break and a tab in the user agent, and an update address with a scheme
    // other than http or https.
    const struct
    {
        const char *node, *page;
        int field;
        QString text;
    } cases[] = {
        {"UserAgentNode", "pUserAgent", 0, QStringLiteral("Agent\r\nX-Injected: 1")},
        {"UserAgentNode", "pUserAgent", 0, QStringLiteral("Agent\tTab")},
        {"UpdateNode", "pUpdates", 4, QStringLiteral("ftp://updates.example")},
    };
    for (const auto &c : cases) {
        auto d = open(smAnalyser);
        static_cast<QLineEdit *>(d->page(c.page)->control(c.field))->setText(c.text);
        QTest::mouseClick(d->btnOK, Qt::LeftButton);
        // A refused value keeps the dialog open and jumps to the page that holds it, even though
        // another page was shown. The file stays byte for byte as before, and the settings object
        // never receives the text.
        EXPECT_NE(d->result(), QDialog::Accepted) << c.node;
        EXPECT_EQ(d->currentPage(), d->page(c.page)) << c.node;
        EXPECT_TRUE(d->lblError->isVisible()) << c.node;
        EXPECT_EQ(test::readFile(settings->SettingsFileName), fileBefore) << c.node;
        EXPECT_NE(settings->FCurrentUserAgent, c.text);
    }
}

TEST_F(DialogFixture, ModesChooseTheFirstPage)
{
    {
        // The mode picks the first page. Sitemap and report printing open the nothing-selected
        // page, with different images and title states. Table printing opens the table print page.
        // Application mode titles the nothing-selected page "Application".
        auto d = open(smSitemap);
        EXPECT_EQ(d->currentPage()->objectName(), QStringLiteral("pNothingSelected"));
        EXPECT_EQ(d->lblNothingTitle->text(), QStringLiteral("Analysis"));
        EXPECT_TRUE(d->imgApplication->isVisible());
    }
    {
        auto d = open(smPrintTable);
        EXPECT_EQ(d->currentPage()->objectName(), QStringLiteral("pTablePrint"));
        EXPECT_EQ(d->currentPage()->findChild<QLabel *>("title")->text(), QStringLiteral("Table"));
    }
    {
        auto d = open(smPrintReport);
        EXPECT_EQ(d->currentPage()->objectName(), QStringLiteral("pNothingSelected"));
        EXPECT_FALSE(d->lblNothingTitle->isVisible());
        EXPECT_TRUE(d->imgSettings->isVisible());
    }
    auto d = open(smApplication);
    EXPECT_EQ(d->lblNothingTitle->text(), QStringLiteral("Application"));
    // The window title is the translated word after a leading space.
    EXPECT_EQ(d->windowTitle(), QStringLiteral(" Settings"));
}

TEST_F(DialogFixture, ALanguageSwitchKeepsThePageAndTheValues)
{
    // Priority 5 is the sixth combo entry, shown as "Highest" in English. After the switch, the
    // index stays and only the text changes.
    settings->FThreadPriority = 5;
    auto d = open();
    ASSERT_TRUE(d->ShowNode(QStringLiteral("ThreadingNode")));
    auto *prio = static_cast<QComboBox *>(d->page("pThreading")->control(2));
    auto *threads = static_cast<QSpinBox *>(d->page("pThreading")->control(0));
    threads->setValue(77);
    EXPECT_EQ(prio->currentText(), QStringLiteral("Highest"));
    // The language button changes the global language at once and retranslates in place: the shown
    // page, the spin value and the combo index all survive.
    d->btnGerman->click();
    EXPECT_EQ(settings->FCurrentLanguageID, lIdGerman);
    EXPECT_EQ(d->currentPage(), d->page("pThreading"));
    EXPECT_EQ(prio->currentIndex(), 5);
    EXPECT_NE(prio->currentText(), QStringLiteral("Highest"));
    EXPECT_EQ(threads->value(), 77);
    EXPECT_EQ(d->node("ThreadingNode")->text(0), texts::textIn(lIdGerman, TextId::txtThreading));
    EXPECT_EQ(d->btnApply->text(), texts::textIn(lIdGerman, TextId::txtApply));
    // Every button of the bottom bar shows its whole caption ("Übernehmen").
    QCoreApplication::processEvents();
    // The layout is activated so that the widths are final before each button is compared with its
    // size hint, and with the floor of 75 pixels.
    d->layout()->activate();
    for (QPushButton *b : {d->btnOK, d->btnCancel, d->btnApply, d->btnDefaults}) {
        EXPECT_GE(b->width(), b->sizeHint().width()) << b->text().toStdString();
        EXPECT_GE(b->width(), 75);
    }
    // The Languages page keeps its own choice: OK stores it, not the button's.
    QTest::mouseClick(d->btnOK, Qt::LeftButton);
    // OK saves the language chosen on the Languages page, which still says English, so the
    // button's German is overwritten. ApplyEnglishTexts then restores the global texts for later
    // tests.
    EXPECT_EQ(settings->FCurrentLanguageID, lIdEnglish);
    ApplyEnglishTexts();
}

TEST_F(DialogFixture, AnOldFileWithoutServiceKeysKeepsTheDefaults)
{
    // A file written before the service addresses were settings.
    QByteArray bytes = test::readFile(settings->SettingsFileName);
    // Rewrites the file without the three service keys and leaves every other line as it was.
    QList<QByteArray> lines = bytes.split('\n');
    QByteArray old;
    for (const QByteArray &l : lines)
        if (!l.startsWith("GeoIpServiceURL=") && !l.startsWith("WhoisPort=") && !l.startsWith("MakerWebURL="))
            old += l + '\n';
    // Each kept line, including the empty piece after a final newline, gets a newline appended.
    // The chop removes the one extra newline so the file ends as it did before.
    old.chop(1);
    test::writeFile(settings->SettingsFileName, old);
    // With these keys absent, the fresh object holds the built-in values.
    const auto again = reread();
    EXPECT_EQ(again->GeoIpServiceURL, QStringLiteral("https://api.ipinfodb.com"));
    EXPECT_EQ(again->WhoisPort, 43);
    EXPECT_EQ(again->MakerWebURL, QStringLiteral("https://www.tenvoric.com"));
}

} // namespace

namespace {

TEST_F(DialogFixture, StorageAndSocialDefaultsReachTheSettingsAtOnce)
{
    // The analysis switches and the storage switch are stored off, so the test can see whether
    // Defaults turns them on.
    settings->PInterestAnalysis = settings->LinkedInAnalysis = settings->GPlusAnalysis = false;
    settings->FBAnalysis = false;
    settings->SocialMediaAnalysis = false;
    settings->SaveExtATagInfoInDB = false;
    auto d = open();
    ASSERT_TRUE(d->ShowNode(QStringLiteral("SocialMediaAnalysisNode")));
    QTest::mouseClick(d->btnDefaults, Qt::LeftButton);
    ASSERT_TRUE(d->ShowNode(QStringLiteral("AnalysisDepthNode")));
    QTest::mouseClick(d->btnDefaults, Qt::LeftButton);
    // Defaults writes straight into the settings object, so its values stay even though the dialog
    // is cancelled. The derived social switch is computed only on save, so it stays off.
    QTest::mouseClick(d->btnCancel, Qt::LeftButton);
    EXPECT_TRUE(settings->PInterestAnalysis && settings->LinkedInAnalysis && settings->GPlusAnalysis &&
                settings->FBAnalysis);
    EXPECT_FALSE(settings->SocialMediaAnalysis); // derived only when the dialog saves
    EXPECT_TRUE(settings->SaveExtATagInfoInDB);

    // The hidden Facebook switch counts toward the derived one.
    settings->FBAnalysis = true;
    auto again = open();
    SettingsPage *social = again->page("pSocialMediaAnalysis");
    // Unticks the three visible social switches. With the Facebook one still stored on, saving
    // derives the overall switch as on.
    for (int i = 1; i <= 3; ++i)
        static_cast<QCheckBox *>(social->control(i))->setChecked(false);
    again->SaveSettings();
    EXPECT_TRUE(settings->SocialMediaAnalysis);
}

// The updates page names the running program's version; a file without one is told in
// the language shown, also after a switch.
TEST_F(DialogFixture, TheUpdatesPageShowsTheProgramsVersionInTheLanguageShown)
{
    settings->FCurrentLanguageID = lIdGerman;
    auto d = open();
    // The label shows the running program's version text in the language set here.
    d->SetLanguage(lIdGerman);
    const auto *version = static_cast<QLabel *>(d->page("pUpdates")->control(3));
    EXPECT_EQ(version->text().toStdString(), ProgramVersionText().toStdString());

    QTemporaryFile other;
    ASSERT_TRUE(other.open());
    // A temporary file carries no version. Reloading the dialog re-reads RunningProgramFile, so
    // the label changes to the no-version text, and a language switch translates that text too.
    settings->RunningProgramFile = other.fileName();
    d->LoadSettings();
    EXPECT_EQ(version->text().toStdString(), texts::textIn(lIdGerman, TextId::txtNoVersionInformation).toStdString());
    d->btnEnglish->click();
    EXPECT_EQ(version->text().toStdString(), "no version information");
    ApplyEnglishTexts();
}

// What each detail table holds is written under its box, between it and the next box,
// in the language shown.
TEST_F(DialogFixture, EachStorageBoxHasItsDescriptionUnderIt)
{
    auto d = open();
    ASSERT_TRUE(d->ShowNode(QStringLiteral("AnalysisDepthNode")));
    SettingsPage *page = d->page("pAnalysisDepth");
    const PageSpec *spec = nullptr;
    for (const PageSpec &s : settingsPages())
        if (QLatin1String(s.name) == QLatin1String("pAnalysisDepth"))
            spec = &s;
    ASSERT_TRUE(spec);
    ASSERT_EQ(spec->fields.size(), 6u);
    // For each language, the layout is settled before positions are measured.
    for (TLanguageID lang : {lIdEnglish, lIdGerman}) {
        d->SetLanguage(lang);
        QCoreApplication::processEvents();
        page->layout()->activate();
        // Each of the six fields must have a visible label with its note. The label's top must be
        // at or below the bottom of the field's control, and above the top of the next control;
        // the last field has no next control.
        for (int i = 0; i < 6; ++i) {
            const QString note = texts::textIn(lang, spec->fields[static_cast<size_t>(i)].note);
            ASSERT_FALSE(note.isEmpty()) << i;
            const QLabel *shown = nullptr;
            for (const QLabel *l : page->findChildren<QLabel *>())
                if (l->text() == note)
                    shown = l;
            ASSERT_TRUE(shown) << note.toStdString();
            EXPECT_TRUE(shown->isVisible());
            const int top = shown->mapTo(page, QPoint(0, 0)).y();
            // Coordinates are mapped into the page, so controls inside nested boxes compare on one
            // scale.
            EXPECT_GE(top, page->control(i)->mapTo(page, QPoint(0, page->control(i)->height())).y());
            if (i < 5) {
                EXPECT_LT(top, page->control(i + 1)->mapTo(page, QPoint(0, 0)).y());
            }
        }
    }
    // The a tag's description names everything its table keeps.
    EXPECT_EQ(texts::textIn(lIdEnglish, spec->fields[1].note),
              QStringLiteral("The extended a tag information includes title, lang, hreflang, rel, target, href, type, "
                             "content and complete the source of the a tag."));
    ApplyEnglishTexts();
}

TEST_F(DialogFixture, LogSwitchesFollowTheirBoxes)
{
    // Log mode 0 disables the database box and its insert switch, even though both are stored on.
    settings->FLOGMode = 0;
    settings->UseLOGDatabase = true;
    settings->UseLOGDatabaseInsert = true;
    auto d = open();
    SettingsPage *log = d->page("pLOGOptions");
    // Box "database" sits after the connection box and its two switches.
    QWidget *database = log->control(4), *insert = log->control(5);
    EXPECT_FALSE(database->isEnabled());
    EXPECT_FALSE(insert->isEnabled());
    ASSERT_TRUE(d->ShowNode(QStringLiteral("LOGOptions")));
    auto *master = static_cast<QCheckBox *>(log->control(0));
    // Ticking the master switch enables them. Saving stores mode 1 and keeps the insert switch's
    // stored value.
    QTest::mouseClick(master, Qt::LeftButton, {}, QPoint(5, master->height() / 2));
    EXPECT_TRUE(database->isEnabled());
    EXPECT_TRUE(insert->isEnabled());
    d->SaveSettings();
    EXPECT_EQ(settings->FLOGMode, 1);
    EXPECT_TRUE(settings->UseLOGDatabaseInsert);
    // Defaults clears every box and switch.
    QTest::mouseClick(d->btnDefaults, Qt::LeftButton);
    d->SaveSettings();
    EXPECT_EQ(settings->FLOGMode, 0);
    EXPECT_FALSE(settings->UseLOGDatabase);
    EXPECT_FALSE(settings->UseLOGDatabaseInsert);
}

} // namespace

namespace {

// The page of the given name, shown as the user would choose it in the tree.
SettingsPage *showPage(TfrmSettings &d, const char *page)
{
    // EXPECT rather than ASSERT, because a helper that returns a value cannot use ASSERT. A failed
    // ShowNode is recorded, and the page is still returned.
    EXPECT_TRUE(d.ShowNode(nodeOf(page))) << page;
    return d.page(QString::fromLatin1(page));
}

QCheckBox *checkAt(SettingsPage *p, int i)
{
    return static_cast<QCheckBox *>(p->control(i));
}

// Types text as key presses carrying the characters (also those without a key name).
void typeChars(QWidget *w, const QString &text)
{
    for (const QChar c : text) {
        // Key code 0 with the character as text delivers characters that have no Qt key name, such
        // as "€". sendEvent hands each press to the widget at once.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
    }
}

void clickBox(QAbstractButton *b)
{
    // Clicks 5 pixels from the left edge, halfway down, where the box's indicator sits.
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(5, b->height() / 2));
}

// The fixture starts without a settings file: the pages show what a first start holds.
TEST_F(DialogFixture, AFirstStartShowsTheBuiltInExportAndPrintValues)
{
    // With no settings file, each page shows the built-in values: landscape, four margins of 10,
    // column spacing 0, and the listed combo texts.
    auto d = open(smPrintTable);
    SettingsPage *page = d->page("pTablePagePrintSettings");
    EXPECT_EQ(static_cast<QComboBox *>(page->control(0))->currentText(), QStringLiteral("Landscape"));
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(static_cast<QSpinBox *>(page->control(i))->value(), 10) << i;
    EXPECT_EQ(static_cast<QSpinBox *>(page->control(5))->value(), 0); // column spacing
    EXPECT_EQ(static_cast<QComboBox *>(d->page("pTableGeneralPrintSettings")->control(0))->currentText(),
              QStringLiteral("always"));
    EXPECT_EQ(static_cast<QComboBox *>(d->page("pTableHeadeerFooterPrintSettings")->control(0))->currentText(),
              QStringLiteral("top right"));

    // Report PDF: only the four permissions ticked, JPEG quality 95.
    SettingsPage *pdf = d->page("pReportPDFExport");
    // The PDF page has 17 controls. Control 6 is the quality spin box at 95; of the rest, only
    // controls 7 to 10 are ticked.
    for (int i = 0; i < 17; ++i) {
        if (i == 6)
            EXPECT_EQ(static_cast<QSpinBox *>(pdf->control(i))->value(), 95);
        else
            EXPECT_EQ(checkAt(pdf, i)->isChecked(), i >= 7 && i <= 10) << i;
    }
    EXPECT_EQ(static_cast<QLineEdit *>(d->page("pReportImageExport")->control(9))->text(), QStringLiteral("90"));
    EXPECT_EQ(static_cast<QLineEdit *>(d->page("pReportCSVExport")->control(4))->text(), QStringLiteral(";"));
    SettingsPage *rtf = d->page("pReportRTFExport");
    EXPECT_EQ(static_cast<QComboBox *>(rtf->control(4))->currentText(), QStringLiteral("BMP"));
    EXPECT_EQ(static_cast<QComboBox *>(rtf->control(5))->currentText(), QStringLiteral("none"));
}

TEST_F(DialogFixture, ThePaperSizeListIsVerbatimInBothLanguages)
{
    // Stored index 60 is the last of the 61 sizes. The entries are identical in English and
    // German, including the tab characters inside some of them.
    settings->FPDFPageSizeFormat = 60;
    auto d = open();
    auto *sizes = static_cast<QComboBox *>(d->page("pPDFExportSettings")->control(4));
    for (TLanguageID lang : {lIdEnglish, lIdGerman}) {
        d->SetLanguage(lang);
        ASSERT_EQ(sizes->count(), 61);
        EXPECT_EQ(sizes->itemText(0), QStringLiteral("A0 (841mm x 1189mm)"));
        EXPECT_EQ(sizes->itemText(4), QStringLiteral("A4 (210mm x 297mm)"));
        EXPECT_EQ(sizes->itemText(19), QStringLiteral("B10\t(31mm x 44mm)"));
        EXPECT_EQ(sizes->itemText(34), QStringLiteral("Letter (ANSI A) (215.9mm x 279.4mm)"));
        EXPECT_EQ(sizes->itemText(44), QStringLiteral("Sheet and 1/3 cap\t(336mm x 588mm)"));
        EXPECT_EQ(sizes->itemText(48), QStringLiteral("Small medium (444mm x 558mm)"));
        EXPECT_EQ(sizes->itemText(60), QStringLiteral("Metric Royal Octavo (129mm x 198mm)"));
        EXPECT_EQ(sizes->currentIndex(), 60);
    }
    ApplyEnglishTexts();
}

// Every text the dialog shows: labels, buttons, group titles and list items.
QStringList shownTexts(const QWidget *dialog)
{
    // Check and radio buttons are QAbstractButtons too, so their captions are collected along with
    // push buttons.
    QStringList out{dialog->windowTitle()};
    for (const QLabel *l : dialog->findChildren<QLabel *>())
        out << l->text();
    for (const QAbstractButton *b : dialog->findChildren<QAbstractButton *>())
        out << b->text();
    for (const QGroupBox *g : dialog->findChildren<QGroupBox *>())
        out << g->title();
    for (const QComboBox *c : dialog->findChildren<QComboBox *>())
        for (int k = 0; k < c->count(); ++k)
            out << c->itemText(k);
    return out;
}

// The texts that are not in the text table stay as written in both languages. Exactly
// the labels below get a colon appended to their text; no label shows two.
TEST_F(DialogFixture, FixedTextsStayAndColonsAreAppendedWhereDue)
{
    // Every caption in this set must appear with one colon appended. The recipient labels instead
    // carry their number before the colon.
    const std::set<TextId> colonAppended = {
        // tag lengths
        TextId::txtMaximumLength_2, TextId::txtALTAttributeMinimumLength, TextId::txtALTAttributeMaximumLength,
        TextId::txtTITLEAttributeMinimumLength, TextId::txtTITLEAttributeMaximumLength,
        // table export
        TextId::txtDelimiterChar, TextId::txtOrientation, TextId::txtSizeFormat, TextId::txtTableWidthIn,
        TextId::txtBorderSize, TextId::txtCellSpacing, TextId::txtCellPadding, TextId::txtImagesFolder,
        TextId::txtImagesPrefix,
        // table print
        TextId::txtBorderStyle, TextId::txtOrientation_2, TextId::txtTopMarginMm, TextId::txtLeftMarginMm,
        TextId::txtBottomMarginMm, TextId::txtRightMarginMm, TextId::txtColumnSpacingMm, TextId::txtRowSpacingMm,
        TextId::txtTitlePosition, TextId::txtTitleSpacing, TextId::txtDatePosition, TextId::txtTimePosition,
        TextId::txtPosition,
        // e-mail: the sender's address, the recipients with " 1:" to " 4:"
        TextId::txtSenderAddress, TextId::txtRecipient};
    auto d = open();
    for (TLanguageID lang : {lIdEnglish, lIdGerman}) {
        d->SetLanguage(lang);
        SCOPED_TRACE(lang == lIdGerman ? "German" : "English");
        // Collects the colon captions met on the pages. The equality check at the end proves that
        // each one occurs at least once.
        std::set<TextId> seen;
        for (const PageSpec &spec : settingsPages()) {
            const SettingsPage *page = d->page(QString::fromLatin1(spec.name));
            ASSERT_TRUE(page) << spec.name;
            for (size_t i = 0; i < spec.fields.size(); ++i) {
                const Field &f = spec.fields[i];
                const QLabel *label = page->label(static_cast<int>(i));
                // Fields without a label or a caption have nothing to compare.
                if (!label || f.caption == kNoText)
                    continue;
                const QString own = texts::textIn(lang, f.caption);
                if (colonAppended.count(f.caption))
                    seen.insert(f.caption);
                if (f.caption == TextId::txtRecipient) {
                    // The recipient's number comes between the text and its colon.
                    static const QRegularExpression numbered(QStringLiteral("^ [1-4]:$"));
                    // For example, the English label for recipient 2 is the caption text followed
                    // by " 2:", and the regex accepts only " 1:" to " 4:".
                    EXPECT_TRUE(label->text().startsWith(own) && numbered.match(label->text().mid(own.size())).hasMatch())
                        << label->text().toStdString();
                    continue;
                }
                const QString expected = colonAppended.count(f.caption) ? own + QLatin1Char(':') : own;
                EXPECT_EQ(label->text().toStdString(), expected.toStdString()) << spec.name << " field " << i;
            }
        }
        EXPECT_EQ(seen, colonAppended);

        const QStringList shown = shownTexts(d.get());
        EXPECT_EQ(d->windowTitle(), QLatin1Char(' ') + texts::textIn(lang, TextId::txtSettings));
        // These fixed texts are shown unchanged in both languages.
        for (const char *fixed : {" IPInfo DB Account Daten ", "API Key", "SMTP Server:", "Port:", "TLS", "SSL",
                                  "BMP", "GIF", "TIFF", "JPEG", "EMF", "WMF", "HTML 4", "HTML 5"})
            EXPECT_TRUE(shown.contains(QString::fromUtf8(fixed))) << '"' << fixed << '"';
        for (const char *n : {" 1:", " 2:", " 3:", " 4:"})
            EXPECT_TRUE(shown.contains(texts::textIn(lang, TextId::txtRecipient) + QLatin1String(n))) << n;
        // No shown text may end in a doubled colon, which would come from a colon added to a
        // caption that already has one.
        for (const QString &s : shown)
            EXPECT_FALSE(s.trimmed().endsWith(QLatin1String("::"))) << s.toStdString();
    }
    ApplyEnglishTexts();
}

// Defaults on the page print page also puts back the title spacing of the header and
// footer page; Defaults there leaves it. Print controls enable Apply, export ones don't.
TEST_F(DialogFixture, TablePrintDefaultsAndTheApplyRule)
{
    settings->FTablePrintSettingsTopMargin = 25;
    settings->FTablePrintSettingsTitleSpacing = 12;
    auto d = open();
    SettingsPage *pagePrint = showPage(*d, "pTablePagePrintSettings");
    SettingsPage *header = d->page("pTableHeadeerFooterPrintSettings");
    auto *top = static_cast<QSpinBox *>(pagePrint->control(1));
    auto *title = static_cast<QSpinBox *>(header->control(1));
    EXPECT_EQ(top->value(), 25);
    EXPECT_FALSE(d->btnApply->isEnabled());
    // 250 lies outside the spin box's declared range and is kept. The edit enables Apply because
    // print controls count as changes.
    top->setValue(250); // outside the declared range: kept
    EXPECT_TRUE(d->btnApply->isEnabled());
    title->setValue(40);

    showPage(*d, "pTableHeadeerFooterPrintSettings");
    // Defaults on the header and footer page leaves both the title spacing edit and the top margin
    // edit as they are.
    QTest::mouseClick(d->btnDefaults, Qt::LeftButton);
    EXPECT_EQ(title->value(), 40);
    EXPECT_EQ(top->value(), 250);
    showPage(*d, "pTablePagePrintSettings");
    // Defaults on the page print page puts back the loaded values, 25 and 12, on its own page and
    // also on the header and footer page.
    QTest::mouseClick(d->btnDefaults, Qt::LeftButton);
    EXPECT_EQ(title->value(), 12);
    EXPECT_EQ(top->value(), 25);

    top->setValue(250);
    QTest::mouseClick(d->btnApply, Qt::LeftButton);
    // Apply stores 250 even though it lies outside the declared range.
    EXPECT_EQ(settings->FTablePrintSettingsTopMargin, 250.0);
    EXPECT_FALSE(d->btnApply->isEnabled());

    // An export page's switch leaves Apply off; OK still stores it.
    SettingsPage *pdf = showPage(*d, "pPDFExportSettings");
    const bool before = settings->FPDFEmbedFonts;
    // Ticking an export page's box leaves Apply disabled, but OK still writes the value to the
    // file.
    clickBox(checkAt(pdf, 0));
    EXPECT_FALSE(d->btnApply->isEnabled());
    QTest::mouseClick(d->btnOK, Qt::LeftButton);
    EXPECT_EQ(reread()->FPDFEmbedFonts, !before);
}

TEST_F(DialogFixture, CsvQuotingOptionsAndTheDelimiterSet)
{
    const struct
    {
        bool no, empty, always;
        int shown; // the option shown, -1 for none
    } cases[] = {
        {false, false, false, -1},
        {true, true, false, 1},
        {true, false, true, 2},
        {true, false, false, 0},
    };
    for (const auto &c : cases) {
        settings->FCSVNoQuoting = c.no;
        settings->FCSVQuoteEmptyCells = c.empty;
        settings->FCSVAlwaysQuote = c.always;
        auto d = open();
        SettingsPage *csv = d->page("pCSVExportSettings");
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(csv->isChecked(i), i == c.shown) << c.shown << " " << i;
        // Saving writes exactly the shown option's flag, so in the no-option case all three stay
        // off.
        d->SaveSettings();
        EXPECT_EQ(settings->FCSVNoQuoting, c.shown == 0);
        EXPECT_EQ(settings->FCSVQuoteEmptyCells, c.shown == 1);
        EXPECT_EQ(settings->FCSVAlwaysQuote, c.shown == 2);
    }

    // The delimiter takes one character of its set; a longer stored one stays as it is.
    settings->FReportCSVDelimiterChar = QStringLiteral("||");
    auto d = open();
    auto *table = static_cast<QLineEdit *>(d->page("pCSVExportSettings")->control(3));
    auto *report = static_cast<QLineEdit *>(d->page("pReportCSVExport")->control(4));
    EXPECT_EQ(report->text(), QStringLiteral("||"));
    d->SaveSettings();
    EXPECT_EQ(settings->FReportCSVDelimiterChar, QStringLiteral("||"));
    table->clear();
    // Of a space, a backslash and x, only x is taken. The following y is refused because the edit
    // holds one character. "€" is accepted as a single character.
    typeChars(table, QStringLiteral(" \\x"));
    EXPECT_EQ(table->text(), QStringLiteral("x"));
    typeChars(table, QStringLiteral("y"));
    EXPECT_EQ(table->text(), QStringLiteral("x"));
    table->clear();
    typeChars(table, QStringLiteral("€"));
    EXPECT_EQ(table->text(), QStringLiteral("€"));
    d->SaveSettings();
    EXPECT_EQ(settings->FCSVDelimiterChar, QStringLiteral("€"));
}

TEST_F(DialogFixture, ReportExportEditsAndTheXmlSplit)
{
    // Split 2 selects the third button, and a stored row count of 0 is shown as "0".
    settings->FReportXMLSplit = 2;
    settings->FReportXMLSplitRowCount = 0;
    settings->FReportXLSFastExport = false;
    settings->FReportHTML4AllPictures = true;
    auto d = open();
    SettingsPage *xml = d->page("pReportXMLExport");
    auto *split = xml->control(6)->findChild<QButtonGroup *>();
    auto *rows = static_cast<QLineEdit *>(xml->control(7));
    EXPECT_EQ(split->checkedId(), 2);
    EXPECT_EQ(rows->text(), QStringLiteral("0"));

    // A row count that is no whole number is refused before anything is saved.
    showPage(*d, "pReportTXTExport");
    rows->setText(QStringLiteral("12a"));
    QTest::mouseClick(d->btnOK, Qt::LeftButton);
    EXPECT_NE(d->result(), QDialog::Accepted);
    EXPECT_EQ(d->currentPage(), xml);
    EXPECT_TRUE(d->lblError->isVisible());
    split->button(0)->click();
    rows->setText(QStringLiteral("500"));

    // The image quality takes digits only; an emptied one is saved as 5.
    auto *quality = static_cast<QLineEdit *>(d->page("pReportImageExport")->control(9));
    quality->clear();
    // The x is refused while typing. An emptied quality edit is saved as 5.
    QTest::keyClicks(quality, QStringLiteral("7x"));
    EXPECT_EQ(quality->text(), QStringLiteral("7"));
    d->SaveSettings();
    EXPECT_EQ(settings->FReportImageExportJPEGQuality, 7);
    quality->clear();
    d->SaveSettings();
    EXPECT_EQ(settings->FReportImageExportJPEGQuality, 5);
    EXPECT_EQ(settings->FReportXMLSplit, 0);
    // The row count is saved while no split is chosen. A hidden box and a setting without any
    // control keep their stored values.
    EXPECT_EQ(settings->FReportXMLSplitRowCount, 500); // saved whatever the split
    EXPECT_FALSE(settings->FReportXLSFastExport);       // the hidden box keeps its value
    EXPECT_TRUE(settings->FReportHTML4AllPictures);     // no control: untouched

    // A split value no button stands for leaves "Don't split" chosen and saves 0.
    settings->FReportXMLSplit = 7;
    auto again = open();
    again->SaveSettings();
    EXPECT_EQ(settings->FReportXMLSplit, 0);
}

TEST_F(DialogFixture, NotificationClicksSayWhatIsMissing)
{
    settings->FUseNotifications = true;
    settings->FntUpDateAvailable = true;
    // Every notification type except update-available, and every method, starts off.
    for (bool T::*m : {&T::FntOnAnalysisFinished, &T::FntOnAnalysisCancelled, &T::FntOnAnalysisError,
                       &T::FntOnExportTable, &T::FntOnExportReport, &T::FntOnPrintTable, &T::FntOnPrintReport,
                       &T::FntOnReportCreation, &T::FnmMessageDialog, &T::FnmInfoPanel, &T::FnmNotificationSound,
                       &T::FnmInfoCenterWin10})
        (*settings).*m = false;
    auto d = open();
    EXPECT_TRUE(messages.isEmpty()) << "loading says nothing";
    SettingsPage *page = showPage(*d, "pNotificationSettings");
    const QString noMethod = texts::text(TextId::txtPleaseSelectOneOrMoreNotificationMethodT);
    const QString noType = texts::text(TextId::txtPleaseSelectOneOrMoreNotificationTypeToG);

    // Unticking the last type while no method is on reports the missing method first and then the
    // missing type.
    clickBox(checkAt(page, 1)); // the last type off, no method: method first, then type
    EXPECT_EQ(messages, (QStringList{noMethod, noType}));
    messages.clear();
    clickBox(checkAt(page, 10)); // a method on, still no type
    EXPECT_EQ(messages, (QStringList{noType}));
    messages.clear();
    clickBox(checkAt(page, 2)); // a type on: both present
    EXPECT_TRUE(messages.isEmpty());
    clickBox(checkAt(page, 10)); // the last method off
    EXPECT_EQ(messages, (QStringList{noMethod}));
    d->SaveSettings();
    // The method ticked and unticked again ends off; the messages only inform and re-tick nothing.
    // The type ticked at control 2 is saved on.
    EXPECT_FALSE(settings->FnmMessageDialog); // the message changed nothing
    EXPECT_TRUE(settings->FntOnAnalysisFinished);
}

TEST_F(DialogFixture, TheLastLogGroupSwitchesTheLogOff)
{
    settings->FLOGMode = 1;
    settings->UseLOGConnection = settings->UseLOGDatabase = settings->UseLOGHTTP = settings->UseLOGURLEncoding = true;
    settings->UseLOGHTTPGet = true;
    auto d = open();
    SettingsPage *log = showPage(*d, "pLOGOptions");
    // Controls 1, 4, 9 and 13 are the four group switches. The master stays on until the last
    // group is unticked.
    const int groups[] = {1, 4, 9, 13};
    for (int k = 0; k < 4; ++k) {
        clickBox(checkAt(log, groups[k]));
        EXPECT_EQ(log->isChecked(0), k < 3) << k;
    }
    for (int g : groups)
        EXPECT_FALSE(checkAt(log, g)->isEnabled());
    // With the log off, the HTTP get switch is disabled but keeps its tick, and its stored value
    // is saved unchanged.
    EXPECT_FALSE(checkAt(log, 11)->isEnabled()); // HTTP get: off but kept
    EXPECT_TRUE(log->isChecked(11));
    d->SaveSettings();
    EXPECT_EQ(settings->FLOGMode, 0);
    EXPECT_TRUE(settings->UseLOGHTTPGet);

    // Switching the log on again checks and enables the four groups.
    clickBox(checkAt(log, 0));
    for (int g : groups)
        EXPECT_TRUE(log->isChecked(g) && checkAt(log, g)->isEnabled());

    // Mode 1 with no group stored loads as off and is saved so.
    settings->UseLOGConnection = settings->UseLOGDatabase = settings->UseLOGHTTP = settings->UseLOGURLEncoding = false;
    // Mode 1 with no group stored loads the master as off and saves 0.
    settings->FLOGMode = 1;
    auto again = open();
    EXPECT_FALSE(again->page("pLOGOptions")->isChecked(0));
    again->SaveSettings();
    EXPECT_EQ(settings->FLOGMode, 0);
}

TEST_F(DialogFixture, GeoIpDepthAndTheAccountButton)
{
    const struct
    {
        int stored, shown, saved;
    } cases[] = {{0, 0, 0}, {1, 1, 1}, {2, 1, 1}, {9, 1, 1}, {-1, -1, -1}};
    for (const auto &c : cases) {
        settings->FGeoIpInfoAnalysationDepth = c.stored;
        auto d = open();
        SettingsPage *geo = d->page("pGEOIpInformationSettings");
        QWidget *depth = nullptr;
        // Takes the last radio field of the page as the depth control.
        for (size_t i = 0; i < geo->spec().fields.size(); ++i)
            if (geo->spec().fields[i].kind == Kind::Radio)
                depth = geo->control(static_cast<int>(i));
        ASSERT_NE(depth, nullptr);
        EXPECT_EQ(depth->findChild<QButtonGroup *>()->checkedId(), c.shown) << c.stored;
        d->SaveSettings();
        EXPECT_EQ(settings->FGeoIpInfoAnalysationDepth, c.saved) << c.stored;
    }
    settings->GeoIpRegistrationURL = QStringLiteral("https://keys.example/register");
    auto d = open();
    SettingsPage *geo = showPage(*d, "pGEOIpInformationSettings");
    QPushButton *account = nullptr;
    for (size_t i = 0; i < geo->spec().fields.size(); ++i)
        if (geo->spec().fields[i].kind == Kind::Button)
            account = static_cast<QPushButton *>(geo->control(static_cast<int>(i)));
    ASSERT_NE(account, nullptr);
    EXPECT_EQ(account->text(), QStringLiteral("Create IPInfoDB account"));
    // The button passes the stored registration address to openURL. Apply stays disabled because a
    // button stores nothing.
    QTest::mouseClick(account, Qt::LeftButton);
    EXPECT_EQ(opened, (QStringList{QStringLiteral("https://keys.example/register")}));
    EXPECT_FALSE(d->btnApply->isEnabled());
}

} // namespace

// An export setting the export cannot carry out is shown disabled with the reason as
// its tooltip, in both languages; the value the file holds is kept.
TEST_F(DialogFixture, ExportSettingsThatCannotWorkAreDisabledWithTheReason)
{
    // Stored off, so the test can check that the disabled box keeps this value through OK.
    settings->FReportPDFEmbedFonts = false;
    auto d = open(smExportReport);
    int unsupported = 0;
    for (const PageSpec &spec : settingsPages()) {
        SettingsPage *page = d->page(QString::fromLatin1(spec.name));
        ASSERT_NE(page, nullptr);
        for (size_t i = 0; i < spec.fields.size(); ++i) {
            QWidget *ctl = page->control(static_cast<int>(i));
            // Only fields flagged unsupported are checked. Each must be disabled and carry a
            // tooltip with the reason, and at least 20 such fields must exist.
            if (!spec.fields[i].unsupported)
                continue;
            ++unsupported;
            EXPECT_FALSE(ctl->isEnabled()) << spec.name << " " << i;
            EXPECT_FALSE(ctl->toolTip().isEmpty()) << spec.name << " " << i;
        }
    }
    EXPECT_GE(unsupported, 20);
    SettingsPage *pdf = d->page(QStringLiteral("pReportPDFExport"));
    ASSERT_NE(pdf, nullptr);
    QString english;
    for (size_t i = 0; i < pdf->spec().fields.size(); ++i)
        if (pdf->spec().fields[i].caption == TextId::txtEmbedFonts_2) {
            english = pdf->control(static_cast<int>(i))->toolTip();
            EXPECT_FALSE(static_cast<QCheckBox *>(pdf->control(static_cast<int>(i)))->isChecked());
            // After the switch to German, the tooltip must change and must not be empty.
            d->SetLanguage(lIdGerman);
            EXPECT_NE(pdf->control(static_cast<int>(i))->toolTip(), english);
            EXPECT_FALSE(pdf->control(static_cast<int>(i))->toolTip().isEmpty());
        }
    EXPECT_TRUE(english.contains(QStringLiteral("embeds")));
    QTest::mouseClick(d->btnOK, Qt::LeftButton);
    EXPECT_FALSE(reread()->FReportPDFEmbedFonts);
}
