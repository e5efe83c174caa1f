/*
 * Sends a notice that long work has ended through whichever channels the switches turn on, with
 * the channels behind the NotificationChannels interface. NotifyUserThrough holds only the rule of
 * switches and order, while DesktopChannels does the work. DesktopChannels creates its alert
 * window, sound file and tray icon on first use and keeps them for its own lifetime. The desktop
 * notice goes over the session bus first and falls back to the tray balloon. The sound blocks the
 * caller in a local event loop until it has played, failed or three seconds have passed.
 */
#include "app/notify_user.h"

#include "app/dialogs.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QSoundEffect>
#include <QStringList>
#include <QSystemTrayIcon>
#include <QTemporaryFile>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QVariantMap>
#include <QtEndian>

#include <cmath>
#include <stdexcept>

namespace ovl {

void NotifyUserThrough(NotificationChannels &channels, const NotificationSwitches &switches, const QString &title,
                       const QString &message)
{
    // The master switch is checked first, so with it off no channel is touched even when that
    // channel's own switch is on.
    if (!switches.UseNotifications)
        return;
    if (switches.InfoPanel)
        channels.showInfoPanel(message);
    if (switches.MessageDialog)
        channels.showMessageDialog(message);
    if (switches.Sound)
        channels.playSound();
    if (switches.Desktop)
        channels.showDesktopNotification(title, message);
}

bool SendFreedesktopNotification(const QString &appName, const QString &title, const QString &message)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    const QString service = QStringLiteral("org.freedesktop.Notifications");
    QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/Notifications"),
                                                      service, QStringLiteral("Notify"));
    // The Notify arguments in order are the application name, a replace id of 0 for a new notice,
    // no icon, the summary, the body, no actions, no hints, and a timeout of -1 that leaves the
    // length to the server.
    call << appName << uint(0) << QString() << title << message << QStringList() << QVariantMap() << int(-1);
    // Blocks for at most 3000 ms; an error reply, as when no notification service is registered,
    // or a timeout gives false.
    const QDBusMessage reply = bus.call(call, QDBus::Block, 3000);
    return reply.type() == QDBusMessage::ReplyMessage;
}

namespace {

// The alert window: a small always-on-top box at the bottom right of the screen,
// fading in to 180 of 255, gone by itself after 7.5 seconds with its messages.
class AlertWindow : public QWidget
{
public:
    AlertWindow()
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                               Qt::WindowDoesNotAcceptFocus)
    {
        setObjectName(QStringLiteral("AlertWindow"));
        setAttribute(Qt::WA_ShowWithoutActivating);
        setFixedSize(300, 100);
        setStyleSheet(QStringLiteral("background: white; border: 1px solid #c8c8c8;"));
        auto *layout = new QVBoxLayout(this);
        m_text = new QLabel(this);
        m_text->setWordWrap(true);
        QFont f = m_text->font();
        f.setBold(true);
        m_text->setFont(f);
        m_counter = new QLabel(this);
        layout->addWidget(m_text, 1);
        layout->addWidget(m_counter);
        // Each 100 ms tick adds 64 up to 180, so a fade-in takes three ticks (64, 128, then 180,
        // about 0.71 opacity).
        m_fade.setInterval(100);
        connect(&m_fade, &QTimer::timeout, this, [this] {
            m_opacity = std::min(m_opacity + 64, 180);
            setWindowOpacity(m_opacity / 255.0);
            if (m_opacity >= 180)
                m_fade.stop();
        });
        m_hide.setSingleShot(true);
        m_hide.setInterval(7500);
        connect(&m_hide, &QTimer::timeout, this, [this] {
            hide();
            m_messages.clear();
        });
    }

    void add(const QString &message)
    {
        m_messages << message;
        m_text->setText(message);
        m_counter->setText(m_messages.size() > 1 ? QStringLiteral("%1 of %2").arg(m_messages.size()).arg(m_messages.size())
                                                 : QString());
        if (QScreen *s = QGuiApplication::primaryScreen()) {
            const QRect r = s->availableGeometry();
            move(r.right() - width() - 8, r.bottom() - height() - 8);
        }
        // The fade starts only when the window was hidden; a message added while it shows keeps
        // the current opacity and only restarts the 7.5-second hide timer.
        if (!isVisible()) {
            m_opacity = 0;
            setWindowOpacity(0.0);
            m_fade.start();
        }
        show();
        m_hide.start();
    }

    QStringList messages() const { return m_messages; }

private:
    QLabel *m_text = nullptr;
    QLabel *m_counter = nullptr;
    QTimer m_fade, m_hide;
    int m_opacity = 0;
    QStringList m_messages;
};

