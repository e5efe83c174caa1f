#pragma once
// A headless stand-in for the main window's side of a crawl: it receives the crawl's
// window messages, applies the end-of-crawl rule and stops the crawl when the rule
// says so. Used by tests and benchmarks; the main window applies the same rule.
#include "platform/messages/window_messages.h"

#include <QObject>

#include <chrono>
#include <functional>

namespace ovl {

class TDomainCrawler;

class TCrawlDriver : public QObject
{
public:
    explicit TCrawlDriver(TDomainCrawler &crawler);

    HWND Handle() const { return m_handle.handle(); }

    // Starts the crawl with the controller's fields as they stand (FFormHandle is set
    // to this driver) and runs window messages until the crawl has stopped. After
    // `timeout` the crawl is stopped as cancelled and false is returned.
    bool Run(std::chrono::milliseconds timeout);
    // Stops the crawl as the user's stop command does (cancelled).
    void Cancel();

    bool Stopped() const { return m_stopped; }
    int PassMessages() const { return m_passes; }
    int AddItemMessages() const { return m_addItems; }
    int ProgressMessages() const { return m_progress; }

    // Called on every pass message before the end rule (tests stop a crawl midway).
    std::function<void()> OnPass;
    // Called with every window message before it is handled.
    std::function<void(int message)> OnMessage;

protected:
    bool event(QEvent *e) override;

private:
    TDomainCrawler &m_crawler;
    bool m_stopped = false;
    int m_passes = 0, m_addItems = 0, m_progress = 0;
    WindowHandle m_handle{this};
};

} // namespace ovl
