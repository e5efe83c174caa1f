#include "app/remaining_time.h"

#include <cmath>

namespace ovl {

void RemainingTimeEstimate::addSample(qint64 elapsedMs, qint64 added, qint64 analysed)
{
    if (!m_samples.empty() && (elapsedMs < m_samples.back().ms || analysed < m_samples.back().analysed))
        m_samples.clear();
    // Until the window has samples of its own, the run's start (nothing finished) is
    // the earliest point: the rate since the start stands in.
    if (m_samples.empty() && elapsedMs > 0)
        m_samples.push_back({0, 0, 0});
    m_samples.push_back({elapsedMs, added, analysed});
    // Keep one sample at or before the window's start so the span covers the window.
    while (m_samples.size() > 2 && m_samples[1].ms <= elapsedMs - m_windowMs)
        m_samples.pop_front();
}

std::optional<qint64> RemainingTimeEstimate::remainingSeconds() const
{
    if (m_samples.size() < 2)
        return std::nullopt;
    const Sample &first = m_samples.front();
    const Sample &last = m_samples.back();
    const qint64 span = last.ms - first.ms;
    const qint64 finished = last.analysed - first.analysed;
    if (span < m_minSpanMs || finished <= 0)
        return std::nullopt;
    const qint64 waiting = std::max<qint64>(0, last.added - last.analysed);
    const double perSecond = double(finished) * 1000.0 / double(span);
    return qint64(std::ceil(double(waiting) / perSecond));
}

} // namespace ovl
