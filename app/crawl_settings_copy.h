#pragma once
// The crawl settings as the settings object holds them, copied for the controller.
#include "crawler/crawl_run_settings.h"
#include "crawler/crawl_settings.h"
#include "settings/app_settings.h"

namespace ovl {

TCrawlSettings MakeCrawlSettings(const TApplicationSettingsObject &s);
// The page measurement's limits and tag lists, which the controller has no field for.
TCrawlRunSettings MakePageSettings(const TApplicationSettingsObject &s);

} // namespace ovl
