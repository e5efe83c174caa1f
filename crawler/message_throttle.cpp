/*
 * Limits how often one window message is posted. Each post claims a time slot by moving the shared
 * last-post stamp forward with compare-exchange, so concurrent callers race and only one wins per
 * interval. A Post that loses stores its lParam and raises the pending flag. Flush later posts
 * that stored value once a slot frees, and FlushNow posts it at once by forcing the slot. Only the
 * latest stored lParam survives.
 */
#include "crawler/message_throttle.h"

namespace ovl {

TMessageThrottle::TMessageThrottle(HWND target, int message, std::chrono::milliseconds interval)
    : m_target(target),
      m_message(message),
      m_intervalNs(std::chrono::duration_cast<std::chrono::nanoseconds>(interval).count()),
      m_lastPostNs(nowNs() - m_intervalNs)
{
}

std::int64_t TMessageThrottle::nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool TMessageThrottle::claimSlot(std::int64_t now, bool force)
{
    std::int64_t last = m_lastPostNs.load(std::memory_order_relaxed);
    // A failed exchange reloads last. Without force, the loop stops once another thread's newer
    // stamp leaves less than the interval. With force, the loop only ends on a successful
    // exchange.
    while (force || now - last >= m_intervalNs) {
        if (m_lastPostNs.compare_exchange_weak(last, now, std::memory_order_acq_rel))
            return true;
    }
    return false;
}

void TMessageThrottle::Post(LPARAM lParam)
{
    if (claimSlot(nowNs(), false)) {
        m_pending.store(false, std::memory_order_relaxed);
        PostMessage(m_target.load(), m_message, 0, lParam);
        m_posted.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    // The lParam is stored before the release store of the flag, so a Flush that acquires the flag
    // reads this value.
    m_pendingLParam.store(lParam, std::memory_order_relaxed);
    m_pending.store(true, std::memory_order_release);
}

void TMessageThrottle::Flush()
{
    if (!m_pending.load(std::memory_order_acquire))
        return;
    if (!claimSlot(nowNs(), false))
        return;
    if (m_pending.exchange(false, std::memory_order_acq_rel)) {
        PostMessage(m_target.load(), m_message, 0, m_pendingLParam.load(std::memory_order_relaxed));
        m_posted.fetch_add(1, std::memory_order_relaxed);
    }
}

void TMessageThrottle::FlushNow()
{
    if (!m_pending.exchange(false, std::memory_order_acq_rel))
        return;
    claimSlot(nowNs(), true);
    PostMessage(m_target.load(), m_message, 0, m_pendingLParam.load(std::memory_order_relaxed));
    m_posted.fetch_add(1, std::memory_order_relaxed);
}

} // namespace ovl
