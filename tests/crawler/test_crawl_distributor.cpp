// The crawl's URL dictionary, the distributor, the throttled window messages and
// the end-of-crawl rule, without any network or database.
#include "crawler/end_rule.h"
#include "crawler/message_throttle.h"
#include "crawler/url_dictionary.h"
#include "crawler/url_distributor.h"
#include "platform/messages/window_messages.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <gtest/gtest.h>

#include <map>
#include <thread>

using namespace ovl;
using namespace std::chrono_literals;

namespace {

// Target window for the code under test: counts each WindowMessageEvent by message number. Posted
// events arrive only while the event loop is processed, which is what pumpFor does.
class MessageRecorder : public QObject
{
public:
    std::map<int, int> counts;
    WindowHandle handle{this};

    bool event(QEvent *e) override
    {
        if (e->type() == WindowMessageEvent::eventType()) {
            ++counts[static_cast<WindowMessageEvent *>(e)->message];
            return true;
        }
        return QObject::event(e);
    }
    // operator[] inserts zero for a message never seen, so the count is 0 rather than an error.
    int count(int msg) { return counts[msg]; }
};

// Processes events for a fixed time so messages posted from the distributor's thread get
// delivered; the 1 ms sleep keeps it from spinning.
void pumpFor(std::chrono::milliseconds d)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < d.count()) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(1ms);
    }
}

// Polls pred every 1 ms and gives up after limit, 5 s by default. It processes no events, so pred
// must depend only on state changed by other threads.
template <class Pred> bool waitUntil(Pred pred, std::chrono::milliseconds limit = 5000ms)
{
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > limit.count())
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Workers that take a job when idle and finish only when the test says so.
class FakePool : public IURLJobPool
{
public:
    explicit FakePool(int n) : busy(n, false) {}
    int WorkerCount() const override { return int(busy.size()); }
    // Refuses when that worker is busy or the pool is blocked. On success the worker stays busy
    // until the test calls finish(index), and the job is recorded with the worker's index.
    bool TryHandOver(int index, const TURLJob &job) override
    {
        std::lock_guard g(m);
        if (busy[index] || blocked)
            return false;
        busy[index] = true;
        jobs.push_back({index, job});
        return true;
    }
    // Returns on the next finish() or after timeout; an early wake-up only shortens the wait,
    // which the distributor's retry loop absorbs.
    void WaitForIdle(std::chrono::milliseconds timeout) override
    {
        std::unique_lock g(m);
        cv.wait_for(g, timeout);
    }
    void finish(int index)
    {
        {
            std::lock_guard g(m);
            busy[index] = false;
        }
        cv.notify_all();
    }
    std::vector<std::pair<int, TURLJob>> taken()
    {
        std::lock_guard g(m);
        return jobs;
    }

    std::mutex m;
    std::condition_variable cv;
    std::vector<bool> busy;
    bool blocked = false;
    std::vector<std::pair<int, TURLJob>> jobs;
};

std::unique_ptr<TURLNodeTreeData> record(const QString &url, int id, int retries = 0)
{
    auto r = std::make_unique<TURLNodeTreeData>();
    r->URL = url;
    r->DataSetID = id;
    r->URLRetryCount = retries;
    r->URLHttpStatus = -1;
    return r;
}

struct Fixture
{
    TResultURLDictionary dict;
    // 1 is the running status the distributor posts pass messages for; the tests use 2 for
    // stopping.
    std::atomic<int> status{1};
    std::atomic<bool> paused{false};
    MessageRecorder window;

