#pragma once
// The pages of the settings dialog and the tree that chooses them, as tables.
#include "app/settings_dialog/settings_page.h"

#include <vector>

namespace ovl::settings_dialog {

// Every page that holds settings, with its fields.
const std::vector<PageSpec> &settingsPages();

// A page that holds no settings: a title and a description.
struct InfoPage
{
    const char *name;
    TextId description;
    QPixmap (*picture)();
};
const std::vector<InfoPage> &infoPages();

// One node of the tree: its field name, its parent's (empty for a root), its
// caption and the page it shows ("" for the "nothing selected" page).
struct NodeSpec
{
    const char *name;
    const char *parent;
    TextId caption;
    const char *page;
};
const std::vector<NodeSpec> &settingsNodes();

} // namespace ovl::settings_dialog
