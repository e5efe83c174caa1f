#pragma once
#include <QEvent>
#include <QtGlobal>

class QObject;

namespace ovl {

// Window-message numbers. Threads never call a window; they post one of these to the
// window handle they were given and the window reads the shared objects itself.
constexpr int WM_USER = 1024;

constexpr int WM_ADDITEM = WM_USER + 1;
constexpr int WM_PROGRESS = WM_USER + 2;
constexpr int WM_ANALYSISSTART = WM_USER + 3;
constexpr int WM_ANALYSISSTOP = WM_USER + 4;
constexpr int WM_CHECKIFTHREADINGISDONE = WM_USER + 5;
constexpr int WM_DATABASELOADED = WM_USER + 7;
constexpr int WM_DATABASENOTLOADED = WM_USER + 8;
constexpr int WM_DOMAINANALYSISSTART = WM_USER + 9;
constexpr int WM_DOMAINANALYSISSTOP = WM_USER + 10;
constexpr int WM_DATABASELOADINGCANCELLED = WM_USER + 11;
constexpr int WM_STARTPINGING = WM_USER + 12;
constexpr int WM_STOPPINGING = WM_USER + 13;
constexpr int WM_PINGPROGRESS = WM_USER + 14;
constexpr int WM_NOURLSLEFT = WM_USER + 115;
constexpr int WM_STARTUPDATEDB = WM_USER + 117;
constexpr int WM_UPDATEDBPROGRESS = WM_USER + 118;
constexpr int WM_STOPUPDATEDB = WM_USER + 119;
constexpr int WM_REPORT_TEMPLATES_CHANGED = WM_USER + 399;

using HWND = quintptr;  // 0 is "no window"
using WPARAM = quintptr;
using LPARAM = qintptr;

// The event a posted message arrives as, on the target's thread.
class WindowMessageEvent : public QEvent
{
public:
    WindowMessageEvent(int msg, WPARAM wParam, LPARAM lParam)
        : QEvent(eventType()), message(msg), wParam(wParam), lParam(lParam) {}

    static QEvent::Type eventType();

    const int message;
    const WPARAM wParam;
    const LPARAM lParam;
};

// Gives an object a handle that other threads may post to. The handle stays valid
// until unregisterWindow (or the object's destruction, whichever comes first);
// posting to a handle that is gone does nothing and returns false.
HWND registerWindow(QObject *target);
void unregisterWindow(HWND handle);

// Posts msg to the window behind handle from any thread; false when there is none.
bool PostMessage(HWND target, int msg, WPARAM wParam = 0, LPARAM lParam = 0);

// Registers an object for as long as this member lives; put it last in the class so
// that it is unregistered before the rest of the object is torn down.
class WindowHandle
{
public:
    explicit WindowHandle(QObject *target) : m_handle(registerWindow(target)) {}
    ~WindowHandle() { unregisterWindow(m_handle); }
    WindowHandle(const WindowHandle &) = delete;
    WindowHandle &operator=(const WindowHandle &) = delete;
    HWND handle() const { return m_handle; }

private:
    HWND m_handle;
};

} // namespace ovl