    TURLDistributor::Context context(IURLJobPool *pool)
    {
        TURLDistributor::Context c;
        c.Dictionary = &dict;
        c.Pool = pool;
        c.Status = &status;
        c.Paused = &paused;
        // The host the distributor compares each URL against to set the job's Location.
        c.ParsedURLHost = QStringLiteral("example.org");
        c.FormHandle = window.handle.handle();
        return c;
    }
    void add(const QString &url, int id, int retries = 0)
    {
        // The dictionary's methods are called with its lock held, here and throughout the tests.
        std::lock_guard g(dict.Lock());
        dict.Add(record(url, id, retries));
    }
    TURLStatus statusOf(const QString &url)
    {
        std::lock_guard g(dict.Lock());
        // Only for URLs already added; Find returns null for an unknown key.
        return dict.Find(url)->URLStatus;
    }
};

} // namespace

// Adding an existing key returns the first record and keeps its DataSetID (2, not 99); keys are
// case-sensitive in the path, so /A and /a make two records.
TEST(CrawlDictionary, KeysAreExactAndTheFirstRecordOfAURLStays)
{
    TResultURLDictionary dict;
    std::lock_guard g(dict.Lock());
    TURLNodeTreeData *a = dict.Add(record("http://example.org/A", 2));
    TURLNodeTreeData *again = dict.Add(record("http://example.org/A", 99));
    dict.Add(record("http://example.org/a", 3));
    EXPECT_EQ(a, again);
    EXPECT_EQ(a->DataSetID, 2);
    EXPECT_EQ(dict.Count(), 2u);
    EXPECT_EQ(dict.Find("http://example.org/a")->DataSetID, 3);
    EXPECT_EQ(dict.Find("http://example.org/b"), nullptr);
}

TEST(CrawlDistributor, HandsEveryWaitingURLOutOnceWithItsJobFields)
{
    Fixture f;
    f.add("http://example.org/", 1);
    f.add("http://WWW.example.org/a", 2, 3);
    f.add("http://other.org/x", 3);
    FakePool pool(8);
    TURLDistributor d(f.context(&pool));
    // After all three hand-outs, the extra 30 ms of passes would reveal a URL handed out twice.
    ASSERT_TRUE(waitUntil([&] { return pool.taken().size() == 3; }));
    pumpFor(30ms);
    // The thread is stopped before the results are read, so no hand-out can arrive during the
    // checks.
    d.Terminate();
    d.WaitFor();

    const auto jobs = pool.taken();
    ASSERT_EQ(jobs.size(), 3u) << "a pending URL must not be handed out twice";
    std::map<QString, TURLJob> byURL;
    for (const auto &[index, job] : jobs)
        byURL[job.URL] = job;
    EXPECT_EQ(byURL["http://example.org/"].ID, 1);
    EXPECT_EQ(byURL["http://example.org/"].Location, 0);
    EXPECT_EQ(byURL["http://WWW.example.org/a"].RetryCount, 3);
    EXPECT_EQ(byURL["http://WWW.example.org/a"].Location, 0);
    // Upper-case WWW counts as the same host, Location 0; other.org gets 1 and an empty RootURL.
    EXPECT_EQ(byURL["http://other.org/x"].Location, 1);
    EXPECT_TRUE(byURL["http://other.org/x"].RootURL.isEmpty());
    for (const char *u : {"http://example.org/", "http://WWW.example.org/a", "http://other.org/x"})
        EXPECT_EQ(f.statusOf(u), usPending);
    EXPECT_GT(f.window.count(WM_CHECKIFTHREADINGISDONE), 0);
}

