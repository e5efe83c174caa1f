#pragma once
// Whether a running crawl may go on filling the disk and the memory. A site with an
// endless supply of new addresses would otherwise fill both: the crawl is stopped, as
// the stop command does, while the result file can still be written and closed.
#include "settings/language_id.h"

#include <QString>
#include <QtGlobal>

namespace ovl {

struct TResourceLimits
{
    qint64 MinFreeDiskBytes = 512LL * 1024 * 1024;   // in the results folder's file system
    qint64 MinFreeMemoryBytes = 256LL * 1024 * 1024; // memory the system can still give
};

enum class TResourceShortage { None, Disk, Memory };

// Looks at the results folder's file system and at the system's available memory.
TResourceShortage CheckResources(const QString &resultsFolder, const TResourceLimits &limits);

// The message for the user when a crawl was stopped for a shortage.
QString ResourceShortageText(TResourceShortage shortage, TLanguageID language);

} // namespace ovl
