// The tool windows that the main window's launcher commands can open, by window
// class. A command whose window is not listed here stays disabled.
#include "app/tool_launchers.h"

namespace ovl {

void registerBuiltInToolWindows(QHash<QString, ToolWindowOpener> &table)
{
    Q_UNUSED(table);
}

} // namespace ovl