// With the single worker always busy, the distributor marks one URL pending and keeps trying it
// instead of moving on, so exactly 1 of the 5 is pending. The stop must still land within 500 ms.
TEST(CrawlDistributor, AllWorkersBusyLeavesOnlyOneURLPendingAndStopIsPrompt)
{
    Fixture f;
    for (int i = 0; i < 5; ++i)
        f.add(QString("http://example.org/%1").arg(i), i + 1);
    FakePool pool(1);
    pool.busy[0] = true; // the only worker never gets idle
    auto d = std::make_unique<TURLDistributor>(f.context(&pool));
    pumpFor(60ms);
    int pending = 0;
    {
        std::lock_guard g(f.dict.Lock());
        f.dict.ForEach([&](TURLNodeTreeData &r) { pending += r.URLStatus == usPending; });
    }
    EXPECT_EQ(pending, 1);
    const int passMessages = f.window.count(WM_CHECKIFTHREADINGISDONE);
    QElapsedTimer t;
    t.start();
    // The destructor is expected to end the search for a worker and join the thread.
    d.reset(); // terminate while looking for a worker
    EXPECT_LT(t.elapsed(), 500);
    pumpFor(10ms);
    EXPECT_EQ(f.window.count(WM_CHECKIFTHREADINGISDONE), passMessages)
        << "the pass cut short by the stop posts nothing";
    EXPECT_EQ(passMessages, 0) << "the first pass never ended";
}

// One URL is put back three times. Each round waits for hand-out number attempt, sets the retry
// count, marks the record waiting and then frees the worker. Either of the two workers may take
// it, so the worker to free is read from the latest hand-out.
TEST(CrawlDistributor, AURLPutBackIsHandedOutAgainInALaterPass)
{
    Fixture f;
    f.add("http://example.org/p", 7);
    FakePool pool(2);
    TURLDistributor d(f.context(&pool));
    for (int attempt = 1; attempt <= 3; ++attempt) {
        ASSERT_TRUE(waitUntil([&] { return int(pool.taken().size()) == attempt; }));
        const int worker = pool.taken().back().first;
        {
            std::lock_guard g(f.dict.Lock());
            TURLNodeTreeData *r = f.dict.Find("http://example.org/p");
            r->URLRetryCount = attempt;
            f.dict.MarkWaiting(r); // a retry
        }
        pool.finish(worker);
    }
    ASSERT_TRUE(waitUntil([&] { return pool.taken().size() == 4u; }));
    EXPECT_EQ(pool.taken().back().second.RetryCount, 3);
}

TEST(CrawlDistributor, NoWorkersKeepsLookingUntilStopped)
{
    Fixture f;
    f.add("http://example.org/", 1);
    // Zero workers: the URL is still marked pending, and destruction must stay prompt.
    FakePool pool(0);
    auto d = std::make_unique<TURLDistributor>(f.context(&pool));
    ASSERT_TRUE(waitUntil([&] { return f.statusOf("http://example.org/") == usPending; }));
    QElapsedTimer t;
    t.start();
    d.reset();
    EXPECT_LT(t.elapsed(), 500);
}

TEST(CrawlDistributor, PassMessagesOnlyWhileRunningAndAtABoundedRate)
{
    Fixture f;
    FakePool pool(2);
    f.status = 2; // stopping: passes go on, nothing is posted
    auto d = std::make_unique<TURLDistributor>(f.context(&pool));
    pumpFor(50ms);
    EXPECT_EQ(f.window.count(WM_CHECKIFTHREADINGISDONE), 0);
    EXPECT_GT(d->PassCount(), 0);

    // The bound allows one message per 2 ms plus 3: over about 200 ms that is at most 103, while
    // at least 10 require a pass to finish in about 20 ms or less.
    f.status = 1; // an empty dictionary while running: each pass posts, but not faster than the interval
    QElapsedTimer t;
    t.start();
    pumpFor(200ms);
    const qint64 elapsed = t.elapsed();
    d.reset();
    pumpFor(5ms);
    const int n = f.window.count(WM_CHECKIFTHREADINGISDONE);
    EXPECT_GE(n, 10);
    EXPECT_LE(n, elapsed / 2 + 3);
}

// No hand-out happens during 80 ms of pause; clearing the flag must release the URL within
// waitUntil's 5 s.
TEST(CrawlDistributor, PauseHoldsTheHandOver)
{
    Fixture f;
    f.paused = true;
    f.add("http://example.org/", 1);
    FakePool pool(1);
    TURLDistributor d(f.context(&pool));
    pumpFor(80ms);
    EXPECT_TRUE(pool.taken().empty());
    f.paused = false;
    EXPECT_TRUE(waitUntil([&] { return pool.taken().size() == 1u; }));
}

