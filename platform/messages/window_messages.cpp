#include "platform/messages/window_messages.h"

#include <QCoreApplication>
#include <QObject>
#include <mutex>
#include <unordered_map>

namespace ovl {

namespace {

// Handles are never reused, so a stale handle can never reach a newer window.
// Posting happens under the registry lock: once unregisterWindow returns, no new
// event can be queued for the object, and Qt drops the queued ones when it dies.
struct Registry
{
    std::mutex mutex;
    std::unordered_map<HWND, QObject *> windows;
    HWND next = 1;
};

Registry &registry()
{
    static Registry r;
    return r;
}

} // namespace

QEvent::Type WindowMessageEvent::eventType()
{
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

HWND registerWindow(QObject *target)
{
    if (!target)
        return 0;
    Registry &r = registry();
    std::lock_guard lock(r.mutex);
    const HWND handle = r.next++;
    r.windows.emplace(handle, target);
    // An object destroyed without unregistering must not stay reachable.
    QObject::connect(target, &QObject::destroyed, [handle] { unregisterWindow(handle); });
    return handle;
}

void unregisterWindow(HWND handle)
{
    if (!handle)
        return;
    Registry &r = registry();
    std::lock_guard lock(r.mutex);
    r.windows.erase(handle);
}

bool PostMessage(HWND target, int msg, WPARAM wParam, LPARAM lParam)
{
    Registry &r = registry();
    std::lock_guard lock(r.mutex);
    const auto it = r.windows.find(target);
    if (it == r.windows.end())
        return false;
    QCoreApplication::postEvent(it->second, new WindowMessageEvent(msg, wParam, lParam));
    return true;
}

} // namespace ovl
