// The ping server settings dialog offscreen over a store with real files: groups,
// servers and profiles added, renamed, refused as duplicates and deleted, the
// default list restored, and after every step the tree checked against the store
// and the saved files read back.
#include "texts/texts.h"
#include "tools/ping/frm_ping_server_settings.h"
#include "tools/ping/ping_server_object.h"

#include "platform/ini/ini_file.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace ovl;

namespace {

using D = TfrmPingServerSettings;
// Item data role under which each tree node keeps its position in the store's sorted list. The
// tree check reads it back as the row to pass to Objects() and Strings().
constexpr int kDataRole = Qt::UserRole + 1;
// Item data role holding a group node's FGroupIndex. Servers point at this number; it is not the
// group's position in the sorted list.
constexpr int kTagRole = Qt::UserRole;

// Each test gets a fresh global PingServerObject whose three file paths point into a temporary
// folder, so saves never touch real settings.
class PingServerSettings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The dialog's buttons and notices are compared against English strings such as "Add" and
        // "OK", so English texts must be in place before any dialog is built.
        ApplyEnglishTexts();
        // The dialog and these helpers both work on this global object, so the test can build
        // profiles directly in it and then see the dialog act on them.
        PingServerObject = new TPingServerObject;
        // Only the paths are set here; no file exists until something saves, which later checks
        // such as QFileInfo::exists rely on.
        store().ServerFileName = dir.filePath(QStringLiteral("pingserver.adf"));
        store().ConfigFileName = dir.filePath(QStringLiteral("pingserverconfig.adf"));
        store().ProfilesFileName = dir.filePath(QStringLiteral("pingserverprofiles.adf"));
    }
    void TearDown() override
    {
        // Deleting and clearing the global leaves the next test to start from an empty store
        // rather than from this one's leftovers.
        delete PingServerObject;
        PingServerObject = nullptr;
    }
    static TPingServerObject &store() { return *PingServerObject; }

    // A dialog as the main window opens it, with its notices and questions recorded.
    std::unique_ptr<D> open(TPingServerWorkMode mode)
    {
        auto d = std::make_unique<D>();
        // Replacing the message hook records each notice in order instead of opening a modal box
        // that would block an offscreen test.
        d->information = [this](QWidget *, const QString &t) { notices << t; };
        // The answer is read when the question is asked, so a test sets `answer` before triggering
        // a command that asks.
        d->confirm = [this](QWidget *, const QString &t) {
            questions << t;
            return answer;
        };
        d->SetWorkMode(mode);
        d->Load();
        // Showing the dialog makes isVisible and visualItemRect give real values, which the
        // context menu and close checks need.
        d->show();
        return d;
    }
    static void fill(D &d, const char *name, const QString &value) { d.edit(QString::fromLatin1(name))->setText(value); }
    // Searches every level of column 0 for an exact text; value(0) yields nullptr when nothing
    // matches.
    static QTreeWidgetItem *node(D &d, const QString &text)
    {
        const auto found = d.serverTree()->findItems(text, Qt::MatchExactly | Qt::MatchRecursive, 0);
        return found.value(0);
    }
    static bool enabled(D &d, const char *action) { return d.action(QString::fromLatin1(action))->isEnabled(); }

    // Every node names its own entry, shows its description and URL, and every
    // server of a group has exactly one node under that group.
    static void expectTreeMatchesStore(D &d)
    {
        QTreeWidget *t = d.serverTree();
        int serverNodes = 0;
        // Every group gets a top-level node even with no servers, so the node count must equal the
        // group count before indexing into the store.
        ASSERT_EQ(t->topLevelItemCount(), store().PingServerGroupList.Count());
        for (int g = 0; g < t->topLevelItemCount(); ++g) {
            const QTreeWidgetItem *group = t->topLevelItem(g);
            // The stored position, not the node's own row, selects the group to compare; a stale
            // position after re-sorting would fail here or at the bounds check.
            const int gi = group->data(0, kDataRole).toInt();
            ASSERT_TRUE(gi >= 0 && gi < store().PingServerGroupList.Count());
            const TPingServerGroup *o = store().PingServerGroupList.Objects(gi);
            EXPECT_EQ(group->text(0), o->FEnglishDesc);
            EXPECT_EQ(group->data(0, kTagRole).toInt(), o->FGroupIndex);
            // The group list is keyed by German description, so the key at that position must
            // equal the object's own FGermanDesc.
            EXPECT_EQ(store().PingServerGroupList.Strings(gi), o->FGermanDesc) << "keyed by its description";
            for (int s = 0; s < group->childCount(); ++s) {
                const int si = group->child(s)->data(0, kDataRole).toInt();
                ASSERT_TRUE(si >= 0 && si < store().PingServerList.Count());
                const TPingServer *server = store().PingServerList.Objects(si);
                // A server belongs under the group whose FGroupIndex it shares, which is how
                // servers stay attached when a group is renamed.
                EXPECT_EQ(server->FGroupIndex, o->FGroupIndex);
                EXPECT_EQ(group->child(s)->text(0), server->FEnglishDesc);
                EXPECT_EQ(group->child(s)->text(1), server->FURL);
                ++serverNodes;
            }
        }
        // Counts servers whose FGroupIndex matches some group; a server pointing at no group has
        // no node, so it is left out of the expected total.
        int grouped = 0;
        for (int s = 0; s < store().PingServerList.Count(); ++s)
            for (int g = 0; g < store().PingServerGroupList.Count(); ++g)
                if (store().PingServerList.Objects(s)->FGroupIndex == store().PingServerGroupList.Objects(g)->FGroupIndex) {
                    ++grouped;
                    // The break counts a server once even if two groups held the same FGroupIndex.
                    break;
                }
        EXPECT_EQ(serverNodes, grouped);
    }
    // The server list file as written: German descriptions of the groups and URLs.
    QStringList fileEntries(const char *stem, const char *key)
    {
        // Reads the server file afresh from disk, so it shows what was saved, not what the store
        // holds.
        const IniFile ini = IniFile::load(store().ServerFileName);
        QStringList out;
        // A section counts only if the stem is followed by a digit. For stem "PingServer",
        // "PingServer0" matches, but "PingServerGroup0" does not because 'G' is no digit, and the
        // bare count section "PingServer" is too short.
        for (const QString &s : ini.sections())
            if (s.startsWith(QLatin1String(stem)) && s.size() > int(qstrlen(stem)) && s.mid(int(qstrlen(stem))).toInt() >= 0 &&
                s.at(int(qstrlen(stem))).isDigit())
                out << ini.readString(s, QString::fromLatin1(key), QString());
        return out;
    }

    // The folder and its files are removed when the fixture is destroyed.
    QTemporaryDir dir;
    QStringList notices, questions;
    // What the confirm hook returns; yes unless a test turns it off.
    bool answer = true;
};

