#pragma once
// The crawl settings as the settings object holds them, copied for the controller.
#include "crawler/crawl_settings.h"
#include "settings/app_settings.h"

namespace ovl {

TCrawlSettings MakeCrawlSettings(const TApplicationSettingsObject &s);

} // namespace ovl
