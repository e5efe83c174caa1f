// The settings dialog offscreen over a real settings file in a temporary home.
#include "texts/texts.h"
#include "app/settings_dialog/frm_settings.h"
#include "app/settings_dialog/page_tables.h"
#include "settings/app_settings.h"
#include "settings/secret_store.h"
#include "support/temp_home.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace ovl;
using namespace ovl::settings_dialog;

namespace {

struct DialogFixture : ::testing::Test
{
    test::TempHome home;
    std::shared_ptr<MemorySecretStore> store = std::make_shared<MemorySecretStore>();
    std::unique_ptr<TApplicationSettingsObject> settings;
    QStringList messages; // what the dialog told the user
    QStringList opened;   // the addresses it opened

    void SetUp() override
    {
        settings = std::make_unique<TApplicationSettingsObject>(asmOvelmark, store);
        settings->LoadSettings();
        settings->FCurrentLanguageID = lIdEnglish;
        ApplicationSettings = settings.get();
    }
    void TearDown() override { ApplicationSettings = nullptr; }

    // A fresh object that reads what the dialog had written.
    std::unique_ptr<TApplicationSettingsObject> reread()
    {
        auto again = std::make_unique<TApplicationSettingsObject>(asmOvelmark, store);
        again->LoadSettings();
        return again;
    }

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

QString textOf(const Field &f, int n)
{
    if (f.kind == Kind::Password)
        return QStringLiteral("pw-%1-secret").arg(n);
    if (f.maxTyped == 1)
        return f.typeable.mid(n % f.typeable.size(), 1);
    // Numbers for the edits that take digits or a whole number.
    const QString number = QString::number(10 + n % 80);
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
        if (!cb->isEnabled() || !cb->isVisible())
            cb->setChecked(!cb->isChecked());
        else
            QTest::mouseClick(cb, Qt::LeftButton, {}, QPoint(5, cb->height() / 2));
        return f.getInt(before) ? 0 : 1;
    }
    case Kind::Option: {
        // Choosing an option clears its neighbours; each ends up as shown.
        static_cast<QRadioButton *>(ctl)->click();
        return -1;
    }
    case Kind::Button:
        return -1;
    case Kind::Spin: {
        // One more than stored: inside the ranges the settings file holds values to.
        auto *sb = static_cast<QSpinBox *>(ctl);
        sb->setValue(f.getInt(before) + 1);
        return f.getInt(before) + 1;
    }
    case Kind::Edit:
    case Kind::Password: {
        auto *ed = static_cast<QLineEdit *>(ctl);
        ed->setEnabled(true);
        ed->clear();
        QTest::keyClicks(ed, textOf(f, n));
        *text = textOf(f, n);
        return 0;
    }
    case Kind::Combo: {
        auto *cb = static_cast<QComboBox *>(ctl);
        const int pos = (f.getInt(before) + 1) % std::max(static_cast<int>(f.items.size()),
                                                           static_cast<int>(f.literalItems.size()));
        cb->setCurrentIndex(pos);
        return pos;
    }
    case Kind::Radio: {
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
    int n = 0;
    for (const PageSpec &spec : settingsPages()) {
        SettingsPage *page = d->page(QString::fromLatin1(spec.name));
        ASSERT_NE(page, nullptr) << spec.name;
        ASSERT_TRUE(d->ShowNode(nodeOf(spec.name))) << spec.name;
        for (size_t i = 0; i < spec.fields.size(); ++i) {
            const Field &f = spec.fields[i];
            if (f.kind == Kind::Info)
                continue;
            QString text;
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
    QTest::mouseClick(d->btnOK, Qt::LeftButton);
    ASSERT_FALSE(d->lblError->isVisible()) << d->lblError->text().toStdString();
    EXPECT_EQ(d->result(), QDialog::Accepted);

    const auto again = reread();
    for (const Expect &e : expected) {
        const Field &f = *e.field;
        const std::string what = texts::idName(f.caption == kNoText ? TextId::txtSettings : f.caption);
        switch (f.kind) {
        case Kind::Edit:
        case Kind::Password:
            EXPECT_EQ(f.getText(*again), e.text) << what;
            break;
        case Kind::List:
            EXPECT_EQ(f.getList(*again).value(f.getList(*again).size() - 1), e.text) << what;
            break;
        case Kind::Button:
            break;
        default:
            EXPECT_EQ(f.getInt(*again), e.value) << what;
            break;
        }
    }
    const QByteArray bytes = test::readFile(settings->SettingsFileName);
    EXPECT_FALSE(bytes.contains("-secret")) << "a secret reached config.adf";
    EXPECT_TRUE(store->read(QStringLiteral("ProxyUserPassword")).value_or(QString()).endsWith("-secret"));
}

TEST_F(DialogFixture, ApplyTakesOverWithoutWritingAndCancelUndoesNothing)
{
    const QByteArray fileBefore = test::readFile(settings->SettingsFileName);
    auto d = open();
    EXPECT_FALSE(d->btnApply->isEnabled());
    ASSERT_TRUE(d->ShowNode(QStringLiteral("ThreadingNode")));
    auto *threads = static_cast<QSpinBox *>(d->page("pThreading")->control(0));
    threads->setValue(42);
    EXPECT_TRUE(d->btnApply->isEnabled());
    QTest::mouseClick(d->btnApply, Qt::LeftButton);
    EXPECT_FALSE(d->btnApply->isEnabled());
    EXPECT_EQ(settings->FNumberOfThreads, 42);
    QTest::mouseClick(d->btnCancel, Qt::LeftButton);
    EXPECT_EQ(settings->FNumberOfThreads, 42);
    EXPECT_EQ(test::readFile(settings->SettingsFileName), fileBefore);
}

TEST_F(DialogFixture, SpinEditsKeepValuesOutsideTheirDeclaredRange)
{
    settings->FMaxURLsToAnalyse = 0; // below the declared 1: "no limit"
    settings->FHTTPConnectionRedirections = 99;
    auto d = open();
    d->SaveSettings();
    EXPECT_EQ(settings->FMaxURLsToAnalyse, 0);
    EXPECT_EQ(settings->FHTTPConnectionRedirections, 99);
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
    SettingsPage *scope = d->page("pProjectAnalyseNode");
    // A user's edits of two switches that come from the settings object.
    static_cast<QCheckBox *>(scope->control(1))->setChecked(false);
    static_cast<QSpinBox *>(d->page("pThreading")->control(0))->setValue(9);

    ASSERT_TRUE(d->ShowNode(QStringLiteral("ProjectAnalyseNode")));
    QTest::mouseClick(d->btnDefaults, Qt::LeftButton);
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
    EXPECT_FALSE(proxy->control(1)->isEnabled());
    ASSERT_TRUE(d->ShowNode(QStringLiteral("ProxySettingsNode")));
    auto *sw = static_cast<QCheckBox *>(proxy->control(0));
    QTest::mouseClick(sw, Qt::LeftButton, {}, QPoint(5, sw->height() / 2));
    EXPECT_TRUE(proxy->control(1)->isEnabled());
    EXPECT_TRUE(d->btnApply->isEnabled());
    d->SaveSettings();
    EXPECT_TRUE(settings->proxySnapshot().UseProxySettings); // what the crawl threads read
    EXPECT_EQ(settings->proxySnapshot().ProxyServer, QStringLiteral("proxy.local"));
}

TEST_F(DialogFixture, ARefusedUserAgentOrAddressShowsItsPageAndWritesNothing)
{
    const QByteArray fileBefore = test::readFile(settings->SettingsFileName);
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
    EXPECT_EQ(d->windowTitle(), QStringLiteral(" Settings"));
}

TEST_F(DialogFixture, ALanguageSwitchKeepsThePageAndTheValues)
{
    settings->FThreadPriority = 5;
    auto d = open();
    ASSERT_TRUE(d->ShowNode(QStringLiteral("ThreadingNode")));
    auto *prio = static_cast<QComboBox *>(d->page("pThreading")->control(2));
    auto *threads = static_cast<QSpinBox *>(d->page("pThreading")->control(0));
    threads->setValue(77);
    EXPECT_EQ(prio->currentText(), QStringLiteral("Highest"));
    d->btnGerman->click();
    EXPECT_EQ(settings->FCurrentLanguageID, lIdGerman);
    EXPECT_EQ(d->currentPage(), d->page("pThreading"));
    EXPECT_EQ(prio->currentIndex(), 5);
    EXPECT_NE(prio->currentText(), QStringLiteral("Highest"));
    EXPECT_EQ(threads->value(), 77);
    EXPECT_EQ(d->node("ThreadingNode")->text(0), texts::textIn(lIdGerman, TextId::txtThreading));
    EXPECT_EQ(d->btnApply->text(), texts::textIn(lIdGerman, TextId::txtApply));
    // The Languages page keeps its own choice: OK stores it, not the button's.
    QTest::mouseClick(d->btnOK, Qt::LeftButton);
    EXPECT_EQ(settings->FCurrentLanguageID, lIdEnglish);
    ApplyEnglishTexts();
}

TEST_F(DialogFixture, AnOldFileWithoutServiceKeysKeepsTheDefaults)
{
    // A file written before the service addresses were settings.
    QByteArray bytes = test::readFile(settings->SettingsFileName);
    QList<QByteArray> lines = bytes.split('\n');
    QByteArray old;
    for (const QByteArray &l : lines)
        if (!l.startsWith("GeoIpServiceURL=") && !l.startsWith("WhoisPort=") && !l.startsWith("MakerWebURL="))
            old += l + '\n';
    old.chop(1);
    test::writeFile(settings->SettingsFileName, old);
    const auto again = reread();
    EXPECT_EQ(again->GeoIpServiceURL, QStringLiteral("https://api.ipinfodb.com"));
    EXPECT_EQ(again->WhoisPort, 43);
    EXPECT_EQ(again->MakerWebURL, QStringLiteral("https://www.tenvoric.com"));
}

} // namespace

namespace {

TEST_F(DialogFixture, StorageAndSocialDefaultsReachTheSettingsAtOnce)
{
    settings->PInterestAnalysis = settings->LinkedInAnalysis = settings->GPlusAnalysis = false;
    settings->FBAnalysis = false;
    settings->SocialMediaAnalysis = false;
    settings->SaveExtATagInfoInDB = false;
    auto d = open();
    ASSERT_TRUE(d->ShowNode(QStringLiteral("SocialMediaAnalysisNode")));
    QTest::mouseClick(d->btnDefaults, Qt::LeftButton);
    ASSERT_TRUE(d->ShowNode(QStringLiteral("AnalysisDepthNode")));
    QTest::mouseClick(d->btnDefaults, Qt::LeftButton);
    QTest::mouseClick(d->btnCancel, Qt::LeftButton);
    EXPECT_TRUE(settings->PInterestAnalysis && settings->LinkedInAnalysis && settings->GPlusAnalysis &&
                settings->FBAnalysis);
    EXPECT_FALSE(settings->SocialMediaAnalysis); // derived only when the dialog saves
    EXPECT_TRUE(settings->SaveExtATagInfoInDB);

    // The hidden Facebook switch counts toward the derived one.
    settings->FBAnalysis = true;
    auto again = open();
    SettingsPage *social = again->page("pSocialMediaAnalysis");
    for (int i = 1; i <= 3; ++i)
        static_cast<QCheckBox *>(social->control(i))->setChecked(false);
    again->SaveSettings();
    EXPECT_TRUE(settings->SocialMediaAnalysis);
}

TEST_F(DialogFixture, LogSwitchesFollowTheirBoxes)
{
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
