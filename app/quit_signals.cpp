#include "app/quit_signals.h"

#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>
#include <QWidget>

#include <csignal>
#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace ovl {

namespace {

sigset_t quitSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

// A started program (a browser, the mail client, an installer) must be able to be
// ended as usual: the block is inherited through fork and exec.
void unblockInChild()
{
    const sigset_t set = quitSignals();
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

} // namespace

void BlockQuitSignals()
{
    const sigset_t set = quitSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    static const int registered = pthread_atfork(nullptr, nullptr, unblockInChild);
    (void)registered;
}

QuitSignals::QuitSignals(QWidget *window, std::function<bool()> closeWindow)
    : m_window(window), m_closeWindow(std::move(closeWindow))
{
    if (!m_closeWindow)
        m_closeWindow = [this] { return m_window->close(); };
    const sigset_t set = quitSignals();
    m_fd = ::signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
    if (m_fd >= 0) {
        m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, [this] {
            signalfd_siginfo info;
            bool any = false;
            while (::read(m_fd, &info, sizeof info) == ssize_t(sizeof info))
                any = true;
            if (any)
                request();
        });
    } else {
        qWarning("ovelmark: SIGINT and SIGTERM cannot be read (signalfd failed); they stay blocked");
    }
    m_timer.setInterval(50);
    connect(&m_timer, &QTimer::timeout, this, &QuitSignals::step);
}

QuitSignals::~QuitSignals()
{
    delete m_notifier;
    if (m_fd >= 0)
        ::close(m_fd);
}

void QuitSignals::startupDone()
{
    m_started = true;
}

void QuitSignals::request()
{
    m_pending = true;
    // Through the event loop, also when the request comes inside a modal window's or
    // the start-up's own loop.
    if (!m_timer.isActive())
        m_timer.start();
}

void QuitSignals::step()
{
    if (!m_pending) {
        m_timer.stop();
        return;
    }
    if (QWidget *modal = QApplication::activeModalWidget()) {
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else
            modal->close();
        return;   // the next one, if any, on the next turn
    }
    if (!m_started)
        return;
    if (!m_closeWindow())
        return;   // refused for now: again on the next turn
    m_pending = false;
    m_timer.stop();
}

} // namespace ovl