// Fills both group fields and presses OK. On refusal the add page stays open, so callers that
// expect a refusal press Cancel themselves.
void addGroup(D &d, const QString &german, const QString &english)
{
    d.action(QStringLiteral("acAddGroup"))->trigger();
    d.edit(QStringLiteral("edGermanDesc"))->setText(german);
    d.edit(QStringLiteral("edEnglishDesc"))->setText(english);
    d.btnOKClick();
}

void addServer(D &d, QTreeWidgetItem *group, const QString &url, const QString &desc)
{
    // A new server goes under the focused group, so the group node is selected before the add
    // command is triggered.
    d.selectNode(group);
    d.action(QStringLiteral("acAddServer"))->trigger();
    d.edit(QStringLiteral("edServerURL"))->setText(url);
    d.edit(QStringLiteral("edServerGermanDesc"))->setText(desc);
    d.edit(QStringLiteral("edServerEnglishDesc"))->setText(desc);
    d.btnOKClick();
}

} // namespace

TEST_F(PingServerSettings, GroupsAndServersAddRenameRefuseAndDelete)
{
    auto d = open(pswmPingServerList);
    // An empty store: only "Add group" among the group and server commands.
    for (const char *a : {"acEditGroup", "acDeleteGroup", "acAddServer", "acEditServer", "acDeleteServer"})
        EXPECT_FALSE(enabled(*d, a)) << a;
    EXPECT_TRUE(enabled(*d, "acAddGroup"));
    // Restoring the built-in list is offered even when the store is empty.
    EXPECT_TRUE(enabled(*d, "acRestoreDefaultPingServerList"));

    // An empty field is refused with the page's message, and nothing is added.
    d->action(QStringLiteral("acAddGroup"))->trigger();
    EXPECT_EQ(d->currentPage(), D::pAddPingServerGroup);
    EXPECT_EQ(d->okButton()->text(), QStringLiteral("Add"));
    // Only the German field is filled; the empty English field makes the page refuse the entry.
    fill(*d, "edGermanDesc", QStringLiteral("Zeta"));
    d->btnOKClick();
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0], texts::text(TextId::txtPleaseEnterCorrectDataInAllFieldsOtherwi));
    EXPECT_EQ(store().PingServerGroupList.Count(), 0);
    // Cancel leaves the add page and turns the OK button's label back from "Add" to "OK".
    d->btnCancelClick();
    EXPECT_EQ(d->currentPage(), D::pPingServerManager);
    EXPECT_EQ(d->okButton()->text(), QStringLiteral("OK"));

    // Groups are added out of order to show the list sorting by German description.
    addGroup(*d, QStringLiteral("Zeta"), QStringLiteral("Zeta EN"));
    addGroup(*d, QStringLiteral("Alpha"), QStringLiteral("Alpha EN"));
    EXPECT_EQ(d->currentPage(), D::pPingServerManager);
    EXPECT_EQ(store().PingServerGroupList.Texts(), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Zeta")}));
    // Zeta was added first into an empty store and took index 0; Alpha then took 1, the highest
    // held plus one, yet sorts to position 0.
    EXPECT_EQ(store().PingServerGroupList.Objects(0)->FGroupIndex, 1);
    expectTreeMatchesStore(*d);

    // The same description in other letters is a duplicate: refused, page kept.
    notices.clear();
    // "zeta" matches "Zeta" once case is ignored, so it counts as a duplicate even with a
    // different English text.
    addGroup(*d, QStringLiteral("zeta"), QStringLiteral("Other"));
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0], QStringLiteral("A group with the German description \"zeta\" already exists."));
    // The page stays open after the refusal, and the user's input is kept so it can be corrected.
    EXPECT_EQ(d->currentPage(), D::pAddPingServerGroup);
    EXPECT_EQ(store().PingServerGroupList.Count(), 2);
    d->btnCancelClick();

    // Servers: added under the focused group, a second URL in other letters refused.
    addServer(*d, node(*d, QStringLiteral("Zeta EN")), QStringLiteral("http://b.test/rpc"), QStringLiteral("B"));
    addServer(*d, node(*d, QStringLiteral("Zeta EN")), QStringLiteral("http://a.test/rpc"), QStringLiteral("A"));
    addServer(*d, node(*d, QStringLiteral("Alpha EN")), QStringLiteral("http://c.test/rpc"), QStringLiteral("C"));
    notices.clear();
    addServer(*d, node(*d, QStringLiteral("Alpha EN")), QStringLiteral("HTTP://A.test/rpc"), QStringLiteral("Twin"));
    EXPECT_EQ(notices, QStringList{QStringLiteral("A pingserver with the URL \"HTTP://A.test/rpc\" already exists.")});
    d->btnCancelClick();
    EXPECT_EQ(store().PingServerList.Count(), 3);
    expectTreeMatchesStore(*d);

    // Selecting nodes sets the commands; a right click opens the menu on the node.
    d->selectNode(node(*d, QStringLiteral("A")));
    EXPECT_TRUE(enabled(*d, "acEditServer"));
    EXPECT_FALSE(enabled(*d, "acAddServer"));
    EXPECT_FALSE(enabled(*d, "acEditGroup"));
    // With several nodes selected, the commands that act on one entry are turned off.
    d->serverTree()->selectAll();
    EXPECT_FALSE(enabled(*d, "acEditServer"));
    EXPECT_FALSE(enabled(*d, "acDeleteGroup"));

    // A mouse button released over a row makes it the only selected one; the right
    // one opens the menu with the states of that row.
    d->serverTree()->selectAll();
    const QRect groupRow = d->serverTree()->visualItemRect(node(*d, QStringLiteral("Alpha EN")));
    d->tvPingServerListMouseUp(Qt::RightButton, groupRow.center());
    EXPECT_EQ(d->serverTree()->selectedItems().size(), 1);
    EXPECT_TRUE(d->contextMenu()->isVisible());
    const QList<QAction *> items = d->contextMenu()->actions();
    // On a group row, the menu's six entries are enabled in the pattern checked below; the last
    // two stay off.
    ASSERT_EQ(items.size(), 6);
    QList<bool> states;
    for (QAction *a : items)
        states << a->isEnabled();
    EXPECT_EQ(states, (QList<bool>{true, true, true, true, false, false}));
    // The menu is hidden again so it does not stay open into the following steps.
    d->contextMenu()->hide();

    // Renaming a group to another group's description is refused; to a new one it
    // moves the entry to its sorted place and every node still names its own.
    d->selectNode(node(*d, QStringLiteral("Zeta EN")));
    d->action(QStringLiteral("acEditGroup"))->trigger();
    // Editing reuses the add page but labels its OK button "Apply" and fills in the group's
    // current values.
    EXPECT_EQ(d->okButton()->text(), QStringLiteral("Apply"));
    EXPECT_EQ(d->edit(QStringLiteral("edGermanDesc"))->text(), QStringLiteral("Zeta"));
    notices.clear();
    // "ALPHA" clashes with the existing "Alpha" when case is ignored, so the rename is refused and
    // the page stays open.
    fill(*d, "edGermanDesc", QStringLiteral("ALPHA"));
    d->btnOKClick();
    EXPECT_EQ(notices.size(), 1);
    EXPECT_EQ(d->currentPage(), D::pAddPingServerGroup);
    // A new description re-sorts the group: Zeta becomes Beta and now follows Alpha.
    fill(*d, "edGermanDesc", QStringLiteral("Beta"));
    fill(*d, "edEnglishDesc", QStringLiteral("Beta EN"));
    d->btnOKClick();
    EXPECT_EQ(d->currentPage(), D::pPingServerManager);
    EXPECT_EQ(store().PingServerGroupList.Texts(), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta")}));
    // Renaming keeps the group's FGroupIndex, so both of its servers stay under it.
    EXPECT_EQ(node(*d, QStringLiteral("Beta EN"))->childCount(), 2) << "the group keeps its servers";
    expectTreeMatchesStore(*d);

    // Editing a server: another server's URL is refused; a new URL and group move it.
    d->selectNode(node(*d, QStringLiteral("B")));
    d->action(QStringLiteral("acEditServer"))->trigger();
    // The group choice opens on the server's current group.
    EXPECT_EQ(d->groupBox()->currentText(), QStringLiteral("Beta EN"));
    fill(*d, "edServerURL", QStringLiteral("http://C.test/rpc"));
    notices.clear();
    d->btnOKClick();
    EXPECT_EQ(notices.size(), 1);
    fill(*d, "edServerURL", QStringLiteral("http://0.test/rpc"));
    d->groupBox()->setCurrentIndex(d->groupBox()->findText(QStringLiteral("Alpha EN")));
    d->btnOKClick();
    // '0' sorts before every letter, so the renamed URL moves to position 0 of the URL-keyed list.
    EXPECT_EQ(store().PingServerList.Strings(0), QStringLiteral("http://0.test/rpc"));
    // Picking another group in the box moves the server's node under that group once the edit is
    // applied.
    EXPECT_EQ(node(*d, QStringLiteral("B"))->parent()->text(0), QStringLiteral("Alpha EN"));
    expectTreeMatchesStore(*d);

    // A profile holds its own copy of a server; deleting the group keeps it.
    auto *profile = new TPingServerProfile;
    profile->FTitle = QStringLiteral("Keep");
    auto *copy = new TPingServer(*store().PingServerList.Objects(store().PingServerList.IndexOf(QStringLiteral("http://a.test/rpc"))));
    profile->PingServerList.Add(copy->FGermanDesc, copy);
    store().PingServerProfilesList.Add(profile->FTitle, profile);

    // Deleting a group with one server asks in the singular; No changes nothing.
    d->selectNode(node(*d, QStringLiteral("Beta EN")));
    answer = false;
    d->action(QStringLiteral("acDeleteGroup"))->trigger();
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions[0], QStringLiteral("There exists 1 ping server in this group. Do you want to delete the "
                                           "group including the 1 ping server?"));
    // Answering No leaves both groups in place.
    EXPECT_EQ(store().PingServerGroupList.Count(), 2);
    answer = true;
    d->selectNode(node(*d, QStringLiteral("Alpha EN")));
    d->action(QStringLiteral("acDeleteGroup"))->trigger();
    EXPECT_TRUE(questions.last().startsWith(QStringLiteral("There exist 2 ping server in this group.")));
    EXPECT_EQ(store().PingServerGroupList.Texts(), QStringList{QStringLiteral("Beta")});
    // Deleting Alpha removes its two servers (C and the renamed B); only a.test remains.
    EXPECT_EQ(store().PingServerList.Texts(), QStringList{QStringLiteral("http://a.test/rpc")});
    // The profile still holds its copy after the group delete.
    EXPECT_EQ(profile->PingServerList.Count(), 1);
    expectTreeMatchesStore(*d);
    // The group choice drops the deleted group.
    EXPECT_EQ(d->groupBox()->count(), 2) << "the group choice lost the deleted group";

    // Deleting a server asks nothing.
    d->selectNode(node(*d, QStringLiteral("A")));
    const int asked = questions.size();
    d->action(QStringLiteral("acDeleteServer"))->trigger();
    EXPECT_EQ(questions.size(), asked);
    // The last server is gone, so the store's server list is empty.
    EXPECT_EQ(store().PingServerList.Count(), 0);
    expectTreeMatchesStore(*d);

    // Nothing reached the files yet; OK on the main page writes them and closes.
    EXPECT_FALSE(QFileInfo::exists(store().ServerFileName));
    d->btnOKClick();
    EXPECT_FALSE(d->isVisible());
    // The saved file holds the single remaining group and no server sections.
    EXPECT_EQ(fileEntries("PingServerGroup", "GermanDesc"), QStringList{QStringLiteral("Beta")});
    EXPECT_TRUE(fileEntries("PingServer", "URL").isEmpty());
}

