/*
 * Checks the crawl log from several sides: which entry kinds each set of switches lets through,
 * what reaches the file between Open and Close, the date-time stamp, concurrent writers, and the
 * lines TConnectionTrace collects from connection events. The tests rely on a fixed order of
 * calls. Configure sets the mode and the switches. Open creates or empties the file and starts it
 * with a byte-order mark, and writes made before Open or after Close leave it unchanged. Open into
 * a missing folder throws and leaves the log closed. Every file check reads the entries back
 * through entriesOf.
 */
#include "crawler/crawl_log.h"

#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QTemporaryDir>

#include <thread>
#include <vector>

using namespace ovl;

namespace {

// Every switch by its position 1..16 in the declared order.
bool &switchAt(TLogSwitches &s, int n)
{
    // kKinds names switches only by their position in this list, so reordering it changes which
    // flag each number in that table sets.
    bool *all[] = {&s.FUseLOGDatabase, &s.FUseLOGHTTP, &s.FUseLOGURLEncoding, &s.FUseLOGConnection,
                   &s.FUseLOGConnectionDestroy, &s.FUseLOGConnectionPrepare, &s.FUseLOGDatabaseSelect,
                   &s.FUseLOGDatabaseUpdate, &s.FUseLOGDatabaseInsert, &s.FUSeLOGDatabasePrepare,
                   &s.FUseLOGHTTPErrors, &s.FUseLOGHTTPGet, &s.FUseLOGHTTPHead, &s.FUseLOGURLValidation,
                   &s.FUseLOGURLPreparation, &s.FUseLGOURLEncoding};
    // n counts from 1, so callers pass 1 through 16 only.
    return *all[n - 1];
}

// Pairs an entry kind with every switch position it needs at mode 1; an empty list means no switch
// is needed for that kind.
struct KindCase { TLogKind kind; std::vector<int> needs; };
// Example: DatabaseSelect needs 1 (FUseLOGDatabase) and 7 (FUseLOGDatabaseSelect), so a group
// switch and its own switch must both be on. ConnectionWorker needs only 4, while Connection also
// needs 6.
const KindCase kKinds[] = {
    {TLogKind::Mode, {}},
    {TLogKind::DatabaseSelect, {1, 7}},
    {TLogKind::DatabaseUpdate, {1, 8}},
    {TLogKind::DatabaseInsert, {1, 9}},
    {TLogKind::DatabasePrepare, {1, 10}},
    {TLogKind::HTTPGet, {2, 12}},
    {TLogKind::HTTPHead, {2, 13}},
    {TLogKind::URLPreparation, {3, 15}},
    {TLogKind::URLEncoding, {3, 16}},
    {TLogKind::ConnectionWorker, {4}},
    {TLogKind::Connection, {4, 6}},
};

// Expects the three-byte UTF-8 byte-order mark, then entries separated by CR alone with no LF
// anywhere. Because each entry ends with CR, the last split piece is empty and is dropped. A file
// holding only the mark splits into one empty piece, which is removed, leaving no entries.
QStringList entriesOf(const QByteArray &bytes)
{
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    QString text = QString::fromUtf8(bytes.mid(3));
    EXPECT_FALSE(text.contains(u'\n'));
    QStringList lines = text.split(u'\r');
    EXPECT_TRUE(lines.last().isEmpty()); // every entry ends with CR
    lines.removeLast();
    return lines;
}

} // namespace

// For each kind, its needed switches alone admit it at mode 1. Modes 0 and 2 refuse it even then.
// Turning off any single needed switch refuses it too. Mode has no needs, so only the mode value
// decides it.
TEST(CrawlLog, SwitchMatrix)
{
    for (const KindCase &k : kKinds) {
        SCOPED_TRACE(int(k.kind));
        TLogSwitches s;
        for (int n : k.needs)
            switchAt(s, n) = true;
        EXPECT_TRUE(LogAllows(1, s, k.kind));
        EXPECT_FALSE(LogAllows(0, s, k.kind));
        EXPECT_FALSE(LogAllows(2, s, k.kind));
        for (int n : k.needs) { // each needed switch alone missing
            TLogSwitches less = s;
            switchAt(less, n) = false;
            EXPECT_FALSE(LogAllows(1, less, k.kind)) << "without switch " << n;
        }
    }
    // The three switches that govern no entry let nothing but mode entries through.
    TLogSwitches s;
    // Any() reports these flags as set even though no kKinds row uses them, while a default
    // TLogSwitches has every flag off.
    s.FUseLOGConnectionDestroy = s.FUseLOGHTTPErrors = s.FUseLOGURLValidation = true;
    EXPECT_TRUE(s.Any());
    for (const KindCase &k : kKinds)
        EXPECT_EQ(LogAllows(1, s, k.kind), k.kind == TLogKind::Mode);
    EXPECT_FALSE(TLogSwitches{}.Any());
}

