// NotifyUser: the end of long work told through the channels the settings choose.
#include "texts/texts.h"

#include "app/frm_ovelmark.h"
#include "app/notify_user.h"

namespace ovl {

namespace {

NotificationSwitches switchesOf(const TApplicationSettingsObject &s)
{
    NotificationSwitches n;
    n.UseNotifications = s.FUseNotifications;
    n.InfoPanel = s.FnmInfoPanel;
    n.MessageDialog = s.FnmMessageDialog;
    n.Sound = s.FnmNotificationSound;
    n.Desktop = s.FnmInfoCenterWin10;
    return n;
}

} // namespace

void TfrmOvelmark::NotifyUser(const QString &NotificationTitle, const QString &NotificationMessage)
{
    if (!ApplicationSettings)
        return;
    NotifyUserThrough(notifications(), switchesOf(*ApplicationSettings), NotificationTitle, NotificationMessage);
}

} // namespace ovl
