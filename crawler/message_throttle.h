#pragma once
// Posts one kind of window message at a bounded rate. A crawl can add thousands of
// URLs a second; the window only needs to learn that something changed, so posts
// that come too soon after the last one are folded into one later post.
#include "platform/messages/window_messages.h"

#include <atomic>
#include <chrono>
#include <cstdint>

namespace ovl {

class TMessageThrottle
{
public:
    TMessageThrottle(HWND target, int message, std::chrono::milliseconds interval);

    // Posts now when the interval has passed since the last post; otherwise keeps
    // the message for Flush. Safe from any thread; never blocks.
    void Post(LPARAM lParam = 0);
    // Posts a kept message once the interval has passed; call it now and then.
    void Flush();
    // Posts a kept message now, whatever the interval (at the end of a crawl).
    void FlushNow();

    void SetTarget(HWND target) { m_target = target; }
    std::int64_t PostedCount() const { return m_posted.load(std::memory_order_relaxed); }

private:
    bool claimSlot(std::int64_t now, bool force);
    static std::int64_t nowNs();

    std::atomic<HWND> m_target;
    const int m_message;
    const std::int64_t m_intervalNs;
    std::atomic<std::int64_t> m_lastPostNs;
    std::atomic<bool> m_pending{false};
    std::atomic<LPARAM> m_pendingLParam{0};
    std::atomic<std::int64_t> m_posted{0};
};

} // namespace ovl