// A short chime as a 16-bit mono WAV file, made once.
QByteArray chimeWave()
{
    // At 22050 samples a second for a quarter second there are 5512 samples, 11024 bytes of PCM.
    // Tones of 880 and 1320 Hz decay by exp(-12t) to about 5 percent at the end, and the peak of
    // 0.9 times 20000 stays inside the 16-bit range.
    const int rate = 22050;
    const int samples = rate / 4;
    QByteArray pcm(samples * 2, Qt::Uninitialized);
    for (int i = 0; i < samples; ++i) {
        const double t = double(i) / rate;
        const double envelope = std::exp(-t * 12.0);
        const double v = envelope * (0.6 * std::sin(2 * M_PI * 880 * t) + 0.3 * std::sin(2 * M_PI * 1320 * t));
        qToLittleEndian<qint16>(qint16(v * 20000), pcm.data() + 2 * i);
    }
    QByteArray wav;
    auto u32 = [&wav](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        wav.append(b, 4);
    };
    auto u16 = [&wav](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        wav.append(b, 2);
    };
    // This builds the 44-byte RIFF header: the RIFF size is 36 plus the data size (11060 here),
    // and the fmt chunk is 16 bytes giving PCM format 1, one channel, the rate, 44100 bytes a
    // second, block align 2 and 16 bits.
    wav.append("RIFF");
    u32(quint32(36 + pcm.size()));
    wav.append("WAVEfmt ");
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    wav.append("data");
    u32(quint32(pcm.size()));
    wav.append(pcm);
    return wav;
}

class DesktopChannels : public NotificationChannels
{
public:
    DesktopChannels(QWidget *window, Dialogs &dialogs) : m_window(window), m_dialogs(dialogs) {}

    void showInfoPanel(const QString &message) override
    {
        if (!m_alert)
            m_alert = std::make_unique<AlertWindow>();
        m_alert->add(message);
    }

    void showMessageDialog(const QString &message) override { m_dialogs.information(m_window, message); }

    void playSound() override
    {
        // The chime is written to a temporary file once; the file is kept with the channels so its
        // name stays valid for every later play.
        if (!m_soundFile) {
            m_soundFile = std::make_unique<QTemporaryFile>();
            if (m_soundFile->open()) {
                m_soundFile->write(chimeWave());
                m_soundFile->flush();
            }
        }
        QSoundEffect effect;
        effect.setSource(QUrl::fromLocalFile(m_soundFile->fileName()));
        QEventLoop loop;
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
        // QSoundEffect loads its source asynchronously, so play starts here once it reports Ready,
        // and an Error ends the wait.
        QObject::connect(&effect, &QSoundEffect::statusChanged, &loop, [&] {
            if (effect.status() == QSoundEffect::Ready)
                effect.play();
            else if (effect.status() == QSoundEffect::Error)
                loop.quit();
        });
        QObject::connect(&effect, &QSoundEffect::playingChanged, &loop, [&] {
            if (!effect.isPlaying())
                loop.quit();
        });
        guard.start(3000);
        // The effect may already be Ready or in Error right after setSource, so both cases are
        // handled before the loop, with an error falling back to the system beep; the three-second
        // guard ends the wait if no change ever arrives.
        if (effect.status() == QSoundEffect::Ready)
            effect.play();
        if (effect.status() == QSoundEffect::Error) {
            QApplication::beep();
            return;
        }
        // Returns when the sound has played, as the caller expects.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }

    void showDesktopNotification(const QString &title, const QString &message) override
    {
        // The tray balloon is used only when the session bus call fails, and it is shown for 7500
        // ms like the alert window.
        if (SendFreedesktopNotification(QApplication::applicationName(), title, message))
            return;
        if (!QSystemTrayIcon::isSystemTrayAvailable())
            return; // no notification service on this desktop: skipped, as the others still run
        if (!m_tray) {
            m_tray = std::make_unique<QSystemTrayIcon>(QApplication::windowIcon());
            m_tray->show();
        }
        m_tray->showMessage(title, message, QSystemTrayIcon::Information, 7500);
    }

private:
    QWidget *m_window;
    Dialogs &m_dialogs;
    std::unique_ptr<AlertWindow> m_alert;
    std::unique_ptr<QTemporaryFile> m_soundFile;
    std::unique_ptr<QSystemTrayIcon> m_tray;
};

} // namespace

std::unique_ptr<NotificationChannels> makeDesktopNotificationChannels(QWidget *window, Dialogs &dialogs)
{
    return std::make_unique<DesktopChannels>(window, dialogs);
}

} // namespace ovl