TEST(CrawlDistributor, LocationOfAURL)
{
    struct Case { const char *url, *host; int location; };
    const Case cases[] = {
        {"http://example.org/a", "example.org", 0},
        {"https://www.example.org/", "example.org", 0},
        {"http://EXAMPLE.org:8080/x", "example.org", 0},
        {"http://example.org/", "www.example.org", 1},
        {"http://sub.example.org/", "example.org", 1},
        {"http://127.0.0.1:4321/p?q=1", "127.0.0.1", 0},
        {"data:image/png;base64,AA", "example.org", 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(URLLocation(c.url, c.host), c.location) << c.url << " / " << c.host;
}

// Four threads post 20000 times each; at most one post per 20 ms plus 2 may go out, e.g. a 100 ms
// run allows 7.
TEST(CrawlMessages, ThrottleBoundsTheRateAndDeliversTheLastChange)
{
    MessageRecorder window;
    TMessageThrottle throttle(window.handle.handle(), WM_PROGRESS, 20ms);
    QElapsedTimer t;
    t.start();
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&] {
            for (int k = 0; k < 20000; ++k) {
                throttle.Post();
                if (k % 100 == 0)
                    std::this_thread::sleep_for(50us);
            }
        });
    for (auto &th : threads)
        th.join();
    const qint64 elapsed = t.elapsed();
    const std::int64_t posted = throttle.PostedCount();
    EXPECT_LE(posted, elapsed / 20 + 2);
    EXPECT_GE(posted, 1);
    throttle.FlushNow(); // the change made after the last post still reaches the window
    pumpFor(10ms);
    // PostedCount is read after the flush, so each counted post, the flushed one included, must
    // have reached the window exactly once.
    EXPECT_EQ(window.count(WM_PROGRESS), throttle.PostedCount());
}

TEST(CrawlEndRule, DecidesLikeTheWindow)
{
    // An idle crawl ends on the 102nd idle check after the last new URL.
    int counter = 0;
    // Read from the cases below, the fields are status, item limit, added, analysed and busy
    // workers; a limit of 0 never ends the crawl by itself.
    TEndRuleInput idle{1, 0, 10, 10, 0};
    int checks = 0;
    // Each idle check raises the counter by one and answers true only once it has reached 101.
    // From 0 the first 101 checks return false and the 102nd ends the crawl, matching the 100→101
    // and 101→stop cases.
    while (!CheckIfThreadingIsDone(idle, counter))
        ++checks;
    EXPECT_EQ(checks + 1, 102);

    // A new URL in between starts the count again; a busy or stopping crawl leaves it alone.
    counter = 50;
    AddItemSeen(1, counter);
    EXPECT_EQ(counter, 0);
    counter = 50;
    AddItemSeen(0, counter);
    EXPECT_EQ(counter, 50);

    struct Case { TEndRuleInput in; int counterBefore; bool stop; int counterAfter; };
    const Case cases[] = {
        {{1, 0, 10, 9, 0}, 5, false, 5},    // not everything analysed
        {{1, 0, 10, 10, 1}, 5, false, 5},   // a worker still busy
        {{2, 0, 10, 10, 0}, 200, false, 200}, // not running
        {{1, 50, 50, 3, 4}, 0, true, 0},    // item limit reached by added URLs
        {{1, 50, 49, 49, 0}, 0, false, 1},  // below the limit, idle
        {{1, 0, 10, 10, 0}, 100, false, 101},
        {{1, 0, 10, 10, 0}, 101, true, 101},
    };
    for (const Case &c : cases) {
        int n = c.counterBefore;
        EXPECT_EQ(CheckIfThreadingIsDone(c.in, n), c.stop);
        EXPECT_EQ(n, c.counterAfter);
    }
}