TEST_F(PingServerSettings, RestoringTheDefaultListReplacesGroupsAndServersAndWritesTheFiles)
{
    // The store already holds the built-in list when the dialog opens.
    store().RestoreDefaultPingServerList();
    auto d = open(pswmPingServerList);
    addGroup(*d, QStringLiteral("Eigene"), QStringLiteral("Own"));
    addServer(*d, node(*d, QStringLiteral("Own")), QStringLiteral("http://own.test/rpc"), QStringLiteral("Own"));
    auto *profile = new TPingServerProfile;
    profile->FTitle = QStringLiteral("Mine");
    profile->PingServerList.Add(QStringLiteral("Own"), new TPingServer(*store().PingServerList.Objects(
                                                          store().PingServerList.IndexOf(QStringLiteral("http://own.test/rpc")))));
    store().PingServerProfilesList.Add(profile->FTitle, profile);
    // Three built-in groups plus the one just added.
    EXPECT_EQ(store().PingServerGroupList.Count(), 4);

    // With the answer No, the restore changes nothing and writes nothing.
    answer = false;
    d->action(QStringLiteral("acRestoreDefaultPingServerList"))->trigger();
    EXPECT_EQ(questions.size(), 1);
    // The question spans three lines, split at two newlines.
    EXPECT_EQ(questions[0].split(QLatin1Char('\n')).size(), 3);
    EXPECT_EQ(store().PingServerGroupList.Count(), 4);
    EXPECT_FALSE(QFileInfo::exists(store().ServerFileName));

    answer = true;
    // Two rounds show that repeating the restore gives the same result. The own server had taken
    // index 105 (highest held 104 plus one), but after the restore the highest is 104 again.
    for (int round = 0; round < 2; ++round) {
        d->action(QStringLiteral("acRestoreDefaultPingServerList"))->trigger();
        EXPECT_EQ(store().PingServerGroupList.Count(), 3);
        EXPECT_EQ(store().PingServerList.Count(), 105);
        int highest = -1;
        for (int i = 0; i < store().PingServerList.Count(); ++i)
            highest = std::max(highest, store().PingServerList.Objects(i)->FServerIndex);
        EXPECT_EQ(highest, 104);
        expectTreeMatchesStore(*d);
    }
    // Written at once, the profile kept with its own copy of the removed server.
    EXPECT_EQ(fileEntries("PingServerGroup", "GermanDesc").size(), 3);
    EXPECT_EQ(fileEntries("PingServer", "URL").size(), 105);
    EXPECT_FALSE(fileEntries("PingServer", "URL").contains(QStringLiteral("http://own.test/rpc")));
    // The profile's copy keeps the URL that the restore removed from the store.
    EXPECT_EQ(profile->PingServerList.Objects(0)->FURL, QStringLiteral("http://own.test/rpc"));
    EXPECT_TRUE(IniFile::load(store().ProfilesFileName).readString(QStringLiteral("PingServerProfile0"),
                                                                   QStringLiteral("ProfileTitle"), QString()) ==
                QStringLiteral("Mine"));
    // Cancel does not bring the old list back.
    d->btnCancelClick();
    EXPECT_EQ(store().PingServerList.Count(), 105);
}

