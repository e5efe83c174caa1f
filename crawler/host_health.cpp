#include "crawler/host_health.h"

#include <QUrl>

#include <algorithm>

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

qint64 THostHealth::PauseMs(const QString &key) const
{
    std::lock_guard guard(m_lock);
    const auto it = m_hosts.constFind(key);
    return it == m_hosts.cend() ? 0 : it->pauseMs;
}

void THostHealth::ErrorAnswer(const QString &key, int stepMs, int maxMs)
{
    std::lock_guard guard(m_lock);
    Entry &e = m_hosts[key];
    if (e.pauseMs < maxMs)
        e.pauseMs = std::min<qint64>(e.pauseMs + stepMs, maxMs);
}

void THostHealth::GoodAnswer(const QString &key)
{
    std::lock_guard guard(m_lock);
    const auto it = m_hosts.find(key);
    if (it != m_hosts.end())
        it->pauseMs = 0;
}

int THostHealth::Unreachable(const QString &key) const
{
    std::lock_guard guard(m_lock);
    const auto it = m_hosts.constFind(key);
    return it == m_hosts.cend() ? 0 : it->unreachable;
}

void THostHealth::MarkUnreachable(const QString &key, int failureCode)
{
    std::lock_guard guard(m_lock);
    Entry &e = m_hosts[key];
    if (e.unreachable == 0)
        e.unreachable = failureCode;
}

bool THostHealth::BeginRequest(const QString &key)
{
    std::lock_guard guard(m_lock);
    Entry &e = m_hosts[key];
    if (e.answered)
        return true;
    if (e.running > 0)
        return false;
    ++e.running;
    return true;
}

void THostHealth::EndRequest(const QString &key, bool answered)
{
    std::lock_guard guard(m_lock);
    Entry &e = m_hosts[key];
    if (answered)
        e.answered = true;
    if (e.running > 0)
        --e.running;
}

} // namespace ovl
