#pragma once
// The webmaster tools' online help: the suite's crawler help pages on the maker's
// web site, whose base address is the MakerWebURL setting.
#include "texts/language_id.h"

#include <QString>

namespace ovl::tools {

// The help page for the language below base; empty without a base address.
inline QString ToolHelpAddress(QString base, int language)
{
    base = base.trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    if (base.isEmpty())
        return {};
    return base + (language == lIdGerman ? QStringLiteral("/de/produkte/Lumbrisk/Lumbrisk-online-hilfe")
                                         : QStringLiteral("/en/products/Lumbrisk/Lumbrisk-online-help"));
}

} // namespace ovl::tools