TEST_F(PingServerSettings, ProfilesAndTheirServers)
{
    store().RestoreDefaultPingServerList();
    // Opening in profile mode with no profiles leaves every command that needs a chosen profile or
    // its servers disabled.
    auto d = open(pswmPingServerProfileManager);
    for (const char *a : {"acEditProfile", "acDeleteProfile", "acAddServerToProfile", "acSelectAll",
                          "acDeleteServerFromProfile"})
        EXPECT_FALSE(enabled(*d, a)) << a;

    auto addProfile = [&](const QString &title) {
        d->action(QStringLiteral("acAddProfile"))->trigger();
        fill(*d, "edPingServerProfileTitle", title);
        fill(*d, "edPingServerProfileDescription", QStringLiteral("About ") + title);
        d->btnOKClick();
    };
    addProfile(QStringLiteral("Gamma"));
    addProfile(QStringLiteral("Beta"));
    addProfile(QStringLiteral("alpha"));
    // Sorting ignores case: "alpha" comes before "Beta" and "Gamma".
    EXPECT_EQ(store().PingServerProfilesList.Texts(),
              (QStringList{QStringLiteral("alpha"), QStringLiteral("Beta"), QStringLiteral("Gamma")}));
    // The profile added last becomes the chosen one, and its description is shown.
    EXPECT_EQ(d->profileBox()->currentText(), QStringLiteral("alpha"));
    EXPECT_EQ(d->profileDescription()->text(), QStringLiteral("About alpha"));
    notices.clear();
    // "BETA" equals "Beta" once case is ignored, so the title is refused and the add page stays
    // open.
    addProfile(QStringLiteral("BETA"));
    EXPECT_EQ(notices, QStringList{QStringLiteral("A profile with the title \"BETA\" already exists.")});
    EXPECT_EQ(d->currentPage(), D::pAddPingServerProfile);
    d->btnCancelClick();
    EXPECT_EQ(store().PingServerProfilesList.Count(), 3);

    // Rename: to another title refused; to a new one re-sorted, still chosen.
    d->action(QStringLiteral("acEditProfile"))->trigger();
    // "gamma" clashes with "Gamma" when case is ignored.
    fill(*d, "edPingServerProfileTitle", QStringLiteral("gamma"));
    notices.clear();
    d->btnOKClick();
    EXPECT_EQ(notices.size(), 1);
    // The renamed profile moves to the end of the sorted list and stays chosen.
    fill(*d, "edPingServerProfileTitle", QStringLiteral("Zulu"));
    d->btnOKClick();
    EXPECT_EQ(store().PingServerProfilesList.Texts(),
              (QStringList{QStringLiteral("Beta"), QStringLiteral("Gamma"), QStringLiteral("Zulu")}));
    EXPECT_EQ(d->profileBox()->currentText(), QStringLiteral("Zulu"));
    addProfile(QStringLiteral("alpha"));   // the old title is free again
    EXPECT_EQ(store().PingServerProfilesList.Count(), 4);

    // Servers of a profile: ticked in the add tree, offered only once.
    d->profileBox()->setCurrentIndex(d->profileBox()->findText(QStringLiteral("Zulu")));
    // QComboBox emits activated only on user interaction, so the test emits it after setting the
    // index to make the dialog load Zulu.
    emit d->profileBox()->activated(d->profileBox()->currentIndex());
    EXPECT_TRUE(enabled(*d, "acAddServerToProfile"));
    // Zulu holds no servers yet, so there is nothing to select.
    EXPECT_FALSE(enabled(*d, "acSelectAll"));
    d->action(QStringLiteral("acAddServerToProfile"))->trigger();
    ASSERT_EQ(d->currentPage(), D::pAddServerToProfile);
    // The first and third servers of the first group are ticked, skipping the second, to show that
    // only ticked rows are added.
    QTreeWidgetItem *group = d->addTree()->topLevelItem(0);
    ASSERT_GE(group->childCount(), 3);
    const QString first = group->child(0)->text(1), third = group->child(2)->text(1);
    group->child(0)->setCheckState(0, Qt::Checked);
    group->child(2)->setCheckState(0, Qt::Checked);
    d->btnOKClick();
    EXPECT_EQ(d->currentPage(), D::pPingServerProfileManager);
    TPingServerProfile *zulu = store().PingServerProfilesList.Objects(store().PingServerProfilesList.IndexOf(QStringLiteral("Zulu")));
    ASSERT_EQ(zulu->PingServerList.Count(), 2);
    EXPECT_EQ(d->profileServers()->topLevelItemCount(), 2);
    d->action(QStringLiteral("acAddServerToProfile"))->trigger();
    int offered = 0;
    for (int g = 0; g < d->addTree()->topLevelItemCount(); ++g)
        offered += d->addTree()->topLevelItem(g)->childCount();
    // Of the 105 servers, the two already in Zulu are left out of the add tree.
    EXPECT_EQ(offered, 105 - 2) << "a server the profile holds is not offered again";
    d->btnCancelClick();

    // Check boxes drive the remove command; removing takes the ticked servers only.
    EXPECT_FALSE(enabled(*d, "acDeleteServerFromProfile"));
    d->action(QStringLiteral("acSelectAll"))->trigger();
    EXPECT_TRUE(enabled(*d, "acDeleteServerFromProfile"));
    // Inverting after select all unticks both rows, turning removing off again.
    d->action(QStringLiteral("acInvertSelection"))->trigger();
    EXPECT_FALSE(enabled(*d, "acDeleteServerFromProfile"));
    d->profileServers()->topLevelItem(1)->setCheckState(0, Qt::Checked);
    EXPECT_TRUE(enabled(*d, "acDeleteServerFromProfile"));
    // Only row 1 is ticked, so row 0's URL is the one expected to remain.
    const QString kept = d->profileServers()->topLevelItem(0)->text(1);
    d->action(QStringLiteral("acDeleteServerFromProfile"))->trigger();
    ASSERT_EQ(zulu->PingServerList.Count(), 1);
    EXPECT_EQ(zulu->PingServerList.Objects(0)->FURL, kept);
    // The profile's order need not match the add tree's, so the kept server may be either of the
    // two that were added.
    EXPECT_TRUE(kept == first || kept == third);
    EXPECT_EQ(store().PingServerList.Count(), 105) << "the store keeps its servers";

    // A language switch keeps the chosen profile and re-texts the choices.
    d->germanButton()->click();
    EXPECT_EQ(d->profileBox()->currentText(), QStringLiteral("Zulu"));
    EXPECT_EQ(d->profileBox()->itemText(0), QStringLiteral("Kein Profil ausgewählt ..."));
    EXPECT_EQ(d->okButton()->text(), QStringLiteral("OK"));
    // Switching back to English keeps the later English checks valid.
    d->englishButton()->click();

    // Delete: gone from the store, nothing chosen, and gone from the saved file.
    d->action(QStringLiteral("acDeleteProfile"))->trigger();
    EXPECT_EQ(store().PingServerProfilesList.IndexOf(QStringLiteral("Zulu")), -1);
    // Index 0 is the placeholder entry, meaning no profile is chosen.
    EXPECT_EQ(d->profileBox()->currentIndex(), 0);
    EXPECT_TRUE(d->profileDescription()->text().isEmpty());
    EXPECT_FALSE(enabled(*d, "acEditProfile"));
    d->btnOKClick();
    const IniFile ini = IniFile::load(store().ProfilesFileName);
    // Three profiles remain in the saved count: alpha, Beta and Gamma.
    EXPECT_EQ(ini.readInteger(QStringLiteral("PingServerProfiles"), QStringLiteral("PingServerProfileCount"), -1), 3);
}