// Of the switches set here, only FUseLOGDatabase with FUseLOGDatabaseInsert is a complete pair. So
// only the Mode and DatabaseInsert kinds reach the file, followed by the authorization entry.
TEST(CrawlLog, FileHoldsOnlyTheEntriesTheSwitchesAllow)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("crawl.log"));
    TLogSwitches s;
    s.FUseLOGDatabase = true;
    s.FUseLOGDatabaseInsert = true;
    s.FUseLOGHTTPGet = true; // without FUseLOGHTTP: no HTTP entry
    TCrawlLog log;
    log.Configure(1, s);
    log.WriteToLOGFile(QStringLiteral("before open")); // dropped: no file yet
    log.Open(path);
    for (const KindCase &k : kKinds)
        log.Write(k.kind, QStringLiteral("kind %1").arg(int(k.kind)));
    LogAuthorizationEvent(log, QStringLiteral("AuthorizationHandler"), QStringLiteral("http://h/x"));
    log.Close();
    // Written after Close, so the file still holds exactly three entries.
    log.WriteToLOGFile(QStringLiteral("after close"));

    const QStringList lines = entriesOf(test::readFile(path));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral(" - kind %1").arg(int(TLogKind::Mode))));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(" - kind %1").arg(int(TLogKind::DatabaseInsert))));
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral(" - CoreEngine Error - AuthorizationHandler - http://h/x")));
    // The stamp is the locale's short date and long time.
    const QString stamp = lines[0].left(lines[0].indexOf(QStringLiteral(" - ")));
    // Only the date part is compared, because the time in the stamp was taken when the entry was
    // written.
    EXPECT_TRUE(stamp.startsWith(QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat)))
        << stamp.toStdString();
}

// Open empties an existing file and writes only the byte-order mark, so closing with no entries
// leaves just those three bytes. A path whose folder does not exist makes Open throw
// std::runtime_error, and IsOpen is false afterwards.
TEST(CrawlLog, OpenReplacesAnOldFileAndFailsLoudly)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.log"));
    test::writeFile(path, "old content that must go");
    TCrawlLog log;
    log.Open(path);
    log.Close();
    EXPECT_EQ(test::readFile(path), QByteArray("\xEF\xBB\xBF"));
    EXPECT_THROW(log.Open(dir.filePath(QStringLiteral("missing/folder/x.log"))), std::runtime_error);
    EXPECT_FALSE(log.IsOpen());
}

// LogStamp drops the time when it is exactly midnight and returns the short date alone. Any other
// time follows the date after one space. The "05" check only requires the minutes to appear
// zero-padded.
TEST(CrawlLog, StampLeavesOutMidnight)
{
    const QDate d(2018, 3, 27);
    const QString date = QLocale::system().toString(d, QLocale::ShortFormat);
    EXPECT_EQ(LogStamp(QDateTime(d, QTime(0, 0))), date);
    const QString withTime = LogStamp(QDateTime(d, QTime(14, 5, 33)));
    EXPECT_TRUE(withTime.startsWith(date + u' '));
    EXPECT_TRUE(withTime.contains(QStringLiteral("05"))) << withTime.toStdString();
}

