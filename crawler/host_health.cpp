/*
 * Keeps one entry per host:port key behind one mutex: an unreachable code, whether the host has
 * answered and, until it has, at most one running request, with later jobs parked and handed back
 * by EndRequest.
 */
#include "crawler/host_health.h"

#include <QUrl>

#include <algorithm>
#include <utility>

namespace ovl {

QString THostHealth::KeyOf(const QString &url)
{
    const QUrl u(url, QUrl::TolerantMode);
    const QString scheme = u.scheme().toLower();
    if (u.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return QString();
    const int port = u.port(scheme == QLatin1String("https") ? 443 : 80);
    return u.host().toLower() + u':' + QString::number(port);
}

int THostHealth::Unreachable(const QString &key) const
{
    std::lock_guard guard(m_lock);
    const auto it = m_hosts.constFind(key);
    return it == m_hosts.cend() ? 0 : it->unreachable;
}

bool THostHealth::MarkUnreachable(const QString &key, int failureCode)
{
    std::lock_guard guard(m_lock);
    Entry &e = m_hosts[key];
    if (e.unreachable != 0)
        return false;
    e.unreachable = failureCode;
    return true;
}

bool THostHealth::BeginRequest(const QString &key, const TURLJob &job)
{
    std::lock_guard guard(m_lock);
    Entry &e = m_hosts[key];
    // Once the host has answered, requests are neither counted nor held back, so any number may
    // run at once.
    if (e.answered)
        return true;
    if (e.running > 0) {
        e.waiting.push_back(job);
        return false;
    }
    ++e.running;
    return true;
}

std::vector<TURLJob> THostHealth::EndRequest(const QString &key, bool answered)
{
    std::lock_guard guard(m_lock);
    Entry &e = m_hosts[key];
    if (answered)
        e.answered = true;
    if (e.running > 0)
        --e.running;
    // Every parked job is returned and the list left empty, whether or not the host answered.
    return std::exchange(e.waiting, {});
}

} // namespace ovl
