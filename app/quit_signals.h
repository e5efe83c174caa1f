#pragma once
// SIGINT and SIGTERM close the main window as its close box does (the settings are
// saved, the program ends with 0), except that nobody is asked: the desktop sends them
// at logout and shut-down, when no one answers a question, so a running crawl is
// stopped with what it stored so far.
//
// The signals never interrupt a thread. The embedded database engine puts handlers of
// its own in for both of them, which start an engine shut-down on a thread of the
// engine while the window's thread still closes its connections; and a handler that
// runs on an engine thread breaks off the system call that thread waits in. So both
// signals are blocked in every thread from the first line of main on (threads made
// later, the engine's among them, inherit the block) and read on the window's thread
// from a signal file descriptor. Programs started from here get them unblocked again.
#include <QObject>
#include <QTimer>

#include <functional>

class QSocketNotifier;
class QWidget;

namespace ovl {

// Blocks SIGINT and SIGTERM in the calling thread, which must be the only one; child
// processes made by fork get them unblocked. Call first in main.
void BlockQuitSignals();

// Takes the blocked signals on the window's thread and turns each into a close request
// of the window. A request that comes during the start-up waits until the start-up has
// ended: the window's creation and the loading of the stored state must not be freed
// under their own feet. A request while a message box or other modal window is open
// first closes that window (as its Cancel or close button would), so that the code
// waiting on it comes back before the main window closes. A close the window refuses
// for now (a crawl being set up or stopped, a report being built) is tried again until
// it goes through: a request is never lost.
class QuitSignals : public QObject
{
public:
    // closeWindow closes the window without questions and says whether it closed; by
    // default the window's own close().
    explicit QuitSignals(QWidget *window, std::function<bool()> closeWindow = {});
    ~QuitSignals() override;

    // The start-up is over: a request that came meanwhile now closes the window.
    void startupDone();
    // A close request as if a signal had come (also used by the signal reader).
    void request();
    bool pending() const { return m_pending; }

private:
    void step();

    QWidget *m_window;
    std::function<bool()> m_closeWindow;
    QSocketNotifier *m_notifier = nullptr;
    int m_fd = -1;
    bool m_started = false;
    bool m_pending = false;
    QTimer m_timer;
};

} // namespace ovl
