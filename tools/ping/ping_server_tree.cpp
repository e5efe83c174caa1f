/*
 * Builds and refreshes the Qt views of the ping server store. Fill makes the group and server rows
 * from the store's lists and stores in each row its group index and its list position. Retext
 * later uses those positions to rewrite the descriptions in the language that Language picks, so
 * its rows match only while the lists keep the order they had at Fill. FillProfileChoice stores
 * each profile's address in its combo entry, and ChosenProfile turns that address back into a
 * pointer. The pointer is valid only while the profile is still in the store.
 */
#include "texts/texts.h"

#include "tools/ping/ping_server_tree.h"

#include "settings/app_settings.h"
#include "tools/ping/ping_server_object.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QTreeWidget>

namespace ovl::pingtree {

TLanguageID Language()
{
    if (ApplicationSettings)
        return ApplicationSettings->FCurrentLanguageID;
    // When no language is loaded into the text table, English is used.
    TLanguageID loaded = lIdEnglish;
    return texts::loadedLanguage(&loaded) ? loaded : lIdEnglish;
}

QString Describe(const QString &german, const QString &english)
{
    // Any language other than German gets the English text.
    return Language() == lIdGerman ? german : english;
}

QTreeWidgetItem *Fill(QTreeWidget *tree, const TPingServerObject &store, bool checkable,
                      const std::function<bool(const TPingServer &)> &skip, const void *select)
{
    // The blocker keeps the clear and the row changes from raising item signals. Turning updates
    // off avoids a repaint for each row.
    const QSignalBlocker blocker(tree);
    tree->setUpdatesEnabled(false);
    tree->clear();
    QTreeWidgetItem *chosen = nullptr;
    // Group rows are made first, so every server can find its group among the top-level rows.
    for (int i = 0; i < store.PingServerGroupList.Count(); ++i) {
        const TPingServerGroup *g = store.PingServerGroupList.Objects(i);
        auto *item = new QTreeWidgetItem(tree);
        // For example, a group with index 7 at list position 2 gets 7 under kTagRole and 2 under
        // kDataRole.
        item->setData(0, kTagRole, g->FGroupIndex);
        item->setData(0, kDataRole, i);
        item->setText(0, Describe(g->FGermanDesc, g->FEnglishDesc));
        item->setFirstColumnSpanned(true);
        item->setBackground(0, QColor(0xF4, 0xF4, 0xF4));
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        item->setExpanded(true);
        // select is compared by address with groups here and with servers below, so the caller can
        // pass either kind.
        if (g == select)
            chosen = item;
    }
    for (int j = 0; j < store.PingServerList.Count(); ++j) {
        const TPingServer *s = store.PingServerList.Objects(j);
        if (skip && skip(*s))
            continue;
        // The first group row of the server's group takes it.
        QTreeWidgetItem *group = nullptr;
        // Each server scans the top-level rows, so the work grows with groups times servers. When
        // two groups share an index, the first row takes the servers.
        for (int i = 0; i < tree->topLevelItemCount() && !group; ++i)
            if (tree->topLevelItem(i)->data(0, kTagRole).toInt() == s->FGroupIndex)
                group = tree->topLevelItem(i);
        if (!group)
            continue;
        auto *item = new QTreeWidgetItem(group, {Describe(s->FGermanDesc, s->FEnglishDesc), s->FURL});
        item->setData(0, kTagRole, s->FGroupIndex);
        item->setData(0, kDataRole, j);
        if (checkable) {
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            item->setCheckState(0, Qt::Unchecked);
        }
        if (s == select)
            chosen = item;
    }
    tree->setUpdatesEnabled(true);
    return chosen;
}

void Retext(QTreeWidget *tree, const TPingServerObject &store)
{
    for (int g = 0; g < tree->topLevelItemCount(); ++g) {
        QTreeWidgetItem *group = tree->topLevelItem(g);
        const int gi = group->data(0, kDataRole).toInt();
        // The position is checked against the store's current list size. A row whose position is
        // out of range keeps its old text.
        if (gi >= 0 && gi < store.PingServerGroupList.Count()) {
            const TPingServerGroup *o = store.PingServerGroupList.Objects(gi);
            group->setText(0, Describe(o->FGermanDesc, o->FEnglishDesc));
        }
        for (int s = 0; s < group->childCount(); ++s) {
            const int si = group->child(s)->data(0, kDataRole).toInt();
            if (si >= 0 && si < store.PingServerList.Count()) {
                const TPingServer *o = store.PingServerList.Objects(si);
                group->child(s)->setText(0, Describe(o->FGermanDesc, o->FEnglishDesc));
            }
        }
    }
}

void FillProfileChoice(QComboBox *box, const TPingServerObject &store, const QString &firstEntry)
{
    const QSignalBlocker blocker(box);
    const int before = box->currentIndex();
    // The previously chosen entry is remembered by its stored profile address, not by its
    // position, because the positions shift when profiles are added or removed.
    const QVariant object = box->currentData();
    box->clear();
    box->addItem(firstEntry);
    for (int i = 0; i < store.PingServerProfilesList.Count(); ++i) {
        const TPingServerProfile *p = store.PingServerProfilesList.Objects(i);
        box->addItem(p->FTitle, QVariant::fromValue(quintptr(p)));
    }
    // If the earlier profile is gone, findData gives -1, and qMax turns that into 0, the first
    // entry. An earlier choice of the first entry also stays at 0.
    box->setCurrentIndex(before > 0 && object.isValid() ? qMax(box->findData(object), 0) : 0);
}

TPingServerProfile *ChosenProfile(const QComboBox *box)
{
    // Index 0 is the entry without a profile, and -1 means an empty box; both give nullptr.
    if (box->currentIndex() <= 0)
        return nullptr;
    return reinterpret_cast<TPingServerProfile *>(box->currentData().value<quintptr>());
}

} // namespace ovl::pingtree
