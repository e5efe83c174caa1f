#pragma once
// The ping server store as the assistant and the settings dialog show it: a tree of
// two levels, one spanning, expanded row per group and under it one row per server of
// that group (description, URL), and the choice of a profile. Every row keeps the
// position of its object in the store's list, through which it is re-texted and acted
// on; a server whose group is missing gets no row.
#include "texts/language_id.h"

#include <QString>
#include <Qt>

#include <functional>

class QComboBox;
class QTreeWidget;
class QTreeWidgetItem;

namespace ovl {

class TPingServer;
class TPingServerObject;
class TPingServerProfile;

namespace pingtree {

constexpr int kTagRole = Qt::UserRole;        // the row's group index
constexpr int kDataRole = Qt::UserRole + 1;   // the position of the row's object in its list

// The program's language; without a settings object, the text table's.
TLanguageID Language();
QString Describe(const QString &german, const QString &english);

// Builds the rows anew. checkable: server rows get an unticked box. skip: servers not
// offered. Returns the row of select (a group or server of the store), if shown.
QTreeWidgetItem *Fill(QTreeWidget *tree, const TPingServerObject &store, bool checkable,
                      const std::function<bool(const TPingServer &)> &skip = {}, const void *select = nullptr);
// Puts every row's description into the current language; URLs, ticks and
// expansion stay.
void Retext(QTreeWidget *tree, const TPingServerObject &store);

// The profile choice: a first entry without a profile, then the store's profiles by
// title. The entry chosen before stays chosen while its profile exists; else the
// first. No change event is raised.
void FillProfileChoice(QComboBox *box, const TPingServerObject &store, const QString &firstEntry);
TPingServerProfile *ChosenProfile(const QComboBox *box);

} // namespace pingtree
} // namespace ovl
