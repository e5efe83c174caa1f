#pragma once
// Telling the user that long work has ended, through up to four channels the
// settings switch on: the alert window in the corner of the screen, a message box,
// a sound and a desktop notification. The channels sit behind one interface so the
// window's rule (which channel, in which order) can be tested without a desktop.
#include <QString>

#include <memory>

class QWidget;

namespace ovl {

class Dialogs;

class NotificationChannels
{
public:
    virtual ~NotificationChannels() = default;
    // The alert window: the message alone, hiding itself after 7.5 seconds.
    virtual void showInfoPanel(const QString &message) = 0;
    // A modal information box; returns when the user has closed it.
    virtual void showMessageDialog(const QString &message) = 0;
    // The notification sound; returns when it has played.
    virtual void playSound() = 0;
    // The desktop notification; throws std::runtime_error when it cannot be shown.
    virtual void showDesktopNotification(const QString &title, const QString &message) = 0;
};

struct NotificationSwitches
{
    bool UseNotifications = true; // the master switch
    bool InfoPanel = true;
    bool MessageDialog = true;
    bool Sound = true;
    bool Desktop = true;
};

// Uses the switched-on channels in the fixed order: alert window, message box,
// sound, desktop notification. Nothing at all when the master switch is off. An
// error of the desktop notification is passed on after the others have run.
void NotifyUserThrough(NotificationChannels &channels, const NotificationSwitches &switches,
                       const QString &title, const QString &message);

// The channels of the desktop: our alert popup, the message box of `dialogs`, a
// short sound through Qt Multimedia, and the freedesktop notification service on
// the session bus (the system tray's balloon where no such service runs).
std::unique_ptr<NotificationChannels> makeDesktopNotificationChannels(QWidget *window, Dialogs &dialogs);

// Sends one notification to org.freedesktop.Notifications on the session bus.
// Returns false when no bus or no service answers.
bool SendFreedesktopNotification(const QString &appName, const QString &title, const QString &message);

} // namespace ovl
