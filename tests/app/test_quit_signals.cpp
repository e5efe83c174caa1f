// SIGTERM and SIGINT as close requests of the main window: read on the window's
// thread, held back during the start-up, and closing an open modal window first.
#include "app/quit_signals.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <pthread.h>

using namespace ovl;

namespace {

// The widget's close requests; it accepts them.
class Window : public QWidget
{
public:
    int closeRequests = 0;
    int refusals = 0;   // closes refused before one is accepted

protected:
    void closeEvent(QCloseEvent *e) override
    {
        ++closeRequests;
        if (refusals > 0) {
            --refusals;
            e->ignore();
            return;
        }
        QWidget::closeEvent(e);
    }
};

bool waitUntil(const std::function<bool()> &done, int ms = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// Restores the thread's signal mask when the test ends.
struct MaskGuard
{
    sigset_t saved;
    MaskGuard() { pthread_sigmask(SIG_SETMASK, nullptr, &saved); }
    ~MaskGuard() { pthread_sigmask(SIG_SETMASK, &saved, nullptr); }
};

} // namespace

TEST(QuitSignals, ATermSignalClosesTheWindowOnItsThread)
{
    for (const int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        MaskGuard mask;
        BlockQuitSignals();
        Window window;
        window.show();
        QuitSignals quit(&window);
        quit.startupDone();
        ::raise(sig);   // blocked: it waits for the reader instead of ending the test
        EXPECT_TRUE(waitUntil([&] { return window.closeRequests == 1; }));
        EXPECT_FALSE(window.isVisible());
        EXPECT_FALSE(quit.pending());
    }
}

// A request while a start-up message waits for its OK closes the message, lets the
// start-up go on and closes the window only once the start-up is over.
TEST(QuitSignals, ARequestDuringTheStartUpWaitsForItsEnd)
{
    Window window;
    window.show();
    QuitSignals quit(&window);
    QTimer::singleShot(0, &window, [&] { quit.request(); });
    QMessageBox first(QMessageBox::Information, QStringLiteral("start-up"), QStringLiteral("first"), QMessageBox::Ok,
                      &window);
    first.exec();   // comes back without a click
    // A later message of the same start-up does not keep it waiting either.
    QMessageBox second(QMessageBox::Information, QStringLiteral("start-up"), QStringLiteral("second"),
                       QMessageBox::Ok, &window);
    second.exec();
    QCoreApplication::processEvents();
    EXPECT_EQ(window.closeRequests, 0);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(quit.pending());

    quit.startupDone();
    EXPECT_TRUE(waitUntil([&] { return window.closeRequests == 1; }));
    EXPECT_FALSE(window.isVisible());
}

// After the start-up, an open message box is closed before the window is asked, so
// that the code waiting on the box returns before the window frees what it uses.
TEST(QuitSignals, AModalWindowIsClosedBeforeTheMainWindow)
{
    Window window;
    window.show();
    QuitSignals quit(&window);
    quit.startupDone();
    int requestsWhileOpen = -1;
    QTimer::singleShot(0, &window, [&] { quit.request(); });
    QMessageBox box(QMessageBox::Question, QStringLiteral("question"), QStringLiteral("?"),
                    QMessageBox::Yes | QMessageBox::No, &window);
    box.exec();
    requestsWhileOpen = window.closeRequests;
    EXPECT_EQ(requestsWhileOpen, 0);
    EXPECT_TRUE(waitUntil([&] { return window.closeRequests == 1; }));
}

// A close the window refuses for now (a report being built) is asked again until it
// goes through: the signal is not lost.
TEST(QuitSignals, ARefusedCloseIsTriedAgainUntilItGoesThrough)
{
    Window window;
    window.refusals = 3;
    window.show();
    QuitSignals quit(&window);
    quit.startupDone();
    quit.request();
    EXPECT_TRUE(waitUntil([&] { return !window.isVisible(); }));
    EXPECT_EQ(window.closeRequests, 4);
    EXPECT_FALSE(quit.pending());
}