TEST_F(PingServerSettings, GeneralPageApplyDefaultsAndLanguage)
{
    // Zeros stand for a store that never loaded settings.
    store().FNumberOfThreads = 0;   // a store without settings
    store().FThreadPriority = 0;
    store().FUpdatePingDateInDB = false;
    auto d = open(pswmGlobalSettings);
    // A thread count of 0 shows as 1, and priority 0 as "Idle".
    EXPECT_EQ(d->threadsBox()->value(), 1);
    EXPECT_EQ(d->priorityBox()->currentText(), QStringLiteral("Idle"));
    // Apply stays off until something on the page changes.
    EXPECT_FALSE(d->applyButton()->isEnabled());
    EXPECT_TRUE(d->applyButton()->isVisible());
    EXPECT_TRUE(d->defaultsButton()->isVisible());
    // Defaults sets 5 threads, priority 3 and the date update on, which enables Apply.
    d->defaultsButton()->click();
    EXPECT_TRUE(d->applyButton()->isEnabled());
    EXPECT_EQ(d->threadsBox()->value(), 5);
    // Apply copies the page into the store, writes the settings file and disables itself again.
    d->applyButton()->click();
    EXPECT_FALSE(d->applyButton()->isEnabled());
    EXPECT_EQ(store().FNumberOfThreads, 5);
    EXPECT_EQ(store().FThreadPriority, 3);
    EXPECT_TRUE(store().FUpdatePingDateInDB);
    EXPECT_TRUE(QFileInfo::exists(store().ConfigFileName));

    d->germanButton()->click();
    EXPECT_EQ(d->priorityBox()->currentText(), QStringLiteral("normale Priorität"));
    EXPECT_EQ(d->windowTitle(), QStringLiteral(" Eintellungen"));
    EXPECT_EQ(d->cancelButton()->text(), QStringLiteral("Abbrechen"));
    d->englishButton()->click();
    // The priority index survives the round trip through German.
    EXPECT_EQ(d->priorityBox()->currentIndex(), 3);

    // In list mode, the settings-only buttons are hidden and the title changes.
    auto list = open(pswmPingServerList);
    EXPECT_FALSE(list->applyButton()->isVisible());
    EXPECT_FALSE(list->defaultsButton()->isVisible());
    EXPECT_EQ(list->windowTitle(), QStringLiteral(" Pingserver list"));
}
