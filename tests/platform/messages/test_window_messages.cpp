/*
 * Checks the window-message layer that lets threads post numbered messages to a QObject.
 * PostMessage turns a handle, a message number and two parameters into a WindowMessageEvent that
 * waits in Qt's posted-event queue until that queue is processed on the receiver's thread. Handles
 * come from WindowHandle or registerWindow, and once the object is deleted its handle is refused
 * and never reused. The tests pin the message numbers, check per-thread ordering under concurrent
 * posting, and delete windows while other threads are still posting.
 */
#include "platform/messages/window_messages.h"

#include <QCoreApplication>
#include <QObject>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace ovl;

namespace {

// Records every WindowMessageEvent it gets as a (message, wParam, lParam) triple, in arrival
// order.
class Receiver : public QObject
{
public:
    std::vector<std::tuple<int, WPARAM, LPARAM>> received;

    bool event(QEvent *e) override
    {
        if (e->type() == WindowMessageEvent::eventType()) {
            auto *m = static_cast<WindowMessageEvent *>(e);
            received.emplace_back(m->message, m->wParam, m->lParam);
            // Returning true marks the event as handled; any other event goes on to QObject's own
            // handling.
            return true;
        }
        return QObject::event(e);
    }
};

} // namespace

TEST(WindowMessages, NumbersAreRelativeToWmUser)
{
    // Exact numbers are pinned so that any code that posts or receives a message by its number
    // keeps agreeing with these names.
    EXPECT_EQ(WM_ADDITEM, 1025);
    EXPECT_EQ(WM_CHECKIFTHREADINGISDONE, 1029);
    EXPECT_EQ(WM_DATABASENOTLOADED, 1032);
    EXPECT_EQ(WM_NOURLSLEFT, 1139);
    EXPECT_EQ(WM_STOPUPDATEDB, 1143);
    EXPECT_EQ(WM_REPORT_TEMPLATES_CHANGED, 1423);
}

TEST(WindowMessages, PostsFromWorkerThreadsArriveOnTheWindowsThreadInOrder)
{
    Receiver window;
    WindowHandle handle(&window);
    constexpr int threads = 8, perThread = 500;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            for (int i = 0; i < perThread; ++i)
                PostMessage(handle.handle(), WM_PROGRESS, WPARAM(t), LPARAM(i));
        });
    for (auto &w : workers)
        w.join();
    // PostMessage only queues, so after every worker has joined nothing can have been delivered
    // yet.
    EXPECT_TRUE(window.received.empty()) << "delivered outside the event loop";
    QCoreApplication::sendPostedEvents(&window);

    ASSERT_EQ(window.received.size(), size_t(threads * perThread));
    // Order is checked per thread only, because threads may interleave freely. Each slot starts at
    // -1, so a thread's first lParam must be 0, and then 1, 2, … up to 499.
    std::vector<LPARAM> last(threads, -1);
    for (const auto &[msg, w, l] : window.received) {
        EXPECT_EQ(msg, WM_PROGRESS);
        EXPECT_EQ(l, last[w] + 1) << "thread " << w << " out of order";
        last[w] = l;
    }
}

TEST(WindowMessages, PostingToAGoneWindowIsRefusedWithoutHarm)
{
    // Handle 0 stands for no window and is refused.
    EXPECT_FALSE(PostMessage(0, WM_ADDITEM));
    HWND stale;
    {
        auto *window = new Receiver;
        stale = registerWindow(window);
        EXPECT_TRUE(PostMessage(stale, WM_ADDITEM, 1, 2));
        delete window; // its queued event goes with it
    }
    // Once the object is gone, its old handle is refused rather than posting to freed memory.
    EXPECT_FALSE(PostMessage(stale, WM_ADDITEM));
    QCoreApplication::sendPostedEvents(); // must not touch the deleted receiver

    // A new window never inherits an old handle.
    Receiver other;
    WindowHandle h(&other);
    // A handle is not reused for a later window, so a stale handle cannot reach the wrong
    // receiver.
    EXPECT_NE(h.handle(), stale);
    EXPECT_FALSE(PostMessage(stale, WM_ADDITEM));
}

TEST(WindowMessages, WindowDestroyedWhileThreadsPost)
{
    // Repeating the round gives the deletion more chances to land at a different moment in the
    // workers' posting.
    for (int round = 0; round < 20; ++round) {
        auto *window = new Receiver;
        const HWND handle = registerWindow(window);
        std::atomic<int> started{0};
        std::vector<std::thread> workers;
        // Each worker posts until it is refused, which must happen once the window is gone.
        for (int t = 0; t < 4; ++t)
            workers.emplace_back([&] {
                ++started;
                // Posting succeeds until the window is deleted. If a deleted window were ever
                // accepted, this loop would never end and join would hang.
                while (PostMessage(handle, WM_ADDITEM)) {
                }
            });
        // Waiting until all four workers have started makes the delete happen while posts are
        // under way.
        while (started < 4)
            std::this_thread::yield();
        delete window;
        for (auto &w : workers)
            w.join();
        // Flushes whatever was queued before the delete; no event may reach the deleted receiver.
        QCoreApplication::sendPostedEvents();
    }
}
