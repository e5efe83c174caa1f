#pragma once
// What the window hands the crawl engine's outside services: the settings object's
// upload switches and e-mail account, and the way the domain worker shows a geo-IP
// reply on the user-interface thread.
#include "crawler/ip_geo_info.h"
#include "crawler/mail_notice.h"
#include "crawler/stats_upload.h"

#include <functional>

class QObject;

namespace ovl {

class TApplicationSettingsObject;

// The upload switches, with the program's title and version for "softc"/"softw".
TStatisticsSwitches StatisticsSwitchesFrom(const TApplicationSettingsObject &settings);
// The e-mail notice's switch, server, account, TLS choice and recipients.
TEMailSettings EMailSettingsFrom(const TApplicationSettingsObject &settings);

// A callback for a worker thread: runs show(text) on the thread of ui and returns
// when it has returned (the user closed the box). Called on ui's own thread it shows
// at once. Shows nothing once ui is gone.
TShowTextCallback makeUiThreadTextCallback(QObject *ui, std::function<void(const QString &)> show);

} // namespace ovl
