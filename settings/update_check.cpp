// The update check against the maker's update service.
#include "settings/app_settings.h"

namespace ovl {

int TApplicationSettingsObject::CheckUpdates(bool)
{
    return 0;
}

} // namespace ovl