// Ten threads each write 400 entries of about 310 characters through one TCrawlLog, with every
// switch off. The file must then hold exactly 4000 CR-separated entries, each one whole.
TEST(CrawlLog, TenThreadsNeverInterleaveALine)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("threads.log"));
    TCrawlLog log;
    log.Configure(1, TLogSwitches{});
    log.Open(path);
    constexpr int threads = 10, perThread = 400;
    const QString payload(300, u'p'); // long enough that a torn write would show
    {
        // std::jthread joins in its destructor, so leaving this block waits for every writer
        // before Close runs.
        std::vector<std::jthread> pool;
        for (int t = 0; t < threads; ++t)
            pool.emplace_back([&, t] {
                for (int i = 0; i < perThread; ++i)
                    log.WriteToLOGFile(QStringLiteral("T%1 #%2 ").arg(t).arg(i) + payload + QStringLiteral(" end"));
            });
    }
    log.Close();
    const QStringList lines = entriesOf(test::readFile(path));
    ASSERT_EQ(lines.size(), threads * perThread);
    // next[t] is the index that thread t's next entry must carry. This checks each thread's own
    // order while still letting different threads' entries interleave.
    std::vector<int> next(threads, 0);
    for (const QString &l : lines) {
        // The body follows the " - " after the stamp; at + 3 lands on the "T". For "T7 #12 ...",
        // the first space is at 2, so mid(1, 1) gives "7".
        const qsizetype at = l.indexOf(QStringLiteral(" - T"));
        ASSERT_GE(at, 0) << l.toStdString();
        const QString body = l.mid(at + 3);
        const int t = body.mid(1, body.indexOf(u' ') - 1).toInt();
        ASSERT_TRUE(t >= 0 && t < threads);
        // each thread's entries appear whole and in its own order
        EXPECT_EQ(body, QStringLiteral("T%1 #%2 ").arg(t).arg(next[t]) + payload + QStringLiteral(" end"));
        ++next[t];
    }
}

// Status, header and each header line end with the #|CES|# marker, while Connected and the three
// reading lines do not. A header event with no lines adds nothing, not even "Header available".
// Redirects build a separate text in which each redirect is URL#|TCS|#method#|TCS|#third
// argument#|TS| followed by CR LF. LastRedirectURL keeps the latest URL, and Clear empties
// ConnectionText.
TEST(ConnectionTrace, LinesAndRedirects)
{
    TConnectionTrace t;
    t.HeaderAvailableHandler({}); // no header lines: no line at all
    EXPECT_TRUE(t.ConnectionList().isEmpty());
    t.StatusHandler(QStringLiteral("Resolving"));
    t.ConnectedHandler();
    t.HeaderAvailableHandler({QStringLiteral("HTTP/1.1 200 OK"), QStringLiteral("Server: x")});
    t.WorkBeginHandler(true, 1234);
    t.WorkHandler(true, 1000);
    t.WorkEndHandler(true);
    const QStringList &c = t.ConnectionList();
    ASSERT_EQ(c.size(), 8);
    EXPECT_TRUE(c[0].endsWith(QStringLiteral(" - Resolving#|CES|#")));
    EXPECT_TRUE(c[1].endsWith(QStringLiteral(" - Connected")));
    EXPECT_TRUE(c[2].endsWith(QStringLiteral(" - Header available#|CES|#")));
    EXPECT_TRUE(c[3].endsWith(QStringLiteral(" - HTTP/1.1 200 OK#|CES|#")));
    EXPECT_TRUE(c[4].endsWith(QStringLiteral(" - Server: x#|CES|#")));
    EXPECT_TRUE(c[5].endsWith(QStringLiteral(" - Start reading - maximum: 1234")));
    EXPECT_TRUE(c[6].endsWith(QStringLiteral(" - Read to position: 1000")));
    EXPECT_TRUE(c[7].endsWith(QStringLiteral(" - Reading completed")));
    EXPECT_TRUE(t.RedirectText().isEmpty());

    t.RedirectHandler(QStringLiteral("http://h/b"), QStringLiteral("GET"), 1);
    t.RedirectHandler(QStringLiteral("http://h/c"), QStringLiteral("GET"), 2);
    EXPECT_EQ(t.RedirectText(),
              QStringLiteral("http://h/b#|TCS|#GET#|TCS|#1#|TS|#\r\nhttp://h/c#|TCS|#GET#|TCS|#2#|TS|#\r\n"));
    EXPECT_EQ(t.LastRedirectURL(), QStringLiteral("http://h/c"));
    t.Clear();
    EXPECT_TRUE(t.ConnectionText().isEmpty());
}
