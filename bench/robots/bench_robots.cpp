// Time the robots.txt filter takes for one page of many links when the site's
// robots.txt is filled up to the size cap with wildcard rules of several shapes:
// reading the file, compiling the rules, and deciding every link.
//   bench_robots [links]   (default 100000)
#include "crawler/robots.h"

#include <QString>
#include <QStringList>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>

using namespace ovl;

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// A fixed seed makes every run build the same links and the same rules, so timings from two runs
// can be compared.
std::mt19937 rng(1234);

// Each character is drawn from the shared rng, so the words depend on the order of the calls
// before this one.
QString word(int length, const char *alphabet = "abcdefghijklmnopqrstuvwxyz0123456789")
{
    const int n = int(std::strlen(alphabet));
    QString w;
    for (int i = 0; i < length; ++i)
        w += QLatin1Char(alphabet[rng() % unsigned(n)]);
    return w;
}

// Lines from make() until the file reaches the cap.
template <typename Make>
QByteArray fill(Make make)
{
    QByteArray text = "User-agent: *\n";
    for (;;) {
        const QByteArray line = make().toUtf8() + '\n';
        // A line that would push the file past MaxRobotsTxtBytes is dropped and filling stops, so
        // the result never exceeds the cap.
        if (text.size() + line.size() > MaxRobotsTxtBytes)
            return text;
        text += line;
    }
}

void run(const char *shape, const QByteArray &robots, const QStringList &links)
{
    const QString start = QStringLiteral("http://example.org/");
    auto t = Clock::now();
    QStringList ex, in;
    // Each entry read from the file goes to the allow list or the exclude list, according to its
    // Allow flag.
    for (const TRobotsEntry &e : ReadRobotsTxt(RobotsTxtText(robots, false), start, QStringLiteral("Ovelmark")))
        (e.Allow ? in : ex) << e.Pattern;
    const double readMs = msSince(t);
    t = Clock::now();
    // Compilation is timed apart from reading and deciding, so a slow step shows up on its own.
    const TRobotsRules rules(ex, in);
    const double compileMs = msSince(t);
    t = Clock::now();
    int excluded = 0;
    for (const QString &l : links)
        excluded += rules.Decide(l, true, true).Excluded ? 1 : 0;
    const double decideMs = msSince(t);
    std::printf("%-34s %7lld bytes %6lld rules  read %7.1f ms  compile %7.1f ms  %lld links %9.1f ms  (%d excluded)\n",
                shape, qlonglong(robots.size()), qlonglong(ex.size() + in.size()), readMs, compileMs,
                qlonglong(links.size()), decideMs, excluded);
}

} // namespace

int main(int argc, char **argv)
{
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
    QStringList links;
    links.reserve(count);
    // A third of the links end in .pdf and a fifth carry a four-digit query; for example, i = 0
    // gets both and i = 1 gets neither.
    for (int i = 0; i < count; ++i)
        links << QStringLiteral("http://example.org/") + word(6) + u'/' + word(8) + u'/' + word(10)
                     + (i % 3 == 0 ? QStringLiteral(".pdf") : QStringLiteral(".html"))
                     + (i % 5 == 0 ? QStringLiteral("?id=") + word(4, "0123456789") : QString());

    run("folders (Disallow: /w/w*)", fill([] { return "Disallow: /" + word(6) + "/" + word(4) + "*"; }), links);
    run("words (Disallow: /*w*w$)", fill([] { return "Disallow: /*" + word(5) + "*" + word(4) + "$"; }), links);
    run("letters (Disallow: /*a*b*c*d*e*f)", fill([] {
            QString r = QStringLiteral("Disallow: /");
            for (int i = 0; i < 6; ++i)
                r += u'*' + word(1);
            return r;
        }), links);
    run("short runs (Disallow: /*ab*)", fill([] { return "Disallow: /*" + word(2) + "*"; }), links);
    {
        QString rule = QStringLiteral("Disallow: /");
        // The rule grows by "*a" until it is within 100 characters of the cap, which leaves room
        // for the User-agent line and the newline.
        while (rule.size() < MaxRobotsTxtBytes - 100)
            rule += QStringLiteral("*a");
        // The long rule is returned first; each call after that returns a line longer than the
        // cap, which never fits, so fill stops with exactly that one rule.
        run("one long rule (/*a*a*...*a)", fill([&rule, done = false]() mutable {
                if (done)
                    return QString(MaxRobotsTxtBytes, u'#');
                done = true;
                return rule;
            }), links);
    }
    return 0;
}
