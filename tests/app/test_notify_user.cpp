// NotifyUser: which channels run, in which order, as the settings switch them; and
// the desktop notification on a private session bus with a stand-in service.
#include "app_fixture.h"

#include "app/notify_user.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include <mutex>

using namespace ovl;
using namespace ovl::test;

namespace {

// Recorder implements NotificationChannels by adding one tagged string per call to calls, so a
// test can compare which channels ran and in what order against a plain list. With fail set, the
// desktop channel records its call first and throws after that, so the failed call still counts.
class Recorder : public NotificationChannels
{
public:
    void showInfoPanel(const QString &m) override { calls << "panel:" + m; }
    void showMessageDialog(const QString &m) override { calls << "dialog:" + m; }
    void playSound() override { calls << QStringLiteral("sound"); }
    void showDesktopNotification(const QString &t, const QString &m) override
    {
        calls << "desktop:" + t + "|" + m;
        if (fail)
            throw std::runtime_error("no service");
    }
    QStringList calls;
    bool fail = false;
};

} // namespace

TEST(NotifyUser, ChannelMatrix)
{
    struct Case
    {
        NotificationSwitches s;
        QStringList expected;
    };
    // This is the order when every channel is on: panel, dialog, sound, desktop. Each case below
    // is this list with the switched-off channels removed, so the relative order never changes.
    const QStringList all{"panel:M", "dialog:M", "sound", "desktop:T|M"};
    // The five switches are, in order: master, panel, dialog, sound, desktop. The single-channel
    // rows show this. For example, {true, false, true, true, false} turns on only dialog and
    // sound, and the recorder must see the dialog before the sound.
    const Case cases[] = {
        {{true, true, true, true, true}, all},
        {{false, true, true, true, true}, {}}, // the master switch wins
        {{true, false, false, false, false}, {}},
        {{true, true, false, false, false}, {"panel:M"}},
        {{true, false, true, false, false}, {"dialog:M"}},
        {{true, false, false, true, false}, {"sound"}},
        {{true, false, false, false, true}, {"desktop:T|M"}},
        {{true, false, true, true, false}, {"dialog:M", "sound"}}, // sound after the box
        {{true, true, false, false, true}, {"panel:M", "desktop:T|M"}},
    };
    for (const Case &c : cases) {
        // Each case gets a fresh Recorder, so calls never carries entries over from an earlier
        // case.
        Recorder r;
        NotifyUserThrough(r, c.s, QStringLiteral("T"), QStringLiteral("M"));
        EXPECT_EQ(r.calls, c.expected) << c.expected.join(',').toStdString();
    }
}

TEST(NotifyUser, AFailingDesktopNotificationComesLastAndIsPassedOn)
{
    Recorder r;
    r.fail = true;
    // Default-constructed switches must turn every channel on. The four recorded calls show that
    // panel, dialog and sound ran before the desktop channel threw, and that NotifyUserThrough
    // passes the exception on instead of catching it.
    EXPECT_THROW(NotifyUserThrough(r, {}, QStringLiteral("T"), QStringLiteral("M")), std::runtime_error);
    EXPECT_EQ(r.calls.size(), 4);
}

TEST(NotifyUser, TheWindowUsesTheSettingsSwitches)
{
    WindowFixture f;
    // The window reads the same five switches from ApplicationSettings. With panel and desktop
    // off, only the dialog and the sound are expected.
    ApplicationSettings->FUseNotifications = true;
    ApplicationSettings->FnmInfoPanel = false;
    ApplicationSettings->FnmMessageDialog = true;
    ApplicationSettings->FnmNotificationSound = true;
    ApplicationSettings->FnmInfoCenterWin10 = false;
    f.window->NotifyUser(QStringLiteral("Table printed"), QStringLiteral("done"));
    EXPECT_EQ(f.notifications->calls, QStringList({"dialog:done", "sound"}));
    // The window's dialog channel reaches the fixture's dialogs, which record only the message
    // text, not the title.
    EXPECT_EQ(f.dialogs->messages, QStringList({"done"}));
    // With the master switch off, the second call adds nothing, so calls keeps the two entries
    // from the first call.
    ApplicationSettings->FUseNotifications = false;
    f.window->NotifyUser(QStringLiteral("Table printed"), QStringLiteral("again"));
    EXPECT_EQ(f.notifications->calls.size(), 2);
}

namespace {

// org.freedesktop.Notifications on a private bus, answering from its own thread.
class NotificationService : public QDBusVirtualObject
{
public:
    QString introspect(const QString &) const override { return {}; }
    // Only Notify is handled; any other member returns false. The arguments are stored under m
    // because this handler and the test's read further down run on different threads.
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        if (message.member() != QLatin1String("Notify"))
            return false;
        {
            std::lock_guard<std::mutex> lock(m);
            received = message.arguments();
        }
        // The reply carries a uint, which is what the caller's blocking Notify call waits for
        // before it returns.
        connection.send(message.createReply(QVariant::fromValue(uint(7))));
        return true;
    }
    std::mutex m;
    QVariantList received;
};

} // namespace

TEST(NotifyUser, DesktopNotificationReachesTheFreedesktopService)
{
    QProcess daemon;
    // --print-address=1 makes the daemon write its bus address to standard output, where readLine
    // takes it below. If no dbus-daemon can start, the test is skipped rather than failed.
    daemon.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--print-address=1"});
    if (!daemon.waitForStarted(5000) || !daemon.waitForReadyRead(5000))
        GTEST_SKIP() << "no dbus-daemon";
    const QString address = QString::fromUtf8(daemon.readLine()).trimmed();
    ASSERT_FALSE(address.isEmpty());
    // No service yet: the call reports that nothing answered.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
    // With the session bus address set to the private daemon and no owner of the Notifications
    // name yet, the send must return false.
    EXPECT_FALSE(SendFreedesktopNotification(QStringLiteral("Ovelmark"), QStringLiteral("T"), QStringLiteral("M")));

    // The service is moved to its own running thread, so it can answer while the test thread is
    // blocked inside SendFreedesktopNotification.
    QThread serviceThread;
    serviceThread.start();
    NotificationService service;
    service.moveToThread(&serviceThread);
    // A second, named connection to the same daemon owns the service name. disconnectFromBus uses
    // that name at the end.
    QDBusConnection bus = QDBusConnection::connectToBus(address, QStringLiteral("stand-in"));
    ASSERT_TRUE(bus.isConnected());
    ASSERT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.Notifications")));
    ASSERT_TRUE(bus.registerVirtualObject(QStringLiteral("/org/freedesktop/Notifications"), &service));

    EXPECT_TRUE(SendFreedesktopNotification(QStringLiteral("Ovelmark"), QStringLiteral("Analyse progress..."),
                                            QStringLiteral("The analysis has ended.")));
    QVariantList args;
    {
        std::lock_guard<std::mutex> lock(service.m);
        args = service.received;
    }
    // The Notify call has eight arguments. The checks read the application name at index 0 and the
    // title and message at 3 and 4.
    ASSERT_EQ(args.size(), 8);
    EXPECT_EQ(args[0].toString(), "Ovelmark");
    EXPECT_EQ(args[3].toString(), "Analyse progress...");
    EXPECT_EQ(args[4].toString(), "The analysis has ended.");

    // Teardown runs in this order: the object is unregistered and the connection dropped before
    // the service thread stops, and the daemon is killed last.
    bus.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
    QDBusConnection::disconnectFromBus(QStringLiteral("stand-in"));
    serviceThread.quit();
    serviceThread.wait();
    daemon.kill();
    daemon.waitForFinished();
}
