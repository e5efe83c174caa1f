#pragma once
// The remaining time of a running crawl, from the rate at which URLs were finished over
// the last seconds and the URLs still waiting. A rate taken over the whole run misleads:
// the first pages finish fast while the queue of found URLs is still short.
#include <QtGlobal>

#include <deque>
#include <optional>

namespace ovl {

class RemainingTimeEstimate
{
public:
    explicit RemainingTimeEstimate(qint64 windowMs = 30000, qint64 minSpanMs = 2000)
        : m_windowMs(windowMs), m_minSpanMs(minSpanMs) {}

    // One progress sample: the crawl's running time and its counters at that time (the
    // run started at time 0 with nothing finished). A time or count smaller than the
    // last one starts a new run.
    void addSample(qint64 elapsedMs, qint64 added, qint64 analysed);
    // Seconds until every waiting URL is finished at the recent rate; none while the
    // window is too short or nothing was finished in it.
    std::optional<qint64> remainingSeconds() const;
    void reset() { m_samples.clear(); }

private:
    struct Sample
    {
        qint64 ms, added, analysed;
    };
    std::deque<Sample> m_samples;
    qint64 m_windowMs, m_minSpanMs;
};

} // namespace ovl
