// A ping run whose one ping thread hangs on a server that accepts the connection and
// never answers, with nineteen items still queued: the distributor has nothing to
// hand out. Prints the CPU time the whole process used over the wait, which should
// be close to zero (a distributor that spins costs a whole core).
#include "texts/texts.h"
#include "tools/ping/ping_server_object.h"
#include "tools/ping/ping_thread.h"

#include <QCoreApplication>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

using namespace ovl;

namespace {

double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ApplyEnglishTexts();
    const int waitSeconds = argc > 1 ? std::max(1, atoi(argv[1])) : 10;

    // A listener on 127.0.0.1 that never accepts: the connection completes in the
    // backlog and the request waits for an answer that never comes.
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 || bind(listener, reinterpret_cast<sockaddr *>(&address), length) != 0 || listen(listener, 64) != 0
        || getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        std::perror("listener");
        return 1;
    }
    const QString server = QStringLiteral("http://127.0.0.1:%1/RPC2").arg(ntohs(address.sin_port));

    PingServerObject = new TPingServerObject;
    TPingServerObject &store = *PingServerObject;
    store.FNumberOfThreads = 1;
    store.PingTotalTimeOut = (waitSeconds + 30) * 1000;
    store.FUpdatePingDateInDB = false;
    store.FPingerStatus = psBusy;
    store.ResetPinger();
    store.RPCPingServerToUseList.Add(server);
    for (int i = 0; i < 20; ++i)
        store.ToPingURLsList.Add(QStringLiteral("%1#|UIS|#http://site.example/%1").arg(i));
    store.StartPinging();
    std::this_thread::sleep_for(std::chrono::seconds(1));   // the thread takes its item

    const double before = cpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(waitSeconds));
    const double used = cpuSeconds() - before;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("queued items: %d, busy threads: %d\n", store.ToPingURLsList.Count(),
                store.FPingProgressData.FActiveThreads.load());
    std::printf("CPU time while waiting: %.3f s in %.1f s (%.1f %% of one core)\n", used, wall, 100.0 * used / wall);

    store.FCancelled = true;
    close(listener);
    store.StopPinging();
    delete PingServerObject;
    PingServerObject = nullptr;
    return 0;
}
