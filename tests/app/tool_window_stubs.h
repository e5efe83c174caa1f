#pragma once
// Every tool window present (as an opener that shows nothing) for the life of the
// object, so that a test sees the commands as the state table sets them.
#include "app/tool_launchers.h"

#include <QHash>

namespace ovl::test {

struct AllToolWindows
{
    AllToolWindows()
    {
        for (const QString &c : ToolLaunchers::windowClasses())
            previous.insert(c, ToolLaunchers::setOpener(c, [](const ToolLaunch &) {}));
    }
    ~AllToolWindows()
    {
        for (auto it = previous.begin(); it != previous.end(); ++it)
            ToolLaunchers::setOpener(it.key(), it.value());
    }
    QHash<QString, ToolWindowOpener> previous;
};

} // namespace ovl::test
